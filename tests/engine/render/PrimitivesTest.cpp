/*
 * Checks the generated primitive meshes and the MeshData operations on them. One table of shapes
 * with their expected bounds feeds the tests on normals, winding, texture coordinates and
 * recalculated normals. The remaining tests damage or join small meshes to check validate() and
 * append(). The winding rule, cross(c - a, b - a) pointing outward, is what ties positions,
 * indices and normals together.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <optional>

#include "engine/render/Primitives.h"

namespace ah {
namespace {

// One generated mesh with the facts it must satisfy. An empty facing marks a closed shape, whose
// normals are checked against the direction from the centre instead.
struct Shape {
  const char* name;
  MeshData mesh;
  glm::vec3 size;                   // expected bounds
  std::optional<glm::vec3> facing;  // flat shapes: every normal
};

// The meshes are generated anew on each call. The box has three different sides, so a mixed-up
// axis changes its bounds.
std::vector<Shape> shapes() {
  return {
      {"box", Primitives::box({1.0f, 2.0f, 3.0f}), {1.0f, 2.0f, 3.0f}, std::nullopt},
      {"sphere", Primitives::sphere(0.5f, 16, 12), {1.0f, 1.0f, 1.0f}, std::nullopt},
      {"capsule", Primitives::capsule(0.5f, 2.0f, 16, 12), {1.0f, 2.0f, 1.0f}, std::nullopt},
      {"cylinder", Primitives::cylinder(0.5f, 2.0f, 16), {1.0f, 2.0f, 1.0f}, std::nullopt},
      {"plane", Primitives::plane({10.0f, 4.0f}, 5), {10.0f, 0.0f, 4.0f}, glm::vec3(0, 1, 0)},
      {"quad", Primitives::quad({2.0f, 1.0f}), {2.0f, 1.0f, 0.0f}, glm::vec3(0, 0, -1)},
  };
}

TEST(Primitives, NormalsPointOutwardAndFrontFacesWindToMatch) {
  for (const Shape& s : shapes()) {
    SCOPED_TRACE(s.name);
    const MeshData& m = s.mesh;
    // This must pass first: the loops below index normals and positions without checks of their
    // own.
    ASSERT_EQ(m.validate(), "");
    ASSERT_GT(m.triangleCount(), 0u);
    for (size_t i = 0; i < m.vertexCount(); ++i) {
      ASSERT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-4f) << "vertex " << i;
      if (s.facing) {
        ASSERT_NEAR(glm::distance(m.normals[i], *s.facing), 0.0f, 1e-5f) << "vertex " << i;
      } else {
        // Every one of these shapes is convex about its centre.
        ASSERT_GT(glm::dot(m.normals[i], m.positions[i]), 1e-3f) << "vertex " << i;
      }
    }
    for (size_t t = 0; t < m.indices.size(); t += 3) {
      const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                      c = m.positions[m.indices[t + 2]];
      // The sum is not normalised, because only the sign of its dot product with the face
      // direction matters.
      const glm::vec3 n = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
      // Counter-clockwise to the viewer in a left-handed world: cross(c - a, b - a) points out.
      const glm::vec3 face = glm::cross(c - a, b - a);
      // A triangle without area has a zero cross product, and its winding could not be judged.
      ASSERT_GT(glm::length(face), 1e-7f) << "degenerate triangle " << t / 3;
      ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << t / 3 << " winds inward";
    }
    EXPECT_NEAR(glm::distance(m.bounds.size(), s.size), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(m.bounds.center()), 0.0f, 1e-4f);
    ASSERT_EQ(m.submeshes.size(), 1u);
    EXPECT_EQ(m.submeshes[0].indexCount, m.indices.size());
  }
}

TEST(Primitives, RoundShapesHaveTheirRadiusAndUvsStayInRange) {
  const MeshData sphere = Primitives::sphere(0.75f, 12, 8);
  for (const auto& p : sphere.positions) ASSERT_NEAR(glm::length(p), 0.75f, 1e-4f);
  const MeshData capsule = Primitives::capsule(0.25f, 1.5f, 12, 8);
  for (const auto& p : capsule.positions) {
    // Distance from the capsule's core segment is the radius everywhere.
    const glm::vec3 onAxis(0.0f, glm::clamp(p.y, -0.5f, 0.5f), 0.0f);
    ASSERT_NEAR(glm::distance(p, onAxis), 0.25f, 1e-4f);
  }
  for (const Shape& s : shapes()) {
    for (const auto& uv : s.mesh.uvs) {
      ASSERT_TRUE(uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f) << s.name;
    }
  }
}

// The quad has 4 vertices and 6 indices. Index 9 therefore points past the vertices, 5 indices
// leave a triangle unfinished, and a submesh of 7 runs past the end.
TEST(MeshData, ValidateNamesTheFirstInconsistency) {
  MeshData good = Primitives::quad();
  struct Case {
    const char* expected;
    void (*damage)(MeshData&);
  };
  const Case cases[] = {
      {"3 normals for 4 positions", [](MeshData& m) { m.normals.pop_back(); }},
      {"index 5 is 9", [](MeshData& m) { m.indices[5] = 9; }},
      {"not a whole number of triangles", [](MeshData& m) { m.indices.pop_back(); }},
      {"submesh 0 runs past", [](MeshData& m) { m.submeshes[0].indexCount = 7; }},
      {"2 colours for 4 positions", [](MeshData& m) { m.colors.resize(2); }},
  };
  EXPECT_EQ(good.validate(), "");
  for (const Case& c : cases) {
    // Each case damages its own copy, so exactly one thing is wrong and the good mesh stays intact
    // for the next.
    MeshData m = good;
    c.damage(m);
    EXPECT_NE(m.validate().find(c.expected), std::string::npos) << m.validate();
  }
}

TEST(MeshData, AppendOffsetsIndicesAndKeepsColoursPerVertex) {
  MeshData a = Primitives::quad();
  MeshData b = Primitives::box();
  b.colors.assign(b.positions.size(), glm::vec4(1, 0, 0, 1));
  // With true, the appended box becomes a submesh of its own.
  a.append(b, true);
  EXPECT_EQ(a.validate(), "");
  ASSERT_EQ(a.submeshes.size(), 2u);
  EXPECT_EQ(a.submeshes[1].firstIndex, 6u);
  // The box's indices start after the quad's 6 and are shifted by its 4 vertices.
  EXPECT_EQ(a.indices[6], b.indices[0] + 4);
  ASSERT_EQ(a.colors.size(), a.positions.size());
  EXPECT_EQ(a.colors[0], glm::vec4(1.0f));            // the quad had none: white
  EXPECT_EQ(a.colors[4], glm::vec4(1, 0, 0, 1));      // the box's own
  // The quad lies flat at z = 0, so the box's 0.5 shows that the bounds were grown.
  EXPECT_NEAR(a.bounds.max.z, 0.5f, 1e-6f);
}

TEST(MeshData, RecalculatedNormalsFollowTheFrontFaceRule) {
  for (const Shape& s : shapes()) {
    MeshData m = s.mesh;
    m.recalculateNormals();
    // Pole and seam copies that no triangle uses keep a placeholder normal.
    std::vector<bool> used(m.vertexCount(), false);
    // Vertices outside every triangle get no face to take a normal from, so they are marked here
    // and skipped below.
    for (uint32_t i : m.indices) used[i] = true;
    for (size_t i = 0; i < m.vertexCount(); ++i) {
      if (!used[i]) continue;
      // Averaged face normals need not equal the generated ones, so it is enough that they lie on
      // the same side.
      ASSERT_GT(glm::dot(m.normals[i], s.mesh.normals[i]), 0.0f) << s.name << " vertex " << i;
    }
  }
}

}  // namespace
}  // namespace ah
