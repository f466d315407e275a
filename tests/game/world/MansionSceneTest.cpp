#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/Captions.h"
#include "game/opponents/GameNpcController.h"
#include "game/world/Ammo2pickup.h"
#include "game/world/AmmoPickup.h"
#include "game/world/moveobj.h"
#include "game/world/opencommode.h"
#include "game/world/opendoor.h"
#include "kits/fps/InputController.h"
#include "kits/imagefx/GlitchEffect.h"
#include "kits/imagefx/NoiseEffect.h"
#include "engine/render/RenderSettings.h"
#include "game/opponents/LocationDamage.h"
#include "game/player/FPSPlayer.h"
#include "game/world/DoorScript.h"
#include "game/story/ProgressBarScript.h"
#include "game/story/bigbrother.h"
#include "tests/game/world/SchoolHands.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

std::string problems() {
  std::string out;
  for (const auto& e : Log::entries()) {
    if (e.level >= LogLevel::Warning) out += e.message + "\n";
  }
  return out;
}

// The school as the build made it: expanded from its layout, with its baked mesh.
class MansionScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // A later level start of the run: no start panels holding the time.
    ah::prefs().setInt("textinit", 1);
    ASSERT_TRUE(w->loadSceneNow("mansion")) << w.lastError();
    w.frames(2);
  }
  Vec3 at(const char* name) {
    GameObject* o = w->find(name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->transform().position() : Vec3(0);
  }
  const NavMesh& mesh() { return *w->system<NavigationSystem>().mesh(); }
  // A stand-in for the player's body: what the level's triggers meet.
  GameObject& visitor() {
    GameObject& v = w.make("Visitor");
    v.setTag("Player");
    v.addComponent<SphereCollider>().setRadius(0.3f);
    auto& body = v.addComponent<RigidBody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    return v;
  }

  ScopedPrefs prefs{PreferenceStore::inMemory()};
  TestWorld w;
};

TEST_F(MansionScene, LoadsCleanlyFromTheBuildListWithItsBakedMesh) {
  ASSERT_TRUE(w->loadBuildSettings());
  const auto& scenes = w->buildSettings().scenes;
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "mansion"), scenes.end());
  EXPECT_EQ(problems(), "");
  EXPECT_TRUE(w->system<NavigationSystem>().loadedBaked()) << "the build bakes the mesh; loading never builds it";
  for (MeshRenderer* r : w->findComponents<MeshRenderer>()) {
    EXPECT_TRUE(r->mesh && r->sharedMaterial()) << r->gameObject().path();
  }
  Camera* main = Camera::main();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject().name(), "Main Camera");
}

TEST_F(MansionScene, AnchorsStandWhereTheRulesLookForThem) {
  struct Anchor {
    const char* name;
    const char* tag;  // nullptr: not checked
    int layer;
    bool active;
    bool onMesh;   // a place someone stands or walks to
    bool trigger;  // a zone the player walks into
  };
  const Anchor anchors[] = {
      {"Player", "Player", 8, true, false, false},
      {"PlayerSensor", "Player1", 8, true, false, false},
      {"PlayerSpawn", nullptr, 0, true, true, false},
      {"TeacherSpawn", nullptr, 0, true, true, false},
      {"ResetPos1", nullptr, 0, true, true, false},
      {"ResetPos2", nullptr, 0, true, true, false},
      {"BobSpot", nullptr, 0, true, true, false},
      {"KidSafeSpot", nullptr, 0, true, true, false},
      {"NoiseTarget_Toilets", nullptr, 0, true, true, false},
      {"WorldOrigin", nullptr, 0, true, true, false},
      {"Key_Toilet", "Usable", 0, true, false, false},
      {"Key_Entrance", "Usable", 0, true, false, false},
      {"Key_Bookcase", "Usable", 0, true, false, false},
      {"Key_Rooftop", "Usable", 0, true, false, false},
      {"Mask", "Usable", 0, true, false, false},
      {"Screwdriver", "Usable", 0, true, false, false},
      {"SoccerBall", "Usable", 0, true, false, false},
      {"Screw_1", "Usable", 0, true, false, false},
      {"Screw_4", "Usable", 0, true, false, false},
      {"DuctGrille", "Usable", 0, true, false, false},
      {"ZAM_Commode_001", "Usable", 0, true, false, false},
      {"ZAM_Commode_002", "Usable", 0, true, false, false},
      {"ZAM_Commode_003", "Usable", 0, true, false, false},
      {"ZAM_BedSideTable_001", "Usable", 0, true, false, false},
      {"ZAM_BedSideTableTwo_001", "Usable", 0, true, false, false},
      {"ZAM_BedSideTableTwo_002", "Usable", 0, true, false, false},
      {"DoorCabinet01", "Usable", 0, true, false, false},
      {"DoorCabinet02", "Usable", 0, true, false, false},
      {"ZAM_Closet_001", "Usable", 0, true, false, false},
      {"ZAM_Closet_002", "Usable", 0, true, false, false},
      {"LogHouse_RemoteControl", "Usable", 0, true, false, false},
      {"Door_Entrance", "Door", 0, true, false, false},
      {"Door_Toilets", "Door", 0, true, false, false},
      {"Door_Bookcase", "Door", 0, true, false, false},
      {"Door_Roof", "Door", 0, true, false, false},
      {"Door_Storeroom", "Door", 0, true, false, false},
      {"ResetZone1", nullptr, 0, true, false, true},
      {"ResetZone2", nullptr, 0, false, false, true},
      {"KidExit", nullptr, 0, true, false, true},
      {"explosion1", nullptr, 0, true, false, true},
      {"explosion2", nullptr, 0, true, false, true},
      {"eventhelicopter", nullptr, 0, true, false, true},
      {"helicopterrope", nullptr, 0, true, false, true},
      {"StoreroomKeyZone", nullptr, 0, true, false, true},
  };
  for (const Anchor& a : anchors) {
    SCOPED_TRACE(a.name);
    GameObject* o = w->find(a.name);
    ASSERT_NE(o, nullptr);
    if (a.tag) {
      EXPECT_EQ(o->tag(), a.tag);
    }
    EXPECT_EQ(o->layer(), a.layer);
    EXPECT_EQ(o->activeSelf(), a.active);
    if (a.onMesh) {
      EXPECT_TRUE(mesh().isOnMesh(o->transform().position())) << "off the navigation mesh";
    }
    if (a.trigger) {
      auto* box = o->getComponent<BoxCollider>();
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(box->isTrigger());
    }
  }
  // Items in drawers ride with the drawer, beside the front they are used through, never under
  // it: a use would climb from the item to the drawer's own receiver.
  const std::pair<const char*, const char*> drawers[] = {
      {"Key_Toilet", "ZAM_Commode_001"}, {"Key_Entrance", "ZAM_Commode_003"}, {"Key_Rooftop", "ZAM_BedSideTableTwo_001"}};
  for (const auto& [item, front] : drawers) {
    SCOPED_TRACE(item);
    EXPECT_EQ(w->find(item)->transform().parent(), w->find(front)->transform().parent());
  }
  // Places the rules fix by number.
  EXPECT_EQ(at("WorldOrigin"), Vec3(0, 0, 0));
  EXPECT_EQ(at("KidSafeSpot"), Vec3(-27, 0, 143));
  EXPECT_EQ(at("SoccerBall"), Vec3(0, 8, 0));
  // Only hostile monsters carry "NPC": the teacher and the apparition.
  std::vector<std::string> hostile;
  for (GameObject* o : w->findAllWithTag("NPC")) hostile.push_back(o->name());
  std::sort(hostile.begin(), hostile.end());
  EXPECT_EQ(hostile, (std::vector<std::string>{"Apparition", "Teacher"}));
}

