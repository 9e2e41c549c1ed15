// The procedural textures. Every size is a power of two and every texture tiles.
//
// Normal maps (the *_nm.tga files) are 32-bit: RGB the tangent-space normal mapped from
// [-1, 1] to [0, 255] (x along increasing u, y along increasing v, z out of the surface;
// v = 0 is the image's first row), A the height for parallax mapping (255 highest).
#pragma once

#include <string>

#include "tools/image.h"

// One texture by its file name ("glider.png", "track_nm.tga", ...); menu.png excepted
// (tools/menu_atlas.h). An unknown name gives an empty image.
Image makeTexture(const std::string& fileName);

// The seventeen file names makeTexture knows, in a fixed order.
const char* const* textureFileNames(int* count);

// Writes them all into `directory`; false as soon as one cannot be written.
bool writeTextures(const std::string& directory);
