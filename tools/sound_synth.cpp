// Sound synthesis: the loops are built in the frequency domain (whole cycles per loop, so
// they are seamless), the boom and the music in the time domain.
#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/noise.h"
#include "tools/sounds.h"
#include "tools/vec.h"

namespace {

using Complex = std::complex<double>;

// In-place radix-2 FFT; inverse when `inverse` (unscaled). Size must be a power of two.
void fft(std::vector<Complex>& a, bool inverse) {
  size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    double angle = 2.0 * kPi / static_cast<double>(len) * (inverse ? 1.0 : -1.0);
    Complex step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      Complex w(1.0, 0.0);
      for (size_t k = 0; k < len / 2; ++k) {
        Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Periodic noise of n samples whose spectrum has the magnitude `shape(frequency)`.
std::vector<double> periodicNoise(size_t n, int rate, uint64_t seed, double (*shape)(double)) {
  std::vector<Complex> spectrum(n);
  Random random{seed};
  for (size_t k = 1; k < n / 2; ++k) {
    double frequency = static_cast<double>(k) * rate / n;
    double phase = 2.0 * kPi * nextUnit(random);
    spectrum[k] = std::polar(shape(frequency), phase);
    spectrum[n - k] = std::conj(spectrum[k]);
  }
  fft(spectrum, true);
  std::vector<double> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = spectrum[i].real();
  return out;
}

void normalise(std::vector<float>& samples, double peak) {
  float largest = 0.0f;
  for (float s : samples) largest = std::max(largest, std::fabs(s));
  if (largest > 0.0f)
    for (float& s : samples) s = static_cast<float>(s * peak / largest);
}

double windShape(double f) {
  if (f < 40.0 || f > 6000.0) return 0.0;
  return 1.0 / std::sqrt(f) * std::exp(-f / 1500.0);
}

}  // namespace

Pcm synthAirLoop() {
  Pcm pcm{44100, {}};
  const size_t n = 1 << 17;  // about 3 s
  std::vector<double> noise = periodicNoise(n, pcm.sampleRate, 0xA1F, windShape);
  pcm.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;  // loop phase; gusts make whole cycles in it
    double gust = 0.75 + 0.15 * std::sin(2.0 * kPi * 2.0 * t) + 0.1 * std::sin(2.0 * kPi * 5.0 * t + 1.0);
    pcm.samples[i] = static_cast<float>(noise[i] * gust);
  }
  normalise(pcm.samples, 0.7);
  return pcm;
}

Pcm synthLaserLoop() {
  Pcm pcm{44100, {}};
  const size_t n = 1 << 16;  // about 1.5 s
  double loopSeconds = static_cast<double>(n) / pcm.sampleRate;
  // Whole cycles per loop: the base near 110 Hz, a partner one cycle higher to beat with it.
  double cycles = std::round(110.0 * loopSeconds);
  pcm.samples.resize(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / n;
    double value = 0.0;
    for (int h = 1; h <= 9; ++h) {
      double amplitude = 1.0 / h * (h % 2 ? 1.0 : 0.5);
      value += amplitude * std::sin(2.0 * kPi * cycles * h * t);
      value += 0.4 * amplitude * std::sin(2.0 * kPi * (cycles + 1.0) * h * t + 0.7 * h);
    }
    double throb = 0.8 + 0.2 * std::sin(2.0 * kPi * 6.0 * t);
    pcm.samples[i] = static_cast<float>(value * throb);
  }
  normalise(pcm.samples, 0.6);
  return pcm;
}

Pcm synthSupersonicBoom() {
  Pcm pcm{44100, {}};
  const int n = pcm.sampleRate * 2;
  Random random{0xB00};
  pcm.samples.assign(n, 0.0f);
  // Two N-waves (the bow and tail shocks), then a rumble that dies away.
  const double waveLength = 0.12, gap = 0.18;
  double low = 0.0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / pcm.sampleRate;
    double value = 0.0;
    for (int shock = 0; shock < 2; ++shock) {
      double local = t - 0.02 - shock * gap;
      if (local >= 0.0 && local < waveLength) value += (1.0 - 2.0 * local / waveLength) * (shock ? 0.8 : 1.0);
    }
    low += (nextSigned(random) - low) * 0.02;  // one-pole low pass: a deep rumble
    double rumble = low * 6.0 * std::exp(-2.2 * std::max(0.0, t - 0.05)) * std::min(1.0, t / 0.05);
    pcm.samples[i] = static_cast<float>(value + rumble);
  }
  // Soften the shock fronts a little so they do not click.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = n - 1; i > 0; --i) pcm.samples[i] = 0.5f * (pcm.samples[i] + pcm.samples[i - 1]);
  int fade = pcm.sampleRate / 10;
  for (int i = 0; i < fade; ++i) pcm.samples[n - 1 - i] *= static_cast<float>(i) / fade;
  normalise(pcm.samples, 0.9);
  return pcm;
}
