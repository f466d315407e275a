// Tileable surface textures for the school: floors, walls, wood, metal, ground.
#include <algorithm>
#include <cmath>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Rng.h"

namespace ah::contentgen {
namespace {

// Side of the square textures in pixels. The layouts below assume 512: floor tiles of 128, planks
// of 64, ceiling tiles of 256 and rivets every 64 px divide it evenly, which keeps the patterns
// whole at the wrap.
constexpr int kSize = 512;

float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
// Floor rather than truncation keeps the result positive for negative input: fract(-0.25) gives
// 0.75, so rings stay even where noise pushes the phase below zero.
float fract(float v) {
  return v - std::floor(v);
}

// Shortest wrapped distance on a tile of `period`.
float wrapDelta(float d, float period) {
  // fmod keeps the sign of d and leaves it within one period of zero, so a single correction below
  // is enough. With period 1, a d of 0.9 becomes -0.1: the short way round the tile.
  d = std::fmod(d, period);
  if (d > period * 0.5f) d -= period;
  if (d < -period * 0.5f) d += period;
  return d;
}

Image floorTiles() {
  Image img(kSize, kSize);
  Rng rng("floor_tiles");
  const int tile = 128, n = kSize / tile;
  Color tone[2] = {rgb(206, 198, 176), rgb(160, 154, 140)};
  std::vector<Color> base(size_t(n * n));
  // One brightness per tile, drawn before the pixel loop so that a tile stays uniform. The four
  // tiles across are an even number, so the checkerboard also alternates where the texture
  // repeats.
  for (int i = 0; i < n * n; ++i) {
    int tx = i % n, ty = i / n;
    base[size_t(i)] = tone[(tx + ty) & 1] * rng.range(0.95f, 1.04f);
  }
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Noise is sampled at pixel centres in 0..1 coordinates, while the tile layout works in
      // whole pixels.
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      int tx = x / tile, ty = y / tile, lx = x % tile, ly = y % tile;
      Color c = base[size_t(ty * n + tx)];
      // Vinyl tiles are mottled and flecked.
      c = c * (1.0f + 0.05f * fbm(u, v, 8, 4, 3));
      // A pixel takes at most one kind of fleck, since the dark and light thresholds lie at
      // opposite ends of the hash.
      float fleck = hash01(x, y, 17);
      if (fleck > 0.985f)
        c = c * 0.62f;
      else if (fleck < 0.01f)
        c = c * 1.12f;
      // Whole pixels to the nearest tile border, 0 on the border itself.
      float edge = float(std::min({lx, tile - 1 - lx, ly, tile - 1 - ly}));
      // Years of mopping leave grime where tiles meet.
      float grime = 0.5f + 0.5f * fbm(u, v, 4, 4, 5);
      // Grime fades with distance from the joint: the 0.18 share is full at the border and down to
      // about a third 6 px in. The 0.08 share covers the whole tile.
      c = c * (1.0f - 0.18f * grime * std::exp(-edge / 6.0f) - 0.08f * grime);
      // Grout replaces the tile colour where edge is 0 or 1. Two pixels from each neighbour make a
      // joint 4 px wide, also across the texture's own edge.
      if (edge < 1.5f) c = rgb(70, 66, 60) * (0.9f + 0.2f * grime);
      img.set(x, y, c);
    }
  // Rubber sole scuffs.
  for (int i = 0; i < 40; ++i) {
    float x = rng.range(0, kSize), y = rng.range(0, kSize), a = rng.range(0, kTau),
          len = rng.range(10, 40);
    img.line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, rng.range(1.5f, 3.5f),
             rgb(40, 36, 34), rng.range(0.15f, 0.35f));
  }
  return img;
}

