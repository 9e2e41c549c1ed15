// The three-dimensional scene, drawn once per displayed frame (paused or not, menu shown
// or not): the crate pyramids, the terrain, the turning sculpture, the columns, the
// track, the sky, the barrier, on request the glider's physics shapes, the glider with
// its exhaust, and a glowing billboard for every laser sphere.
//
// Expects the state that start-up and applyCameraView leave: the modelview matrix holding
// this frame's view, depth test, back-face culling and lighting with light 0 on, blending
// off with the blend factors (source alpha, one minus source alpha), 2D texturing off,
// texture unit 0 active, the current colour white. Leaves that same state, with no shader
// program current and laserTexture bound on unit 0.
#pragma once

#include <cstdint>

// The sculpture rings' angle in whole degrees, 0..359: the n-th drawn frame (from 0)
// draws them at n mod 360. Advanced by drawScene only.
extern int32_t sculptureAngle;

void drawScene();

// The glider model at its pose (turned by 180 degrees about +y, as the model is built)
// and its two exhaust emitters behind it. Only drawScene calls it, and only when the
// camera is not inside the glider (camera mode 1).
void drawGlider();
