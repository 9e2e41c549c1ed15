// The scene drawing: every element in its fixed order, frame, switches, specular values
// and fixed-function state.
#include "render/scene.h"

#include <GL/glew.h>

#include "app/keyboard.h"
#include "app/options.h"
#include "app/startup.h"
#include "models/model_draw.h"
#include "physics/actors.h"
#include "physics/glider.h"
#include "physics/nx_pose.h"
#include "platform/physics/nx_actor.h"
#include "render/camera.h"
#include "render/debug_draw.h"
#include "render/gl_state.h"
#include "render/particles.h"

int32_t sculptureAngle = 0;

namespace {

// Every uniform location is asked by name at each use: a uniform the program lacks is
// location -1, and setting that does nothing.
void setUniform(const char* name, float value) {
  glUniform1f(glGetUniformLocation(shaderProgram, name), value);
}

void multiplyPose(const Pose& pose) {
  float m[16];
  poseToMatrix(pose, m);
  glMultMatrixf(m);
}

void drawWithAllOptions(const Model* model) {
  drawModel(model, shaderProgram, shadingEnabled, diffuseMappingEnabled, normalMappingEnabled,
            parallaxMappingEnabled, glossEnabled);
}

// The sky and the barrier are flat textures: only the diffuse option reaches them.
void drawWithDiffuseOnly(const Model* model) {
  drawModel(model, shaderProgram, false, diffuseMappingEnabled, false, false, false);
}

void drawCrate(const NxActor* actor) {
  if (actor == nullptr) return;
  glPushMatrix();
  multiplyPose(poseFromNx(actor->getGlobalPose()));
  drawWithAllOptions(cubeModel);
  glPopMatrix();
}

void drawCrates() {
  glPushAttrib(GL_CURRENT_BIT);
  glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
  for (int i = 0; i < kPyramidCrates; ++i) {
    drawCrate(pyramidActors1[i]);
    drawCrate(pyramidActors2[i]);
  }
  popCurrentColourAttrib();
}

// A sphere inside three rings; each ring turns on top of the one before it, so the
// rotations compose.
void drawSculpture() {
  const float angle = static_cast<float>(sculptureAngle);
  glPushMatrix();
  glTranslatef(130.0f, 75.0f, 140.0f);
  drawWithAllOptions(antigravSphereModel);
  glPushMatrix();
  glRotatef(angle, 1.0f, 0.0f, 0.0f);
  drawWithAllOptions(antigravRing1Model);
  glPushMatrix();
  glRotatef(angle, 1.0f, 1.0f, 0.0f);
  drawWithAllOptions(antigravRing2Model);
  glPushMatrix();
  glRotatef(angle, 1.0f, 0.0f, 1.0f);
  drawWithAllOptions(antigravRing3Model);
  glPopMatrix();
  glPopMatrix();
  glPopMatrix();
  glPopMatrix();
  sculptureAngle = (sculptureAngle + 1) % 360;
}

// The barrier is the track's collision mesh, seen from both sides and blended over what
// lies behind it when alpha blending is on.
void drawBarrier() {
  if (alphaBlendingEnabled) glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  drawWithDiffuseOnly(trackPhysicsModel);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
}

// Everything that stands in the track actor's frame.
void drawTrackFrame() {
  glPushMatrix();
  glMultMatrixf(trackMatrix);
  setUniform("specularExponent", 50.0f);
  drawWithAllOptions(terrainModel);
  setUniform("specularIntensity", 0.8f);
  setUniform("specularExponent", 15.0f);
  drawSculpture();
  drawWithAllOptions(columnsModel);
  setUniform("specularIntensity", 0.9f);
  setUniform("specularExponent", 15.0f);
  drawWithAllOptions(trackRenderModel);
  glDisable(GL_LIGHTING);
  drawWithDiffuseOnly(skyModel);
  glEnable(GL_LIGHTING);
  drawBarrier();
  glPopMatrix();
}

// Three unit squares through the centre, one in each axis plane, as one quad primitive.
void drawBillboardQuads() {
  static const float kCorners[3][4][3] = {
      {{0, -0.5f, 0.5f}, {0, -0.5f, -0.5f}, {0, 0.5f, -0.5f}, {0, 0.5f, 0.5f}},
      {{-0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
      {{-0.5f, 0.5f, 0}, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}};
  static const float kTexCoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
  glBegin(GL_QUADS);
  for (const auto& quad : kCorners) {
    for (int corner = 0; corner < 4; ++corner) {
      glTexCoord2f(kTexCoords[corner][0], kTexCoords[corner][1]);
      glVertex3f(quad[corner][0], quad[corner][1], quad[corner][2]);
    }
  }
  glEnd();
}

// One additive, unlit, two-sided glow per laser sphere, aligned with the world axes.
void drawLaserBillboards() {
  glUseProgramObjectARB(0);
  glEnable(GL_TEXTURE_2D);
  if (alphaBlendingEnabled) glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_LIGHTING);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, laserTexture);
  glDisable(GL_CULL_FACE);
  glPushAttrib(GL_CURRENT_BIT);
  glColor4f(0.5f, 1.0f, 0.5f, 1.0f);
  for (const NxActor* actor : laserActors) {
    if (actor == nullptr) continue;
    const NxVec3 position = actor->getGlobalPosition();
    glPushMatrix();
    glTranslatef(position.x, position.y, position.z);
    drawBillboardQuads();
    glPopMatrix();
  }
  popCurrentColourAttrib();
}

}  // namespace

void drawScene() {
  glUseProgramObjectARB(shaderProgram);
  // The offset is taken off in world axes, unturned: exact only in camera mode 1 or for
  // an unturned glider, and near enough for the highlights otherwise.
  glUniform3f(glGetUniformLocation(shaderProgram, "eyePosition"),
              cameraPosition.x - cameraOffset.x, cameraPosition.y - cameraOffset.y,
              cameraPosition.z - cameraOffset.z);
  setUniform("specularIntensity", 0.9f);
  setUniform("specularExponent", 10.0f);
  drawCrates();
  drawTrackFrame();

  setUniform("specularExponent", 60.0f);
  if (physicsDebugDraw && glider != nullptr && glider->actor != nullptr) {
    drawActorShapes(glider->actor);
  }
  if (cameraMode != 1) drawGlider();
  drawLaserBillboards();

  glEnable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
}

void drawGlider() {
  if (glider == nullptr) return;
  glPushMatrix();
  multiplyPose(glider->pose);
  glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
  // Gloss never reaches the glider.
  drawModel(glider->model, shaderProgram, shadingEnabled, diffuseMappingEnabled,
            normalMappingEnabled, parallaxMappingEnabled, false);

  glPushMatrix();
  glUseProgramObjectARB(0);
  // The exhaust points sit 3 behind the glider, 0.2 below and 0.3 to either side; the
  // second is placed from the first, so a missing emitter keeps the other in its place.
  glTranslatef(3.0f, 0.0f, 0.0f);
  glTranslatef(0.0f, -0.2f, 0.3f);
  if (glider->exhaust[0] != nullptr) runParticleSystem(glider->exhaust[0], alphaBlendingEnabled);
  glTranslatef(0.0f, 0.0f, -0.6f);
  if (glider->exhaust[1] != nullptr) runParticleSystem(glider->exhaust[1], alphaBlendingEnabled);
  glPopMatrix();
  glPopMatrix();
}
