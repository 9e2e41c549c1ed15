// Small helpers for the fixed-function state that the drawing code saves and restores.
// Include only from sources that draw (needs the GL headers before it).
#pragma once

// Ends a glPushAttrib(GL_CURRENT_BIT) section. Mesa (22.3 at least) keeps a colour set
// inside the section pending in its immediate-mode layer when nothing was drawn with it,
// and writes it back at the next draw, undoing the pop; setting the restored colour
// again replaces the pending one.
inline void popCurrentColourAttrib() {
  glPopAttrib();
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  glColor4fv(colour);
}
