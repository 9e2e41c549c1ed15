// libFuzzer target: any bytes as a cooked triangle-mesh stream (or as mesh parts written
// into a well-formed one) through mesh creation and a few steps of a scene on the mesh.
#include <cstddef>
#include <cstdint>

#include "fuzz/cooked_mesh_trial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzcooked::runCookedMeshTrial(data, size);
  return 0;
}
