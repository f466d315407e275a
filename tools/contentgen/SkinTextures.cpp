// The monster's ten skins. The body is built from primitives with no shared UV layout, so each
// skin is a body-wide pattern that tiles: horizontal bands (head-ish colour above clothing) and
// repeating motifs, each skin with its own dominant colours.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Rng.h"

namespace ah::contentgen {
namespace {

constexpr int kSize = 512;

float fract(float v) {
  return v - std::floor(v);
}

// 0 inside [a, b] of v, fading over `soft` at both ends; used for bands.
float band(float v, float a, float b, float soft = 0.004f) {
  return smoothstep(a - soft, a + soft, v) * (1.0f - smoothstep(b - soft, b + soft, v));
}

Color skinTone(float u, float v, const Color& base, int seed) {
  float blotch = fbm(u, v, 6, 4, seed) * 0.06f;
  float pores = (hash01(int(u * kSize), int(v * kSize), uint32_t(seed) + 1) - 0.5f) * 0.03f;
  return base * (1.0f + blotch + pores);
}

// Woven cloth: a fine twill diagonal plus slubs.
float twill(float u, float v, int seed) {
  float d = fract((u + v) * 128.0f);
  return (d < 0.5f ? 0.03f : -0.03f) + fbm(u, v, 16, 3, seed) * 0.05f;
}

Image normalTeacher() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color suit = rgb(40, 40, 48) * (1.0f + twill(u, v, 201));
    // Faint pinstripes.
    if (fract(u * 16.0f) < 0.04f) suit = suit * 1.6f;
    Color c = suit;
    c = mix(c, rgb(226, 226, 222) * (1.0f + twill(u, v, 202) * 0.3f), band(v, 0.30f, 0.36f));
    c = mix(c, rgb(92, 26, 30), band(v, 0.36f, 0.72f) * band(u, 0.47f, 0.53f));
    Color skin = skinTone(u, v, rgb(188, 186, 182), 203);
    // Grey-blue veins in the pale skin.
    float vein = smoothstep(0.04f, 0.0f, std::abs(fbm(u, v, 4, 3, 204)));
    skin = mix(skin, rgb(130, 136, 150), vein * 0.35f);
    return mix(c, skin, band(v, 0.0f, 0.30f));
  });
  return img;
}

Image clown() {
  Image img(kSize, kSize);
  const Color confetti[5] = {rgb(40, 90, 220), rgb(250, 210, 30), rgb(40, 180, 70),
                             rgb(150, 60, 200), rgb(250, 130, 20)};
  img.fill([&](float u, float v) {
    Color c = rgb(244, 242, 236) * (1.0f + fbm(u, v, 8, 3, 211) * 0.03f);
    WorleySample big = worley(u, v, 4, 212, 0.8f);
    if (big.f1 < 0.26f) c = mix(c, rgb(214, 24, 32), smoothstep(0.26f, 0.24f, big.f1));
    WorleySample dot = worley(u, v, 14, 213, 0.9f);
    uint32_t pick = hash32(int(dot.cell), 0, 214);
    if (pick % 10 < 6 && dot.f1 < 0.2f)
      c = mix(c, confetti[pick % 5], smoothstep(0.2f, 0.17f, dot.f1));
    return c;
  });
  return img;
}

Image hockeyMask() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color cloth = rgb(30, 34, 30) * (1.0f + twill(u, v, 221) * 1.5f);
    Color mask = rgb(226, 220, 196) * (1.0f + fbm(u, v, 8, 3, 222) * 0.05f);
    // Breathing holes on a staggered grid, dark inside.
    float gy = v / 0.55f * 5.0f;
    int row = int(gy);
    float gx = u * 8.0f + ((row & 1) ? 0.5f : 0.0f);
    float hx = fract(gx) - 0.5f, hy = fract(gy) - 0.5f;
    float hole = std::hypot(hx * 1.6f, hy);
    mask = mix(mask, rgb(20, 18, 16), smoothstep(0.2f, 0.17f, hole));
    // A red chevron under every fourth hole.
    if ((int(gx) % 4 == 1) && (row % 2 == 0) && std::abs(hy - 0.32f) < 0.06f - std::abs(hx) * 0.15f)
      mask = rgb(190, 30, 30);
    return mix(cloth, mask, band(v, 0.0f, 0.55f, 0.006f));
  });
  return img;
}

