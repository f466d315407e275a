/*
 * Draws repeatable random integers and floats from one seeded generator, every draw going through
 * nextU32, and maps Perlin noise to the 0 to 1 range.
 */
#include "engine/core/Random.h"

#include <stb_perlin.h>

#include <algorithm>

namespace ah {

// PCG32: small, fast and with far better statistics than an LCG.
void Random::setSeed(uint64_t seed) {
  seed_ = seed;
  state_ = 0;
  // The increment must be odd for the state to run through its full period.
  inc_ = (seed << 1u) | 1u;
  nextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  nextU32();
}

uint32_t Random::nextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  // Rejection keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  // For a span of 10 the limit is 4294967290, so the top six values are drawn again.
  do {
    r = nextU32();
  } while (r >= limit);
  return static_cast<int>(min + static_cast<int64_t>(r % span));
}

float Random::value() { return static_cast<float>(static_cast<double>(nextU32()) / 4294967295.0); }

float Random::range(float min, float maxInclusive) {
  if (maxInclusive < min) std::swap(min, maxInclusive);
  return min + (maxInclusive - min) * value();
}

float perlinNoise(float x, float y) {
  const float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
  return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

}  // namespace ah
