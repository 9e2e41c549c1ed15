// The circuit's numbers, in one place for tuning.
//
// What binds them (the game's own constants):
// - the glider starts at (200, 52, -100) with its nose along (-0.0875, 0, -0.9962): the
//   home straight runs through (205, -100) in that direction, level at y = 48;
// - the crate pyramids' bottom crates stand at y = 49 around (211, -42) and y = 13 around
//   (-82.5, -96): level road at y = 48 and y = 12 under them (the first one on the home
//   straight behind the start);
// - the track actor sits at (0, 0.5, 20) and the sculpture floats at (130, 75, 140) in the
//   track frame, so its rings turn about world (130, 75.5, 160): the road keeps away;
// - respawning is folded away from waypoints 168-219, 281-329 and 331-364, so the three
//   jumps lie there, and waypoints 250 (half) and 499 (last) are plain road.
#include "tools/track_layout.h"

namespace {

constexpr double kWaypointSpacing = 11.88;  // the lap's length over its 500 waypoints

// A jump, shaped for the glider's flight: it leaves the lip pitching nose-down at about
// 40 degrees a second whatever its speed, so only a short hop can come down with its
// pitch near the road's. The far edge lies just below the flight path of every speed
// from about 30 up, falling at about the pitch the glider has there; within a waypoint
// the landing rises again and runs level, which stops the nose-down turn on all four
// wheels instead of letting the nose dive and the rear slam down.
struct JumpShape {
  double runUpWaypoints = 0.0;  // level road up to the lip
  double gap = 0.0;             // units without road after the lip
  double drop = 0.0;            // the far edge lies this much below the lip
  double edgeSlope = 0.0;       // fall per unit of the landing at the far edge
  double catchWaypoints = 0.0;  // where the landing has risen again ...
  double catchRise = 0.0;       // ... to this height above the far edge
  double levelWaypoints = 0.0;  // and runs level for this long
};

// The jump's height keys and its gap. Keys on one line keep the run-up level up to the
// lip and the far edge on its slope.
void addJump(TrackDesign& d, double lip, double lipHeight, const JumpShape& j) {
  double fall = j.edgeSlope * kWaypointSpacing;
  double far = lip + j.gap / kWaypointSpacing, farHeight = lipHeight - j.drop;
  double caught = farHeight + j.catchRise;
  d.heights.insert(d.heights.end(),
                   {{lip - j.runUpWaypoints, lipHeight},
                    {lip, lipHeight},
                    {lip + 0.2, lipHeight},
                    {far - 0.2, farHeight + fall * 0.2},
                    {far, farHeight},
                    {far + 0.25, farHeight - fall * 0.25},
                    {far + j.catchWaypoints, caught},
                    {far + j.catchWaypoints + j.levelWaypoints, caught}});
  d.gaps.push_back({lip, j.gap});
}

TrackDesign makeDesign() {
  TrackDesign d;
  d.startPosition = {200.0, 52.0, -100.0};
  d.startHeading = {-0.08749883759077937, 0.0, -0.9961646216465743};
  d.startLineAhead = 2.0;
  d.waypointCount = 500;
  d.samplesPerWaypoint = 4;
  d.roadWidth = 28.0;
  d.roadThickness = 1.5;
  d.wallHeight = 4.0;
  d.bankPerCurvature = 30.0;
  d.maxBank = 0.22;
  d.bankSmoothing = 30.0;
  d.bankBlend = 40.0;
  d.columnSpacing = 40.0;
  d.trackOrigin = {0.0, 0.5, 20.0};

  // Driving order: the corners of the circuit's outline, each rounded by a bend of its
  // radius. Every bend has a radius of 150, which a glider at full speed
  // follows within its steering limit. The home straight's corners lie exactly on the line
  // through (205, -100) along the start heading.
  d.controlPoints = {
      {169.865, -500.0, 150.0},  // north end of the home straight: west
      {-150.000, -500.0, 150.0},  // south along the west side, past the second pyramid
      {-9.688, 340.0, 150.0},  // east along the south side: the first jump
      {1300.000, 340.0, 150.0},  // north along the east side: the second jump
      {1300.000, -800.0, 150.0},  // west along the north side: the third jump
      {540.000, -800.0, 150.0},  // south, back toward the start
      {540.000, 225.0, 150.0},  // the hairpin into the home straight
      {233.547, 225.0, 150.0},  // north: the home straight
  };

  // Road height keys by waypoint; addJump adds each jump's own. Each jump's landing runs
  // level at the height of the next key, so the road is level into the bend after it.
  d.heights = {
      {120, 22}, {205, 29.5}, {250, 31}, {304, 31.5}, {372, 30.5}, {400, 36}, {440, 46}, {470, 48},
  };
  JumpShape jump;
  jump.runUpWaypoints = 7.0;
  jump.gap = 8.5;
  jump.drop = 0.6;
  jump.edgeSlope = 0.09;
  jump.catchWaypoints = 1.0;
  jump.catchRise = 0.4;
  jump.levelWaypoints = 3.0;
  // A glider respawned at rest before each fold (167, 280, 330) reaches the lip at about
  // 50, well above the 30 or so that clears the gap.
  addJump(d, 183.0, 29.7, jump);
  addJump(d, 292.0, 31.7, jump);
  addJump(d, 345.75, 30.7, jump);
  d.levelZones = {
      {211.0, -42.0, 48.0, 60.0, 110.0},  // first pyramid, the start and the straight ahead
      {-82.5, -96.0, 12.0, 40.0, 40.0},   // second pyramid
  };
  return d;
}

}  // namespace

const TrackDesign& trackDesign() {
  static const TrackDesign design = makeDesign();
  return design;
}
