#pragma once
#include <cstdint>

namespace ah::contentgen {

constexpr float kTau = 6.2831853f;

// Tileable noise over the unit square: u and v in [0, 1), a frequency is a whole number of
// cells across, so the pattern repeats exactly at the texture's edges.

// Gradient noise, about -1..1.
float perlin(float u, float v, int freqU, int freqV, int seed);
// Octaves of perlin, each doubling the frequency; normalised back to about -1..1.
float fbm(float u, float v, int freqU, int freqV, int octaves, int seed, float gain = 0.5f);
inline float fbm(float u, float v, int freq, int octaves, int seed, float gain = 0.5f) {
  return fbm(u, v, freq, freq, octaves, seed, gain);
}
// Smoothly interpolated lattice values, 0..1.
float valueNoise(float u, float v, int freqU, int freqV, uint32_t seed);

// Distance to the nearest and second-nearest jittered cell point, in cell units.
struct WorleySample {
  float f1, f2;
  uint32_t cell;  // id of the nearest point's cell, stable per cell
  float dx, dy;   // offset from the nearest point, in cell units
};
WorleySample worley(float u, float v, int cells, uint32_t seed, float jitter = 1.0f);

// Deterministic hash of lattice coordinates, 0..1.
float hash01(int x, int y, uint32_t seed);
uint32_t hash32(int x, int y, uint32_t seed);

float smoothstep(float e0, float e1, float x);

}  // namespace ah::contentgen
