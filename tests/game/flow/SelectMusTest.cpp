/*
 * Checks that SelectMus turns the stored "MusicTrack" number into the one active object among the
 * tracks and the silence icon, and that it mutes the object named "music" for as long as its scene
 * lasts. The cycle tests build a MusicMenu, run a frame so that the stored number is applied, and
 * compare the active flags as a string. The mute tests load scenes of their own, because they need
 * a sounding object beside the selector.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "game/flow/SelectMus.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// Three tracks and the silence icon, all active as the scene author left them.
struct MusicMenu {
  // Declared before the world, so it is built first and destroyed last.
  ScopedPrefs store;
  TestWorld w;
  SelectMus* select = nullptr;
  MusicMenu() {
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Select", "components": [{"type": "SelectMus",
        "Tracks": ["Track0", "Track1", "Track2"], "noaudio": "NoAudio"}]},
      {"name": "Track0"}, {"name": "Track1"}, {"name": "Track2"}, {"name": "NoAudio"}]})"))
        << w.lastError();
    select = w->find("Select")->getComponent<SelectMus>();
  }
  // Which objects are active: tracks 0..2 then the silence icon, "x" or ".".
  std::string state() {
    std::string out;
    for (const char* n : {"Track0", "Track1", "Track2", "NoAudio"})
      out += w->find(n)->activeSelf() ? 'x' : '.';
    return out;
  }
};

TEST(SelectMus, FourPressesCycleThroughTheTracksAndSilence) {
  MusicMenu m;
  m.w.frame();
  EXPECT_EQ(m.state(), "x...") << "an empty store plays the first track";
  // With three tracks the numbers 0 to 2 are tracks and 3 is silence, so the fourth press goes
  // from 3 back to 0.
  const struct {
    int stored;
    const char* state;
  } presses[] = {{1, ".x.."}, {2, "..x."}, {3, "...x"}, {0, "x..."}};
  for (const auto& p : presses) {
    ASSERT_TRUE(invokeMethod(*m.select, "SelectTrack"));
    EXPECT_EQ(prefs().getInt("MusicTrack"), p.stored);
    EXPECT_EQ(m.state(), p.state) << "after storing " << p.stored;
  }
}

TEST(SelectMus, TheStoredChoiceIsAppliedBeforeTheFirstFrame) {
  // Everything starts active, so "xxxx" means the component left the scene alone.
  const struct {
    int stored;
    const char* state;
  } cases[] = {
      {2, "..x."}, {3, "...x"}, {-1, "xxxx"}, {7, "xxxx"}};  // unknown values touch nothing
  for (const auto& c : cases) {
    MusicMenu m;
    prefs().setInt("MusicTrack", c.stored);
    m.w.frame();
    EXPECT_EQ(m.state(), c.state) << "stored " << c.stored;
  }
}

TEST(SelectMus, APressFromAnOutOfRangeValueWrapsToTheFirstTrack) {
  MusicMenu m;
  prefs().setInt("MusicTrack", 7);
  m.w.frame();
  // 7 becomes 0 rather than 8, so one press is enough to recover from a bad value.
  m.select->SelectTrack();
  EXPECT_EQ(prefs().getInt("MusicTrack"), 0);
  EXPECT_EQ(m.state(), "x...");
}

TEST(SelectMus, HoldsTheMenuMusicQuietUntilItsSceneGoes) {
  ScopedPrefs store;
  TestWorld w;
  StubContent stubs{"Levels"};
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "music", "components": [{"type": "AudioSource"}]},
    {"name": "Select", "components": [{"type": "SelectMus", "Tracks": ["Track0"]}]}, {"name": "Track0"}]})"))
      << w.lastError();
  GameObject* music = w->find("music");
  // Without this the object would go with the old scene, and source would dangle when it is read
  // after the load.
  music->keepAcrossLoads();
  auto* source = music->getComponent<AudioSource>();
  w.frame();
  EXPECT_TRUE(source->mute());
  w->loadScene("Levels");
  w.frame();
  ASSERT_EQ(w->find("Select"), nullptr);
  EXPECT_FALSE(source->mute()) << "the next scene hears the menu music again";
}

TEST(SelectMus, LeavesAMenuMusicMutedElsewhereAsItWas) {
  ScopedPrefs store;
  TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "music", "components": [{"type": "AudioSource", "mute": true}]},
    {"name": "Select", "components": [{"type": "SelectMus"}]}]})"))
      << w.lastError();
  w.frame();
  // Switching the selector off ends its hold, which must not clear a mute that was there before
  // it.
  w->find("Select")->setActive(false);
  EXPECT_TRUE(w->find("music")->getComponent<AudioSource>()->mute());
}

}  // namespace
}  // namespace ah::test
