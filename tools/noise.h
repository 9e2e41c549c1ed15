// Deterministic pseudo-random numbers and value noise for the generator. Our own
// generators, so the data come out the same with every compiler and library.
#pragma once

#include <cmath>
#include <cstdint>

// SplitMix64: one fixed seed per file keeps each file independent of the others.
struct Random {
  uint64_t state = 0;
};

inline uint64_t nextBits(Random& random) {
  uint64_t z = (random.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
inline double nextUnit(Random& random) { return (nextBits(random) >> 11) * (1.0 / 9007199254740992.0); }

// Uniform in [-1, 1).
inline double nextSigned(Random& random) { return nextUnit(random) * 2.0 - 1.0; }

// A hash of lattice coordinates to [0, 1).
inline double latticeValue(int x, int y, uint32_t seed) {
  uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x8DA6B343u ^
               static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xD8163841u ^ seed * 0xCB1AB31Full;
  Random random{h};
  return nextUnit(random);
}

inline double smoothFade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }

// Value noise in [0, 1) that repeats every `period` lattice cells in x and y, so textures
// made from it tile without seams.
inline double tiledNoise(double x, double y, int period, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  double tx = smoothFade(x - fx), ty = smoothFade(y - fy);
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  double v00 = latticeValue(wrap(ix), wrap(iy), seed);
  double v10 = latticeValue(wrap(ix + 1), wrap(iy), seed);
  double v01 = latticeValue(wrap(ix), wrap(iy + 1), seed);
  double v11 = latticeValue(wrap(ix + 1), wrap(iy + 1), seed);
  double top = v00 + (v10 - v00) * tx;
  double bottom = v01 + (v11 - v01) * tx;
  return top + (bottom - top) * ty;
}

// Fractal sum of octaves of tiledNoise over the unit square (u, v in [0, 1)), in [0, 1).
inline double tiledFractal(double u, double v, int basePeriod, int octaves, uint32_t seed) {
  double sum = 0.0, amplitude = 1.0, total = 0.0;
  int period = basePeriod;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * tiledNoise(u * period, v * period, period, seed + o * 101u);
    total += amplitude;
    amplitude *= 0.5;
    period *= 2;
  }
  return sum / total;
}
