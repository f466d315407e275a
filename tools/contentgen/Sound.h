#pragma once
#include <string>
#include <vector>

namespace ah::contentgen {

// A mono float buffer at 44.1 kHz, written out as 16-bit PCM WAV.
class Sound {
 public:
  static constexpr int kRate = 44100;

  explicit Sound(float seconds = 0.0f);

  size_t size() const { return samples_.size(); }
  float seconds() const { return float(samples_.size()) / float(kRate); }
  float& operator[](size_t i) { return samples_[i]; }
  float operator[](size_t i) const { return samples_[i]; }
  std::vector<float>& samples() { return samples_; }
  const std::vector<float>& samples() const { return samples_; }
  static float timeOf(size_t i) { return float(i) / float(kRate); }
  static size_t indexOf(float seconds) { return seconds <= 0 ? 0 : size_t(seconds * kRate + 0.5f); }

  bool loop() const { return loop_; }
  // False when a generator produced NaN or infinity somewhere.
  bool finite() const;

  // Adds `other` starting at `atSeconds`, clipped to this buffer's length.
  void mix(const Sound& other, float atSeconds, float gain = 1.0f);
  void gain(float g);
  void fadeIn(float seconds);
  void fadeOut(float seconds);
  void removeDc();
  // Scales so the highest peak sits at `peak` (below full scale, so 16-bit never clips).
  void normalize(float peak = 0.89f);
  // How a one-shot ends: no DC offset, a fade of `fadeSeconds` so it stops silent, then
  // normalised to `peak`.
  void finish(float fadeSeconds, float peak);
  // Folds the last `crossfade` seconds over the start with an equal-power fade and drops them,
  // so playback wraps from the end to the start without a click. Marks the sound as a loop.
  void makeLoop(float crossfade);
  // Cuts the sound to `seconds` and adds what rang on past that point onto the start, as if
  // it had been playing in a circle: notes and echoes crossing the loop point carry over.
  void wrapTo(float seconds);
  // Marks a sound whose content already repeats exactly (whole periods) as a loop.
  void markLoop() { loop_ = true; }

  bool writeWav(const std::string& path) const;

 private:
  std::vector<float> samples_;
  bool loop_ = false;
};

}  // namespace ah::contentgen
