// Weapons, destruction, vehicles, electronics and the menu.
#include <algorithm>
#include <cmath>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

Sound gunshot() {
  Rng rng("gunshot");
  Sound s(1.5f);
  // Muzzle blast: a near-instant broadband crack over a low body.
  addNoiseBurst(s, 0.0f, 0.0003f, 0.012f, Biquad::lowpass(9000.0f), 1.0f, rng);
  addNoiseBurst(s, 0.0f, 0.0002f, 0.003f, Biquad::highpass(3000.0f), 0.8f, rng);
  addNoiseBurst(s, 0.0f, 0.001f, 0.05f, Biquad::bandpass(800.0f, 0.8f), 0.7f, rng);
  addThump(s, 0.0f, 160.0f, 55.0f, 0.045f, 0.9f);
  for (float& v : s.samples()) v = softClip(v * 2.5f);
  // A slap-back from the far wall, duller, then the room.
  Sound echo = s;
  Biquad dull = Biquad::lowpass(1500.0f);
  dull.process(echo);
  s.mix(echo, 0.17f, 0.25f);
  // The slide cycling.
  addModes(s, 0.22f, {{2500, 0.01f, 0.3f}, {4400, 0.008f, 0.2f}}, 0.3f, rng);
  addModes(s, 0.27f, {{1900, 0.012f, 0.3f}, {3600, 0.01f, 0.2f}}, 0.3f, rng);
  Reverb(1.5f, 0.4f, 0.86f).apply(s, 0.4f);
  s.finish(0.3f, 0.89f);
  return s;
}

Sound bulletImpact() {
  Rng rng("bullet_impact");
  Sound s(0.6f);
  addNoiseBurst(s, 0.0f, 0.0002f, 0.005f, Biquad::highpass(2500.0f), 1.0f, rng);
  addThump(s, 0.0f, 210.0f, 120.0f, 0.015f, 0.6f);
  addNoiseBurst(s, 0.0f, 0.001f, 0.03f, Biquad::bandpass(1200.0f, 1.0f), 0.5f, rng);
  // Plaster and chips falling.
  addCrackle(s, 0.02f, 0.3f, 150.0f, 2600.0f, 1.2f, 0.35f, rng, 0.002f);
  Reverb(0.8f, 0.4f, 0.75f).apply(s, 0.2f);
  s.finish(0.1f, 0.85f);
  return s;
}

Sound explosion() {
  Rng rng("explosion");
  Sound s(2.9f);
  addThump(s, 0.0f, 60.0f, 28.0f, 0.35f, 1.0f);
  // The fireball: brown noise whose brightness falls as it expands.
  BrownNoise brown(rng);
  Biquad lp;
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    if (n % 32 == 0) lp.setLowpass(150.0f + 2200.0f * std::exp(-t / 0.25f), 0.7f);
    s[n] += lp.process(brown.next()) * attackDecay(t, 0.005f, 0.6f) * 1.2f;
  }
  addCrackle(s, 0.0f, 1.0f, 220.0f, 1500.0f, 1.0f, 0.35f, rng, 0.004f);
  for (float& v : s.samples()) v = softClip(v * 2.0f);
  // Debris raining down.
  for (int i = 0; i < 25; ++i) {
    float t = rng.range(0.5f, 2.2f);
    addThump(s, t, rng.range(120, 250), 80.0f, 0.02f, rng.range(0.03f, 0.12f));
    addNoiseBurst(s, t, 0.001f, 0.01f, Biquad::bandpass(rng.range(1000, 4000), 1.5f),
                  rng.range(0.03f, 0.1f), rng);
  }
  Reverb(1.8f, 0.45f, 0.86f).apply(s, 0.3f);
  s.finish(0.5f, 0.89f);
  return s;
}

// Blade slaps, tail-rotor buzz and turbine whine all repeat a whole number of times in the
// loop; only the engine rumble is noise, looped with a crossfade.
Sound helicopterLoop() {
  Rng rng("helicopter_loop");
  const float length = 4.0f;
  const float bladeHz = 11.0f, tailHz = 62.0f, whineHz = 1750.0f;
  Sound periodic(length + 0.5f);
  for (int i = 0; i < int(length * bladeHz); ++i) {
    float t = float(i) / bladeHz;
    float g = 0.85f + 0.15f * std::sin(float(i) * 0.9f);
    addNoiseBurst(periodic, t, 0.005f, 0.025f, Biquad::bandpass(320.0f, 0.8f), 0.9f * g, rng);
    addThump(periodic, t, 90.0f, 60.0f, 0.03f, 0.5f * g);
  }
  periodic.wrapTo(length);
  Biquad buzzBand = Biquad::bandpass(800.0f, 1.2f);
  auto tailSaw = [&](size_t n) {
    float phase = std::fmod(Sound::timeOf(n) * tailHz, 1.0f);
    return sawWave(phase, tailHz / Sound::kRate);
  };
  // One silent lap first so the filter is already ringing at the loop point.
  for (size_t n = 0; n < periodic.size(); ++n) buzzBand.process(tailSaw(n));
  for (size_t n = 0; n < periodic.size(); ++n) {
    float t = Sound::timeOf(n);
    periodic[n] += buzzBand.process(tailSaw(n)) * 0.15f;
    periodic[n] += std::sin(kTwoPi * whineHz * t) * 0.02f;
  }
  Sound rumble(length + 0.3f);
  BrownNoise brown(rng);
  Biquad lp = Biquad::lowpass(220.0f);
  for (float& v : rumble.samples()) v = lp.process(brown.next()) * 0.6f;
  rumble.makeLoop(0.3f);
  periodic.mix(rumble, 0.0f);
  periodic.normalize(0.8f);
  return periodic;
}