// The hit bar: hits on the apparition fill it until it is gone for good; hits on the kid
// fill it until he dies, and the defeat panel follows.
TEST_F(MansionScene, TheHitBarEndsTheApparitionOrTheKid) {
  ah::prefs().setInt("LevelUnlock", 1);
  auto* bar = w->find("HitBar")->getComponent<ProgressBarScript>();
  ASSERT_NE(bar, nullptr);
  GameObject* apparition = w->find("Apparition");
  ASSERT_NE(apparition, nullptr);
  Transform* part = apparition->transform().findDescendant("Torso");
  EXPECT_EQ(part->gameObject().tag(), "Slender");
  bar->AddValue(*ProgressBarScript::slenderShare(500, 1));
  w.frame();
  EXPECT_NE(w->find("Apparition"), nullptr) << "half a bar";
  bar->AddValue(*ProgressBarScript::slenderShare(500, 1));
  w.frames(2);
  EXPECT_EQ(w->find("Apparition"), nullptr);
  EXPECT_EQ(ah::prefs().getInt("Slender"), 1);

  bar->ResetBar();
  for (int i = 0; i < 10; ++i) bar->AddValuekid(0.1f);
  w.runFor(1.0);
  EXPECT_FALSE(w->findPath("PlayerInterface/Panels/Lose")->activeSelf());
  w.runFor(0.7);
  EXPECT_TRUE(w->findPath("PlayerInterface/Panels/Lose")->activeSelf()) << "1.5 s after the kid dies";
}

// The teacher is wired for the hunt: hit locations that report to it, a skin per button, and a
// capture that shows its jump-scare view and the defeat panel.
TEST_F(MansionScene, TheTeacherCapturesAPlayerItReaches) {
  GameObject* teacher = w->find("Teacher");
  ASSERT_NE(teacher, nullptr);
  EXPECT_EQ(teacher->layer(), 13);
  EXPECT_TRUE(mesh().isOnMesh(teacher->transform().position()));
  for (LocationDamage* part : teacher->getComponentsInChildren<LocationDamage>()) {
    EXPECT_EQ(part->AIComponent.get(), teacher->getComponent<GameNpcController>()) << part->gameObject().name();
    EXPECT_EQ(part->gameObject().layer(), 13);
  }
  ASSERT_GT(teacher->transform().childCount(), 3);
  GameObject& view = teacher->transform().child(3)->gameObject();
  EXPECT_FALSE(view.activeSelf());
  ASSERT_NE(view.getComponent<Camera>(), nullptr);
  // A skin chosen on the start panel reaches the teacher's body.
  GameObject* player = w->find("Player");
  player->getComponent<FPSPlayer>()->skin = 7;
  w.frames(2);
  auto* torso = w->findPath("Teacher/Model/Torso")->getComponent<MeshRenderer>();
  ASSERT_NE(torso->sharedMaterial()->mainTexture(), nullptr);
  EXPECT_NE(torso->sharedMaterial()->mainTexture()->name().find("skin_07"), std::string::npos);
  // On its way to its first waypoint, across the open gym floor.
  player->transform().setPosition({2, 0.1f, -12.5f});
  w.runFor(4.0);
  EXPECT_TRUE(view.activeSelf()) << "the jump-scare view is on";
  EXPECT_TRUE(w->findPath("PlayerInterface/Panels/Lose")->activeSelf()) << "the defeat panel shows";
  EXPECT_TRUE(std::any_of(Log::entries().begin(), Log::entries().end(),
                          [](const LogEntry& e) { return e.message == "touchPLAYER"; }));
}

TEST_F(MansionScene, TheTeachersStepsAreCaptionedOnlyWithinRange) {
  // The steps come from their own source, apart from the voice, so each has its caption.
  auto* npc = w->find("Teacher")->getComponent<GameNpcController>();
  ASSERT_EQ(npc->footstepSource.get(), w->findPath("Teacher/Steps")->getComponent<AudioSource>());
  const struct {
    const char* where;
    Vec3 player;
    bool captioned;
  } cases[] = {{"across the gym", {-4, 0.1f, -9}, true}, {"at the front door", {-6.5f, 0.1f, 81}, false}};
  for (const auto& c : cases) {
    ScopedPrefs store{PreferenceStore::inMemory()};
    ah::prefs().setInt("textinit", 1);
    TestWorld t;
    ASSERT_TRUE(t->loadSceneNow("mansion")) << t.lastError();
    t.frames(2);
    t->find("Player")->transform().setPosition(c.player);
    bool steps = false;
    for (int i = 0; i < 150 && !steps; ++i) {
      t.frame();
      for (const std::string& line : t->system<Captions>().shown()) {
        steps = steps || line.find("[heavy footsteps]") != std::string::npos;
      }
    }
    EXPECT_EQ(steps, c.captioned) << c.where;
  }
}

