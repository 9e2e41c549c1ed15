// libFuzzer target: any bytes as a cooked triangle-mesh stream (or as mesh parts written
// into a well-formed one) through mesh creation and a few steps of a scene on the mesh.
// A mesh that does not survive cooking from its own description is a finding too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/cooked_mesh_trial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzzcooked::TrialResult result = fuzzcooked::runCookedMeshTrial(data, size);
  if (result.meshMade && !result.roundTrips) std::abort();
  return 0;
}