Image rulerTeacher() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    // Plaid: two darker stripe sets crossing on the green shirt.
    float su = fract(u * 8.0f), sv = fract(v * 8.0f);
    float stripe = (su < 0.18f ? 0.22f : 0.0f) + (sv < 0.18f ? 0.22f : 0.0f) +
                   (std::abs(su - 0.6f) < 0.03f ? 0.25f : 0.0f);
    Color shirt = rgb(50, 140, 70) * (1.0f - stripe + twill(u, v, 231));
    if (std::abs(sv - 0.6f) < 0.03f) shirt = mix(shirt, rgb(220, 220, 120), 0.4f);
    Color skin = skinTone(u, v, rgb(222, 172, 138), 232);
    return mix(shirt, skin, band(v, 0.0f, 0.28f));
  });
  return img;
}

Image doll() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color dress = rgb(236, 110, 170) * (1.0f + twill(u, v, 241) * 0.6f);
    // White polka dots and a lace hem at the dress's lower edge.
    float dx = fract(u * 10.0f + (int(v * 10.0f) & 1) * 0.5f) - 0.5f, dy = fract(v * 10.0f) - 0.5f;
    dress = mix(dress, rgb(250, 240, 245), smoothstep(0.16f, 0.13f, std::hypot(dx, dy)));
    float lace = band(v, 0.92f, 1.0f) * (0.5f + 0.5f * std::cos(u * 64.0f * kTau));
    dress = mix(dress, rgb(252, 248, 250), lace);
    // Blonde hair strands run down the band.
    float strand = perlin(u, v, 96, 4, 242) * 0.18f + fbm(u, v, 24, 2, 3, 243) * 0.08f;
    Color hair = rgb(244, 210, 110) * (1.0f + strand);
    return mix(dress, hair, band(v, 0.0f, 0.34f, 0.01f));
  });
  return img;
}

Image ladybug() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color shell = rgb(204, 22, 18) * (1.0f + fbm(u, v, 6, 3, 251) * 0.06f);
    // Gloss: soft bright streaks from a wet-looking shell.
    float gloss = smoothstep(0.55f, 0.9f, fbm(u, v, 3, 2, 3, 252));
    shell = mix(shell, rgb(255, 150, 140), gloss * 0.35f);
    WorleySample s = worley(u, v, 5, 253, 0.7f);
    float r = 0.22f + 0.08f * hash01(int(s.cell), 0, 254);
    Color c = mix(shell, rgb(14, 10, 10), smoothstep(r, r - 0.02f, s.f1));
    // The wing split.
    if (std::abs(fract(u * 2.0f) - 0.5f) < 0.006f) c = rgb(14, 10, 10);
    return c;
  });
  return img;
}

Image minion() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color skin = rgb(250, 214, 40) * (1.0f + fbm(u, v, 6, 3, 261) * 0.04f);
    // Goggle strap with a metal ring and a brown lens every half turn.
    float strap = band(v, 0.16f, 0.26f);
    Color c = mix(skin, rgb(40, 40, 44) * (1.0f + twill(u, v, 262)), strap);
    float gx = (fract(u * 2.0f) - 0.5f) * 2.0f, gy = (v - 0.21f) / 0.11f;
    float g = std::hypot(gx, gy);
    if (g < 1.0f)
      c = g > 0.72f ? rgb(190, 192, 198) * (1.1f - 0.3f * gy) : rgb(96, 70, 40) * (1.0f - 0.4f * g);
    // Denim overalls with stitching.
    Color denim = rgb(44, 82, 160) * (1.0f + twill(u, v, 263) * 2.0f);
    float stitch =
        (std::abs(fract(u * 4.0f) - 0.5f) < 0.006f && fract(v * 64.0f) < 0.5f) ? 1.0f : 0.0f;
    denim = mix(denim, rgb(220, 170, 60), stitch);
    return mix(c, denim, band(v, 0.62f, 1.0f));
  });
  return img;
}

