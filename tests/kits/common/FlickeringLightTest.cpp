/*
 * Checks how a flickering lamp behaves frame by frame. The worlds are built from JSON scenes,
 * stepped at 60 frames a second and seeded, so the random bursts can be replayed and their lengths
 * counted in frames. One test judges the timing from a text trace of lit and dark frames; the
 * others step the world and compare the light, shade and buzz with the component's lit state, also
 * across disabling and enabling it.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "kits/common/FlickeringLight.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// A humming lamp: shade (emissive), bulb (point light), buzz on the lamp itself.
constexpr const char* kLampScene = R"({"objects": [
  {"name": "Lamp", "components": [
    {"type": "AudioSource", "clip": "sounds/lamp_buzz.wav", "loop": true, "volume": 0.5},
    {"type": "FlickeringLight", "light": "./Bulb", "lamp": "./Shade", "buzz": ".",
     "minOnSeconds": 0.5, "maxOnSeconds": 2, "minOffSeconds": 0.05, "maxOffSeconds": 0.2,
     "maxFlickers": 3, "offIntensity": 0, "buzzOffVolume": 0.2}],
   "children": [
    {"name": "Shade", "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["lamp_glow"]}]},
    {"name": "Bulb", "components": [{"type": "Light", "intensity": 3}]}]}]})";

// One character a frame: '#' lit, '.' out.
std::string flickerTrace(uint64_t seed, int frames) {
  // A fresh world for each call, so the trace depends on the seed and not on an earlier run.
  TestWorld w(1.0f / 60.0f, seed);
  EXPECT_TRUE(w.loadSceneText(kLampScene)) << w.lastError();
  auto* flicker = w->find("Lamp")->getComponent<FlickeringLight>();
  std::string trace;
  for (int i = 0; i < frames; ++i) {
    w.frame();
    trace += flicker->isLit() ? '#' : '.';
  }
  return trace;
}

TEST(FlickeringLight, DropsOutInSeededBurstsWithinItsIntervals) {
  const std::string a = flickerTrace(7, 1200);
  EXPECT_EQ(a, flickerTrace(7, 1200)) << "the same seed flickers the same way";
  EXPECT_NE(a, flickerTrace(8, 1200));

  // Every dark stretch lasts one drop-out (0.05..0.2 s, 3..12 frames, give or take a frame).
  // Lit stretches are either a recovery inside a burst or a rest of at least 0.5 s.
  int darkRuns = 0, longRests = 0;
  // Walks the trace one run at a time: j stops at the first character that differs, so "##..#"
  // gives runs of 2, 2 and 1.
  for (size_t i = 0; i < a.size();) {
    size_t j = i;
    while (j < a.size() && a[j] == a[i]) ++j;
    const size_t run = j - i;
    // The first and last runs may be cut short by the ends of the trace, so their lengths prove
    // nothing.
    const bool edge = i == 0 || j == a.size();
    if (!edge && a[i] == '.') {
      ++darkRuns;
      EXPECT_GE(run, 2u) << "at frame " << i;
      EXPECT_LE(run, 13u) << "at frame " << i;
    }
    if (!edge && a[i] == '#') {
      // A rest takes at least 30 frames, 29 with a frame of tolerance, so a lit run of 14 to 28
      // frames would be neither a recovery nor a rest.
      EXPECT_TRUE(run <= 13u || run >= 29u) << "lit for " << run << " frames at " << i;
      if (run >= 29u) ++longRests;
    }
    i = j;
  }
  // 20 s of rests of 0.5..2 s: a dozen or so bursts.
  EXPECT_GE(longRests, 6);
  EXPECT_GT(darkRuns, longRests);
}

TEST(FlickeringLight, LightShadeAndHumFollowTheFlicker) {
  TestWorld w(1.0f / 60.0f, 3);
  ASSERT_TRUE(w.loadSceneText(kLampScene)) << w.lastError();
  auto* flicker = w->find("Lamp")->getComponent<FlickeringLight>();
  auto* light = w->find("Bulb")->getComponent<Light>();
  auto* shade = w->find("Shade")->getComponent<MeshRenderer>();
  auto* buzz = w->find("Lamp")->getComponent<AudioSource>();
  // Read before the first frame, as the undimmed glow to compare with later. The check below makes
  // sure that falling to zero is a real change.
  const Color glow = shade->sharedMaterial()->getColor("_EmissionColor");
  ASSERT_GT(glow.r, 0.5f);

  bool sawOut = false, sawBackOn = false;
  // Ten seconds at most, against rests of up to 2 s. The loop ends at the first lit frame after a
  // drop-out, when both states have been checked.
  for (int i = 0; i < 600 && !(sawOut && sawBackOn); ++i) {
    w.frame();
    if (!flicker->isLit()) {
      sawOut = true;
      EXPECT_FALSE(light->enabled());
      // buzzOffVolume scales the volume set in the scene: 0.5 * 0.2 = 0.1.
      EXPECT_FLOAT_EQ(buzz->volume(), 0.1f);
      EXPECT_FLOAT_EQ(shade->material()->getColor("_EmissionColor").r, 0.0f);
    } else if (sawOut) {
      sawBackOn = true;
      EXPECT_TRUE(light->enabled());
      EXPECT_FLOAT_EQ(light->intensity, 3.0f);
      EXPECT_FLOAT_EQ(buzz->volume(), 0.5f);
      EXPECT_EQ(shade->material()->getColor("_EmissionColor"), glow);
    }
  }
  EXPECT_TRUE(sawOut && sawBackOn);
  // The shade's own copy changed; the shared lamp material still glows for other lamps.
  std::string error;
  EXPECT_EQ(Material::loadAsset("lamp_glow", error)->getColor("_EmissionColor"), glow);
}

TEST(FlickeringLight, DimsInsteadOfGoingOutAndRelightsWhenDisabled) {
  TestWorld w(1.0f / 60.0f, 5);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Lamp", "components": [
    {"type": "Light", "intensity": 2},
    {"type": "FlickeringLight", "minOnSeconds": 0.1, "maxOnSeconds": 0.2, "minOffSeconds": 0.5,
     "maxOffSeconds": 0.6, "offIntensity": 0.25}]}]})"))
      << w.lastError();
  auto* flicker = w->find("Lamp")->getComponent<FlickeringLight>();
  auto* light = w->find("Lamp")->getComponent<Light>();
  // The lamp goes out after 0.1 to 0.2 s and stays out for at least 0.5 s, so 0.3 s falls inside
  // the first drop-out whatever the seed.
  w.runFor(0.3);
  ASSERT_FALSE(flicker->isLit());
  // With offIntensity above zero the light stays enabled and is dimmed to 2 * 0.25 = 0.5.
  EXPECT_TRUE(light->enabled());
  EXPECT_FLOAT_EQ(light->intensity, 0.5f);

  flicker->setEnabled(false);
  // No frame is stepped in between, so disabling must itself bring back the full intensity.
  EXPECT_TRUE(flicker->isLit());
  EXPECT_FLOAT_EQ(light->intensity, 2.0f);
  const int outs = flicker->dropOuts();
  w.runFor(3.0);
  EXPECT_EQ(flicker->dropOuts(), outs) << "a disabled lamp stays lit";

  flicker->setEnabled(true);
  w.runFor(3.0);
  EXPECT_GT(flicker->dropOuts(), outs);
}

}  // namespace
}  // namespace ah::test
