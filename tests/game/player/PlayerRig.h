/*
 * Builds a small level around the player as JSON text and runs it in a test world with scripted
 * input, a recording audio backend and an in-memory store. playerRigScene splices the caller's
 * objects, player fields and weapons into a fixed scene, and PlayerRig loads the result and gives
 * tests short ways to the player, its parts and its sounds. Key helpers queue an event for the
 * next frame number and then step that frame, so its effect can be checked as soon as they return.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayImage.h"
#include "engine/ui/OverlayText.h"
#include "game/player/FPSPlayer.h"
#include "game/player/VitalLabel.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// The player's rig as a level builds it, with the player component's templates, sounds and
// pictures, and `level` objects (a JSON list body) beside it. `player` adds fields to the
// player component; `weapons` are children of the weapon hand.
inline std::string playerRigScene(const std::string& level = "", const std::string& player = "",
                                  const std::string& weapons = "",
                                  const std::string& weaponOrder = "[]") {
  // The fragments are pasted in as they are. `player` and `level` get a comma in front only when
  // not empty, so callers pass them without a leading or trailing one: "useSwapReticle": true ends
  // up right after "crosshairSize": 0.03. `weapons` goes between brackets that are already there,
  // while `weaponOrder` is a whole value and must bring its own. Fields refer to objects by their
  // full path from the root, so renaming or moving an object means changing those paths too.
  return std::string(R"({"objects": [
  {"name": "touch kit", "components": [{"type": "VirtualButtons"}]},
  {"name": "Spawn", "children": [
   {"name": "Player", "tag": "Player", "layer": 8, "components": [
    {"type": "CharacterMover", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
    {"type": "InputController"},
    {"type": "Walker", "crouchedStateObj": "Spawn/Player/Crouched", "standingStateObj": "Spawn/Player/Standing"},
    {"type": "AimingController"},
    {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
    {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
    {"type": "AudioSource", "playOnAwake": false, "spatialBlend": 1},
    {"type": "FPSPlayer",
     "levelLoadFadeObj": "Templates/Fader", "nullobj": "Spawn/Player/Hand",
     "buttondrop": "Hud/Drop", "buttonhidden": "Hud/Leave", "walkbutton": "Hud/Walk",
     "buttoncrouch": "Hud/Crouch", "posdropobj": "DropMarker",
     "healthGuiObj": "Templates/Health", "hungerGuiObj": "Templates/Hunger",
     "thirstGuiObj": "Templates/Thirst", "CrosshairGuiObj": "Templates/Crosshair",
     "hitmarkerGuiObj": "Templates/Hitmarker",
     "lifebar": "Hud/LifeBar", "lose": "Hud/Lose", "textinit": "Hud/Intro", "textaimobj": "Hud/Hint",
     "painLittle": "sounds/pain_small.wav", "painBig": "sounds/pain_big.wav",
     "painDrown": "sounds/breathing.wav", "gasp": "sounds/heartbeat.wav",
     "die": "sounds/wood_break.wav", "dieDrown": "sounds/land_water.wav",
     "hitMarker": "sounds/metal_hit.wav",
     "enterBulletTimeFx": "sounds/thunder.wav", "exitBulletTimeFx": "sounds/tv_static.wav",
     "aimingReticle": "textures/particle_dot.png", "aimingReticle2": "textures/glow.png",
     "pickupReticle": "textures/wood.png", "swapReticle": "textures/metal.png",
     "noPickupReticle": "textures/brick.png", "move": "textures/grass.png",
     "stop": "textures/dirt.png", "hitmarkerReticle": "textures/noise.png",
     "crosshairSize": 0.03)") + (player.empty() ? "" : ", ") + player + R"(}],
    "children": [{"name": "Crouched", "active": false}, {"name": "Standing"}, {"name": "Hand"}]}]},
  {"name": "FpsCamera", "position": [0, 1.6, 0], "components": [
    {"type": "MouseLook", "playerBody": "Spawn/Player"}, {"type": "KitMenu"}],
   "children": [
    {"name": "Main Camera", "tag": "MainCamera", "components": [
      {"type": "Camera"},
      {"type": "CameraController", "playerObj": "Spawn/Player", "weaponObj": "FpsCamera/Main Camera/Weapons"}],
     "children": [
      {"name": "Weapons", "components": [{"type": "WeaponInventory", "weaponOrder": )" +
         weaponOrder + R"(}],
       "children": [{"name": "Pivot", "components": [{"type": "WeaponPivot"}],
         "children": [{"name": "WeaponHand", "children": [)" + weapons + R"(]}]}]}]}]},
  {"name": "Templates", "children": [
    {"name": "Health", "active": false, "components": [
      {"type": "OverlayText", "pixelOffset": [24, 24]}, {"type": "VitalLabel", "textColor": [0.8, 0.9, 1, 1]}],
     "children": [{"name": "Shadow", "components": [
      {"type": "OverlayText", "pixelOffset": [26, 26]}, {"type": "VitalLabel", "textColor": [0, 0, 0, 1]}]}]},
    {"name": "Hunger", "active": false, "components": [
      {"type": "OverlayText"}, {"type": "VitalLabel", "textColor": [0.7, 1, 0.7, 1]}],
     "children": [{"name": "Shadow", "components": [{"type": "OverlayText"}, {"type": "VitalLabel"}]}]},
    {"name": "Thirst", "active": false, "components": [
      {"type": "OverlayText"}, {"type": "VitalLabel", "textColor": [0.7, 0.7, 1, 1]}],
     "children": [{"name": "Shadow", "components": [{"type": "OverlayText"}, {"type": "VitalLabel"}]}]},
    {"name": "Crosshair", "active": false, "components": [{"type": "OverlayImage"}]},
    {"name": "Hitmarker", "active": false, "components": [{"type": "OverlayImage"}]},
    {"name": "Fader", "active": false, "position": [0, 0, -100], "components": [{"type": "FadingLevelLoader"}]}]},
  {"name": "Hud", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "LifeBar", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
    {"name": "Hint", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Lose", "active": false},
    {"name": "Intro", "active": false},
    {"name": "Drop", "active": false}, {"name": "Leave", "active": false},
    {"name": "Walk"}, {"name": "Crouch"}]},
  {"name": "DropMarker"},
  {"name": "MenuPause", "active": false},
  {"name": "Floor", "position": [0, -0.5, 0], "scale": [40, 1, 40], "components": [{"type": "BoxCollider"}]})" +
         (level.empty() ? "" : ",\n") + level + "\n]}";
}

// A rig world with scripted input, an in-memory store and a 1280 x 720 screen.
struct PlayerRig {
  // Members are built in this order and destroyed in reverse, so the store is there before the
  // world and outlives it.
  ScopedPrefs prefs{PreferenceStore::inMemory()};
  TestWorld w;
  // Shared with the input system, so events added here after the constructor still reach the
  // world.
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();

  // With `firstFrame` false the scene is loaded but not stepped, which lets a test add or change
  // components before the first frame; it then has to step that frame itself.
  explicit PlayerRig(const std::string& scene = playerRigScene(), bool firstFrame = true) {
    // Set before the load, so that components see the final size from their start.
    Screen::setSize(1280, 720);
    EXPECT_TRUE(w.loadSceneText(scene, "mansion")) << w.lastError();
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    // The script is handed over before the first frame, so no frame runs on other input.
    input.setScript(script);
    if (firstFrame) w.frame();
  }
  // The path must exist, since the result is a reference; the expectation writes a wrong path into
  // the test's output.
  GameObject& obj(std::string_view path) {
    GameObject* o = w->findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  // Looked up by name on each call, so the rig keeps no pointer of its own into the scene.
  FPSPlayer& player() { return *w->find("Player")->getComponent<FPSPlayer>(); }
  Walker& walker() { return *w->find("Player")->getComponent<Walker>(); }
  WeaponInventory& inventory() {
    return *obj("FpsCamera/Main Camera/Weapons").getComponent<WeaponInventory>();
  }
  // Input events land at the start of the next frame stepped.
  void next(const InputEvent& e) { script->add(Time::frameCount() + 1, e); }
  // The key stays down after this returns, through all later frames, until release is called for
  // it.
  void press(Key k) {
    next(InputEvent::keyDown(k));
    w.frame();
  }
  void release(Key k) {
    next(InputEvent::keyUp(k));
    w.frame();
  }
  // One press and release, one frame apart.
  void tap(Key k) {
    // Takes two frames in all: the key is down for the first and comes up at the start of the
    // second.
    press(k);
    release(k);
  }
  // The pointer is used unchecked, so the rig counts on the audio system running with the
  // recording backend.
  RecordingAudioBackend& audio() { return *w->system<AudioSystem>().recording(); }
  // One-shots of a clip asked of the backend so far.
  size_t played(std::string_view clip) { return audio().entriesFor(clip, AudioEvent::OneShot).size(); }
  // One-shots of a clip on one of the player's sources.
  size_t playedOn(std::string_view clip, const Ref<AudioSource>& source) {
    // The player carries three AudioSources, so a clip's name alone does not tell which one played
    // it. Each entry whose source id matches adds 1, the others 0.
    size_t n = 0;
    for (const auto& e : audio().entriesFor(clip, AudioEvent::OneShot)) n += e.sourceId == source->sourceId();
    return n;
  }
  // Read through the player's own reference and not from Templates/Health, which the scene keeps
  // inactive. The player must have set that reference first, so call this only once the rig has
  // stepped a frame.
  std::string healthShown() {
    return player().healthGuiObjInstance->getComponent<OverlayText>()->text;
  }
  // Comes from the player's healthGuiText, the label whose colour the player component holds
  // directly, and needs the same start as healthShown.
  Color healthTint() { return player().healthGuiText->color; }
};

}  // namespace ah::test
