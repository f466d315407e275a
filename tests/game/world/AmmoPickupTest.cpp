/*
 * Tests `AmmoPickup`, the items a player takes into the hand, from the aim label through the
 * pickup to the landing after a drop. `makeItem` lays an item on the floor of a `Room`, and
 * `PickUpItem` moves it to the hand. Taking a second item drops the first, so most of the tests
 * use a pair: the second pickup starts the fall that is then observed. A drop takes time: the item
 * stays a child of the hand for 0.2 s, and the noise marker moves when it lands. The player's
 * flags, target and marker are the shared state.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/story/bigbrother.h"
#include "game/world/AmmoPickup.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

using test::clip;

TEST(AmmoPickup, AimLabelsInEveryLanguageAndEnglishOutsideThem) {
  struct Row {
    const char* what;
    int keynumber;
    bool screwdriver, soccerball;
    std::array<const char*, 8> texts;
  };
  const Row rows[] = {
      {"mask", 999999, false, false,
       {"mask", "masque", "maschera", "Maske", "máscara", "mascarar", "маскировать", "面具"}},
      {"bookcase key", 3, false, false,
       {"bookcase key", "clé de bibliothèque", "chiave libreria", "Bücherregalschlüssel",
        "llave de estantería", "chave estante", "книжный шкаф", "书柜钥匙"}},
      {"entrance key", 1, false, false,
       {"entrance door key", "clé de porte d'entrée", "chiave della porta d'ingresso",
        "Eingangstürschlüssel", "llave de la puerta de entrada", "chave da porta de entrada",
        "ключ от входной двери", "进门钥匙"}},
      {"screwdriver", 0, true, false,
       {"screwdriver", "Tournevis", "Cacciavite", "Schraubendreher", "destornillador",
        "Chave de fenda", "отвертка", "螺丝刀"}},
      {"toilet key", 2, false, false,
       {"toilet key", "clé de toilette", "chiave del gabinetto", "Toilettenschlüssel",
        "llave de baño", "chave do banheiro", "ключ от туалета", "厕所钥匙"}},
      {"rooftop key", 5, false, false,
       {"rooftop key", "clé sur le toit", "chiave sul tetto", "Schlüssel auf dem Dach",
        "llave de la azotea", "chave do telhado", "ключ на крыше", "屋顶钥匙"}},
      {"soccer ball", 0, false, true,
       {"soccer ball", "ballon de football", "palla da calcio", "Fußball", "balón de fútbol",
        "bola de futebol", "футбольный мяч", "足球"}},
      // A later row wins: a screwdriver numbered 2 is labelled as the toilet key.
      {"screwdriver with number 2", 2, true, false,
       {"toilet key", "clé de toilette", "chiave del gabinetto", "Toilettenschlüssel",
        "llave de baño", "chave do banheiro", "ключ от туалета", "厕所钥匙"}},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i <= 8; ++i) {
      test::LanguageScope scope(test::kLanguageCodes[i]);
      SCOPED_TRACE(std::string(row.what) + " in " + test::kLanguageCodes[i]);
      // Columns follow the order of `kLanguageCodes`. Index 8 lies outside the eight languages and
      // must give column 0, English.
      EXPECT_EQ(AmmoPickup::aimLabel(row.keynumber, row.screwdriver, row.soccerball, "scene"),
                row.texts[i < 8 ? i : 0]);
    }
  }
  // Nothing matches: the scene's label stays.
  EXPECT_EQ(AmmoPickup::aimLabel(0, false, false, "locker"), "locker");
  // Number 4 has no label of its own, so the fourth argument comes back as it was.
  EXPECT_EQ(AmmoPickup::aimLabel(4, false, false, ""), "");
}

// A hand item lying on the floor in front of the player.
struct Item {
  // The world owns the object and its components; these are borrowed pointers for the tests to
  // reach them.
  GameObject* object;
  AmmoPickup* pickup;
  RigidBody* body;
  BoxCollider* box;
};

// The body is left dynamic, so the item settles on the floor by itself. The landing clip carries
// the item's name, which lets a test pick one item's landing out of the audio journal.
Item makeItem(test::WorldRig& r, const std::string& name, Vec3 at) {
  GameObject& o = r.w.make(name);
  o.setTag("Usable");
  o.transform().setPosition(at);
  auto& box = o.addComponent<BoxCollider>();
  box.setSize({0.1f, 0.05f, 0.1f});
  auto& body = o.addComponent<RigidBody>();
  auto& pickup = o.addComponent<AmmoPickup>();
  pickup.key = true;
  pickup.fullSound = clip(name + " lands");
  return {&o, &pickup, &body, &box};
}

struct Room : test::WorldRig {
  Room() {
    GameObject& floor = w.make("Floor");
    // Centred at -0.5 with a height of 1, so the floor's top is at y = 0.
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({20, 1, 20});
  }
};

TEST(AmmoPickup, TakingAnItemPutsItInTheHandKinematicAndTaggedKey) {
  Room r;
  Item key = makeItem(r, "toilet key", {1, 0.05f, 1});
  key.pickup->keynumber = 2;
  // The item starts at 0.05 with a half height of 0.025, so it drops a short way first. `grounded`
  // must be true before the pickup for its reset to prove anything.
  r.w.frames(30);
  EXPECT_TRUE(key.pickup->grounded);
  key.object->sendMessageUpwards("PickUpItem", MessageArg(r.playerObject));
  EXPECT_EQ(key.object->transform().parent(), &r.hand->transform());
  EXPECT_EQ(key.object->tag(), "Key");
  EXPECT_EQ(key.object->layer(), 8);
  EXPECT_FALSE(key.pickup->grounded);
  // In the hand, physics lets go of the item: the body no longer falls and the collider no longer
  // touches anything.
  EXPECT_TRUE(key.body->isKinematic());
  EXPECT_FALSE(key.box->enabled());
  // The local position is the item's place relative to the hand; the mask has a place of its own
  // in the next test.
  EXPECT_NEAR(glm::distance(key.object->transform().localPosition(), Vec3(0.015f, -0.005f, 0.025f)), 0, 1e-5f);
  EXPECT_TRUE(r.player->buttondrop->activeSelf());
}

TEST(AmmoPickup, TheMaskAndTheScrewdriverSitTheirOwnWayAndSetThePlayersFlags) {
  Room r;
  Item mask = makeItem(r, "mask", {1, 0.05f, 1});
  mask.pickup->mask = true;
  mask.pickup->keynumber = AmmoPickup::kMaskNumber;
  // Two separate materials, so the test can tell the worn look from the dropped one.
  mask.pickup->maskmaterial = Material::create("Lit");
  mask.pickup->maskmaterialout = Material::create("Lit");
  auto& renderer = mask.object->addComponent<MeshRenderer>();
  Item driver = makeItem(r, "screwdriver", {2, 0.05f, 1});
  driver.pickup->screwdriver = true;
  r.w.frame();
  mask.pickup->PickUpItem();
  EXPECT_TRUE(r.player->masked);
  EXPECT_EQ(renderer.materials.at(0), mask.pickup->maskmaterial);
  EXPECT_NEAR(glm::distance(mask.object->transform().localPosition(), Vec3(0.005f, 0.001f, 0.007f)), 0, 1e-5f);
  // Zero Euler angles: the mask takes on the hand's own rotation.
  EXPECT_NEAR(glm::length(mask.object->transform().localEulerAngles()), 0, 1e-3f);

  // Taking the screwdriver drops the mask: its flag goes before the screwdriver's comes.
  driver.pickup->PickUpItem();
  EXPECT_FALSE(r.player->masked);
  EXPECT_TRUE(r.player->screwdriver);
  // The drop begins inside the call: the mask is falling, dynamic and solid at once. It is still a
  // child of the hand, though, so for a moment the hand has two children and the screwdriver is
  // the second.
  EXPECT_TRUE(mask.pickup->fall);
  EXPECT_FALSE(mask.body->isKinematic());
  EXPECT_TRUE(mask.box->enabled());
  ASSERT_EQ(r.hand->transform().childCount(), 2);
  EXPECT_EQ(r.hand->transform().child(1), &driver.object->transform());
  // 0.2 s later the mask is out of the hand, usable again, in its dropped material.
  r.w.runFor(0.25);
  EXPECT_EQ(r.hand->transform().childCount(), 1);
  EXPECT_EQ(mask.object->transform().parent(), nullptr);
  EXPECT_EQ(mask.object->tag(), "Usable");
  EXPECT_EQ(mask.object->layer(), 0);
  EXPECT_EQ(renderer.materials.at(0), mask.pickup->maskmaterialout);
}

TEST(AmmoPickup, ADroppedItemMarksWhereItLandsNotWhereTheHandWas) {
  Room r;
  // The hand is raised to 1.4, so a marker left at the hand would be far from one at the landing
  // place near the floor.
  r.hand->transform().setLocalPosition({0.3f, 1.4f, 0.5f});
  Item first = makeItem(r, "entrance key", {1, 0.05f, 1});
  Item second = makeItem(r, "rooftop key", {-1, 0.05f, 1});
  r.w.frame();
  first.pickup->PickUpItem();
  r.w.frame();
  // Taking the second key is what drops the first.
  second.pickup->PickUpItem();
  // 0.15 s is short of the 0.2 s release, so the player must not have a target yet.
  r.w.runFor(0.15);
  EXPECT_EQ(r.player->target.get(), nullptr) << "still in the air";
  r.w.runFor(2.0);
  EXPECT_TRUE(first.pickup->grounded);
  EXPECT_FALSE(first.pickup->fall);
  EXPECT_EQ(r.player->target.get(), r.marker);
  const Vec3 lay = first.object->transform().position();
  // The height is checked on its own, because a marker that followed a key hanging in the air
  // would pass the distance check below.
  EXPECT_LT(lay.y, 0.2f);
  // Slower than 1 m/s counts as landed, so it may still slide a little.
  EXPECT_LT(glm::distance(r.marker->transform().position(), lay), 0.1f);
  EXPECT_LT(r.marker->transform().position().y, 0.2f);
  // Cleared by the landing; the test without a sound shows it still raised.
  EXPECT_FALSE(r.player->touchkey);
  const auto landings = r.audio().entriesFor("entrance key lands", AudioEvent::Play);
  ASSERT_EQ(landings.size(), 1u);
  EXPECT_FLOAT_EQ(landings[0].volume, 1.0f);
  EXPECT_FLOAT_EQ(landings[0].spatialBlend, 1.0f);
}

TEST(AmmoPickup, ALandingWithoutASoundLeavesTheMarkerAlone) {
  Room r;
  Item first = makeItem(r, "quiet", {1, 0.05f, 1});
  // With no clip, the landing still settles the item's own state, but target, `touchkey` and
  // marker stay as they were. The marker is therefore compared exactly with the origin, where it
  // began.
  first.pickup->fullSound = nullptr;
  Item second = makeItem(r, "other", {-1, 0.05f, 1});
  r.w.frame();
  first.pickup->PickUpItem();
  second.pickup->PickUpItem();
  r.w.runFor(2.0);
  EXPECT_TRUE(first.pickup->grounded);
  EXPECT_FALSE(first.pickup->fall);
  EXPECT_EQ(r.player->target.get(), nullptr);
  EXPECT_TRUE(r.player->touchkey);
  EXPECT_EQ(r.marker->transform().position(), Vec3(0.0f));
}

TEST(AmmoPickup, TheBallTellsTheCompanionAndItsDropClearsTheFlag) {
  Room r;
  Item ball = makeItem(r, "ball", {1, 0.1f, 1});
  ball.pickup->soccerball = true;
  GameObject& bobSense = r.w.make("BobSense");
  // This Bob has no caption or voice set up, so his counter of running short lines, `waittext`, is
  // what shows that he was told.
  auto& bob = bobSense.addComponent<bigbrother>();
  ball.pickup->kidobj = &bobSense;
  Item key = makeItem(r, "key", {2, 0.05f, 1});
  r.w.frame();
  ball.pickup->PickUpItem();
  EXPECT_TRUE(r.player->havesoccerball);
  EXPECT_EQ(bob.waittext, 1) << "Bob tells the player to go out";
  key.pickup->PickUpItem();
  // Long enough for the 0.2 s release to have finished before the flag is read.
  r.w.runFor(0.25);
  EXPECT_FALSE(r.player->havesoccerball);
}

}  // namespace
}  // namespace ah
