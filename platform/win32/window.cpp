// FindWindowA / GetDC: handles for the one window that freeglut opened.
#include "platform/win32/win32.h"

#include <GL/freeglut.h>

#include <cstdint>
#include <cstring>

HWND FindWindowA(LPCSTR className, LPCSTR /*windowName*/) {
  if (className == nullptr || std::strcmp(className, "GLUT") != 0) return nullptr;
  const int id = glutGetWindow();
  if (id == 0) return nullptr;
  return reinterpret_cast<HWND>(static_cast<intptr_t>(id));
}

// The device context is the window itself: the font calls only need a place to keep
// the selected font, and the GL context of that window must be current anyway.
HDC GetDC(HWND window) { return window; }
