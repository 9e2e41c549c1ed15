// Procedural textures: every one a function of (u, v) over the unit square, so each tiles.
#include "tools/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/noise.h"
#include "tools/vec.h"

namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

uint8_t toByte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// Evaluates `shade` at the centre of every texel.
Image fillImage(int width, int height, int channels, const std::function<Rgba(double, double)>& shade) {
  Image image = makeImage(width, height, channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Rgba c = shade((x + 0.5) / width, (y + 0.5) / height);
      uint8_t* p = pixelAt(image, x, y);
      p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b);
      if (channels == 4) p[3] = toByte(c.a);
    }
  }
  return image;
}

// A normal map from a tiling height field in [0, 1]; `strength` scales the slopes.
Image normalMap(int size, double strength, const std::function<double(double, double)>& heightAt) {
  std::vector<double> h(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) h[y * size + x] = heightAt((x + 0.5) / size, (y + 0.5) / size);
  auto at = [&](int x, int y) { return h[((y + size) % size) * size + (x + size) % size]; };
  Image image = makeImage(size, size, 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * strength;
      double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * strength;
      double len = std::sqrt(dx * dx + dy * dy + 1.0);
      uint8_t* p = pixelAt(image, x, y);
      p[0] = toByte((-dx / len) * 0.5 + 0.5);
      p[1] = toByte((-dy / len) * 0.5 + 0.5);
      p[2] = toByte((1.0 / len) * 0.5 + 0.5);
      p[3] = toByte(at(x, y));
    }
  }
  return image;
}

