#pragma once
#include <string>
#include <vector>

namespace ah::contentgen {

// Colours are painted directly in display (sRGB) space, 0..1 per channel.
struct Color {
  float r = 0, g = 0, b = 0;
  Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b}; }
  Color operator*(float s) const { return {r * s, g * s, b * s}; }
  Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b}; }
};
Color mix(const Color& a, const Color& b, float t);
// "#rrggbb"-style literal as three bytes.
Color rgb(int r, int g, int b);

// An RGBA float canvas. Drawing helpers wrap around the edges so that textures tile.
class Image {
 public:
  Image(int width, int height, int channels = 3);

  int width() const { return width_; }
  int height() const { return height_; }
  int channels() const { return channels_; }

  Color color(int x, int y) const;
  float alpha(int x, int y) const;
  void set(int x, int y, const Color& c, float a = 1.0f);
  void setAlpha(int x, int y, float a);
  // Coordinates wrap, so a stroke crossing an edge reappears on the other side.
  void blend(int x, int y, const Color& c, float coverage);
  void multiply(int x, int y, float factor);

  // Fills every pixel from f(u, v), u and v in [0, 1) at pixel centres.
  template <class F>
  void fill(F f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        set(x, y, f((float(x) + 0.5f) / float(width_), (float(y) + 0.5f) / float(height_)));
  }

  // Soft-edged disc at pixel position (cx, cy).
  void disc(float cx, float cy, float radius, const Color& c, float opacity, float softness = 1.0f);
  // Round-capped stroke from (x0, y0) to (x1, y1).
  void line(float x0, float y0, float x1, float y1, float width, const Color& c, float opacity);

  // False when a generator produced NaN or infinity somewhere.
  bool finite() const;
  bool writePng(const std::string& path) const;

 private:
  size_t index(int x, int y) const;

  int width_, height_, channels_;
  std::vector<float> pixels_;  // RGBA
};

}  // namespace ah::contentgen
