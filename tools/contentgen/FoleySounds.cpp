// Footsteps, landings, doors, keys, drawers and breaking things.
#include <algorithm>
#include <cmath>
#include <string>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

// A new surface also needs a case in surfaceName and in footContact, and a place in the list in
// addFoleySounds. Neither switch has a default, so a value left out would get no name and make no
// contact sound.
enum class Surface { Dirt, Metal, Wood, Stone, Water };

const char* surfaceName(Surface s) {
  switch (s) {
    case Surface::Dirt: return "dirt";
    case Surface::Metal: return "metal";
    case Surface::Wood: return "wood";
    case Surface::Stone: return "stone";
    case Surface::Water: return "water";
  }
  return "";
}

// One foot contact on a surface at `at`; `force` 1 is a walking heel, more for a landing.
void footContact(Sound& s, Surface surface, float at, float force, Rng& rng) {
  // Drawn once per contact so that the layers that use it shift together, click and body alike. At
  // the top of the range the dirt low-pass moves from 900 to 1035 Hz.
  float k = rng.range(0.85f, 1.15f);  // per-step variation of pitch and timbre
  switch (surface) {
    case Surface::Dirt:
      addNoiseBurst(s, at, 0.004f, 0.035f * force, Biquad::lowpass(900.0f * k, 0.7f), 0.9f * force,
                    rng);
      addThump(s, at, 90.0f * k, 50.0f, 0.03f, 0.35f * force);
      // Grit and soil crunching under the sole.
      addCrackle(s, at + 0.005f, 0.09f * force, 260.0f, 1600.0f * k, 1.2f, 0.35f * force, rng,
                 0.003f);
      break;
    case Surface::Stone:
      addNoiseBurst(s, at, 0.0005f, 0.009f, Biquad::bandpass(3600.0f * k, 0.9f), 1.0f * force, rng);
      addNoiseBurst(s, at, 0.001f, 0.02f, Biquad::bandpass(950.0f * k, 2.0f), 0.6f * force, rng);
      addThump(s, at, 130.0f * k, 80.0f, 0.015f, 0.25f * force);
      // A short gritty scuff as the sole slides.
      addNoiseBurst(s, at + 0.01f, 0.02f, 0.03f, Biquad::bandpass(5200.0f * k, 1.0f), 0.12f * force,
                    rng);
      break;
    case Surface::Wood:
      addThump(s, at, 115.0f * k, 70.0f, 0.045f * force, 0.75f * force);
      // Each triple holds a partial's frequency, ring time and level. Scaling all the frequencies
      // by k keeps their ratios, which carry the character of the material, while force sets the
      // level of the whole set.
      addModes(s, at,
               {{185 * k, 0.06f, 0.5f},
                {410 * k, 0.04f, 0.4f},
                {730 * k, 0.03f, 0.25f},
                {1150 * k, 0.02f, 0.15f}},
               force, rng, 0.03f);
      addNoiseBurst(s, at, 0.001f, 0.01f, Biquad::bandpass(1300.0f * k, 1.0f), 0.4f * force, rng);
      break;
    case Surface::Metal:
      addNoiseBurst(s, at, 0.0004f, 0.004f, Biquad::bandpass(4200.0f * k, 1.0f), 0.8f * force, rng);
      // A hollow duct or grating: inharmonic partials that ring on.
      addModes(s, at,
               {{420 * k, 0.25f, 0.45f},
                {1130 * k, 0.18f, 0.35f},
                {1985 * k, 0.12f, 0.3f},
                {2870 * k, 0.09f, 0.25f},
                {3910 * k, 0.06f, 0.15f}},
               force, rng, 0.02f);
      addThump(s, at, 95.0f * k, 70.0f, 0.06f, 0.3f * force);
      break;
    case Surface::Water: {
      // The splash: a band of noise sweeping up as the foot breaks the surface.
      size_t first = Sound::indexOf(at);
      // Gets its first tuning at n = 0, before any sample passes through. It lives outside the
      // loop because the filter must keep its state from sample to sample.
      Biquad bp;
      for (size_t n = 0; n < Sound::indexOf(0.35f) && first + n < s.size(); ++n) {
        float t = Sound::timeOf(n);
        // Retunes once every 32 samples. With k at 1 the centre starts at 600 Hz, is near 2117 Hz
        // after 0.06 s and levels off towards 3000 Hz.
        if (n % 32 == 0)
          bp.setBandpass((600.0f + 2400.0f * (1.0f - std::exp(-t / 0.06f))) * k, 1.2f);
        s[first + n] +=
            0.9f * force * attackDecay(t, 0.012f, 0.07f * force) * bp.process(rng.bipolar());
      }
      addNoiseBurst(s, at, 0.03f, 0.1f * force, Biquad::lowpass(420.0f, 0.8f), 0.9f * force, rng);
      int bubbles = 4 + rng.below(5);
      for (int b = 0; b < bubbles; ++b)
        addBubble(s, at + rng.range(0.02f, 0.25f), rng.range(550.0f, 1500.0f),
                  rng.range(0.012f, 0.03f), rng.range(0.1f, 0.3f) * force);
      break;
    }
  }
}