// Paints eight horizontal planks. Random properties are drawn per plank first; the pixel loop then
// only looks them up and layers rings, knots, gaps and a broad tone variation.
Image wood() {
  Image img(kSize, kSize);
  Rng rng("wood");
  const int planks = 8, plankH = kSize / planks;
  // Two butt joints cut a plank into two pieces. Index 0 is the piece between jointA and jointB,
  // index 1 the rest, which runs on through the texture's left and right edge.
  struct Plank {
    float jointA, jointB;
    Color tint[2];
    float knotU[2], knotV[2];
  };
  std::vector<Plank> ps(planks);
  for (Plank& p : ps) {
    p.jointA = rng.range(0.05f, 0.45f);
    // The sum is at most 0.45 + 0.5 = 0.95, so jointB stays inside the tile and right of jointA.
    // The piece test in the pixel loop depends on that order.
    p.jointB = p.jointA + rng.range(0.3f, 0.5f);
    for (int k = 0; k < 2; ++k) {
      p.tint[k] = mix(rgb(150, 98, 56), rgb(112, 70, 38), rng.uniform()) * rng.range(0.9f, 1.08f);
      // -10 marks a piece without a knot; the pixel loop checks for it with knotU > -1.
      p.knotU[k] = rng.chance(0.45f) ? rng.range(0.0f, 1.0f) : -10.0f;
      // Knots keep to the middle of the board. The dark core has a radius of 0.22 board heights,
      // so even at 0.3 it stops at 0.08, short of the gap.
      p.knotV[k] = rng.range(0.3f, 0.7f);
    }
  }
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      int pi = y / plankH;
      const Plank& p = ps[size_t(pi)];
      int piece = (u >= p.jointA && u < p.jointB) ? 0 : 1;
      float lv = float(y % plankH) / float(plankH);
      // Gives each piece its own noise seed, so the grain breaks at a butt joint instead of
      // running through it. Plank 1 gets 47 and 50, plank 2 gets 54 and 57.
      int seed = pi * 7 + piece * 3 + 40;
      // Growth rings run along the board, bent by low-frequency noise.
      float warp = fbm(u, v, 2, 16, 3, seed) * 2.2f;
      // About nine rings cross the height of a board before the warp bends them.
      float phase = lv * 9.0f + warp;
      float knotU = p.knotU[piece];
      // Distance to the knot in board heights. A board is eight times as long as it is high, so
      // scaling u by 8 makes knots round, and wrapDelta lets one straddle the texture's edge.
      float kd = std::hypot(wrapDelta(u - knotU, 1.0f) * 8.0f, (lv - p.knotV[piece]) * 1.0f);
      // Pushes the rings around the knot: the phase gains 5 rings at its centre but less than 1 at
      // a distance of 0.22.
      if (knotU > -1.0f) phase += 1.5f / (kd * 6.0f + 0.3f);
      float ring = fract(phase);
      // The dark late wood builds up slowly and ends sharply. It is zero at both ends of the ring,
      // so no jump shows where fract wraps.
      float late = smoothstep(0.75f, 0.95f, ring) * (1.0f - smoothstep(0.95f, 1.0f, ring));
      float fibre = perlin(u, v, 64, 256, seed + 1) * 0.5f + (hash01(x, y, 3) - 0.5f) * 0.3f;
      Color c = p.tint[piece] * (1.0f - 0.28f * late + 0.07f * fibre);
      // The edges are given high to low, which relies on smoothstep taking them in that order: the
      // blend grows from nothing at 0.22 to full at 0.08.
      if (knotU > -1.0f && kd < 0.22f) c = mix(c, rgb(60, 34, 18), smoothstep(0.22f, 0.08f, kd));
      // Gaps between boards and at the butt joints.
      float du = std::min(std::abs(wrapDelta(u - p.jointA, 1.0f)),
                          std::abs(wrapDelta(u - p.jointB, 1.0f)));
      // Pixels to the nearer long side of the plank. du is a fraction of the texture, so it is
      // scaled by kSize below before the two are compared.
      float seam = std::min(float(y % plankH), float(plankH - 1 - y % plankH));
      float bevel = std::min(seam, du * kSize);
      // Darkens to 0.55 in the gap and is back to full brightness 3 px away from it.
      c = c * (0.55f + 0.45f * smoothstep(0.0f, 3.0f, bevel));
      c = c * (1.0f + 0.06f * fbm(u, v, 3, 3, 9));
      img.set(x, y, c);
    }
  return img;
}

