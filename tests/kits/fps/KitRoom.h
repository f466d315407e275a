#pragma once

#include <memory>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Physics.h"
#include "kits/fps/AimingController.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/KitPlayer.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponEffects.h"
#include "kits/fps/WeaponInventory.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// The kit test room, played through scripted input at 60 frames a second.
struct KitRoom {
  ScopedPrefs prefs{PreferenceStore::inMemory()};
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

  KitRoom() {
    EXPECT_TRUE(w->loadSceneNow("demo_kit_room")) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
    w.frame();
  }
  GameObject& obj(std::string_view path) {
    GameObject* o = w->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  GameObject& player() { return obj("FpsRig/Player"); }
  Walker& walker() { return *player().getComponent<Walker>(); }
  KitPlayer& vitals() { return *player().getComponent<KitPlayer>(); }
  AimingController& aiming() { return *player().getComponent<AimingController>(); }
  MouseLook& look() { return *obj("FpsRig/FpsCamera").getComponent<MouseLook>(); }
  WeaponInventory& inventory() { return *obj("FpsRig/FpsCamera/Main Camera/Weapons").getComponent<WeaponInventory>(); }
  Weapon& weapon(int i) { return *inventory().weapon(i); }
  Vec3 feet() { return player().transform().position(); }

  // Puts the player at `p` looking along `yaw` (degrees, 0 = +Z) and `pitch` (down positive).
  void place(Vec3 p, float yaw = 0.0f, float pitch = 0.0f) {
    walker().Teleport(p);
    look().setLook(yaw, pitch);
    Physics::syncTransforms();
    w.frame();
  }
  // Input lands at the start of the next frame.
  void press(Key k) { script->add(Time::frameCount() + 1, InputEvent::keyDown(k)); }
  void release(Key k) { script->add(Time::frameCount() + 1, InputEvent::keyUp(k)); }
  void mouseDown(int b) { script->add(Time::frameCount() + 1, InputEvent::mouseDown(b)); }
  void mouseUp(int b) { script->add(Time::frameCount() + 1, InputEvent::mouseUp(b)); }
  void tap(Key k) {
    press(k);
    w.frame();
    release(k);
    w.frame();
  }
  // Brings weapon `i` into the hands and waits out the switch.
  void draw(int i) {
    inventory().selectWeapon(i);
    w.runFor(1.0);
  }
};

}  // namespace ah::test
