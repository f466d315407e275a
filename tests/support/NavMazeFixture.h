#pragma once

#include <gtest/gtest.h>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuilder.h"
#include "tests/support/NavLevels.h"

namespace ah::test {

// The maze level and its navmesh, built once for a whole suite: building is the slow part and
// no test changes the mesh.
class NavMazeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    level_ = new MazeLevel(mazeLevel());
    auto built = NavMeshBuilder().build(level_->source);
    ASSERT_TRUE(built.has_value());
    mesh_ = new NavMesh(std::move(*built));
  }
  static void TearDownTestSuite() {
    delete mesh_;
    delete level_;
    mesh_ = nullptr;
    level_ = nullptr;
  }

  static inline MazeLevel* level_ = nullptr;
  static inline NavMesh* mesh_ = nullptr;
};

}  // namespace ah::test