Image sponge() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    Color c = rgb(238, 220, 62) * (1.0f + fbm(u, v, 8, 4, 271) * 0.06f);
    // Big holes with a darker shaded inner wall, then fine pores.
    WorleySample big = worley(u, v, 10, 272, 0.9f);
    float r = 0.16f + 0.16f * hash01(int(big.cell), 0, 273);
    if (big.f1 < r) {
      float depth = smoothstep(r, r * 0.5f, big.f1);
      c = mix(c, rgb(150, 128, 20) * (1.0f + 0.6f * big.dy), depth);
    }
    WorleySample fine = worley(u, v, 48, 274, 1.0f);
    if (fine.f1 < 0.18f && hash01(int(fine.cell), 1, 275) > 0.4f) c = c * (0.75f + 1.2f * fine.f1);
    return c;
  });
  return img;
}

Image iron() {
  Image img(kSize, kSize);
  const int plates = 4, plate = kSize / plates;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      int px = x / plate, py = y / plate, lx = x % plate, ly = y % plate;
      bool gold = (px + 2 * py) % 3 == 0;
      Color base = gold ? rgb(214, 166, 52) : rgb(160, 22, 20);
      // Polished metal: broad highlights plus fine brushing.
      float sheen = fbm(u, v, 2, 3, 281) * 0.25f + perlin(u, v, 4, 128, 282) * 0.06f;
      Color c = base * (1.0f + sheen);
      int e = std::min({lx, plate - 1 - lx, ly, plate - 1 - ly});
      if (e < 3)
        c = c * 0.3f;
      else if (e < 7)
        c = c * ((lx < 7 || ly < 7) ? 1.25f : 0.75f);
      float rx = float(std::min(lx, plate - 1 - lx)) - 12.0f,
            ry = float(std::min(ly, plate - 1 - ly)) - 12.0f;
      float rd = std::hypot(rx, ry);
      if (rd < 4.5f) c = rgb(230, 200, 120) * (1.2f - rd / 6.0f);
      img.set(x, y, c);
    }
  return img;
}

Image shadow() {
  Image img(kSize, kSize);
  img.fill([](float u, float v) {
    float smoke = 0.5f + 0.5f * fbm(u, v, 4, 5, 291);
    Color c = mix(rgb(6, 5, 10), rgb(38, 20, 52), smoke * smoke);
    // Thin dim red veins, as if something glowed under the dark.
    float vein = smoothstep(0.03f, 0.0f, std::abs(fbm(u, v, 3, 4, 292)));
    return mix(c, rgb(90, 10, 16), vein * 0.5f);
  });
  return img;
}

}  // namespace

void addSkinTextures(std::vector<Asset>& out) {
  struct Skin {
    const char* description;
    Image (*make)();
  };
  const Skin skins[10] = {
      {"Monster skin 1: pale grey teacher skin over a dark pinstriped suit", normalTeacher},
      {"Monster skin 2: clown, white face paint with red and coloured patches", clown},
      {"Monster skin 3: off-white hockey mask with dark holes over dark clothing", hockeyMask},
      {"Monster skin 4: teacher with a ruler, green plaid shirt and skin tone", rulerTeacher},
      {"Monster skin 5: doll, pink polka-dot dress and blonde hair", doll},
      {"Monster skin 6: ladybug, glossy red with black spots", ladybug},
      {"Monster skin 7: yellow skin, goggles band and blue denim overalls", minion},
      {"Monster skin 8: yellow porous sponge with holes", sponge},
      {"Monster skin 9: iron, red and gold riveted metal plates", iron},
      {"Monster skin 10: dark shadow with faint red veins", shadow},
  };
  for (int i = 0; i < 10; ++i) {
    char path[40];
    std::snprintf(path, sizeof path, "textures/skin_%02d.png", i + 1);
    out.push_back({path, "skin", skins[i].description, skins[i].make, {}});
  }
}

}  // namespace ah::contentgen
