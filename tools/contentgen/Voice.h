#pragma once
#include <functional>

#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Sound.h"

namespace ah::contentgen {

// Formant frequencies, bandwidths and levels of a vowel (adult male; scale for others).
struct Vowel {
  float freq[4];
  float bandwidth[4];
  float gainDb[4];

  static Vowel a();
  static Vowel e();
  static Vowel i();
  static Vowel o();
  static Vowel u();
  static Vowel lerp(const Vowel& x, const Vowel& y, float t);
  Vowel scaled(float factor) const;
};

// A source-filter voice: a glottal pulse train (with jitter, breath noise and an optional
// growl subharmonic) through four parallel formant resonators.
class Voice {
 public:
  struct Style {
    float breath = 0.08f;   // share of aspiration noise in the source
    float jitter = 0.01f;   // random pitch wobble, as a fraction
    float growl = 0.0f;     // subharmonic and roughness, 0..1
    float roughHz = 40.0f;  // rate of the growl's amplitude flutter
    float drive = 0.0f;     // tanh saturation after the formants
    float vibratoHz = 5.0f;
    float vibratoDepth = 0.0f;  // fraction of pitch
  };

  Voice(Rng& rng, Style style) : rng_(rng), style_(style) {}

  using Curve = std::function<float(float)>;
  using VowelCurve = std::function<Vowel(float)>;
  // Adds `duration` seconds starting at `start`; the curves take seconds from the start.
  void render(Sound& out, float start, float duration, const Curve& pitch, const VowelCurve& vowel,
              const Curve& amplitude);

 private:
  Rng& rng_;
  Style style_;
};

}  // namespace ah::contentgen
