// The start menu: its atlas texture, its drawing and its keys.
#include "app/menu.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>

#include "app/options.h"
#include "app/window.h"

Menu* menu = nullptr;

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyUpArrow = 101;  // shares its byte with 'e'
constexpr int kKeyDownArrow = 103;  // shares its byte with 'g'
constexpr int kItemWidth = 256;
constexpr int kItemHeight = 64;
constexpr int kColumnLeft = 192;  // centres the 256-wide column on the 640-wide grid
constexpr float kAtlasRow = 0.125f;  // the atlas holds eight rows


// One item's quad: the plain picture from the atlas's left half, the highlighted one
// from its right half.
void drawItem(const Menu& m, int32_t item, int32_t top) {
  const float u = item == m.selectedItem ? 0.5f : 0.0f;
  const float t0 = static_cast<float>(item) * kAtlasRow;
  const float t1 = static_cast<float>(item + 1) * kAtlasRow;
  const int y0 = top - kItemHeight * item;
  const int x1 = kColumnLeft + kItemWidth;
  glTexCoord2f(u, t0);
  glVertex3i(kColumnLeft, y0, 0);
  glTexCoord2f(u, t1);
  glVertex3i(kColumnLeft, y0 - kItemHeight, 0);
  glTexCoord2f(u + 0.5f, t1);
  glVertex3i(x1, y0 - kItemHeight, 0);
  glTexCoord2f(u + 0.5f, t0);
  glVertex3i(x1, y0, 0);
}

}  // namespace

void setOverlayProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, windowWidth, windowHeight);
  glOrtho(0, 640, 0, 480, 0, 128);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

Menu* createMenu(Menu* target) {
  target->visible = true;
  target->itemCount = 2;
  target->selectedItem = 0;
  target->onSelect = nullptr;

  GLuint texture = 0;
  glGenTextures(1, &texture);
  target->texture = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  // A missing atlas is not detected: the texture then holds whatever the failed load left.
  ilLoadImage("menu.png");
  const ILubyte* pixels = ilGetData();
  const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
  const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (pixels != nullptr && width > 0 && height > 0) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height,
                      static_cast<GLenum>(ilGetInteger(IL_IMAGE_FORMAT)), GL_UNSIGNED_BYTE,
                      pixels);
  }
  return target;
}

void drawMenu() {
  if (menu == nullptr || !menu->visible) return;
  setOverlayProjection();
  glEnable(GL_TEXTURE_2D);
  if (alphaBlendingEnabled) glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_LIGHTING);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, menu->texture);

  const int32_t top = 240 + 32 * menu->itemCount;
  glBegin(GL_QUADS);
  for (int32_t i = 0; i < menu->itemCount; ++i) drawItem(*menu, i, top);
  glEnd();

  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

bool handleMenuKey(int key) {
  if (menu == nullptr || !menu->visible) return false;
  switch (key & 0xFF) {
    case kKeyEnter:
      if (menu->onSelect != nullptr) menu->onSelect(menu->selectedItem);
      break;
    case kKeyUpArrow:
    case 'w':
      menu->selectedItem -= 1;
      break;
    case kKeyDownArrow:
    case 's':
      menu->selectedItem += 1;
      break;
    default:
      break;
  }
  if (menu->selectedItem < 0) menu->selectedItem = menu->itemCount - 1;
  if (menu->selectedItem >= menu->itemCount) menu->selectedItem = 0;
  return true;
}
