/*
 * Shapes sound one sample at a time: filter coefficients, pink noise, a reverb, band-limited waves
 * and envelopes. The filter setters all end in one normalizing step that replaces the coefficients
 * but not the running state, so a filter can be retuned mid-sound. Noise and reverb carry state
 * from call to call and need their samples in order. The waves and envelopes depend only on their
 * arguments.
 */
#include "tools/contentgen/Dsp.h"

#include <algorithm>

namespace ah::contentgen {

// Staying below half the sample rate keeps sin(w), and so al, above zero for a positive q; the
// filters need that to be stable.
static float clampHz(float hz) {
  return std::clamp(hz, 10.0f, float(Sound::kRate) * 0.45f);
}

void Biquad::setNormalized(float b0, float b1, float b2, float a0, float a1, float a2) {
  b0_ = b0 / a0;
  b1_ = b1 / a0;
  b2_ = b2 / a0;
  a1_ = a1 / a0;
  a2_ = a2 / a0;
}

void Biquad::setLowpass(float hz, float q) {
  float w = kTwoPi * clampHz(hz) / float(Sound::kRate), c = std::cos(w), al = std::sin(w) / (2 * q);
  setNormalized((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::setHighpass(float hz, float q) {
  float w = kTwoPi * clampHz(hz) / float(Sound::kRate), c = std::cos(w), al = std::sin(w) / (2 * q);
  setNormalized((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + al, -2 * c, 1 - al);
}

void Biquad::setBandpass(float hz, float q) {
  float w = kTwoPi * clampHz(hz) / float(Sound::kRate), c = std::cos(w), al = std::sin(w) / (2 * q);
  setNormalized(al, 0, -al, 1 + al, -2 * c, 1 - al);
}

void Biquad::setPeak(float hz, float q, float gainDb) {
  // The gain enters both numerator and denominator, so the centre is raised by a squared, hence 40
  // and not 20. For 6 dB, a is about 1.41 and the gain about 2.
  float a = std::pow(10.0f, gainDb / 40.0f);
  float w = kTwoPi * clampHz(hz) / float(Sound::kRate), c = std::cos(w), al = std::sin(w) / (2 * q);
  setNormalized(1 + al * a, -2 * c, 1 - al * a, 1 + al / a, -2 * c, 1 - al / a);
}

Biquad Biquad::lowpass(float hz, float q) {
  Biquad b;
  b.setLowpass(hz, q);
  return b;
}
Biquad Biquad::highpass(float hz, float q) {
  Biquad b;
  b.setHighpass(hz, q);
  return b;
}
Biquad Biquad::bandpass(float hz, float q) {
  Biquad b;
  b.setBandpass(hz, q);
  return b;
}
Biquad Biquad::peak(float hz, float q, float gainDb) {
  Biquad b;
  b.setPeak(hz, q, gainDb);
  return b;
}

float PinkNoise::next() {
  float w = rng_.bipolar();
  b0_ = 0.99886f * b0_ + w * 0.0555179f;
  b1_ = 0.99332f * b1_ + w * 0.0750759f;
  b2_ = 0.96900f * b2_ + w * 0.1538520f;
  b3_ = 0.86650f * b3_ + w * 0.3104856f;
  b4_ = 0.55000f * b4_ + w * 0.5329522f;
  b5_ = -0.7616f * b5_ - w * 0.0168980f;
  float out = b0_ + b1_ + b2_ + b3_ + b4_ + b5_ + b6_ + w * 0.5362f;
  // Set after the sum, so this term reaches the output one sample late.
  b6_ = w * 0.115926f;
  return out * 0.2f;
}

Reverb::Reverb(float size, float damping, float decay) : damping_(damping), decay_(decay) {
  // Mutually prime lengths (in samples at 44.1 kHz) keep the echoes from lining up.
  static const int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int allpassLengths[4] = {556, 441, 341, 225};
  // The floor of 8 samples keeps a tiny size from leaving an empty buffer, which process would
  // index and take a modulo by.
  for (size_t i = 0; i < combs_.size(); ++i)
    combs_[i].buf.assign(size_t(std::max(8.0f, float(combLengths[i]) * size)), 0.0f);
  for (size_t i = 0; i < allpasses_.size(); ++i)
    allpasses_[i].buf.assign(size_t(std::max(8.0f, float(allpassLengths[i]) * size)), 0.0f);
}

float Reverb::process(float x) {
  float out = 0;
  // Each comb reads its oldest sample, then overwrites it with the input plus the damped, decayed
  // echo.
  for (Line& c : combs_) {
    float y = c.buf[c.pos];
    c.store = y * (1 - damping_) + c.store * damping_;
    c.buf[c.pos] = x + c.store * decay_;
    c.pos = (c.pos + 1) % c.buf.size();
    out += y;
  }
  out *= 1.0f / float(combs_.size());
  for (Line& a : allpasses_) {
    float b = a.buf[a.pos];
    a.buf[a.pos] = out + b * 0.5f;
    a.pos = (a.pos + 1) % a.buf.size();
    out = b - out * 0.5f;
  }
  return out;
}

void Reverb::apply(Sound& s, float wet) {
  // The sound doesn't grow, so any tail beyond its end is dropped.
  for (float& v : s.samples()) v += wet * process(v);
}

void Reverb::applyLooped(Sound& s, float wet) {
  // The output is discarded; this pass only fills the delay lines.
  for (float v : s.samples()) process(v);
  apply(s, wet);
}

float polyBlep(float t, float dt) {
  // Just after the wrap the result starts at -1, and just before it nears +1. Subtracted from the
  // saw, this pulls both sides of the jump to 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

float sawWave(float phase, float dt) {
  return 2.0f * phase - 1.0f - polyBlep(phase, dt);
}

float squareWave(float phase, float dt, float duty) {
  float v = phase < duty ? 1.0f : -1.0f;
  v += polyBlep(phase, dt);
  // Moves the falling edge to phase 0 for polyBlep: with duty 0.5, phase 0.2 becomes 0.7.
  float shifted = phase - duty;
  if (shifted < 0) shifted += 1.0f;
  v -= polyBlep(shifted, dt);
  return v;
}

float triangleWave(float phase) {
  return 4.0f * std::abs(phase - 0.5f) - 1.0f;
}

float expDecay(float t, float tau) {
  return t < 0 ? 0.0f : std::exp(-t / tau);
}

float attackDecay(float t, float attack, float tau) {
  if (t < 0) return 0.0f;
  // With a zero attack this is never true, so nothing divides by zero.
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

float envelopeAHR(float t, float attack, float releaseStart, float releaseTime) {
  if (t < 0) return 0.0f;
  float a = attack > 0 ? std::min(t / attack, 1.0f) : 1.0f;
  if (t > releaseStart) a *= std::max(0.0f, 1.0f - (t - releaseStart) / releaseTime);
  return a;
}

float midiToHz(float note) {
  return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

}  // namespace ah::contentgen