// A wailing police siren at a distance. The pitch sweep is scaled so the loop holds a whole
// number of waveform cycles and the phase meets itself at the loop point.
Sound sirenLoop() {
  const float length = 6.0f, period = 3.0f;
  auto freq = [&](float t) {
    float p = std::fmod(t, period) / period;
    float rise = 0.4f;
    float x = p < rise ? p / rise : 1.0f - (p - rise) / (1.0f - rise);
    return 620.0f + 780.0f * (0.5f - 0.5f * std::cos(x * kPi));
  };
  Sound s(length);
  double cycles = 0;
  for (size_t n = 0; n < s.size(); ++n) cycles += double(freq(Sound::timeOf(n))) / Sound::kRate;
  const float scale = float(std::round(cycles) / cycles);
  double phase = 0;
  Biquad horn = Biquad::bandpass(1300.0f, 0.9f);
  for (size_t n = 0; n < s.size(); ++n) {
    float f = freq(Sound::timeOf(n)) * scale;
    float dt = f / Sound::kRate;
    float ph = float(phase);
    float tone = 0.6f * squareWave(ph, dt, 0.4f) + 0.4f * sawWave(ph, dt);
    s[n] = horn.process(tone) + 0.3f * tone;
    phase += dt;
    if (phase >= 1.0) phase -= 1.0;
  }
  Biquad far = Biquad::lowpass(3500.0f);
  // Run the filter once through the loop first so its state at the start matches the end.
  for (float v : s.samples()) far.process(v);
  far.process(s);
  Reverb(1.6f, 0.4f, 0.85f).applyLooped(s, 0.45f);
  s.normalize(0.8f);
  s.markLoop();
  return s;
}

Sound tvStatic() {
  Rng rng("tv_static");
  const float length = 2.5f;
  Sound s(length + 0.2f);
  Biquad hp = Biquad::highpass(250.0f), tilt = Biquad::peak(6000.0f, 0.7f, 4.0f);
  OnePole flutter(6.0f);
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float w = tilt.process(hp.process(rng.bipolar()));
    float level = 0.8f + 0.5f * flutter.process(rng.bipolar());
    // Mains buzz and the set's line-frequency whistle under the hiss.
    float buzz = 0.04f * (std::sin(kTwoPi * 60.0f * t) + 0.5f * std::sin(kTwoPi * 180.0f * t));
    float whistle = 0.015f * std::sin(kTwoPi * 15734.0f * t);
    s[n] = w * level + buzz + whistle;
  }
  addCrackle(s, 0.0f, length, 25.0f, 3000.0f, 0.7f, 0.6f, rng, 0.0015f);
  s.makeLoop(0.2f);
  s.normalize(0.7f);
  return s;
}

Sound menuClick() {
  Rng rng("menu_click");
  Sound s(0.12f);
  addNoiseBurst(s, 0.0f, 0.0002f, 0.0015f, Biquad::highpass(3000.0f), 0.6f, rng);
  addModes(s, 0.0f, {{2100, 0.008f, 0.6f}, {3500, 0.005f, 0.4f}}, 1.0f, rng);
  addThump(s, 0.0f, 500.0f, 380.0f, 0.006f, 0.4f);
  s.fadeOut(0.02f);
  s.normalize(0.7f);
  return s;
}

// A till: the drawer's clunk, a bright two-note bell and coins settling.
Sound cashRegister() {
  Rng rng("cash");
  Sound s(0.9f);
  addThump(s, 0.0f, 180.0f, 90.0f, 0.05f, 0.5f);
  addNoiseBurst(s, 0.0f, 0.001f, 0.03f, Biquad::bandpass(1800.0f, 1.2f), 0.3f, rng);
  addModes(s, 0.04f, {{2637, 0.45f, 0.5f}, {5274, 0.25f, 0.2f}, {7910, 0.12f, 0.08f}}, 1.0f, rng);
  addModes(s, 0.16f, {{3136, 0.5f, 0.45f}, {6272, 0.3f, 0.18f}}, 1.0f, rng);
  for (int i = 0; i < 7; ++i) {
    const float at = 0.2f + 0.06f * static_cast<float>(i) + 0.02f * rng.uniform();
    const float hz = 4200.0f + 900.0f * rng.uniform();
    addModes(s, at, {{hz, 0.03f, 0.12f}}, 1.0f, rng);
  }
  s.fadeOut(0.1f);
  s.normalize(0.7f);
  return s;
}

}  // namespace

void addActionSounds(std::vector<Asset>& out) {
  auto add = [&](const char* name, const char* kind, const char* description,
                 std::function<Sound()> make) {
    out.push_back({std::string("sounds/") + name + ".wav", kind, description, {}, std::move(make)});
  };
  add("cash", "sound", "Till ringing a purchase: clunk, bell and coins", cashRegister);
  add("gunshot", "sound", "Pistol shot indoors with slap-back and slide", gunshot);
  add("bullet_impact", "sound", "Bullet hitting a wall, debris falling", bulletImpact);
  add("explosion", "sound", "Explosion: deep boom, crackle and falling debris", explosion);
  add("helicopter_loop", "ambience", "Helicopter hovering: blade slaps and turbine, loops",
      helicopterLoop);
  add("siren_loop", "ambience", "Distant wailing police siren, loops", sirenLoop);
  add("tv_static", "sound", "Television static hiss with mains buzz, loops", tvStatic);
  add("menu_click", "sound", "Short menu button click", menuClick);
}

}  // namespace ah::contentgen