TEST_F(MansionScene, ALockedDoorsRattleIsCaptionedAsLockedNotAsACreak) {
  GameObject* toilets = w->find("Door_Toilets");
  ASSERT_NE(toilets, nullptr);
  auto* door = toilets->getComponent<DoorScript>();
  ASSERT_TRUE(door->lockedForPlayer());
  const Vec3 doorAt = toilets->transform().position();
  w->find("Player")->transform().setPosition(doorAt + Vec3(-1.2f, 0.1f, 0));
  w.frames(2);
  SchoolHands hands(w);
  ASSERT_TRUE(hands.lookAt(doorAt + Vec3(0, 1.2f, 0)));
  hands.press(Key::E);
  std::string lines;
  for (int i = 0; i < 30; ++i) {
    w.frame();
    for (const std::string& line : w->system<Captions>().shown()) {
      if (lines.find(line) == std::string::npos) lines += line + "\n";
    }
  }
  EXPECT_NE(lines.find("[a locked door rattles]"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("[a door creaks]"), std::string::npos) << lines;
  EXPECT_TRUE(door->lockedForPlayer());
}

TEST_F(MansionScene, FloorsCarryTheGroundTagOfWhatTheyAreMadeOf) {
  struct Ground {
    const char* where;
    Vec3 point;
    const char* tag;
  };
  const Ground grounds[] = {
      {"ground corridor", {0, 0, 40}, "Untagged"},
      {"classroom", {-8, 0, 85}, "Untagged"},
      {"first-floor corridor", {0, 4, 40}, "Untagged"},
      {"gym", {0, 0, -12}, "Wood"},
      {"toilets", {8, 0, 65}, "Water"},
      {"duct", {14.35f, 0, 40}, "Metal"},
      {"porch", {0, 0, 111.5f}, "Stone"},
      {"yard", {0, 0, 140}, "Dirt"},
      {"beside the school", {-30, 0, 50}, "Dirt"},
      {"roof", {1, 8, 0}, "Stone"},
      {"roof by the stair housing", {12.9f, 8, 82}, "Stone"},
  };
  for (const Ground& g : grounds) {
    SCOPED_TRACE(g.where);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(g.point + Vec3(0, 0.5f, 0), {0, -1, 0}, hit, 2.0f));
    EXPECT_NEAR(hit.point.y, g.point.y, 1e-3f);
    EXPECT_EQ(hit.transform->gameObject().tag(), g.tag);
  }
}

TEST_F(MansionScene, EveryFloorIsReachableOnFootButTheDuctAndTheFieldAreNot) {
  const Vec3 start = at("PlayerSpawn");
  struct Goal {
    const char* what;
    Vec3 point;
  };
  const Goal reachable[] = {
      {"the gym", at("TeacherSpawn")},
      {"the first floor, up the main stairs", at("ResetPos2")},
  };
  for (const Goal& g : reachable) {
    SCOPED_TRACE(g.what);
    const NavPath path = mesh().findPath(start, g.point);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, g.point.y, 0.3f);
  }
  // Behind a locked door until it is opened: each doorway's polygons stand apart in the mesh,
  // so the door's lock shuts its room off.
  struct Locked {
    const char* what;
    const char* door;
    Vec3 point;
  };
  const Locked locked[] = {
      {"the toilets", "Door_Toilets", at("NoiseTarget_Toilets") + Vec3(7, 0, 0)},
      {"the archive, behind the bookcase door", "Door_Bookcase", {-8, 4, 5}},
      {"the roof, up the roof stairs", "Door_Roof", at("SoccerBall")},
      {"the yard, out of the entrance", "Door_Entrance", at("KidSafeSpot")},
  };
  for (const Locked& l : locked) {
    SCOPED_TRACE(l.what);
    EXPECT_NE(mesh().findPath(start, l.point).status, NavPathStatus::Complete);
    w->find(l.door)->getComponent<DoorScript>()->OpenDoor();
    const NavPath path = mesh().findPath(start, l.point);
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    EXPECT_NEAR(path.corners.back().y, l.point.y, 0.3f);
  }
  // The duct is too low for anyone but a crouching player; the creature's field is fenced off.
  EXPECT_FALSE(mesh().isOnMesh({14.35f, 0, 40}));
  const NavPath field = mesh().findPath(start, at("GolemSpot"));
  EXPECT_NE(field.status, NavPathStatus::Complete);
}

TEST_F(MansionScene, WindowsAreSolidGlassAndTheStairsCarryTheBody) {
  // Through a classroom window (west wall, z 80) at eye height: the glass stops the ray.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({-10, 1.6f, 80}, {-1, 0, 0}, hit, 10.0f));
  EXPECT_NEAR(hit.point.x, -14.9f, 1e-3f);
  EXPECT_NE(hit.transform->gameObject().name().find("Glass"), std::string::npos);
  // Halfway up the main stairs the ramp is at half the storey height.
  ASSERT_TRUE(Physics::raycast({-13.3f, 5, 100.5f}, {0, -1, 0}, hit, 6.0f));
  EXPECT_NEAR(hit.point.y, 2.0f, 0.05f);
}

