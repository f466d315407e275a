#pragma once

#include <glm/gtc/quaternion.hpp>

#include "tests/support/LogCheck.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace ah::test {

// The angle between two rotations in degrees, whichever sign the quaternions carry.
inline float degreesBetween(const Quat& a, const Quat& b) {
  const float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
  return glm::degrees(2.0f * std::acos(d));
}

// A key pressed and released over the next two frames, as a player taps it.
inline void tapKey(World& world, Key key) {
  world.system<InputSystem>().push(InputEvent::keyDown(key));
  world.step(1.0f / 60.0f);
  world.system<InputSystem>().push(InputEvent::keyUp(key));
  world.step(1.0f / 60.0f);
}

}  // namespace ah::test

#include "engine/core/Log.h"

namespace ah::test {

// Some entry at `level` whose message contains `part`.
inline bool logMentions(std::string_view part, LogLevel level) { return logged(part, level); }

}  // namespace ah::test
