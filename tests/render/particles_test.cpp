// The exhaust emitters' particle ring: emission, movement, ageing and reuse of slots.
#include "render/particles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

int aliveCount(const ParticleSystem& system) {
  int count = 0;
  for (const Particle& p : system.particles) count += p.alive ? 1 : 0;
  return count;
}

// What runParticleSystem does before it draws.
void frame(ParticleSystem* system) {
  emitParticle(system);
  advanceParticles(system);
}

TEST(Particles, FirstFrameHasOneParticleOneStepOutDriftingBackwards) {
  auto system = std::make_unique<ParticleSystem>();
  std::srand(7);
  const int a = std::rand() % 10, b = std::rand() % 10;  // sideways y is drawn first
  std::srand(7);
  frame(system.get());
  ASSERT_EQ(aliveCount(*system), 1);
  const Particle& p = system->particles[0];
  EXPECT_EQ(system->nextSlot, 1);
  EXPECT_FLOAT_EQ(p.velocity.x, 0.02f);
  EXPECT_FLOAT_EQ(p.velocity.y, (a - 5) * 0.0003f);
  EXPECT_FLOAT_EQ(p.velocity.z, (b - 5) * 0.0003f);
  EXPECT_FLOAT_EQ(p.position.x, p.velocity.x);
  EXPECT_FLOAT_EQ(p.position.y, p.velocity.y);
  EXPECT_FLOAT_EQ(p.position.z, p.velocity.z);
  EXPECT_FLOAT_EQ(p.age / p.lifetime, 1.0f / 80.0f);
}

TEST(Particles, EightyLiveAtMostAndTheOldestDrawnAtAgeEighty) {
  auto system = std::make_unique<ParticleSystem>();
  for (int n = 1; n <= 200; ++n) {
    frame(system.get());
    ASSERT_EQ(aliveCount(*system), n < 80 ? n : 80) << n;
  }
  // The particle emitted 80 frames ago is still there, fully aged; the one before died.
  const int newest = system->nextSlot - 1;
  EXPECT_FLOAT_EQ(system->particles[newest - 79].age, 80.0f);
  EXPECT_FALSE(system->particles[newest - 80].alive);
  EXPECT_NEAR(system->particles[newest - 79].position.x, 80 * 0.02f, 1e-4f);
}

TEST(Particles, LastSlotIsFollowedByTheFirst) {
  auto system = std::make_unique<ParticleSystem>();
  system->nextSlot = kParticleSlots - 1;
  system->particles[0].alive = 1;  // an old particle that the ring now overwrites
  system->particles[0].age = 50.0f;
  emitParticle(system.get());
  EXPECT_TRUE(system->particles[kParticleSlots - 1].alive);
  EXPECT_EQ(system->nextSlot, 0);
  emitParticle(system.get());
  EXPECT_EQ(system->nextSlot, 1);
  EXPECT_FLOAT_EQ(system->particles[0].age, 0.0f);
}

}  // namespace
