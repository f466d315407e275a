/*
 * Loads tiny scenes from JSON text and checks lights, night vision and the glitch effect frame by
 * frame. Random patterns are tested exactly: either a second generator with the same seed repeats
 * the component's draws in the same order, or the noise is computed again from the row the
 * component picked. The switching components are driven through enabling and activation, and their
 * effects are read straight after the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/story/Glitch.h"
#include "game/story/LightAnimation.h"
#include "game/story/intensitylight.h"
#include "game/story/nightvision.h"
#include "game/story/thunder.h"
#include "kits/imagefx/GlitchEffect.h"
#include "kits/imagefx/NoiseEffect.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

constexpr float kFrame = 0.01f;

// One light with three children in a world of seed 7. The extra fields are pasted right after the
// type, so they must be empty or begin with a comma. The grey start colour matches none of the
// flicker colours, so the first change shows.
struct Lamp {
  TestWorld w{kFrame, 7};
  GameObject* lamp = nullptr;
  Light* light = nullptr;
  // Uses EXPECT because a fatal ASSERT returns from the function, which a constructor does not
  // allow.
  explicit Lamp(const std::string& fields) {
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Lamp", "components": [
        {"type": "Light", "color": [0.3, 0.3, 0.3, 1]}, {"type": "intensitylight")" + fields + R"(}],
        "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}]})"))
        << w.lastError();
    lamp = w->find("Lamp");
    light = lamp->getComponent<Light>();
  }
  bool child(int i) const { return lamp->transform().child(i)->gameObject().activeSelf(); }
};

// The first frame turns the two children off, and each half second flips them: off at 0.01, on at
// 0.51, off at 1.01.
TEST(intensitylight, SteadyBlinkSwitchesTheFirstTwoChildrenEveryHalfSecond) {
  Lamp l(R"(, "normal": true)");
  l.w.frame();
  EXPECT_FALSE(l.child(0));
  EXPECT_FALSE(l.child(1));
  EXPECT_TRUE(l.child(2)) << "only children 0 and 1 blink";
  l.w.runFor(0.5);
  EXPECT_TRUE(l.child(0));
  EXPECT_TRUE(l.child(1));
  l.w.runFor(0.5);
  EXPECT_FALSE(l.child(0));
  EXPECT_TRUE(l.light->enabled()) << "the steady blink leaves the light alone";
}

TEST(intensitylight, PoliceWinsOverNormalAndWaitsHalfASecondToASecond) {
  Lamp l(R"(, "police": true, "normal": true)");
  // Has the world's seed, so it yields the component's waits as long as both draw in the same
  // order with the same ranges.
  Random predict(7);
  l.w.frame();
  EXPECT_FALSE(l.light->enabled());
  EXPECT_TRUE(l.child(0)) << "the police pattern leaves the children alone";
  const float off = predict.range(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(l.lamp->getComponent<intensitylight>()->random, off);
  // Stops two frames before the wait ends; the three frames that follow carry it one frame past.
  // The switch is pinned without relying on exact float sums.
  l.w.runFor(off - 2 * kFrame);
  EXPECT_FALSE(l.light->enabled());
  l.w.runFor(3 * kFrame);
  EXPECT_TRUE(l.light->enabled());
  // Each wait is drawn when the light switches, so a new value is due only now that it is on.
  const float on = predict.range(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(l.lamp->getComponent<intensitylight>()->random, on);
}

// Maps a draw to the colour it must give; upper bounds are exclusive. A draw of 0.55 is red, and
// 0.95 falls past the last band and keeps the previous colour.
Color bandColour(float r, Color previous) {
  if (r < 0.2f) return {0, 1, 0, 1};
  if (r < 0.4f) return {1, 0.9216f, 0.0157f, 1};
  if (r < 0.7f) return {1, 0, 0, 1};
  if (r < 0.9f) return {0, 0, 1, 1};
  return previous;
}

TEST(intensitylight, FlickerTakesTheColourOfEachDrawsBand) {
  Lamp l("");
  Random predict(7);
  Color expected{0.3f, 0.3f, 0.3f, 1};
  bool lit = true;
  int cycles = 0, changes = 0;
  while (cycles < 30) {
    l.w.frame();
    const bool now = l.light->enabled();
    // Only the change from lit to dark starts a cycle; frames in between draw nothing, so they
    // must not advance the prediction either.
    if (lit && !now) {  // a new cycle: the light went off and took a colour from its first draw
      const float r1 = predict.range(0.0f, 1.0f);
      const Color next = bandColour(r1, expected);
      changes += next.r != expected.r || next.g != expected.g || next.b != expected.b;
      expected = next;
      EXPECT_FLOAT_EQ(l.light->color.r, expected.r) << "cycle " << cycles << " draw " << r1;
      EXPECT_FLOAT_EQ(l.light->color.g, expected.g) << "cycle " << cycles << " draw " << r1;
      EXPECT_FLOAT_EQ(l.light->color.b, expected.b) << "cycle " << cycles << " draw " << r1;
      ++cycles;
    } else if (!lit && now) {
      // The value is not needed, but it has to be drawn: skipping it would shift all later
      // predictions by one.
      predict.range(0.0f, 1.0f);  // the wait while lit
    }
    lit = now;
  }
  // Guards against a run in which the colour hardly ever changes and the checks above would prove
  // little.
  EXPECT_GT(changes, 3);
}

// The default range ends at 0.5, under the flash threshold, so a flash is put out in the frame
// that lights it. 2600 frames of 0.05 make 130 seconds, past the marks at 60 and 120.
TEST(thunder, DefaultIntensitiesNeverFlash) {
  TestWorld w(0.05f);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Sky", "components": [{"type": "Light"}, {"type": "thunder"}]}]})"));
  Light* light = w->find("Sky")->getComponent<Light>();
  for (int i = 0; i < 2600; ++i) {  // past two flashes
    w.frame();
    ASSERT_FALSE(light->enabled()) << "frame " << i;
    ASSERT_GE(light->intensity, 0.25f);
    ASSERT_LE(light->intensity, 0.5f);
  }
}

TEST(thunder, FlashesEveryMinuteUntilTheNoiseFirstDropsBelowTheThreshold) {
  TestWorld w(0.05f);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Sky", "components": [{"type": "Light"},
      {"type": "thunder", "minIntensity": 0, "maxIntensity": 20}]}]})"));
  Light* light = w->find("Sky")->getComponent<Light>();
  w.frame();
  // The component picks one row of the noise and moves along it with time; knowing the row is
  // enough to work out each frame's intensity.
  const float row = w->find("Sky")->getComponent<thunder>()->random;
  EXPECT_GE(row, 0.0f);
  EXPECT_LE(row, 65535.0f);
  const double started = Time::time();  // the minute counts from the first frame
  int flashes = 0;
  bool dark = !light->enabled();
  while (Time::time() < 200.0) {
    w.frame();
    // The first frame past a minute has a remainder under one 0.05 step: 60.02 seconds gives 0.02
    // and counts, 60.07 gives 0.07 and does not. The 1e-6 keeps out a frame a full step late, and
    // the one second minimum keeps out the start.
    const double sinceMinute = std::fmod(Time::time() - started, 60.0);
    const bool onTheMinute = Time::time() - started > 1.0 && sinceMinute < 0.05 - 1e-6;
    const float expected = 20.0f * std::clamp(perlinNoise(row, static_cast<float>(Time::time())), 0.0f, 1.0f);
    ASSERT_FLOAT_EQ(light->intensity, expected);
    if (onTheMinute) {
      // The minute switches the light on, but the same frame's intensity may put it out again, so
      // a minute can pass without a visible flash.
      EXPECT_EQ(light->enabled(), expected >= thunder::kFlashThreshold) << "lit again on the minute";
      flashes += light->enabled();
    } else if (dark) {
      ASSERT_FALSE(light->enabled()) << "once dark it waits for the next minute, at " << Time::time();
    }
    if (light->enabled()) {
      ASSERT_GE(light->intensity, thunder::kFlashThreshold);
    }
    dark = !light->enabled();
  }
  EXPECT_GE(flashes, 1) << "three minutes, and no flash";
}

TEST(nightvision, EachEnablingTogglesFlashlightNoiseClickAndAmbient) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Torch"}, {"name": "Cam", "components": [{"type": "NoiseEffect", "enabled": false}]},
      {"name": "Click", "active": false},
      {"name": "NV", "components": [{"type": "nightvision", "enabled": false, "flashlight": "Torch", "noise": "Cam", "noiseclick": "Click"}]}]})"))
      << w.lastError();
  nightvision* nv = w->find("NV")->getComponent<nightvision>();
  auto* effect = w->find("Cam")->getComponent<NoiseEffect>();
  w.frame();
  for (bool on : {true, false, true}) {
    // Enabling acts as a button: the toggle and the switching off both happen inside this call, so
    // no frame is needed and the next enabling toggles back.
    nv->setEnabled(true);
    EXPECT_FALSE(nv->enabled()) << "it switches itself off again";
    EXPECT_EQ(w->find("Torch")->activeSelf(), !on);
    EXPECT_EQ(effect->enabled(), on);
    EXPECT_EQ(w->find("Click")->activeSelf(), on);
    EXPECT_EQ(RenderSettings::ambientLight().g, on ? 1.0f : 0.0f);
    EXPECT_EQ(RenderSettings::ambientLight().r, 0.0f);
  }
}

TEST(nightvision, WithoutAFlashlightOnlySwitchesItselfOff) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"settings": {"render": {"ambientLight": [0.2, 0.2, 0.2]}}, "objects": [
      {"name": "NV", "components": [{"type": "nightvision"}]}]})"))
      << w.lastError();
  w.frame();
  EXPECT_FALSE(w->find("NV")->getComponent<nightvision>()->enabled());
  // The scene's ambient light survives, so the toggle is skipped as a whole, not just its
  // flashlight part.
  EXPECT_FLOAT_EQ(RenderSettings::ambientLight().r, 0.2f);
}

TEST(Glitch, EffectAndHissFollowTheObject) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Cam", "components": [{"type": "GlitchEffect", "enabled": false}]},
      {"name": "Hiss", "components": [{"type": "AudioSource", "playOnAwake": false, "volume": 0}]},
      {"name": "G", "active": false, "components": [{"type": "Glitch", "glitchobject": "Cam", "glitchsound": "Hiss"}]}]})"))
      << w.lastError();
  auto* effect = w->find("Cam")->getComponent<GlitchEffect>();
  auto* hiss = w->find("Hiss")->getComponent<AudioSource>();
  GameObject* g = w->find("G");
  w.frame();
  EXPECT_FALSE(effect->enabled());
  g->setActive(true);
  EXPECT_TRUE(effect->enabled());
  EXPECT_FLOAT_EQ(hiss->volume(), 0.5f);
  g->setActive(false);
  EXPECT_FALSE(effect->enabled());
  EXPECT_FLOAT_EQ(hiss->volume(), 0.0f);
  // The effect's object gone first (a scene unloading): switching off touches nothing.
  g->setActive(true);
  w->destroyImmediate(*w->find("Cam"));
  g->setActive(false);
  // Stays at 0.5 instead of falling to 0: with the effect gone, the sound is not turned down
  // either.
  EXPECT_FLOAT_EQ(hiss->volume(), 0.5f);
}

}  // namespace
}  // namespace ah::test

namespace ah::test {
namespace {

TEST(LightAnimation, BreathesWithinItsShareOnlyWithALight) {
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Lamp", "components": [{"type": "Light", "intensity": 3}, {"type": "LightAnimation", "light": "Lamp"}]},
      {"name": "Loose", "components": [{"type": "Light", "intensity": 3}, {"type": "LightAnimation"}]}]})"))
      << w.lastError();
  Light* lamp = w->find("Lamp")->getComponent<Light>();
  // Has a light on its own object but no link to it, so the animation must not fall back on that
  // one.
  Light* loose = w->find("Loose")->getComponent<Light>();
  float low = 3, high = 0;
  for (int i = 0; i < 300; ++i) {
    w.frame();
    low = std::min(low, lamp->intensity);
    high = std::max(high, lamp->intensity);
    ASSERT_FLOAT_EQ(loose->intensity, 3.0f) << "an unlinked animation drives nothing";
  }
  // The intensity may fall to 80 percent of its starting value and never rise above it: 3 x 0.8 =
  // 2.4 up to 3, with a little room for rounding.
  EXPECT_GE(low, 3.0f * 0.8f - 1e-4f);
  EXPECT_LE(high, 3.0f + 1e-4f);
  // Without this a light stuck at 3 would pass both bounds.
  EXPECT_GT(high - low, 0.05f) << "it moves";
}

}  // namespace
}  // namespace ah::test