// Heel then toe, a few tens of milliseconds apart, with the surface's room.
Sound footstep(Surface surface, int variant) {
  Rng rng(std::string("step_") + surfaceName(surface) + std::to_string(variant));
  // Metal gets the longer buffer for its ringing partials. The toe starts no later than 0.09 s,
  // which leaves at least 0.41 s of tail on the other surfaces.
  Sound s(surface == Surface::Metal ? 0.7f : 0.5f);
  footContact(s, surface, 0.01f, rng.range(0.9f, 1.1f), rng);
  footContact(s, surface, 0.01f + rng.range(0.04f, 0.08f), rng.range(0.4f, 0.6f), rng);
  // The room goes on after both contacts so that it covers the pair, and before finish so that the
  // final fade and level take in its tail. Dirt, wood and water stay dry.
  if (surface == Surface::Metal) Reverb(0.5f, 0.3f, 0.8f).apply(s, 0.25f);
  if (surface == Surface::Stone) Reverb(0.7f, 0.4f, 0.75f).apply(s, 0.15f);
  s.finish(0.03f, 0.8f);
  return s;
}

Sound landing(Surface surface) {
  Rng rng(std::string("land_") + surfaceName(surface));
  Sound s(1.0f);
  // The body's weight first, then both feet, then clothes settling.
  addThump(s, 0.0f, 75.0f, 38.0f, 0.09f, 1.0f);
  footContact(s, surface, 0.005f, 1.8f, rng);
  // The second foot follows 17 ms after the first, closer than the 40 to 80 ms between heel and
  // toe in a footstep, so the two merge into one heavy impact.
  footContact(s, surface, 0.022f, 1.4f, rng);
  addNoiseBurst(s, 0.03f, 0.02f, 0.06f, Biquad::bandpass(2800.0f, 0.8f), 0.12f, rng);
  if (surface == Surface::Metal)
    Reverb(0.6f, 0.3f, 0.82f).apply(s, 0.3f);
  else
    Reverb(0.8f, 0.5f, 0.7f).apply(s, 0.12f);
  s.finish(0.1f, 0.89f);
  return s;
}

// Stick-slip friction in the hinge: an irregular pulse train through the door's resonances.
Sound doorCreak() {
  Rng rng("door_creak");
  const float length = 1.9f;
  Sound src(length);
  OnePole drift(3.0f);
  float phase = 0;
  for (size_t n = 0; n < src.size(); ++n) {
    float t = Sound::timeOf(n);
    // The sine term alone moves the rate between 70 and 230 pulses a second; the smoothed noise
    // adds a slow wander on top.
    float rate = 70.0f + 160.0f * (0.5f + 0.5f * std::sin(t * 2.1f + 0.6f)) +
                 300.0f * drift.process(rng.bipolar());
    rate *= 1.0f + 0.15f * rng.bipolar();
    phase += rate / float(Sound::kRate);
    // Carries the remainder over instead of resetting to zero, which keeps the pulse spacing true
    // to the rate: 0.998 plus a step of 0.005 fires a pulse and leaves 0.003.
    if (phase >= 1.0f) {
      phase -= 1.0f;
      src[n] = rng.range(0.6f, 1.0f);
    }
  }
  Sound s(length);
  // Built once, outside the loop, since each resonance has to ring on from one pulse into the
  // next. The weights in level match these by index.
  Biquad res[4] = {Biquad::bandpass(480, 6), Biquad::bandpass(1150, 9), Biquad::bandpass(2350, 10),
                   Biquad::bandpass(3650, 8)};
  const float level[4] = {1.0f, 0.8f, 0.5f, 0.25f};
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    float x = src[n];
    float y = 0;
    for (int k = 0; k < 4; ++k) y += res[k].process(x) * level[k];
    // The door speeds up, squeals and slows as it swings.
    float env = envelopeAHR(t, 0.15f, 1.5f, 0.35f) * (0.7f + 0.3f * std::sin(t * 5.3f));
    s[n] = y * env;
  }
  Reverb(1.0f, 0.4f, 0.8f).apply(s, 0.3f);
  s.finish(0.05f, 0.85f);
  return s;
}