// A shaded dome of radius r: rivets, bolts.
void rivet(Image& img, float cx, float cy, float r, const Color& metal) {
  // Direction towards the light: up, left and out of the picture, with y pointing down. Its length
  // is close to 1, so lit can serve as a cosine without normalising.
  const float lx = -0.45f, ly = -0.55f, lz = 0.70f;
  // The box goes 3 px past the radius to leave room for the contact shadow.
  for (int y = int(cy - r - 3); y <= int(cy + r + 3); ++y)
    for (int x = int(cx - r - 3); x <= int(cx + r + 3); ++x) {
      float dx = (float(x) + 0.5f - cx) / r, dy = (float(y) + 0.5f - cy) / r;
      float d2 = dx * dx + dy * dy;
      if (d2 < 1.0f) {
        // Height of a unit sphere at this point, which together with dx and dy is the surface
        // normal. The d2 test keeps the root real.
        float nz = std::sqrt(1.0f - d2);
        float lit = std::max(0.0f, dx * lx + dy * ly + nz * lz);
        float spec = std::pow(lit, 24.0f);
        img.set(x, y, metal * (0.45f + 0.75f * lit) + Color{1, 1, 1} * (0.35f * spec));
      } else {
        // Contact shadow offset away from the light.
        float sx = dx - 0.18f, sy = dy - 0.22f;
        // Distance from the shifted shadow centre in radii. The shadow is strongest within 1.0 and
        // gone at 1.35.
        float sd = std::sqrt(sx * sx + sy * sy);
        if (sd < 1.35f) img.multiply(x, y, 1.0f - 0.35f * smoothstep(1.35f, 1.0f, sd));
      }
    }
}

// The passes build on one another: brushed base, scratches, plate edge, rivets. Rivets come last
// so that no scratch or seam crosses them.
Image metal() {
  Image img(kSize, kSize);
  Rng rng("metal");
  Color steel = rgb(142, 146, 152);
  for (int y = 0; y < kSize; ++y) {
    // One value for the whole row, up to 2.5 percent either way, so it reads as brushing rather
    // than grain.
    float rowJitter = (hash01(0, y, 11) - 0.5f) * 0.05f;
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      // Brushing: long streaks along u, almost no variation across them.
      float streak = fbm(u, v, 2, 128, 2, 21) * 0.07f + fbm(u, v, 8, 256, 1, 22) * 0.05f;
      float cloud = fbm(u, v, 3, 3, 4, 23) * 0.05f;
      float grain = (hash01(x, y, 24) - 0.5f) * 0.03f;
      img.set(x, y, steel * (1.0f + streak + cloud + grain + rowJitter));
    }
  }
  for (int i = 0; i < 70; ++i) {
    float x = rng.range(0, kSize), y = rng.range(0, kSize);
    // Most scratches stay within 0.25 radians of the brushing direction; about one in five is
    // turned further by up to half a circle.
    float a = rng.range(-0.25f, 0.25f) + (rng.chance(0.2f) ? rng.range(0.0f, 3.14f) : 0.0f);
    float len = rng.range(8, 70);
    bool bright = rng.chance(0.5f);
    img.line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, rng.range(0.6f, 1.2f),
             bright ? rgb(205, 208, 214) : rgb(80, 82, 86), rng.range(0.2f, 0.45f));
  }
  // One plate per tile: a seam on its edges and a rivet row just inside.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Pixels to the texture's border. The outer 2 px are the dark gap, and the next 3 a bevel,
      // lighter at the top and left and darker at the bottom and right.
      int e = std::min({x, kSize - 1 - x, y, kSize - 1 - y});
      if (e < 2)
        img.multiply(x, y, 0.35f);
      else if (e < 5)
        img.multiply(x, y, (x < 5 || y < 5) ? 1.15f : 0.8f);
    }
  // Centres run from 32 to 480 in steps of 64. The next tile's first rivet falls at 544, so the
  // spacing holds across the repeat.
  for (int k = 0; k < 8; ++k) {
    float p = 32.0f + 64.0f * float(k);
    rivet(img, p, 16.0f, 6.0f, steel);
    rivet(img, p, kSize - 16.0f, 6.0f, steel);
    // The side columns leave out their first and last rivet. One at (16, 32) would sit only about
    // 23 px from the top row's (32, 16).
    if (k > 0 && k < 7) {
      rivet(img, 16.0f, p, 6.0f, steel);
      rivet(img, kSize - 16.0f, p, 6.0f, steel);
    }
  }
  return img;
}

// A child's or teacher's squiggle: a few connected strokes inside a glyph box.
void chalkGlyph(Image& mask, Rng& rng, float x, float y, float h) {
  int strokes = 2 + rng.below(3);
  float px = x + rng.range(0, h * 0.5f), py = y + rng.range(0, h);
  for (int s = 0; s < strokes; ++s) {
    float nx = x + rng.range(0, h * 0.7f), ny = y + rng.range(0, h);
    mask.line(px, py, nx, ny, rng.range(1.6f, 2.6f), {1, 1, 1}, rng.range(0.6f, 0.9f));
    // The next stroke starts where this one ended, which keeps the squiggle connected.
    px = nx;
    py = ny;
  }
}

