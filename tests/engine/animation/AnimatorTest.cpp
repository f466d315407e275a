/*
 * Checks the Animator: which state its controller is in, how parameters and exit times move it on,
 * and what pose the hinge gets. Most tests share the controller built in code by doorController
 * and a Rig that places it in a world. Parameters are set between frames and take effect when the
 * next frame runs, so each change is followed by a frame before the state is read. The last two
 * tests read controllers from a scene, from JSON text and from the fixture files.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Content.h"
#include "tests/engine/animation/AnimationFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

float yaw(const Transform& t) {
  float y = t.localEulerAngles().y;
  return y > 180 ? y - 360 : y;
}

// Linear keys over one second make the angle proportional to time; equal ends give a fixed pose
// that identifies its state.
std::shared_ptr<AnimationClip> swing(const std::string& name, float from, float to) {
  auto clip = std::make_shared<AnimationClip>(name);
  clip->addCurve("Hinge", AnimatedProperty::EulerY,
                 AnimationCurve({{0, from}, {1, to}}, Interpolation::Linear));
  return clip;
}

// A door whose animator swings its hinge between shut and open.
struct Rig {
  // The controller is in place before the first frame, which is when the tests first see a current
  // state.
  explicit Rig(test::TestWorld& w, std::shared_ptr<AnimatorController> c) {
    GameObject& root = w.make("Door");
    hinge = &w.make("Hinge", &root).transform();
    animator = &root.addComponent<Animator>();
    animator->controller = std::move(c);
  }
  Transform* hinge;
  Animator* animator;
};

std::shared_ptr<AnimatorController> doorController() {
  auto c = std::make_shared<AnimatorController>("door");
  // The first state added is the one the animator starts in, so the order matters here.
  c->addState({"Closed", swing("shut", 0, 0), 1, true});
  c->addState({"Open", swing("open", 90, 90), 1, true});
  c->addState({"Swing", swing("swing", 0, 90), 1, false});
  c->addState({"Broken", swing("broken", 30, 30), 1, true});
  // The fourth value is the exit time, with -1 for none, and the last is the fade in seconds.
  // Parameters are not declared apart: their names and kinds come from the conditions, and one
  // without a kind is a trigger. EXPECT is used because ASSERT cannot return from a function that
  // has a result.
  EXPECT_TRUE(c->addTransition({"Closed", "Open", {{"Open"}}, -1, 0}));
  EXPECT_TRUE(
      c->addTransition({"Open", "Closed", {{"Shut", AnimatorCondition::Kind::IsTrue}}, -1, 0.5f}));
  // No condition at all: the exit time of 1.0 alone ends the state after one full pass.
  EXPECT_TRUE(c->addTransition({"Swing", "Open", {}, 1.0f, 0}));
  // An empty source name stands for any state.
  EXPECT_TRUE(
      c->addTransition({"", "Broken", {{"Damage", AnimatorCondition::Kind::Greater, 10}}, -1, 0}));
  return c;
}

TEST(Animator, TriggerAndBoolDriveTransitions) {
  test::TestWorld w;
  Rig r(w, doorController());
  w.frame();
  EXPECT_EQ(r.animator->currentState(), "Closed") << "the first state is the default";
  r.animator->setTrigger("Open");
  w.frame();
  EXPECT_EQ(r.animator->currentState(), "Open");
  EXPECT_NEAR(yaw(*r.hinge), 90, 1e-3f) << "no fade: there at once";

  r.animator->setBool("Shut", true);
  EXPECT_TRUE(r.animator->getBool("Shut"));
  w.frame();
  // The current state is the target as soon as the fade begins, so the name alone does not tell
  // that the pose has arrived.
  EXPECT_EQ(r.animator->currentState(), "Closed");
  EXPECT_TRUE(r.animator->isInTransition());
  // The fade starts from zero on the frame that takes the transition, so 15 more frames make 0.25
  // of its 0.5 s.
  w.frames(15);
  EXPECT_NEAR(yaw(*r.hinge), 45, 1e-2f) << "halfway through the 0.5 s fade";
  w.frames(15);
  EXPECT_FALSE(r.animator->isInTransition());
  EXPECT_NEAR(yaw(*r.hinge), 0, 1e-2f);

  // The trigger was used up by the first transition.
  r.animator->setBool("Shut", false);
  // With Shut false nothing would hold the door closed if the trigger were still set, and it would
  // open again.
  w.frames(5);
  EXPECT_EQ(r.animator->currentState(), "Closed");
}

TEST(Animator, DisabledFreezesAndKeepsParameters) {
  test::TestWorld w;
  Rig r(w, doorController());
  w.frame();
  r.animator->setEnabled(false);
  // Set while disabled: the trigger has to wait unspent until the animator runs again.
  r.animator->setTrigger("Open");
  w.frames(5);
  EXPECT_EQ(r.animator->currentState(), "Closed");
  r.animator->setEnabled(true);
  w.frame();
  EXPECT_EQ(r.animator->currentState(), "Open");
}

TEST(Animator, ExitTimeAnyStateAndPlay) {
  test::TestWorld w;
  Rig r(w, doorController());
  w.frame();
  ASSERT_TRUE(r.animator->play("Swing"));
  w.frames(30);
  EXPECT_EQ(r.animator->currentState(), "Swing");
  EXPECT_NEAR(yaw(*r.hinge), 45, 1e-2f);
  // 61 frames in all, just past the 60 that make one pass.
  w.frames(31);
  EXPECT_EQ(r.animator->currentState(), "Open") << "left once a whole pass had played";

  // The condition asks for more than 10, so 5 leaves the state alone and 20 moves it.
  r.animator->setFloat("Damage", 5);
  w.frame();
  EXPECT_EQ(r.animator->currentState(), "Open");
  r.animator->setFloat("Damage", 20);
  w.frame();
  EXPECT_EQ(r.animator->currentState(), "Broken") << "from any state";
  // Damage is still above 10, so without the rule against entering itself the state would be
  // entered again on each frame.
  w.frames(3);
  EXPECT_EQ(r.animator->currentState(), "Broken") << "no transition into itself";
  EXPECT_FLOAT_EQ(r.animator->getFloat("Damage"), 20);

  EXPECT_FALSE(r.animator->play("Ajar"));
}

TEST(Animator, UnknownParameterWarnsOnce) {
  test::TestWorld w;
  Rig r(w, doorController());
  // The same wrong name three times adds a single warning; the wrong kind on the next line adds
  // the second.
  for (int i = 0; i < 3; ++i) r.animator->setBool("Opne", true);
  r.animator->setBool("Open", true);  // a trigger, not a bool
  size_t warnings = 0;
  // Counts every warning in the log, so one from elsewhere would also fail the test.
  for (const LogEntry& e : Log::entries()) warnings += e.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 2u);
  EXPECT_TRUE(Log::contains(
      "animator on \"Door\": cannot set bool \"Opne\": no such parameter of that type",
      LogLevel::Warning));
}

using AnimatorFiles = test::AnimationFilesTest;

TEST_F(AnimatorFiles, ControllerFromSceneRuns) {
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "Door", "components": [{"type": "Animator", "controller": "door"}],
     "children": [{"name": "Hinge"}]}]})"))
      << w.lastError();
  GameObject* door = w->find("Door");
  auto* animator = door->getComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  w.frames(10);
  EXPECT_EQ(animator->currentState(), "Closed");
  EXPECT_NEAR(yaw(door->transform().child(0)->transform()), 0, 1e-3f) << "speed 0 holds";
  // Sent as a message by name, the way other components can reach the animator without holding its
  // type.
  door->sendMessage("SetTrigger", MessageArg("Open"));
  // 1.5 s of frames, long enough for the opening clip to finish and show that its end pose stays.
  w.frames(90);
  EXPECT_EQ(animator->currentState(), "Opening");
  EXPECT_NEAR(yaw(*door->transform().child(0)), 90, 1e-3f) << "a one-shot holds its end";
}

// The cases cover references to unknown states, clashes of name or kind, and empty lists. Each
// error gives the path of the faulty entry behind the file name passed in.
TEST_F(AnimatorFiles, BadControllersNameTheFault) {
  struct Case {
    const char* json;
    const char* want;
  } cases[] = {
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]})",
       "x.json: /transitions/0/to: expected the name of a state"},
      {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})",
       "x.json: /transitions/0: a transition needs a condition or an exit time"},
      {R"({"parameters": {"Go": "bool"}, "states": [{"name": "A"}, {"name": "B"}],
           "transitions": [{"from": "*", "to": "B", "conditions": [{"trigger": "Go"}]}]})",
       "x.json: /transitions/0: parameter \"Go\" is a bool, used as a trigger"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "x.json: /states/1/name: a second state"},
      {R"({"states": [{"name": "A", "clip": "nowhere"}]})",
       "x.json: /states/0/clip: animations/nowhere.json: cannot open"},
      {R"({"states": []})", "x.json: /states: expected a list of states"},
      {R"({"states": [{"name": "A"}], "defaultState": "B"})", "x.json: /defaultState"},
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(AnimatorController::fromJson(nlohmann::json::parse(c.json), "x", "x.json", err),
              nullptr)
        << c.json;
    EXPECT_NE(err.find(c.want), std::string::npos) << c.json << " gave: " << err;
  }
  // A damaged clip is reported through the controller that uses it: first the controller's file
  // and place, then the clip's own.
  std::string err;
  EXPECT_EQ(AnimatorController::loadAsset("broken", err), nullptr);
  EXPECT_NE(err.find("animators/broken.json: /states/0/clip: animations/damaged.json: "
                     "/curves/0/keys/1/0"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace ah
