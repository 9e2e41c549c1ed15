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

  // Driving order. The home straight's points lie exactly on the line through (205, -100)
  // along the start heading, so the road from the first pyramid past the start is straight.
  d.controlPoints = {
      {205.0, -100.0},    // start line
      {196.25, -199.616},
      {190.125, -269.348},
      {160.0, -345.0},    // north-west sweep
      {80.0, -385.0},
      {-22.5, -369.0},
      {-66.4, -325.0},
      {-82.5, -240.0},    // west side, southward past the second pyramid
      {-82.5, -150.0},
      {-82.5, -40.0},
      {-82.5, 60.0},
      {-75.0, 200.0},
      {-20.0, 300.0},
      {80.0, 345.0},
      {200.0, 350.0},     // south side, eastward: the first jump
      {400.0, 350.0},
      {600.0, 350.0},
      {940.0, 350.0},
      {1050.0, 320.0},
      {1110.0, 230.0},
      {1120.0, 100.0},     // east side, northward: the second jump
      {1120.0, -100.0},
      {1120.0, -300.0},
      {1120.0, -790.0},
      {1087.8, -867.8},
      {1010.0, -900.0},
      {890.0, -900.0},    // north side, westward: the third jump
      {700.0, -900.0},
      {500.0, -900.0},
      {420.0, -870.0},
      {375.0, -790.0},    // back south
      {380.0, -500.0},
      {420.0, -150.0},
      {440.0, 60.0},
      {440.0, 160.0},     // the bend into the home straight
      {425.7, 213.3},
      {386.8, 252.2},
      {333.5, 266.5},
      {280.2, 252.2},
      {241.3, 213.3},
      {226.875, 149.041},  // home straight
      {219.0, 59.386},
      {210.25, -40.23},
  };












  // Road height keys by waypoint. Each jump is a crest at its lip, the gap, and the road
  // landing lower down: a glider faster than about 30 units/s clears the gap, a fast one
  // lands on the level road beyond.
  d.heights = {
      {110, 16}, {140, 28}, {167, 36},
      {170, 37}, {176, 40}, {179.2, 32}, {195, 30},             // first jump
      {250, 30}, {276, 38}, {281, 39}, {286, 41}, {288.4, 35},  // second jump
      {315, 34}, {330, 35}, {334, 36}, {338, 38}, {340.4, 33},  // third jump
      {364, 31}, {400, 36}, {440, 46}, {470, 48},
  };
  d.levelZones = {
      {211.0, -42.0, 48.0, 60.0, 110.0},  // first pyramid, the start and the straight ahead
      {-82.5, -96.0, 12.0, 40.0, 40.0},   // second pyramid
  };
  d.gaps = {
      {176.0, 16.0},
      {286.0, 12.0},
      {338.0, 12.0},
  };
  return d;
}

}  // namespace

const TrackDesign& trackDesign() {
  static const TrackDesign design = makeDesign();
  return design;
}