// The story pieces wired into the school react where the player walks: each zone under its
// event object, the broken lamps blinking.
TEST_F(MansionScene, TheStoryZonesFireWhereThePlayerWalks) {
  GameObject& player = visitor();
  struct Zone {
    const char* zone;
    const char* eventObject;
    bool eventObjectGoes;  // else only the zone goes
    double seconds;
  };
  const Zone zones[] = {
      {"explosion1", "CarExplosion", true, 5.5},
      {"eventhelicopter", "HelicopterFlyby", true, 10.5},
      {"explosion2", "BoilerBlast", false, 9.5},
  };
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.zone);
    GameObject* zone = w->find(z.zone);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->transform().parent(), &w->find(z.eventObject)->transform());
    player.transform().setPosition(zone->transform().position() + Vec3(0, 1, 0));
    w.frames(3);
    w.runFor(z.seconds);
    EXPECT_EQ(w->find(z.zone), nullptr) << "the zone is used up";
    EXPECT_EQ(w->find(z.eventObject) == nullptr, z.eventObjectGoes);
    player.transform().setPosition({0, 1, 40});
    w.frames(2);
  }
  // Each floor's broken lamp blinks its glow and light together.
  GameObject* lamp = w->findPath("Areas/Corridor0/CorridorLamp2/Lamp");
  ASSERT_NE(lamp, nullptr);
  bool seenOff = false, seenOn = false;
  for (int i = 0; i < 90; ++i) {
    w.frame();
    GameObject& glow = lamp->transform().child(0)->gameObject();
    EXPECT_EQ(glow.activeSelf(), lamp->transform().child(1)->gameObject().activeSelf());
    (glow.activeSelf() ? seenOn : seenOff) = true;
  }
  EXPECT_TRUE(seenOn && seenOff);
}

TEST_F(MansionScene, BobWaitsOutsideClassroomOneAndGreetsThePlayer) {
  GameObject* bob = w->find("Bob");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->layer(), 13);
  EXPECT_NE(bob->tag(), "NPC") << "his own warning would fire whenever he stands near himself";
  EXPECT_TRUE(mesh().isOnMesh(bob->transform().position()));
  // Child 3 is the view a capture switches on: inactive, with its camera off.
  ASSERT_GT(bob->transform().childCount(), 3);
  GameObject& view = bob->transform().child(3)->gameObject();
  EXPECT_FALSE(view.activeSelf());
  ASSERT_NE(view.getComponent<Camera>(), nullptr);
  EXPECT_FALSE(view.getComponent<Camera>()->enabled());
  // Walking up to him from the classroom door starts his greeting.
  GameObject& player = visitor();
  player.transform().setPosition({-1, 1, 85});
  w.frames(2);
  player.transform().setPosition({0, 1, 82.5f});
  w.frames(2);
  EXPECT_TRUE(w->find("BobSense")->getComponent<bigbrother>()->text1) << "he has met the player";
  w.runFor(1.3);
  EXPECT_TRUE(bob->getComponent<Animation>()->isPlaying("greet1")) << "he waves";
  Text* line = w->findPath("HitBarCanvas/BobText")->getComponent<Text>();
  bool greeted = false;
  for (int i = 0; i < 400 && !greeted; ++i) {
    w.frame();
    greeted = line->text == "Hi, my name is Bob";
  }
  EXPECT_TRUE(greeted) << "his greeting shows on the HUD";
  // Taking the ball, wherever he is, has him say the way out.
  w->find("SoccerBall")->getComponent<AmmoPickup>()->PickUpItem();
  w.frames(3);
  EXPECT_EQ(line->text, "you must go out school!");
}

// Every hiding place takes the player in at its own mover place, looking out, and lets him go.
TEST_F(MansionScene, EachHidingPlaceTakesThePlayerInAndLetsHimOut) {
  struct Place {
    const char* path;
    bool locker;  // its door shuts behind him
  };
  const Place places[] = {
      {"Areas/Classroom2/Hide1", false}, {"Areas/Hall/Locker1", true},    {"Areas/Library/Hide2", false},
      {"Areas/Toilets/Hide3", false},    {"Areas/Corridor0/Locker2", true}, {"Areas/Corridor1/Locker3", true},
      {"Areas/Corridor1/Locker4", true},
  };
  GameObject* player = w->find("Player");
  auto* fps = player->getComponent<FPSPlayer>();
  for (const Place& pl : places) {
    SCOPED_TRACE(pl.path);
    GameObject* root = w->findPath(pl.path);
    ASSERT_NE(root, nullptr);
    Transform* spot = root->transform().find("HidePlace");
    ASSERT_NE(spot, nullptr);
    root->transform().find("Hide")->gameObject().getComponent<AmmoPickup>()->PickUpItem();
    w.frames(3);
    EXPECT_TRUE(fps->hidden);
    Vec3 d = player->transform().position() - spot->position();
    d.y = 0;
    EXPECT_LT(length(d), 0.05f) << "in the hiding place";
    EXPECT_GT(glm::dot(w->find("Main Camera")->transform().forward(), spot->forward()), 0.9f) << "looking out";
    if (pl.locker) {
      EXPECT_TRUE(root->transform().find("DoorFX/DoorShut")->gameObject().activeSelf()) << "the door shut";
    }
    // The drop press leaves.
    w->system<InputSystem>().push(InputEvent::keyDown(Key::G));
    w.frame();
    w->system<InputSystem>().push(InputEvent::keyUp(Key::G));
    w.frames(2);
    EXPECT_FALSE(fps->hidden);
  }
  EXPECT_EQ(problems(), "");
}

// The vent in the toilets: with the screwdriver in the hand each screw falls and calls the
// teacher to the toilets' doorway; the fourth frees the cover.
TEST_F(MansionScene, TheScrewdriverFreesTheVentCoverScrewByScrew) {
  GameObject* screwdriver = w->find("Screwdriver");
  ASSERT_NE(screwdriver, nullptr);
  screwdriver->getComponent<AmmoPickup>()->PickUpItem();
  w.runFor(0.5);
  ASSERT_EQ(screwdriver->transform().parent(), &w->find("HandAnchor")->transform());
  auto* fps = w->find("Player")->getComponent<FPSPlayer>();
  RigidBody* cover = w->find("VentCover")->getComponent<RigidBody>();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(cover->isKinematic()) << "the cover holds while a screw is left";
    GameObject* screw = w->find(("Screw_" + std::to_string(i)).c_str());
    screw->getComponent<Ammo2pickup>()->PickUpItem();
    w.frames(2);
    EXPECT_FALSE(screw->getComponent<RigidBody>()->isKinematic()) << "the screw falls";
    EXPECT_EQ(fps->target.get(), w->find("NoiseTarget_Toilets")) << "the teacher is called to the doorway";
  }
  EXPECT_FALSE(cover->isKinematic()) << "the fourth screw frees the cover";
  // It falls into the toilets and leaves the mouth open to a crouched body, lying on it or not.
  GameObject* vent = w->find("VentCover");
  // Leaning into the vent it would tip onto the lintel and stay there.
  EXPECT_GT(vent->transform().up().z, 0.0f) << "it leans away from the vent";
  w.runFor(3.0);
  EXPECT_LT(vent->transform().position().y, 0.3f) << "the cover lies on the floor";
  const Vec3 mouth(14.35f, 0, 56.2f);
  for (float h : {0.5f, 1.15f}) {
    SCOPED_TRACE(h);
    RaycastHit hit;
    EXPECT_FALSE(Physics::raycast(mouth + Vec3(0, h, 0), Vec3(0, 0, -1), hit, 2.5f))
        << "the way into the duct meets " << hit.collider->gameObject().name();
  }
}

