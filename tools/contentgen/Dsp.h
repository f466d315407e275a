#pragma once
#include <array>
#include <cmath>
#include <vector>

#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Sound.h"

namespace ah::contentgen {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// Second-order section from the usual audio-EQ cookbook formulas. The set* calls can run every
// few samples for sweeps; the state is kept.
class Biquad {
 public:
  static Biquad lowpass(float hz, float q = 0.707f);
  static Biquad highpass(float hz, float q = 0.707f);
  // Unity gain at the centre frequency.
  static Biquad bandpass(float hz, float q);
  static Biquad peak(float hz, float q, float gainDb);

  void setLowpass(float hz, float q = 0.707f);
  void setHighpass(float hz, float q = 0.707f);
  void setBandpass(float hz, float q);
  void setPeak(float hz, float q, float gainDb);

  float process(float x) {
    float y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  void process(Sound& s) {
    for (float& v : s.samples()) v = process(v);
  }

 private:
  void setNormalized(float b0, float b1, float b2, float a0, float a1, float a2);
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// First-order low-pass; cheap smoothing and "muffling".
class OnePole {
 public:
  explicit OnePole(float hz = 1000.0f) { setCutoff(hz); }
  void setCutoff(float hz) { a_ = 1.0f - std::exp(-kTwoPi * hz / float(Sound::kRate)); }
  float process(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_ = 1, y_ = 0;
};

// Pink (-3 dB/octave) noise, the filtered-white approximation by Paul Kellet.
class PinkNoise {
 public:
  explicit PinkNoise(Rng& rng) : rng_(rng) {}
  float next();

 private:
  Rng& rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0, b3_ = 0, b4_ = 0, b5_ = 0, b6_ = 0;
};

// Brown (-6 dB/octave) noise: leaky integrated white noise, for rumbles.
class BrownNoise {
 public:
  explicit BrownNoise(Rng& rng) : rng_(rng) {}
  float next() {
    y_ = 0.985f * y_ + 0.15f * rng_.bipolar();
    return y_ * 2.0f;
  }

 private:
  Rng& rng_;
  float y_ = 0;
};

// A small Schroeder/Moorer reverb (parallel damped combs into series all-passes).
class Reverb {
 public:
  // size scales the delay lines (1 = a classroom), damping 0..1 darkens the tail.
  Reverb(float size, float damping, float decay = 0.84f);
  float process(float x);
  // Adds the wet signal to the dry one in place.
  void apply(Sound& s, float wet);
  // For loops: runs the sound through twice so the tail of the end rings into the start.
  void applyLooped(Sound& s, float wet);

 private:
  struct Line {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0;
  };
  std::array<Line, 8> combs_;
  std::array<Line, 4> allpasses_;
  float damping_, decay_;
};

// Polynomial band-limited step: removes most of the aliasing of naive saw and square waves.
float polyBlep(float phase, float dt);
float sawWave(float phase, float dt);
float squareWave(float phase, float dt, float duty = 0.5f);
float triangleWave(float phase);

// Envelopes (t in seconds from the event).
float expDecay(float t, float tau);
float attackDecay(float t, float attack, float tau);
// Attack, hold at 1 until `release` starts, then a linear release of `releaseTime`.
float envelopeAHR(float t, float attack, float releaseStart, float releaseTime);

inline float softClip(float x) {
  return std::tanh(x);
}
float midiToHz(float note);

}  // namespace ah::contentgen
