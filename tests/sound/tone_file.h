// Test sounds made on the spot: sine tones written with libsndfile as WAV or MP3, with an
// optional title tag, plus a scratch folder and the choice of OpenAL output.
#pragma once

#include <string>

struct ToneFile {
  double seconds = 0.2;
  double hertz = 440.0;
  int sampleRate = 22050;
  int channels = 1;
  bool mp3 = false;
  double amplitude = 0.5;  // of full scale
  std::string title;       // written as the title tag when not empty
};

// Writes the tone to `path`; returns false when libsndfile could not.
bool writeToneFile(const std::string& path, const ToneFile& tone);

// Writes `text` as a plain file (for files that are no sound at all).
void writeTextFile(const std::string& path, const std::string& text);

// A fresh empty folder under /tmp; removed with removeScratchFolder.
std::string makeScratchFolder();
void removeScratchFolder(const std::string& folder);

// Picks OpenAL Soft's output for this process ("none" leaves it without any, so the
// sound system plays silently). Must run before the first sound call of the process.
void chooseOpenAlDrivers(const char* drivers);
