#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/navigation/TriangleMesh.h"

namespace ah {
namespace {

// The builder takes a triangle's front from its winding: a box wound inwards would have a
// walkable underside and an unwalkable top.
TEST(TriangleMesh, BoxFacesWindOutwardsAtAnyRotation) {
  const glm::quat rotations[] = {
      glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
      glm::angleAxis(glm::radians(30.0f), glm::normalize(glm::vec3(1.0f, 2.0f, 0.5f))),
      glm::angleAxis(glm::radians(180.0f), glm::vec3(0.0f, 0.0f, 1.0f)),
  };
  for (const glm::quat& rotation : rotations) {
    TriangleMesh mesh;
    const glm::vec3 center(3.0f, -1.0f, 2.0f);
    mesh.addBox(center, {1.0f, 0.5f, 2.0f}, rotation);
    ASSERT_EQ(mesh.vertices.size(), 8u);
    ASSERT_EQ(mesh.triangleCount(), 12u);
    int facingUp = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const glm::vec3& a = mesh.vertices[mesh.indices[t]];
      const glm::vec3& b = mesh.vertices[mesh.indices[t + 1]];
      const glm::vec3& c = mesh.vertices[mesh.indices[t + 2]];
      const glm::vec3 normal = glm::cross(b - a, c - a);
      EXPECT_GT(glm::dot(normal, (a + b + c) / 3.0f - center), 0.0f) << "triangle " << t / 3;
      if (glm::normalize(normal).y > 0.99f) ++facingUp;
    }
    // Unrotated, exactly the two top triangles face straight up.
    if (rotation == rotations[0]) {
      EXPECT_EQ(facingUp, 2);
    }
  }
}

TEST(TriangleMesh, AppendOffsetsIndices) {
  TriangleMesh a, b;
  a.addTriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
  b.addBoxBetween({2, 0, 2}, {1, 1, 1});
  a.append(b);
  ASSERT_EQ(a.triangleCount(), 13u);
  for (size_t i = 3; i < a.indices.size(); ++i) EXPECT_GE(a.indices[i], 3u);
  // Corners given in either order make the same box.
  EXPECT_EQ(a.vertices[3], glm::vec3(1, 0, 1));
  EXPECT_EQ(a.vertices[10], glm::vec3(2, 1, 2));
}

}  // namespace
}  // namespace ah
