// Voices and bodies: the monster's roar and shriek, breathing, pain, heartbeat, the kid, NPC
// murmur. All come from the formant voice, so they are shaped like speech rather than beeps.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Synth.h"
#include "tools/contentgen/Voice.h"

namespace ah::contentgen {
namespace {

// Piecewise-linear curve through (time, value) points, held flat outside them.
float curve(std::initializer_list<std::pair<float, float>> points, float t) {
  // Needs at least one point, with times in ascending order: the first one is read before any
  // check for the end of the list.
  auto it = points.begin();
  if (t <= it->first) return it->second;
  // By here t is past prev's time, so the division can't be by zero even if two points share a
  // time. With the roar's first points, t = 0.225 lies halfway from 80 to 140 and gives 110.
  for (auto prev = it++; it != points.end(); prev = it++)
    if (t <= it->first)
      return prev->second +
             (it->second - prev->second) * (t - prev->first) / (it->first - prev->first);
  return (points.end() - 1)->second;
}

// Stacks two voices and a band of noise, all shaped by the same amp curve, then adds the reverb to
// the mix so that the layers share one room.
Sound monsterRoar() {
  Rng rng("monster_roar");
  Sound s(2.7f);
  // A big body: low formants, a growling subharmonic and hard saturation.
  Voice::Style style;
  style.breath = 0.3f;
  style.jitter = 0.03f;
  style.growl = 0.8f;
  style.roughHz = 32.0f;
  style.drive = 3.0f;
  auto pitch = [](float t) {
    return curve({{0.0f, 80}, {0.45f, 140}, {1.2f, 120}, {2.4f, 65}}, t);
  };
  auto vowel = [](float t) {
    return Vowel::lerp(Vowel::o(), Vowel::a(), std::min(t / 0.6f, 1.0f)).scaled(0.78f);
  };
  // Full level from 0.18 s, falling from 1.8 s to zero at 2.5 s. That is before the voice's 2.6 s
  // run out, so the voice isn't cut off while still sounding.
  auto amp = [](float t) { return envelopeAHR(t, 0.18f, 1.8f, 0.7f); };
  Voice(rng, style).render(s, 0.0f, 2.6f, pitch, vowel, amp);
  // The second voice sings the same contour 1.49 times higher at half the level, for example 208.6
  // Hz over the 140 Hz peak. Its different roughHz keeps the two growls from pulsing together.
  style.growl = 0.5f;
  style.roughHz = 47.0f;
  Voice(rng, style)
      .render(
          s, 0.02f, 2.5f, [&](float t) { return pitch(t) * 1.49f; }, vowel,
          [&](float t) { return amp(t) * 0.5f; });
  // Air forced through a huge throat.
  Biquad throat = Biquad::bandpass(520.0f, 0.7f);
  // This runs over the whole buffer, but amp is zero after 2.5 s, which leaves the last 0.2 s to
  // the reverb.
  for (size_t n = 0; n < s.size(); ++n)
    s[n] += throat.process(rng.bipolar()) * amp(Sound::timeOf(n)) * 0.5f;
  Reverb(1.4f, 0.45f, 0.84f).apply(s, 0.35f);
  s.finish(0.1f, 0.89f);
  return s;
}

Sound shriek() {
  Rng rng("scream_shriek");
  Sound s(1.7f);
  // Instant onset for the jump scare; high, tight formants; wide vibrato; saturated.
  Voice::Style style;
  style.breath = 0.25f;
  style.jitter = 0.02f;
  style.drive = 4.0f;
  style.vibratoHz = 7.5f;
  style.vibratoDepth = 0.035f;
  auto pitch = [](float t) {
    return curve({{0.0f, 650}, {0.12f, 1400}, {0.8f, 1250}, {1.6f, 850}}, t);
  };
  auto vowel = [](float t) {
    return Vowel::lerp(Vowel::e(), Vowel::i(), std::min(t / 0.5f, 1.0f)).scaled(1.45f);
  };
  // A 15 ms attack gives the sudden start. The fade runs from 1.0 s to 1.6 s, just inside the 1.65
  // s voice.
  auto amp = [](float t) { return envelopeAHR(t, 0.015f, 1.0f, 0.6f); };
  Voice(rng, style).render(s, 0.0f, 1.65f, pitch, vowel, amp);
  // A slightly sharp double thickens the scream: at the 1400 Hz peak the two are about 17 Hz
  // apart, so they beat against each other.
  Voice(rng, style)
      .render(
          s, 0.0f, 1.65f, [&](float t) { return pitch(t) * 1.012f; }, vowel,
          [&](float t) { return amp(t) * 0.7f; });
  Biquad hiss = Biquad::bandpass(4500.0f, 0.9f);
  for (size_t n = 0; n < s.size(); ++n)
    s[n] += hiss.process(rng.bipolar()) * amp(Sound::timeOf(n)) * 0.35f;
  Reverb(1.2f, 0.35f, 0.82f).apply(s, 0.3f);
  s.finish(0.1f, 0.89f);
  return s;
}

// Frightened breathing: two breath cycles that end before the loop point, so it loops cleanly.
Sound breathing() {
  Rng rng("breathing");
  const float cycle = 1.4f;
  Sound s(cycle * 2);
  for (int c = 0; c < 2; ++c) {
    float at = float(c) * cycle;
    // The longest draw is 0.55 s in, the 0.08 s pause and 0.715 s out, 1.345 s in all. It has to
    // stay under the 1.4 s cycle, because the loops below index s directly and the second breath
    // would otherwise run past the end.
    float inLen = 0.5f * rng.range(0.9f, 1.1f), outLen = 0.65f * rng.range(0.9f, 1.1f);
    Biquad a = Biquad::bandpass(1500, 1.2f), b = Biquad::bandpass(2700, 2.0f);
    size_t first = Sound::indexOf(at);
    for (size_t n = 0; n < Sound::indexOf(inLen); ++n) {
      float t = Sound::timeOf(n) / inLen;
      float w = rng.bipolar();
      // The band climbs from 1200 to 1900 Hz as the lungs fill. Retuning every 64 samples saves
      // work, and since it also happens at n = 0, the 1500 Hz set above is replaced before the
      // first sample.
      if (n % 64 == 0) a.setBandpass(1200.0f + 700.0f * t, 1.2f);
      // Both bands filter the same noise value, so they sound like one breath. The half sine is
      // zero at either end, which avoids clicks.
      s[first + n] += (a.process(w) + 0.5f * b.process(w)) * std::sin(t * kPi) * 0.8f;
    }
    float outAt = at + inLen + 0.08f;
    Biquad lo = Biquad::bandpass(900, 0.9f);
    first = Sound::indexOf(outAt);
    for (size_t n = 0; n < Sound::indexOf(outLen); ++n) {
      float t = Sound::timeOf(n) / outLen;
      // Peaks about 38% of the way through and is silent from about 77% on. The max matters there:
      // the sine of the rounded kPi comes out slightly below zero, and pow with an exponent of 1.5
      // would turn that into NaN.
      float env = std::pow(std::max(0.0f, std::sin(std::min(t * 1.3f, 1.0f) * kPi)), 1.5f) *
                  (1.0f - t * 0.4f);
      s[first + n] += lo.process(rng.bipolar()) * env;
    }
    // A faint voiced edge on the out-breath.
    Voice::Style style;
    style.breath = 0.85f;
    Voice(rng, style)
        .render(
            s, outAt, outLen, [](float) { return 120.0f; }, [](float) { return Vowel::a(); },
            [outLen](float t) { return 0.25f * std::sin(std::min(t / outLen, 1.0f) * kPi); });
  }
  s.removeDc();
  s.normalize(0.7f);
  s.markLoop();
  return s;
}

Sound pain(bool big) {
  Rng rng(big ? "pain_big" : "pain_small");
  float length = big ? 1.05f : 0.5f;
  Sound s(length);
  Voice::Style style;
  style.breath = 0.2f;
  style.jitter = 0.02f;
  style.growl = big ? 0.3f : 0.1f;
  style.drive = big ? 2.5f : 1.5f;
  if (big) {
    Voice(rng, style)
        .render(
            s, 0.0f, 1.0f,
            [](float t) {
              return curve({{0.0f, 170}, {0.15f, 235}, {0.9f, 125}}, t);
            },
            [](float t) {
              return Vowel::lerp(Vowel::a(), Vowel::o(), std::clamp((t - 0.5f) / 0.4f, 0.0f, 1.0f));
            },
            [](float t) { return envelopeAHR(t, 0.03f, 0.55f, 0.42f); });
  } else {
    Voice(rng, style)
        .render(
            s, 0.0f, 0.45f,
            [](float t) {
              return curve({{0.0f, 185}, {0.3f, 140}}, t);
            },
            [](float t) {
              return Vowel::lerp(Vowel::u(), Vowel::a(), std::min(t / 0.12f, 1.0f) * 0.6f);
            },
            [](float t) { return attackDecay(t, 0.02f, 0.1f); });
  }
  Reverb(0.6f, 0.5f, 0.7f).apply(s, 0.12f);
  s.finish(0.05f, 0.89f);
  return s;
}

// Two beats of "lub-dub"; everything decays inside the loop.
Sound heartbeat() {
  Rng rng("heartbeat");
  const float period = 0.75f;
  Sound s(period * 2);
  for (int b = 0; b < 2; ++b) {
    // The last "dub" lands at 0.75 + 0.01 + 0.27 = 1.03 s, which leaves 0.47 s for it to fade
    // before the 1.5 s loop point. A shorter period or longer decays would eat into that gap.
    float at = float(b) * period + 0.01f;
    addThump(s, at, 62.0f, 42.0f, 0.04f, 1.0f);
    addNoiseBurst(s, at, 0.005f, 0.03f, Biquad::lowpass(160.0f), 0.6f, rng);
    addThump(s, at + 0.27f, 75.0f, 50.0f, 0.032f, 0.7f);
    addNoiseBurst(s, at + 0.27f, 0.004f, 0.025f, Biquad::lowpass(200.0f), 0.4f, rng);
  }
  Biquad lp = Biquad::lowpass(240.0f);
  // Filters the finished mix in one pass that starts from zero state. That suits a loop only
  // because the end has faded out by then.
  lp.process(s);
  s.normalize(0.89f);
  s.markLoop();
  return s;
}

// "Hee-hee-hee": short breathy syllables, high and falling, in an empty corridor.
Sound kidLaugh() {
  Rng rng("kid_laugh");
  Sound s(1.5f);
  // Each syllable is voiced from 0.02 s after its start, behind a puff of noise, and ends before
  // the next one begins. The last ends at 0.72 + 0.02 + 0.24 = 0.98 s, so about half a second is
  // left for the echo.
  const float starts[5] = {0.02f, 0.2f, 0.38f, 0.55f, 0.72f};
  const float pitches[5] = {480, 450, 420, 395, 360};
  for (int k = 0; k < 5; ++k) {
    float len = k == 4 ? 0.24f : 0.13f;
    addNoiseBurst(s, starts[k], 0.01f, 0.02f, Biquad::bandpass(2500.0f, 1.0f), 0.08f, rng);
    Voice::Style style;
    style.breath = 0.3f;
    style.jitter = 0.015f;
    style.vibratoHz = 9.0f;
    style.vibratoDepth = 0.02f;
    float p = pitches[k];
    // Pitch also drops within a syllable: the first goes from 480 Hz to about 443 Hz over its 0.13
    // s. The half-sine level reaches zero exactly at len.
    Voice(rng, style)
        .render(
            s, starts[k] + 0.02f, len, [p](float t) { return p * (1.0f - t * 0.6f); },
            [](float t) {
              return Vowel::lerp(Vowel::i(), Vowel::e(), std::min(t / 0.1f, 1.0f)).scaled(1.35f);
            },
            [len](float t) { return std::sin(std::min(t / len, 1.0f) * kPi) * 0.8f; });
  }
  Reverb(1.3f, 0.3f, 0.85f).apply(s, 0.35f);
  s.finish(0.2f, 0.85f);
  return s;
}

// Unintelligible speech for NPC lines: syllables of random vowels with consonant noise between,
// a falling sentence melody and stressed syllables.
Sound voiceMurmur() {
  Rng rng("voice_murmur");
  const float length = 2.6f;
  Sound s(length);
  struct Syllable {
    float start, len, stress;
    int vowel;
  };
  std::vector<Syllable> syl;
  // The last start is below 2.25 s. With the longest syllable of 0.22 s and the 0.05 s fade it is
  // over by 2.52 s, inside the 2.6 s sound.
  for (float t = 0.05f; t < length - 0.35f;) {
    float len = rng.range(0.12f, 0.22f);
    // Values in braces are evaluated left to right, so stress is drawn before the vowel. Swapping
    // the fields would change the random sequence and with it the murmur.
    syl.push_back({t, len, rng.chance(0.3f) ? 1.0f : 0.6f, rng.below(5)});
    t += len + rng.range(0.03f, 0.08f) + (rng.chance(0.12f) ? 0.2f : 0.0f);
  }
  const Vowel vowels[5] = {Vowel::a(), Vowel::e(), Vowel::i(), Vowel::o(), Vowel::u()};
  // Finds the syllable sounding at t, counting its 0.05 s fade, or null in a pause. Gaps can be as
  // short as 0.03 s; the earlier syllable then wins until its fade is over. The pointers stay
  // valid because syl no longer grows.
  auto current = [&](float t) -> const Syllable* {
    for (const Syllable& x : syl)
      if (t >= x.start && t < x.start + x.len + 0.05f) return &x;
    return nullptr;
  };
  Voice::Style style;
  style.breath = 0.12f;
  style.jitter = 0.015f;
  Voice(rng, style)
      .render(
          s, 0.0f, length,
          [&](float t) {
            const Syllable* x = current(t);
            // The sentence falls from 150 Hz to about 103 Hz at 2.6 s, and a stressed syllable
            // lifts it by up to 12% in its middle.
            return (150.0f - 18.0f * t) *
                   (x ? 1.0f + 0.12f * x->stress * std::sin(kPi * (t - x->start) / x->len) : 1.0f);
          },
          [&](float t) -> Vowel {
            const Syllable* x = current(t);
            // The level below is zero in a pause, so the vowel chosen here only has to be a valid
            // one.
            if (!x) return vowels[0];
            size_t i = size_t(x - syl.data());
            int next = i + 1 < syl.size() ? syl[i + 1].vowel : x->vowel;
            // The vowel holds for 60% of the syllable and its fade, then glides to the next one;
            // the last syllable has no successor and keeps its own. With len 0.15 the glide starts
            // 0.12 s in.
            float k = std::clamp((t - x->start) / (x->len + 0.05f), 0.0f, 1.0f);
            return Vowel::lerp(vowels[x->vowel], vowels[next], smoothstep(0.6f, 1.0f, k));
          },
          [&](float t) {
            const Syllable* x = current(t);
            if (!x) return 0.0f;
            float k = (t - x->start) / x->len;
            // Rises over the first half, holds to the end of the syllable, then fades linearly
            // over 0.05 s. With len 0.2 that is full level from 0.1 s to 0.2 s and zero at 0.25 s,
            // where current() lets go of it.
            return x->stress * (k < 1.0f ? std::sin(std::min(k * 2.0f, 1.0f) * kPi * 0.5f)
                                         : 1.0f - (k - 1.0f) * x->len / 0.05f);
          });
  // Consonants: fricatives and plosive bursts at syllable onsets.
  for (const Syllable& x : syl) {
    // A fricative leads its vowel by 0.04 s. The first syllable starts at 0.05 s, so even there
    // the burst begins after time zero.
    if (rng.chance(0.5f))
      addNoiseBurst(s, x.start - 0.04f, 0.02f, 0.015f,
                    Biquad::bandpass(rng.range(3500, 6500), 1.5f), 0.12f, rng);
    else
      addNoiseBurst(s, x.start - 0.01f, 0.001f, 0.006f,
                    Biquad::bandpass(rng.range(1200, 3000), 1.0f), 0.2f, rng);
  }
  Reverb(0.6f, 0.5f, 0.7f).apply(s, 0.1f);
  s.finish(0.1f, 0.85f);
  return s;
}

}  // namespace

// Only stores the functions that make the sounds; nothing is synthesized until an asset's sound is
// called. The empty braces leave texture unset, as Asset requires.
void addCreatureSounds(std::vector<Asset>& out) {
  auto add = [&](const char* name, const char* kind, const char* description,
                 std::function<Sound()> make) {
    out.push_back({std::string("sounds/") + name + ".wav", kind, description, {}, std::move(make)});
  };
  add("monster_roar", "sound", "Monster roar: deep growling voice with a rising then falling pitch",
      monsterRoar);
  add("scream_shriek", "sound", "Jump-scare shriek: sudden high scream with vibrato", shriek);
  add("breathing", "sound", "Frightened breathing, two breaths, loops", breathing);
  // pain takes an argument, so it is wrapped to fit the argument-free signature.
  add("pain_small", "sound", "Short pain grunt", [] { return pain(false); });
  add("pain_big", "sound", "Long pain cry", [] { return pain(true); });
  add("heartbeat", "sound", "Fast heartbeat, two beats, loops", heartbeat);
  add("kid_laugh", "sound", "A child's giggle echoing down a corridor", kidLaugh);
  add("voice_murmur", "sound", "Unintelligible spoken murmur for NPC lines", voiceMurmur);
}

}  // namespace ah::contentgen
