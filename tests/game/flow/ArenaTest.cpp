#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/animation/Animation.h"
#include "engine/render/Camera.h"
#include "game/economy/SoldierCompanion.h"
#include "game/flow/GameWaveManager.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/FPSPlayer.h"
#include "kits/adsdk/AdServices.h"
#include "kits/adsdk/LocalRewardedVideoSdk.h"
#include "kits/fps/Pickups.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "game/economy/KillReward.h"
#include "game/flow/Final.h"
#include "game/opponents/CharacterDamage.h"
#include "game/opponents/LocationDamage.h"
#include "kits/fps/NpcAttack.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/NpcSpawner.h"
#include "kits/fps/WaveManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace ah::test {
namespace {

// The build's real scenes on a 1280 x 720 screen, played through their buttons.
struct Arena {
  ScopedPrefs store;
  TestWorld w;
  UiSystem* ui = nullptr;
  Arena() {
    ui = &w->system<UiSystem>();
    ui->setScreenSize(1280, 720);
    EXPECT_TRUE(w->loadBuildSettings());
  }
  void click(const char* path) {
    GameObject* o = w->findPath(path);
    if (!o) o = w->find(path);
    ASSERT_NE(o, nullptr) << path;
    const Vec2 at = o->getComponent<RectTransform>()->rect().center();
    ui->pointer(UiPointerEvent::down(at));
    ui->pointer(UiPointerEvent::up(at));
  }
  // Runs until `scene` is the active one, at most `seconds` of game time.
  bool reach(const std::string& scene, double seconds = 10) {
    const double until = Time::time() + seconds;
    while (Time::time() < until) {
      w.frame();
      if (w->activeScene().name == scene && !w->sceneLoadPending()) return true;
    }
    return false;
  }
  // Living spawned characters, gangsters or police.
  std::vector<CharacterDamage*> alive(bool mafia) {
    std::vector<CharacterDamage*> out;
    for (CharacterDamage* c : w->findComponents<CharacterDamage>()) {
      NpcController* npc = c->AIComponent.get();
      if (c->mafia == mafia && c->hitPoints > 0 && npc && npc->spawned && c->gameObject().activeInHierarchy())
        out.push_back(c);
    }
    return out;
  }
  // The player's shot as the kit delivers it: the hit reaction on the part, then its damage.
  void shoot(CharacterDamage& c, const char* part, float damage) {
    GameObject* hit = c.gameObject().transform().find(part) ? &c.gameObject().transform().find(part)->gameObject() : nullptr;
    ASSERT_NE(hit, nullptr) << part;
    if (hit->tag() == "Brian") hit->sendMessage("hitbrian");
    hit->getComponent<LocationDamage>()->ApplyDamage(damage, kForward, c.transform().position() - kForward * 5.0f,
                                                     nullptr, true, false);
  }
  // Kills the gangsters as they come until `n` are down; false when they stop coming.
  bool killGangsters(int n, double seconds = 90) {
    auto* waves = w->find("WaveManager")->getComponent<WaveManager>();
    const double until = Time::time() + seconds;
    while (waves->killedCount < n && Time::time() < until) {
      w.runFor(0.5);
      for (CharacterDamage* g : alive(true)) {
        if (waves->killedCount >= n) break;
        shoot(*g, "Model/Torso", 100);
        w.frames(2);
      }
    }
    return waves->killedCount >= n;
  }
  bool logged(const std::string& line) {
    for (const LogEntry& e : Log::entries())
      if (e.message == line) return true;
    return false;
  }
};

TEST(Arenas, EachLoadsCleanlyAndItsWavesReleaseGangstersAndPoliceWhoCloseIn) {
  const struct {
    const char* scene;
    int map;
  } cases[] = {{"parking", 0}, {"club", 1}, {"factory", 3}};
  for (const auto& c : cases) {
    Arena a;
    prefs().setInt("Level", 3);
    prefs().setInt("Map", c.map);
    ASSERT_TRUE(a.w->loadSceneNow(c.scene)) << a.w.lastError();
    a.w.runFor(8.0);
    EXPECT_EQ(problemsLogged(), "") << c.scene;
    const auto gangsters = a.alive(true);
    const auto police = a.alive(false);
    EXPECT_GE(gangsters.size(), 3u) << c.scene;
    EXPECT_GE(police.size(), 2u) << c.scene;
    auto* waves = a.w->find("WaveManager")->getComponent<WaveManager>();
    EXPECT_EQ(waves->killzombies, 15) << c.scene;
    // They engage: walk off the spots they were released at over the mesh (in on the player,
    // or round the arena when cover hides him), or shoot from there when he is in range.
    bool moved = false, engaging = true;
    const Vec3 player = a.w->find("Player")->transform().position();
    for (CharacterDamage* g : gangsters) {
      NpcController* npc = g->AIComponent.get();
      const bool walked = glm::length(g->transform().position() - npc->spawner->transform().position()) > 2.0f;
      const bool inRange = glm::length(g->transform().position() - player) <= npc->npcAttack->range + 0.5f;
      moved = moved || walked;
      engaging = engaging && (walked || (npc->hunting && inRange));
    }
    EXPECT_TRUE(engaging) << c.scene;
    if (std::string(c.scene) != "club") {
      EXPECT_TRUE(moved) << c.scene << ": the player is out of range at the start";
    }
    for (auto* g : gangsters) {
      for (GameObject* part : {&g->gameObject().transform().find("Model/Head")->gameObject()}) {
        EXPECT_GT(part->getComponent<LocationDamage>()->damageMultiplier, 1.0f) << c.scene;
      }
    }
  }
}

TEST(Arenas, HeadAndBodyKillsShowTheirPopupAndPoliceKillsCountApart) {
  Arena a;
  prefs().setInt("Level", 2);
  prefs().setInt("Map", 0);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.runFor(6.0);
  auto gangsters = a.alive(true);
  auto police = a.alive(false);
  ASSERT_GE(gangsters.size(), 2u);
  ASSERT_GE(police.size(), 1u);
  const int gold = prefs().getInt("GoldLevel");
  a.shoot(*gangsters[0], "Model/Head", 50);  // 2.5 x 50 kills at once
  a.w.frames(2);
  a.shoot(*gangsters[1], "Model/Torso", 100);
  a.w.frames(2);
  a.shoot(*police[0], "Model/Torso", 100);
  a.w.frames(2);
  std::vector<std::string> shown;
  for (Text3D* t : a.w->findComponents<Text3D>()) {
    if (t->gameObject().name().find("(Clone)") != std::string::npos) shown.push_back(t->text);
  }
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "HEADSHOT \n +100"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "+50"), 2) << "body kills, the policeman's too";
  EXPECT_EQ(prefs().getInt("GoldLevel"), gold + 200);
  auto* waves = a.w->find("WaveManager")->getComponent<WaveManager>();
  EXPECT_EQ(waves->killedCount, 2);
  EXPECT_EQ(waves->killedcops, 1);
  a.w.runFor(2.0);
  for (Text3D* t : a.w->findComponents<Text3D>()) {
    EXPECT_EQ(t->gameObject().name().find("(Clone)"), std::string::npos) << "popups go after a moment";
  }
}

