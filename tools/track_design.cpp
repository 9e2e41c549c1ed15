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

  // Road height keys by waypoint. Each jump: a straight ramp rising at 0.03 for seven
  // waypoints up to the lip (keys on one line keep the road between them straight, so a
  // glider leaves it nose-level), the gap, and beyond it a landing 2.5 lower that falls at
  // 0.03 for nine waypoints: a glider faster than about 30 units/s clears the gap, a fast
  // one comes down on the straight landing, well before the next bend.
  d.heights = {
      {120, 22}, {171, 32.8}, {173, 33.51}, {180, 36}, {180.4, 36.14}, {181.35, 33.5},
      {182.35, 33.14}, {190.35, 30.3}, {191.35, 29.94}, {205, 29.5}, {250, 31}, {277, 34.8},
      {279, 35.51}, {286, 38}, {286.4, 38.14}, {287.01, 35.5}, {288.01, 35.14},
      {296.01, 32.3}, {297.01, 31.94}, {304, 31.5}, {334, 32.8}, {336, 33.51}, {343, 36},
      {343.4, 36.14}, {344.01, 33.5}, {345.01, 33.14}, {353.01, 30.3}, {354.01, 29.94},
      {372, 30.5}, {400, 36}, {440, 46}, {470, 48},
  };
  d.levelZones = {
      {211.0, -42.0, 48.0, 60.0, 110.0},  // first pyramid, the start and the straight ahead
      {-82.5, -96.0, 12.0, 40.0, 40.0},   // second pyramid
  };
  d.gaps = {
      {180.0, 16.0},
      {286.0, 12.0},
      {343.0, 12.0},
  };
  return d;
}

}  // namespace

const TrackDesign& trackDesign() {
  static const TrackDesign design = makeDesign();
  return design;
}
