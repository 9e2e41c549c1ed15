// The race track: one table of hand-placed numbers (trackDesign) and the centre line,
// banking, heights and gaps derived from it (buildTrackPath). Every track model is built
// from the TrackPath, so tuning the circuit means editing the table only.
//
// Positions are WORLD coordinates (game axes, y up). The track models are written in the
// track frame, which the game's track actor places at trackOrigin with no rotation.
#pragma once

#include <vector>

#include "tools/vec.h"

// A corner of the circuit's outline; the road rounds it with a circular bend of `radius`
// tangent to both straights (0 for a point on a straight).
struct TrackControlPoint {
  double x = 0.0;  // world x
  double z = 0.0;  // world z
  double radius = 0.0;
};

// Road surface height (world y) at a waypoint index; fractional indices are allowed.
struct HeightKey {
  double waypoint = 0.0;
  double height = 0.0;
};

// A stretch of level, unbanked road around the centre-line point nearest to (x, z):
// where the crate pyramids stand and the glider starts.
struct LevelZone {
  double x = 0.0;
  double z = 0.0;
  double height = 0.0;  // road surface, world y
  double before = 0.0;  // extent along the road before the point
  double after = 0.0;   // and after it
};

// A gap in the road (a jump): no road and no barrier from the lip for `length` units.
struct TrackGap {
  double lipWaypoint = 0.0;
  double length = 0.0;
};

struct TrackDesign {
  std::vector<TrackControlPoint> controlPoints;  // closed loop, in driving order
  Vec3 startPosition;        // where the game creates the glider
  Vec3 startHeading;         // its nose direction, horizontal unit vector
  double startLineAhead = 0.0;  // waypoint 0 lies this far past the glider's position
  int waypointCount = 0;
  int samplesPerWaypoint = 0;  // cross-sections of the road mesh per waypoint interval
  double roadWidth = 0.0;
  double roadThickness = 0.0;  // of the drawn slab under the driving surface
  double wallHeight = 0.0;     // barrier walls at both edges
  double bankPerCurvature = 0.0;  // bank angle (radians) per unit of curvature (1/units)
  double maxBank = 0.0;           // radians
  double bankSmoothing = 0.0;     // half width of the moving average along the road
  double bankBlend = 0.0;         // length over which banking returns next to a level zone
  std::vector<HeightKey> heights;  // interpolated monotonically between keys, periodic
  std::vector<LevelZone> levelZones;
  std::vector<TrackGap> gaps;
  double columnSpacing = 0.0;      // along the road
  Vec3 trackOrigin;                // world position of the track frame's origin
};

// The circuit. The game's constants (start pose, crate pyramids, sculpture, waypoint
// folds) bind these numbers; tests/data checks them on the generated meshes.
const TrackDesign& trackDesign();

// One cross-section of the road.
struct TrackSample {
  double s = 0.0;      // horizontal arc length from waypoint 0
  Vec3 centre;         // road surface on the centre line, world
  Vec3 forward;        // unit tangent, with the slope
  Vec3 right;          // unit vector across the road to the right, with the bank
  Vec3 normal;         // road surface normal, cross(right, forward)
  double bank = 0.0;   // radians; positive lifts the right edge
  bool road = true;    // false inside a gap
};

struct TrackPath {
  double length = 0.0;               // horizontal length of one lap
  std::vector<TrackSample> samples;  // evenly spaced, samples[k * samplesPerWaypoint] = waypoint k
  int samplesPerWaypoint = 1;
  double halfWidth = 0.0;
};

TrackPath buildTrackPath(const TrackDesign& design);

// The sample at waypoint index i (wrapping).
const TrackSample& waypointSample(const TrackPath& path, int i);

// A point of the road surface: `across` units to the right of the centre line at sample k.
Vec3 roadPoint(const TrackSample& sample, double across);

// The world position expressed in the track frame.
Vec3 toTrackFrame(const TrackDesign& design, Vec3 world);