// The player's own controls: the AK47 bought in the shop, picked by its number and held on the
// trigger, brings down the gangster walking in at the middle and is paid its popup.
TEST(Arenas, ThePlayersRifleHeldOnTheTriggerKillsGangstersComingIn) {
  Arena a;
  prefs().setInt("Level", 1);
  prefs().setInt("Weapon", 5);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  auto script = std::make_shared<ScriptedInput>();
  a.w->system<InputSystem>().setScreenSize({1280, 720});
  a.w->system<InputSystem>().setScript(script);
  script->add(Time::frameCount() + 5, InputEvent::keyDown(Key::Digit5));
  script->add(Time::frameCount() + 7, InputEvent::keyUp(Key::Digit5));
  script->add(Time::frameCount() + 20, InputEvent::mouseDown(0));
  auto* waves = a.w->find("WaveManager")->getComponent<WaveManager>();
  const double until = Time::time() + 20;
  while (waves->killedCount < 1 && Time::time() < until) a.w.runFor(0.5);
  EXPECT_GE(waves->killedCount, 1);
  EXPECT_GE(prefs().getInt("GoldLevel"), 50);
}

// The police response: its groups hold spawners that the waves release, so reinforcements
// arrive with the waves and their deaths are police kills, paid like any other.
TEST(Arenas, PoliceReinforcementsComeFromTheirSpawnersAndCountAsPoliceKills) {
  Arena a;
  prefs().setInt("Level", 4);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  auto* waves = a.w->find("WaveManager")->getComponent<WaveManager>();
  GameObject* swat = a.w->find("swat");
  GameObject* stars = a.w->findPath("WantedHud/Stars");
  ASSERT_NE(stars, nullptr);
  a.w.runFor(1.0);
  EXPECT_FALSE(swat->activeSelf());
  EXPECT_FALSE(stars->activeSelf());
  ASSERT_TRUE(a.killGangsters(6));
  a.w.frame();
  EXPECT_TRUE(swat->activeSelf()) << "six gangsters bring the swat";
  EXPECT_TRUE(stars->activeSelf());
  EXPECT_FLOAT_EQ(stars->getComponent<Image>()->fillAmount(), 0.2f);
  EXPECT_FALSE(a.w->find("swatshield")->activeSelf());

  // The swat's own spawners release their police into the arena.
  std::vector<CharacterDamage*> reinforcements;
  const double until = Time::time() + 10;
  while (reinforcements.empty() && Time::time() < until) {
    a.w.runFor(0.5);
    for (CharacterDamage* c : a.alive(false)) {
      NpcSpawner* from = c->AIComponent->spawner.get();
      if (from && from->transform().parent() == &swat->transform()) reinforcements.push_back(c);
    }
  }
  ASSERT_FALSE(reinforcements.empty()) << "no swat policeman came";
  const int cops = waves->killedcops;
  const int gold = prefs().getInt("GoldLevel");
  a.shoot(*reinforcements[0], "Model/Torso", 100);
  a.w.frames(2);
  EXPECT_EQ(waves->killedcops, cops + 1);
  EXPECT_EQ(prefs().getInt("GoldLevel"), gold + 50);
}

