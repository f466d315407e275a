#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

namespace ah {

// An RGBA8 picture in memory, rows top to bottom as image files store them. Screenshots,
// read-backs and texture sources all use this order so a PNG written from it looks right.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes

  PixelImage() = default;
  PixelImage(int w, int h, glm::u8vec4 fill = {0, 0, 0, 0});

  bool empty() const { return width <= 0 || height <= 0; }
  glm::u8vec4 at(int x, int y) const;
  void set(int x, int y, glm::u8vec4 c);
  void flipRows();

  // Loads any format stb_image reads, converted to RGBA8; logs and returns nothing on failure.
  static std::optional<PixelImage> load(const std::string& path);
  // Logs and returns false when the file cannot be written.
  bool writePng(const std::string& path) const;
};

}  // namespace ah
