// Sounds and pictures of the shooter kit's weapons.
#include <algorithm>
#include <cmath>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

// A shot: crack, body and room, with the character set by the parameters.
Sound shot(const char* seed, float seconds, float crackHz, float bodyHz, float bodyTau, float boom,
           float drive, float room) {
  Rng rng(seed);
  Sound s(seconds);
  // Three noise layers start together: a short bright crack, a still shorter hiss above it, and
  // the body, whose decay sets how heavy the shot feels.
  addNoiseBurst(s, 0.0f, 0.0003f, 0.01f, Biquad::lowpass(crackHz), 1.0f, rng);
  addNoiseBurst(s, 0.0f, 0.0002f, 0.003f, Biquad::highpass(2500.0f), 0.7f, rng);
  addNoiseBurst(s, 0.0f, 0.001f, bodyTau, Biquad::bandpass(bodyHz, 0.7f), 0.8f, rng);
  // boom lengthens and strengthens the thump: the sniper's 0.8 gives a decay of 0.104 s and a gain
  // of 1.4.
  addThump(s, 0.0f, 150.0f, 45.0f, 0.04f + boom * 0.08f, 0.6f + boom);
  // Saturation comes before the reverb, so the blast is distorted but the room's tail is not.
  for (float& v : s.samples()) v = softClip(v * drive);
  Reverb(room, 0.45f, 0.85f).apply(s, 0.35f);
  // The fade takes 0.3 s or 40 percent of the sound, whichever is shorter: 0.1 s for the 0.25 s
  // minigun round. Since finish normalises, drive changes the character and not the final peak.
  s.finish(std::min(0.3f, seconds * 0.4f), 0.89f);
  return s;
}

Sound pistolShot() { return shot("pistol_shot", 1.1f, 9000.0f, 900.0f, 0.04f, 0.1f, 2.4f, 1.3f); }
Sound smgShot() { return shot("smg_shot", 0.5f, 8000.0f, 1100.0f, 0.025f, 0.0f, 2.0f, 0.8f); }
Sound rifleShot() { return shot("rifle_shot", 0.9f, 10000.0f, 700.0f, 0.05f, 0.35f, 2.8f, 1.2f); }
Sound sniperShot() { return shot("sniper_shot", 2.0f, 11000.0f, 500.0f, 0.09f, 0.8f, 3.2f, 2.0f); }
Sound minigunShot() { return shot("minigun_shot", 0.25f, 7000.0f, 1300.0f, 0.018f, 0.0f, 1.8f, 0.5f); }

Sound shotgunBlast() {
  Sound s = shot("shotgun_blast", 1.6f, 6000.0f, 400.0f, 0.12f, 1.0f, 3.0f, 1.6f);
  // The pump racking after the blast.
  Rng rng("shotgun_pump");
  // Two clicks with a short scrape between them, laid over the tail of the shot. shot has already
  // normalised its result, so finish runs again below to bring the sum back to the peak.
  addModes(s, 0.45f, {{1700, 0.02f, 0.4f}, {3100, 0.015f, 0.25f}}, 0.35f, rng);
  addNoiseBurst(s, 0.47f, 0.002f, 0.03f, Biquad::bandpass(2200.0f, 1.2f), 0.2f, rng);
  addModes(s, 0.62f, {{1500, 0.02f, 0.4f}, {2800, 0.015f, 0.25f}}, 0.35f, rng);
  s.finish(0.2f, 0.89f);
  return s;
}

Sound metalClicks(const char* seed, float seconds, std::initializer_list<float> at, float hz) {
  Rng rng(seed);
  Sound s(seconds);
  for (float t : at) {
    // The partials are not whole multiples of hz, which makes the click sound metallic. Detuning
    // by up to 2 percent keeps repeated clicks from being identical.
    addModes(s, t, {{hz, 0.012f, 0.5f}, {hz * 1.8f, 0.008f, 0.3f}, {hz * 3.1f, 0.005f, 0.2f}}, 0.5f, rng, 0.02f);
    addNoiseBurst(s, t, 0.0005f, 0.006f, Biquad::highpass(3000.0f), 0.25f, rng);
  }
  Reverb(0.5f, 0.5f, 0.7f).apply(s, 0.15f);
  s.finish(0.05f, 0.8f);
  return s;
}

// Clicks in close pairs 0.07 s apart read as one part seating; the single late one is the slide.
Sound reloadMag() { return metalClicks("reload_mag", 1.0f, {0.05f, 0.12f, 0.55f, 0.62f, 0.85f}, 1800.0f); }
Sound shellLoad() { return metalClicks("shell_load", 0.45f, {0.04f, 0.2f}, 1300.0f); }
Sound boltCycle() { return metalClicks("bolt_cycle", 0.9f, {0.05f, 0.25f, 0.5f, 0.7f}, 1500.0f); }
Sound dryFire() { return metalClicks("dry_fire", 0.2f, {0.01f}, 2600.0f); }

