/*
 * Decodes an image file with DevIL and uploads it through GLU as a mip-mapped RGBA texture with
 * the given minification filter. Width, height and format are read from DevIL's current image, so
 * they describe whatever ilLoadImage last left there.
 */
#include "models/texture.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>

uint32_t loadTextureFile(const char* fileName, int32_t minFilter) {
  ilLoadImage(fileName);
  ILubyte* pixels = ilGetData();
  ILint width = ilGetInteger(IL_IMAGE_WIDTH);
  ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
  ILint format = ilGetInteger(IL_IMAGE_FORMAT);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(minFilter));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // With no image at all GLU would read pixels that are not there.
  if (pixels && width > 0 && height > 0) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height, static_cast<GLenum>(format),
                      GL_UNSIGNED_BYTE, pixels);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}
