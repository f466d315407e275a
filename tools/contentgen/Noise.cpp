/*
 * Computes repeating noise patterns from coordinates and a seed alone, keeping no state between
 * calls. Positions are scaled to a whole number of lattice cells and cell indices wrap, so both
 * edges of the unit square read the same random values. valueNoise and worley take theirs from
 * hash01, a scaled hash32, while fbm layers perlin.
 */
#include "tools/contentgen/Noise.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>

namespace ah::contentgen {

float perlin(float u, float v, int freqU, int freqV, int seed) {
  // stb wraps only within 256 lattice cells; the z slice gives extra variety per seed.
  return stb_perlin_noise3_wrap_nonpow2(u * float(freqU), v * float(freqV), float(seed % 7) * 0.37f,
                                        freqU, freqV, 0, (unsigned char)(seed & 255));
}

float fbm(float u, float v, int freqU, int freqV, int octaves, int seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    int fu = freqU << o, fv = freqV << o;
    // norm counts just the octaves added, so the level holds when this stops early: 96 cells gives
    // octaves at 96 and 192, then 384 ends the loop.
    if (fu > 256 || fv > 256) break;
    sum += amp * perlin(u, v, fu, fv, seed + o * 31);
    norm += amp;
    amp *= gain;
  }
  // Perlin rarely reaches its bounds; scale up so the range is used.
  return std::clamp(sum / norm * 1.6f, -1.0f, 1.0f);
}

uint32_t hash32(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

float hash01(int x, int y, uint32_t seed) {
  // Dropping 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
  return float(hash32(x, y, seed) >> 8) / 16777216.0f;
}

float smoothstep(float e0, float e1, float x) {
  // The edges must differ, but e0 may be the larger: smoothstep(0.26, 0.24, x) rises as x falls.
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

static int wrap(int i, int n) {
  return ((i % n) + n) % n;
}

float valueNoise(float u, float v, int freqU, int freqV, uint32_t seed) {
  float x = u * float(freqU), y = v * float(freqV);
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - float(x0), fy = y - float(y0);
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  auto at = [&](int i, int j) { return hash01(wrap(i, freqU), wrap(j, freqV), seed); };
  float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

WorleySample worley(float u, float v, int cells, uint32_t seed, float jitter) {
  float x = u * float(cells), y = v * float(cells);
  int cx = int(std::floor(x)), cy = int(std::floor(y));
  WorleySample s{1e9f, 1e9f, 0, 0, 0};
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int gx = cx + i, gy = cy + j;
      int wx = wrap(gx, cells), wy = wrap(gy, cells);
      // The hash takes the wrapped cell and the position the unwrapped one, so distances run on
      // smoothly across the seam.
      float px = float(gx) + 0.5f + (hash01(wx, wy, seed) - 0.5f) * jitter;
      float py = float(gy) + 0.5f + (hash01(wx, wy, seed ^ 0x5bd1e995u) - 0.5f) * jitter;
      float dx = x - px, dy = y - py;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d < s.f1) {
        s.f2 = s.f1;
        s.f1 = d;
        s.cell = uint32_t(wy * cells + wx);
        s.dx = dx;
        s.dy = dy;
      } else if (d < s.f2) {
        s.f2 = d;
      }
    }
  return s;
}

}  // namespace ah::contentgen