// The stairs' reset pair: going up trips the first zone, which hands over to the one at the
// foot of the stairs, and the teacher is sent back to the gym.
TEST_F(MansionScene, TheStairZonesSendTheTeacherToTheOtherFloor) {
  GameObject* up = w->find("ResetZone1");
  GameObject* down = w->find("ResetZone2");
  ASSERT_TRUE(up && down);
  GameObject* player = w->find("Player");
  player->transform().setPosition(up->transform().position() + Vec3(0, 0.1f, 0));
  w.frames(5);
  EXPECT_FALSE(up->activeSelf());
  EXPECT_TRUE(down->activeSelf());
  w.runFor(1.0);
  EXPECT_TRUE(std::any_of(Log::entries().begin(), Log::entries().end(),
                          [](const LogEntry& e) { return e.message == "reset1"; }))
      << "the teacher takes the reset";
}

// Each piece of furniture opens on a use: its pivot plays the piece's clip and moves.
TEST_F(MansionScene, EveryDrawerCabinetAndClosetOpensOnAUse) {
  const char* pieces[] = {"ZAM_Commode_001", "ZAM_Commode_002", "ZAM_Commode_003",
                          "ZAM_BedSideTable_001", "ZAM_BedSideTableTwo_001", "ZAM_BedSideTableTwo_002",
                          "DoorCabinet01", "DoorCabinet02", "ZAM_Closet_001", "ZAM_Closet_002", "book_open"};
  for (const char* name : pieces) {
    SCOPED_TRACE(name);
    GameObject* piece = w->find(name);
    ASSERT_NE(piece, nullptr);
    auto* use = piece->getComponent<opencommode>();
    ASSERT_NE(use, nullptr);
    Transform& pivot = *piece->transform().parent();
    const Vec3 before = piece->transform().position();
    use->PickUpItem();
    w.runFor(1.2);
    EXPECT_GT(length(piece->transform().position() - before), 0.1f) << "moved by " << pivot.gameObject().name();
  }
  // The remote switches the staff room's set on, then off.
  GameObject* remote = w->find("LogHouse_RemoteControl");
  ASSERT_NE(remote, nullptr);
  for (bool on : {true, false}) {
    remote->getComponent<opencommode>()->PickUpItem();
    w.runFor(1.1);
    EXPECT_EQ(remote->transform().child(0)->gameObject().activeSelf(), on);
    EXPECT_EQ(remote->transform().child(1)->gameObject().activeSelf(), !on);
  }
  // What stands inside the cabinet and the closet is in reach once they are open.
  for (const char* item : {"Screwdriver", "Mask"}) {
    SCOPED_TRACE(item);
    const Vec3 at = w->find(item)->transform().position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(at + Vec3(0, 0.3f, -1.0f), normalize(Vec3(0, -0.3f, 1.0f)), hit, 2.0f));
    EXPECT_EQ(hit.transform->gameObject().name(), item);
  }
}

// The library's swinging bookcase turns out on its hinge once and stays there; the caretaker's
// basement door only rattles, twice over, and never opens.
TEST_F(MansionScene, TheSwingingBookcaseOpensOnceAndTheBasementDoorStaysShut) {
  GameObject* bookcase = w->find("book_open");
  ASSERT_NE(bookcase, nullptr);
  Transform& hinge = *bookcase->transform().parent();
  bookcase->getComponent<opencommode>()->PickUpItem();
  w.runFor(2.0);
  const Vec3 swung = hinge.localEulerAngles();
  EXPECT_NEAR(swung.y, 80.0f, 1.0f);
  bookcase->getComponent<opencommode>()->PickUpItem();
  w.runFor(2.0);
  EXPECT_NEAR(hinge.localEulerAngles().y, swung.y, 0.01f) << "it never swings back";

  GameObject* basement = w->find("Door_Basement");
  ASSERT_NE(basement, nullptr);
  EXPECT_EQ(basement->tag(), "Usable");
  auto* door = basement->getComponent<opendoor>();
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(door->key && door->code);
  auto* swing = basement->getComponent<Animation>();
  ASSERT_NE(swing, nullptr);
  EXPECT_EQ(swing->clips.size(), 2u) << "its own open and close clips";
  const Vec3 shut = basement->transform().eulerAngles();
  for (int use = 0; use < 2; ++use) {
    basement->sendMessageUpwards("PickUpItem", MessageArg(w->find("Player")));
    w.runFor(1.1);
    EXPECT_FALSE(door->open);
    EXPECT_FALSE(swing->isPlaying());
  }
  EXPECT_EQ(basement->transform().eulerAngles(), shut);
}