// Catching the player is the school monster's rule: a gangster at his side shoots instead.
TEST(Arenas, AGangsterBesideThePlayerDoesNotEndTheLevelByCatchingHim) {
  Arena a;
  prefs().setInt("Level", 2);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.runFor(5.0);
  auto gangsters = a.alive(true);
  ASSERT_FALSE(gangsters.empty());
  CharacterDamage& g = *gangsters[0];
  GameObject* player = a.w->find("Player");
  const Vec3 at = player->transform().position() + player->transform().forward() * 1.8f;
  NavMeshAgent* agent = g.getComponent<NavMeshAgent>();
  agent->setEnabled(false);
  g.transform().setPosition({at.x, 0, at.z});
  agent->setEnabled(true);
  FPSPlayer* fps = player->getComponent<FPSPlayer>();
  ASSERT_NE(fps, nullptr);
  const float health = fps->hitPoints;
  Log::clear();
  a.w.runFor(3.0);
  EXPECT_FALSE(a.logged("touchPLAYER"));
  EXPECT_LT(glm::length(g.transform().position() - player->transform().position()), 3.5f) << "he stayed close";
  ASSERT_TRUE(fps->lose);
  EXPECT_FALSE(fps->lose->activeSelf()) << "no defeat panel";
  EXPECT_TRUE(g.AIComponent->enabled()) << "he fights on";
  EXPECT_LT(fps->hitPoints, health) << "he shoots the player instead";
}

