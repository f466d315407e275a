/*
 * Drives opencommode, opendoor and moveobj inside small simulated worlds, built afresh for each
 * table row or test. A use arrives as a PickUpItem message or a direct call. The world is then
 * advanced by frames or seconds, and the outcome is read from animation states, colliders, active
 * flags and the audio journal. The journal gathers entries until it is cleared, so the tests that
 * compare whole sound lists drain it between uses.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animation.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Text.h"
#include "game/world/AmmoPickup.h"
#include "game/world/moveobj.h"
#include "game/world/opencommode.h"
#include "game/world/opendoor.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

using test::clip;
using test::swingClip;

// What one use sounded like: the clips started, in order, with their volumes.
std::vector<std::pair<std::string, float>> soundsOf(test::WorldRig& r) {
  std::vector<std::pair<std::string, float>> out;
  for (const AudioJournalEntry& e : r.audio().journal()) {
    if (e.event == AudioEvent::Play) out.emplace_back(e.clip, e.volume);
  }
  // Reading also empties the journal, so a result covers only the time since the previous call. A
  // second call with no use in between returns an empty list.
  r.audio().clearJournal();
  return out;
}

using Sounds = std::vector<std::pair<std::string, float>>;

// A piece of furniture: an animated parent and the usable front named as the table says.
struct Piece {
  // The pointers below refer to objects and components made in this world and do not own them.
  // They must not be used after the rig is gone.
  test::WorldRig r;
  GameObject* parent = nullptr;
  GameObject* front = nullptr;
  Animation* anim = nullptr;
  opencommode* piece = nullptr;
  BoxCollider* collider = nullptr;

  Piece(const std::string& name, std::initializer_list<const char*> clips) {
    parent = &r.w.make("Pivot");
    anim = &parent->addComponent<Animation>();
    // A clip that started by itself would be reported by playing() as if a use had caused it.
    anim->playAutomatically = false;
    for (const char* c : clips) anim->addClip(swingClip(c, "", 0.5f, 30.0f));
    // The usable front is a child of the animated object, so opencommode has to find the Animation
    // on its parent rather than beside itself.
    front = &r.w.make(name, parent);
    front->setTag("Usable");
    collider = &front->addComponent<BoxCollider>();
    piece = &front->addComponent<opencommode>();
    piece->pickupSound = clip("pickup");
    piece->closeSound = clip("close");
    piece->fullSound = clip("full");
    // One frame passes before the first use, and the journal is cleared after it, so nothing
    // sounded during setup counts towards a row.
    r.w.frame();
    r.audio().clearJournal();
  }
  // The use ray's message, as it climbs from the collider.
  void use() {
    front->sendMessageUpwards("PickUpItem", MessageArg(r.playerObject));
    r.w.frame();
  }
  // Gives the first enabled state, or an empty string when none is enabled. If two were enabled at
  // once, the later one would go unreported.
  std::string playing() {
    for (const auto& s : anim->states()) {
      if (s->enabled()) return s->name();
    }
    return "";
  }
};

TEST(opencommode, EveryNamedPieceOpensAndClosesAsItsRowSays) {
  struct Row {
    const char* name;
    const char* openAnim;
    const char* closeAnim;  // nullptr: the second use does nothing
    // A null closing clip does not mean silence: the second use of ZAM_Closet_001 still sounds
    // "full", while that of book_open sounds nothing.
    Sounds opening, closing;
  };
  // The lists are compared entry by entry, so order matters as well as volume. Exact comparison
  // works because 0.75 and 1.0 have exact float values.
  const Sounds drawerOpen{{"pickup", 0.75f}, {"full", 0.75f}};
  const Sounds drawerClose{{"close", 0.75f}, {"full", 0.75f}};
  const Row rows[] = {
      {"ZAM_Commode_001", "ZAM_Commode_Open01", "ZAM_Commode_Close01", drawerOpen, drawerClose},
      {"ZAM_Commode_002", "ZAM_Commode_Open02", "ZAM_Commode_Close02", drawerOpen, drawerClose},
      {"ZAM_Commode_003", "ZAM_Commode_Open03", "ZAM_Commode_Close03", drawerOpen, drawerClose},
      {"ZAM_BedSideTable_001", "ZAM_BedsideTable_Open", "ZAM_BedsideTable_Close", drawerOpen,
       drawerClose},
      {"ZAM_BedSideTableTwo_001", "ZAM_BedsideTable2up_Open", "ZAM_BedsideTable2up_Close",
       drawerOpen, drawerClose},
      {"ZAM_BedSideTableTwo_002", "ZAM_BedsideTable2down_Open", "ZAM_BedsideTable2down_Close",
       drawerOpen, drawerClose},
      {"DoorCabinet01", "Cabinetrightopen", "Cabinetrightclose", drawerOpen, drawerClose},
      {"DoorCabinet02", "Cabinetleftopen", "Cabinetleftclose", drawerOpen, drawerClose},
      {"book_open", "Library", nullptr, {{"pickup", 0.75f}}, {}},
      {"ZAM_Closet_001", "closet", nullptr, {{"pickup", 1.0f}, {"full", 0.75f}}, {{"full", 0.75f}}},
      {"ZAM_Closet_002", "closet2open", "closet2close", drawerOpen, drawerClose},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The name "unused" stands in for a missing closing clip, so that no null pointer reaches
    // swingClip.
    Piece p(row.name, {row.openAnim, row.closeAnim ? row.closeAnim : "unused"});
    p.use();
    EXPECT_EQ(p.playing(), row.openAnim);
    EXPECT_EQ(soundsOf(p.r), row.opening);
    EXPECT_TRUE(p.piece->open);
    // The collider is off for a second: a second use in that time cannot happen.
    EXPECT_FALSE(p.collider->enabled());
    // The two waits bracket the one-second pause: the collider must still be off after 0.9 s and
    // back on after 0.9 + 0.15 = 1.05 s.
    p.r.w.runFor(0.9);
    EXPECT_FALSE(p.collider->enabled());
    p.r.w.runFor(0.15);
    EXPECT_TRUE(p.collider->enabled());
    // Clears whatever the opening left enabled, so playing() can only report what the second use
    // starts. Without this, the empty result expected of a piece that stays open would not be
    // dependable.
    p.anim->stop();

    p.use();
    EXPECT_EQ(soundsOf(p.r), row.closing);
    if (row.closeAnim) {
      EXPECT_EQ(p.playing(), row.closeAnim);
      EXPECT_FALSE(p.piece->open);
      EXPECT_FALSE(p.collider->enabled());
    } else {
      // Stays open; nothing moves and the collider stays on.
      EXPECT_EQ(p.playing(), "");
      EXPECT_TRUE(p.piece->open);
      EXPECT_TRUE(p.collider->enabled());
    }
  }
}

// Losing the tag does not block a message sent straight to the object, which is why the table test
// above can still use this wardrobe a second time.
TEST(opencommode, TheWardrobeWithTheMaskIsNoLongerUsableOnceOpen) {
  Piece p("ZAM_Closet_001", {"closet"});
  EXPECT_EQ(p.front->tag(), "Usable");
  p.use();
  EXPECT_EQ(p.front->tag(), "Untagged");
}

TEST(opencommode, TheRemoteSwitchesItsChildrenAndSoundsOnlyWhenSwitchingOn) {
  Piece p("LogHouse_RemoteControl", {});
  GameObject& on = p.r.w.make("TV_Static_On", p.front);
  GameObject& off = p.r.w.make("TV_Off", p.front);
  // Starts the pair in the switched-off state, with only TV_Off active, so the first use has to
  // flip both children.
  on.setActive(false);
  p.use();
  EXPECT_TRUE(on.activeSelf());
  EXPECT_FALSE(off.activeSelf());
  EXPECT_EQ(soundsOf(p.r), (Sounds{{"pickup", 0.75f}}));
  p.r.w.runFor(1.1);
  p.use();
  EXPECT_FALSE(on.activeSelf());
  EXPECT_TRUE(off.activeSelf());
  // The earlier soundsOf call removed the first use's "pickup", so an empty list here means that
  // switching off was silent.
  EXPECT_EQ(soundsOf(p.r), Sounds{});
}

TEST(opencommode, TwoDrawersOfOnePieceKeepTheirOwnState) {
  test::WorldRig r;
  GameObject& table = r.w.make("ZAM_BedSideTableTwo");
  opencommode* drawers[2];
  Animation* anims[2];
  const char* names[] = {"ZAM_BedSideTableTwo_001", "ZAM_BedSideTableTwo_002"};
  const char* opens[] = {"ZAM_BedsideTable2up_Open", "ZAM_BedsideTable2down_Open"};
  for (int i = 0; i < 2; ++i) {
    // Gives Drawer1_Pivot and Drawer2_Pivot. Each pivot has its own Animation, so a drawer that
    // reached for the wrong one would show up in the checks below.
    GameObject& pivot = r.w.make(std::string("Drawer") + char('1' + i) + "_Pivot", &table);
    anims[i] = &pivot.addComponent<Animation>();
    anims[i]->playAutomatically = false;
    anims[i]->addClip(swingClip(opens[i], "", 0.5f, 10.0f));
    GameObject& front = r.w.make(names[i], &pivot);
    front.addComponent<BoxCollider>();
    drawers[i] = &front.addComponent<opencommode>();
  }
  r.w.frame();
  // Called directly and checked with no frame in between: the open flag and the animation must
  // change within the call itself.
  drawers[1]->PickUpItem();
  EXPECT_FALSE(drawers[0]->open);
  EXPECT_TRUE(drawers[1]->open);
  EXPECT_FALSE(anims[0]->isPlaying());
  EXPECT_TRUE(anims[1]->isPlaying(opens[1]));
}

// Each lock flag adds its own rattle, so a door with both key and code set sounds twice per use.
// The flag opens also decides the later checks: only a door that opened turns its collider off and
// has a closing clip to play on the second use.
TEST(opendoor, ASimpleDoorTogglesAndALockedOneOnlyRattles) {
  struct Case {
    const char* what;
    bool key, code;
    Sounds first, second;
    bool opens;
  };
  const Case cases[] = {
      {"unlocked", false, false, {{"open", 0.75f}}, {{"close", 0.75f}}, true},
      {"needs a key", true, false, {{"rattle", 0.75f}}, {{"rattle", 0.75f}}, false},
      {"needs a code", false, true, {{"rattle", 0.75f}}, {{"rattle", 0.75f}}, false},
      {"needs both", true, true,
       {{"rattle", 0.75f}, {"rattle", 0.75f}}, {{"rattle", 0.75f}, {"rattle", 0.75f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::WorldRig r;
    GameObject& d = r.w.make("ClassroomDoor");
    auto& anim = d.addComponent<Animation>();
    anim.playAutomatically = false;
    anim.addClip(swingClip("ZAM_Door_Open", "", 0.8f, 90.0f));
    anim.addClip(swingClip("ZAM_Door_Close", "", 0.8f, -90.0f));
    auto& collider = d.addComponent<BoxCollider>();
    auto& door = d.addComponent<opendoor>();
    door.key = c.key;
    door.code = c.code;
    door.openSound = clip("open");
    door.closeSound = clip("close");
    door.closedSound = clip("rattle");
    r.w.frame();
    r.audio().clearJournal();
    d.sendMessage("PickUpItem", MessageArg(r.playerObject));
    r.w.frame();
    EXPECT_EQ(soundsOf(r), c.first);
    EXPECT_EQ(door.open, c.opens);
    EXPECT_EQ(anim.isPlaying("ZAM_Door_Open"), c.opens);
    EXPECT_EQ(collider.enabled(), !c.opens);
    // Long enough for an opened door to get its collider back. On a locked door the collider was
    // never off, so the same check holds for every case.
    r.w.runFor(1.05);
    EXPECT_TRUE(collider.enabled());
    d.sendMessage("PickUpItem", MessageArg(r.playerObject));
    r.w.frame();
    EXPECT_EQ(soundsOf(r), c.second);
    // False for two reasons: the unlocked door has just been closed again, and the locked ones
    // never opened.
    EXPECT_FALSE(door.open);
    EXPECT_EQ(anim.isPlaying("ZAM_Door_Close"), c.opens);
  }
}

// The library books with the bookcase key resting on them, and a reading panel.
struct Books {
  test::WorldRig r;
  GameObject* books = nullptr;
  GameObject* key = nullptr;
  AmmoPickup* pickup = nullptr;
  moveobj* mover = nullptr;
  Text* label = nullptr;

  Books() {
    GameObject& floor = r.w.make("Floor");
    // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0.
    floor.transform().setPosition({0, -0.5f, 3});
    floor.addComponent<BoxCollider>().setSize({10, 1, 10});
    books = &r.w.make("BookBlock");
    books->transform().setPosition({0, 1, 3});
    auto& anim = books->addComponent<Animation>();
    anim.playAutomatically = false;
    std::string error;
    // Slides the block 0.6 along x in 0.3 s. The block is 0.6 wide, so it ends up spanning 0.3 to
    // 0.9 and no longer lies under the key at x = 0.
    anim.addClip(AnimationClip::fromJson(
        {{"name", "bookmove"},
         {"wrapMode", "Once"},
         {"curves", {{{"path", ""}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {0.3, 0.6}}}}}}},
        "bookmove", "test", error));
    books->addComponent<BoxCollider>().setSize({0.6f, 0.3f, 0.3f});
    // Kinematic, so the block stays up without support and moves by its clip instead of falling.
    books->addComponent<RigidBody>().setKinematic(true);
    key = &r.w.make("BookcaseKey");
    // The block's top is at 1 + 0.15 = 1.15 and the key's underside at 1.2 - 0.01 = 1.19, so the
    // key starts just above the books.
    key->transform().setPosition({0, 1.2f, 3});
    key->addComponent<BoxCollider>().setSize({0.1f, 0.02f, 0.05f});
    key->addComponent<RigidBody>();
    pickup = &key->addComponent<AmmoPickup>();
    pickup->key = true;
    pickup->keynumber = 3;
    pickup->fullSound = clip("keydrop");
    GameObject& panel = r.w.make("ReadPanel");
    // Hidden at first, so finding it active after a use proves that the mover showed it.
    panel.setActive(false);
    GameObject& frame = r.w.make("Frame", &panel);
    label = &r.w.make("Label", &frame).addComponent<Text>();
    GameObject& user = r.w.make("books_use");
    mover = &user.addComponent<moveobj>();
    mover->objmove = books;
    mover->key = key;
    // The mover is given the panel, not the label. The Text sits two levels down, under Frame, and
    // has to be found from here.
    mover->text = &panel;
    mover->textforread = "Return books by Friday";
    r.w.frame();
  }
};

TEST(moveobj, TheBooksSlideAsideAndTheKeyDropsTwoSecondsLaterWithItsNoise) {
  Books b;
  b.mover->PickUpItem();
  EXPECT_TRUE(b.books->getComponent<Animation>()->isPlaying("bookmove"));
  EXPECT_TRUE(b.mover->text->activeSelf());
  EXPECT_EQ(b.label->text, "Return books by Friday");
  // At 1.9 s the drop must not have been triggered yet; the two runs that follow bring the total
  // to 2.35 s, by when the key must have landed.
  b.r.w.runFor(1.9);
  EXPECT_FALSE(b.pickup->fall);
  EXPECT_EQ(b.r.player->target.get(), nullptr);
  b.r.w.runFor(0.25);
  // Landed: the noise marker goes where the key lies, and the monsters are sent there.
  b.r.w.runFor(0.2);
  EXPECT_TRUE(b.pickup->grounded);
  // The flag was also false before the drop, so it proves nothing alone; grounded, the target and
  // the sound show that the drop took place.
  EXPECT_FALSE(b.pickup->fall);
  EXPECT_EQ(b.r.player->target.get(), b.r.marker);
  EXPECT_LT(glm::distance(b.r.marker->transform().position(), b.key->transform().position()), 0.01f);
  EXPECT_LT(b.key->transform().position().y, 0.2f) << "it fell off the books";
  EXPECT_FALSE(b.r.player->touchkey);
  EXPECT_EQ(b.r.audio().count("keydrop", AudioEvent::Play), 1u);
}

TEST(moveobj, EveryUseMovesTheBooksAgainAndDropsTheKeyAgain) {
  Books b;
  b.mover->PickUpItem();
  b.r.w.runFor(3.0);
  // The journal is not cleared in this test, so counts add up. The final 2 only means one more
  // drop if exactly one was recorded here.
  ASSERT_EQ(b.r.audio().count("keydrop", AudioEvent::Play), 1u);
  b.mover->PickUpItem();
  // The 0.3 s clip plays once and ended long before the 3 s were over, so it can only be playing
  // because the second use restarted it.
  EXPECT_TRUE(b.books->getComponent<Animation>()->isPlaying("bookmove"));
  b.r.w.runFor(3.0);
  EXPECT_EQ(b.r.audio().count("keydrop", AudioEvent::Play), 2u);
}

}  // namespace
}  // namespace ah
