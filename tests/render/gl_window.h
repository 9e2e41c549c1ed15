// One small window per test process, with GLEW loaded, and the image read back.
#pragma once

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace render_test {

// Opens a test process's window of the given size and display mode, with its GL context
// current, and loads the extensions; false if GLEW cannot.
inline bool openTestWindow(const char* title, int width, int height, unsigned int displayMode) {
  int argc = 1;
  char name[] = "velotrex_test";
  char* argv[] = {name, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(displayMode);
  glutInitWindowSize(width, height);
  glutCreateWindow(title);
  return glewInit() == GLEW_OK;
}

// The one window of a test process; every test draws into its lower-left corner.
constexpr int kWindowWidth = 320;
constexpr int kWindowHeight = 240;

// Opens the window on first use (RGBA, double buffer, depth, accumulation, as the game
// asks), sets a viewport of the given size (at most the window's) and makes the back
// buffer the target of drawing and reading.
inline void openGlWindow(int width, int height) {
  static bool opened = false;
  if (!opened) {
    ASSERT_TRUE(openTestWindow("render", kWindowWidth, kWindowHeight,
                               GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_ACCUM));
    opened = true;
  }
  ASSERT_LE(width, kWindowWidth);
  ASSERT_LE(height, kWindowHeight);
  glViewport(0, 0, width, height);
  glDrawBuffer(GL_BACK);
  glReadBuffer(GL_BACK);
}

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows from the bottom up, as GL reads them
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool operator==(const Image& other) const { return rgb == other.rgb; }
};

inline Image readImage(int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<size_t>(width) * height * 3);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, image.rgb.data());
  return image;
}

// How many pixels of two images of one size differ.
inline int differingPixels(const Image& a, const Image& b) {
  int count = 0;
  for (size_t i = 0; i < a.rgb.size(); i += 3) {
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2])
      ++count;
  }
  return count;
}

}  // namespace render_test
