// Textures from image files: DevIL decodes into its current image, GLU builds the
// mip-maps. ilInit must have been called, and a GL context must be current.
#pragma once

#include <cstdint>

// One new 2D texture object built from the image file with internal format RGBA, the
// image's own pixel format and unsigned bytes; `minFilter` is the GL minification filter
// (model textures GL_LINEAR_MIPMAP_LINEAR, the laser, menu and particle textures
// GL_LINEAR), magnification is linear. Leaves texture 0 bound. A file that cannot be
// decoded is not reported: the texture is built from whatever image DevIL then holds,
// and stays empty when it holds none.
uint32_t loadTextureFile(const char* fileName, int32_t minFilter);
