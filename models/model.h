// The Model record: one FBX scene file converted once at start-up into flat float arrays
// in the game's axes (game x = file y, game y = file z, game z = file x), with its two
// textures, four static vertex buffers and a display list. Only loadModel fills it; after
// that only the three option fields change (the option keys copy them into every listed
// model).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum RenderMode : int32_t {
  RENDER_VBO = 0,            // vertex buffer objects
  RENDER_VERTEX_ARRAY = 1,   // client-side vertex arrays
  RENDER_IMMEDIATE = 2,      // glBegin/glEnd
  RENDER_DISPLAY_LIST = 3,   // the list compiled at load
};

struct Model {
  std::vector<float> vertices;   // 3 per control point, model axes (centred if loaded so)
  std::vector<float> normals;    // 3 per control point: normal of polygon vertex j
  std::vector<int32_t> indices;  // indexCount control-point indices, 3 per triangle
  std::vector<float> texCoords;  // 2 per entry, layer 0's UV set in file order
  std::vector<float> tangents;   // 3 per control point; not computed for positioning
  std::vector<float> positions;  // positioning model only: control points 0, 4, 8, ...
  int32_t indexCount = 0;
  int32_t controlPointCount = 0;
  int32_t positionCount = 0;     // controlPointCount / 4 for a positioning model, else 0
  int32_t texCoordCount = 0;
  uint32_t diffuseTexture = 0;   // GL texture objects; 0 = none
  uint32_t normalMapTexture = 0;
  double boundingBoxSize[3] = {0.0, 0.0, 0.0};  // extent along model x, y, z
  uint32_t vertexBuffer = 0;     // GL buffer objects, copies of the arrays above
  uint32_t normalBuffer = 0;
  uint32_t texCoordBuffer = 0;
  uint32_t tangentBuffer = 0;
  int32_t filterMode = 0;        // 0 anisotropic, 1 nearest neighbour
  int32_t mipMode = 0;           // 0 linear, 1 nearest neighbour, 2 off
  RenderMode renderMode = RENDER_VBO;
  std::string name;              // the file name; empty until the file was imported
  uint32_t displayList = 0;      // immediate-mode drawing compiled at load
};
