/*
 * Runs DoorSwing on a hinge built from JSON text and measures it from outside, by the hinge's
 * angle from rest and the creaks in the audio journal. The fixture owns the world and keeps plain
 * pointers into it, so they are valid only as long as the fixture. Tests start a swing by call,
 * key, timer or message, then run the world for a time chosen against the 1.2 s swing.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSystem.h"
#include "kits/common/DoorSwing.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// The classroom's door clip on a bare hinge; `extra` adds DoorSwing fields.
std::string hingeScene(const std::string& extra = "") {
  // The text stops inside the DoorSwing object so that extra can add members to it. A non-empty
  // extra must therefore begin with a comma, as in the loopSeconds case.
  return R"({"objects": [{"name": "Hinge", "components": [
    {"type": "Animation", "clips": ["classroom_door_open"], "playAutomatically": false},
    {"type": "AudioSource", "playOnAwake": false},
    {"type": "DoorSwing", "creak": "sounds/door_creak.wav")" +
         extra + R"(}]}]})";
}

struct Hinge {
  TestWorld w;
  Transform* hinge = nullptr;
  DoorSwing* door = nullptr;
  explicit Hinge(const std::string& extra = "") {
    // EXPECT because gtest's fatal ASSERT macros cannot be used in a constructor.
    EXPECT_TRUE(w.loadSceneText(hingeScene(extra))) << w.lastError();
    hinge = &w->find("Hinge")->transform();
    door = w->find("Hinge")->getComponent<DoorSwing>();
    w.frame();
  }
  // How far the door stands open, degrees.
  float angle() const { return degreesBetween(hinge->localRotation(), Quat{1, 0, 0, 0}); }
  // Counts over the whole journal, so the result is a total since the world began, not since the
  // last call.
  int creaks() {
    int n = 0;
    for (const auto& e : w->system<AudioSystem>().journal()) {
      if (e.event == AudioEvent::OneShot && e.clip.find("door_creak") != std::string::npos) ++n;
    }
    return n;
  }
};

TEST(DoorSwing, OpensToAHundredDegreesAndClosesAgain) {
  Hinge h;
  EXPECT_NEAR(h.angle(), 0.0f, 1e-3f);
  h.door->open();
  h.w.runFor(0.6);
  EXPECT_GT(h.angle(), 20.0f);
  EXPECT_LT(h.angle(), 80.0f);
  // 0.6 + 0.7 = 1.3 s, just past the end of the swing.
  h.w.runFor(0.7);
  EXPECT_NEAR(h.angle(), 100.0f, 0.01f);
  EXPECT_NEAR(h.hinge->localEulerAngles().y, 100.0f, 0.01f) << "about the vertical axis";
  EXPECT_FALSE(h.door->isSwinging());
  h.w.runFor(1.0);
  EXPECT_NEAR(h.angle(), 100.0f, 0.01f) << "it stays open";

  h.door->close();
  h.w.runFor(1.3);
  EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
  EXPECT_EQ(h.creaks(), 2);
}

TEST(DoorSwing, AReversedSwingTurnsBackFromWhereTheDoorIs) {
  Hinge h;
  h.door->open();
  h.w.runFor(0.6);
  const float halfway = h.angle();
  h.door->close();
  h.w.frame();
  EXPECT_LE(h.angle(), halfway + 0.01f) << "no jump to the open end";
  // The lower bound catches a jump to the closed end, as the upper one does for the open end.
  EXPECT_GT(h.angle(), halfway - 5.0f);
  h.w.runFor(0.7);
  EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
  // Asking again for where it already goes changes nothing and makes no sound.
  h.door->close();
  EXPECT_EQ(h.creaks(), 2);
}

TEST(DoorSwing, ClosingRightAsTheOpeningEnds) {
  // The frame the opening state reaches its end it is still finishing; a close then must
  // start from the open end.
  Hinge h;
  h.door->open();
  // The frame limit keeps a door that never stops swinging from hanging the test.
  for (int i = 0; i < 200 && h.door->isSwinging(); ++i) {
    h.w.frame();
  }
  h.door->close();
  h.w.frame();
  EXPECT_GT(h.angle(), 95.0f);
  h.w.runFor(1.3);
  EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
}

TEST(DoorSwing, KeyAndTimedLoopDriveIt) {
  {
    Hinge h(R"(, "toggleKey": "e")");
    tapKey(h.w.world(), Key::E);
    h.w.runFor(1.3);
    EXPECT_NEAR(h.angle(), 100.0f, 0.01f);
    tapKey(h.w.world(), Key::E);
    h.w.runFor(1.3);
    EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
  }
  {
    // Rest 0.5 s, swing 1.2 s, rest, swing back.
    Hinge h(R"(, "loopSeconds": 0.5)");
    // Traced from the start: at 0.4 s the door still rests, at 1.9 s it has been open since 1.7,
    // and at 3.7 s it has been shut since 3.4 and would next move at 3.9.
    h.w.runFor(0.4);
    EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
    h.w.runFor(1.5);
    EXPECT_NEAR(h.angle(), 100.0f, 0.01f);
    EXPECT_TRUE(h.door->isOpen());
    h.w.runFor(1.8);
    EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
    EXPECT_FALSE(h.door->isOpen());
    // Switched off, the loop stops; switched on, it goes on.
    h.door->setEnabled(false);
    h.w.runFor(3.0);
    EXPECT_NEAR(h.angle(), 0.0f, 0.01f);
    h.door->setEnabled(true);
    // Long enough for a full rest and swing, 0.5 + 1.2 = 1.7 s.
    h.w.runFor(1.9);
    EXPECT_NEAR(h.angle(), 100.0f, 0.01f);
  }
}

TEST(DoorSwing, MessagesDriveItAndAMissingStateIsReported) {
  Hinge h;
  h.w->find("Hinge")->sendMessage("Open");
  h.w.runFor(1.3);
  EXPECT_NEAR(h.angle(), 100.0f, 0.01f);

  Hinge wrong(R"(, "state": "Door_slam")");
  EXPECT_TRUE(logMentions("has no state \"Door_slam\"", LogLevel::Warning));
  // With an unknown state open() must leave both the hinge and isOpen() unchanged.
  wrong.door->open();
  wrong.w.runFor(1.3);
  EXPECT_NEAR(wrong.angle(), 0.0f, 1e-3f);
  EXPECT_FALSE(wrong.door->isOpen());
}

}  // namespace
}  // namespace ah::test
