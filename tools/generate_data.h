// The game-data generator: every file of the run directory except the shader sources.
// Deterministic: fixed seeds and no clock, so two runs give the same bytes.
#pragma once

#include <string>

// Each writes its files into `directory` (which must exist) and returns false, after a
// message on the standard error stream, when a file cannot be made.
bool generateModels(const std::string& directory);
bool generateTextures(const std::string& directory);  // menu.png included
bool generateSounds(const std::string& directory);    // the "music" folder included
bool generateAll(const std::string& directory);
