#include <gtest/gtest.h>

#include "engine/core/Content.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

class Receiver : public Behaviour {
  AH_COMPONENT(Receiver, Behaviour)

 public:
  std::vector<std::string> got;
  Ref<GameObject> buddy;
  Ref<Receiver> peer;
  float damage = 0;
  void PickUpItem() { got.push_back(gameObject().name() + ":PickUpItem"); }
  void ApplyDamage(float d) {
    damage += d;
    got.push_back(gameObject().name() + ":ApplyDamage");
  }
  void Hit(GameObject& by) { got.push_back(gameObject().name() + ":Hit by " + by.name()); }
};
AH_REFLECT(Receiver) {
  t.field(AH_FIELD(buddy));
  t.field(AH_FIELD(peer));
  t.field(AH_FIELD(damage));
  t.method("PickUpItem", &Receiver::PickUpItem);
  t.method("ApplyDamage", &Receiver::ApplyDamage);
  t.method("Hit", &Receiver::Hit);
}

struct Tree {
  GameObject *root, *mid, *leaf, *other;
};
Tree makeTree(test::TestWorld& w) {
  Tree t;
  t.root = &w.make("root");
  t.mid = &w.make("mid", t.root);
  t.leaf = &w.make("leaf", t.mid);
  t.other = &w.make("other", t.root);
  for (GameObject* o : {t.root, t.mid, t.leaf, t.other}) o->addComponent<Receiver>();
  return t;
}
std::vector<std::string> all(const Tree& t) {
  std::vector<std::string> out;
  for (GameObject* o : {t.root, t.mid, t.leaf, t.other}) {
    for (auto& s : o->getComponent<Receiver>()->got) out.push_back(s);
  }
  return out;
}

TEST(Messages, TravelUpAndDown) {
  struct Case {
    const char* what;
    std::function<void(const Tree&)> send;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"to one object", [](const Tree& t) { t.mid->sendMessage("PickUpItem"); }, {"mid:PickUpItem"}},
      {"upwards from a leaf through every parent",
       [](const Tree& t) { t.leaf->sendMessageUpwards("PickUpItem", MessageArg(t.other)); },
       {"root:PickUpItem", "mid:PickUpItem", "leaf:PickUpItem"}},
      {"broadcast to all children", [](const Tree& t) { t.root->broadcastMessage("ApplyDamage", 2.5f); },
       {"root:ApplyDamage", "mid:ApplyDamage", "leaf:ApplyDamage", "other:ApplyDamage"}},
      {"no receiver is fine", [](const Tree& t) { t.root->broadcastMessage("NobodyListens"); }, {}},
      {"an object argument", [](const Tree& t) { t.leaf->sendMessage("Hit", MessageArg(t.other)); },
       {"leaf:Hit by other"}},
      {"inactive objects take none",
       [](const Tree& t) {
         t.mid->setActive(false);
         t.root->broadcastMessage("PickUpItem");
       },
       {"root:PickUpItem", "other:PickUpItem"}},
  };
  for (const auto& c : cases) {
    test::TestWorld w;
    Tree t = makeTree(w);
    c.send(t);
    auto got = all(t);
    std::sort(got.begin(), got.end());
    auto expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected) << c.what;
  }
}

TEST(Messages, HandlerNeedingAnArgumentIsSkippedWithAWarning) {
  test::TestWorld w;
  Tree t = makeTree(w);
  t.leaf->sendMessage("ApplyDamage");
  EXPECT_TRUE(all(t).empty());
  EXPECT_EQ(Log::entries().back().level, LogLevel::Warning);
}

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
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rc) << "components go with their object";
  EXPECT_EQ(w->find("a"), nullptr);
}

TEST(Destroy, AfterADelayInGameTime) {
  test::TestWorld w(0.1f);
  GameObject& a = w.make("a");
  Ref<GameObject> ra(&a);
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
  EXPECT_EQ(w->findWithTag("kid1"), &k2);
  EXPECT_EQ(w->findAllWithTag("kid1").size(), 1u);
}

