// One input through triangle-mesh creation and a short simulation on the mesh: shared by
// the cooked-mesh fuzzer and the regression test that replays its findings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzcooked {

struct TrialResult {
  bool meshMade = false;
  bool innerEdges = false;  // the mesh smooths contacts across its inner edges
  bool roundTrips = false;  // cooked again from its own description, it comes back the same
};

// Inputs starting with the cooked magic "VXTM" are cooked streams, read as they are.
// Any other input is mesh parts, written into a well-formed stream without the cooker's
// checks: u32 flags, u16 vertex count, u16 triangle count, then as many points (3 floats)
// and triangles (3 u16 indices, taken modulo the vertex count + 1) as the bytes hold.
TrialResult runCookedMeshTrial(const uint8_t* data, size_t size);

// Mesh parts as such an input.
std::vector<uint8_t> meshPartsInput(uint32_t flags, const std::vector<float>& points,
                                    const std::vector<uint16_t>& triangles);

}  // namespace fuzzcooked
