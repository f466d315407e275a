/*
 * Drives one full-screen overlay whose alpha follows the time elapsed since the last Fade. Fade
 * resets the clock and draws the first frame at once, update advances it, and the end of the run
 * either removes the fader or loads a scene, depending on the direction.
 */
#include "kits/fps/FadingLevelLoader.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayImage.h"

namespace ah {

AH_REFLECT(FadingLevelLoader) {
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(seconds));
  t.field(AH_FIELD(fadeIn));
  t.field(AH_FIELD(fadeOnStart));
  t.field(AH_FIELD(sceneToLoad));
  t.field(AH_FIELD(destroyWhenDone));
}

FadingLevelLoader& FadingLevelLoader::spawn(World& world) {
  GameObject& o = world.createObject("Fader");
  return o.addComponent<FadingLevelLoader>();
}

OverlayImage* FadingLevelLoader::overlay() {
  if (auto* o = getComponent<OverlayImage>()) return o;
  // Beneath every other overlay, which sort by position z.
  transform().setPosition({0, 0, -100});
  return &gameObject().addComponent<OverlayImage>();
}

void FadingLevelLoader::Fade(Color c, float s, bool in) {
  color = c;
  seconds = std::max(0.0f, s);
  fadeIn = in;
  elapsed_ = 0.0f;
  // Restarting also clears done_, so one fader can be used for several fades in turn.
  running_ = true;
  done_ = false;
  apply();
}

void FadingLevelLoader::FadeAndLoad(Color c, float s, const std::string& scene) {
  sceneToLoad = scene;
  Fade(c, s, false);
}

float FadingLevelLoader::coverage() const {
  // A zero duration counts as finished, avoiding a division by zero. Half a second into a
  // two-second fade t is 0.25: fading out covers 0.25, fading in 0.75.
  const float t = seconds > 0.0f ? std::clamp(elapsed_ / seconds, 0.0f, 1.0f) : 1.0f;
  return fadeIn ? 1.0f - t : t;
}

void FadingLevelLoader::start() {
  // A fade already begun by code before start runs on undisturbed.
  if (fadeOnStart && !running_) Fade(color, seconds, fadeIn);
}

void FadingLevelLoader::apply() {
  OverlayImage* o = overlay();
  const Vec3 p = transform().position();
  // Centres the overlay but keeps z, which decides its sorting.
  transform().setPosition({0, 0, p.z});
  o->pixelInset = UiRect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  Color c = color;
  c.a = color.a * coverage();
  o->color = c;
}

void FadingLevelLoader::update() {
  if (!running_) return;
  elapsed_ += Time::unscaledDeltaTime();
  apply();
  if (elapsed_ < seconds || done_) return;
  done_ = true;
  running_ = false;
  if (fadeIn) {
    if (destroyWhenDone) world().destroy(gameObject());
  } else if (!sceneToLoad.empty()) {
    world().loadScene(sceneToLoad);
  }
}

}  // namespace ah