Sound doorSlam() {
  Rng rng("door_close");
  Sound s(1.4f);
  addModes(s, 0.0f, {{2500, 0.015f, 0.4f}, {4100, 0.01f, 0.3f}, {6100, 0.008f, 0.2f}}, 0.6f, rng);
  // The latch strikes at 0 and the door meets its frame 20 ms later. Thump, noise and low modes
  // share that start so that they fuse into one blow.
  addThump(s, 0.02f, 95.0f, 45.0f, 0.12f, 1.0f);
  addNoiseBurst(s, 0.02f, 0.002f, 0.06f, Biquad::lowpass(1200.0f), 0.9f, rng);
  addModes(s, 0.02f, {{140, 0.2f, 0.5f}, {262, 0.15f, 0.4f}, {523, 0.1f, 0.3f}, {880, 0.06f, 0.2f}},
           0.8f, rng, 0.02f);
  // The frame and the glass pane rattle afterwards.
  for (int i = 0; i < 5; ++i)
    addModes(s, rng.range(0.1f, 0.3f), {{1800, 0.02f, 0.3f}, {3300, 0.015f, 0.2f}},
             rng.range(0.1f, 0.25f), rng, 0.1f);
  Reverb(1.3f, 0.35f, 0.85f).apply(s, 0.35f);
  s.finish(0.2f, 0.89f);
  return s;
}

// Someone tugging at a locked handle: metal clicks and wood knocks, irregular.
Sound doorRattle() {
  Rng rng("door_rattle");
  Sound s(1.0f);
  float t = 0.02f;
  // Steps of 0.09 to 0.14 s put the sixth tug at 0.72 s at the latest, so at least six are heard.
  // The seventh would fall between 0.56 and 0.86 s and is dropped from 0.8 s on, which keeps room
  // for the last one to ring.
  for (int i = 0; i < 7 && t < 0.8f; ++i) {
    float g = rng.range(0.6f, 1.0f);
    addModes(s, t, {{1800, 0.03f, 0.4f}, {3200, 0.02f, 0.3f}, {5100, 0.012f, 0.2f}}, g, rng, 0.05f);
    addThump(s, t + 0.004f, 160.0f, 110.0f, 0.02f, 0.5f * g);
    addNoiseBurst(s, t + 0.004f, 0.001f, 0.015f, Biquad::bandpass(700.0f, 1.5f), 0.5f * g, rng);
    t += rng.range(0.09f, 0.14f);
  }
  Reverb(0.7f, 0.4f, 0.75f).apply(s, 0.2f);
  s.finish(0.1f, 0.85f);
  return s;
}

Sound unlockClick() {
  Rng rng("unlock_click");
  Sound s(0.45f);
  // The key scrapes in, the cylinder clicks, the bolt slides back.
  addNoiseBurst(s, 0.0f, 0.02f, 0.02f, Biquad::bandpass(5000.0f, 1.5f), 0.15f, rng);
  addModes(s, 0.07f, {{3100, 0.02f, 0.5f}, {5300, 0.012f, 0.4f}, {7700, 0.008f, 0.3f}}, 0.9f, rng);
  addModes(s, 0.15f, {{900, 0.035f, 0.5f}, {1700, 0.025f, 0.4f}, {2600, 0.02f, 0.3f}}, 1.0f, rng);
  addThump(s, 0.15f, 220.0f, 150.0f, 0.02f, 0.4f);
  Reverb(0.5f, 0.4f, 0.7f).apply(s, 0.15f);
  s.finish(0.05f, 0.8f);
  return s;
}

