// For a test linked with -Wl,--wrap=glGetFloatv, in one of its source files: the game is
// shown a card whose greatest anisotropy is 1, and every other query reaches the real one.
// The software renderer's anisotropic filter follows each pixel's whole footprint and
// costs up to a second a frame at the track's grazing angles; a test that is not about
// filtering draws without it.
#pragma once

#include <GL/gl.h>

extern "C" void __real_glGetFloatv(GLenum name, GLfloat* values);
extern "C" void __wrap_glGetFloatv(GLenum name, GLfloat* values) {
  if (name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT) {
    values[0] = 1.0f;
    return;
  }
  __real_glGetFloatv(name, values);
}
