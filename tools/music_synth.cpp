// Three short electronic music titles: pad chords, bass, an arpeggio and drums, rendered
// from band-limited wavetables (they are encoded as small mono MP3s).
#include <algorithm>
#include <cmath>

#include "tools/noise.h"
#include "tools/sounds.h"
#include "tools/vec.h"

namespace {

constexpr int kRate = 32000;  // the lowest MPEG-1 rate: room for the LAME info frame at 48 kbit/s
constexpr int kTableSize = 2048;
constexpr int kBars = 34;

struct TitleStyle {
  double tempo;          // beats per minute
  int chords[4][3];      // MIDI notes of the four chords, two bars each
  uint64_t seed;
};

const MusicTitle kTitles[] = {
    {"Afterburner.mp3", "Afterburner"},
    {"Ignition.mp3", "Ignition"},
    {"Night Circuit.mp3", "Night Circuit"},
};

const TitleStyle kStyles[] = {
    {128.0, {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}, 0x101},  // Am F C G
    {120.0, {{52, 55, 59}, {48, 52, 55}, {55, 59, 62}, {50, 54, 57}}, 0x202},  // Em C G D
    {112.0, {{50, 53, 57}, {46, 50, 53}, {53, 57, 60}, {48, 52, 55}}, 0x303},  // Dm Bb F C
};

// One cycle of a waveform with the given harmonic amplitudes (1 / h for a saw).
struct Wavetable {
  std::vector<float> cycle;
};

Wavetable makeTable(int harmonics, bool oddOnly) {
  Wavetable table;
  table.cycle.resize(kTableSize);
  for (int i = 0; i < kTableSize; ++i) {
    double phase = 2.0 * kPi * i / kTableSize, value = 0.0;
    for (int h = 1; h <= harmonics; ++h)
      if (!oddOnly || h % 2) value += std::sin(h * phase) / h;
    table.cycle[i] = static_cast<float>(value);
  }
  return table;
}

double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Adds a note from `start` for `length` seconds, with attack and release in seconds.
void addNote(std::vector<float>& out, const Wavetable& table, double hz, double start, double length,
             double gain, double attack, double release) {
  int first = static_cast<int>(start * kRate), count = static_cast<int>((length + release) * kRate);
  double phase = 0.0, step = hz * kTableSize / kRate;
  for (int i = 0; i < count && first + i < static_cast<int>(out.size()); ++i) {
    double t = static_cast<double>(i) / kRate;
    double envelope = std::min(1.0, t / attack);
    if (t > length) envelope *= std::max(0.0, 1.0 - (t - length) / release);
    out[first + i] += static_cast<float>(gain * envelope * table.cycle[static_cast<int>(phase) % kTableSize]);
    phase += step;
    if (phase >= kTableSize) phase -= kTableSize;
  }
}

void addKick(std::vector<float>& out, double start) {
  int first = static_cast<int>(start * kRate);
  double phase = 0.0;
  for (int i = 0; i < kRate / 4 && first + i < static_cast<int>(out.size()); ++i) {
    double t = static_cast<double>(i) / kRate;
    phase += 2.0 * kPi * (45.0 + 90.0 * std::exp(-t * 30.0)) / kRate;
    out[first + i] += static_cast<float>(0.55 * std::exp(-t * 9.0) * std::sin(phase));
  }
}

void addNoiseHit(std::vector<float>& out, Random& random, double start, double decay, double gain, bool bright) {
  int first = static_cast<int>(start * kRate);
  double previous = 0.0;
  for (int i = 0; i < kRate / 5 && first + i < static_cast<int>(out.size()); ++i) {
    double t = static_cast<double>(i) / kRate, noise = nextSigned(random);
    double value = bright ? noise - previous : noise;  // differencing keeps only the hiss
    previous = noise;
    out[first + i] += static_cast<float>(gain * std::exp(-t * decay) * value);
  }
}

}  // namespace

const MusicTitle* musicTitles(int* count) {
  *count = static_cast<int>(sizeof(kTitles) / sizeof(kTitles[0]));
  return kTitles;
}

Pcm synthMusic(int index) {
  const TitleStyle& style = kStyles[index];
  double beat = 60.0 / style.tempo, bar = 4.0 * beat;
  Pcm pcm{kRate, {}};
  pcm.samples.assign(static_cast<size_t>((kBars * bar + 2.0) * kRate), 0.0f);
  Wavetable saw = makeTable(10, false), square = makeTable(9, true), sine = makeTable(1, false);
  Random random{style.seed};
  std::vector<float>& out = pcm.samples;

  for (int b = 0; b < kBars; ++b) {
    const int* chord = style.chords[(b / 2) % 4];
    double barStart = b * bar;
    bool intro = b < 4, outro = b >= kBars - 4, full = !intro && !outro;
    if (b % 2 == 0)  // pad: two detuned saws per chord note, held two bars
      for (int k = 0; k < 3; ++k)
        for (double detune : {-0.08, 0.08})
          addNote(out, saw, midiToHz(chord[k] + detune), barStart, 2 * bar - 0.1, 0.05, 0.6, 0.8);
    for (int e = 0; e < 8 && !intro; ++e)  // bass on eighths, the root an octave down
      addNote(out, sine, midiToHz(chord[0] - 12 + (e == 7 ? 7 : 0)), barStart + e * beat / 2, beat / 2 * 0.8,
              0.35, 0.005, 0.05);
    for (int s = 0; s < 16 && full; ++s) {  // arpeggio on sixteenths over the chord, an octave up
      int note = chord[(s + static_cast<int>(nextBits(random) % 2)) % 3] + 12 + (s % 8 >= 6 ? 12 : 0);
      addNote(out, square, midiToHz(note), barStart + s * beat / 4, beat / 4 * 0.6, 0.07, 0.003, 0.06);
    }
    for (int q = 0; q < 4; ++q) {  // drums
      double t = barStart + q * beat;
      if (!intro && q % 2 == 0) addKick(out, t);
      if (full && q % 2 == 1) addNoiseHit(out, random, t, 18.0, 0.25, false);
      addNoiseHit(out, random, t + beat / 2, 45.0, 0.12, true);
      if (!intro) addNoiseHit(out, random, t, 60.0, 0.08, true);
    }
  }
  // Gentle low pass, then fade out over the last two bars.
  float smooth = 0.0f;
  for (float& s : out) s = smooth += (s - smooth) * 0.6f;
  size_t fade = static_cast<size_t>(2 * bar * kRate);
  for (size_t i = 0; i < fade && i < out.size(); ++i) out[out.size() - 1 - i] *= static_cast<float>(i) / fade;
  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f)
    for (float& s : out) s *= 0.85f / peak;
  return pcm;
}
