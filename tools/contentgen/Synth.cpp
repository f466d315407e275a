/*
 * Adds short synthetic sounds on top of what a Sound already holds: ringing modes, filtered noise,
 * and sines that fall or rise in pitch. Each part begins at a given time, lasts several decay
 * constants and is cut at the end of the buffer, so the Sound needs its full length beforehand.
 * Crackle is many small noise bursts. Functions that take an Rng advance it, so reordering their
 * calls changes the result.
 */
#include "tools/contentgen/Synth.h"

#include <algorithm>

namespace ah::contentgen {

void addModes(Sound& s, float at, std::initializer_list<Mode> modes, float gain, Rng& rng,
              float detune) {
  size_t first = Sound::indexOf(at);
  for (const Mode& m : modes) {
    float hz = m.hz * (1.0f + detune * rng.bipolar());
    // Skips partials from 19845 Hz up, close to the 22050 Hz limit of the sample rate.
    if (hz >= float(Sound::kRate) * 0.45f) continue;
    float phase = rng.range(0, kTwoPi);
    // The inner min stops the unsigned subtraction from wrapping when the start lies past the end;
    // count is then 0.
    size_t count = std::min(Sound::indexOf(m.tau * 10.0f), s.size() - std::min(first, s.size()));
    float w = kTwoPi * hz / float(Sound::kRate);
    for (size_t n = 0; n < count; ++n) {
      float t = Sound::timeOf(n);
      float env = std::min(t / 0.001f, 1.0f) * std::exp(-t / m.tau);
      s[first + n] += gain * m.gain * env * std::sin(w * float(n) + phase);
    }
  }
}

void addNoiseBurst(Sound& s, float at, float attack, float tau, Biquad filter, float gain,
                   Rng& rng) {
  size_t first = Sound::indexOf(at);
  size_t count = Sound::indexOf(attack + tau * 10.0f);
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    s[first + n] += gain * attackDecay(t, attack, tau) * filter.process(rng.bipolar());
  }
}

void addThump(Sound& s, float at, float hzStart, float hzEnd, float tau, float gain) {
  size_t first = Sound::indexOf(at);
  size_t count = Sound::indexOf(tau * 10.0f);
  float phase = 0;
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float hz = hzEnd + (hzStart - hzEnd) * std::exp(-t / (tau * 0.5f));
    // Phase is summed step by step because the pitch changes with every sample.
    phase += kTwoPi * hz / float(Sound::kRate);
    float env = std::min(t / 0.002f, 1.0f) * std::exp(-t / tau);
    s[first + n] += gain * env * std::sin(phase);
  }
}

void addCrackle(Sound& s, float at, float duration, float perSecond, float centreHz, float q,
                float gain, Rng& rng, float grainTau) {
  // The count is truncated: 220 per second over 0.12 s is 26.4, so 26 grains.
  int grains = int(perSecond * duration);
  for (int g = 0; g < grains; ++g) {
    float t = at + rng.range(0, duration);
    float hz = centreHz * rng.range(0.7f, 1.4f);
    addNoiseBurst(s, t, 0.0002f, grainTau * rng.range(0.5f, 1.5f), Biquad::bandpass(hz, q),
                  gain * rng.range(0.2f, 1.0f), rng);
  }
}

void addBubble(Sound& s, float at, float hz, float tau, float gain) {
  size_t first = Sound::indexOf(at);
  size_t count = Sound::indexOf(tau * 6.0f);
  float phase = 0;
  for (size_t n = 0; n < count && first + n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    // The pitch climbs as the bubble shrinks toward the surface.
    phase += kTwoPi * hz * (1.0f + t / tau * 0.6f) / float(Sound::kRate);
    float env = std::min(t / 0.0015f, 1.0f) * std::exp(-t / tau);
    s[first + n] += gain * env * std::sin(phase);
  }
}

}  // namespace ah::contentgen
