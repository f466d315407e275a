#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/Key.h"

namespace ah {

class Light;

// A hand-held torch on a child of the camera: the beam trails the camera's turns a little and
// sways as if held, and a key switches it on and off. Put it on the object carrying the spot
// Light; the object's local rotation at start is where the beam points at rest. Held ahead of
// the eye (the nearest camera above it), the light is drawn back towards the eye when a surface
// stands closer than it, so a wall the player faces close up is lit rather than left behind it,
// and dimmed with the surface's nearness, so the wall shows its paint rather than a white disc.
class Flashlight : public Behaviour {
  AH_COMPONENT(Flashlight, Behaviour)

 public:
  Ref<Light> light;             // empty: the Light on this object
  std::string toggleKey = "f";  // a key name ("f", "space"); empty: no key
  bool startOn = true;
  // How fast the beam catches up with the camera, per second (higher is stiffer).
  float followSharpness = 10.0f;
  // The beam never trails further than this, however fast the camera turns.
  float maxLagDegrees = 20.0f;
  // A slow figure-eight of the hand holding it.
  float swayDegrees = 0.6f;
  float swayFrequency = 0.3f;  // Hz
  std::shared_ptr<AudioClip> clickSound;  // played through an AudioSource on this object
  // What the eye's ray may meet; the player's body and what it carries (layer 8) and the
  // ignore-ray layer are left out.
  int surfaceMask = ~((1 << 2) | (1 << 8));
  // Drawn back, the light keeps this far from the surface the ray met, but never behind the eye.
  float standOff = 0.3f;

  bool isOn() const { return on_; }
  void switchOn() { setOn(true); }
  void switchOff() { setOn(false); }
  void toggle() { setOn(!on_); }
  void setOn(bool on);

  void start() override;
  void onEnable() override;
  void update() override;
  void lateUpdate() override;

 private:
  Light* target() const;
  void switchTo(bool on, bool click);
  void keepBeforeSurface();

  Quat restLocal_{1, 0, 0, 0};
  Vec3 restPosition_{0, 0, 0};  // local
  float fullIntensity_ = -1;     // the light's own, while it is dimmed close up
  Quat aim_{1, 0, 0, 0};  // world rotation of the beam, trailing its goal
  bool aimed_ = false;
  std::optional<Key> key_;
  bool on_ = true;
};

}  // namespace ah
