// Model files are modelled Z-up; the game is Y-up. Every position, normal and size read
// from a model file is turned by one cyclic rotation, which keeps handedness:
// game x = file y, game y = file z, game z = file x.
#pragma once

inline void fileToGameAxes(const double file[3], double game[3]) {
  game[0] = file[1];
  game[1] = file[2];
  game[2] = file[0];
}