// The rope under the rescue helicopter brings the creature: the crash cinematic takes the
// controls away, flies the helicopter down onto the sports field, blows the gate's planks away and
// lights the fire; then the controls come back and the creature follows as faction 4, fenced in
// on the field.
TEST_F(MansionScene, TheRopeStartsTheCrashAndTheCreatureStaysOnTheField) {
  GameObject* golem = w->find("Golem");
  ASSERT_TRUE(golem && !golem->activeSelf());
  GameObject& v = visitor();
  v.transform().setPosition(w->find("helicopterrope")->transform().position() + Vec3(0, 1, 0));
  w.frames(3);
  ASSERT_TRUE(golem->activeSelf());
  auto* controls = w->find("Player")->getComponent<InputController>();
  EXPECT_FALSE(controls->enabled()) << "the player cannot steer during the crash";
  EXPECT_FALSE(w->findPath("PlayerInterface/Hud")->activeSelf());
  const Vec3 heliFrom = w->find("RescueHeli")->transform().position();
  w.runFor(5.0);
  EXPECT_TRUE(w->findPath("Areas/SportsField/WallFire")->activeSelf());
  w.runFor(25.0);
  EXPECT_EQ(w->find("GateBarricade"), nullptr);
  EXPECT_EQ(w->find("GolemCine"), nullptr);
  const Vec3 heli = w->find("RescueHeli")->transform().position();
  EXPECT_GT(length(heli - heliFrom), 40.0f) << "the helicopter came down on the field";
  EXPECT_TRUE(controls->enabled());
  EXPECT_TRUE(w->findPath("PlayerInterface/Hud")->activeSelf());
  auto* creature = golem->getComponent<GameNpcController>();
  EXPECT_EQ(creature->factionNumber, 4);
  EXPECT_TRUE(creature->followPlayer);
  const Vec3 at = golem->transform().position();
  EXPECT_TRUE(at.x > -90 && at.x < -50 && at.z > 60 && at.z < 150) << "fenced in on the field";
  EXPECT_EQ(problems(), "");
}

// While the apparition is about the screen glitches and hisses; when the bar's cycle puts it
// away, both stop.
TEST_F(MansionScene, TheApparitionGlitchesTheScreenWhileItIsAbout) {
  GameObject* apparition = w->find("Apparition");
  ASSERT_TRUE(apparition && apparition->activeSelf());
  auto* effect = w->find("Main Camera")->getComponent<GlitchEffect>();
  ASSERT_NE(effect, nullptr);
  auto* hiss = w->findPath("Apparition/Glitch/Hiss")->getComponent<AudioSource>();
  EXPECT_TRUE(effect->enabled());
  EXPECT_EQ(hiss->volume(), 0.5f);
  EXPECT_TRUE(hiss->loop);
  ASSERT_GE(apparition->transform().childCount(), 4);
  EXPECT_NE(apparition->transform().child(3)->gameObject().getComponent<Camera>(), nullptr)
      << "child 3 stays the jump-scare view";
  apparition->setActive(false);
  EXPECT_FALSE(effect->enabled());
  apparition->setActive(true);
  EXPECT_TRUE(effect->enabled());
}

// Night vision on its key: the torch goes out, the picture turns grainy and green; the key again
// brings the torch back.
TEST_F(MansionScene, NightVisionSwapsTheTorchForAGreenGrain) {
  GameObject* beam = w->findPath("PlayerRoot/FPSMainCamera/Main Camera/Weapons/Pivot/Hand/Flashlight/Beam");
  if (!beam) beam = w->find("Beam");
  ASSERT_NE(beam, nullptr);
  auto* grain = w->find("Main Camera")->getComponent<NoiseEffect>();
  ASSERT_NE(grain, nullptr);
  auto tap = [&] {
    w->system<InputSystem>().push(InputEvent::keyDown(Key::N));
    w.frame();
    w->system<InputSystem>().push(InputEvent::keyUp(Key::N));
    w.frames(2);
  };
  ASSERT_TRUE(beam->activeSelf());
  EXPECT_FALSE(grain->enabled());
  tap();
  EXPECT_FALSE(beam->activeSelf());
  EXPECT_TRUE(grain->enabled());
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0, 1, 0, 1}));
  EXPECT_TRUE(w->findPath("NightVision/Click")->activeSelf());
  tap();
  EXPECT_TRUE(beam->activeSelf());
  EXPECT_FALSE(grain->enabled());
  EXPECT_EQ(RenderSettings::ambientLight(), (Color{0, 0, 0, 1}));
}

// The mask is bone-white where it lies and dark from inside once worn; dropped, it is white again.
TEST_F(MansionScene, TheMaskShowsItsInsideWhileWorn) {
  GameObject* mask = w->find("Mask");
  ASSERT_NE(mask, nullptr);
  auto* look = mask->getComponent<MeshRenderer>();
  EXPECT_EQ(look->sharedMaterial()->name(), "school_mask");
  mask->getComponent<AmmoPickup>()->PickUpItem();
  w.runFor(0.5);
  ASSERT_EQ(mask->transform().parent(), &w->find("HandAnchor")->transform());
  EXPECT_TRUE(w->find("Player")->getComponent<FPSPlayer>()->masked);
  EXPECT_EQ(look->sharedMaterial()->name(), "school_mask_worn");
  w->system<InputSystem>().push(InputEvent::keyDown(Key::G));
  w.frame();
  w->system<InputSystem>().push(InputEvent::keyUp(Key::G));
  w.runFor(0.5);
  EXPECT_NE(mask->transform().parent(), &w->find("HandAnchor")->transform());
  EXPECT_EQ(look->sharedMaterial()->name(), "school_mask");
}

// The library's books slide aside and, two seconds on, the bookcase key drops; the storeroom,
// reached by the duct, unlocks its own door once the player is inside.
TEST_F(MansionScene, TheBooksDropTheirKeyAndTheStoreroomUnlocksFromInside) {
  GameObject* books = w->findPath("Areas/Library/Books/BooksMid");
  ASSERT_NE(books, nullptr);
  auto* key = w->find("Key_Bookcase")->getComponent<AmmoPickup>();
  const Vec3 before = books->transform().position();
  const Vec3 keyOnTheShelf = key->transform().position();
  books->getComponent<moveobj>()->PickUpItem();
  w.runFor(1.0);
  EXPECT_GT(length(books->transform().position() - before), 0.5f) << "the books slide aside";
  GameObject* marker = w->find("NoiseMarker");
  EXPECT_GT(length(marker->transform().position() - key->transform().position()), 1.0f);
  w.runFor(1.5);
  EXPECT_LT(length(marker->transform().position() - key->transform().position()), 0.01f)
      << "the key drops with a noise the teacher comes to";
  EXPECT_EQ(w->find("Player")->getComponent<FPSPlayer>()->target.get(), marker);
  // It falls from the shelf where the books were, so the player can reach it and the teacher
  // hunts its noise on this floor, not the one above.
  w.runFor(2.0);
  EXPECT_LT(key->transform().position().y, keyOnTheShelf.y - 0.5f) << "the key falls to the floor";

  auto* storeroom = w->find("Door_Storeroom")->getComponent<DoorScript>();
  EXPECT_TRUE(storeroom->lockedForPlayer());
  GameObject* zone = w->find("StoreroomKeyZone");
  w->find("Player")->transform().setPosition(zone->transform().position() + Vec3(0, 0.1f, 0));
  w.frames(5);
  EXPECT_FALSE(storeroom->lockedForPlayer());
  EXPECT_EQ(w->find("StoreroomKeyZone"), nullptr) << "the zone is used up";
}