// Air torn by a blade: band noise sweeping up and down in pitch.
Sound swish(const char* seed, float seconds, float lowHz, float highHz, float q) {
  Rng rng(seed);
  Sound s(seconds);
  Biquad f = Biquad::bandpass(lowHz, q);
  for (size_t i = 0; i < s.size(); ++i) {
    // Runs from 0 towards 1 over the sound. It must not pass 1, as pow of a negative base with
    // exponent 0.6 is not a number.
    const float t = Sound::timeOf(i) / seconds;
    // The half sine opens and closes the swing; the power factor moves its loudest point forward.
    const float env = std::sin(3.14159265f * std::min(1.0f, t)) * std::pow(1.0f - t, 0.6f);
    // The centre frequency climbs to highHz at the midpoint and returns: 900, 3500, 900 Hz for the
    // knife.
    f.setBandpass(lowHz + (highHz - lowHz) * std::sin(3.14159265f * t), q);
    s[i] = f.process(rng.bipolar()) * env;
  }
  s.finish(0.03f, 0.7f);
  return s;
}

Sound knifeSwing() { return swish("knife_swing", 0.28f, 900.0f, 3500.0f, 2.0f); }
Sound katanaSwing() { return swish("katana_swing", 0.45f, 500.0f, 2600.0f, 2.5f); }
Sound grenadeThrow() {
  Sound s = swish("grenade_throw", 0.5f, 300.0f, 1200.0f, 1.5f);
  Rng rng("grenade_pin");
  // The pin rings over the start of an already normalised swish, hence the second finish.
  addModes(s, 0.0f, {{3200, 0.03f, 0.4f}, {5100, 0.02f, 0.2f}}, 0.4f, rng);
  s.finish(0.05f, 0.7f);
  return s;
}

Sound bowRelease() {
  Rng rng("bow_release");
  Sound s(0.7f);
  // The string's twang, a low plucked note with a buzz, then the arrow's whoosh.
  for (size_t i = 0; i < s.size(); ++i) {
    const float t = Sound::timeOf(i);
    // The note starts 5 percent sharp, at 115.5 Hz, and settles to 110 as the string relaxes.
    const float f = 110.0f * (1.0f + 0.05f * std::exp(-t * 30.0f));
    s[i] += (std::sin(2.0f * 3.14159265f * f * t) + 0.3f * std::sin(2.0f * 3.14159265f * 3.0f * f * t)) *
            expDecay(t, 0.12f) * 0.6f;
  }
  addNoiseBurst(s, 0.0f, 0.0005f, 0.01f, Biquad::bandpass(2500.0f, 1.0f), 0.4f, rng);
  // The whoosh has its own seed, so it takes no draws from the string's rng. It ends at 0.32 s,
  // well inside the 0.7 s buffer.
  Sound w = swish("bow_whoosh", 0.3f, 600.0f, 1800.0f, 2.0f);
  s.mix(w, 0.02f, 0.5f);
  s.finish(0.1f, 0.8f);
  return s;
}

Sound blockHit() {
  Rng rng("block_hit");
  Sound s(0.8f);
  // Higher partials die sooner, from 0.18 s down to 0.05 s, so the ring starts bright and grows
  // duller.
  addModes(s, 0.0f, {{620, 0.18f, 0.5f}, {1340, 0.12f, 0.35f}, {2410, 0.08f, 0.25f}, {3900, 0.05f, 0.15f}}, 0.8f, rng, 0.01f);
  addNoiseBurst(s, 0.0f, 0.0003f, 0.008f, Biquad::highpass(2000.0f), 0.6f, rng);
  addThump(s, 0.0f, 200.0f, 90.0f, 0.03f, 0.5f);
  Reverb(0.8f, 0.4f, 0.8f).apply(s, 0.2f);
  s.finish(0.1f, 0.85f);
  return s;
}

Sound fleshHit() {
  Rng rng("flesh_hit");
  Sound s(0.35f);
  addThump(s, 0.0f, 140.0f, 60.0f, 0.03f, 0.9f);
  addNoiseBurst(s, 0.0f, 0.001f, 0.03f, Biquad::lowpass(900.0f), 0.8f, rng);
  // The crackle is over within the first 0.07 s, so the impact stays compact. No reverb is added,
  // which keeps it dry and close.
  addCrackle(s, 0.005f, 0.06f, 300.0f, 1500.0f, 1.0f, 0.2f, rng, 0.003f);
  s.finish(0.05f, 0.8f);
  return s;
}