// Writing goes into a separate mask first, so the last loop can lay it over board and haze and
// break it up with grain.
Image chalkboard() {
  Image img(kSize, kSize);
  // Strokes are white and only the red channel is read back as chalk coverage, so this relies on a
  // new image being black.
  Image mask(kSize, kSize);
  Rng rng("chalkboard");
  for (int line = 0; line < 5; ++line) {
    // Text stays clear of the top and bottom edges: the lowest underline ends at 472 + 22 + 7 =
    // 501. x has no such limit, and a line may run past the right side.
    float y = rng.range(20, kSize - 40), x = rng.range(0, kSize);
    float h = rng.range(14, 22);
    int glyphs = 8 + rng.below(14);
    for (int g = 0; g < glyphs; ++g) {
      chalkGlyph(mask, rng, x, y + rng.range(-2, 2), h);
      // Steps 0.7 to 1 glyph height onwards; about one glyph in five is followed by an extra gap,
      // as between words.
      x += h * rng.range(0.7f, 1.0f) + (rng.chance(0.2f) ? h * 0.8f : 0.0f);
    }
    // By now x lies past the last glyph, so the underline's start is estimated backwards from it.
    if (rng.chance(0.5f))
      mask.line(x - glyphs * h * 0.8f, y + h + 5, x, y + h + 7, 2.0f, {1, 1, 1}, 0.7f);
  }
  // A circled sum and a hasty arrow.
  float cx = rng.range(100, 400), cy = rng.range(100, 400);
  // 48 short chords make an ellipse 80 px wide and 56 px high. The last one ends at a full turn
  // and closes the shape.
  for (int i = 0; i < 48; ++i) {
    float a0 = float(i) / 48.0f * kTau, a1 = float(i + 1) / 48.0f * kTau;
    mask.line(cx + std::cos(a0) * 40, cy + std::sin(a0) * 28, cx + std::cos(a1) * 40,
              cy + std::sin(a1) * 28, 2.2f, {1, 1, 1}, 0.75f);
  }
  // The shaft leads up and right from the ellipse; both barbs start at its tip, so the three lines
  // must move together.
  mask.line(cx + 45, cy - 10, cx + 120, cy - 60, 2.2f, {1, 1, 1}, 0.8f);
  mask.line(cx + 120, cy - 60, cx + 104, cy - 58, 2.2f, {1, 1, 1}, 0.8f);
  mask.line(cx + 120, cy - 60, cx + 114, cy - 45, 2.2f, {1, 1, 1}, 0.8f);

  Color board = rgb(36, 58, 46), chalk = rgb(225, 228, 220);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      Color c = board * (1.0f + 0.06f * fbm(u, v, 6, 4, 31) + (hash01(x, y, 32) - 0.5f) * 0.04f);
      // Wiped-off chalk leaves wide horizontal haze.
      float smudge = smoothstep(0.0f, 0.7f, fbm(u, v, 2, 5, 4, 33)) * 0.22f +
                     smoothstep(0.2f, 0.8f, fbm(u, v, 4, 2, 3, 34)) * 0.12f;
      c = mix(c, chalk, smudge);
      // Varies coverage per pixel between 0.55 and 1, so strokes look dragged over a rough
      // surface.
      float grain = 0.55f + 0.45f * hash01(x, y, 35);
      c = mix(c, chalk, clamp01(mask.color(x, y).r * grain));
      if (hash01(x, y, 36) > 0.996f) c = mix(c, chalk, 0.5f);
      img.set(x, y, c);
    }
  return img;
}

Image concrete() {
  Image img(kSize, kSize);
  Color base = rgb(132, 130, 125);
  img.fill([&](float u, float v) {
    float n = fbm(u, v, 8, 5, 41) * 0.08f + fbm(u, v, 32, 3, 42) * 0.05f;
    float stain = smoothstep(0.1f, 0.7f, fbm(u, v, 2, 4, 43));
    Color c = base * (1.0f + n);
    c = mix(c, rgb(96, 98, 88), stain * 0.35f);
    // The cell's hash decides for the whole cell whether it holds a pore, so pores are never half
    // drawn. A pore darkens to 0.55 at its centre and to 0.87 at the rim, where f1 is 0.16.
    WorleySample w = worley(u, v, 96, 44);
    if (hash01(int(w.cell), 0, 45) > 0.7f && w.f1 < 0.16f) c = c * (0.55f + 2.0f * w.f1);
    return c;
  });
  // Grain needs whole pixel coordinates for its hash, hence a pass of its own after the fill.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) img.multiply(x, y, 1.0f + (hash01(x, y, 46) - 0.5f) * 0.06f);
  return img;
}

