// Loading a Model from an FBX scene file through the FBX kit: textures, import,
// conversion to the game's axes, tangents, buffers and the display list.
#pragma once

#include "models/model.h"

class KFbxSdkManager;

// Clears `model`, imports the file into it (importFbxMesh), computes its tangents unless
// `positioning`, builds the four static buffers and compiles drawModelImmediate into its
// display list; returns `model`. Needs a current GL context with GLEW loaded and DevIL
// initialised. Without a manager, or when the file cannot be imported, the model stays
// empty but still gets its buffers and display list (and, with a manager, its textures).
// `diffuseFile` and `normalMapFile` may be null.
Model* loadModel(Model* model, KFbxSdkManager* manager, const char* fileName, bool centre,
                 bool positioning, const char* diffuseFile, const char* normalMapFile);

// The loading step of loadModel: textures (only these need GL), the FBX import, the
// conversion of every mesh child of the scene root (the last one wins) and the loading
// report on standard output. With a manager the texture files are loaded even when the
// FBX file cannot be imported; nothing is printed then.
//
// After it, every index in `indices` is below `controlPointCount` (the kit rejects other
// meshes), `vertices`, `normals` and `tangents` hold controlPointCount entries and
// `texCoords` at least controlPointCount (zeros past the file's texCoordCount), so every
// per-vertex read at an index stays inside its array.
void importFbxMesh(Model* model, KFbxSdkManager* manager, const char* fileName, bool centre,
                   bool positioning, const char* diffuseFile, const char* normalMapFile);
