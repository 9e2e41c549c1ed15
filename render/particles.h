// The glider's exhaust: emitters that each keep a fixed ring of particles, emit one per
// drawn frame at their own origin, move and age every live one and draw them as small
// textured quads that fade and shrink with age. Positions and velocities live in the
// emitter's frame, which moves with the glider, so the trail is carried along with it.
// Time is counted in drawn frames, not seconds.
#pragma once

#include <cstdint>

#include "physics/types.h"

constexpr int32_t kParticleSlots = 10000;
constexpr float kParticleLifetime = 80.0f;  // frames

struct Particle {
  uint8_t alive = 0;       // 1 while the particle lives
  float age = 0.0f;        // frames since emission
  float lifetime = 0.0f;   // frames it may live
  Vector3 position;        // in the emitter's frame
  Vector3 velocity;        // displacement per frame in the emitter's frame
};

struct ParticleSystem {
  Particle particles[kParticleSlots];
  int32_t nextSlot = 0;    // slot of the next emission, 0..kParticleSlots - 1
  uint32_t texture = 0;    // GL texture of "particle.png"
};

// Prepares a system: every particle dead, the next slot 0, and the texture loaded from
// "particle.png" (left empty when the image cannot be loaded). Needs a GL context.
void createParticleSystem(ParticleSystem* system);

// One drawn frame of an emitter, in the current modelview frame with no shader program
// current: emit, advance, draw. Blending is on for the quads only when `alphaBlending`
// is set. Leaves lighting on, blending off with the standard alpha blend function,
// 2D texturing off, texture unit 0 active and the modelview matrix as it was.
void runParticleSystem(ParticleSystem* system, bool alphaBlending);

// Overwrites the particle at nextSlot with a new one at the origin drifting along +x
// with a small random sideways lean (two rand() draws: y first, then z), and moves
// nextSlot on, from the last slot back to 0.
void emitParticle(ParticleSystem* system);

// Moves and ages every live particle by one frame; one older than its lifetime dies.
void advanceParticles(ParticleSystem* system);

// One particle at the current origin for its relative age t (above 0, at most 1): a quad
// in the plane x = 0 that shrinks from about 0.13 to 0.08 in half size while its colour
// turns from white to transparent cyan. The caller's colour survives.
void drawParticleQuad(float t);
