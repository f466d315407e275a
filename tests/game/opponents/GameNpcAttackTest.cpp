#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "game/opponents/GameNpcAttack.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// Hits on the kid feed its hit bar; hits on anything else, or through the looked-through layers,
// do not.
TEST(GameNpcAttack, AShotThatLandsOnTheKidFillsItsHitBar) {
  struct Case {
    const char* what;
    const char* tag;
    int layer;
    float bar;
  };
  const Case cases[] = {{"the kid", "kid", 0, 0.1f}, {"a crate", "Untagged", 0, 0.0f},
                        {"the kid's trigger layer is looked through", "kid", 20, 0.0f},
                        {"and layer 11", "kid", 11, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld w;
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Bar"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "ProgressBarScript"}}}}},
          {{"name", "Target"}, {"tag", c.tag}, {"layer", c.layer}, {"position", {0, 0, 4}},
           {"components", {{{"type", "BoxCollider"}, {"center", {0, 1.5, 0}}, {"size", {1, 3, 1}}}}}},
          {{"name", "Shooter"}, {"components", {{{"type", "GameNpcAttack"}, {"melee", false}, {"range", 20.0}}}}}}}};
    ASSERT_TRUE(w.loadSceneText(scene.dump())) << w.lastError();
    w.frames(2);
    ASSERT_TRUE(w->find("Shooter")->getComponent<NpcAttack>()->Attack(*w->find("Target")));
    EXPECT_FLOAT_EQ(w->find("Bar")->getComponent<Image>()->fillAmount(), c.bar);
  }
}

}  // namespace
}  // namespace ah