// Hairline crack: a jittered random walk, drawn with wrap-around.
void crack(Image& img, Rng& rng, float x, float y, int steps, const Color& c) {
  float a = rng.range(0, kTau);
  for (int i = 0; i < steps; ++i) {
    // The heading drifts by at most 0.6 radians per 4 px step, so the crack meanders instead of
    // zigzagging.
    a += rng.range(-0.6f, 0.6f);
    float nx = x + std::cos(a) * 4.0f, ny = y + std::sin(a) * 4.0f;
    img.line(x, y, nx, ny, 1.0f, c, 0.55f);
    x = nx;
    y = ny;
    // A branch starts here with a fresh heading and a third of the steps. From 30 the lengths go
    // 10, 3, 1, 0, which ends the recursion. Branches draw from the same rng, so they also change
    // the rest of the parent's path.
    if (rng.chance(0.05f)) crack(img, rng, x, y, steps / 3, c);
  }
}

Image plaster() {
  Image img(kSize, kSize);
  Rng rng("plaster");
  Color paint = rgb(206, 202, 180);
  img.fill([&](float u, float v) {
    // Roller bumps stay within a few percent of the paint colour; the grime layer does the visible
    // staining.
    float bumps = fbm(u, v, 6, 4, 51) * 0.035f + perlin(u, v, 48, 48, 52) * 0.015f;
    float grime = smoothstep(0.0f, 0.8f, fbm(u, v, 3, 4, 53));
    Color c = paint * (1.0f + bumps);
    return mix(c, rgb(150, 140, 112), grime * 0.3f);
  });
  for (int i = 0; i < 3; ++i)
    crack(img, rng, rng.range(0, kSize), rng.range(0, kSize), 30, rgb(110, 104, 90));
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) img.multiply(x, y, 1.0f + (hash01(x, y, 54) - 0.5f) * 0.025f);
  return img;
}

Image lockerPaint() {
  Image img(kSize, kSize);
  Rng rng("locker_paint");
  Color paint = rgb(62, 98, 134), bare = rgb(150, 150, 152), rust = rgb(120, 66, 36);
  img.fill([&](float u, float v) {
    float peel = perlin(u, v, 96, 96, 61) * 0.025f + fbm(u, v, 4, 3, 62) * 0.04f;
    Color c = paint * (1.0f + peel);
    // Chips show the steel under the paint, rusty at the centre.
    float chip = fbm(u, v, 12, 4, 63);
    if (chip > 0.5f) {
      // Three times the depth reaches full cover at a chip value of about 0.6, just before rust
      // starts at 0.62. From the rim inwards this gives darkened paint, bare steel, then rust.
      float depth = smoothstep(0.5f, 0.75f, chip);
      c = mix(c * 0.7f, mix(bare, rust, smoothstep(0.62f, 0.85f, chip)),
              std::min(1.0f, depth * 3.0f));
    }
    return c;
  });
  for (int i = 0; i < 120; ++i) {
    float x = rng.range(0, kSize), y = rng.range(0, kSize), a = rng.range(0, kTau);
    float len = rng.range(5, 45);
    img.line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, rng.range(0.6f, 1.3f), bare,
             rng.range(0.25f, 0.6f));
  }
  // Vertical runs of grime from the vents above.
  img.fill([&](float u, float v) {
    // Turns u and v back into pixel indices, so this pass darkens the paint, chips and scratches
    // already there instead of replacing them.
    int x = int(u * kSize), y = int(v * kSize);
    float drip = smoothstep(0.3f, 0.9f, fbm(u, v, 24, 2, 2, 64));
    return img.color(x, y) * (1.0f - 0.2f * drip);
  });
  return img;
}

