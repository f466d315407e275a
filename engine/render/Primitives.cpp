#include "engine/render/Primitives.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace ah {
namespace {

constexpr float kPi = 3.14159265358979f;

// A grid on the face spanned by `v` (up as seen from outside) and u = cross(v, -normal)
// (right as seen from outside). With that pair, corners (i,j),(i+1,j),(i+1,j+1) run
// counter-clockwise to a viewer on the normal's side.
void addFace(MeshData& m, const glm::vec3& center, const glm::vec3& normal, const glm::vec3& up,
             float width, float height, int cellsU, int cellsV) {
  const glm::vec3 right = glm::cross(up, -normal);
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (int j = 0; j <= cellsV; ++j) {
    for (int i = 0; i <= cellsU; ++i) {
      const float s = static_cast<float>(i) / static_cast<float>(cellsU);
      const float t = static_cast<float>(j) / static_cast<float>(cellsV);
      m.positions.push_back(center + right * ((s - 0.5f) * width) + up * ((t - 0.5f) * height));
      m.normals.push_back(normal);
      m.uvs.emplace_back(s, t);
    }
  }
  const auto row = static_cast<uint32_t>(cellsU + 1);
  for (int j = 0; j < cellsV; ++j) {
    for (int i = 0; i < cellsU; ++i) {
      const uint32_t a = base + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      const uint32_t b = a + 1, c = a + row + 1, d = a + row;
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  }
}

// Rings of a surface of revolution about Y; ring k has `segments + 1` vertices (the seam is
// doubled so uvs wrap). Increasing angle turns from +X towards +Z, which is "right" seen
// from outside, so the face order matches addFace.
struct Ring {
  float radius;
  float y;
  float normalY;  // vertical part of the normal; the horizontal part is scaled to unit length
  float v;
};

void addRevolution(MeshData& m, const std::vector<Ring>& rings, int segments) {
  const auto base = static_cast<uint32_t>(m.positions.size());
  for (const Ring& r : rings) {
    const float horizontal = std::sqrt(std::max(0.0f, 1.0f - r.normalY * r.normalY));
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float phi = u * 2.0f * kPi;
      const float c = std::cos(phi), sn = std::sin(phi);
      m.positions.emplace_back(r.radius * c, r.y, r.radius * sn);
      m.normals.emplace_back(horizontal * c, r.normalY, horizontal * sn);
      m.uvs.emplace_back(u, r.v);
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    // A ring of radius zero is a pole: the triangle with two corners on it would have no area.
    const bool lowPole = rings[k].radius <= 0.0f;
    const bool highPole = rings[k + 1].radius <= 0.0f;
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = base + static_cast<uint32_t>(k) * row + static_cast<uint32_t>(s);
      const uint32_t b = a + 1, c = a + row + 1, d = a + row;
      if (!lowPole) m.indices.insert(m.indices.end(), {a, b, c});
      if (!highPole) m.indices.insert(m.indices.end(), {a, c, d});
    }
  }
}

void addCap(MeshData& m, float radius, float y, bool top, int segments) {
  const glm::vec3 normal(0.0f, top ? 1.0f : -1.0f, 0.0f);
  const auto center = static_cast<uint32_t>(m.positions.size());
  m.positions.emplace_back(0.0f, y, 0.0f);
  m.normals.push_back(normal);
  m.uvs.emplace_back(0.5f, 0.5f);
  for (int s = 0; s <= segments; ++s) {
    const float phi = static_cast<float>(s) / static_cast<float>(segments) * 2.0f * kPi;
    const float c = std::cos(phi), sn = std::sin(phi);
    m.positions.emplace_back(radius * c, y, radius * sn);
    m.normals.push_back(normal);
    m.uvs.emplace_back(0.5f + 0.5f * c, 0.5f + 0.5f * sn);
  }
  for (int s = 0; s < segments; ++s) {
    const uint32_t a = center + 1 + static_cast<uint32_t>(s), b = a + 1;
    if (top) {
      m.indices.insert(m.indices.end(), {center, a, b});
    } else {
      m.indices.insert(m.indices.end(), {center, b, a});
    }
  }
}

MeshData finish(MeshData m) {
  m.submeshes = {{0, static_cast<uint32_t>(m.indices.size())}};
  m.recalculateBounds();
  return m;
}

}  // namespace

MeshData Primitives::box(const glm::vec3& size) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  const glm::vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
  addFace(m, -Z * h.z, -Z, Y, size.x, size.y, 1, 1);
  addFace(m, Z * h.z, Z, Y, size.x, size.y, 1, 1);
  addFace(m, X * h.x, X, Y, size.z, size.y, 1, 1);
  addFace(m, -X * h.x, -X, Y, size.z, size.y, 1, 1);
  addFace(m, Y * h.y, Y, Z, size.x, size.z, 1, 1);
  addFace(m, -Y * h.y, -Y, Z, size.x, size.z, 1, 1);
  return finish(std::move(m));
}

MeshData Primitives::sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Ring> rs;
  for (int k = 0; k <= rings; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(rings);
    const float theta = (t - 0.5f) * kPi;
    const float r = k == 0 || k == rings ? 0.0f : radius * std::cos(theta);
    rs.push_back({r, radius * std::sin(theta), std::sin(theta), t});
  }
  MeshData m;
  addRevolution(m, rs, segments);
  return finish(std::move(m));
}

MeshData Primitives::capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  const int half = std::max(rings / 2, 1);
  height = std::max(height, 2.0f * radius);
  const float offset = height * 0.5f - radius;
  std::vector<Ring> rs;
  // The two hemispheres each end in an equator ring; the band between them is the side.
  for (int hemi = 0; hemi < 2; ++hemi) {
    for (int k = 0; k <= half; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(half);
      const float theta = hemi == 0 ? (t - 1.0f) * kPi * 0.5f : t * kPi * 0.5f;
      const bool pole = (hemi == 0 && k == 0) || (hemi == 1 && k == half);
      const float y = radius * std::sin(theta) + (hemi == 0 ? -offset : offset);
      rs.push_back({pole ? 0.0f : radius * std::cos(theta), y, std::sin(theta), (y + height * 0.5f) / height});
    }
  }
  MeshData m;
  addRevolution(m, rs, segments);
  return finish(std::move(m));
}

MeshData Primitives::cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  const float h = height * 0.5f;
  MeshData m;
  addRevolution(m, {{radius, -h, 0.0f, 0.0f}, {radius, h, 0.0f, 1.0f}}, segments);
  addCap(m, radius, h, true, segments);
  addCap(m, radius, -h, false, segments);
  return finish(std::move(m));
}

MeshData Primitives::plane(const glm::vec2& size, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  MeshData m;
  addFace(m, glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), size.x, size.y, subdivisions, subdivisions);
  return finish(std::move(m));
}

MeshData Primitives::quad(const glm::vec2& size) {
  MeshData m;
  addFace(m, glm::vec3(0.0f), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), size.x, size.y, 1, 1);
  return finish(std::move(m));
}

}  // namespace ah