Sound keyJingle() {
  Rng rng("key_pickup");
  Sound s(0.9f);
  for (int i = 0; i < 14; ++i) {
    // Multiplying two draws crowds the rings towards the start; the latest possible one is at 0.01
    // + 0.4 = 0.41 s.
    float t = 0.01f + rng.range(0, 0.4f) * rng.range(0.3f, 1.0f);
    // The upper partials are fixed multiples of f, so the keys differ in pitch but sound like the
    // same metal. The highest is about 3600 * 5.18 = 18648 Hz; a higher range must keep it below
    // half of Sound::kRate.
    float f = rng.range(2100, 3600);
    addModes(s, t,
             {{f, rng.range(0.05f, 0.15f), 0.5f},
              {f * 2.71f, rng.range(0.04f, 0.1f), 0.35f},
              {f * 5.18f, rng.range(0.03f, 0.07f), 0.2f}},
             rng.range(0.3f, 1.0f), rng, 0.01f);
  }
  Biquad hp = Biquad::highpass(900.0f);
  hp.process(s);
  s.fadeOut(0.1f);
  // Comes last because the filter and the fade both change the peak.
  s.normalize(0.8f);
  return s;
}

Sound drawerSlide() {
  Rng rng("drawer_slide");
  Sound s(1.3f);
  Biquad body = Biquad::bandpass(420.0f, 1.4f), grit = Biquad::bandpass(2400.0f, 1.0f);
  for (size_t n = 0; n < s.size(); ++n) {
    float t = Sound::timeOf(n);
    // Speeds up then slows to the stop; the runner's wheels tick at a rate set by the speed.
    float speed = std::sin(std::clamp(t / 0.95f, 0.0f, 1.0f) * kPi);
    // The tick rate is the slope of the phase 8t + 14t * t, which is 8 + 28t: 8 a second at the
    // start and about 35 at 0.95 s. The factor moves between 0.2 and 1, so a tick dips the noise
    // without cutting it.
    float tick = 0.6f + 0.4f * std::sin(kTwoPi * (8.0f * t + 14.0f * t * t));
    float w = rng.bipolar();
    // Assigns rather than adds, so this loop must run before the clicks and the stop are mixed in.
    // From 0.95 s on speed is held at about zero, which silences the noise just ahead of the stop
    // at 0.96 s.
    s[n] = (body.process(w) * 0.9f + grit.process(w) * 0.25f) * speed * tick;
  }
  for (int i = 0; i < 6; ++i)
    addModes(s, rng.range(0.2f, 0.9f), {{rng.range(1400, 3000), 0.02f, 0.3f}},
             rng.range(0.05f, 0.15f), rng);
  addThump(s, 0.96f, 130.0f, 90.0f, 0.05f, 0.8f);
  addModes(s, 0.96f, {{220, 0.08f, 0.4f}, {480, 0.05f, 0.3f}, {910, 0.03f, 0.2f}}, 0.7f, rng);
  Reverb(0.7f, 0.4f, 0.75f).apply(s, 0.15f);
  s.finish(0.1f, 0.85f);
  return s;
}

Sound glassBreak() {
  Rng rng("glass_break");
  Sound s(1.6f);
  addNoiseBurst(s, 0.0f, 0.0005f, 0.03f, Biquad::highpass(2500.0f), 1.0f, rng);
  addThump(s, 0.0f, 300.0f, 180.0f, 0.02f, 0.3f);
  // Shards: many small bright pieces ringing and landing over the next second.
  for (int i = 0; i < 70; ++i) {
    // As with the keys, the product packs the shards into the first moments, with stragglers up to
    // 1 s; the 1.6 s buffer leaves those time to ring.
    float t = rng.range(0.0f, 1.0f) * rng.range(0.2f, 1.0f);
    float f = rng.range(2500, 8000);
    // Later shards are quieter: the factor falls from 1 at t = 0 to 0.4 at t = 1.
    addModes(s, t, {{f, rng.range(0.01f, 0.06f), 0.5f}, {f * 1.63f, rng.range(0.01f, 0.04f), 0.3f}},
             rng.range(0.1f, 0.6f) * (1.0f - t * 0.6f), rng);
  }
  addCrackle(s, 0.0f, 0.5f, 160.0f, 6000.0f, 1.0f, 0.3f, rng);
  Reverb(0.9f, 0.3f, 0.8f).apply(s, 0.25f);
  s.finish(0.2f, 0.85f);
  return s;
}