// A gangster's rifle falls from his rag doll as a pickup the player takes; the corpse goes after
// a while, the rifle stays longer.
TEST(Arenas, AKilledGangsterDropsHisRifleWhichThePlayerPicksUp) {
  Arena a;
  prefs().setInt("Level", 2);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.runFor(5.0);
  auto gangsters = a.alive(true);
  ASSERT_FALSE(gangsters.empty());
  CharacterDamage& g = *gangsters[0];
  Ref<GameObject> body(&g.gameObject());
  a.shoot(g, "Model/Torso", 100);
  a.w.frames(2);
  EXPECT_TRUE(g.ragdollActive);
  ASSERT_TRUE(g.gunInst);
  Ref<GameObject> rifle = g.gunInst;
  EXPECT_FALSE(g.gameObject().transform().find("Model/ShoulderR/Gun")->gameObject().activeSelf());
  auto* pickup = rifle->getComponent<WeaponPickup>();
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->weaponNumber, 5);
  EXPECT_EQ(rifle->tag(), "Usable");
  a.w.runFor(2.0);
  EXPECT_LT(rifle->transform().position().y, 0.4f) << "it fell to the floor";
  a.w.runFor(8.0);
  EXPECT_FALSE(body) << "the body was cleared";
  ASSERT_TRUE(rifle) << "the rifle outlasts the body";

  WeaponInventory* inventory = WeaponInventory::ofPlayer();
  ASSERT_NE(inventory, nullptr);
  Weapon* ak = inventory->weaponOrder[5].get();
  ak->owned = false;  // not bought: the pickup is how he gets it
  rifle->sendMessage("PickUpItem");
  a.w.frames(2);
  EXPECT_TRUE(ak->owned);
  EXPECT_FALSE(rifle) << "the pickup is taken";
}

