/*
 * Holds an RGBA8 image with bounds-checked pixel access, a vertical flip, and loading and PNG
 * writing through the stb libraries. Pixels sit row after row with no padding, four bytes each,
 * and every method here computes offsets from that layout.
 */
#include "engine/render/PixelImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace ah {

// Negative sizes become 0. The pixel count uses the clamped members, which works because width and
// height are declared before pixels and so are initialised first.
PixelImage::PixelImage(int w, int h, glm::u8vec4 fill)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = fill.x;
    pixels[i + 1] = fill.y;
    pixels[i + 2] = fill.z;
    pixels[i + 3] = fill.w;
  }
}

glm::u8vec4 PixelImage::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
  // For width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Widening before multiplying
  // keeps large images from overflowing int.
  const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void PixelImage::set(int x, int y, glm::u8vec4 c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
  p[0] = c.x;
  p[1] = c.y;
  p[2] = c.z;
  p[3] = c.w;
}

void PixelImage::flipRows() {
  const size_t stride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> row(stride);
  // Swaps rows from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and the middle row
  // stays put.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = &pixels[static_cast<size_t>(y) * stride];
    uint8_t* b = &pixels[static_cast<size_t>(height - 1 - y) * stride];
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
}

std::optional<PixelImage> PixelImage::load(const std::string& path) {
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for four channels whatever the file holds, so the copy below can count on w *
  // h * 4 bytes.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    Log::errorf("image '{}': cannot load ({})", path, why ? why : "unknown reason");
    return std::nullopt;
  }
  PixelImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // The decoder's buffer must be released by its own function, and only after the copy is made.
  stbi_image_free(data);
  return image;
}

bool PixelImage::writePng(const std::string& path) const {
  if (empty()) {
    Log::errorf("image '{}': nothing to write (empty image)", path);
    return false;
  }
  if (!stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4)) {
    Log::errorf("image '{}': cannot write PNG", path);
    return false;
  }
  return true;
}

}  // namespace ah
