// Drawing a Model with the scene's shader program, by its render mode.
#pragma once

#include <cstdint>

#include "models/model.h"

// Sets the program's switches ("doShading", "doDiffuse", "doNormal", "doParallax",
// "doGloss") and samplers ("TexDiffuse" 0; "TexNormal" 1 only when the normal map is
// bound), binds the diffuse map on unit 0 and, for normal or parallax mapping, the normal
// map on unit 1, applies the model's filter and mip-map options with the maximum
// anisotropy to the texture of the active unit, and submits the triangles by
// `renderMode`. `program` must be current. A null model draws nothing and sets nothing.
//
// Afterwards texture unit 0 and client texture unit 0 are active, 2D texturing is off on
// every unit this call enabled, the textures stay bound, no client array is enabled and
// no array buffer is bound.
void drawModel(const Model* model, uint32_t program, bool doShading, bool doDiffuse,
               bool doNormal, bool doParallax, bool doGloss);

// The immediate-mode submission: every complete triangle of `indices`, each corner with
// its normal, unit 0's texture coordinate, unit 1's three-component tangent and its
// position. Also what loadModel compiles into the display list.
void drawModelImmediate(const Model* model);
