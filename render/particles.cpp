// The exhaust emitters.
#include "render/particles.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <IL/il.h>

#include <cstdlib>

#include "render/gl_state.h"

namespace {

// The texture is generated, bound and filtered before the load is tried, so system->texture names
// a texture object even when no image arrives.
void loadParticleTexture(ParticleSystem* system) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  system->texture = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A failed load leaves the library's previous image current: upload nothing then, so
  // the texture stays empty instead of showing some other picture.
  if (!ilLoadImage("particle.png")) return;
  const ILubyte* pixels = ilGetData();
  const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
  const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  // The image's own format, as the library reports it, is passed as the source format, while the
  // texture is always stored as RGBA.
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, width, height,
                    static_cast<GLenum>(ilGetInteger(IL_IMAGE_FORMAT)), GL_UNSIGNED_BYTE,
                    pixels);
}

}  // namespace

void createParticleSystem(ParticleSystem* system) {
  // Every slot starts dead, so advancing and drawing skip it until an emission fills it.
  for (Particle& particle : system->particles) particle = Particle{};
  system->nextSlot = 0;
  loadParticleTexture(system);
}

void emitParticle(ParticleSystem* system) {
  // Each draw is 0..9, so the lean is (a - 5) * 0.0003 per frame, from -0.0015 to 0.0012; a = 7
  // gives 0.0006.
  const int a = std::rand() % 10;
  const int b = std::rand() % 10;
  Particle& particle = system->particles[system->nextSlot];
  particle.alive = 1;
  particle.age = 0.0f;
  particle.lifetime = kParticleLifetime;
  particle.position = Vector3{0.0f, 0.0f, 0.0f};
  particle.velocity = Vector3{0.02f, static_cast<float>(a - 5) * 0.0003f,
                              static_cast<float>(b - 5) * 0.0003f};
  // With one emission per run, a slot comes round again only after 10000 frames, long after its
  // particle has died.
  system->nextSlot += 1;
  if (system->nextSlot == kParticleSlots) system->nextSlot = 0;
}

void advanceParticles(ParticleSystem* system) {
  for (Particle& particle : system->particles) {
    if (!particle.alive) continue;
    particle.position.x += particle.velocity.x;
    particle.position.y += particle.velocity.y;
    particle.position.z += particle.velocity.z;
    particle.age += 1.0f;
    // Ages run 1..80 while alive: age 80 still lives (80 < 80 is false), age 81 dies, so each
    // particle is drawn for 80 frames.
    if (particle.lifetime < particle.age) particle.alive = 0;
  }
}

void drawParticleQuad(float t) {
  glPushAttrib(GL_CURRENT_BIT);
  // t = 0.0125 (age 1) gives a half size near 0.129; t = 1 gives 0.08.
  const float s = 0.13f - t / 20.0f;
  glBegin(GL_QUADS);
  // Green runs over 1 on purpose: the GL clamps it, so old particles turn cyan.
  glColor4f(1.0f - t, 10.0f - t, 1.0f, 1.0f - t);
  glTexCoord2f(0.0f, 1.0f);
  glVertex3f(0.0f, -s, s);
  glTexCoord2f(0.0f, 0.0f);
  glVertex3f(0.0f, -s, -s);
  glTexCoord2f(1.0f, 0.0f);
  glVertex3f(0.0f, s, -s);
  glTexCoord2f(1.0f, 1.0f);
  glVertex3f(0.0f, s, s);
  glEnd();
  popCurrentColourAttrib();
}

void runParticleSystem(ParticleSystem* system, bool alphaBlending) {
  emitParticle(system);
  advanceParticles(system);  // so a new particle is first drawn one step out

  glPushMatrix();
  glEnable(GL_TEXTURE_2D);
  if (alphaBlending) glEnable(GL_BLEND);
  // The additive function is set even when blending stays off; it only matters once GL_BLEND is
  // on.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_LIGHTING);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, system->texture);
  for (int32_t slot = kParticleSlots - 1; slot >= 0; --slot) {
    const Particle& particle = system->particles[slot];
    if (!particle.alive) continue;
    glPushMatrix();
    glTranslatef(particle.position.x, particle.position.y, particle.position.z);
    drawParticleQuad(particle.age / particle.lifetime);
    glPopMatrix();
  }
  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}
