// Chooses OpenAL Soft's output for the whole test process before main runs, since the
// library reads its driver list once, at its first call.
#include "tests/sound/tone_file.h"

#ifndef SOUND_TEST_DRIVERS
#error "SOUND_TEST_DRIVERS names the OpenAL output under test"
#endif

namespace {
const bool outputChosen = (chooseOpenAlDrivers(SOUND_TEST_DRIVERS), true);
}  // namespace
