/*
 * Edits a mono buffer of float samples in place and saves it as a 16-bit WAV. Times come in
 * seconds and become sample counts through indexOf. Mixing may carry samples past -1..1: normalize
 * rescales the whole buffer, and writeWav clips what still lies outside. finish suits a sound that
 * plays once, while makeLoop and wrapTo change the length and mark a loop.
 */
#include "tools/contentgen/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace ah::contentgen {

Sound::Sound(float seconds) : samples_(indexOf(seconds), 0.0f) {}

bool Sound::finite() const {
  return std::all_of(samples_.begin(), samples_.end(), [](float v) { return std::isfinite(v); });
}

void Sound::mix(const Sound& other, float atSeconds, float g) {
  size_t start = indexOf(atSeconds);
  for (size_t i = 0; i < other.size() && start + i < size(); ++i)
    samples_[start + i] += other[i] * g;
}

void Sound::gain(float g) {
  for (float& s : samples_) s *= g;
}

void Sound::fadeIn(float seconds) {
  size_t n = std::min(indexOf(seconds), size());
  for (size_t i = 0; i < n; ++i) samples_[i] *= float(i) / float(n);
}

void Sound::fadeOut(float seconds) {
  size_t n = std::min(indexOf(seconds), size());
  for (size_t i = 0; i < n; ++i) samples_[size() - 1 - i] *= float(i) / float(n);
}

void Sound::removeDc() {
  // One-pole high-pass at about 20 Hz: rumble below hearing only wastes headroom.
  float prevIn = 0, prevOut = 0;
  const float r = 0.997f;
  for (float& s : samples_) {
    float out = s - prevIn + r * prevOut;
    prevIn = s;
    prevOut = out;
    s = out;
  }
}

void Sound::normalize(float peak) {
  float top = 0;
  for (float s : samples_) top = std::max(top, std::abs(s));
  if (top > 1e-9f) gain(peak / top);
}

void Sound::finish(float fadeSeconds, float peak) {
  // The order matters: filtering and fading both alter the peak, so normalize must come last.
  removeDc();
  fadeOut(fadeSeconds);
  normalize(peak);
}

void Sound::makeLoop(float crossfade) {
  size_t n = std::min(indexOf(crossfade), size() / 2);
  size_t keep = size() - n;
  for (size_t i = 0; i < n; ++i) {
    float t = (float(i) + 0.5f) / float(n);
    float in = std::sin(t * 1.5707963f), out = std::cos(t * 1.5707963f);
    // The start fades in over the cut-off tail. Sample 0 becomes nearly samples_[keep], which used
    // to follow the new last sample, so the seam is smooth.
    samples_[i] = samples_[i] * in + samples_[keep + i] * out;
  }
  samples_.resize(keep);
  loop_ = true;
}

void Sound::wrapTo(float seconds) {
  size_t n = indexOf(seconds);
  if (n == 0) return;
  // The tail is added onto the start, so ringing carries over the repeat: with n = 100, sample 250
  // lands on 50.
  for (size_t i = n; i < size(); ++i) samples_[i % n] += samples_[i];
  samples_.resize(n);
  loop_ = true;
}

static void put16(std::FILE* f, uint16_t v) {
  unsigned char b[2] = {uint8_t(v & 0xff), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
static void put32(std::FILE* f, uint32_t v) {
  unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

bool Sound::writeWav(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  uint32_t dataBytes = uint32_t(size() * 2);
  std::fwrite("RIFF", 1, 4, f);
  // 36 is the header after this field: 4 + 8 + 16 + 8 bytes.
  put32(f, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, kRate);
  put32(f, kRate * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, dataBytes);
  std::vector<unsigned char> bytes(dataBytes);
  for (size_t i = 0; i < size(); ++i) {
    auto v = int16_t(std::lround(std::clamp(samples_[i], -1.0f, 1.0f) * 32767.0f));
    bytes[i * 2] = uint8_t(uint16_t(v) & 0xff);
    bytes[i * 2 + 1] = uint8_t(uint16_t(v) >> 8);
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so the file is closed even after a failed write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace ah::contentgen
