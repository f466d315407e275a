#pragma once

#include <gtest/gtest.h>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Content.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// A world reading the fixture content. Clips and controllers are cached by name across
// tests, so each test starts and ends with both caches empty.
class AnimationFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Content::setRoot(fixturePath("content"));
    clearCaches();
  }
  void TearDown() override { clearCaches(); }
  static void clearCaches() {
    AnimationClip::clearCache();
    AnimatorController::clearCache();
  }
  TestWorld w;
};

}  // namespace ah::test
