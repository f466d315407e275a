/*
 * Builds a first-person player rig from JSON and drives it with scripted input, for tests that
 * need the whole kit working together. The scene builder wraps a test's own level and weapons in a
 * fixed hierarchy, and the rig struct loads it and looks its components up by path. Tests queue
 * input events for coming frames and then step the world to have them delivered.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "kits/fps/AimingController.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponEffects.h"
#include "kits/fps/WeaponInventory.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// The player rig as the kit's scenes build it (touch kit, player, camera rig, weapon object),
// with `level` objects (a JSON list body) and `weapons` (children of the weapon pivot's hand).
inline std::string fpsRigScene(const std::string& level, const std::string& weapons = "",
                               const std::string& weaponOrder = "[]") {
  // The accessors of FpsRig and the component fields below refer to these objects by path, so a
  // renamed or moved object must be changed there too. The camera rig is not a child of the
  // player; MouseLook is tied to it by name. Level and weapons are list bodies without outer
  // commas, as the comma before the level is added only when there is one. Entries in weaponOrder
  // can be relative to the Weapons object, such as "./Pivot/Hand/Pistol".
  return R"({"objects": [
  {"name": "touch kit", "components": [{"type": "VirtualButtons"}]},
  {"name": "Player", "tag": "Player", "layer": 8, "components": [
    {"type": "CharacterMover", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "InputController"},
    {"type": "Walker", "crouchedStateObj": "Player/Crouched", "standingStateObj": "Player/Standing"},
    {"type": "AimingController"},
    {"type": "Footsteps"}],
   "children": [{"name": "Crouched", "active": false}, {"name": "Standing"}]},
  {"name": "FpsCamera", "position": [0, 1.6, 0], "components": [{"type": "MouseLook", "playerBody": "Player"}],
   "children": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Camera"},
      {"type": "CameraController", "playerObj": "Player", "weaponObj": "FpsCamera/Main Camera/Weapons"}],
     "children": [
      {"name": "Weapons", "components": [{"type": "WeaponInventory", "weaponOrder": )" +
         weaponOrder + R"(}, {"type": "WeaponEffects"}],
       "children": [{"name": "Pivot", "components": [{"type": "WeaponPivot"}],
         "children": [{"name": "Hand", "position": [0.25, -0.25, 0.5], "children": [)" +
         weapons + R"(]}]}]}]}]})" + (level.empty() ? "" : ",\n") + level + "\n]}";
}

// A floor 40 m square with its top at y = 0.
inline constexpr const char* kFloor =
    R"({"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "BoxCollider"}]})";

// A rig world with scripted input, in-memory preferences and a 1280 x 720 screen.
struct FpsRig {
  // Declared before the world, so the in-memory store is in place when the scene loads and is
  // still there while the world is destroyed.
  ScopedPrefs prefs{PreferenceStore::inMemory()};
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  // A constructor can't use ASSERT, so the outcome of loading is kept here for a test to look at.
  bool loaded = false;

  // No frame is stepped here, so a test can still change components or queue input before the
  // first one.
  explicit FpsRig(const std::string& scene) {
    loaded = w.loadSceneText(scene);
    EXPECT_TRUE(loaded) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
  }
  GameObject& obj(std::string_view path) {
    GameObject* o = w->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  Walker& walker() { return *obj("Player").getComponent<Walker>(); }
  InputController& input() { return *obj("Player").getComponent<InputController>(); }
  AimingController& aiming() { return *obj("Player").getComponent<AimingController>(); }
  MouseLook& look() { return *obj("FpsCamera").getComponent<MouseLook>(); }
  WeaponInventory& inventory() { return *obj("FpsCamera/Main Camera/Weapons").getComponent<WeaponInventory>(); }
  uint64_t frameNow() const { return Time::frameCount(); }
  // Input events land at the start of the next frame stepped.
  void at(uint64_t frame, const InputEvent& e) { script->add(frame, e); }
  // The current frame has already begun, so the event goes to the one after it: queued at frame
  // 10, it arrives in frame 11.
  void next(const InputEvent& e) { script->add(Time::frameCount() + 1, e); }
};

}  // namespace ah::test