Sound woodBreak() {
  Rng rng("wood_break");
  Sound s(1.1f);
  addNoiseBurst(s, 0.0f, 0.0005f, 0.015f, Biquad::bandpass(1800.0f, 0.8f), 1.0f, rng);
  addModes(s, 0.0f, {{260, 0.06f, 0.5f}, {590, 0.04f, 0.4f}, {1240, 0.03f, 0.3f}}, 0.8f, rng,
           0.05f);
  addThump(s, 0.0f, 120.0f, 60.0f, 0.06f, 0.7f);
  // Fibres tearing: a dense run of splinter clicks thinning out.
  addCrackle(s, 0.01f, 0.12f, 600.0f, 2200.0f, 1.3f, 0.5f, rng, 0.003f);
  addCrackle(s, 0.1f, 0.35f, 120.0f, 1500.0f, 1.3f, 0.35f, rng, 0.004f);
  // Pieces hitting the floor.
  for (int i = 0; i < 4; ++i) {
    // Thump and mode share t, so each piece lands as one knock.
    float t = rng.range(0.35f, 0.8f);
    addThump(s, t, 150.0f, 100.0f, 0.02f, rng.range(0.15f, 0.3f));
    addModes(s, t, {{rng.range(500, 900), 0.03f, 0.3f}}, 0.3f, rng);
  }
  Reverb(0.9f, 0.45f, 0.8f).apply(s, 0.25f);
  s.finish(0.15f, 0.89f);
  return s;
}

// A pipe or locker door struck hard: a bar's inharmonic series, long ring.
Sound metalHit() {
  Rng rng("metal_hit");
  Sound s(1.8f);
  // The partials are multiples of f, so changing it moves the pitch and keeps the timbre. The
  // extra one at 1.07 lies about 22 Hz above the fundamental, and the two beat against each other
  // as they ring.
  const float f = 310.0f;
  addNoiseBurst(s, 0.0f, 0.0003f, 0.006f, Biquad::highpass(2000.0f), 0.8f, rng);
  addModes(s, 0.0f,
           {{f, 0.6f, 0.5f},
            {f * 2.76f, 0.45f, 0.45f},
            {f * 5.40f, 0.3f, 0.35f},
            {f * 8.93f, 0.2f, 0.25f},
            {f * 13.34f, 0.12f, 0.15f},
            {f * 1.07f, 0.5f, 0.3f}},
           1.0f, rng);
  Reverb(1.0f, 0.3f, 0.82f).apply(s, 0.3f);
  s.finish(0.2f, 0.85f);
  return s;
}

}  // namespace

// Appends 34 assets: five surfaces with four steps and a landing each, then nine single sounds.
// Nothing is rendered here; each entry stores a function that builds its sound when called.
void addFoleySounds(std::vector<Asset>& out) {
  auto add = [&](const std::string& name, const std::string& description,
                 std::function<Sound()> make) {
    out.push_back({"sounds/" + name + ".wav", "sound", description, {}, std::move(make)});
  };
  const Surface surfaces[] = {Surface::Dirt, Surface::Metal, Surface::Wood, Surface::Stone,
                              Surface::Water};
  for (Surface surface : surfaces) {
    std::string name = surfaceName(surface);
    // The functions capture surface and v by value because they can be called after these loop
    // variables are gone.
    for (int v = 1; v <= 4; ++v)
      add("step_" + name + "_" + std::to_string(v),
          "Footstep on " + name + ", variant " + std::to_string(v),
          [surface, v] { return footstep(surface, v); });
    add("land_" + name, "Landing from a jump or fall on " + name,
        [surface] { return landing(surface); });
  }
  add("door_creak", "Door swinging open on a creaking hinge", doorCreak);
  add("door_close", "Door slammed shut, latch and frame rattle", doorSlam);
  add("door_rattle", "Handle of a locked door being rattled", doorRattle);
  add("unlock_click", "Key turning in a lock: click and bolt", unlockClick);
  add("key_pickup", "Bunch of keys picked up, jingling", keyJingle);
  add("drawer_slide", "Wooden drawer pulled open on runners, with a stop", drawerSlide);
  add("glass_break", "Window pane shattering into shards", glassBreak);
  add("wood_break", "Wooden board cracking and splintering", woodBreak);
  add("metal_hit", "Heavy metal clang ringing out", metalHit);
}

}  // namespace ah::contentgen
