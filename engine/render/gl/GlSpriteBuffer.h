#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ah {

// Flat textured, coloured geometry rebuilt every draw: particles, glyphs, interface shapes.
// Attribute slots match the mesh shaders: 0 aPosition, 2 aUv, 3 aColor.
struct SpriteVertex {
  float position[3];
  float uv[2];
  uint8_t colour[4];
};

// 0..1 to a colour byte, rounded.
uint8_t unorm8(float v);

// One vertex stream for sprite geometry. Needs a current context to make and to destroy; draws
// with whatever shader and state the caller has set.
class GlSpriteBuffer {
 public:
  GlSpriteBuffer();
  ~GlSpriteBuffer();
  GlSpriteBuffer(const GlSpriteBuffer&) = delete;
  GlSpriteBuffer& operator=(const GlSpriteBuffer&) = delete;

  // Four vertices a quad, in order round it; each quad is drawn as two triangles.
  void drawQuads(std::span<const SpriteVertex> vertices);
  // The same in two steps, for geometry that stays put: drawUploadedQuads draws what the last
  // uploadQuads left, as often as asked.
  void uploadQuads(std::span<const SpriteVertex> vertices);
  void drawUploadedQuads();
  // Three vertices a triangle.
  void drawTriangles(std::span<const SpriteVertex> vertices);

 private:
  void upload(std::span<const SpriteVertex> vertices);

  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  // Quads the index buffer covers; it only grows, as the indices never change.
  size_t quadCapacity_ = 0;
  size_t uploadedQuads_ = 0;
};

}  // namespace ah
