#pragma once

#include <cstdint>

namespace ah {

// The clocks of one world. Game time is scaled; "unscaled" and real time are not.
struct TimeState {
  double time = 0;            // scaled game seconds since the world started
  double unscaledTime = 0;
  double fixedTime = 0;       // game time of the last physics step
  float deltaTime = 0;        // scaled length of this frame (the step length in a fixed step)
  float unscaledDeltaTime = 0;
  float smoothDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 0.02f;
  // A long hitch is cut to this much game time so physics does not spiral.
  float maximumDeltaTime = 1.0f / 3.0f;
  uint64_t frameCount = 0;
  bool inFixedStep = false;
};

// Read access to the current world's clocks, for component code.
class Time {
 public:
  static double time();
  static float deltaTime();
  static float unscaledDeltaTime();
  static float smoothDeltaTime();
  static float timeScale();
  static void setTimeScale(float scale);
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float step);
  static uint64_t frameCount();
  static double realtimeSinceStartup();
};

}  // namespace ah
