#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/kits/fps/FpsRig.h"

namespace ah {

// The game's player as the kit sees it: it decides the zoom and hears of weapon changes.
class HooksProbe : public Behaviour, public PlayerHooks {
  AH_COMPONENT(HooksProbe, Behaviour)

 public:
  bool zoomed = false;
  std::vector<Weapon*> changes;
  std::vector<float> heals;
  bool zoomedState() const override { return zoomed; }
  void weaponChanged(Weapon* w, WeaponPivot*) override { changes.push_back(w); }
  void HealPlayer(float amt, bool) override { heals.push_back(amt); }
};
void HooksProbe::reflect(TypeBuilder<HooksProbe>&) {}
AH_REGISTER_COMPONENT(HooksProbe);

namespace {

using test::FpsRig;
using test::fpsRigScene;
using test::kFloor;

TEST(MouseLook, StoredSensitivityRule) {
  struct Case {
    const char* what;
    bool setIniLook;
    float stored;
    float expected;
  };
  const Case cases[] = {
      {"first run: keys written, default used", false, 0.0f, 3.0f},
      {"initialised with a stored value", true, 5.5f, 5.5f},
      {"initialised but stored 0.0 reads as unset", true, 0.0f, 3.0f},
      {"initialised but stored negative reads as unset", true, -2.0f, 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedPrefs prefs(PreferenceStore::inMemory());
    if (c.setIniLook) {
      ah::prefs().setInt("inilook", 1);
      ah::prefs().setFloat("senslook", c.stored);
    }
    test::TestWorld w;
    ASSERT_TRUE(w.loadSceneText(fpsRigScene(kFloor))) << w.lastError();
    w.frame();
    auto* look = w->findPath("FpsCamera")->getComponent<MouseLook>();
    EXPECT_FLOAT_EQ(look->sensitivity, c.expected);
    EXPECT_FLOAT_EQ(look->smoothedSensitivity, c.expected);
    EXPECT_EQ(ah::prefs().getInt("inilook"), 1);
    if (!c.setIniLook) {
      EXPECT_FLOAT_EQ(ah::prefs().getFloat("senslook"), 3.0f);
    }
  }
}

TEST(MouseLook, TurnsTheSameForTheSameMotionAtAnyFrameRate) {
  // 300 pixels of mouse travel spread over 0.5 s, at 30 and at 144 frames a second.
  float yaws[2];
  const float rates[2] = {30.0f, 144.0f};
  for (int k = 0; k < 2; ++k) {
    ScopedPrefs prefs(PreferenceStore::inMemory());
    test::TestWorld w(1.0f / rates[k]);
    ASSERT_TRUE(w.loadSceneText(fpsRigScene(kFloor))) << w.lastError();
    auto script = std::make_shared<ScriptedInput>();
    w->system<InputSystem>().setScript(script);
    const int frames = static_cast<int>(rates[k] * 0.5f);
    for (int f = 0; f < frames; ++f)
      script->add(f + 2, InputEvent::mouseMove(Vec2(640 + (f + 1) * 300.0f / frames, 360), Vec2(300.0f / frames, 0)));
    w.frames(frames + 3);
    yaws[k] = w->findPath("FpsCamera")->getComponent<MouseLook>()->yaw;
  }
  EXPECT_GT(yaws[0], 10.0f);
  EXPECT_NEAR(yaws[0], yaws[1], 0.01f);
}

TEST(MouseLook, PitchIsClampedAndTheBodyOnlyYaws) {
  FpsRig rig(fpsRigScene(kFloor));
  rig.w.frame();
  MouseLook& look = rig.look();
  look.addLook({0.0f, 100000.0f});  // far up
  look.addLook({500.0f, 0.0f});
  rig.w.frame();
  EXPECT_FLOAT_EQ(look.pitch, look.minPitch);
  const Vec3 body = rig.obj("Player").transform().forward();
  EXPECT_NEAR(body.y, 0.0f, 1e-5f);
  EXPECT_GT(rig.obj("FpsCamera").transform().forward().y, 0.9f);  // looking up
}

TEST(CameraController, ThirdPersonSitsBehindAtItsDistanceAndStopsShortOfWalls) {
  const std::string wall =
      std::string(kFloor) + R"(, {"name": "Wall", "position": [0, 1.5, -2], "scale": [6, 3, 0.2], "components": [{"type": "BoxCollider"}]})";
  FpsRig rig(fpsRigScene(wall));
  auto* cam = rig.obj("FpsCamera/Main Camera").getComponent<CameraController>();
  cam->thirdPerson = true;
  cam->currentDistance = 3.0f;
  cam->zoomDistance = 0.5f;
  rig.w.frames(3);
  const Vec3 eye = cam->eyePosition();
  const Vec3 rig0 = rig.obj("FpsCamera").transform().position();
  // Facing +Z the camera goes back towards -Z, and the wall 2 m behind stops it short.
  EXPECT_LT(rig0.z, eye.z - 1.0f);
  EXPECT_GT(rig0.z, -2.0f);
  // Turned round, nothing is behind: the full distance.
  rig.look().setLook(180.0f, 0.0f);
  rig.w.frames(2);
  EXPECT_NEAR(glm::distance(rig.obj("FpsCamera").transform().position(), cam->eyePosition()), 3.5f, 0.01f);
}

// Two weapons: a flashlight (owned) and a pistol.
constexpr const char* kTwoWeapons = R"(
  {"name": "Flashlight", "components": [{"type": "Weapon", "kind": "light", "owned": true, "canZoom": false}]},
  {"name": "Pistol", "components": [{"type": "Weapon", "kind": "hitscan", "owned": true, "zoomFov": 40,
     "magazineSize": 7, "bulletsInMagazine": 7, "ammo": 14, "damage": 25}]})";
constexpr const char* kTwoWeaponsOrder = R"(["./Pivot/Hand/Flashlight", "./Pivot/Hand/Pistol"])";

TEST(AimingController, FollowsTheGamePlayersZoomAndNarrowsTheView) {
  FpsRig rig(fpsRigScene(kFloor, kTwoWeapons, kTwoWeaponsOrder));
  auto& hooks = rig.obj("Player").addComponent<HooksProbe>();
  rig.w.frame();
  rig.inventory().selectWeapon(1);
  rig.w.runFor(1.0);
  auto* cam = rig.obj("FpsCamera/Main Camera").getComponent<Camera>();
  const float wide = cam->fieldOfView;
  // The kit's own zoom press is not what decides: the game's state is.
  rig.next(InputEvent::mouseDown(1));
  rig.w.runFor(0.5);
  EXPECT_FALSE(rig.aiming().zoomed);
  hooks.zoomed = true;
  rig.w.runFor(0.5);
  EXPECT_TRUE(rig.aiming().zoomed);
  EXPECT_NEAR(cam->fieldOfView, 40.0f, 1.0f);
  EXPECT_LT(cam->fieldOfView, wide);
  // A settings screen widening the view meanwhile sets the unzoomed view to come back to.
  hooks.zoomed = false;
  rig.w.runFor(1.0);
  cam->fieldOfView = 80.0f;
  rig.w.runFor(1.0);
  EXPECT_NEAR(cam->fieldOfView, 80.0f, 0.01f);
  EXPECT_FLOAT_EQ(rig.aiming().normalFov, 80.0f);
  // Weapon changes reach the game's player: the first draw and the switch.
  ASSERT_EQ(hooks.changes.size(), 2u);
  EXPECT_EQ(hooks.changes[1], rig.inventory().weapon(1));
}

TEST(WeaponInventory, KeepsStatsTheGameWroteBeforeTheFirstFrame) {
  FpsRig rig(fpsRigScene(kFloor, kTwoWeapons, kTwoWeaponsOrder));
  // The game adds its stored bonuses when it is created, before any weapon's own set-up.
  Weapon& pistol = *rig.inventory().weapon(1);
  pistol.ammo += 30;
  pistol.damage += 5;
  rig.w.frames(3);
  rig.inventory().selectWeapon(1);
  rig.w.runFor(1.0);
  EXPECT_EQ(pistol.ammo, 44);
  EXPECT_EQ(pistol.damage, 30);
  EXPECT_EQ(pistol.bulletsInMagazine, 7);
}

}  // namespace
}  // namespace ah
