/*
 * Checks how objects are copied and how scenes are loaded from JSON and from content files. The
 * first test copies an object and follows its links; the SceneFiles tests load fixture scenes by
 * name, with prefabs merged in, and then feed the loader bad input. A refused load has to name the
 * file and the place of the mistake, and must leave the running scene as it was.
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

TEST(Instantiate, LinksInsideTheCopyPointIntoTheCopy) {
  test::TestWorld w;
  // door links to its own leaf and, as peer, to an object beside it; the leaf links back to door.
  // The copy has to treat the two kinds of link differently.
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "outside", "components": [{"type": "Receiver"}]},
    {"name": "door", "components": [{"type": "Receiver", "buddy": "door/leaf", "peer": "outside", "damage": 3}],
     "children": [{"name": "leaf", "active": false, "components": [{"type": "Receiver", "buddy": "door"}]}]}
  ]})")) << w.lastError();
  GameObject* door = w->find("door");
  GameObject* copy = w->instantiate(*door);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "door(Clone)");
  auto* r = copy->getComponent<Receiver>();
  ASSERT_TRUE(r->buddy);
  EXPECT_EQ(r->buddy.get(), &copy->transform().child(0)->gameObject()) << "internal link remapped";
  EXPECT_EQ(r->peer.get(), w->find("outside")->getComponent<Receiver>()) << "outside link kept";
  EXPECT_FLOAT_EQ(r->damage, 3);
  GameObject& leafCopy = copy->transform().child(0)->gameObject();
  EXPECT_FALSE(leafCopy.activeSelf()) << "inactive children stay inactive";
  // The link upwards is remapped as well: it leads to the copy's root, not to the original door.
  EXPECT_EQ(leafCopy.getComponent<Receiver>()->buddy.get(), copy);
}

class SceneFiles : public ::testing::Test {
 protected:
  // The content root is set for the whole program, not for one world, so it is set before each
  // test loads a scene by name.
  void SetUp() override { Content::setRoot(test::fixturePath("content")); }
  test::TestWorld w;
};

TEST_F(SceneFiles, PrefabWithOverridesAndRelativeLinks) {
  ASSERT_TRUE(w->loadSceneNow("good")) << w.lastError();
  GameObject* door = w->find("front door");
  ASSERT_NE(door, nullptr);
  EXPECT_FLOAT_EQ(door->transform().position().x, 1);
  auto* r = door->getComponent<Receiver>();
  // The scene's value 7 wins over the prefab's, while the leaf and the links still come from the
  // prefab.
  EXPECT_FLOAT_EQ(r->damage, 7) << "instance value overrides the prefab";
  GameObject& leaf = door->transform().child(0)->gameObject();
  EXPECT_EQ(r->buddy.get(), &leaf);
  EXPECT_FALSE(leaf.activeSelf());
  EXPECT_FLOAT_EQ(leaf.getComponent<Receiver>()->damage, 2);
  EXPECT_EQ(leaf.getComponent<Receiver>()->buddy.get(), door);
  // A component given on the instance is merged into the prefab's component of the same type, so
  // there is one Receiver and not two.
  EXPECT_EQ(door->getComponents<Receiver>().size(), 1u) << "merged, not added";
}

TEST_F(SceneFiles, BadContentIsRefusedWholeWithFileAndPath) {
  struct Case {
    const char* what;
    std::string scene;  // a scene name, or inline JSON when it starts with '{'
    std::vector<std::string> mustContain;
  };
  const std::vector<Case> cases = {
      {"malformed file", "malformed", {"scenes/malformed.json", "malformed JSON"}},
      {"missing file", "nosuch", {"scenes/nosuch.json", "cannot open"}},
      {"unknown type", R"({"objects": [{"name": "x", "components": [{"type": "Nope"}]}]})",
       {"inline.json: /objects/0/components/0/type", "unknown component type \"Nope\""}},
      {"unknown field", R"({"objects": [{"components": [{"type": "Receiver", "dammage": 1}]}]})",
       {"/objects/0/components/0/dammage", "unknown field"}},
      {"wrong value type", R"({"objects": [{"components": [{"type": "Receiver", "damage": "lots"}]}]})",
       {"/objects/0/components/0/damage", "expected a number, got a string"}},
      {"unresolved link", R"({"objects": [{"children": [{"components": [{"type": "Receiver", "buddy": "ghost"}]}]}]})",
       {"/objects/0/children/0/components/0/buddy", "link \"ghost\" resolves to nothing"}},
      {"link to a missing component", R"({"objects": [{"name": "a"}, {"components": [{"type": "Receiver", "peer": "a"}]}]})",
       {"/objects/1/components/0/peer", "has no Receiver"}},
      {"unknown object key", R"({"objects": [{"nmae": "x"}]})", {"/objects/0/nmae", "unknown key"}},
      {"bad layer", R"({"objects": [{"layer": 40}]})", {"/objects/0/layer", "0..31"}},
      {"missing prefab", R"({"objects": [{"prefab": "Nope"}]})", {"prefabs/Nope.json"}},
      {"prefab containing itself", R"({"objects": [{"prefab": "Loop"}]})", {"nest too deeply"}},
      {"a path in a scene name", "../settings", {"not a scene name"}},
      {"not a scene", R"([1, 2])", {"a scene is an object"}},
  };
  // Gives the world a running scene first, so that each refused load has something it could spoil.
  ASSERT_TRUE(w->loadSceneNow("good"));
  const size_t rootsBefore = w->roots().size();
  for (const auto& c : cases) {
    bool ok;
    // A leading '[' counts as inline too, so that "[1, 2]" reaches the loader as JSON. All else is
    // taken as a scene name, "../settings" included. The text must not be empty, since front()
    // needs a character.
    if (c.scene.front() == '{' || c.scene.front() == '[') {
      // parse throws on malformed text, so inline cases must be valid JSON; the malformed one is a
      // file. The last argument is the file name that errors show, as in "inline.json:
      // /objects/0".
      ok = w->loadSceneFromJson(nlohmann::json::parse(c.scene), "inline", "inline.json");
    } else {
      ok = w->loadSceneNow(c.scene);
    }
    EXPECT_FALSE(ok) << c.what;
    for (const auto& s : c.mustContain) {
      EXPECT_NE(w.lastError().find(s), std::string::npos) << c.what << ": \"" << w.lastError() << "\" lacks \"" << s << "\"";
    }
    EXPECT_EQ(w->activeScene().name, "good") << c.what << ": the running scene stays";
    // One world serves all cases, so an object left over from a refused load would change the
    // number of roots and show up here.
    EXPECT_EQ(w->roots().size(), rootsBefore) << c.what << ": nothing half-loaded stays";
  }
}

}  // namespace
}  // namespace ah
