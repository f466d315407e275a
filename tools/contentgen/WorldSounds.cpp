// The house's small mechanisms: keypad keys and their verdicts, drawers shutting, lockers,
// screws and keys hitting the floor.
#include <string>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

// A short square-ish beep from a cheap piezo: a fundamental with odd partials.
void addBeep(Sound& s, float at, float hz, float seconds, float gain, Rng& rng) {
  addModes(s, at, {{hz, seconds, 0.6f}, {hz * 3.0f, seconds * 0.7f, 0.2f}, {hz * 5.0f, seconds * 0.5f, 0.1f}},
           gain, rng);
}

Sound keypadPress() {
  Rng rng("keypad_press");
  Sound s(0.18f);
  // The plastic key bottoms out, then the keypad acknowledges it.
  addNoiseBurst(s, 0.0f, 0.0005f, 0.004f, Biquad::bandpass(4200.0f, 2.0f), 0.35f, rng);
  addBeep(s, 0.01f, 1850.0f, 0.05f, 0.6f, rng);
  s.finish(0.02f, 0.7f);
  return s;
}

Sound codeRight() {
  Rng rng("code_right");
  Sound s(0.9f);
  // Two rising beeps and the lock's solenoid letting go.
  addBeep(s, 0.0f, 1320.0f, 0.09f, 0.6f, rng);
  addBeep(s, 0.14f, 1760.0f, 0.12f, 0.6f, rng);
  addThump(s, 0.34f, 180.0f, 90.0f, 0.05f, 0.6f);
  addModes(s, 0.34f, {{1100, 0.04f, 0.4f}, {2300, 0.03f, 0.3f}}, 0.6f, rng);
  Reverb(0.5f, 0.5f, 0.7f).apply(s, 0.12f);
  s.finish(0.08f, 0.8f);
  return s;
}

Sound codeWrong() {
  Rng rng("code_wrong");
  Sound s(0.7f);
  // A low buzz, twice.
  for (float at : {0.0f, 0.28f}) {
    addModes(s, at, {{220, 0.16f, 0.5f}, {440, 0.14f, 0.35f}, {660, 0.12f, 0.25f}, {880, 0.1f, 0.2f}},
             0.7f, rng, 0.004f);
  }
  s.finish(0.05f, 0.8f);
  return s;
}

Sound drawerShut() {
  Rng rng("drawer_shut");
  Sound s(0.6f);
  // Runners sliding in, then the front knocking against the carcass.
  addNoiseBurst(s, 0.0f, 0.05f, 0.08f, Biquad::bandpass(1400.0f, 1.2f), 0.3f, rng);
  addThump(s, 0.17f, 150.0f, 80.0f, 0.04f, 0.8f);
  addModes(s, 0.17f, {{420, 0.05f, 0.5f}, {870, 0.035f, 0.35f}, {1650, 0.02f, 0.2f}}, 0.7f, rng);
  Reverb(0.6f, 0.5f, 0.75f).apply(s, 0.15f);
  s.finish(0.06f, 0.85f);
  return s;
}

Sound lockerShut() {
  Rng rng("locker_shut");
  Sound s(1.0f);
  // A thin steel door slamming on its frame and the latch dropping.
  addNoiseBurst(s, 0.0f, 0.0005f, 0.01f, Biquad::highpass(1500.0f), 0.5f, rng);
  addModes(s, 0.0f, {{260, 0.35f, 0.5f}, {610, 0.25f, 0.4f}, {1340, 0.15f, 0.3f}, {2900, 0.08f, 0.2f}},
           0.8f, rng, 0.01f);
  addModes(s, 0.09f, {{3400, 0.015f, 0.4f}, {5200, 0.01f, 0.3f}}, 0.5f, rng);
  Reverb(0.8f, 0.35f, 0.8f).apply(s, 0.2f);
  s.finish(0.15f, 0.85f);
  return s;
}

// Something small and hard landing on a tiled floor and bouncing.
Sound smallDrop(const std::string& name, float pitch, float bounces) {
  Rng rng(name);
  Sound s(0.8f);
  float at = 0.0f, level = 1.0f, gap = 0.12f;
  for (int i = 0; i < int(bounces); ++i) {
    addModes(s, at, {{2600 * pitch, 0.03f, 0.5f}, {4100 * pitch, 0.02f, 0.4f}, {6900 * pitch, 0.012f, 0.3f}},
             level, rng, 0.02f);
    addNoiseBurst(s, at, 0.0003f, 0.004f, Biquad::highpass(3000.0f), 0.3f * level, rng);
    at += gap;
    gap *= 0.62f;
    level *= 0.55f;
  }
  Reverb(0.7f, 0.4f, 0.75f).apply(s, 0.15f);
  s.finish(0.08f, 0.8f);
  return s;
}

}  // namespace

void addWorldSounds(std::vector<Asset>& out) {
  auto add = [&](const std::string& name, const std::string& description,
                 std::function<Sound()> make) {
    out.push_back({"sounds/" + name + ".wav", "sound", description, {}, std::move(make)});
  };
  add("keypad_press", "Keypad key pressed: a plastic click and a short beep", keypadPress);
  add("code_right", "Keypad accepts the code: two rising beeps and the lock releasing", codeRight);
  add("code_wrong", "Keypad refuses the code: a low double buzz", codeWrong);
  add("drawer_shut", "Wooden drawer pushed shut against the carcass", drawerShut);
  add("locker_shut", "Steel locker door slammed shut, latch dropping", lockerShut);
  add("screw_drop", "Small screw falling onto a tiled floor and bouncing",
      [] { return smallDrop("screw_drop", 1.4f, 4); });
  add("key_drop", "Key dropped on a tiled floor, a few bounces",
      [] { return smallDrop("key_drop", 1.0f, 3); });
}

}  // namespace ah::contentgen
