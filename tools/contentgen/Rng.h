#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace ah::contentgen {

// Small seeded generator (splitmix64). Every asset seeds its own from its name, so the output
// does not depend on the order or the thread the assets are made in.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  explicit Rng(std::string_view name) : state_(hash(name)) {}

  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // [0, 1)
  float uniform() { return float(next() >> 40) * (1.0f / 16777216.0f); }
  float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
  // [0, n)
  int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
  // -1..1, the noise source of most sounds.
  float bipolar() { return uniform() * 2.0f - 1.0f; }
  float gaussian() {
    float u1 = std::max(uniform(), 1e-7f);
    float u2 = uniform();
    return std::sqrt(-2.0f * std::log(u1)) * std::cos(6.2831853f * u2);
  }
  bool chance(float p) { return uniform() < p; }

  static uint64_t hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
  }

 private:
  uint64_t state_;
};

}  // namespace ah::contentgen
