#include <gtest/gtest.h>

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// The built game's own scenes, driven as a player would: the play button on "Main" is clicked,
// the loading screen hides the banner and stops the menu music after 5 s and enters the level
// at 6 s.
TEST(PlayFromMain, MainThenLoadingScreenThenTheLevel) {
  ScopedPrefs prefs(PreferenceStore::inMemory());
  test::TestWorld w;
  ASSERT_TRUE(w->loadBuildSettings());
  ASSERT_TRUE(w->loadSceneNow("Main")) << w.lastError();
  std::string error;
  // The play button sits at the middle of the 1280x720 layout.
  auto script = ScriptedInput::parse(R"({"events": [
    {"frame": 100, "type": "mouseMove", "x": 640, "y": 330},
    {"frame": 100, "type": "mouseDown", "button": 0},
    {"frame": 101, "type": "mouseUp", "button": 0}
  ]})", "play.json", &error);
  ASSERT_TRUE(script) << error;
  w->system<InputSystem>().setScript(std::make_shared<const ScriptedInput>(std::move(*script)));

  w.frames(99);
  EXPECT_EQ(w->activeScene().name, "Main");
  EXPECT_TRUE(std::any_of(Log::entries().begin(), Log::entries().end(), [](const LogEntry& e) {
    return e.message.rfind("Banner advert shown", 0) == 0;
  })) << "the menu shows the banner";
  w.frames(3);
  ASSERT_EQ(w->activeScene().name, "loadingscreen");
  const double entered = w->time().time;
  auto hiddenAt = [&] {
    return std::any_of(Log::entries().begin(), Log::entries().end(), [](const LogEntry& e) {
      return e.message.rfind("Banner advert hidden", 0) == 0;
    });
  };
  auto musicStopped = [&] {
    const auto& j = w->system<AudioSystem>().journal();
    return std::any_of(j.begin(), j.end(), [](const AudioJournalEntry& e) {
      return e.event == AudioEvent::Stop && e.source == "music";
    });
  };
  w.runFor(4.9);
  EXPECT_FALSE(hiddenAt()) << "the banner stays up for 5 s";
  EXPECT_FALSE(musicStopped());
  w.runFor(0.2);
  EXPECT_TRUE(hiddenAt());
  EXPECT_TRUE(musicStopped()) << "the menu music stops after 5 s";
  EXPECT_EQ(w->activeScene().name, "loadingscreen");
  while (w->activeScene().name == "loadingscreen" && w->time().time - entered < 7.0) w.frame();
  EXPECT_EQ(w->activeScene().name, "mansion");
  EXPECT_NEAR(w->time().time - entered, 6.0, 0.1);
  EXPECT_NE(w->find("music"), nullptr) << "the music object survives the loads";
}

}  // namespace
}  // namespace ah
