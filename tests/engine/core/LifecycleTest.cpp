/*
 * Pins down when component hooks run, and in which order, as objects are loaded, switched on and
 * off, moved, created in mid-frame and destroyed. Recorder components append their hooks to one
 * shared event list, and the tests run frames and compare that list with the expected sequence.
 * Small helper components cause the awkward cases from inside an update: disabling themselves,
 * asking for a scene load, or changing another component while the update list is being walked.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// Shared by the recorders of whichever world is running, so a test must empty it before the part
// it measures.
std::vector<std::string> gEvents;

// Records every hook it gets, tagged with its label.
class Recorder : public Behaviour {
  AH_COMPONENT(Recorder, Behaviour)

 public:
  std::string label;
  std::string spawnOnUpdate;  // creates an object with a recorder of this label, once
  void awake() override { log("awake"); }
  void onEnable() override { log("enable"); }
  void start() override { log("start"); }
  void update() override {
    log("update");
    if (!spawnOnUpdate.empty()) {
      GameObject& o = world().createObject(spawnOnUpdate);
      // Inactive while it is set up, so its awake already sees the label.
      o.setActive(false);
      o.addComponent<Recorder>().label = spawnOnUpdate;
      o.setActive(true);
      // Emptying the label is what makes this happen once; otherwise a new object would appear in
      // each update.
      spawnOnUpdate.clear();
    }
  }
  void lateUpdate() override { log("late"); }
  void onDisable() override { log("disable"); }
  void onDestroy() override { log("destroy"); }

 private:
  // The label is read when the hook runs, so it must be set before the first hook of interest.
  // With label "A", update logs "A.update"; without one, just "update".
  void log(const char* what) { gEvents.push_back(label.empty() ? std::string(what) : label + "." + what); }
};
// Makes the fields settable by name from the scene text the tests load.
AH_REFLECT(Recorder) {
  t.field(AH_FIELD(label));
  t.field(AH_FIELD(spawnOnUpdate));
}

// Switches itself off inside the very hook that reports it was switched on, so its count shows
// whether an update still slips through.
class SelfOff : public Behaviour {
  AH_COMPONENT(SelfOff, Behaviour)

 public:
  int updates = 0;
  void onEnable() override { setEnabled(false); }
  void update() override { ++updates; }
};

// Asks for a scene load in the middle of a frame, while the old scene's components are still being
// updated.
class Loader : public Behaviour {
  AH_COMPONENT(Loader, Behaviour)

 public:
  void update() override { world().loadScene("sample"); }
};

// In its update, does one thing to another component (a Recorder), to change the update list
// while it is being walked.
class Switcher : public Behaviour {
  AH_COMPONENT(Switcher, Behaviour)

 public:
  enum Action { Enable, EnableThenDisable, Disable, DestroyNow, DestroyObjectNow };
  Action action = Enable;
  Ref<Recorder> target;
  void update() override {
    Recorder* t = target.get();
    // Until a test sets a target, the switcher runs without doing anything, which lets everyone
    // start in a quiet first frame.
    if (!t) return;
    switch (action) {
      case Enable: t->setEnabled(true); break;
      case EnableThenDisable:
        t->setEnabled(true);
        t->setEnabled(false);
        break;
      case Disable: t->setEnabled(false); break;
      case DestroyNow: world().destroyImmediate(*t); break;
      case DestroyObjectNow: world().destroyImmediate(t->gameObject()); break;
    }
    // Dropping the target makes the action happen once, so the following frame shows the list
    // undisturbed.
    target.reset();
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }
  // Hands over the events and leaves the list empty, so the next call returns only what came after
  // this one.
  std::vector<std::string> take() { return std::exchange(gEvents, {}); }
  test::TestWorld w;
};

using Events = std::vector<std::string>;

TEST_F(LifecycleTest, OrderForNestedInactiveDisabledAndLateObjects) {
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "A", "components": [{"type": "Recorder", "label": "A", "spawnOnUpdate": "E"}],
     "children": [
       {"name": "B", "components": [{"type": "Recorder", "label": "B"}]},
       {"name": "C", "active": false, "components": [{"type": "Recorder", "label": "C"}]}]},
    {"name": "D", "components": [{"type": "Recorder", "label": "D", "enabled": false}]}
  ]})")) << w.lastError();

  struct Step {
    const char* what;
    std::function<void()> act;
    Events expected;
  };
  // The steps share one world and build on each other, so their order matters. The load events are
  // already recorded when the first step, whose action is empty, is checked. E is created as a
  // root object, which is why switching A off later does not disable it.
  const std::vector<Step> steps = {
      {"load wakes active objects parent first; a disabled component only wakes", [] {},
       {"A.awake", "A.enable", "B.awake", "B.enable", "D.awake"}},
      {"first frame: starts, then updates; a component created in update waits for the next "
       "frame's start",
       [&] { w.frame(); },
       {"A.start", "B.start", "A.update", "E.awake", "E.enable", "B.update", "A.late", "B.late"}},
      {"second frame: the late component starts before its first update", [&] { w.frame(); },
       {"E.start", "A.update", "B.update", "E.update", "A.late", "B.late", "E.late"}},
      {"activating the inactive object wakes it now; it starts next frame",
       [&] { w->find("C")->setActive(true); }, {"C.awake", "C.enable"}},
      {"enabling the disabled component", [&] { w->find("D")->getComponent<Recorder>()->setEnabled(true); },
       {"D.enable"}},
      {"deactivating the parent disables its subtree", [&] { w->find("A")->setActive(false); },
       {"A.disable", "B.disable", "C.disable"}},
      {"re-activation enables again without a second awake or start; updates run in the order "
       "components first joined them",
       [&] {
         // C and D were enabled in earlier steps with no frame since, so their start is still due
         // and comes in this frame, before the updates.
         w->find("A")->setActive(true);
         w.frame();
       },
       {"A.enable", "B.enable", "C.enable", "C.start", "D.start", "A.update", "B.update", "E.update",
        "C.update", "D.update", "A.late", "B.late", "E.late", "C.late", "D.late"}},
      {"destroying at end of frame: disable then destroy, children first for destroy",
       [&] {
         // Only marks the object: the frame that follows still updates A and its children before
         // they are disabled and destroyed.
         w->destroy(*w->find("A"));
         EXPECT_TRUE(gEvents.empty()) << "deferred destroy ran early";
         w.frame();
       },
       {"A.update", "B.update", "E.update", "C.update", "D.update", "A.late", "B.late", "E.late",
        "C.late", "D.late", "A.disable", "B.disable", "C.disable", "C.destroy", "B.destroy", "A.destroy"}},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(take(), s.expected) << s.what;
  }
}

TEST_F(LifecycleTest, ActiveInHierarchyFollowsParents) {
  GameObject& a = w.make("a");
  GameObject& b = w.make("b", &a);
  GameObject& c = w.make("c", &b);
  b.setActive(false);
  // The object's own flag is untouched by its parent; only the state worked out through the
  // hierarchy changes.
  EXPECT_TRUE(c.activeSelf());
  EXPECT_FALSE(c.activeInHierarchy());
  c.transform().setParent(&a.transform());
  EXPECT_TRUE(c.activeInHierarchy()) << "moving out from under an inactive parent activates";
  c.transform().setParent(&b.transform());
  EXPECT_FALSE(c.activeInHierarchy());
}

TEST_F(LifecycleTest, ComponentAddedToInactiveObjectWaitsForActivation) {
  GameObject& o = w.make("o");
  o.setActive(false);
  // Setting the label after adding the component is early enough here, because awake waits until
  // the object is active.
  o.addComponent<Recorder>().label = "R";
  // Frames that pass while the object is inactive must not wake or start the component; the later
  // activation and a single frame then bring the whole sequence.
  w.frames(2);
  EXPECT_TRUE(take().empty());
  o.setActive(true);
  w.frame();
  EXPECT_EQ(take(), (Events{"R.awake", "R.enable", "R.start", "R.update", "R.late"}));
}

TEST_F(LifecycleTest, ComponentDisablingItselfInEnable) {
  GameObject& o = w.make("o");
  auto& c = o.addComponent<SelfOff>();
  w.frames(3);
  EXPECT_FALSE(c.enabled());
  EXPECT_EQ(c.updates, 0);
}

TEST_F(LifecycleTest, LoadRequestedDuringFrameHappensAfterIt) {
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "old", "components": [{"type": "Recorder", "label": "old"}]}]})"));
  w->setBuildSettings({{"Next"}, {}});
  w->find("old")->addComponent<Loader>();
  // Drops the events of loading the old scene, so what is left comes from the one frame that asks
  // for the new scene.
  take();
  w.frame();
  const Events e = take();
  ASSERT_GE(e.size(), 3u);
  // The old scene finishes its frame (late update) before it is torn down.
  auto late = std::find(e.begin(), e.end(), "old.late");
  auto destroyed = std::find(e.begin(), e.end(), "old.destroy");
  ASSERT_NE(late, e.end());
  // Without this check a missing destroy would pass the comparison below, since the end of the
  // list lies after any event found.
  ASSERT_NE(destroyed, e.end());
  EXPECT_LT(late, destroyed);
  EXPECT_EQ(w->activeScene().name, "sample");
  EXPECT_TRUE(Log::contains("loaded scene \"sample\""));
}

TEST_F(LifecycleTest, UpdateListChangedWhileItIsWalked) {
  struct Case {
    const char* name;
    Switcher::Action action;
    bool targetStartsEnabled;
    Events frame;  // the updates of the frame in which the switch happens
    Events next;   // and of the frame after it
  };
  // The list runs before, switcher, target, after; a target enabled during the pass runs in it
  // last, and from the next frame in its own place again.
  const Events without = {"before.update", "after.update"};
  const Events inPlace = {"before.update", "target.update", "after.update"};
  const std::vector<Case> cases = {
      {"enabled during the pass runs in it, last", Switcher::Enable, false, {"before.update", "after.update", "target.update"}, inPlace},
      {"enabled and disabled again does not run", Switcher::EnableThenDisable, false, without, without},
      {"disabled before its turn does not run", Switcher::Disable, true, without, without},
      {"destroyed before its turn does not run", Switcher::DestroyNow, true, without, without},
      {"its object destroyed before its turn", Switcher::DestroyObjectNow, true, without, without},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A world for each case, so a target destroyed in one leaves nothing behind in the next.
    test::TestWorld tw;
    // The object is inactive while the label is set, so that awake is logged under the right name.
    auto recorder = [&](const char* label) -> Recorder& {
      GameObject& o = tw.make(label);
      o.setActive(false);
      auto& r = o.addComponent<Recorder>();
      r.label = label;
      o.setActive(true);
      return r;
    };
    // The order of creation here gives the order of the update list: the switcher acts after
    // "before" has run and before the target's turn.
    recorder("before");
    auto& sw = tw.make("switcher").addComponent<Switcher>();
    Recorder& target = recorder("target");
    recorder("after");
    tw.frame();  // everyone has started; the switcher has no target yet
    // The target has already run once, so it has a place in the list to return to when it is
    // enabled again.
    if (!c.targetStartsEnabled) target.setEnabled(false);
    sw.action = c.action;
    // Some actions destroy the target, so the reference must not be used once the next frame has
    // run.
    sw.target = &target;
    gEvents.clear();
    auto updatesOfAFrame = [&] {
      gEvents.clear();
      tw.frame();
      Events updates;
      for (const std::string& e : gEvents) {
        // Switching and destroying also log enable, disable and destroy events; only the updates
        // are compared.
        if (e.ends_with(".update")) updates.push_back(e);
      }
      return updates;
    };
    // The first call runs the frame in which the switch happens and the second the frame after it,
    // so the two must stay in this order.
    EXPECT_EQ(updatesOfAFrame(), c.frame);
    EXPECT_EQ(updatesOfAFrame(), c.next);
    gEvents.clear();
  }
}

// Switched off and on between frames, a component runs where it first ran in every phase, so
// what reads another's result in the same frame keeps reading it fresh.
TEST_F(LifecycleTest, AComponentSwitchedOffAndOnKeepsItsPlaceInEveryPhase) {
  test::TestWorld tw;
  std::vector<Recorder*> recorders;
  for (const char* label : {"input", "look", "camera"}) {
    GameObject& o = tw.make(label);
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    r.label = label;
    o.setActive(true);
    recorders.push_back(&r);
  }
  tw.frame();
  // The last case enables look before input. If enabling simply added a component to the end of
  // the list, the order would become camera, look, input instead of staying input, look, camera.
  // The cases run one after another in the same world, so each also relies on the order left by
  // the one before.
  const struct {
    const char* name;
    std::function<void()> offAndOn;
  } cases[] = {
      {"the component", [&] { recorders[0]->setEnabled(false); recorders[0]->setEnabled(true); }},
      {"its object", [&] { recorders[1]->gameObject().setActive(false); recorders[1]->gameObject().setActive(true); }},
      {"two, in the other order", [&] {
         recorders[1]->setEnabled(false);
         recorders[0]->setEnabled(false);
         recorders[1]->setEnabled(true);
         recorders[0]->setEnabled(true);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.offAndOn();
    // Discards the disable and enable events made by the switching itself.
    gEvents.clear();
    tw.frame();
    Events phases;
    for (const std::string& e : gEvents) {
      if (e.ends_with(".update") || e.ends_with(".late")) phases.push_back(e);
    }
    EXPECT_EQ(phases, (Events{"input.update", "look.update", "camera.update", "input.late", "look.late", "camera.late"}));
  }
}

}  // namespace

}  // namespace ah
