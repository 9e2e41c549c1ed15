// Light 0, the chase camera and the view.
#include "render/camera.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include "app/options.h"
#include "app/race.h"
#include "app/window.h"
#include "physics/glider_control.h"
#include "render/camera_math.h"

Vector3 cameraPosition{0.0f, 0.0f, 0.0f};
Vector3 cameraOffset{0.0f, 0.0f, 0.0f};
float cameraRotation[16] = {};
Vector3 gliderForward{1.0f, 0.0f, 0.0f};
Vector3 laserSpawnPosition{1.0f, 0.0f, 0.0f};

void initLights() {
  const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  const GLfloat diffuse[4] = {1.2f, 1.2f, 1.2f, 1.0f};
  const GLfloat specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
  glEnable(GL_LIGHT0);
  glEnable(GL_LIGHTING);
}

void updateCamera() { updateCameraFromPose(fetchGliderPose()); }

void updateCameraFromPose(const Pose& pose) {
  float inverse[9];
  invertByAdjugate(pose.rotation, inverse);
  rotationToGlMatrix(inverse, cameraRotation);
  cameraPosition = followAnchor(cameraPosition, pose.position, fixedTimeStep,
                                cameraFollowDivisor);
  // The track progress measures the glider itself, not the lagging anchor.
  currentWaypoint = updateTrackProgress(pose);
  gliderForward = rotateVector(pose.rotation, Vector3{1.0f, 0.0f, 0.0f});
  const Vector3 ahead = rotateVector(pose.rotation, Vector3{9.0f, 0.0f, 0.0f});
  laserSpawnPosition = Vector3{cameraPosition.x + ahead.x, cameraPosition.y + ahead.y,
                               cameraPosition.z + ahead.z};
}

void applyCameraView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(60.0, aspectRatio, 0.07, 10000.0);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0.0, 0.0, 0.0, lookDirection.x, lookDirection.y, lookDirection.z, 0.0, 1.0, 0.0);
  // Turns the glider's +x onto the view's forward axis (-z).
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  cameraOffsetForMode(cameraMode, &cameraOffset);
  glTranslatef(cameraOffset.x, cameraOffset.y, cameraOffset.z);
  glMultMatrixf(cameraRotation);
  glTranslatef(-cameraPosition.x, -cameraPosition.y, -cameraPosition.z);

  // Sent after the view, so the GL keeps them in this frame's eye space: a light that
  // stays put in the world instead of turning with the camera.
  const GLfloat position[4] = {1.0f, 1.0f, 1.0f, 0.0f};
  const GLfloat spotDirection[3] = {1.0f, 1.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, spotDirection);
}
