// The track fits the game's constants, measured on the generated meshes as the game reads
// them (through our reader, moved from the track frame into the world).
#include "data_test_support.h"

namespace {

const Vec3 kTrackOrigin{0.0, 0.5, 20.0};  // the track actor's position
const Vec3 kGliderStart{200.0, 52.0, -100.0};
const Vec3 kGliderHeading{-0.0875, 0.0, -0.9962};
const Vec3 kSculptureCentre = Vec3{130.0, 75.0, 140.0} + kTrackOrigin;
const double kGravity = 19.8;

bool folded(int index) {
  return (index >= 168 && index <= 219) || (index >= 281 && index <= 329) || (index >= 331 && index <= 364);
}

struct Track {
  TriangleGrid physics, rendering, terrain;
  std::vector<Vec3> waypoints;  // world
  std::vector<Vec3> physicsVertices;
};

const Track& track() {
  static const Track* loaded = [] {
    auto* t = new Track;
    const std::string& dir = generatedModels();
    Model physics = readModel(dir + "/track_physics.fbx");
    t->physics = makeGrid(worldTriangles(physics, kTrackOrigin));
    t->rendering = makeGrid(worldTriangles(readModel(dir + "/track_rendering.fbx"), kTrackOrigin));
    t->terrain = makeGrid(worldTriangles(readModel(dir + "/terrain.fbx"), kTrackOrigin));
    Model positions = readModel(dir + "/track_positioning.fbx", false, true);
    for (int j = 0; j < positions.positionCount; ++j)
      t->waypoints.push_back(Vec3{positions.positions[3 * j], positions.positions[3 * j + 1],
                                  positions.positions[3 * j + 2]} + kTrackOrigin);
    for (int j = 0; j < physics.controlPointCount; ++j) t->physicsVertices.push_back(vertexOf(physics, j) + kTrackOrigin);
    return t;
  }();
  return *loaded;
}

double horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

int nearestWaypoint(Vec3 p) {
  const std::vector<Vec3>& w = track().waypoints;
  int best = 0;
  for (int i = 1; i < static_cast<int>(w.size()); ++i)
    if (length(w[i] - p) < length(w[best] - p)) best = i;
  return best;
}

Vec3 roadDirection(int i) {
  const std::vector<Vec3>& w = track().waypoints;
  Vec3 d = w[(i + 1) % w.size()] - w[i];
  return normalize(Vec3{d.x, 0.0, d.z});
}

TEST(Track, WaypointsCountFoldsAndCloseTheLoop) {
  const std::vector<Vec3>& w = track().waypoints;
  int count = static_cast<int>(w.size());
  ASSERT_GE(count, 400);
  EXPECT_FALSE(folded(count / 2));
  EXPECT_FALSE(folded(count - 1));
  double lap = 0.0, shortest = 1e9, longest = 0.0;
  for (int i = 0; i < count; ++i) {
    double step = horizontalDistance(w[i], w[(i + 1) % count]);  // the last runs into the first
    lap += step, shortest = std::min(shortest, step), longest = std::max(longest, step);
  }
  EXPECT_LT(longest / shortest, 1.1);
  // 30 to 60 s a lap at about 100 units/s.
  EXPECT_GT(lap, 3000.0);
  EXPECT_LT(lap, 6000.0);
}

TEST(Track, GliderStartsOnTheRoadBeforeWaypointZeroWithAStraightAhead) {
  RayHit hit = castDown(track().physics, kGliderStart, 6.0);
  ASSERT_TRUE(hit.hit);
  EXPECT_GT(hit.normal.y, 0.999);

  const std::vector<Vec3>& w = track().waypoints;
  int nearest = nearestWaypoint(kGliderStart);
  EXPECT_TRUE(nearest == 0 || nearest == static_cast<int>(w.size()) - 1) << nearest;
  EXPECT_GT(dot(w[0] - kGliderStart, kGliderHeading), 0.0);  // waypoint 0 just ahead
  EXPECT_LT(dot(w.back() - kGliderStart, kGliderHeading), 0.0);  // the last one just behind
  EXPECT_LT(length(w[0] - w.back()), 15.0);
  for (int i = 0; i < 8; ++i) EXPECT_GT(dot(roadDirection(i), kGliderHeading), 0.9995) << i;  // 90 units
}

// The crate pyramids: 8 crates of edge 2 in a row along x, 1.98 apart, the leftmost
// centre 7.92 left of the base.
struct PyramidCase {
  Vec3 base;      // the bottom crates' centre line, as the game builds it
  int fromWaypoint, toWaypoint;  // where along the lap it must stand (-1: anywhere)
};

class Pyramid : public ::testing::TestWithParam<PyramidCase> {};

TEST_P(Pyramid, StandsOnLevelRoadOverItsWholeBase) {
  Vec3 base = GetParam().base;
  double roadY = base.y - 1.0;
  for (double x = base.x - 7.92 - 1.0; x <= base.x + 5.94 + 1.0 + 1e-9; x += 0.5) {
    for (double z = base.z - 1.0; z <= base.z + 1.0 + 1e-9; z += 0.5) {
      RayHit hit = castDown(track().physics, {x, base.y + 5.0, z}, 20.0);
      ASSERT_TRUE(hit.hit) << x << " " << z;
      EXPECT_NEAR(base.y + 5.0 - hit.distance, roadY, 0.25) << x << " " << z;
    }
  }
  int at = nearestWaypoint(base);
  if (GetParam().fromWaypoint >= 0) {  // where along the lap
    EXPECT_GE(at, GetParam().fromWaypoint);
    EXPECT_LE(at, GetParam().toWaypoint);
  }
}

// The first pyramid is on the home straight, met at the end of a lap.
INSTANTIATE_TEST_SUITE_P(Generated, Pyramid,
                         ::testing::Values(PyramidCase{{211.0, 49.0, -42.0}, 470, 499},
                                           PyramidCase{{-82.5, 13.0, -96.0}, -1, -1}));

TEST(Track, RoadIsPresentExactlyOutsideTheFoldedStretches) {
  const std::vector<Vec3>& w = track().waypoints;
  int count = static_cast<int>(w.size());
  // Look between the waypoints too: a gap must lie wholly inside a folded stretch.
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < 4; ++k) {
      Vec3 p = lerp(w[i], w[(i + 1) % count], k / 4.0);
      RayHit hit = castDown(track().physics, p + Vec3{0, 4, 0}, 8.0);
      if (!hit.hit) {
        EXPECT_TRUE(folded(i) && (k == 0 || folded(i + 1))) << "gap at waypoint " << i;
      } else if (k == 0) {
        EXPECT_NEAR(hit.distance, 4.0, 0.05) << "waypoint " << i << " is off the road";
      }
    }
  }
  // The respawn points before the folds are drivable.
  for (int i : {167, 280, 330}) {
    EXPECT_TRUE(castDown(track().physics, w[i] + Vec3{0, 4, 0}, 8.0).hit) << i;
  }
}

