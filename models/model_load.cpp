/*
 * Builds a Model ready to draw: it resets the record, imports and converts the FBX file, computes
 * tangents except for positioning models, copies the four arrays into static buffers and compiles
 * the immediate-mode drawing into a display list. The buffers and the list are made after the
 * tangents, so both hold the final arrays.
 */
#include "models/model_load.h"

#include <GL/glew.h>

#include "models/model_draw.h"
#include "models/tangents.h"

namespace {

GLuint staticBuffer(const std::vector<float>& values) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values.size() * sizeof(float)),
               values.data(), GL_STATIC_DRAW);
  return buffer;
}

}  // namespace

Model* loadModel(Model* model, KFbxSdkManager* manager, const char* fileName, bool centre,
                 bool positioning, const char* diffuseFile, const char* normalMapFile) {
  *model = Model();
  importFbxMesh(model, manager, fileName, centre, positioning, diffuseFile, normalMapFile);
  if (!positioning) computeModelTangents(model);

  // Every model gets all four, empty ones included, so drawing never meets buffer 0.
  model->vertexBuffer = staticBuffer(model->vertices);
  model->normalBuffer = staticBuffer(model->normals);
  model->texCoordBuffer = staticBuffer(model->texCoords);  // padded to the control points
  model->tangentBuffer = staticBuffer(model->tangents);
  // Leaves no array buffer bound for whatever draws next.
  glBindBuffer(GL_ARRAY_BUFFER, 0);

  model->displayList = glGenLists(1);
  glNewList(model->displayList, GL_COMPILE);
  drawModelImmediate(model);
  glEndList();
  return model;
}
