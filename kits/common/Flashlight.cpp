/*
 * Switches a light on and off and aims it afresh each frame. update() reads the key; lateUpdate()
 * eases a world-space aim towards the parent's rotation with sway added, then places and dims the
 * light by what a ray from the camera meets. The pose recorded in start() is the reference for
 * both, because the transform itself is overwritten every frame.
 */
#include "kits/common/Flashlight.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

namespace ah {

AH_REFLECT(Flashlight) {
  t.field(AH_FIELD(light));
  t.field(AH_FIELD(toggleKey));
  t.field(AH_FIELD(startOn));
  t.field(AH_FIELD(followSharpness));
  t.field(AH_FIELD(maxLagDegrees));
  t.field(AH_FIELD(swayDegrees));
  t.field(AH_FIELD(swayFrequency));
  t.field(AH_FIELD(clickSound));
  t.field(AH_FIELD(surfaceMask)).byDefault(~((1 << 2) | (1 << 8)));
  t.field(AH_FIELD(standOff)).byDefault(0.3f).range(0, 5);
  t.method("Toggle", &Flashlight::toggle);
  t.method("SwitchOn", &Flashlight::switchOn);
  t.method("SwitchOff", &Flashlight::switchOff);
}

namespace {
// The angle between two rotations, degrees; either sign of a quaternion is the same turn.
float angleBetween(const Quat& a, const Quat& b) {
  // The dot product is the cosine of half the angle, hence the doubling below: 0.7071 is 45
  // degrees, so the turn is 90. Rounding can push it just above 1, where acos would return NaN.
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  return glm::degrees(2.0f * std::acos(d));
}
}  // namespace

Light* Flashlight::target() const {
  if (light) return light.get();
  return getComponent<Light>();
}

void Flashlight::start() {
  if (!toggleKey.empty()) {
    key_ = keyFromName(toggleKey);
    if (!key_) Log::warningf("{}: Flashlight toggleKey \"{}\" is no key", gameObject().path(), toggleKey);
  }
  if (!target()) Log::warningf("{}: Flashlight has no Light to switch", gameObject().path());
  restLocal_ = transform().localRotation();
  restPosition_ = transform().localPosition();
  // The starting state is applied silently: nobody pressed the switch.
  switchTo(startOn, false);
}

void Flashlight::onEnable() {
  // Re-enabled after a while away: snap to the camera rather than sweep in from an old aim.
  aimed_ = false;
}

void Flashlight::setOn(bool on) {
  // Asking for the state it already has makes no click.
  if (on != on_) switchTo(on, true);
}

// Writes to the light even when `on_` does not change, which is how start() brings the light into
// line with startOn.
void Flashlight::switchTo(bool on, bool click) {
  on_ = on;
  if (Light* l = target()) l->setEnabled(on);
  if (click && clickSound) {
    if (auto* source = getComponent<AudioSource>()) source->playOneShot(clickSound);
  }
}

void Flashlight::update() {
  if (key_ && Input::getKeyDown(*key_)) toggle();
}

void Flashlight::lateUpdate() {
  const Transform* parent = transform().parent();
  const float t = static_cast<float>(Time::time());
  const float phase = 2.0f * glm::pi<float>() * swayFrequency * t;
  // The x angle runs at twice the rate and half the size of the y angle, which draws the
  // figure-eight. By default y swings 0.6 degrees either way about every 3.3 seconds, and x 0.3
  // degrees in half that time.
  const Quat sway = quatFromEuler({0.5f * swayDegrees * std::sin(2.0f * phase), swayDegrees * std::sin(phase), 0.0f});
  const Quat goal = (parent ? parent->rotation() : Quat{1, 0, 0, 0}) * restLocal_ * sway;

  if (!aimed_) {
    aim_ = goal;
    aimed_ = true;
  } else {
    // The exponential makes the catch-up independent of frame rate: sharpness 10 over 0.1 seconds
    // covers 63% of the gap, in one step or in two half steps towards a still goal.
    const float follow = 1.0f - std::exp(-std::max(0.0f, followSharpness) * Time::deltaTime());
    aim_ = glm::slerp(aim_, goal, follow);
    const float lag = angleBetween(aim_, goal);
    // Measured from the goal back to the aim, so the share left is the allowed lag: 40 degrees
    // behind with a limit of 20 gives 0.5. The test against 0 prevents a division by zero when the
    // limit is negative.
    if (lag > maxLagDegrees && lag > 0.0f) aim_ = glm::slerp(goal, aim_, std::max(0.0f, maxLagDegrees) / lag);
  }
  transform().setRotation(glm::normalize(aim_));
  keepBeforeSurface();
}

void Flashlight::keepBeforeSurface() {
  Light* l = target();
  // In the hand, at the light's own strength.
  auto atRest = [&] {
    transform().setLocalPosition(restPosition_);
    if (l && fullIntensity_ >= 0) l->intensity = fullIntensity_;
    // -1 means not dimmed, so from here on the light's intensity is left alone until a surface
    // comes close again.
    fullIntensity_ = -1;
  };
  Transform* parent = transform().parent();
  const Transform* eye = parent;
  while (eye && !eye->gameObject().getComponent<Camera>()) eye = eye->parent();
  if (!eye || !parent) return atRest();
  const Vec3 from = eye->position();
  // Worked out from the recorded rest position, since the light's present position may already be
  // drawn back.
  const Vec3 rest = parent->transformPoint(restPosition_);
  const Vec3 toRest = rest - from;
  const float restDistance = glm::length(toRest);
  const float reach = restDistance + standOff;
  RaycastHit hit;
  if (restDistance < 1e-4f || !Physics::raycast(from, toRest / restDistance, hit, reach, surfaceMask)) {
    return atRest();
  }
  // With the rest 0.5 from the eye and standOff 0.3, reach is 0.8. A hit at 0.6 puts the light 0.3
  // out at 75% strength; a hit at 0.2 puts it at the eye at 25%.
  const float along = std::clamp(hit.distance - standOff, 0.0f, restDistance);
  transform().setPosition(from + toRest * (along / restDistance));
  // Full strength where the ray just reaches the surface, less the nearer it stands.
  if (l) {
    // Saved only on the first dimmed frame. Saving it again would take the dimmed value for the
    // full one and darken the light further each frame.
    if (fullIntensity_ < 0) fullIntensity_ = l->intensity;
    l->intensity = fullIntensity_ * std::clamp(hit.distance / reach, 0.0f, 1.0f);
  }
}

}  // namespace ah
