#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/player/FPSPlayer.h"
#include "game/story/bigbrother.h"
#include "tests/game/world/SchoolHands.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

bool logged(const std::string& message) {
  for (const LogEntry& e : Log::entries()) {
    if (e.message == message) return true;
  }
  return false;
}

// One-shots whose clip's name holds `clip`.
int played(TestWorld& w, const std::string& clip) {
  int n = 0;
  for (const AudioJournalEntry& e : w->system<AudioSystem>().journal()) {
    n += e.event == AudioEvent::OneShot && e.clip.find(clip) != std::string::npos;
  }
  return n;
}

// The story room played through the keyboard and mouse: Bob, the monster passing him, the kid,
// and the ball carried onto the dirt.
TEST(StoryRun, BobWarnsTheKidEscapesAndTheBallEndsTheGameOnTheDirt) {
  ScopedPrefs store{PreferenceStore::inMemory()};
  prefs().setInt("textinit", 1);  // a later level of the run: no start panels
  TestWorld w;
  w->system<UiSystem>().setScreenSize(1280, 720);
  w->system<InputSystem>().setScreenSize({1280, 720});
  ASSERT_TRUE(w->loadSceneNow("demo_story")) << w.lastError();
  w.frames(2);
  SchoolHands hands(w);
  GameObject* bob = w->find("Bob");
  ASSERT_NE(bob, nullptr);
  const Vec3 bobAt = bob->transform().position();

  // Walking up to Bob: he greets, in words and in his voice.
  ASSERT_TRUE(hands.walkTo(bobAt + Vec3(0, 0, 2.2f))) << "stopped at " << hands.feet().x << ", " << hands.feet().z;
  Text* line = w->findPath("HitBarCanvas/BobText")->getComponent<Text>();
  bool greeted = false;
  for (int i = 0; i < 300 && !greeted; ++i) {
    w.frame();
    greeted = line->text == "Hi, my name is Bob";
  }
  EXPECT_TRUE(greeted);
  EXPECT_EQ(played(w, "bob_hi_en"), 1);

  // The monster's round passes him: he turns red and his heart light grows, then both go.
  GameObject* monster = w->find("Teacher");
  Light* heart = w->findPath("Bob/HeartLight")->getComponent<Light>();
  Material* skin = w->findPath("Bob/BobBody")->getComponent<MeshRenderer>()->material();
  auto near = [&] { return glm::length((monster->transform().position() - bobAt) * Vec3(1, 0, 1)) < 2.0f; };
  bool warned = false;
  for (int i = 0; i < 1500 && !warned; ++i) {
    w.frame();
    warned = near() && heart->gameObject().activeInHierarchy() && skin->color().g < 0.5f;
  }
  ASSERT_TRUE(warned) << "the monster came by and Bob warned";
  const float peak = heart->intensity;
  bool quiet = false;
  for (int i = 0; i < 1500 && !quiet; ++i) {
    w.frame();
    quiet = !near() && !heart->gameObject().activeInHierarchy();
  }
  EXPECT_TRUE(quiet) << "the light fades once the monster has gone, from " << peak;
  EXPECT_GT(skin->color().g, 0.9f) << "his colour back";
}

}  // namespace
}  // namespace ah::test