double smoothStep(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Distance to the nearest multiple of `period` (for grooves and seams).
double distanceToGrid(double x, double period) {
  double f = x / period - std::floor(x / period);
  return std::min(f, 1.0 - f) * period;
}

Rgba mix(Rgba a, Rgba b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba scale(Rgba c, double s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// --- the glider: dark blue hull, a white racing stripe along it, panel seams ---------------
double gliderHeight(double u, double v) {
  double seams = std::min(distanceToGrid(u, 1.0 / 6.0), std::min(std::fabs(v - 0.25), std::fabs(v - 0.75)));
  return 0.3 + 0.7 * smoothStep(0.0, 0.012, seams);
}

Rgba gliderColour(double u, double v) {
  double n = tiledFractal(u, v, 8, 3, 11u);
  Rgba hull = scale({0.10, 0.16, 0.36, 1}, 0.85 + 0.3 * n);
  double stripe = std::fabs(v - 0.5);
  if (stripe < 0.06) hull = {0.92, 0.92, 0.95, 1};
  else if (stripe < 0.09) hull = {0.95, 0.45, 0.08, 1};
  return scale(hull, 0.6 + 0.4 * gliderHeight(u, v));
}

// --- the road: asphalt with edge lines and a dashed centre line (u across, v along) ----------
double paintAt(double u, double v) {
  bool edge = (u > 0.03 && u < 0.055) || (u > 0.945 && u < 0.97);
  bool centre = std::fabs(u - 0.5) < 0.012 && std::fmod(v, 1.0) < 0.5;
  return edge || centre ? 1.0 : 0.0;
}

double trackHeight(double u, double v) {
  return 0.35 + 0.35 * tiledFractal(u, v, 32, 3, 21u) + 0.3 * paintAt(u, v);
}

Rgba trackColour(double u, double v) {
  double n = tiledFractal(u, v, 32, 4, 22u);
  Rgba asphalt = scale({0.27, 0.27, 0.29, 1}, 0.75 + 0.5 * n);
  return mix(asphalt, {0.9, 0.9, 0.85, 1}, paintAt(u, v) * (0.8 + 0.2 * n));
}

// --- the barrier: glass panels between posts and rails, clear below the fence ---------------
Rgba barrierColour(double u, double v) {
  if (v > 0.75) return {0.1, 0.12, 0.14, 0.0};  // the band the driving surface uses
  bool rail = v < 0.04 || std::fabs(v - 0.375) < 0.02 || v > 0.71;
  bool post = u < 0.05 || u > 0.95;
  if (rail || post) return {0.85, 0.9, 0.95, 0.9};
  double glow = 0.25 + 0.15 * (1.0 - v / 0.75);
  return {0.3, 0.75, 0.95, glow};
}

// --- the crate: a frame, planks and a diagonal brace ---------------------------------------
double crateHeight(double u, double v) {
  double border = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
  if (border < 0.1) return 0.9 - (border < 0.01 ? 0.3 : 0.0);
  double brace = std::fabs(u - v) / std::sqrt(2.0);
  if (brace < 0.06) return 0.8;
  double plankSeam = distanceToGrid(v, 0.2);
  return 0.45 * smoothStep(0.0, 0.01, plankSeam) + 0.05 * tiledFractal(u, v, 16, 2, 31u);
}

Rgba crateColour(double u, double v) {
  double grain = tiledNoise(u * 4, v * 64, 64, 32u);
  Rgba wood = scale({0.62, 0.43, 0.22, 1}, 0.8 + 0.35 * grain);
  double h = crateHeight(u, v);
  return scale(wood, h > 0.7 ? 0.8 : 0.55 + 0.5 * h);
}

// --- concrete columns with formwork seams ---------------------------------------------------
double concreteHeight(double u, double v) {
  double seam = distanceToGrid(v, 0.25);
  return 0.6 * smoothStep(0.0, 0.008, seam) + 0.4 * tiledFractal(u, v, 16, 4, 41u);
}

Rgba concreteColour(double u, double v) {
  double n = tiledFractal(u, v, 8, 4, 42u), stain = tiledFractal(u, v * 0.25 + 0.1, 4, 2, 43u);
  return scale({0.62, 0.61, 0.58, 1}, 0.75 + 0.3 * n - 0.15 * stain + 0.2 * (concreteHeight(u, v) - 0.5));
}

// --- the sky: v runs from the zenith (v = 0) down the dome to 20 degrees below the horizon
// (v = 1). The HUD's white, half-transparent rows lie over the sky from about 3 degrees up
// (a banked bend downhill tips the rows' corners that low), so from there on up the sky is
// a deep blue with thin wisps that keep it dark; the haze and the white cloud banks stay
// below 3 degrees, along the horizon.
Rgba skyColour(double u, double v) {
  const Rgba zenith{0.05, 0.12, 0.36, 1}, deep{0.14, 0.27, 0.56, 1}, haze{0.60, 0.70, 0.84, 1};
  const Rgba ground{0.55, 0.6, 0.55, 1}, wisp{0.32, 0.38, 0.58, 1}, cloud{0.95, 0.95, 0.97, 1};
  const double elevation = 90.0 - 110.0 * v;  // degrees
  Rgba sky = elevation > 3.0  ? mix(deep, zenith, std::pow((elevation - 3.0) / 87.0, 0.7))
             : elevation > 0.0 ? mix(haze, deep, smoothStep(0.0, 3.0, elevation))
                               : mix(haze, ground, -elevation / 20.0);
  double wisps = smoothStep(0.5, 0.8, tiledFractal(u, v * 3.0, 4, 5, 52u)) * smoothStep(3.0, 6.0, elevation);
  sky = mix(sky, wisp, 0.45 * wisps);
  double banks = tiledFractal(u, v * 12.0, 8, 5, 51u);
  double band = smoothStep(-1.0, 0.5, elevation) * (1.0 - smoothStep(1.5, 3.0, elevation));
  return mix(sky, cloud, 0.85 * smoothStep(0.4, 0.65, banks) * band);
}

// --- terrain: grass with dirt and rock ---------------------------------------------------------
double terrainHeightMap(double u, double v) { return tiledFractal(u, v, 8, 5, 61u); }

Rgba terrainColour(double u, double v) {
  double patch = tiledFractal(u, v, 4, 3, 62u), fine = tiledFractal(u, v, 64, 2, 63u);
  Rgba grass = scale({0.28, 0.45, 0.18, 1}, 0.8 + 0.4 * fine);
  Rgba dirt = scale({0.45, 0.37, 0.25, 1}, 0.8 + 0.4 * fine);
  Rgba rock = scale({0.5, 0.5, 0.5, 1}, 0.7 + 0.5 * fine);
  Rgba c = mix(grass, dirt, smoothStep(0.55, 0.7, patch));
  return mix(c, rock, smoothStep(0.7, 0.8, terrainHeightMap(u, v)));
}

// --- metals of the sculpture ---------------------------------------------------------------
Rgba metal(double u, double v, Rgba base, uint32_t seed) {
  double brushed = tiledNoise(u * 2, v * 128, 128, seed);
  double sheen = 0.5 + 0.5 * std::sin(2.0 * kPi * v);
  return scale(base, 0.75 + 0.2 * brushed + 0.2 * sheen);
}

double antigravHeight(double u, double v) {
  double groove = distanceToGrid(v, 1.0 / 6.0);
  double rivet = std::hypot(distanceToGrid(u, 1.0 / 8.0), distanceToGrid(v, 1.0 / 6.0) - 1.0 / 12.0);
  return 0.2 + 0.6 * smoothStep(0.0, 0.02, groove) + 0.2 * (1.0 - smoothStep(0.0, 0.02, rivet));
}

// --- soft glows for the laser billboards and the exhaust -----------------------------------
Rgba glow(double u, double v, double falloff) {
  double r = std::hypot(u - 0.5, v - 0.5) * 2.0;
  double a = std::exp(-falloff * r * r) * (1.0 - smoothStep(0.85, 1.0, r));
  double core = std::exp(-falloff * 4.0 * r * r);
  return {0.75 + 0.25 * core, 0.85 + 0.15 * core, 1.0, a};
}

const char* const kNames[] = {
    "glider.png",  "glider_nm.tga", "track_barrier.png", "track.png",   "track_nm.tga",
    "cube.png",    "cube_nm.tga",   "columns.png",       "columns_nm.tga", "sky.png",
    "terrain.png", "terrain_nm.tga", "gold.png",         "silver.png",  "antigrav_nm.tga",
    "laser.png",   "particle.png",
};

}  // namespace

Image makeTexture(const std::string& name) {
  if (name == "glider.png") return fillImage(256, 256, 3, gliderColour);
  if (name == "glider_nm.tga") return normalMap(256, 24.0, gliderHeight);
  if (name == "track_barrier.png") return fillImage(256, 256, 4, barrierColour);
  if (name == "track.png") return fillImage(512, 512, 3, trackColour);
  if (name == "track_nm.tga") return normalMap(512, 16.0, trackHeight);
  if (name == "cube.png") return fillImage(256, 256, 3, crateColour);
  if (name == "cube_nm.tga") return normalMap(256, 20.0, crateHeight);
  if (name == "columns.png") return fillImage(256, 256, 3, concreteColour);
  if (name == "columns_nm.tga") return normalMap(256, 12.0, concreteHeight);
  if (name == "sky.png") return fillImage(512, 256, 3, skyColour);
  if (name == "terrain.png") return fillImage(512, 512, 3, terrainColour);
  if (name == "terrain_nm.tga") return normalMap(512, 10.0, terrainHeightMap);
  if (name == "gold.png")
    return fillImage(256, 256, 3, [](double u, double v) { return metal(u, v, {0.95, 0.72, 0.25, 1}, 71u); });
  if (name == "silver.png")
    return fillImage(256, 256, 3, [](double u, double v) { return metal(u, v, {0.78, 0.8, 0.84, 1}, 72u); });
  if (name == "antigrav_nm.tga") return normalMap(256, 16.0, antigravHeight);
  if (name == "laser.png") return fillImage(128, 128, 4, [](double u, double v) { return glow(u, v, 3.0); });
  if (name == "particle.png") return fillImage(64, 64, 4, [](double u, double v) { return glow(u, v, 5.0); });
  return Image{};
}

const char* const* textureFileNames(int* count) {
  *count = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));
  return kNames;
}

bool writeTextures(const std::string& directory) {
  int count = 0;
  const char* const* names = textureFileNames(&count);
  for (int i = 0; i < count; ++i) {
    std::string name = names[i], path = directory + "/" + name;
    Image image = makeTexture(name);
    bool tga = name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0;
    if (!(tga ? writeTga(path, image) : writePng(path, image))) return false;
  }
  return true;
}
