/*
 * Keeps a simple player alive, hurt and able to use things. Damage first passes through the block
 * of the weapon in hand, then lowers health, and at zero the active scene is loaded again. Each
 * update reads the InputController on the same object to open the menu or to use whatever the
 * camera's ray reaches. The same ray drives the on-screen prompt, so prompt and action agree on
 * the target.
 */
#include "kits/fps/KitPlayer.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Gui.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "kits/fps/AimingController.h"
#include "kits/fps/InputController.h"
#include "kits/fps/KitMenu.h"
#include "kits/fps/Walker.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponInventory.h"
#include "kits/touch/InputLabels.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

AH_REFLECT(KitPlayer) {
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(maxHitPoints));
  t.field(AH_FIELD(hungerPoints));
  t.field(AH_FIELD(thirstPoints));
  t.field(AH_FIELD(invulnerable));
  t.field(AH_FIELD(canBackstab));
  t.field(AH_FIELD(usePlayerHunger));
  t.field(AH_FIELD(usePlayerThirst));
  t.field(AH_FIELD(painSound));
  t.field(AH_FIELD(dieSound));
}

bool KitPlayer::zoomedState() const {
  const auto* a = getComponent<AimingController>();
  return a && a->zoomed;
}

void KitPlayer::ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) {
  // The dead check keeps further blows in the same frame from running the death steps and the
  // scene load twice.
  if (dead || invulnerable) return;
  if (WeaponInventory* inv = WeaponInventory::ofPlayer()) {
    if (Weapon* w = inv->currentWeaponBehavior()) {
      // The weapon returns the damage that gets past its block; a smaller result than came in
      // means something was stopped, which is when the block sound plays.
      const float left = w->blockedDamage(damage, transform().position(), transform().forward(), attacker,
                                          isMeleeAttack, zoomedState());
      if (left < damage && w->blockSound) {
        if (auto* s = getComponent<AudioSource>()) s->playOneShot(w->blockSound);
      }
      damage = left;
    }
  }
  lastDamage = damage;
  hitPoints = std::max(0.0f, hitPoints - damage);
  // A fully blocked blow leaves zero damage and so makes no pain sound.
  if (auto* s = getComponent<AudioSource>(); s && painSound && damage > 0) s->playOneShot(painSound);
  if (hitPoints <= 0.0f) {
    dead = true;
    if (auto* s = getComponent<AudioSource>(); s && dieSound) s->playOneShot(dieSound);
    // Sent before the scene load is requested, so components on this object can still react to the
    // death.
    gameObject().sendMessage("Die");
    RestartMap();
    world().loadScene(world().activeScene().name);
  }
}

GameObject* KitPlayer::usableInReach() const {
  const Camera* cam = Camera::main();
  if (!cam) return nullptr;
  RaycastHit hit;
  const float reach = reachDistance + (getComponent<Walker>() ? getComponent<Walker>()->playerHeightMod : 0.0f);
  // Skips layers 2 and 8 as well as triggers, so neither can stand between the camera and the
  // object.
  if (!Physics::raycast(cam->transform().position(), cam->transform().forward(), hit, reach,
                        ~((1 << 8) | (1 << 2)), QueryTriggers::Ignore))
    return nullptr;
  GameObject& o = hit.collider->gameObject();
  // Just the nearest hit counts: an untagged wall in front hides a usable object behind it.
  return o.compareTag("Usable") ? &o : nullptr;
}

void KitPlayer::update() {
  const auto* in = getComponent<InputController>();
  // A missing or disabled controller turns off both the menu press and the use press.
  if (!in || !in->isActiveAndEnabled()) return;
  // The menu press opens and closes the kit's menu (which pauses, and frees the pointer).
  if (in->menuPress) {
    // The menu is looked for on the camera's direct parent; without a parent or a KitMenu there,
    // the press does nothing.
    if (auto* cam = Camera::main(); cam && cam->transform().parent()) {
      if (auto* menu = cam->transform().parent()->gameObject().getComponent<KitMenu>())
        menu->setEnabled(!menu->enabled());
    }
  }
  if (!in->usePress) return;
  if (GameObject* o = usableInReach()) {
    o->sendMessageUpwards("PickUpItem", MessageArg(&gameObject()));
    // Picking an item up may deactivate or destroy it, and then it must not be activated as well.
    // Objects that are still there get both messages.
    if (o->activeInHierarchy() && !o->pendingDestroy()) o->sendMessageUpwards("ActivateObject");
  }
}