Sound fleshStab() {
  Rng rng("flesh_stab");
  Sound s(0.4f);
  addThump(s, 0.0f, 180.0f, 70.0f, 0.025f, 0.7f);
  addNoiseBurst(s, 0.0f, 0.002f, 0.06f, Biquad::bandpass(700.0f, 0.9f), 0.8f, rng);
  // Fewer grains per second than in fleshHit, spread over twice the time, make this a drawn-out
  // tear instead of a smack.
  addCrackle(s, 0.02f, 0.12f, 220.0f, 900.0f, 1.2f, 0.3f, rng, 0.004f);
  s.finish(0.06f, 0.8f);
  return s;
}

// The sniper's scope: black outside a ring, clear inside with thin cross hairs and a
// darker rim, 512 square.
Image scope() {
  constexpr int n = 512;
  // The fourth channel is alpha, which decides what of the scene shows through the scope.
  Image img(n, n, 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n - 0.5f;
      // Doubled so that 1 is the circle touching the picture's sides; the corners reach about
      // 1.41.
      const float r = std::hypot(u, v) * 2.0f;
      // Alpha climbs from 0 to 1 between 0.96 and 0.98, a narrow band that smooths the lens edge.
      float a = std::clamp((r - 0.96f) / 0.02f, 0.0f, 1.0f);        // outside the lens
      // max keeps the darker of the two layers, so the rim shading, at most 0.55, cannot thin out
      // the surround.
      a = std::max(a, 0.55f * std::clamp((r - 0.8f) / 0.16f, 0.0f, 1.0f));  // vignette at the rim
      // Pixels to the nearer axis. Pixel centres lie at 0.5, 1.5 and so on, so the limit of 1
      // gives hairs 2 px wide and the limit of 3 gives bars 6 px wide.
      const float line = std::min(std::abs(u), std::abs(v)) * n;
      const bool thick = r > 0.45f && line < 3.0f;
      if ((line < 1.0f && r < 0.96f) || (thick && r < 0.96f)) a = 1.0f;
      // The tube's inner wall catches a little light just outside the lens.
      const float wall = std::clamp(1.0f - std::abs(r - 1.0f) / 0.04f, 0.0f, 1.0f);
      // Grey runs from 0.02 to 0.22 at the wall. Cross hairs and rim shading use the same colour,
      // so they come out almost black.
      const float g = 0.02f + 0.2f * wall;
      img.set(x, y, {g, g, g * 1.05f}, a);
    }
  return img;
}

}  // namespace

void addWeaponAssets(std::vector<Asset>& out) {
  // Added directly because the helper below fills the sound field and leaves the image field
  // empty.
  out.push_back({"textures/scope.png", "texture", "Sniper scope: black surround, clear lens with cross hairs", scope, {}});
  auto add = [&](const char* name, const char* description, std::function<Sound()> make) {
    // Stores the generator without running it, so registering costs no synthesis.
    out.push_back({std::string("sounds/") + name + ".wav", "sound", description, {}, std::move(make)});
  };
  add("pistol_shot", "Pistol shot: sharp crack and a short room tail", pistolShot);
  add("smg_shot", "Submachine gun shot: short, light, for rapid fire", smgShot);
  add("rifle_shot", "Assault rifle shot: hard crack with a low body", rifleShot);
  add("sniper_shot", "Sniper rifle shot: heavy boom and a long tail", sniperShot);
  add("minigun_shot", "Minigun round: very short, made to repeat fast", minigunShot);
  add("shotgun_blast", "Shotgun blast and the pump racking after it", shotgunBlast);
  add("reload_mag", "Magazine out, magazine in, slide released", reloadMag);
  add("shell_load", "One shotgun shell pushed into the tube", shellLoad);
  add("bolt_cycle", "Rifle bolt worked up, back, forward, down", boltCycle);
  add("dry_fire", "Empty weapon: a lone hammer click", dryFire);
  add("knife_swing", "Knife slashing the air", knifeSwing);
  add("katana_swing", "Long blade swung through the air", katanaSwing);
  add("grenade_throw", "Grenade pin pulled and the throw", grenadeThrow);
  add("bow_release", "Bow string twang and the arrow leaving", bowRelease);
  add("block_hit", "A blow ringing off a blocking blade or shield", blockHit);
  add("flesh_hit", "A bullet striking a body", fleshHit);
  add("flesh_stab", "A blade striking a body", fleshStab);
}

}  // namespace ah::contentgen
