/*
 * Sings or growls into a Sound. For each sample, render makes a saw at the wanted pitch, mixes in
 * breath noise, passes both through four parallel bandpass formants and adds the sum to the
 * buffer. Vowel holds the formant settings, which the caller's curve supplies afresh every 32
 * samples. Filters and phases start anew with each render call, while the Rng carries on from the
 * last one.
 */
#include "tools/contentgen/Voice.h"

#include <algorithm>

namespace ah::contentgen {

Vowel Vowel::a() {
  return {{730, 1090, 2440, 3400}, {90, 110, 160, 250}, {0, -5, -16, -24}};
}
Vowel Vowel::e() {
  return {{530, 1840, 2480, 3500}, {70, 100, 160, 250}, {0, -9, -14, -24}};
}
Vowel Vowel::i() {
  return {{280, 2250, 2900, 3600}, {60, 100, 160, 250}, {0, -14, -12, -22}};
}
Vowel Vowel::o() {
  return {{570, 840, 2410, 3300}, {80, 90, 160, 250}, {0, -4, -22, -28}};
}
Vowel Vowel::u() {
  return {{320, 870, 2240, 3200}, {60, 90, 160, 250}, {0, -10, -26, -32}};
}

Vowel Vowel::lerp(const Vowel& x, const Vowel& y, float t) {
  Vowel v{};
  for (int k = 0; k < 4; ++k) {
    v.freq[k] = x.freq[k] + (y.freq[k] - x.freq[k]) * t;
    v.bandwidth[k] = x.bandwidth[k] + (y.bandwidth[k] - x.bandwidth[k]) * t;
    v.gainDb[k] = x.gainDb[k] + (y.gainDb[k] - x.gainDb[k]) * t;
  }
  return v;
}

// Levels stay as they are. Frequency and bandwidth grow together, so each formant keeps its
// relative sharpness.
Vowel Vowel::scaled(float factor) const {
  Vowel v = *this;
  for (int k = 0; k < 4; ++k) {
    v.freq[k] *= factor;
    v.bandwidth[k] *= factor;
  }
  return v;
}

void Voice::render(Sound& out, float start, float duration, const Curve& pitch,
                   const VowelCurve& vowel, const Curve& amplitude) {
  const size_t first = Sound::indexOf(start);
  const size_t count = Sound::indexOf(duration);
  const float dt = 1.0f / float(Sound::kRate);
  Biquad formant[4];
  float level[4] = {1, 1, 1, 1};
  OnePole wobble(18.0f), tilt(1800.0f);
  float phase = 0, subPhase = 0;
  // Coefficients change slowly; refreshing them every 32 samples is inaudible and cheap.
  const size_t refresh = 32;
  for (size_t n = 0; n < count && first + n < out.size(); ++n) {
    float t = float(n) * dt;
    if (n % refresh == 0) {
      Vowel v = vowel(t);
      for (int k = 0; k < 4; ++k) {
        // Q is frequency over bandwidth, 730 / 90 or about 8 for the first formant of a(). The 20
        // Hz floor prevents division by zero.
        formant[k].setBandpass(v.freq[k], v.freq[k] / std::max(v.bandwidth[k], 20.0f));
        level[k] = std::pow(10.0f, v.gainDb[k] / 20.0f);
      }
    }
    float f0 = pitch(t);
    f0 *= 1.0f + style_.jitter * wobble.process(rng_.bipolar()) * 6.0f;
    f0 *= 1.0f + style_.vibratoDepth * std::sin(kTwoPi * style_.vibratoHz * t);
    // Steps stay between 0 and 0.45 cycles, so one subtraction is enough to wrap the phase.
    float step = std::clamp(f0 * dt, 0.0f, 0.45f);
    phase += step;
    if (phase >= 1.0f) phase -= 1.0f;
    // Half the step puts the growl an octave below the voice.
    subPhase += step * 0.5f;
    if (subPhase >= 1.0f) subPhase -= 1.0f;
    // A falling saw is the closing snap of the vocal folds; the low-pass gives the glottal tilt.
    float voiced = -sawWave(phase, step);
    if (style_.growl > 0) {
      voiced += style_.growl * 0.7f * -sawWave(subPhase, step * 0.5f);
      voiced *= 1.0f +
                style_.growl * 0.8f * std::sin(kTwoPi * style_.roughHz * t + rng_.bipolar() * 0.3f);
    }
    voiced = tilt.process(voiced) * 3.0f;
    float open = phase < 0.6f ? 1.0f : 0.4f;
    float source = voiced * (1.0f - style_.breath) + rng_.bipolar() * style_.breath * open * 1.5f;
    float y = 0;
    for (int k = 0; k < 4; ++k) y += formant[k].process(source) * level[k];
    // Dividing by tanh(drive) maps an input of 1 back to 1.
    if (style_.drive > 0) y = std::tanh(y * style_.drive) / std::tanh(style_.drive);
    out[first + n] += y * amplitude(t);
  }
}

}  // namespace ah::contentgen