TEST(Components, LookupsOnSelfChildrenAndParents) {
  test::TestWorld w;
  Tree t = makeTree(w);
  t.leaf->setActive(false);
  EXPECT_EQ(t.root->getComponentsInChildren<Receiver>().size(), 3u);
  EXPECT_EQ(t.root->getComponentsInChildren<Receiver>(true).size(), 4u);
  EXPECT_EQ(t.leaf->getComponentInParent<Receiver>(), t.leaf->getComponent<Receiver>());
  EXPECT_EQ(t.mid->getComponentsInParent<Receiver>().size(), 2u);
  EXPECT_NE(t.root->getComponent("Behaviour"), nullptr) << "lookup by a base type name";
}

TEST(Instantiate, LinksInsideTheCopyPointIntoTheCopy) {
  test::TestWorld w;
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
  EXPECT_EQ(leafCopy.getComponent<Receiver>()->buddy.get(), copy);
}

TEST(Scenes, KeptObjectsSurviveLoads) {
  test::TestWorld w;
  GameObject& music = w.make("music");
  music.keepAcrossLoads();
  w.make("level thing");
  ASSERT_TRUE(w->loadSceneNow("sample"));
  EXPECT_EQ(w->find("music"), &music);
  EXPECT_EQ(w->find("level thing"), nullptr);
  EXPECT_NE(w->find("Lamp"), nullptr);
}

TEST(Reflection, FieldsByNameAndDump) {
  test::TestWorld w;
  Tree t = makeTree(w);
  auto* r = t.leaf->getComponent<Receiver>();
  ASSERT_TRUE(test::TestWorld::setField(*r, "buddy", "root/other"));
  EXPECT_EQ(r->buddy.get(), t.other);
  ASSERT_TRUE(test::TestWorld::setField(*r, "damage", 4.5));
  EXPECT_EQ(test::TestWorld::field(*r, "damage"), 4.5);
  ASSERT_TRUE(test::TestWorld::setField(*r, "enabled", false));
  EXPECT_FALSE(r->enabled());
  const auto dump = SceneLoader::dump(*t.leaf);
  EXPECT_EQ(dump["components"][0]["type"], "Receiver");
  EXPECT_EQ(dump["components"][0]["buddy"], "/root/other");
  EXPECT_TRUE(invokeMethod(*r, "PickUpItem"));
  EXPECT_FALSE(invokeMethod(*r, "NoSuchOperation"));
}

}  // namespace
}  // namespace ah

namespace ah {
namespace {

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override { Content::setRoot(test::fixturePath("content")); }
  test::TestWorld w;
};

TEST_F(SceneFiles, PrefabWithOverridesAndRelativeLinks) {
  ASSERT_TRUE(w->loadSceneNow("good")) << w.lastError();
  GameObject* door = w->find("front door");
  ASSERT_NE(door, nullptr);
  EXPECT_FLOAT_EQ(door->transform().position().x, 1);
  auto* r = door->getComponent<Receiver>();
  EXPECT_FLOAT_EQ(r->damage, 7) << "instance value overrides the prefab";
  GameObject& leaf = door->transform().child(0)->gameObject();
  EXPECT_EQ(r->buddy.get(), &leaf);
  EXPECT_FALSE(leaf.activeSelf());
  EXPECT_FLOAT_EQ(leaf.getComponent<Receiver>()->damage, 2);
  EXPECT_EQ(leaf.getComponent<Receiver>()->buddy.get(), door);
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
  ASSERT_TRUE(w->loadSceneNow("good"));
  const size_t rootsBefore = w->roots().size();
  for (const auto& c : cases) {
    bool ok;
    if (c.scene.front() == '{' || c.scene.front() == '[') {
      ok = w->loadSceneFromJson(nlohmann::json::parse(c.scene), "inline", "inline.json");
    } else {
      ok = w->loadSceneNow(c.scene);
    }
    EXPECT_FALSE(ok) << c.what;
    for (const auto& s : c.mustContain) {
      EXPECT_NE(w.lastError().find(s), std::string::npos) << c.what << ": \"" << w.lastError() << "\" lacks \"" << s << "\"";
    }
    EXPECT_EQ(w->activeScene().name, "good") << c.what << ": the running scene stays";
    EXPECT_EQ(w->roots().size(), rootsBefore) << c.what << ": nothing half-loaded stays";
  }
}

}  // namespace
}  // namespace ah