// The soldier bought in the shop comes only when bought; he keeps near the player and brings
// down gangsters by himself.
TEST(Arenas, TheBoughtSoldierFollowsThePlayerAndFightsTheGangsters) {
  for (int bought : {0, 1}) {
    Arena a;
    prefs().setInt("Level", 2);
    prefs().setInt("Soldier", bought);
    ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
    a.w.frames(2);
    GameObject* soldier = a.w->find("Soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->activeSelf(), bought == 1);
    if (!bought) continue;
    EXPECT_NE(soldier->tag(), "NPC");
    auto* waves = a.w->find("WaveManager")->getComponent<WaveManager>();
    const double until = Time::time() + 40;
    while (waves->killedCount == 0 && Time::time() < until) a.w.runFor(0.5);
    EXPECT_GE(waves->killedCount, 1) << "the soldier killed nobody";
    EXPECT_LT(glm::length(soldier->transform().position() - a.w->find("Player")->transform().position()), 20.0f);
  }
}

// The soldier is a fighter in his own right: enemies with him nearer than the player turn on
// him, his hit points fall under their fire, and once he is down they turn back to the player.
TEST(Arenas, TheSoldierDrawsTheEnemiesFireAndWhenHeFallsTheyTurnBackToThePlayer) {
  Arena a;
  prefs().setInt("Level", 3);
  prefs().setInt("Soldier", 1);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.frames(2);
  GameObject* soldier = a.w->find("Soldier");
  ASSERT_NE(soldier, nullptr);
  ASSERT_GT(soldier->transform().childCount(), 3u);
  GameObject& view = soldier->transform().child(3)->gameObject();
  Camera* camera = view.getComponent<Camera>();
  ASSERT_NE(camera, nullptr) << "child 3 carries the view's camera";
  EXPECT_FALSE(view.activeSelf());
  EXPECT_FALSE(camera->enabled());
  auto* health = soldier->getComponent<CharacterDamage>();
  ASSERT_NE(health, nullptr);
  const float full = health->hitPoints;
  EXPECT_GT(full, 0.0f);
  GameObject* player = a.w->find("Player");
  FPSPlayer* fps = a.w->findComponent<FPSPlayer>();
  // He goes ahead, to where the gangsters come from; the player stays back and is kept alive.
  soldier->getComponent<NpcController>()->MoveTo({0, 0, 8});
  auto targetingHim = [&] {
    int n = 0;
    for (NpcController* npc : a.w->findComponents<NpcController>())
      if (npc->factionNumber != 1 && npc->enabled() && npc->target.get() == soldier) ++n;
    return n;
  };
  bool drawn = false;
  const double until = Time::time() + 40;
  while (Time::time() < until && !(drawn && health->hitPoints < full)) {
    a.w.runFor(0.25);
    fps->hitPoints = fps->maximumHitPoints;
    drawn = drawn || targetingHim() > 0;
  }
  EXPECT_TRUE(drawn) << "no enemy chose the soldier";
  EXPECT_LT(health->hitPoints, full) << "their shots do him no harm";

  // Down: his controller stops, and whoever hunted him hunts the player.
  health->ApplyDamage(10000, kForward, soldier->transform().position() - kForward, nullptr, false, false, nullptr, 0);
  a.w.runFor(1.5);
  fps->hitPoints = fps->maximumHitPoints;
  EXPECT_FALSE(soldier->getComponent<SoldierCompanion>()->alive());
  EXPECT_FALSE(soldier->getComponent<NpcController>()->enabled());
  EXPECT_EQ(targetingHim(), 0);
  bool onPlayer = false;
  for (CharacterDamage* c : a.alive(true)) onPlayer = onPlayer || c->AIComponent->target.get() == player;
  for (CharacterDamage* c : a.alive(false)) onPlayer = onPlayer || c->AIComponent->target.get() == player;
  EXPECT_TRUE(onPlayer);
}

// Every fighter of the arenas shoots with the gun arm level: in the middle of the shot the
// gun points where the fighter faces, not up at the ceiling; and each has its view on child 3.
TEST(Arenas, FightersHoldTheirGunLevelWhenTheyShootAndCarryAViewOnChildThree) {
  Arena a;
  prefs().setInt("Level", 1);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.frames(2);
  for (const char* name : {"Gangster", "Police", "Robot", "Soldier"}) {
    GameObject* templ = a.w->find(name);
    ASSERT_NE(templ, nullptr) << name;
    GameObject* f = a.w->instantiate(*templ);
    ASSERT_NE(f, nullptr) << name;
    f->getComponent<NpcController>()->setEnabled(false);
    f->transform().setPosition({0, 0, 0});
    f->setActive(true);
    a.w.frame();
    ASSERT_GT(f->transform().childCount(), 3u) << name;
    EXPECT_NE(f->transform().child(3)->gameObject().getComponent<Camera>(), nullptr) << name;
    const std::string clip = f->getComponent<NpcController>()->attackAnim;
    Animation* anim = f->getComponent<Animation>();
    ASSERT_TRUE(anim->has(clip)) << name << " has no clip " << clip;
    anim->play(clip);
    a.w.runFor(0.2);
    Transform* gun = f->transform().find("Model/ShoulderR/Gun");
    ASSERT_NE(gun, nullptr) << name;
    const Vec3 barrel = glm::normalize(gun->rotation() * -kUp);
    const float degrees = glm::degrees(std::acos(std::clamp(glm::dot(barrel, f->transform().forward()), -1.0f, 1.0f)));
    EXPECT_LT(degrees, 15.0f) << name << "'s gun points " << degrees << " degrees off his facing";
    a.w->destroy(*f);
  }
}

// The last police stage is machines: their own template, a look of their own, no flinching,
// and their kills count as police kills.
TEST(Arenas, TheRobotsStageSendsRobotsOfTheirOwnLook) {
  Arena a;
  prefs().setInt("Level", 1);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.frames(2);
  for (NpcSpawner* s : a.w->findPath("robots")->getComponentsInChildren<NpcSpawner>(true)) {
    ASSERT_EQ(s->templates.size(), 1u);
    EXPECT_EQ(s->templates[0]->name(), "Robot");
  }
  GameObject* robot = a.w->find("Robot");
  GameObject* police = a.w->find("Police");
  EXPECT_TRUE(robot->getComponent<NpcController>()->mech);
  EXPECT_FALSE(police->getComponent<NpcController>()->mech);
  EXPECT_FALSE(robot->getComponent<CharacterDamage>()->mafia);
  auto material = [](GameObject* o, const char* part) {
    return o->transform().find(part)->gameObject().getComponent<MeshRenderer>()->materials[0]->assetName();
  };
  EXPECT_NE(material(robot, "Model/Torso"), material(police, "Model/Torso"));
  EXPECT_NE(robot->transform().find("Model/Head/Visor"), nullptr);
}

// The level end covers the level: the objective line and the "Level complete" line are
// overlay texts under every canvas and stay on, so the panel's shade must be opaque and span
// the screen, with nothing but the panel's own items above it, at any aspect.
TEST(Arenas, TheLevelEndCoversTheLevelsLinesAndHudAtEveryAspect) {
  Arena a;
  prefs().setInt("Level", 2);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  a.w.runFor(4.0);
  a.w->find("WaveManager")->getComponent<GameWaveManager>()->FinalWave();
  a.w.runFor(8.0);
  GameObject* win = a.w->find("Win");
  ASSERT_TRUE(win->activeSelf());
  ASSERT_TRUE(a.w->findPath("Win/Canvas/Buttons")->activeSelf());
  const Component* shade = a.w->findPath("Win/Canvas/Shade")->getComponent<Image>();
  const struct {
    int w, h;
  } screens[] = {{1280, 720}, {1024, 768}, {720, 1280}};
  for (const auto& sc : screens) {
    a.ui->setScreenSize(sc.w, sc.h);
    a.w.frames(2);
    const auto& items = a.ui->drawList();
    const auto at = std::find_if(items.begin(), items.end(), [&](const UiDrawItem& i) { return i.source == shade; });
    ASSERT_NE(at, items.end()) << sc.w << "x" << sc.h;
    EXPECT_EQ(at->color.a, 1.0f);
    EXPECT_LE(at->rect.x, 0.0f);
    EXPECT_LE(at->rect.y, 0.0f);
    EXPECT_GE(at->rect.x + at->rect.width, sc.w);
    EXPECT_GE(at->rect.y + at->rect.height, sc.h);
    bool levelUnder = false;
    for (auto i = items.begin(); i != at; ++i) levelUnder = levelUnder || (i->source && i->kind == UiDrawItem::Kind::Text);
    EXPECT_TRUE(levelUnder) << "the level's lines are still drawn, under the shade";
    for (auto i = at + 1; i != items.end(); ++i) {
      ASSERT_NE(i->source, nullptr);
      EXPECT_TRUE(i->source->transform().isChildOf(win->transform()))
          << i->source->gameObject().name() << " shows above the level end at " << sc.w << "x" << sc.h;
    }
  }
}

// The HUD's minigun button opens the offer, which pauses play; a watched video puts the
// minigun in the player's hands and the button goes.
TEST(Arenas, TheMinigunOfferFromTheHudGivesTheMinigunForAVideo) {
  Arena a;
  prefs().setInt("Level", 1);
  ASSERT_TRUE(a.w->loadSceneNow("parking")) << a.w.lastError();
  auto* video = AdServices::of(a.w.world()).localRewardedVideo();
  video->setReady(kPlacementRewardedVideo, true);
  video->setNextResult(2);
  a.w.runFor(1.0);
  GameObject* panel = a.w->findPath("MinigunOffer/Panel");
  EXPECT_FALSE(panel->activeSelf());
  a.click("MinigunOffer/Open");
  a.w.frames(2);
  ASSERT_TRUE(panel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  a.click("MinigunOffer/Panel/Yes");
  a.w.runFor(2.5);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(Time::timeScale(), 1.0f);
  WeaponInventory* inventory = WeaponInventory::ofPlayer();
  ASSERT_NE(inventory, nullptr);
  EXPECT_TRUE(a.w->find("Minigun")->getComponent<Weapon>()->owned);
  EXPECT_EQ(inventory->currentWeaponBehavior(), a.w->find("Minigun")->getComponent<Weapon>());
  EXPECT_FALSE(a.w->findPath("MinigunOffer/Open")->activeSelf()) << "no offer for a weapon held";
}

// Map menu -> House -> level 1 -> the kill target -> the level end -> the next level -> a
// purchase in the shop with the gold of that level.
TEST(Arenas, MapMenuToLevelOneTheLevelEndTheNextLevelAndTheShop) {
  Arena a;
  ASSERT_TRUE(a.w->loadSceneNow("Menu")) << a.w.lastError();
  a.w.frame();
  a.click("House");
  ASSERT_TRUE(a.reach("Levels"));
  EXPECT_EQ(prefs().getInt("LevelUnlock"), 1);
  a.w.frame();
  a.click("Level01");
  ASSERT_TRUE(a.reach("Loading", 2));
  ASSERT_TRUE(a.reach("parking", 3));
  a.w.frame();
  EXPECT_EQ(prefs().getInt("Level"), 1);
  EXPECT_EQ(prefs().getInt("Gold"), 700);

  // Five gangsters, the level's target, as they come.
  int kills = 0;
  const double until = Time::time() + 90;
  while (kills < 5 && Time::time() < until) {
    a.w.runFor(0.5);
    for (CharacterDamage* g : a.alive(true)) {
      if (kills == 5) break;
      a.shoot(*g, kills % 2 ? "Model/Torso" : "Model/Head", 100);
      ++kills;
      a.w.frames(2);
    }
  }
  ASSERT_EQ(kills, 5);
  GameObject* win = a.w->find("Win");
  a.w.runFor(2.0);
  ASSERT_TRUE(win->activeSelf()) << "the level end follows the target";
  EXPECT_EQ(prefs().getInt("EndLevel"), 1);
  EXPECT_EQ(prefs().getInt("LevelUnlock"), 2);
  // Three headshots at 100, two body kills at 50.
  EXPECT_EQ(prefs().getInt("GoldLevel"), 400);
  EXPECT_EQ(prefs().getInt("Gold"), 1100);
  EXPECT_EQ(a.w->findPath("Win/Canvas/Kills")->getComponent<Text>()->text, "5");
  EXPECT_EQ(a.w->findPath("Win/Canvas/Gold")->getComponent<Text>()->text, "+ 400");
  a.w.runFor(5.5);
  ASSERT_TRUE(a.w->findPath("Win/Canvas/Buttons")->activeSelf());
  // The level end's rewarded video holds the screen until it has played.
  a.w.runFor(5.0);
  a.click("Win/Canvas/Buttons/NextLevel");
  ASSERT_TRUE(a.reach("Loading", 2));
  ASSERT_TRUE(a.reach("parking", 3));
  a.w.frames(2);
  EXPECT_EQ(prefs().getInt("Level"), 2);
  EXPECT_EQ(prefs().getInt("EndLevel"), 0);
  // The level's start sets the gold to its target.
  EXPECT_EQ(prefs().getInt("Gold"), 900);

  // Out through the pause menu, the main menu's template button and the map menu's shop.
  a.w->find("MenuPause")->setActive(true);
  a.w.frame();
  a.click("PlayerInterface/MenuPause/Canvas/Main/Back");
  a.w.frame();
  a.click("PlayerInterface/MenuPause/Canvas/Confirm/Yes");
  ASSERT_TRUE(a.reach("loadingscreen", 2));
  ASSERT_TRUE(a.reach("Main", 8));
  a.w.frame();
  a.click("Template");
  ASSERT_TRUE(a.reach("Menu", 2));
  a.w.frame();
  a.click("Shop");
  a.w.frame();
  ASSERT_TRUE(a.reach("Weapons", 2));
  a.w.frame();
  a.click("M1911Ammo");
  a.w.frame();
  EXPECT_EQ(prefs().getInt("Gold"), 800) << "the upgrade costs 100";
  EXPECT_EQ(prefs().getInt("M1911Ammo"), 10);
  for (const char* scene : {"Menu", "Levels", "Loading", "parking", "loadingscreen", "Main", "Weapons"}) {
    EXPECT_TRUE(a.logged(std::string("loaded scene \"") + scene + "\"")) << scene;
  }
}

// Levels 31 to 40 have no buttons: the player gets there by the level end's next level from
// 29 on, and Pizza House plays the stored level in the factory.
TEST(Arenas, NextLevelReachesEveryLevelFromThirtyOneToFortyAndPizzaHousePlaysIt) {
  int level = 29, map = 2;
  std::vector<int> seen;
  while (level < 40) {
    const Final::Next n = Final::nextAfter(level, map, false);
    ASSERT_GE(n.level, 31);
    EXPECT_NE(n.map, 3);
    level = n.level;
    map = n.map < 0 ? 0 : n.map;
    seen.push_back(level);
  }
  EXPECT_EQ(seen, (std::vector<int>{31, 32, 33, 34, 35, 36, 37, 38, 39, 40}));

  Arena a;
  prefs().setInt("Level", 35);
  ASSERT_TRUE(a.w->loadSceneNow("Menu")) << a.w.lastError();
  a.w.frame();
  a.click("PizzaHouse");
  ASSERT_TRUE(a.reach("factory", 4));
  EXPECT_EQ(prefs().getInt("Level"), 35);
  a.w.frame();
  EXPECT_EQ(a.w->find("WaveManager")->getComponent<WaveManager>()->killzombies, 175);
}

}  // namespace
}  // namespace ah::test
