// FBX import and conversion: one scene's mesh children become the model's flat float
// arrays in game axes. All arithmetic is in doubles; values become floats only when
// stored. Needs no GL context unless texture files are given.
#include <GL/glew.h>

#include <algorithm>
#include <iostream>
#include <memory>

#include "models/model_axes.h"
#include "models/model_load.h"
#include "models/texture.h"
#include "platform/fbx/fbx_kit.h"

namespace {

struct Bounds {
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
};

// Control points with the node offset added, in game axes, three doubles each.
std::vector<double> gamePoints(KFbxMesh* mesh, const KFbxVector4& offset) {
  const int count = mesh->getControlPointsCount();
  const double* points = mesh->getControlPoints();
  std::vector<double> game(3 * static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    const double file[3] = {points[3 * k] + offset[0], points[3 * k + 1] + offset[1],
                            points[3 * k + 2] + offset[2]};
    fileToGameAxes(file, &game[3 * k]);
  }
  return game;
}

Bounds boundsOf(const std::vector<double>& points) {
  Bounds bounds;
  for (size_t k = 0; 3 * k < points.size(); ++k) {
    for (int i = 0; i < 3; ++i) {
      double value = points[3 * k + i];
      if (k == 0 || value < bounds.min[i]) bounds.min[i] = value;
      if (k == 0 || value > bounds.max[i]) bounds.max[i] = value;
    }
  }
  return bounds;
}

// Centring wins over positioning; a positioning model keeps its vertices unfilled.
void fillVertices(Model* model, const std::vector<double>& points, const Bounds& bounds,
                  bool centre, bool positioning) {
  if (centre) {
    for (size_t k = 0; 3 * k < points.size(); ++k) {
      for (int i = 0; i < 3; ++i) {
        double middle = (bounds.min[i] + bounds.max[i]) * 0.5;
        model->vertices[3 * k + i] = static_cast<float>(points[3 * k + i] - middle);
      }
    }
  } else if (positioning) {
    for (int j = 0; j < model->positionCount; ++j) {
      for (int i = 0; i < 3; ++i) model->positions[3 * j + i] = static_cast<float>(points[12 * j + i]);
    }
  } else {
    for (size_t n = 0; n < points.size(); ++n) model->vertices[n] = static_cast<float>(points[n]);
  }
}

// Normal j is the normal of polygon vertex j, read as corner j mod 3 of triangle j / 3.
void fillNormals(Model* model, KFbxMesh* mesh) {
  for (int j = 0; j < model->controlPointCount; ++j) {
    KFbxVector4 normal;  // stays zero when the mesh has no such normal
    mesh->getPolygonVertexNormal(j / 3, j % 3, normal);
    const double file[3] = {normal[0], normal[1], normal[2]};
    double game[3];
    fileToGameAxes(file, game);
    for (int i = 0; i < 3; ++i) model->normals[3 * j + i] = static_cast<float>(game[i]);
  }
}

// UVs in array order. Drawing and tangents read them at the control-point index, so a
// shorter set is padded with zeros up to the control-point count.
void fillTexCoords(Model* model, KFbxMesh* mesh) {
  model->texCoordCount = mesh->getTextureUVCount(KFbxLayer::eDIFFUSE_TEXTURES);
  const double* uvs = mesh->getTextureUV(KFbxLayer::eDIFFUSE_TEXTURES);
  model->texCoords.assign(2 * static_cast<size_t>(std::max(model->texCoordCount, model->controlPointCount)), 0.0f);
  for (int n = 0; n < 2 * model->texCoordCount; ++n) model->texCoords[n] = static_cast<float>(uvs[n]);
}

// Replaces everything an earlier mesh child filled.
void convertMesh(Model* model, KFbxNode* node, bool centre, bool positioning) {
  KFbxMesh* mesh = node->getMesh();
  KFbxVector4 offset;
  node->getDefaultT(offset);
  std::cout << "Offset: " << offset[0] << " - " << offset[1] << " - " << offset[2] << std::endl;

  model->indexCount = mesh->getPolygonVertexCount();
  std::cout << "Vertex Count: " << model->indexCount << std::endl;
  const int* corners = mesh->getPolygonVertices();
  model->indices.assign(corners, corners + model->indexCount);

  model->controlPointCount = mesh->getControlPointsCount();
  std::cout << "Control Point Count: " << model->controlPointCount << std::endl;
  const size_t floats = 3 * static_cast<size_t>(model->controlPointCount);
  model->vertices.assign(floats, 0.0f);
  model->normals.assign(floats, 0.0f);
  model->tangents.assign(floats, 0.0f);
  model->positionCount = positioning ? model->controlPointCount / 4 : 0;
  model->positions.assign(3 * static_cast<size_t>(model->positionCount), 0.0f);

  std::vector<double> points = gamePoints(mesh, offset);
  Bounds bounds = boundsOf(points);
  fillVertices(model, points, bounds, centre, positioning);
  for (int i = 0; i < 3; ++i) model->boundingBoxSize[i] = bounds.max[i] - bounds.min[i];
  std::cout << "Size X: " << model->boundingBoxSize[0] << " - Size Y: " << model->boundingBoxSize[1]
            << " - Size Z: " << model->boundingBoxSize[2] << std::endl;

  fillNormals(model, mesh);
  fillTexCoords(model, mesh);
  std::cout << "Texture Coordinates Count: " << model->texCoordCount << std::endl;
}

}  // namespace

void importFbxMesh(Model* model, KFbxSdkManager* manager, const char* fileName, bool centre,
                   bool positioning, const char* diffuseFile, const char* normalMapFile) {
  if (!manager) return;
  if (diffuseFile) model->diffuseTexture = loadTextureFile(diffuseFile, GL_LINEAR_MIPMAP_LINEAR);
  if (normalMapFile) model->normalMapTexture = loadTextureFile(normalMapFile, GL_LINEAR_MIPMAP_LINEAR);

  std::unique_ptr<KFbxImporter> importer = KFbxImporter::create(*manager, "");
  std::unique_ptr<KFbxScene> scene = KFbxScene::create(*manager, "");
  if (!importer->initialize(fileName)) return;
  if (!importer->import(*scene)) return;

  std::cout << "\nLoading Model: " << fileName << std::endl;
  model->name = fileName;
  KFbxNode* root = scene->getRootNode();
  const int childCount = root->getChildCount();
  std::cout << "Children: " << childCount << std::endl;
  for (int i = 0; i < childCount; ++i) {
    KFbxNode* child = root->getChild(i);
    KFbxNodeAttribute* attribute = child ? child->getNodeAttribute() : nullptr;
    if (!attribute || attribute->getAttributeType() != KFbxNodeAttribute::eMESH) continue;
    convertMesh(model, child, centre, positioning);
  }
}
