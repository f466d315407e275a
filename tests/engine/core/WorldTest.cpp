/*
 * Checks when objects and components go away, which of them a search finds and what a scene load
 * keeps or clears. The destroy tests hold a Ref to the target, which turns false once the target
 * is gone, and run frames to reach that moment.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "tests/engine/core/CoreFixture.h"

namespace ah {
namespace {

using test::makeTree;
using test::Receiver;
using test::Tree;

TEST(Destroy, DeferredVersusImmediate) {
  test::TestWorld w;
  GameObject& a = w.make("a");
  GameObject& b = w.make("b");
  Ref<GameObject> ra(&a), rb(&b);
  Ref<Receiver> rc(&a.addComponent<Receiver>());
  w->destroy(a);
  EXPECT_TRUE(ra) << "a deferred destroy waits for the end of the frame";
  EXPECT_TRUE(rc);
  w->destroyImmediate(b);
  EXPECT_FALSE(rb) << "an immediate destroy empties links at once";
  EXPECT_EQ(w->find("b"), nullptr);
  w.frame();
  // From here on a and b are dangling references, so only the Refs and a search by name are used.
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc) << "components go with their object";
  EXPECT_EQ(w->find("a"), nullptr);
}

TEST(Destroy, AfterADelayInGameTime) {
  test::TestWorld w(0.1f);
  GameObject& a = w.make("a");
  Ref<GameObject> ra(&a);
  // At 0.1 s a frame, four frames reach 0.4 s and the fifth reaches the delay of 0.5 s.
  w->destroy(a, 0.5f);
  w.frames(4);
  EXPECT_TRUE(ra);
  w.frame();
  EXPECT_FALSE(ra);
}

TEST(Destroy, ComponentAloneLeavesItsObject) {
  test::TestWorld w;
  GameObject& a = w.make("a");
  auto& r = a.addComponent<Receiver>();
  Ref<Receiver> rr(&r);
  w->destroy(r);
  w.frame();
  EXPECT_FALSE(rr);
  EXPECT_EQ(a.getComponent<Receiver>(), nullptr);
  EXPECT_NE(w->find("a"), nullptr);
}

TEST(Find, ByNameSeesInactiveByTagOnlyActive) {
  test::TestWorld w;
  GameObject& menu = w.make("MenuPause");
  menu.setActive(false);
  EXPECT_EQ(w->find("MenuPause"), &menu);
  GameObject& k1 = w.make("kidA");
  GameObject& k2 = w.make("kidB");
  k1.setTag("kid1");
  k2.setTag("kid1");
  k1.setActive(false);
  // Both objects carry the tag, but kidA is inactive, so the search passes over it although it was
  // made first.
  EXPECT_EQ(w->findWithTag("kid1"), &k2);
  EXPECT_EQ(w->findAllWithTag("kid1").size(), 1u);
}

TEST(Scenes, KeptObjectsSurviveLoads) {
  test::TestWorld w;
  GameObject& music = w.make("music");
  music.keepAcrossLoads();
  w.make("level thing");
  ASSERT_TRUE(w->loadSceneNow("sample"));
  // Comparing addresses shows that the very same object was kept, not one rebuilt under its name.
  EXPECT_EQ(w->find("music"), &music);
  EXPECT_EQ(w->find("level thing"), nullptr);
  EXPECT_NE(w->find("Lamp"), nullptr);
}

TEST(Scenes, AGoodLoadClearsTheLastLoadError) {
  struct Case {
    const char* what;
    std::function<bool(test::TestWorld&)> load;
  };
  const std::vector<Case> cases = {
      {"from a file", [](test::TestWorld& w) { return w->loadSceneNow("sample"); }},
      {"from JSON", [](test::TestWorld& w) { return w.loadSceneText(R"({"objects": [{"name": "a"}]})"); }},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    // A failed load comes first, so that there is an error for the good load to clear.
    ASSERT_FALSE(w->loadSceneNow("nosuch"));
    ASSERT_NE(w.lastError(), "");
    ASSERT_TRUE(c.load(w)) << c.what << ": " << w.lastError();
    EXPECT_EQ(w.lastError(), "") << c.what;
  }
}

}  // namespace
}  // namespace ah
