#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "tests/support/Fixtures.h"
#include "tests/support/LogCheck.h"
#include <gtest/gtest.h>

namespace ah::test {


// A world for tests: fixed frame time, seeded random, captured log, content from the build.
class TestWorld {
 public:
  explicit TestWorld(float frameTime = 1.0f / 60.0f, uint64_t seed = 1);
  ~TestWorld();

  World& world() { return *world_; }
  World* operator->() { return world_.get(); }

  void frame() { world_->step(frameTime_); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // Steps whole frames until at least `s` seconds of unscaled time have passed.
  void runFor(double s);
  float frameTime() const { return frameTime_; }

  GameObject& make(std::string name, GameObject* parent = nullptr);
  // Loads a scene given as JSON text; false (with the error in lastError()) when refused.
  bool loadSceneText(std::string_view json, std::string_view name = "test");
  const std::string& lastError() const { return world_->lastLoadError(); }

  static nlohmann::json field(const Component& c, std::string_view name);
  static bool setField(Component& c, std::string_view name, const nlohmann::json& value);
  // For a value that may be refused: the errors go to `errors` instead of failing the test.
  static bool setField(Component& c, std::string_view name, const nlohmann::json& value,
                       std::vector<std::string>& errors);

 private:
  LogCapture log_;
  std::unique_ptr<World> world_;
  float frameTime_;
  std::string savedContent_;
};

}  // namespace ah::test