// The last road point before each gap, found half a unit at a time along the waypoints.
struct Gap {
  int waypoint;  // the gap starts after this one
  Vec3 lip;      // road surface at its edge
  Vec3 forward;
};

std::vector<Gap> findGaps() {
  const std::vector<Vec3>& w = track().waypoints;
  int count = static_cast<int>(w.size());
  std::vector<Gap> gaps;
  bool wasRoad = true;
  Vec3 last;
  for (int i = 0; i < count; ++i) {
    double step = length(w[(i + 1) % count] - w[i]);
    for (double s = 0.0; s < step; s += 0.5) {
      Vec3 p = lerp(w[i], w[(i + 1) % count], s / step);
      RayHit hit = castDown(track().physics, p + Vec3{0, 4, 0}, 8.0);
      if (!hit.hit && wasRoad) gaps.push_back({i, last, roadDirection(i)});
      if (hit.hit) last = p + Vec3{0, 4.0 - hit.distance, 0};
      wasRoad = hit.hit;
    }
  }
  return gaps;
}

TEST(Track, HasThreeJumpsInTheFoldedStretches) {
  std::vector<Gap> gaps = findGaps();
  EXPECT_EQ(gaps.size(), 3u);
  for (const Gap& gap : gaps) {
    EXPECT_TRUE(folded(gap.waypoint) || folded(gap.waypoint + 1)) << gap.waypoint;
  }
}

TEST(Track, DrawnRoadCoincidesWithTheCollisionRoad) {
  for (const Vec3& p : track().waypoints) {
    RayHit physics = castDown(track().physics, p + Vec3{3, 4, 0}, 8.0);
    RayHit drawn = castDown(track().rendering, p + Vec3{3, 4, 0}, 8.0);
    ASSERT_EQ(physics.hit, drawn.hit);
    if (physics.hit) {
      EXPECT_NEAR(physics.distance, drawn.distance, 1e-3);
    }
  }
}

