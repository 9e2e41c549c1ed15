// Encoding: MP3 through LAME (with an ID3v2 title tag and a LAME info frame), WAV through
// libsndfile.
#include <lame/lame.h>
#include <sndfile.h>

#include <cstdio>
#include <sys/stat.h>

#include "tools/sounds.h"

namespace {

// Returns false if the file cannot be opened, if fewer bytes than requested are written, or if
// closing fails. The file is closed in every case once it has been opened.
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Encodes the samples into `out` after the tag already there; false on an encoder error.
bool encodeFrames(lame_global_flags* lame, const Pcm& pcm, std::vector<unsigned char>& out) {
  const int chunk = 8192;
  // 1.25 times the samples plus 7200 bytes is the largest output lame.h allows for one call.
  std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * chunk + 7200));
  for (size_t at = 0; at < pcm.samples.size(); at += chunk) {
    int count = static_cast<int>(std::min<size_t>(chunk, pcm.samples.size() - at));
    const float* samples = pcm.samples.data() + at;
    // The mono samples are handed over as both channels.
    int written = lame_encode_buffer_ieee_float(lame, samples, samples, count, buffer.data(),
                                                static_cast<int>(buffer.size()));
    if (written < 0) return false;
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
  }
  // Flushing emits the frames LAME still holds after the last chunk.
  int written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
  if (written < 0) return false;
  out.insert(out.end(), buffer.begin(), buffer.begin() + written);
  return true;
}

}  // namespace

bool writeMp3(const std::string& path, const Pcm& pcm, int kbps, const std::string& title) {
  // Empty input writes nothing and fails.
  if (pcm.samples.empty()) return false;
  lame_global_flags* lame = lame_init();
  if (!lame) return false;
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_in_samplerate(lame, pcm.sampleRate);
  lame_set_out_samplerate(lame, pcm.sampleRate);
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, kbps);
  lame_set_quality(lame, 7);  // fast; these are short, simple sounds
  // This reserves room for the info frame, which is filled in after encoding.
  lame_set_bWriteVbrTag(lame, 1);
  // With the automatic tag off, a tag only appears through lame_get_id3v2_tag below.
  lame_set_write_id3tag_automatic(lame, 0);
  if (!title.empty()) {
    id3tag_init(lame);
    id3tag_v2_only(lame);
    id3tag_set_title(lame, title.c_str());
    id3tag_set_artist(lame, "Velotrex");
  }
  bool ok = lame_init_params(lame) >= 0;
  std::vector<unsigned char> out;
  size_t tagSize = 0;
  if (ok && !title.empty()) {
    // The tag goes first; LAME reserves the info frame's place right after it.
    tagSize = lame_get_id3v2_tag(lame, nullptr, 0);
    out.resize(tagSize);
    ok = lame_get_id3v2_tag(lame, out.data(), out.size()) == tagSize;
  }
  ok = ok && encodeFrames(lame, pcm, out);
  if (ok) {
    unsigned char frame[2880];
    // LAME leaves the info frame out (size 0) when a frame at this bit rate is too small.
    size_t frameSize = lame_get_lametag_frame(lame, frame, sizeof(frame));
    // The info frame must fit both the local buffer and the bytes already encoded after the tag.
    ok = frameSize <= sizeof(frame) && tagSize + frameSize <= out.size();
    // The info frame overwrites the placeholder LAME reserved right after the tag.
    if (ok) std::copy(frame, frame + frameSize, out.begin() + tagSize);
  }
  lame_close(lame);
  return ok && writeBytes(path, out);
}

// Float samples are stored as 16-bit mono PCM.
bool writeWav(const std::string& path, const Pcm& pcm) {
  SF_INFO info{};
  info.samplerate = pcm.sampleRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  sf_count_t count = static_cast<sf_count_t>(pcm.samples.size());
  bool ok = sf_write_float(file, pcm.samples.data(), count) == count;
  return sf_close(file) == 0 && ok;
}

bool writeSounds(const std::string& directory) {
  // Stops at the first file that fails.
  if (!writeMp3(directory + "/air.mp3", synthAirLoop(), 64, "") ||
      !writeMp3(directory + "/laser.mp3", synthLaserLoop(), 64, "") ||
      !writeWav(directory + "/supersonic.wav", synthSupersonicBoom()))
    return false;
  std::string folder = directory + "/music";
  // The result is not checked; a folder that cannot be made shows up as a failed MP3 write.
  mkdir(folder.c_str(), 0755);
  int count = 0;
  const MusicTitle* titles = musicTitles(&count);
  for (int i = 0; i < count; ++i)
    if (!writeMp3(folder + "/" + titles[i].fileName, synthMusic(i), 48, titles[i].title)) return false;
  return true;
}
