/*
 * Turns the player's state into two images each frame: a bar for how far the time scale has
 * dropped, and a flash when hit points fall. start() finds the player and records the health that
 * update() compares against; without a player, update() does nothing.
 */
#include "game/player/PlayerHud.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"

namespace ah {

AH_REFLECT(PlayerHud) {
  t.field(AH_FIELD(player));
  t.field(AH_FIELD(bulletTimeBar));
  t.field(AH_FIELD(damageFlash));
  t.field(AH_FIELD(flashSeconds));
}

void PlayerHud::start() {
  if (!player) {
    if (Camera* cam = Camera::main()) {
      if (auto* c = cam->gameObject().getComponent<CameraController>(); c && c->playerObj) {
        player = Ref<FPSPlayer>(c->playerObj->getComponent<FPSPlayer>());
      }
    }
  }
  // Taking the baseline here lets damage dealt before the first update still cause a flash.
  if (player) lastHealth_ = player->hitPoints;
}

void PlayerHud::update() {
  FPSPlayer* p = player.get();
  if (!p) return;
  if (Image* bar = bulletTimeBar.get()) {
    const float scale = Time::timeScale();
    // With bulletTimeSpeed 0.25 the span is 0.75, so a time scale of 0.625 fills the bar to 0.375
    // / 0.75 = 0.5.
    const float span = 1 - p->bulletTimeSpeed;
    // A paused game is not slow motion.
    const float slowed = scale > 0 && span > 0 ? std::clamp((1 - scale) / span, 0.0f, 1.0f) : 0.0f;
    bar->setFillAmount(slowed);
    const bool show = scale > 0 && (slowed > 0.01f || p->bulletTimeActive);
    if (bar->gameObject().activeSelf() != show) bar->gameObject().setActive(show);
  }
  // Healing only moves the baseline; a new hit restarts the flash at full.
  if (p->hitPoints < lastHealth_) flash_ = 1;
  lastHealth_ = p->hitPoints;
  if (Image* img = damageFlash.get()) {
    Color c = p->PainColor;
    c.a *= flash_;
    img->color = c;
  }
  // Real seconds: the flash fades while the defeat panel has the game slowed or stopped.
  if (flashSeconds > 0) flash_ = std::max(0.0f, flash_ - Time::unscaledDeltaTime() / flashSeconds);
}

}  // namespace ah
