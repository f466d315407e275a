/*
 * Draws a centred menu while enabled and applies its choices through the player's hooks. Enabling
 * and disabling can also stop and restore time. The player is looked up again on each use, so the
 * menu still works without one: its two toggles are then not drawn, and a restart just loads the
 * scene.
 */
#include "kits/fps/KitMenu.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Gui.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/PlayerHooks.h"

namespace ah {

AH_REFLECT(KitMenu) {
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(hungerAmt));
  t.field(AH_FIELD(thirstAmt));
  t.field(AH_FIELD(restartScene));
  t.field(AH_FIELD(pauseWhileShown));
  t.method("Restart", &KitMenu::Restart);
  t.method("ToggleInvulnerable", &KitMenu::ToggleInvulnerable);
  t.method("ToggleHungerThirst", &KitMenu::ToggleHungerThirst);
}

PlayerHooks* KitMenu::player() const {
  GameObject* p = playerObj.get();
  if (!p) {
    if (auto* cam = CameraController::main()) p = cam->playerObj.get();
  }
  return p ? p->getComponent<PlayerHooks>() : nullptr;
}

void KitMenu::onEnable() {
  if (pauseWhileShown) {
    // The earlier scale is kept rather than assuming 1, so closing the menu returns to slow motion
    // if that was running.
    savedScale_ = Time::timeScale();
    Time::setTimeScale(0.0f);
  }
}

void KitMenu::onDisable() {
  if (pauseWhileShown) Time::setTimeScale(savedScale_);
}

void KitMenu::Restart() {
  if (PlayerHooks* p = player()) {
    // Negative amounts lower hunger and thirst; the default of -100 brings any level in a 0 to 100
    // range down to 0.
    p->UpdateHunger(hungerAmt);
    p->UpdateThirst(thirstAmt);
    p->RestartMap();
  }
  // Time scale is global and would outlast the scene, so it is put back before the load.
  if (pauseWhileShown) Time::setTimeScale(savedScale_);
  const std::string scene = restartScene.empty() ? world().activeScene().name : restartScene;
  if (!scene.empty()) world().loadScene(scene);
}

void KitMenu::ToggleInvulnerable() {
  if (PlayerHooks* p = player()) p->setInvulnerable(!p->invulnerableState());
}

void KitMenu::ToggleHungerThirst() {
  if (PlayerHooks* p = player()) p->setHungerThirst(!p->hungerThirstOn());
}

void KitMenu::onGUI() {
  const float w = 320, h = 44, gap = 8;
  const float x = (static_cast<float>(Screen::width()) - w) * 0.5f;
  // Rows are 52 apart (44 plus a gap of 8), so the first starts 130 above the middle: at a height
  // of 1080 that is y 410.
  float y = static_cast<float>(Screen::height()) * 0.5f - 2.5f * (h + gap);
  Gui::box(UiRect(x - 16, y - 48, w + 32, 6 * (h + gap) + 64), "Menu");
  // Closing goes through onDisable, which restores the time scale if the menu had paused it.
  if (Gui::button(UiRect(x, y, w, h), "Resume")) setEnabled(false);
  y += h + gap;
  if (Gui::button(UiRect(x, y, w, h), "Restart level")) Restart();
  y += h + gap;
  PlayerHooks* p = player();
  if (p) {
    if (Gui::button(UiRect(x, y, w, h), p->invulnerableState() ? "Invulnerable: on" : "Invulnerable: off"))
      ToggleInvulnerable();
    y += h + gap;
    if (Gui::button(UiRect(x, y, w, h), p->hungerThirstOn() ? "Hunger and thirst: on" : "Hunger and thirst: off"))
      ToggleHungerThirst();
    y += h + gap;
  }
  if (auto* look = getComponent<MouseLook>()) {
    Gui::label(UiRect(x, y + 12, w, h), "Look sensitivity");
    // Steps of half a unit; minus stops working at 0.5 and plus at 20. The new value is not
    // written to the preferences here.
    if (Gui::button(UiRect(x + w - 2 * h - gap, y, h, h), "-") && look->sensitivity > 0.5f)
      look->sensitivity -= 0.5f;
    if (Gui::button(UiRect(x + w - h, y, h, h), "+") && look->sensitivity < 20.0f) look->sensitivity += 0.5f;
  }
}

}  // namespace ah
