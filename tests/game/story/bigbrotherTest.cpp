/*
 * Runs the `bigbrother` component in a small scene and reads back its caption text, heart light,
 * material colours and played clips. The `Bob` fixture loads the scene, and `put` moves a visitor
 * into or out of his trigger, which sets off a greeting for the player or an alarm for the
 * monster. The short lines are called directly and share one caption with the greeting, so several
 * tests check who writes or clears it last. Timing matters: many checks sit just before or just
 * after a moment when the component changes state. The last test compares the spoken voice table
 * with the lines held in code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/flow/LocalisedMessage.h"
#include "game/story/bigbrother.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// Bob with his two triggers at the origin, a visitor for the player and one for the monster,
// each a kinematic sphere moved in and out of his volume by the test.
struct Bob {
  // Declared before the world, so it is constructed first and destroyed after it. The greeting
  // flag that `bigbrother` writes to the preferences thus has its store for the world's whole
  // life.
  ScopedPrefs store;
  TestWorld w{0.02f};
  // These pointers are borrowed from the world and filled in once the scene has loaded.
  bigbrother* bob = nullptr;
  Text* caption = nullptr;
  Light* heart = nullptr;
  GameObject* player = nullptr;
  GameObject* monster = nullptr;

  Bob() {
    // A physics step as long as the frame step keeps the two in line, so the tests can turn
    // seconds into steps: 1 s is 50 steps.
    w->time().fixedDeltaTime = 0.02f;
    // Both visitors start 50 units out, far beyond the sphere trigger's radius of 2, so nothing
    // has met Bob when a test begins. The box trigger starts disabled; the first meeting swaps the
    // two. A load failure is reported with EXPECT because googletest's ASSERT macros can't be used
    // in a constructor.
    EXPECT_TRUE(w.loadSceneText(R"({"objects": [
      {"name": "Caption", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Companion", "components": [{"type": "Animation", "clips": ["greet1"], "playAutomatically": false}],
       "children": [
        {"name": "ArmRight"},
        {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "primitive:capsule", "materials": ["steel"]}]},
        {"name": "Shorts", "components": [{"type": "MeshRenderer", "mesh": "primitive:box", "materials": ["steel"]}]},
        {"name": "Heart", "components": [{"type": "Light", "intensity": 2}]},
        {"name": "Voice", "components": [{"type": "AudioSource", "playOnAwake": false}]},
        {"name": "Talk", "components": [{"type": "SphereCollider", "radius": 2, "isTrigger": true},
           {"type": "BoxCollider", "size": [3, 3, 3], "isTrigger": true, "enabled": false},
           {"type": "bigbrother", "lighthearth": "Companion/Heart", "shortobj": "Companion/Shorts", "skinobj": "Companion/Body",
            "textbigbrother": "Caption", "parentkid": "Companion", "voice": "Companion/Voice"}]}]},
      {"name": "Player", "tag": "Player", "position": [0, 0, 50], "components": [{"type": "SphereCollider", "radius": 0.3},
         {"type": "RigidBody", "isKinematic": true, "useGravity": false}]},
      {"name": "Monster", "tag": "NPC", "position": [50, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.3},
         {"type": "RigidBody", "isKinematic": true, "useGravity": false}]}]})"))
        << w.lastError();
    bob = w->find("Talk")->getComponent<bigbrother>();
    caption = w->find("Caption")->getComponent<Text>();
    heart = w->find("Heart")->getComponent<Light>();
    player = w->find("Player");
    monster = w->find("Monster");
    w.frame();
  }
  // Two frames follow the move, so that physics can see the new position and the trigger callbacks
  // have run before the caller checks anything.
  void put(GameObject* o, Vec3 at) {
    o->transform().setPosition(at);
    w.frames(2);
  }
  Color colour(const char* part) { return w->find(part)->getComponent<MeshRenderer>()->material()->color(); }
  // Picks the one-shot entries out of the audio journal, in the order they were played, so an
  // index into the result matches the order of the spoken lines.
  std::vector<std::string> spoken() {
    std::vector<std::string> out;
    for (const AudioJournalEntry& e : w->system<AudioSystem>().journal()) {
      if (e.event == AudioEvent::OneShot) out.push_back(e.clip);
    }
    return out;
  }
};

TEST(bigbrother, TheHeartLightShowsForTheFirstSecondOnly) {
  Bob b;
  EXPECT_TRUE(b.w->find("Heart")->activeSelf());
  b.w.runFor(1.05);
  EXPECT_FALSE(b.w->find("Heart")->activeSelf());
  EXPECT_EQ(b.heart->intensity, 0.0f);
}

// The lines change at 1, 6, 11 and 21 s after the meeting. Each change is sampled 0.1 s before and
// 0.1 s after, which pins both the text and its moment.
TEST(bigbrother, GreetsAtTheFirstMeetingOnlyOnTwentyOneSecondsOfLines) {
  Bob b;
  b.put(b.player, {0, 0, 0});
  EXPECT_TRUE(b.bob->text1);
  // Meeting him swaps the triggers: the sphere goes off and the box comes on.
  EXPECT_FALSE(b.w->find("Talk")->getComponent<SphereCollider>()->enabled());
  EXPECT_TRUE(b.w->find("Talk")->getComponent<BoxCollider>()->enabled());
  EXPECT_EQ(prefs().getInt("textinitbigbrother"), 1);
  const struct {
    double at;  // seconds after the meeting
    const char* line;
  } timeline[] = {{0.9, ""},
                  {1.1, "Hi, my name is Bob"},
                  {5.9, "Hi, my name is Bob"},
                  {6.1, "I can help you"},
                  {10.9, "I can help you"},
                  {11.1, "If I change color to red, he gets closer"},
                  {20.9, "If I change color to red, he gets closer"},
                  {21.1, ""}};
  const double met = Time::time() - 0.02;  // the physics step before this frame's end
  // The clock runs on from row to row, so the rows must stay in rising order of `at`.
  for (const auto& step : timeline) {
    while (Time::time() < met + step.at) b.w.frame();
    EXPECT_EQ(b.caption->text, step.line) << "at " << step.at << " s";
    if (step.at > 1 && step.at < 2) {
      EXPECT_TRUE(b.w->find("Companion")->getComponent<Animation>()->isPlaying("greet1")) << "he waves";
    }
  }
  const auto voice = b.spoken();
  // One clip for each of the three lines. The ASSERT guards the indexing below.
  ASSERT_EQ(voice.size(), 3u);
  EXPECT_NE(voice[0].find("bob_hi_en"), std::string::npos) << voice[0];
  EXPECT_NE(voice[2].find("bob_red_en"), std::string::npos) << voice[2];
  // Leaving and meeting again: nothing more.
  b.put(b.player, {0, 0, 50});
  // The second meeting is given 2 s, twice the delay before the first line, so a repeated greeting
  // would have shown and been heard.
  b.put(b.player, {0, 0, 0});
  b.w.runFor(2);
  EXPECT_EQ(b.caption->text, "");
  EXPECT_EQ(b.spoken().size(), 3u);
}

TEST(bigbrother, AGreetingAlreadyGivenThisRunIsNotRepeated) {
  Bob b;
  // Set after Bob's first frame and before the meeting, so the test passes only if the flag is
  // looked up when they meet. The triggers still swap; just the lines are left out.
  prefs().setInt("textinitbigbrother", 1);
  b.put(b.player, {0, 0, 0});
  EXPECT_TRUE(b.bob->text1);
  EXPECT_TRUE(b.w->find("Talk")->getComponent<BoxCollider>()->enabled());
  b.w.runFor(3);
  EXPECT_EQ(b.caption->text, "");
  EXPECT_TRUE(b.spoken().empty());
}

TEST(bigbrother, OverlappingShortLinesClearOnlyWhenTheLastEnds) {
  Bob b;
  b.bob->bigwait();
  EXPECT_EQ(b.caption->text, "I'm waiting");
  b.w.runFor(1.0);
  b.bob->bigfollow();
  EXPECT_EQ(b.caption->text, "I'm following you");
  EXPECT_EQ(b.bob->waittext, 2);
  b.w.runFor(1.1);  // the first has ended, the second still shows
  EXPECT_EQ(b.bob->waittext, 1);
  EXPECT_EQ(b.caption->text, "I'm following you");
  b.w.runFor(1.0);
  EXPECT_EQ(b.bob->waittext, 0);
  EXPECT_EQ(b.caption->text, "");
  b.bob->bigtellgoout();
  EXPECT_EQ(b.caption->text, "you must go out school!");
}

// The short line starts about 1.5 s after the meeting, over the greeting's first line. By about
// 3.6 s it has ended and emptied the caption, although the first line would have stood until 6 s.
// The last wait ends at about 6.1 s, just after the greeting writes its second line.
TEST(bigbrother, AShortLineEndingMidGreetingClearsTheGreetingsLine) {
  Bob b;
  b.put(b.player, {0, 0, 0});
  b.w.runFor(1.5);
  b.bob->bigfollow();
  EXPECT_EQ(b.caption->text, "I'm following you");
  b.w.runFor(2.1);
  EXPECT_EQ(b.caption->text, "") << "cleared though a greeting line was due on screen";
  b.w.runFor(2.5);
  EXPECT_EQ(b.caption->text, "I can help you") << "the greeting's next step writes again";
}

TEST(bigbrother, TheMonsterNearTurnsHimRedAndLightsHisHeartWhichFadesAfter) {
  Bob b;
  // Lets the light's opening second pass, so a lit heart afterwards can only come from the
  // monster, and the brightness climbs from 0.
  b.w.runFor(1.1);
  b.put(b.monster, {0, 0, 0});
  EXPECT_TRUE(b.w->find("Heart")->activeSelf());
  EXPECT_EQ(b.colour("Body").r, 1.0f);
  EXPECT_EQ(b.colour("Body").g, 0.0f);
  EXPECT_EQ(b.colour("Shorts").g, 0.0f);
  b.w.runFor(11.0);  // 0.01 a physics step: past 5
  // From 0, at 0.01 a step, 5 is reached after 500 steps or 10 s. The growth stops there, with
  // room for one step of overshoot.
  EXPECT_GE(b.heart->intensity, 5.0f);
  EXPECT_LE(b.heart->intensity, 5.0f + 0.011f);
  b.put(b.monster, {50, 0, 0});
  EXPECT_EQ(b.colour("Body").g, 1.0f) << "white again";
  EXPECT_EQ(b.colour("Shorts").b, 1.0f);
  b.w.runFor(1.0);
  EXPECT_TRUE(b.w->find("Heart")->activeSelf());
  // The fade takes 0.2 about ten times a second: after 1 s some 3.0 is left, and the tolerance
  // allows for two steps either way. From 5 it needs about 25 steps, or 2.5 s, so the heart is out
  // at the 3 s check.
  EXPECT_NEAR(b.heart->intensity, 5.0f - 0.2f * 10, 0.45f);
  b.w.runFor(2.0);
  EXPECT_FALSE(b.w->find("Heart")->activeSelf()) << "out once the fade reaches 0";
  EXPECT_LE(b.heart->intensity, 0.0f);
}

TEST(bigbrother, APlayerGoesByWithoutTurningHimRed) {
  Bob b;
  b.w.runFor(1.1);
  b.put(b.player, {0, 0, 0});
  b.w.runFor(0.5);
  EXPECT_FALSE(b.w->find("Heart")->activeSelf());
  // The starting colour comes from the scene's material, so the test asks just that green has not
  // dropped to 0, as it does when he turns red.
  EXPECT_NE(b.colour("Body").g, 0.0f);
}

TEST(bigbrother, LinesAreInThePlayersLanguageAndEnglishOutsideTheEight) {
  const struct {
    const char* code;
    const char* line;
    const char* clip;
  } cases[] = {{"ru", "Я жду", "bob_wait_ru"}, {"zh_CN", "我在等待", "bob_wait_zh_CN"},
               {"fr", "J'attends", "bob_wait_fr"}, {"nl", "I'm waiting", "bob_wait_en"}};
  for (const auto& c : cases) {
    // The override comes before Bob is built, so his start and his line both run in that language.
    // Dutch, "nl", has no text of its own and gets the English line and clip.
    SystemServices::setLanguageOverride(c.code);
    Bob b;
    b.bob->bigwait();
    EXPECT_EQ(b.caption->text, c.line) << c.code;
    ASSERT_EQ(b.spoken().size(), 1u) << c.code;
    EXPECT_NE(b.spoken()[0].find(c.clip), std::string::npos) << b.spoken()[0];
    SystemServices::clearLanguageOverride();
  }
}

// Bob's voice is spoken from tools/voices/bob.tsv at build time: its texts must be the lines he
// shows, and every clip must hold sound.
TEST(bigbrother, EveryLineHasItsVoiceInEveryLanguage) {
  TestWorld w;  // the build's content
  std::ifstream in(fixturePath("../../tools/voices/bob.tsv"));
  ASSERT_TRUE(in) << "tools/voices/bob.tsv";
  std::map<std::string, std::string> spoken;  // "line/language" -> text
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream cols(row);
    std::string line, language, voice, text;
    std::getline(cols, line, '\t');
    std::getline(cols, language, '\t');
    std::getline(cols, voice, '\t');
    // The text is the last column and is read to the end of the row, so a tab inside it would be
    // kept.
    std::getline(cols, text);
    spoken[line + "/" + language] = text;
  }
  for (const bigbrother::Line& l : bigbrother::kLines) {
    for (size_t i = 0; i < LocalisedMessage::kLanguages; ++i) {
      const std::string code(languageCode(LocalisedMessage::kOrder[i]));
      const std::string key = std::string(l.key) + "/" + code;
      // Checked before the lookup below, because `operator[]` on a map would quietly insert an
      // empty entry for a missing key.
      ASSERT_TRUE(spoken.count(key)) << key << " is not spoken";
      EXPECT_EQ(spoken[key], std::string(*l.text.text(i))) << key;
      std::string error;
      // The asset name is built from key and language code: "wait" and "ru" give
      // voices/bob_wait_ru.wav.
      auto clip = AudioClip::loadAsset("voices/bob_" + std::string(l.key) + "_" + code + ".wav", error);
      ASSERT_NE(clip, nullptr) << key << ": " << error;
      EXPECT_GT(clip->length(), 0.4f) << key;
    }
  }
}

}  // namespace
}  // namespace ah::test