TEST(Track, WidthIsBetweenTheBarriers) {
  const std::vector<Vec3>& w = track().waypoints;
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    if (folded(i)) continue;
    // Across the road along its banked surface, a little above it.
    RayHit road = castDown(track().physics, w[i] + Vec3{0, 4, 0}, 8.0);
    ASSERT_TRUE(road.hit) << i;
    Vec3 flatRight{-roadDirection(i).z, 0.0, roadDirection(i).x};
    Vec3 across = normalize(flatRight - road.normal * dot(flatRight, road.normal));
    Vec3 from = w[i] + road.normal * 1.5;
    RayHit left = castRay(track().physics, from, -across, 40.0), right = castRay(track().physics, from, across, 40.0);
    ASSERT_TRUE(left.hit && right.hit) << "no barrier at waypoint " << i;
    EXPECT_GE(left.distance + right.distance, 24.0) << i;
    EXPECT_LE(left.distance + right.distance, 32.0) << i;
  }
}

TEST(Track, BanksInTheCurves) {
  const std::vector<Vec3>& w = track().waypoints;
  int banked = 0;
  for (int i = 0; i < static_cast<int>(w.size()); ++i) {
    RayHit hit = castDown(track().physics, w[i] + Vec3{0, 4, 0}, 8.0);
    // Heading change across the waypoint (about 35 units): positive turns right.
    int count = static_cast<int>(w.size());
    double turn = cross(roadDirection((i + 1) % count), roadDirection((i + count - 2) % count)).y;
    if (!hit.hit || std::fabs(turn) < 0.1) continue;
    // The outer edge is the higher one: the normal leans into the curve.
    Vec3 right{-roadDirection(i).z, 0.0, roadDirection(i).x};
    EXPECT_GT(dot(hit.normal, right) * turn, 0.0) << i;
    ++banked;
  }
  EXPECT_GT(banked, 20);
}

TEST(Track, StaysAboveGroundZeroAndAboveTheTerrain) {
  double lowest = 1e9;
  for (const Vec3& p : track().physicsVertices) lowest = std::min(lowest, p.y);
  EXPECT_GT(lowest, 0.0);
  for (const Vec3& p : track().waypoints) {
    RayHit terrain = castDown(track().terrain, p + Vec3{0, 1, 0}, 500.0);
    ASSERT_TRUE(terrain.hit);
    EXPECT_GT(terrain.distance, 6.0);
  }
}

TEST(Track, KeepsClearOfTheSculpture) {
  // The largest ring turns through every orientation: keep the road and a glider on it
  // (about 5 high) out of the sphere it sweeps.
  Model ring = readModel(generatedModels() + "/antigrav_ring1.fbx", true);
  double sweep = 0.0;
  for (int j = 0; j < ring.controlPointCount; ++j) sweep = std::max(sweep, length(vertexOf(ring, j)));
  double nearest = 1e9;
  for (const Vec3& p : track().physicsVertices) nearest = std::min(nearest, length(p - kSculptureCentre));
  EXPECT_GT(nearest, sweep + 6.0);
  RayHit ground = castDown(track().terrain, kSculptureCentre, 1000.0);
  ASSERT_TRUE(ground.hit);
  EXPECT_GT(ground.distance, sweep);  // no hill reaches into it either
}

// The game takes the nearest waypoint as the glider's place on the lap: no stretch of road
// may pass close to another, or a lap could count early or a respawn jump elsewhere.
TEST(Track, StretchesKeepApart) {
  const std::vector<Vec3>& w = track().waypoints;
  int count = static_cast<int>(w.size());
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      int apart = std::min(std::abs(i - j), count - std::abs(i - j));
      if (apart > 12) {
        ASSERT_GT(length(w[i] - w[j]), 60.0) << i << " and " << j;
      }
    }
  }
}

// A glider leaving each lip flies a parabola (with the take-off impulses of 2100 up and
// 1000 forward times a 60 Hz frame over a mass of about 49) and must come down on the road
// beyond the gap, inside 3 s, at any speed it can have after a respawn or at full speed.
TEST(Track, JumpsLandOnTheRoadBeyond) {
  std::vector<Gap> gaps = findGaps();
  ASSERT_FALSE(gaps.empty());
  for (const Gap& gap : gaps) {
    for (double speed : {35.0, 60.0, 85.0, 110.0}) {
      const double dt = 1.0 / 120.0, lift = 2100.0 / 60.0 / 49.0, push = 1000.0 / 60.0 / 49.0;
      Vec3 position = gap.lip + Vec3{0, 2.0, 0}, velocity = gap.forward * (speed + push) + Vec3{0, lift, 0};
      double t = 0.0;
      bool landed = false;
      while (t < 3.0 && !landed) {
        position = position + velocity * dt;
        velocity.y -= kGravity * dt;
        t += dt;
        if (dot(position - gap.lip, gap.forward) < 1.0) continue;  // still over the lip
        RayHit below = castDown(track().physics, position, 2.0);
        landed = below.hit && below.normal.y > 0.9;
      }
      EXPECT_TRUE(landed) << "jump after waypoint " << gap.waypoint << " at speed " << speed;
    }
  }
}

}  // namespace
