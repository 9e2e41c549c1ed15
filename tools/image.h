// Images of the generator and their two file formats: PNG (zlib-deflated, written by our
// own small encoder) and uncompressed 32-bit TGA for the normal maps.
//
// Row 0 of an Image is the top row of the picture and the first row a loader hands to
// OpenGL, so texture coordinate v = 0 addresses it; both writers store the rows in that
// order (the TGA with its top-left origin flag), so a diffuse map and its normal map line
// up texel for texel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;             // 3 = RGB, 4 = RGBA
  std::vector<uint8_t> pixels;  // width * height * channels bytes, row 0 first
};

Image makeImage(int width, int height, int channels);
uint8_t* pixelAt(Image& image, int x, int y);

// Both return false when the image is malformed or the file cannot be written.
bool writePng(const std::string& path, const Image& image);
bool writeTga(const std::string& path, const Image& image);

// The PNG bytes themselves, for writePng and the tests.
std::vector<uint8_t> encodePng(const Image& image);
