/*
 * Checks the captions that stand in for sounds: which line appears, with which direction arrow, in
 * which language and for how long. Each test builds a small scene of sound sources around a
 * listener, sounds one of them, runs a frame and reads back the list held by the Captions system.
 * Language, positions and the captions setting are changed before the sound starts, because the
 * test judges the lines which that sound brings up.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/flow/CaptionSource.h"
#include "game/flow/Captions.h"
#include "game/flow/GameSettings.h"
#include "game/story/bigbrother.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// A listener looking along +Z, the monster's steps and a door, and Bob with his voice.
struct Heard {
  // Declared before the world, so it is built first and destroyed last: members are destroyed in
  // reverse order.
  ScopedPrefs store;
  TestWorld w;
  AudioSource* steps = nullptr;
  Heard() {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Ears", "components": [{"type": "AudioListener"}]},
      {"name": "Monster", "position": [6, 0, 0], "components": [{"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
         {"type": "CaptionSource", "caption": "monsterSteps", "range": 12}]},
      {"name": "Door", "position": [0, 0, -5], "components": [{"type": "AudioSource", "playOnAwake": false}, {"type": "CaptionSource", "caption": "door"}]},
      {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Bob", "position": [-3, 0, 2], "components": [{"type": "AudioSource", "playOnAwake": false},
         {"type": "bigbrother", "textbigbrother": "Caption", "voice": "Bob"}]}]})"))
        << w.lastError();
    steps = w->find("Monster")->getComponent<AudioSource>();
    w.frame();
  }
  void play(const char* name) {
    w->find(name)->getComponent<AudioSource>()->playOneShot(AudioClip::fromSamples("s", std::vector<int16_t>(800, 900), 1, 8000));
    w.frame();
  }
  std::vector<std::string> shown() { return w->system<Captions>().shown(); }
};

// The arrow follows the larger offset: the monster at +X expects right, the door at -Z expects
// down, and Bob at (-3, 0, 2) is further left than ahead, so he expects left.
TEST(Captions, SoundsNearbyAndBobsLinesInThePlayersLanguageWithTheirDirection) {
  const struct {
    const char* language;
    const char* steps;
    const char* door;
    const char* bob;
  } cases[] = {{"en", "→ [heavy footsteps]", "↓ [a door creaks]", "← Bob: I'm waiting"},
               {"de", "→ [schwere Schritte]", "↓ [eine Tür knarrt]", "← Bob: Ich warte"}};
  for (const auto& c : cases) {
    SystemServices::setLanguageOverride(c.language);
    Heard h;
    h.play("Monster");
    h.play("Door");
    h.w->find("Bob")->getComponent<bigbrother>()->bigwait();
    h.w.frame();
    const auto lines = h.shown();
    ASSERT_EQ(lines.size(), 3u) << c.language;
    EXPECT_EQ(lines[0], c.steps);
    EXPECT_EQ(lines[1], c.door);
    EXPECT_EQ(lines[2], c.bob);
    SystemServices::clearLanguageOverride();
  }
}

TEST(Captions, OutOfRangeTooSoonOrSwitchedOffNothingShows) {
  Heard h;
  // 30 units out, against a range of 12. The later place (3, 0, 3) is about 4.2 units away, well
  // inside it.
  h.w->find("Monster")->transform().setPosition({30, 0, 0});
  h.play("Monster");
  EXPECT_TRUE(h.shown().empty()) << "beyond its range";
  h.w->find("Monster")->transform().setPosition({3, 0, 3});
  h.play("Monster");
  ASSERT_EQ(h.shown().size(), 1u);
  h.w.runFor(1.0);
  h.play("Monster");  // steps every second: one caption kept up, not a list of them
  EXPECT_EQ(h.shown().size(), 1u);
  // Counted from the second play, which kept the caption up, so the whole display time has to pass
  // again before the list is empty.
  h.w.runFor(Captions::kSeconds + 0.1);
  EXPECT_TRUE(h.shown().empty()) << "gone after a few seconds";
  h.w->system<GameSettings>().set(GameSettings::Setting::Captions, 0);
  h.w.runFor(5.0);
  h.play("Monster");
  EXPECT_TRUE(h.shown().empty()) << "captions off";
}

}  // namespace
}  // namespace ah::test