// The kid wakes at one of his four spots; his hint zone answers the player's sensor, and
// led to the porch he is taken to the safe spot in the yard.
TEST_F(MansionScene, TheKidWakesAtOneSpotAndIsSavedAtThePorch) {
  std::vector<GameObject*> awake;
  for (const char* spot : {"Areas/Classroom2/Kid_A", "Areas/MusicRoom/Kid_B", "Areas/Gym/Kid_C", "Areas/Classroom4/Kid_D"}) {
    GameObject* kid = w->findPath(spot);
    ASSERT_NE(kid, nullptr) << spot;
    ASSERT_GE(kid->transform().childCount(), 5) << spot;
    EXPECT_EQ(kid->tag(), "kid1");
    EXPECT_EQ(kid->layer(), 13);
    EXPECT_TRUE(mesh().isOnMesh(kid->transform().position())) << spot;
    if (kid->activeSelf()) awake.push_back(kid);
  }
  ASSERT_EQ(awake.size(), 1u);
  GameObject& kid = *awake[0];
  GameObject* hint = w->findPath("KidHint/Picture");
  EXPECT_FALSE(hint->activeSelf());
  w->find("Player")->transform().setPosition(kid.transform().position() + Vec3(2, 0.1f, 0));
  w.frames(5);
  EXPECT_TRUE(hint->activeSelf()) << "the hint shows near him";
  EXPECT_TRUE(kid.transform().child(4)->gameObject().activeSelf()) << "his beacon is lit";
  // At the porch's exit zone.
  kid.transform().setPosition(w->find("KidExit")->transform().position());
  w.frames(5);
  EXPECT_EQ(ah::prefs().getInt("Kid"), 1);
  EXPECT_EQ(kid.transform().position(), Vec3(-27, 0, 143));
  EXPECT_FALSE(kid.transform().child(3)->gameObject().activeSelf()) << "he stops sobbing";
  EXPECT_FALSE(kid.transform().child(4)->gameObject().activeSelf());
}

// The escape: the ball in the hand, the first step onto the yard's dirt shows the finished
// panel; indoors, or on the porch's stone, it does not.
TEST_F(MansionScene, TheBallCarriedOntoTheYardEndsTheGame) {
  GameObject* player = w->find("Player");
  GameObject* finished = w->findPath("PlayerInterface/Panels/Final");
  w->find("SoccerBall")->getComponent<AmmoPickup>()->PickUpItem();
  w.runFor(0.5);
  ASSERT_EQ(w->find("SoccerBall")->transform().parent(), &w->find("HandAnchor")->transform());
  player->transform().setPosition({0, 0.1f, 111.5f});
  w.runFor(0.5);
  EXPECT_FALSE(finished->activeSelf()) << "the porch is stone";
  player->transform().setPosition({0, 0.1f, 130});
  w.runFor(0.5);
  EXPECT_TRUE(finished->activeSelf());
}

// The player's soldier placeholder stays out of the school unless the key asks for it.
TEST(MansionSoldier, ThePlaceholderShowsOnlyWhenItsKeyIsSet) {
  for (int key : {0, 1}) {
    SCOPED_TRACE(key);
    ScopedPrefs store{PreferenceStore::inMemory()};
    ah::prefs().setInt("textinit", 1);
    ah::prefs().setInt("Soldier", key);
    TestWorld w;
    ASSERT_TRUE(w->loadSceneNow("mansion")) << w.lastError();
    w.frames(2);
    GameObject* soldier = w->find("Soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->activeSelf(), key == 1);
  }
}

// The first level start of a run opens on the television: what the player's cameras see is on
// classroom 1's set while its start panel holds the game; after a skin and a mode the rig is put
// away, and the play button moves the camera into the screen and hands the view back.
TEST(MansionIntro, TheFirstRunOpensOnTheTelevisionAndMovesIntoIt) {
  ScopedPrefs store{PreferenceStore::inMemory()};
  TestWorld w;
  w->system<UiSystem>().setScreenSize(1280, 720);
  w->system<InputSystem>().setScreenSize({1280, 720});
  ASSERT_TRUE(w->loadSceneNow("mansion")) << w.lastError();
  w.frames(2);
  SchoolHands hands(w);

  GameObject* intro = w->find("IntroTV");
  ASSERT_TRUE(intro && intro->activeSelf()) << "the player's first-run rule shows it";
  Camera* eye = w->find("Main Camera")->getComponent<Camera>();
  Camera* weapons = w->find("WeaponCamera")->getComponent<Camera>();
  ASSERT_NE(eye->targetTexture, nullptr);
  EXPECT_EQ(weapons->targetTexture, eye->targetTexture) << "both of the player's cameras draw onto the set";
  auto screen = w->findPath("Areas/Classroom1/TV/Screen")->getComponent<MeshRenderer>()->sharedMaterial()->mainTexture();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->renderTexture(), eye->targetTexture) << "the set shows what the player's camera draws";
  EXPECT_EQ(Time::timeScale(), 0.0f) << "its start panel holds the game";
  w.runFor(0.5);
  EXPECT_TRUE(w->find("FPSMainCamera")->activeSelf()) << "nothing moves while the game is held";

  hands.click("IntroTV/TVCam/TVOverlay/Begin/ChooseSkin");
  ASSERT_TRUE(w->findPath("PlayerInterface/Panels/Skins")->activeSelf());
  hands.click("PlayerInterface/Panels/Skins/Skin2");
  hands.click("PlayerInterface/Panels/Modes/easy");
  w.runFor(0.3);
  for (const char* away : {"FPSMainCamera", "Player", "Hud"}) {
    EXPECT_FALSE(w->find(away)->activeSelf()) << away << " is put away once the game runs";
  }
  auto* play = w->findPath("IntroTV/TVCam/TVOverlay/Play")->getComponent<Button>();
  w.runFor(2.2);
  ASSERT_TRUE(play->isInteractable()) << "play answers a second after it shows in running time";

  // The advert the mode starts covers the screen until it has played.
  const Vec2 playAt = w->findPath("IntroTV/TVCam/TVOverlay/Play")->getComponent<RectTransform>()->rect().center();
  for (int i = 0; i < 3000 && w->system<InputSystem>().blockerAt(playAt) != 0; ++i) w.frame();
  ASSERT_EQ(w->system<InputSystem>().blockerAt(playAt), 0);
  Transform& tv = w->find("TVCam")->transform();
  const Vec3 from = tv.position();
  hands.click("IntroTV/TVCam/TVOverlay/Play");
  w.runFor(0.5);
  EXPECT_GT(length(tv.position() - from), 0.3f) << "the camera moves towards the screen";
  w.runFor(0.7);
  EXPECT_FALSE(w->find("TVCam")->activeSelf());
  for (const char* back : {"FPSMainCamera", "Player", "Hud"}) {
    EXPECT_TRUE(w->find(back)->activeSelf()) << back;
  }
  EXPECT_EQ(eye->targetTexture, nullptr);
  EXPECT_EQ(weapons->targetTexture, nullptr);
  EXPECT_EQ(Camera::main(), eye);
  EXPECT_EQ(problems(), "");
}

