/*
 * Checks when a sequence resumes, what stops it and which component owns it, by running the frames
 * of a test world by hand. The coroutines of Stepper write to its log between waits, so the log
 * shows how far a sequence got after a given number of frames, and runningCount shows whether the
 * world still holds one. Starting a sequence runs its body up to the first wait; after that it
 * moves on only as frames are run. The component it was started on, not the one whose method it
 * is, decides how long it lives.
 */
#include <gtest/gtest.h>

#include "tests/support/TestWorld.h"

namespace ah {
namespace {

class Stepper : public Behaviour {
  AH_COMPONENT(Stepper, Behaviour)

 public:
  std::vector<std::string> log;
  int restarts = 0;
  int maxRestarts = 0;

  // The two durations are copied into the coroutine's frame, but the object is reached through a
  // pointer, so the Stepper must be alive whenever the sequence resumes.
  Sequence waits(double a, double b) {
    log.push_back("begin");
    co_await wait(a);
    log.push_back("after a");
    co_await wait(b);
    log.push_back("after b");
  }
  Sequence frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await nextFrame();
      log.push_back("frame");
    }
  }
  Sequence outer() {
    log.push_back("outer begin");
    co_await frames(2);
    log.push_back("outer end");
  }
  // Starts itself anew at its end, as the game's repeating sequences do.
  Sequence repeating() {
    co_await wait(0.5);
    log.push_back("tick");
    // The count is compared before it is raised: with maxRestarts 3, the values 0, 1 and 2 start a
    // new run and 3 does not, which makes four runs and four ticks.
    if (restarts++ < maxRestarts) startSequence(repeating());
  }
};

TEST(Sequence, WaitsInScaledGameTime) {
  test::TestWorld w(0.1f);
  auto& s = w.make("o").addComponent<Stepper>();
  // At 0.1 s a frame the first wait ends in frame 3. The second counts from there and ends in
  // frame 5, so frame 4 must add nothing.
  s.startSequence(s.waits(0.3, 0.2));
  EXPECT_EQ(s.log, std::vector<std::string>{"begin"}) << "a sequence runs at once to its first wait";
  w.frames(2);
  EXPECT_EQ(s.log.size(), 1u);
  w.frame();  // t = 0.3
  EXPECT_EQ(s.log.back(), "after a");
  w.frame();
  EXPECT_EQ(s.log.size(), 2u);
  w.frame();  // t = 0.5
  EXPECT_EQ(s.log.back(), "after b");
}

TEST(Sequence, TimeScaleZeroFreezesWaitsAndFixedSteps) {
  test::TestWorld w(0.1f);
  auto& s = w.make("o").addComponent<Stepper>();
  s.startSequence(s.waits(0.2, 0.2));
  // The scale is set while the first wait is already pending, so the wait must follow the clock as
  // it runs and not an end fixed in real time.
  w->time().timeScale = 0;
  const double fixedBefore = w->time().fixedTime;
  w.frames(50);
  EXPECT_EQ(s.log.size(), 1u) << "no wait completes while time is stopped";
  EXPECT_EQ(w->time().fixedTime, fixedBefore) << "no physics step at time scale 0";
  w->time().timeScale = 1;
  w.frames(2);
  EXPECT_EQ(s.log.back(), "after a");
}

TEST(Sequence, NestedSequenceRunsToItsEndFirst) {
  test::TestWorld w;
  auto& s = w.make("o").addComponent<Stepper>();
  s.startSequence(s.outer());
  w.frames(3);
  EXPECT_EQ(s.log, (std::vector<std::string>{"outer begin", "frame", "frame", "outer end"}));
}

TEST(Sequence, RestartsItselfAtItsEnd) {
  test::TestWorld w(0.25f);
  auto& s = w.make("o").addComponent<Stepper>();
  s.maxRestarts = 3;
  s.startSequence(s.repeating());
  // Twenty frames of 0.25 s make 5 s, while four runs need only 2 s, so a restart too many would
  // show as a fifth tick.
  w.frames(20);
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "tick"), 4);
  EXPECT_EQ(w->sequences().runningCount(), 0u);
}

TEST(Sequence, StopsForGoodWithItsObject) {
  struct Case {
    const char* what;
    std::function<void(test::TestWorld&, GameObject&, Stepper&)> act;
  };
  const std::vector<Case> cases = {
      {"deactivated, then activated again", [](auto&, GameObject& o, Stepper&) {
         o.setActive(false);
         o.setActive(true);
       }},
      {"parent deactivated", [](auto& w, GameObject& o, Stepper&) {
         GameObject& p = w.make("parent");
         o.transform().setParent(&p.transform());
         p.setActive(false);
       }},
      {"destroyed", [](auto& w, GameObject& o, Stepper&) { w->destroy(o); }},
      {"stopAllSequences", [](auto&, GameObject&, Stepper& s) { s.stopAllSequences(); }},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    GameObject& o = w.make("o");
    auto& s = o.addComponent<Stepper>();
    // A hundred frames are far more than the seven run here, so the sequence cannot have ended by
    // itself.
    s.startSequence(s.frames(100));
    w.frames(2);
    c.act(w, o, s);
    w.frames(5);
    // Only the world's count is read, because after the destroy case the reference s no longer
    // names a live component.
    EXPECT_EQ(w->sequences().runningCount(), 0u) << c.what;
  }
}

TEST(Sequence, DisablingTheComponentKeepsItRunning) {
  test::TestWorld w;
  auto& s = w.make("o").addComponent<Stepper>();
  s.startSequence(s.frames(3));
  s.setEnabled(false);
  w.frames(3);
  EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "frame"), 3);
}

TEST(Sequence, StartedOnAnotherComponentBelongsToIt) {
  test::TestWorld w;
  auto& a = w.make("a").addComponent<Stepper>();
  GameObject& bo = w.make("b");
  auto& b = bo.addComponent<Stepper>();
  // a's routine, run by b: it stops with b, not with a.
  b.startSequence(a.frames(10));
  // The body still writes to a's log while b runs it. With a inactive both frames are logged, and
  // once b is inactive the count stays at 2.
  a.gameObject().setActive(false);
  w.frames(2);
  EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "frame"), 2);
  bo.setActive(false);
  w.frames(2);
  EXPECT_EQ(std::count(a.log.begin(), a.log.end(), "frame"), 2);
}

TEST(Sequence, RefusedOnInactiveObject) {
  test::TestWorld w;
  GameObject& o = w.make("o");
  auto& s = o.addComponent<Stepper>();
  o.setActive(false);
  EXPECT_FALSE(s.startSequence(s.frames(1)).running());
  EXPECT_TRUE(s.log.empty());
  EXPECT_EQ(Log::entries().back().level, LogLevel::Warning);
}

class SelfDeactivator : public Behaviour {
  AH_COMPONENT(SelfDeactivator, Behaviour)

 public:
  int after = 0;
  Sequence run() {
    co_await nextFrame();
    gameObject().setActive(false);
    // Still inside the sequence that was just stopped: the frame must survive until it yields.
    ++after;
    co_await nextFrame();
    ++after;
  }
};

TEST(Sequence, DeactivatingItsOwnObjectFromInsideIsSafe) {
  test::TestWorld w;
  auto& s = w.make("o").addComponent<SelfDeactivator>();
  s.startSequence(s.run());
  w.frames(4);
  // The first increment comes after the stop but before the next yield, so it counts; the second
  // lies behind a yield that is never resumed.
  EXPECT_EQ(s.after, 1);
  EXPECT_EQ(w->sequences().runningCount(), 0u);
}

}  // namespace
}  // namespace ah