Image dirt() {
  Image img(kSize, kSize);
  Color dry = rgb(122, 96, 68), wet = rgb(64, 48, 33), stone = rgb(130, 122, 110);
  img.fill([&](float u, float v) {
    float m = 0.5f + 0.5f * fbm(u, v, 4, 5, 71);
    Color c = mix(wet, dry, m);
    c = c * (1.0f + fbm(u, v, 32, 3, 72) * 0.12f);
    WorleySample w = worley(u, v, 28, 73, 0.9f);
    // The second hash argument separates the draws for one cell: 1 sets the pebble's size, 2
    // whether it exists, 3 its brightness.
    float size = 0.15f + 0.25f * hash01(int(w.cell), 1, 74);
    if (hash01(int(w.cell), 2, 75) > 0.55f && w.f1 < size) {
      // Pebble lit from the top-left, rim darkened into the soil.
      float shade = 0.8f - 1.2f * (w.dx + w.dy) / size * 0.5f;
      Color p = stone * (0.7f + 0.4f * hash01(int(w.cell), 3, 76));
      // The soil beneath is darkened first, and the pebble fades in over the outer fifth of its
      // radius, which leaves a soft dark rim.
      c = mix(c * 0.6f, p * std::clamp(shade, 0.4f, 1.3f), smoothstep(size, size * 0.8f, w.f1));
    }
    return c;
  });
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) img.multiply(x, y, 0.9f + 0.2f * hash01(x, y, 77));
  return img;
}

Image grass() {
  Image img(kSize, kSize);
  Rng rng("grass");
  img.fill([&](float u, float v) {
    return mix(rgb(46, 52, 22), rgb(30, 58, 18), 0.5f + 0.5f * fbm(u, v, 4, 4, 81));
  });
  for (int i = 0; i < 9000; ++i) {
    float x = rng.range(0, kSize), y = rng.range(0, kSize);
    // Minus a quarter turn points up, as y grows downwards. Blades lean up to 0.5 radians to
    // either side.
    float a = -1.5708f + rng.range(-0.5f, 0.5f), len = rng.range(6, 18);
    // Dryness is sampled at the root from smooth noise, so neighbouring blades turn yellow in
    // patches.
    float dry = smoothstep(0.2f, 0.8f, fbm(x / kSize, y / kSize, 3, 3, 82));
    Color g = mix(rgb(58, 110, 34), rgb(120, 130, 58), dry * rng.uniform()) * rng.range(0.7f, 1.2f);
    // A blade is two strokes: 60 percent of its length straight, then a tip bent by up to 0.3
    // radians. The base is thicker and darker, the tip thinner and lighter.
    float mx = x + std::cos(a) * len * 0.6f, my = y + std::sin(a) * len * 0.6f;
    float bend = rng.range(-0.3f, 0.3f);
    img.line(x, y, mx, my, 1.6f, g * 0.8f, 0.9f);
    img.line(mx, my, mx + std::cos(a + bend) * len * 0.4f, my + std::sin(a + bend) * len * 0.4f,
             1.0f, g * 1.15f, 0.85f);
  }
  return img;
}

Image brick() {
  Image img(kSize, kSize);
  Rng rng("brick");
  // An even number of rows keeps the bond going across the repeat: row 11 is shifted and row 0
  // below it is not.
  const int rows = 12, across = 4;
  const float brickW = float(kSize) / across;
  std::vector<Color> tint(size_t(rows * across));
  for (Color& t : tint)
    t = mix(rgb(150, 62, 42), rgb(112, 48, 36), rng.uniform()) * rng.range(0.88f, 1.1f);
  Color mortar = rgb(170, 164, 150);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      // 512 / 12 is not a whole number of pixels, so the row comes from the fractional v.
      float fr = v * rows;
      int row = int(fr);
      float offset = (row & 1) ? brickW * 0.5f : 0.0f;
      // The wrap joins the half bricks at the sides. In a shifted row, x = 460 and x = 0 both land
      // in column 0 and share one tint.
      float bx = std::fmod(float(x) + 0.5f + offset, float(kSize)) / brickW;
      int col = int(bx);
      // Distance to the brick's edge in pixels, roughened so corners look chipped.
      float ex = std::min(bx - float(col), float(col + 1) - bx) * brickW;
      float ey = std::min(fr - float(row), float(row + 1) - fr) * (float(kSize) / rows);
      // ex and ey are both in pixels, so the nearer side wins. The noise moves the joint's outline
      // by a pixel or two.
      float edge = std::min(ex, ey) + fbm(u, v, 32, 2, 91) * 2.0f;
      Color c = tint[size_t(row * across + col)];
      c = c * (1.0f + fbm(u, v, 16, 4, 92) * 0.12f);
      if (hash01(x, y, 93) > 0.97f) c = c * 0.7f;
      // Bricks darken to 0.82 next to the mortar and reach full colour 7 px in. Below 2.5 px the
      // mortar replaces the result.
      c = c * (0.82f + 0.18f * smoothstep(2.5f, 7.0f, edge));
      if (edge < 2.5f)
        c = mortar * (0.9f + 0.1f * fbm(u, v, 64, 2, 94) + (hash01(x, y, 95) - 0.5f) * 0.1f);
      img.set(x, y, c);
    }
  return img;
}

