/*
 * Loads a scene holding a StoreWipe and checks that one frame empties the preference store and
 * that later writes survive.
 */
#include <gtest/gtest.h>

#include "engine/core/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

TEST(StoreWipe, EmptiesEveryKeyBeforeTheFirstFrameAndOnlyThen) {
  ScopedPrefs scoped;
  prefs().setInt("Level", 7);
  prefs().setFloat("senslook", 2.5f);
  prefs().setString("kit.inventory", "key,battery");
  test::TestWorld w;
  ASSERT_TRUE(
      w.loadSceneText(R"({"objects": [{"name": "wipe", "components": [{"type": "StoreWipe"}]}]})"))
      << w.lastError();
  w.frame();
  EXPECT_EQ(prefs().size(), 0u);
  EXPECT_FALSE(prefs().hasKey("kit.inventory"));
  EXPECT_EQ(prefs().getInt("Level"), 0);

  // What the level writes afterwards stays.
  prefs().setInt("Kid", 1);
  // Three more frames would show a wipe that runs again: Kid would then read 0.
  w.frames(3);
  EXPECT_EQ(prefs().getInt("Kid"), 1);
}

}  // namespace
}  // namespace ah
