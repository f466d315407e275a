/*
 * Turns mesh data into one interleaved vertex buffer and one index buffer, and issues indexed
 * triangle draws from them. create() records the vertex layout once in a vertex array object, then
 * hands over to upload(), which can run again later to replace the contents without touching the
 * layout. The draw methods only pass offsets into the bound index buffer, so bind() has to come
 * before them.
 */
#include "engine/render/gl/GlMesh.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <cstring>

#include <glm/common.hpp>

#include "engine/core/Log.h"

namespace ah {
namespace {
// The attribute pointers in create() follow this layout: 12 + 12 + 8 + 4 bytes make 36, with no
// padding.
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};
static_assert(sizeof(Vertex) == 36);

// Adding 0.5 makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128. The clamp
// keeps the result within what a byte can hold.
uint8_t unorm8(float v) { return static_cast<uint8_t>(glm::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

std::unique_ptr<GlMesh> GlMesh::create(const MeshData& data) {
  std::unique_ptr<GlMesh> m(new GlMesh());
  glGenVertexArrays(1, &m->vao_);
  glGenBuffers(1, &m->vbo_);
  glGenBuffers(1, &m->ebo_);
  glBindVertexArray(m->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo_);
  // The vertex array object remembers this index buffer binding, which is why upload() fills it
  // without binding it again.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ebo_);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  // When the data is refused, the unique_ptr destroys the half-made mesh and the destructor
  // deletes its GL names.
  if (!m->upload(data)) return nullptr;
  return m;
}

GlMesh::~GlMesh() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool GlMesh::upload(const MeshData& data) {
  // Checked before anything changes, so refused data leaves the old buffers, bounds and version as
  // they were.
  const std::string problem = data.validate();
  if (!problem.empty()) {
    Log::errorf("mesh: cannot upload ({})", problem);
    return false;
  }
  std::vector<Vertex> vertices(data.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    std::memcpy(v.position, &data.positions[i], sizeof v.position);
    std::memcpy(v.normal, &data.normals[i], sizeof v.normal);
    std::memcpy(v.uv, &data.uvs[i], sizeof v.uv);
    const glm::vec4 c = data.colors.empty() ? glm::vec4(1.0f) : data.colors[i];
    v.color[0] = unorm8(c.x);
    v.color[1] = unorm8(c.y);
    v.color[2] = unorm8(c.z);
    v.color[3] = unorm8(c.w);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  indexCount_ = data.indices.size();
  ++version_;
  submeshes_ = data.submeshes;
  if (submeshes_.empty()) submeshes_.push_back({0, static_cast<uint32_t>(indexCount_)});
  bounds_ = data.bounds;
  // Bounds supplied with the data win; only empty ones are grown from the positions.
  if (bounds_.empty()) {
    for (const auto& p : data.positions) bounds_.encapsulate(p);
  }
  return true;
}

void GlMesh::bind() const { glBindVertexArray(vao_); }

void GlMesh::drawSubMesh(int submesh) const {
  auto draw = [](const SubMesh& s) {
    if (s.indexCount == 0) return;
    // The last argument is a byte offset into the index buffer: firstIndex 6 gives 6 * 4 = 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(s.firstIndex) * sizeof(uint32_t)));
  };
  if (submesh < 0) {
    draw({0, static_cast<uint32_t>(indexCount_)});
  } else if (static_cast<size_t>(submesh) < submeshes_.size()) {
    draw(submeshes_[static_cast<size_t>(submesh)]);
  }
}

void GlMesh::drawSubMeshInstanced(int submesh, int instances) const {
  SubMesh s{0, static_cast<uint32_t>(indexCount_)};
  if (submesh >= 0) {
    if (static_cast<size_t>(submesh) >= submeshes_.size()) return;
    s = submeshes_[static_cast<size_t>(submesh)];
  }
  if (s.indexCount == 0 || instances <= 0) return;
  glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(s.firstIndex) * sizeof(uint32_t)), instances);
}

}  // namespace ah
