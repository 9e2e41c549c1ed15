// Placeholder until the FreeType glyph renderer lands: no fonts.
#include "platform/win32/win32.h"

HFONT CreateFontA(int, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  DWORD, LPCSTR) {
  return nullptr;
}
HGDIOBJ SelectObject(HDC, HGDIOBJ) { return nullptr; }
BOOL DeleteObject(HGDIOBJ) { return FALSE; }
BOOL wglUseFontBitmapsA(HDC, DWORD, DWORD, DWORD) { return FALSE; }