Image ceilingTiles() {
  Image img(kSize, kSize);
  Rng rng("ceiling_tiles");
  const int tile = 256;
  Color board = rgb(222, 220, 206);
  img.fill([&](float u, float v) { return board * (1.0f + fbm(u, v, 8, 3, 101) * 0.03f); });
  // Acoustic tiles: scattered short fissures and pin-holes.
  for (int i = 0; i < 1400; ++i) {
    float x = rng.range(0, kSize), y = rng.range(0, kSize), a = rng.range(0, kTau);
    float len = rng.range(1.5f, 6.0f);
    img.line(x, y, x + std::cos(a) * len, y + std::sin(a) * len, rng.range(1.0f, 1.8f),
             rgb(150, 146, 134), rng.range(0.4f, 0.8f));
  }
  for (int i = 0; i < 1500; ++i)
    img.disc(rng.range(0, kSize), rng.range(0, kSize), rng.range(0.5f, 1.1f), rgb(130, 126, 118),
             0.6f);
  // A water stain on one tile: a brown tide mark around a paler middle.
  float sx = rng.range(300, 460), sy = rng.range(40, 200);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      float u = (float(x) + 0.5f) / kSize, v = (float(y) + 0.5f) / kSize;
      // Distance from the stain's centre, where 1 is 70 px; the noise makes the outline ragged.
      float d = std::hypot(float(x) - sx, float(y) - sy) / 70.0f + fbm(u, v, 8, 3, 102) * 0.35f;
      if (d < 1.0f) {
        // The tide mark peaks at 0.95, raising the blend from 0.18 in the middle to 0.63.
        float ring = smoothstep(0.75f, 0.95f, d) * (1.0f - smoothstep(0.95f, 1.0f, d));
        img.blend(x, y, rgb(160, 128, 80), 0.18f + 0.45f * ring);
      }
    }
  // The T-bar grid, lit from one side.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      int lx = x % tile, ly = y % tile;
      // The grid comes last so that it covers fissures and stain. Each tile gives 3 px to the bar,
      // and the shadow beside it fades from 0.91 to 0.97 over the next 3.
      int e = std::min({lx, tile - 1 - lx, ly, tile - 1 - ly});
      if (e < 3)
        img.set(x, y, rgb(236, 236, 232) * (lx < 3 || ly < 3 ? 1.0f : 0.86f));
      else if (e < 6)
        img.multiply(x, y, 0.82f + 0.03f * float(e));
    }
  return img;
}

}  // namespace

void addSurfaceTextures(std::vector<Asset>& out) {
  auto add = [&](const char* name, const char* description, std::function<Image()> make) {
    // Nothing is painted here; the generator is stored to be called later. The empty last field is
    // the sound generator, which addWeaponAssets fills instead.
    out.push_back(
        {std::string("textures/") + name + ".png", "texture", description, std::move(make), {}});
  };
  add("floor_tiles", "Cream and grey vinyl floor tiles with grout grime and sole scuffs",
      floorTiles);
  add("wood", "Wooden floor planks with growth rings, knots and seams", wood);
  add("metal", "Brushed steel plate with a seam and a row of rivets", metal);
  add("chalkboard", "Dark green chalkboard with wiped chalk haze and scribbles", chalkboard);
  add("concrete", "Grey concrete with pores and damp stains", concrete);
  add("plaster", "Painted plaster wall, cream, with grime and hairline cracks", plaster);
  add("locker_paint", "Blue locker paint with scratches and rusty chips", lockerPaint);
  add("dirt", "Brown dirt ground with pebbles", dirt);
  add("grass", "Grass blades over dark soil", grass);
  add("brick", "Red brick in running bond with mortar joints", brick);
  add("ceiling_tiles", "Acoustic ceiling tiles in a T-bar grid, one water stain", ceilingTiles);
}

}  // namespace ah::contentgen
