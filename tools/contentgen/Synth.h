#pragma once
#include <initializer_list>

#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Sound.h"

namespace ah::contentgen {

// Building blocks shared by the sound generators. `at` is seconds into the target sound.

// One ringing partial of a struck object: frequency, decay time constant, level.
struct Mode {
  float hz, tau, gain;
};

// Struck-object ringing as a sum of decaying sines with a 1 ms attack (no click).
void addModes(Sound& s, float at, std::initializer_list<Mode> modes, float gain, Rng& rng,
              float detune = 0.0f);
// Filtered white noise with an attack/decay envelope.
void addNoiseBurst(Sound& s, float at, float attack, float tau, Biquad filter, float gain,
                   Rng& rng);
// A low sine whose pitch falls exponentially from `hzStart` to `hzEnd`: kicks, thuds, booms.
void addThump(Sound& s, float at, float hzStart, float hzEnd, float tau, float gain);
// Random tiny filtered clicks over `duration`: crunch, splinters, debris, rain drops.
void addCrackle(Sound& s, float at, float duration, float perSecond, float centreHz, float q,
                float gain, Rng& rng, float grainTau = 0.002f);
// A rising sine chirp: a bubble (or a drip) popping at the water's surface.
void addBubble(Sound& s, float at, float hz, float tau, float gain);

}  // namespace ah::contentgen
