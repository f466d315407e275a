#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/ui/Image.h"
#include "game/opponents/CharacterDamage.h"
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

// The kid's capsule is for walking: an attack goes through it to his tagged body, or past him
// when it misses the body.
TEST(GameNpcAttack, AShotAtTheKidPassesHisCapsuleToHisBody) {
  struct Case {
    const char* what;
    float sideways;  // the kid's offset across the line of fire
    float bar;
  };
  const Case cases[] = {{"on his chest", 0.0f, 0.1f}, {"through the capsule's edge, past his chest", 0.3f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestWorld w;
    const nlohmann::json scene = {
        {"objects",
         {{{"name", "Bar"}, {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "ProgressBarScript"}}}}},
          {{"name", "Kid"}, {"tag", "kid1"}, {"layer", 13}, {"position", {c.sideways, 0, 4}},
           {"components", {{{"type", "CapsuleCollider"}, {"center", {0, 1, 0}}, {"radius", 0.4}, {"height", 2.0}},
                           {{"type", "CharacterDamage"}, {"initialHitPoints", 100}}}},
           {"children", {{{"name", "Torso"}, {"tag", "kid"}, {"layer", 13}, {"position", {0, 1.3, 0}},
                          {"components", {{{"type", "BoxCollider"}, {"size", {0.3, 0.6, 0.3}}}, {{"type", "LocationDamage"}}}}}}}},
          {{"name", "Aim"}, {"position", {0, 0, 8}}},
          {{"name", "Shooter"}, {"components", {{{"type", "GameNpcAttack"}, {"melee", false}, {"range", 20.0}}}}}}}};
    ASSERT_TRUE(w.loadSceneText(scene.dump())) << w.lastError();
    w.frames(2);
    const float hp = w->find("Kid")->getComponent<CharacterDamage>()->hitPoints;
    // Fired along x = 0 at a point beyond the kid.
    ASSERT_TRUE(w->find("Shooter")->getComponent<NpcAttack>()->Attack(*w->find("Aim")));
    EXPECT_FLOAT_EQ(w->find("Bar")->getComponent<Image>()->fillAmount(), c.bar);
    if (c.bar == 0.0f) {
      EXPECT_EQ(w->find("Kid")->getComponent<CharacterDamage>()->hitPoints, hp) << "not touched";
    }
  }
}

}  // namespace
}  // namespace ah
