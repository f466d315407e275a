/*
 * Implements a float canvas with wrap-around pixel access, soft-edged drawing and PNG output. Disc
 * and line work out a coverage for each pixel near the shape and pass it to blend, so overlapping
 * strokes build up. Access by coordinates goes through index, which is where the wrapping happens.
 * Values are not limited when they are stored; writePng clamps them and rounds to bytes.
 */
#include "tools/contentgen/Image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ah::contentgen {

Color mix(const Color& a, const Color& b, float t) {
  return a + (b - a) * t;
}
Color rgb(int r, int g, int b) {
  return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f};
}

// Holds four floats per pixel whatever the channel count, which decides how many of them go into
// the PNG. The canvas starts as opaque black.
Image::Image(int width, int height, int channels)
    : width_(width),
      height_(height),
      channels_(channels),
      pixels_(size_t(width) * height * 4, 0.0f) {
  for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 1.0f;
}

size_t Image::index(int x, int y) const {
  // In C++ % keeps the sign of the left side, so -1 on a 256 wide image stays -1 here and becomes
  // 255 below.
  x %= width_;
  y %= height_;
  if (x < 0) x += width_;
  if (y < 0) y += height_;
  return (size_t(y) * width_ + x) * 4;
}

Color Image::color(int x, int y) const {
  const float* p = &pixels_[index(x, y)];
  return {p[0], p[1], p[2]};
}

float Image::alpha(int x, int y) const {
  return pixels_[index(x, y) + 3];
}

void Image::set(int x, int y, const Color& c, float a) {
  float* p = &pixels_[index(x, y)];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = a;
}

void Image::setAlpha(int x, int y, float a) {
  pixels_[index(x, y) + 3] = a;
}

void Image::blend(int x, int y, const Color& c, float coverage) {
  if (coverage <= 0.0f) return;
  coverage = std::min(coverage, 1.0f);
  float* p = &pixels_[index(x, y)];
  p[0] += (c.r - p[0]) * coverage;
  p[1] += (c.g - p[1]) * coverage;
  p[2] += (c.b - p[2]) * coverage;
}

void Image::multiply(int x, int y, float factor) {
  float* p = &pixels_[index(x, y)];
  p[0] *= factor;
  p[1] *= factor;
  p[2] *= factor;
}

void Image::disc(float cx, float cy, float radius, const Color& c, float opacity, float softness) {
  int x0 = int(std::floor(cx - radius - softness)), x1 = int(std::ceil(cx + radius + softness));
  int y0 = int(std::floor(cy - radius - softness)), y1 = int(std::ceil(cy + radius + softness));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
      // The soft edge is centred on the radius: with radius 5 and softness 2, cover is 1 at d = 4,
      // 0.5 at 5 and 0 at 6.
      float cover =
          std::clamp((radius + softness * 0.5f - d) / std::max(softness, 1e-3f), 0.0f, 1.0f);
      blend(x, y, c, cover * opacity);
    }
}

void Image::line(float x0, float y0, float x1, float y1, float w, const Color& c, float opacity) {
  float minX = std::min(x0, x1) - w, maxX = std::max(x0, x1) + w;
  float minY = std::min(y0, y1) - w, maxY = std::max(y0, y1) + w;
  float dx = x1 - x0, dy = y1 - y0;
  // The lower limit avoids a division by zero when both ends meet; the stroke is then a round dot.
  float len2 = std::max(dx * dx + dy * dy, 1e-6f);
  for (int y = int(std::floor(minY)); y <= int(std::ceil(maxY)); ++y)
    for (int x = int(std::floor(minX)); x <= int(std::ceil(maxX)); ++x) {
      float px = float(x) + 0.5f - x0, py = float(y) + 0.5f - y0;
      // Clamping to the ends of the segment is what gives the round caps.
      float t = std::clamp((px * dx + py * dy) / len2, 0.0f, 1.0f);
      float d = std::hypot(px - t * dx, py - t * dy);
      float cover = std::clamp(w * 0.5f + 0.5f - d, 0.0f, 1.0f);
      blend(x, y, c, cover * opacity);
    }
}

bool Image::finite() const {
  return std::all_of(pixels_.begin(), pixels_.end(), [](float v) { return std::isfinite(v); });
}

bool Image::writePng(const std::string& path) const {
  std::vector<uint8_t> bytes(size_t(width_) * height_ * channels_);
  for (size_t i = 0, n = size_t(width_) * height_; i < n; ++i)
    for (int ch = 0; ch < channels_; ++ch) {
      // Infinity is clamped but NaN passes through, so finite() has to hold before this call.
      float v = std::clamp(pixels_[i * 4 + ch], 0.0f, 1.0f);
      bytes[i * channels_ + ch] = uint8_t(std::lround(v * 255.0f));
    }
  return stbi_write_png(path.c_str(), width_, height_, channels_, bytes.data(),
                        width_ * channels_) != 0;
}

}  // namespace ah::contentgen
