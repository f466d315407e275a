// Textures for lights, particles and full-screen effects.
#include <algorithm>
#include <cmath>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Noise.h"

namespace ah::contentgen {
namespace {

constexpr int kSize = 256;

Color grey(float v) {
  return {v, v, v};
}

// Distance from the centre, 1 at the middle of an edge.
float radius(float u, float v) {
  return std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
}

Image noise() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) { return grey(0.5f + 0.5f * fbm(u, v, 8, 5, 1)); });
  return img;
}

// The tape's own texture for the camera effect: scan lines, per-line jitter and one band of
// heavy tracking noise. Grey around 0.5 so the effect can add or subtract it.
Image wornTape() {
  Image img(kSize, kSize);
  const float bandCentre = 0.7f, bandHalf = 0.06f;
  for (int y = 0; y < kSize; ++y) {
    float v = (float(y) + 0.5f) / kSize;
    float lineShift = (hash01(0, y, 2) - 0.5f) * 0.08f;
    float scan = (y % 2 == 0) ? 0.06f : -0.06f;
    float band = 1.0f - smoothstep(0.0f, bandHalf, std::abs(v - bandCentre));
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize;
      float fine = (hash01(x, y, 3) - 0.5f) * 0.12f;
      // Dropouts: short bright horizontal dashes.
      float dash = perlin(u, v, 8, 128, 4) > 0.55f ? 0.25f : 0.0f;
      float heavy = (hash01(x / 3, y, 5) - 0.5f) * 0.7f + (perlin(u, v, 16, 64, 6) * 0.3f);
      float value = 0.5f + scan + lineShift + fine + dash + band * heavy;
      img.set(x, y, grey(std::clamp(value, 0.0f, 1.0f)));
    }
  }
  return img;
}

// Spot shape projected by the flashlight: hot centre, a reflector ring, faint concentric ripples,
// black at the border so a clamped cookie leaves no light outside the cone.
Image flashlightCookie() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    float r = radius(u, v);
    float hot = std::exp(-(r * r) / (0.22f * 0.22f));
    float body = smoothstep(0.92f, 0.55f, r);
    float ring = std::exp(-std::pow((r - 0.62f) / 0.05f, 2.0f)) * 0.18f;
    float ripple = 0.015f * std::sin(r * 55.0f) * body;
    float grime = 0.05f * fbm(u, v, 6, 3, 7) * body;
    float value = 0.55f * body + 0.45f * hot + ring + ripple + grime;
    if (r > 0.95f) value = 0.0f;
    return grey(std::clamp(value, 0.0f, 1.0f));
  });
  return img;
}

// White with alpha falling smoothly to zero at the edge, for dust and sparks.
Image particleDot() {
  Image img(kSize, kSize, 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float r = radius((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize);
      float a = std::pow(std::max(0.0f, 1.0f - r * r), 2.5f);
      img.set(x, y, {1, 1, 1}, a);
    }
  return img;
}

// A wide warm halo for lamps and emissive eyes: bright core, long soft tail.
Image glow() {
  Image img(kSize, kSize, 4);
  const float edge = 1.0f / (1.0f + 36.0f);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float r = radius((float(x) + 0.5f) / kSize, (float(y) + 0.5f) / kSize);
      float halo = (1.0f / (1.0f + 36.0f * r * r) - edge) / (1.0f - edge);
      float a = std::clamp(halo, 0.0f, 1.0f) * smoothstep(1.0f, 0.9f, r);
      img.set(x, y, mix(Color{1.0f, 0.86f, 0.62f}, Color{1, 1, 1}, a), a);
    }
  return img;
}

}  // namespace

void addEffectTextures(std::vector<Asset>& out) {
  auto add = [&](const char* name, const char* description, std::function<Image()> make) {
    out.push_back(
        {std::string("textures/") + name + ".png", "texture", description, std::move(make), {}});
  };
  add("noise", "Grey tileable fractal noise", noise);
  add("worn_tape", "Grey scan lines with a band of tracking noise for the camera's tape effect",
      wornTape);
  add("flashlight_cookie", "Flashlight spot: hot centre, reflector ring, black border",
      flashlightCookie);
  add("particle_dot", "Soft white dot with alpha for particles", particleDot);
  add("glow", "Warm soft halo with alpha for lamps and eyes", glow);
}

}  // namespace ah::contentgen
