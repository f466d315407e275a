#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class OverlayImage;

// A screen fader: covers the screen with a colour (a full-screen overlay image, drawn beneath
// the UI canvases) and animates it in or out in unscaled time, so a paused game still fades.
// fadeIn true goes from the colour to the scene and removes the fader at its end; false goes
// from the scene to the colour and leaves the screen covered, then loads `sceneToLoad` if set.
class FadingLevelLoader : public Behaviour {
  AH_COMPONENT(FadingLevelLoader, Behaviour)

 public:
  Color color{0, 0, 0, 1};
  float seconds = 1.0f;
  bool fadeIn = true;
  bool fadeOnStart = false;
  std::string sceneToLoad;
  bool destroyWhenDone = true;

  void Fade(Color c, float s, bool in);
  void FadeAndLoad(Color c, float s, const std::string& scene);
  // 0 clear .. 1 covered.
  float coverage() const;
  bool fading() const { return running_; }

  // Spawns a fader object of its own in the current world.
  static FadingLevelLoader& spawn(World& world);

  void start() override;
  void update() override;

 private:
  OverlayImage* overlay();
  void apply();
  float elapsed_ = 0.0f;
  bool running_ = false;
  bool done_ = false;
};

}  // namespace ah
