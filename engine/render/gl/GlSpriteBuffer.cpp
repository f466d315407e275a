/*
 * Streams sprite vertices into one vertex buffer and draws them as indexed quads or as plain
 * triangles. The constructor records the vertex layout and index buffer in a vertex array, so a
 * draw has only that array to bind. Quads and triangles share the vertex buffer: drawTriangles
 * overwrites the quads left by uploadQuads, so drawUploadedQuads has to run before it or after a
 * fresh uploadQuads.
 */
#include "engine/render/gl/GlSpriteBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace ah {

// Clamping first keeps the product within a byte; adding 0.5 makes the truncating cast round, so
// 0.5 gives 127.5 + 0.5 = 128.
uint8_t unorm8(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

GlSpriteBuffer::GlSpriteBuffer() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // This binding is stored in the vertex array, so it must be made while vao_ is bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<void*>(offsetof(SpriteVertex, colour)));
  glBindVertexArray(0);
}

GlSpriteBuffer::~GlSpriteBuffer() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
}

void GlSpriteBuffer::upload(std::span<const SpriteVertex> vertices) {
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size_bytes()), vertices.data(),
               GL_STREAM_DRAW);
}

void GlSpriteBuffer::uploadQuads(std::span<const SpriteVertex> vertices) {
  // Vertices past a multiple of four are never indexed: 10 vertices make 2 quads.
  const size_t quads = vertices.size() / 4;
  uploadedQuads_ = quads;
  if (quads == 0) return;
  // Bound before the index upload below, which writes to the element buffer of whichever vertex
  // array is bound.
  glBindVertexArray(vao_);
  if (quads > quadCapacity_) {
    std::vector<uint32_t> indices;
    indices.reserve(quads * 6);
    for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q) {
      // Quad 1 has b = 4 and gives triangles 4, 5, 6 and 4, 6, 7.
      const uint32_t b = q * 4;
      indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    quadCapacity_ = quads;
  }
  upload(vertices);
  glBindVertexArray(0);
}

void GlSpriteBuffer::drawUploadedQuads() {
  if (uploadedQuads_ == 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(uploadedQuads_ * 6), GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

void GlSpriteBuffer::drawQuads(std::span<const SpriteVertex> vertices) {
  uploadQuads(vertices);
  drawUploadedQuads();
}

void GlSpriteBuffer::drawTriangles(std::span<const SpriteVertex> vertices) {
  if (vertices.size() < 3) return;
  glBindVertexArray(vao_);
  upload(vertices);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
}

}  // namespace ah
