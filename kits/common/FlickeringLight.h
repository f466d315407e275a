#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Light;
class MeshRenderer;
class AudioSource;

// A failing lamp: lit for a random while, then a burst of quick drop-outs, again and again.
// Intervals come from the world's random source, so a seeded run flickers the same way every
// time. The lamp's shade (its emission) and its hum follow the light.
class FlickeringLight : public Behaviour {
  AH_COMPONENT(FlickeringLight, Behaviour)

 public:
  Ref<Light> light;       // empty: the Light on this object
  Ref<MeshRenderer> lamp; // optional glowing shade
  Ref<AudioSource> buzz;  // optional hum; quieter while the lamp is out
  float minOnSeconds = 0.8f;
  float maxOnSeconds = 4.0f;
  // Each drop-out, and each short recovery inside a burst, lasts this long.
  float minOffSeconds = 0.03f;
  float maxOffSeconds = 0.25f;
  int maxFlickers = 4;        // drop-outs in one burst, at least one
  float offIntensity = 0.0f;  // share of the light left while out; 0 switches it off
  float buzzOffVolume = 0.3f; // share of the hum's volume while out

  bool isLit() const { return lit_; }
  // Times the lamp went out since it started.
  int dropOuts() const { return dropOuts_; }

  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  Sequence flicker();
  void setLit(bool lit);
  void run();

  bool lit_ = true;
  int dropOuts_ = 0;
  float intensity_ = 1.0f;
  Color emission_{0, 0, 0, 1};
  float buzzVolume_ = 1.0f;
};

}  // namespace ah
