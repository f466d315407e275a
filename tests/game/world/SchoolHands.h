#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// A player's hands on the real input layer: the mouse turns the view and clicks the panels, keys
// walk and use. Steering closes the loop on where the camera looks, so it needs no knowledge of
// the look speed.
class SchoolHands {
 public:
  explicit SchoolHands(TestWorld& w) : w_(w), input_(w->system<InputSystem>()) {}

  Transform& eye() { return w_->find("Main Camera")->transform(); }
  Vec3 feet() { return w_->find("Player")->transform().position(); }

  void click(const char* path) {
    GameObject* o = w_->findPath(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path;
    const Vec2 at = o->getComponent<RectTransform>()->rect().center();
    input_.push(InputEvent::mouseMove(at, Vec2(0.0f)));
    input_.push(InputEvent::mouseDown(0));
    w_.frame();
    input_.push(InputEvent::mouseUp(0));
    w_.frame();
  }
  void press(Key k) {
    input_.push(InputEvent::keyDown(k));
    w_.frame();
    input_.push(InputEvent::keyUp(k));
    w_.frame();
  }
  // Turns the view onto `target`; false if it never settles.
  bool lookAt(Vec3 target) {
    for (int i = 0; i < 400; ++i) {
      const auto [yawErr, pitchErr] = error(target - eye().position());
      if (std::abs(yawErr) < 1.0f && std::abs(pitchErr) < 1.0f) return true;
      turn(yawErr, pitchErr);
    }
    return false;
  }
  // Walks (W held, steering by the mouse) until the feet are within `near` of `target` on the
  // ground plane; false if that takes longer than `seconds`.
  bool walkTo(Vec3 target, float near = 0.3f, double seconds = 30) {
    input_.push(InputEvent::keyDown(Key::W));
    // Real time, so a game that pauses itself (the ending) cannot hold the walk forever.
    const double until = w_->time().unscaledTime + seconds;
    bool arrived = false;
    while (w_->time().unscaledTime < until) {
      Vec3 d = target - feet();
      d.y = 0;
      if (length(d) < near) {
        arrived = true;
        break;
      }
      turn(error(d).first, error(eye().forward() * Vec3(1, 0, 1)).second);
    }
    input_.push(InputEvent::keyUp(Key::W));
    w_.frames(10);  // come to rest
    return arrived;
  }

 private:
  // Yaw and pitch (degrees) from the view to `dir`.
  std::pair<float, float> error(Vec3 dir) {
    const Vec3 f = eye().forward();
    auto yaw = [](Vec3 v) { return std::atan2(v.x, v.z) * 57.29578f; };
    auto pitch = [](Vec3 v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f; };
    float dy = yaw(dir) - yaw(f);
    while (dy > 180) dy -= 360;
    while (dy < -180) dy += 360;
    return {dy, pitch(dir) - pitch(f)};
  }
  // A mouse step towards the error, its size learnt from how far the last one went. The view is
  // read two frames on: once the rig has been put away and back (the intro), the look reaches the
  // camera over two frames.
  void turn(float yawErr, float pitchErr) {
    const Vec3 before = eye().forward();
    const Vec2 step(std::clamp(yawErr / gain_.x, -60.0f, 60.0f), std::clamp(pitchErr / gain_.y, -60.0f, 60.0f));
    input_.push(InputEvent::mouseMove(Vec2(640, 360), step));
    w_.frame();
    w_.frame();
    const auto [dy, dp] = error(before);  // how far the view moved, as seen from the new view
    if (std::abs(step.x) > 2 && std::abs(dy) > 0.05f) gain_.x = std::clamp(-dy / step.x, -5.0f, 5.0f);
    if (std::abs(step.y) > 2 && std::abs(dp) > 0.05f) gain_.y = std::clamp(-dp / step.y, -5.0f, 5.0f);
  }

  TestWorld& w_;
  InputSystem& input_;
  Vec2 gain_{0.1f, -0.1f};  // degrees per pixel, refined as it goes
};

}  // namespace ah::test
