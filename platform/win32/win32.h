// The few Windows calls the game makes, rebuilt on Linux: the millisecond clock, the
// directory search for the music folder, the bitmap fonts and the window lookup.
// Only these operations exist; nothing else of Windows is offered.
#pragma once

#include <cstdint>
#include <string>

typedef uint32_t DWORD;
typedef int BOOL;
typedef void* HANDLE;
typedef void* HGDIOBJ;
typedef void* HFONT;
typedef void* HWND;
typedef void* HDC;
typedef const char* LPCSTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))
#define MAX_PATH 260

// --- Clock -----------------------------------------------------------------------

// Milliseconds of a monotonic clock as an unsigned 32-bit value. It wraps after about
// 49.7 days; callers compare clock values by unsigned subtraction.
DWORD timeGetTime();

// Tests only: adds a fixed offset to every later timeGetTime() reading, so that the
// wrap-around can be reached (for example setClockOffsetForTesting(0xFFFFFF00u - now)).
void setClockOffsetForTesting(DWORD offset);
DWORD clockOffsetForTesting();

// --- Directory search ------------------------------------------------------------

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  char cFileName[MAX_PATH];
};
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u

// Pattern "folder/*.ext" or "folder/*" (only a trailing "*suffix" wildcard in the last
// component is understood). Matches are listed sorted by name, so the order is the
// same on every machine. Returns INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// --- Window lookup ---------------------------------------------------------------

// The game has one window, opened by freeglut; class "GLUT" finds it. GetDC hands out
// a device-context handle that the font calls accept. Both return null when freeglut
// has no current window.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HDC GetDC(HWND window);

// --- Bitmap fonts ----------------------------------------------------------------

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0

// height < 0: character height in pixels; height > 0: cell height; 0: a default size;
// the character height is kept within 1 to 1024 pixels. weight >= 600 picks the bold
// face. Width, slant, underline and the rest are ignored. The face is found through
// fontconfig; when the named family is not installed a sans face stands in and one line
// on stderr names it. Returns null when no face can be found at all.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                  DWORD outputPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName);
// Returns the font selected before (null if none). Selecting null clears the selection;
// an object that is not a live font is refused (null returned, selection kept).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees a font, first taking it out of every device context it is selected into.
// FALSE for anything that is not a live font (a second delete included).
BOOL DeleteObject(HGDIOBJ object);
// Compiles `count` display lists from `listBase` on, one per character first..first+count-1
// of the font selected into `dc`: each draws the glyph with glBitmap and moves the raster
// position by the glyph's advance. FALSE when no font is selected into `dc`, no GL
// context is current or the lists would not fit from `listBase` on.
BOOL wglUseFontBitmapsA(HDC dc, DWORD first, DWORD count, DWORD listBase);

// Tests only: what CreateFontA chose for a live font. False for any other handle.
struct FontChoiceForTesting {
  std::string file;    // font file FreeType opens
  std::string family;  // family name of that face
  int pixelSize;       // em height in pixels given to FreeType
  bool bold;           // the bold weight was asked for
};
bool fontChoiceForTesting(HFONT font, FontChoiceForTesting* choice);