// A player at the first level start of a run plays the opening of the school with the mouse
// and keys: a skin and a mode on the start panels, then across classroom 1 to its drawers for
// the toilet key, out through the classroom door and down the corridor to the toilets, whose
// door rattles, unlocks and then opens.
TEST(MansionPlay, FromTheStartPanelsToTheToiletsDoorWithItsKey) {
  ScopedPrefs store{PreferenceStore::inMemory()};  // a fresh run: the start panels show
  TestWorld w;
  w->system<UiSystem>().setScreenSize(1280, 720);
  w->system<InputSystem>().setScreenSize({1280, 720});
  ASSERT_TRUE(w->loadSceneNow("mansion")) << w.lastError();
  w.frames(2);
  SchoolHands hands(w);

  // The television intro's start panel, then the skin and mode panels, hold the game until a
  // mode is picked; the intro's play button then brings the player back.
  EXPECT_EQ(Time::timeScale(), 0.0f);
  hands.click("IntroTV/TVCam/TVOverlay/Begin/ChooseSkin");
  hands.click("PlayerInterface/Panels/Skins/Skin3");
  EXPECT_EQ(w->find("Player")->getComponent<FPSPlayer>()->skin, 3);
  hands.click("PlayerInterface/Panels/Modes/hard");
  EXPECT_EQ(prefs().getInt("mode"), 2);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  w.runFor(2.5);
  EXPECT_FALSE(w->find("Modes")->activeSelf()) << "the mode panel closes itself";
  const Vec2 playAt = w->findPath("IntroTV/TVCam/TVOverlay/Play")->getComponent<RectTransform>()->rect().center();
  for (int i = 0; i < 3000 && w->system<InputSystem>().blockerAt(playAt) != 0; ++i) w.frame();
  hands.click("IntroTV/TVCam/TVOverlay/Play");
  w.runFor(1.2);
  ASSERT_TRUE(w->find("Player")->activeInHierarchy());
  // The drawers stand against classroom 1's north wall; the key lies in the top one.
  GameObject* front = w->find("ZAM_Commode_001");
  GameObject* key = w->find("Key_Toilet");
  ASSERT_TRUE(front && key);
  const Vec3 drawer = front->transform().position();
  ASSERT_TRUE(hands.walkTo(drawer - Vec3(0, 0, 0.9f))) << "stopped at x " << hands.feet().x << ", z " << hands.feet().z;
  ASSERT_TRUE(hands.lookAt(drawer));
  hands.press(Key::E);
  w.runFor(0.8);
  ASSERT_TRUE(hands.lookAt(key->transform().position()));
  hands.press(Key::E);
  w.runFor(0.5);
  Transform* hand = w->find("HandAnchor") ? &w->find("HandAnchor")->transform() : nullptr;
  ASSERT_NE(hand, nullptr);
  ASSERT_EQ(key->transform().parent(), hand) << "the key is in the hand";

  // Out through the classroom door, left ajar.
  GameObject* classDoor = w->find("Door_Classroom1");
  ASSERT_NE(classDoor, nullptr);
  const Vec3 classDoorAt = classDoor->transform().position();
  ASSERT_TRUE(hands.walkTo(classDoorAt + Vec3(-1.2f, 0, 0)));
  ASSERT_TRUE(hands.walkTo(classDoorAt + Vec3(1.2f, 0, -1.5f)));

  // Down the corridor to the toilets: the first use rattles and unlocks, the second opens.
  GameObject* toilets = w->find("Door_Toilets");
  ASSERT_NE(toilets, nullptr);
  auto* door = toilets->getComponent<DoorScript>();
  const Vec3 toiletsAt = toilets->transform().position();
  ASSERT_TRUE(hands.walkTo(toiletsAt + Vec3(-1.2f, 0, 0)));
  EXPECT_TRUE(door->lockedForPlayer());
  ASSERT_TRUE(hands.lookAt(toiletsAt + Vec3(0, 1.2f, 0)));
  hands.press(Key::E);
  w.runFor(1.0);
  EXPECT_FALSE(door->lockedForPlayer()) << "the toilet key unlocks it";
  EXPECT_FALSE(door->Opened) << "unlocking is a use of its own";
  hands.press(Key::E);
  w.runFor(1.5);
  EXPECT_TRUE(door->Opened);
  EXPECT_FALSE(w->findPath("PlayerInterface/Panels/Lose")->activeSelf()) << "the teacher was still on its loop";
  EXPECT_EQ(problems(), "");
}

}  // namespace
}  // namespace ah::test
