// Weather and the building's background: thunder, rain, the horror drone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

// A near strike: a tearing crack, then a rumble that rolls in swells as the sound of farther
// parts of the channel arrives, dying away over several seconds.
Sound thunder() {
  Rng rng("thunder");
  Sound s(6.0f);
  const float strike = 0.12f;
  addNoiseBurst(s, strike, 0.001f, 0.04f, Biquad::highpass(900.0f), 1.0f, rng);
  addCrackle(s, strike, 0.35f, 450.0f, 2800.0f, 0.9f, 0.5f, rng, 0.003f);
  addThump(s, strike + 0.02f, 55.0f, 32.0f, 0.6f, 0.8f);
  struct Swell {
    float at, width, gain;
  };
  std::vector<Swell> swells;
  for (int i = 0; i < 7; ++i)
    swells.push_back({rng.range(0.3f, 4.2f), rng.range(0.2f, 0.8f), rng.range(0.4f, 1.0f)});
  BrownNoise brown(rng);
  Biquad lp = Biquad::lowpass(320.0f, 0.8f), lp2 = Biquad::lowpass(180.0f, 0.7f);
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float env = 0.35f * expDecay(t - strike, 1.6f);
    for (const Swell& w : swells)
      env += w.gain * 0.5f * std::exp(-std::pow((t - w.at) / w.width, 2.0f));
    env *= std::min(std::max(t - strike, 0.0f) / 0.15f, 1.0f) * expDecay(t, 2.6f) * 1.6f;
    s[n] += lp2.process(lp.process(brown.next())) * env * 2.5f;
  }
  for (float& v : s.samples()) v = softClip(v * 1.5f);
  Reverb(2.0f, 0.5f, 0.88f).apply(s, 0.35f);
  s.finish(1.2f, 0.89f);
  return s;
}

// Rain on windows and a roof: a hiss bed with gusts plus thousands of single drops.
Sound rainLoop() {
  Rng rng("rain_loop");
  const float length = 8.0f, overlap = 0.5f;
  Sound s(length + overlap);
  PinkNoise pink(rng);
  Biquad hp = Biquad::highpass(400.0f), lp = Biquad::lowpass(9000.0f);
  OnePole gust(0.4f);
  for (size_t n = 0; n < s.size(); ++n) {
    float level = 0.55f + 1.5f * gust.process(rng.bipolar());
    s[n] = lp.process(hp.process(pink.next())) * std::clamp(level, 0.25f, 1.2f) * 0.9f;
  }
  addCrackle(s, 0.0f, length + overlap, 500.0f, 4500.0f, 1.1f, 0.35f, rng, 0.0012f);
  for (int i = 0; i < 90; ++i)
    addBubble(s, rng.range(0.0f, length + overlap - 0.1f), rng.range(900, 2600),
              rng.range(0.006f, 0.015f), rng.range(0.05f, 0.15f));
  s.removeDc();
  s.makeLoop(overlap);
  s.normalize(0.7f);
  return s;
}

// The building at night: beating low tones, a wind that breathes through the corridors and
// now and then a far metallic groan. Every tone and sweep repeats a whole number of times in
// the loop; the noise is looped with a crossfade.
Sound ambienceDrone() {
  Rng rng("ambience_drone");
  const float length = 20.0f;
  Sound tones(length);
  // Frequencies are multiples of 1/20 Hz so each completes whole cycles in the loop.
  const float hz[5] = {41.20f, 41.55f, 61.75f, 82.40f, 87.30f};
  const float level[5] = {0.5f, 0.45f, 0.3f, 0.15f, 0.08f};
  for (size_t n = 0; n < tones.size(); ++n) {
    float t = Sound::timeOf(n);
    float swell = 0.75f + 0.25f * std::sin(kTwoPi * t / 10.0f);
    float v = 0;
    for (int k = 0; k < 5; ++k) v += level[k] * std::sin(kTwoPi * hz[k] * t + float(k));
    // The dissonant minor second comes and goes.
    v += 0.06f * std::sin(kTwoPi * 92.5f * t) * (0.5f + 0.5f * std::sin(kTwoPi * t / 20.0f));
    tones[n] = v * swell;
  }
  // Room past the end for the groans' ring, folded back onto the start.
  tones.samples().resize(Sound::indexOf(length + 14.0f), 0.0f);
  for (int i = 0; i < 3; ++i) {
    float at = rng.range(1.0f, length);
    float f = rng.range(180, 320);
    addModes(tones, at, {{f, 2.0f, 0.12f}, {f * 2.32f, 1.4f, 0.08f}, {f * 4.1f, 0.9f, 0.05f}}, 0.8f,
             rng);
  }
  tones.wrapTo(length);

  Sound wind(length + 1.0f);
  PinkNoise pink(rng);
  Biquad band;
  for (size_t n = 0; n < wind.size(); ++n) {
    float t = Sound::timeOf(n);
    if (n % 64 == 0)
      band.setBandpass(300.0f + 250.0f * std::sin(kTwoPi * t / 20.0f * 3.0f) +
                           120.0f * std::sin(kTwoPi * t / 4.0f),
                       3.0f);
    float breath = 0.6f + 0.4f * std::sin(kTwoPi * t / 20.0f * 2.0f + 1.0f);
    wind[n] = band.process(pink.next()) * breath * 1.6f;
  }
  wind.makeLoop(1.0f);
  tones.mix(wind, 0.0f);
  Reverb(1.8f, 0.5f, 0.88f).applyLooped(tones, 0.3f);
  tones.normalize(0.75f);
  return tones;
}


// A tired fluorescent tube: the ballast's 100 Hz hum with a rasping edge, its loudness
// wavering, and a faint fizz. Tones are whole multiples of the loop's 0.5 Hz so they wrap
// without a seam.
Sound lampBuzz() {
  Rng rng("lamp_buzz");
  const float length = 2.0f;
  Sound s(length + 0.25f);
  Biquad fizzBand = Biquad::highpass(3000.0f);
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float hum = 0.5f * std::sin(kTwoPi * 100.0f * t) + 0.25f * std::sin(kTwoPi * 200.0f * t + 0.4f) +
                0.12f * std::sin(kTwoPi * 300.0f * t + 1.1f);
    // The rasp: a clipped copy of the hum, rich in high harmonics.
    float rasp = std::clamp(3.0f * std::sin(kTwoPi * 100.0f * t + 0.2f), -1.0f, 1.0f) * 0.12f;
    float waver = 0.85f + 0.15f * std::sin(kTwoPi * 1.5f * t) * std::sin(kTwoPi * 0.5f * t);
    float fizz = fizzBand.process(rng.range(-1.0f, 1.0f)) * 0.05f;
    s[n] = (hum + rasp) * waver + fizz;
  }
  s.makeLoop(0.25f);
  s.normalize(0.6f);
  return s;
}

}  // namespace

void addAmbientSounds(std::vector<Asset>& out) {
  auto add = [&](const char* name, const char* description, std::function<Sound()> make) {
    out.push_back(
        {std::string("sounds/") + name + ".wav", "ambience", description, {}, std::move(make)});
  };
  add("thunder", "Thunder: close crack and a long rolling rumble", thunder);
  add("rain_loop", "Steady rain with gusts, loops", rainLoop);
  add("ambience_drone", "Low horror drone with wind and distant metal groans, loops",
      ambienceDrone);
  add("lamp_buzz", "Fluorescent lamp hum with a rasping edge, loops", lampBuzz);
}

}  // namespace ah::contentgen
