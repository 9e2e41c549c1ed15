/*
 * Sets the shader switches and samplers, binds the model's textures, applies one entry of the
 * filter table and submits the triangles by render mode: static buffers or client arrays through
 * drawArrays, glBegin/glEnd through drawModelImmediate, or the display list compiled from that
 * same immediate path at load. triangleIndexCount limits array and immediate drawing to whole
 * triangles present in `indices`. drawArrays and drawModel undo the client arrays and unit
 * selections they change, so the next draw starts from unit 0.
 */
#include "models/model_draw.h"

#include <GL/glew.h>

#include <algorithm>

namespace {

// The location is looked up on every call; a name the program does not have gives location -1,
// which glUniform1i ignores.
void setUniform(GLuint program, const char* name, GLint value) {
  glUniform1i(glGetUniformLocation(program, name), value);
}

struct Filters {
  GLenum min;
  GLenum mag;
};

// By the model's mipMode (rows: linear, nearest, off) and filterMode (columns:
// anisotropic, nearest neighbour).
const Filters kFilters[3][2] = {
    {{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}, {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST}},
    {{GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR}, {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST}},
    {{GL_LINEAR, GL_LINEAR}, {GL_NEAREST, GL_NEAREST}},
};

// On the texture of the active unit. The maximum is asked for at every draw, as the
// anisotropy option does not depend on the filter option.
void applyTextureOptions(const Model* model) {
  GLfloat maxAnisotropy = 1.0f;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
  // The options index kFilters directly, so a mipMode outside 0..2 or a filterMode outside 0..1
  // leaves the filters as they were; the anisotropy above is still applied.
  if (model->mipMode < 0 || model->mipMode > 2 || model->filterMode < 0 || model->filterMode > 1) {
    return;
  }
  // Example: mipMode 1 with filterMode 0 picks GL_LINEAR_MIPMAP_NEAREST with linear magnification.
  const Filters& filters = kFilters[model->mipMode][model->filterMode];
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(filters.min));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(filters.mag));
}

// Only whole triangles are drawn, in every mode.
GLsizei triangleIndexCount(const Model* model) {
  // The smaller of the vector's length and indexCount (a negative count as 0), less any partial
  // triangle: 8 indices with indexCount 10 give 8, then 6.
  size_t count = std::min(model->indices.size(), static_cast<size_t>(std::max(model->indexCount, 0)));
  return static_cast<GLsizei>(count - count % 3);
}

// Render modes 0 and 1: the same arrays from the static buffers or from client memory.
void drawArrays(const Model* model, bool fromBuffers) {
  // In buffer mode the buffer is bound and the pointer is a zero offset into it; in array mode
  // buffer 0 is bound so the pointer is read as client memory.
  auto source = [fromBuffers](GLuint buffer, const std::vector<float>& values) -> const void* {
    glBindBuffer(GL_ARRAY_BUFFER, fromBuffers ? buffer : 0);
    return fromBuffers ? nullptr : values.data();
  };
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, source(model->normalBuffer, model->normals));
  glVertexPointer(3, GL_FLOAT, 0, source(model->vertexBuffer, model->vertices));
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, source(model->texCoordBuffer, model->texCoords));
  // The check is on the tangent buffer even in client-array mode; a model with tangent buffer 0
  // gets no array on client unit 1.
  const bool tangents = model->tangentBuffer != 0;
  if (tangents) {
    glClientActiveTexture(GL_TEXTURE1);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(3, GL_FLOAT, 0, source(model->tangentBuffer, model->tangents));
  }
  glDrawElements(GL_TRIANGLES, triangleIndexCount(model), GL_UNSIGNED_INT, model->indices.data());

  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  if (tangents) {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);  // client unit 1 is still selected
    glClientActiveTexture(GL_TEXTURE0);
  }
  // Client unit 0 is active again here, so this disables the texture coordinate array of unit 0.
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

void drawModel(const Model* model, uint32_t program, bool doShading, bool doDiffuse,
               bool doNormal, bool doParallax, bool doGloss) {
  if (!model) return;
  setUniform(program, "doShading", doShading ? 1 : 0);
  setUniform(program, "doDiffuse", doDiffuse ? 1 : 0);
  setUniform(program, "doNormal", doNormal ? 1 : 0);
  setUniform(program, "doParallax", doParallax ? 1 : 0);
  setUniform(program, "doGloss", doGloss ? 1 : 0);

  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, model->diffuseTexture);
  setUniform(program, "TexDiffuse", 0);
  // Unit 1 is touched only when a switch that samples the normal map is on; otherwise TexNormal is
  // not set.
  const bool normalMap = model->normalMapTexture != 0 && (doNormal || doParallax);
  if (normalMap) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, model->normalMapTexture);
    setUniform(program, "TexNormal", 1);
  }
  // Acts on the active unit: unit 1's normal map when it was bound above, otherwise unit 0's
  // diffuse map.
  applyTextureOptions(model);

  switch (model->renderMode) {
    case RENDER_VBO: drawArrays(model, true); break;
    case RENDER_VERTEX_ARRAY: drawArrays(model, false); break;
    case RENDER_IMMEDIATE: drawModelImmediate(model); break;
    case RENDER_DISPLAY_LIST: glCallList(model->displayList); break;
    default: break;  // an unknown mode submits nothing
  }

  // Undoes only what was enabled above and leaves unit 0 active.
  if (normalMap) {
    glActiveTexture(GL_TEXTURE1);
    glDisable(GL_TEXTURE_2D);
  }
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
}

void drawModelImmediate(const Model* model) {
  if (!model) return;
  const GLsizei count = triangleIndexCount(model);
  glBegin(GL_TRIANGLES);
  for (GLsizei i = 0; i < count; ++i) {
    // Every array is read at the control-point index; importFbxMesh sizes normals, tangents and
    // the zero-padded texCoords so each read stays inside.
    const int c = model->indices[i];
    const float* normal = &model->normals[3 * c];
    const float* uv = &model->texCoords[2 * c];
    const float* tangent = &model->tangents[3 * c];
    const float* position = &model->vertices[3 * c];
    glNormal3f(normal[0], normal[1], normal[2]);
    glMultiTexCoord2f(GL_TEXTURE0, uv[0], uv[1]);
    glMultiTexCoord3f(GL_TEXTURE1, tangent[0], tangent[1], tangent[2]);
    // glVertex3f comes last because it emits the vertex with the attributes set just before it.
    glVertex3f(position[0], position[1], position[2]);
  }
  glEnd();
}
