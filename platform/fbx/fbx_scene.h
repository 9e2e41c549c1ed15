// Gives a parsed document its meaning: the scene root's direct children with their
// attributes, translations and meshes, from the 7.x object connections (ids) or the
// 6.1 ones (names). Internal to the FBX kit.
#pragma once

#include <string>

class KFbxNode;

namespace fbx {

struct Document;

// Fills `root` with the document's root children. False, with the reason in `error`,
// when the document lacks its objects or connections or a child's mesh is malformed.
bool buildScene(const Document& document, KFbxNode& root, std::string& error);

}  // namespace fbx