void KitPlayer::UpdateHitTime() { lastHitTime = Time::time(); }

void KitPlayer::RestartMap() {
  // Stops the walker, so held movement or a sprint does not carry on through the restart.
  if (auto* w = getComponent<Walker>()) {
    w->inputX = w->inputY = 0.0f;
    w->cancelSprint = true;
  }
}

void KitPlayer::HealPlayer(float healAmt, bool isHungryThirsty) {
  (void)isHungryThirsty;
  // Healing cannot bring back a dead player. Otherwise it stops at the maximum: 90 plus 25 gives
  // 100.
  if (dead) return;
  hitPoints = std::min(maxHitPoints, hitPoints + healAmt);
}

// The amount is added, not set, so a negative one relieves hunger: 30 with -100 is held at 0.
void KitPlayer::UpdateHunger(float amt) { hungerPoints = std::clamp(hungerPoints + amt, 0.0f, 100.0f); }
void KitPlayer::UpdateThirst(float amt) { thirstPoints = std::clamp(thirstPoints + amt, 0.0f, 100.0f); }

void KitPlayer::onGUI() {
  // A small readout: health, and the weapon in hand with its rounds.
  std::string text = fmt::format("Health {:.0f}", hitPoints);
  if (WeaponInventory* inv = WeaponInventory::ofPlayer()) {
    if (Weapon* w = inv->currentWeaponBehavior()) {
      // Weapons with a magazine show two counts, projectile and thrown ones without a magazine
      // show their ammo alone, and others just the name.
      text += "   " + w->displayName;
      if (w->magazineSize > 0)
        text += fmt::format("  {} / {}", w->bulletsInMagazine, w->ammo);
      else if (w->kind == WeaponKind::Projectile || w->kind == WeaponKind::Thrown)
        text += fmt::format("  {}", w->ammo);
    }
  }
  Gui::label(UiRect(20, static_cast<float>(Screen::height()) - 40, 600, 30), text);
  if (usableInReach()) {
    // Named by its binding on the device in hand; a touch screen shows the button itself.
    const VirtualButtons* vb = VirtualButtons::active(world());
    // The label follows the device used last, so the prompt changes when the player switches from
    // keys to a gamepad. An empty label leaves plain "Use".
    const std::string key = vb ? bindingLabel(*vb, "Use", world().system<InputSystem>().lastDevice()) : "";
    Gui::label(UiRect(Screen::width() * 0.5f - 40, Screen::height() * 0.5f + 30, 200, 24),
               key.empty() ? std::string("Use") : fmt::format("Use ({})", key));
  }
  // Crosshair: a dot with four ticks, hidden through a scope.
  const float cx = Screen::width() * 0.5f, cy = Screen::height() * 0.5f;
  const auto* a = getComponent<AimingController>();
  const WeaponInventory* inv = WeaponInventory::ofPlayer();
  const Weapon* w = inv ? inv->currentWeaponBehavior() : nullptr;
  const bool scoped = a && a->zoomed && w && w->scope;
  // Reloading hides the crosshair too, whether or not the weapon is scoped.
  if (!scoped && !(a && a->reloading)) {
    // Aiming draws the ticks closer: the left one spans 13 to 7 pixels from the centre normally,
    // and 9 to 3 when zoomed.
    const float gap = a && a->zoomed ? 3.0f : 7.0f;
    Gui::box(UiRect(cx - 1, cy - 1, 2, 2));
    Gui::box(UiRect(cx - gap - 6, cy - 1, 6, 2));
    Gui::box(UiRect(cx + gap, cy - 1, 6, 2));
    Gui::box(UiRect(cx - 1, cy - gap - 6, 2, 6));
    Gui::box(UiRect(cx - 1, cy + gap, 2, 6));
  }
  // The hit mark stays for 0.2 seconds of game time. The initial lastHitTime of -100 keeps it
  // hidden when the clock starts at zero.
  if (Time::time() - lastHitTime < 0.2)
    Gui::label(UiRect(cx + 10, cy + 10, 40, 20), "x");
}

}  // namespace ah
