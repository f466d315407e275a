#pragma once

#include <cstdint>

namespace ah {

// The engine's one seedable random source.
class Random {
 public:
  explicit Random(uint64_t seed = 0x5eed) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t seed() const { return seed_; }

  // Integers exclude the upper bound; returns min when the range is empty.
  int range(int min, int maxExclusive);
  // Floats include both ends.
  float range(float min, float maxInclusive);
  // In [0, 1], both ends included.
  float value();
  uint32_t nextU32();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
  uint64_t seed_ = 0;
};

// 2D Perlin noise in [0, 1].
float perlinNoise(float x, float y);

}  // namespace ah
