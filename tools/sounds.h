// The game's sounds, synthesised: the air and laser loops, the supersonic boom and the
// music titles. Mono float samples in [-1, 1]; encoded to MP3 with LAME and to WAV with
// libsndfile.
#pragma once

#include <string>
#include <vector>

struct Pcm {
  int sampleRate = 0;
  std::vector<float> samples;
};

// A seamless loop: every component repeats a whole number of times in it, so the last
// sample runs into the first without a click.
Pcm synthAirLoop();    // wind: band-limited noise with slow gusts
Pcm synthLaserLoop();  // an electric hum with a slow throb
Pcm synthSupersonicBoom();

struct MusicTitle {
  const char* fileName;  // inside the "music" folder
  const char* title;     // the ID3 title tag
};
// The titles, in file-name order; `count` receives their number.
const MusicTitle* musicTitles(int* count);
Pcm synthMusic(int index);

// MP3, constant bit rate, with an ID3v2 title tag when `title` is not empty and a LAME
// info frame (its encoder delay lets decoders loop the file without a gap).
bool writeMp3(const std::string& path, const Pcm& pcm, int kbps, const std::string& title);
// 16-bit PCM WAV.
bool writeWav(const std::string& path, const Pcm& pcm);

// All sound files and the music folder into `directory`.
bool writeSounds(const std::string& directory);
