/*
 * Plays clips that carry events and checks which messages reach a component on the same object,
 * and in what order. EventProbe registers its methods by name, the animation calls the ones its
 * clip's events name, and each call adds a word to one string that the tests compare as a whole.
 * The second test covers events read from JSON, an event that nothing answers and one refused for
 * having no function.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Writes down the events it receives.
class EventProbe final : public Behaviour {
  AH_COMPONENT(EventProbe, Behaviour)

 public:
  std::string heard;
  void Start() { note("Start"); }
  void Mid() { note("Mid"); }
  void End() { note("End"); }
  void Knock(int n) { note("Knock" + std::to_string(n)); }

 private:
  // The separator goes in front of every word but the first, so the result compares equal to the
  // table's text without trimming.
  void note(const std::string& s) { heard += (heard.empty() ? "" : " ") + s; }
};

// Events find their receiver through these strings. A method left out here would count as having
// no receiver.
AH_REFLECT(EventProbe) {
  t.method("Start", &EventProbe::Start);
  t.method("Mid", &EventProbe::Mid);
  t.method("End", &EventProbe::End);
  t.method("Knock", &EventProbe::Knock);
}

namespace {

// The events are added out of time order, so hearing them in order shows that the clip sorts them.
// The curve's last key at 1 s makes the clip one second long.
std::shared_ptr<AnimationClip> eventClip() {
  auto clip = std::make_shared<AnimationClip>("events");
  clip->addCurve("", AnimatedProperty::PositionX, AnimationCurve({{0, 0}, {1, 1}}));
  clip->addEvent({1, "End", {}});
  clip->addEvent({0, "Start", {}});
  clip->addEvent({0.5f, "Mid", {}});
  clip->addEvent({0.25f, "Knock", MessageArg(3)});
  return clip;
}

// An event on a turning point is heard once per pass. Ping-pong over 2.25 s goes up to End at 1 s,
// back through Mid and Knock to Start at 2 s, then meets Knock again at 2.25 s.
TEST(AnimationEvents, FireOncePerPassInTravelOrder) {
  const struct {
    WrapMode wrap;
    float speed;
    float startAt;  // normalised
    double seconds;
    const char* heard;
  } table[] = {
      {WrapMode::Once, 1, 0, 1.5, "Start Knock3 Mid End"},
      {WrapMode::Loop, 1, 0, 2.25, "Start Knock3 Mid End Start Knock3 Mid End Start Knock3"},
      {WrapMode::PingPong, 1, 0, 2.25, "Start Knock3 Mid End Mid Knock3 Start Knock3"},
      {WrapMode::Once, -1, 1, 1.5, "End Mid Knock3 Start"},
      {WrapMode::ClampForever, 1, 0.4f, 3, "Mid End"},
  };
  for (const auto& row : table) {
    // Quarter-second frames land exactly on the event times and the loop's wrap.
    test::TestWorld w(0.25f);
    GameObject& o = w.make("Clock");
    auto& probe = o.addComponent<EventProbe>();
    auto& anim = o.addComponent<Animation>();
    anim.playAutomatically = false;
    AnimationState& s = anim.addClip(eventClip());
    s.setWrapMode(row.wrap);
    s.setSpeed(row.speed);
    // Set before play, which starts from this time and does not rewind: from 0.4 the events at 0
    // and 0.25 are already behind and stay silent.
    s.setNormalizedTime(row.startAt);
    anim.play("events");
    w.runFor(row.seconds);
    EXPECT_EQ(probe.heard, row.heard)
        << enumNames(row.wrap)[static_cast<int>(row.wrap)] << " speed " << row.speed;
  }
}

TEST(AnimationEvents, UnheardEventWarnsAndClipFileCarriesEvents) {
  test::TestWorld w;
  std::string err;
  auto clip = AnimationClip::fromJson(nlohmann::json::parse(R"({
      "frameRate": 10, "curves": [],
      "events": [{"frame": 5, "function": "Knock", "arg": 2}, {"time": 0.1, "function": "Creak"}]})"),
                                      "knocks", "knocks.json", err);
  ASSERT_TRUE(clip) << err;
  ASSERT_EQ(clip->events().size(), 2u);
  EXPECT_EQ(clip->events()[0].function, "Creak") << "kept in time order";
  // With no curves there are no keys to give a length, so it is set by hand to reach past Knock at
  // frame 5 / 10 = 0.5 s.
  clip->setLength(1);
  GameObject& o = w.make("Door");
  auto& probe = o.addComponent<EventProbe>();
  auto& anim = o.addComponent<Animation>();
  // No call to play: a component given a clip starts it by itself.
  anim.clip = clip;
  w.runFor(1);
  EXPECT_EQ(probe.heard, "Knock2");
  EXPECT_TRUE(
      Log::contains("animation event \"Creak\" of clip \"knocks\" on \"Door\" has no receiver",
                    LogLevel::Warning));

  EXPECT_FALSE(AnimationClip::fromJson(
      nlohmann::json::parse(R"({"curves": [], "events": [{"time": 1}]})"), "e", "e.json", err));
  EXPECT_NE(err.find("e.json: /events/0/function: expected the name of a message"),
            std::string::npos)
      << err;
}

}  // namespace
}  // namespace ah
