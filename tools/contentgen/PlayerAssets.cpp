// Pictures of the player's crosshairs and the player's own sounds.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/contentgen/Asset.h"
#include "tools/contentgen/Dsp.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Synth.h"

namespace ah::contentgen {
namespace {

constexpr int kReticle = 256;
constexpr float kPi = 3.14159265f;

// Coverage of round-capped strokes and discs, drawn in a 64-unit square whatever the picture's
// size, with a pixel of soft edge.
struct Pen {
  std::vector<float> cov = std::vector<float>(size_t(kReticle) * kReticle, 0.0f);
  float k = kReticle / 64.0f;
  void shape(const std::function<float(float, float)>& distance) {
    for (int y = 0; y < kReticle; ++y)
      for (int x = 0; x < kReticle; ++x) {
        // Sample at the pixel's centre in drawing units, then turn the distance back into pixels;
        // k is 4, so a distance of 0.1 units is 0.4 pixels and gives a coverage of 0.1.
        const float d = distance((x + 0.5f) / k, (y + 0.5f) / k) * k;
        float& c = cov[size_t(y) * kReticle + x];
        // Keeping the larger coverage, not the sum, stops overlapping strokes from thickening each
        // other's soft edges.
        c = std::max(c, std::clamp(0.5f - d, 0.0f, 1.0f));
      }
  }
  void line(float x0, float y0, float x1, float y1, float w, const Color&, float) {
    shape([=](float px, float py) {
      const float dx = x1 - x0, dy = y1 - y0;
      // The floor keeps a stroke of no length from dividing by zero; t is then 0 and the stroke
      // becomes a round dot.
      const float len2 = std::max(dx * dx + dy * dy, 1e-6f);
      // t is the nearest place along the stroke. Clamping it to the two ends is what makes the
      // caps round.
      const float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
      return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - w * 0.5f;
    });
  }
  void disc(float cx, float cy, float r, const Color&, float) {
    shape([=](float px, float py) { return std::hypot(px - cx, py - cy) - r; });
  }
};

// A white picture on a clear ground, drawn with strokes and discs; the player tints it. A dark
// rim keeps it readable on a bright wall.
Image reticle(const std::function<void(Pen&, const Color&, float)>& draw) {
  // The same drawing runs twice on separate pens, the first time with 2.5 units to add to its
  // widths. A callback that left out its rim argument would get no dark edge.
  Pen rim, body;
  draw(rim, {0.05f, 0.05f, 0.05f}, 2.5f);
  draw(body, {1, 1, 1}, 0.0f);
  Image img(kReticle, kReticle, 4);
  for (int y = 0; y < kReticle; ++y)
    for (int x = 0; x < kReticle; ++x) {
      const size_t i = size_t(y) * kReticle + x;
      const float a = std::max(rim.cov[i], body.cov[i]);
      // Grey follows the body's share of the coverage: 0.05 where there is rim alone, 1 where the
      // body is full, and 0.525 where the body covers half of a full rim. The test on a avoids 0/0
      // on the clear ground.
      const float g = a > 0 ? 0.05f + 0.95f * body.cov[i] / a : 0.0f;
      img.set(x, y, {g, g, g}, a);
    }
  return img;
}

Image aim() {
  return reticle([](Pen& i, const Color& c, float rim) {
    // The strokes stop at 22 and 42, which leaves the centre open: 20 units between the ends, or
    // 17 once the 1.5-unit caps of the body are taken off.
    for (auto [x0, y0, x1, y1] : {std::array{32.f, 6.f, 32.f, 22.f}, std::array{32.f, 42.f, 32.f, 58.f},
                                  std::array{6.f, 32.f, 22.f, 32.f}, std::array{42.f, 32.f, 58.f, 32.f}})
      i.line(x0, y0, x1, y1, 3.0f + rim, c, 1.0f);
  });
}

Image dot() {
  return reticle([](Pen& i, const Color& c, float rim) { i.disc(32, 32, 4.0f + rim * 0.6f, c, 1.0f); });
}

Image hand() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 5.0f + rim;
    // Fingers nearer the middle reach further: x = 28 starts at y = 15.2, x = 20 at 17.6.
    for (float x : {20.f, 28.f, 36.f, 44.f}) i.line(x, 14 + std::abs(x - 32) * 0.3f, x, 36, w, c, 1.0f);
    i.line(14, 32, 22, 42, w, c, 1.0f);  // the thumb
    // A disc takes a radius but a line takes a width, so half the rim here matches the strokes'
    // outward growth of 1.25 units a side.
    i.disc(32, 44, 12.0f + rim * 0.5f, c, 1.0f);
  });
}

Image swap() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 4.0f + rim;
    i.line(12, 24, 50, 24, w, c, 1.0f);
    i.line(50, 24, 40, 14, w, c, 1.0f);
    i.line(52, 40, 14, 40, w, c, 1.0f);
    i.line(14, 40, 24, 50, w, c, 1.0f);
  });
}

Image no() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 5.0f + rim;
    // The ring is 48 short strokes whose round caps hide the joints. Each chord strays under 0.05
    // units from the true circle of radius 22, about a fifth of a pixel.
    for (int k = 0; k < 48; ++k) {
      const float a0 = 2 * kPi * k / 48, a1 = 2 * kPi * (k + 1) / 48;
      i.line(32 + 22 * std::cos(a0), 32 + 22 * std::sin(a0), 32 + 22 * std::cos(a1), 32 + 22 * std::sin(a1), w, c, 1.0f);
    }
    // The bar's ends lie about 21.2 units from the centre, so they meet the ring without poking
    // through it.
    i.line(17, 17, 47, 47, w, c, 1.0f);
  });
}

// Follow me: an arrow ahead; stay: an open palm held up.
Image follow() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 5.0f + rim;
    i.line(32, 54, 32, 14, w, c, 1.0f);
    i.line(32, 12, 18, 28, w, c, 1.0f);
    i.line(32, 12, 46, 28, w, c, 1.0f);
  });
}

Image stay() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 5.0f + rim;
    i.line(12, 12, 52, 52, w, c, 1.0f);
    i.line(52, 12, 12, 52, w, c, 1.0f);
    i.disc(32, 32, 8.0f + rim * 0.5f, c, 1.0f);
  });
}

Image hit() {
  return reticle([](Pen& i, const Color& c, float rim) {
    const float w = 3.5f + rim;
    for (auto [x0, y0, x1, y1] : {std::array{12.f, 12.f, 24.f, 24.f}, std::array{52.f, 12.f, 40.f, 24.f},
                                  std::array{12.f, 52.f, 24.f, 40.f}, std::array{52.f, 52.f, 40.f, 40.f}})
      i.line(x0, y0, x1, y1, w, c, 1.0f);
  });
}

// A falling groan and a breath out: the player's death.
Sound die() {
  Rng rng("player_die");
  Sound s(1.6f);
  for (size_t n = 0; n < s.size(); ++n) {
    const float t = Sound::timeOf(n);
    const float hz = 170.0f - 60.0f * t;
    // A 0.05 second rise avoids a click at the start; the decay then brings the voice down to
    // about 0.08 by the end of the 1.6 seconds.
    const float env = std::min(1.0f, t / 0.05f) * std::exp(-t * 1.6f);
    const float voice = std::sin(2 * kPi * hz * t) + 0.45f * std::sin(4 * kPi * hz * t + 0.3f) +
                        0.2f * std::sin(6 * kPi * hz * t);
    s[n] += 0.5f * env * voice;
  }
  // The breath goes in before the reverb so it shares the groan's room, and finish comes last
  // because it sets the peak of the complete mix.
  addNoiseBurst(s, 0.9f, 0.05f, 0.35f, Biquad::bandpass(900.0f, 0.8f), 0.35f, rng);
  Reverb(0.9f, 0.5f, 0.7f).apply(s, 0.2f);
  s.finish(0.25f, 0.85f);
  return s;
}

Sound hitMarker() {
  Rng rng("hit_marker");
  Sound s(0.15f);
  addModes(s, 0.0f, {{2400, 0.03f, 0.6f}, {4100, 0.02f, 0.3f}}, 0.7f, rng, 0.005f);
  s.finish(0.03f, 0.7f);
  return s;
}

// Slow motion: a whoosh sliding down on the way in, up on the way out.
Sound slowmo(const char* seed, float fromHz, float toHz) {
  Rng rng(seed);
  Sound s(0.9f);
  float phase = 0;
  for (size_t n = 0; n < s.size(); ++n) {
    const float t = Sound::timeOf(n) / s.seconds();
    // The pitch moves by equal ratios, so both ends must be above zero: from 420 to 90 Hz the
    // halfway pitch is about 194, not 255.
    const float hz = fromHz * std::pow(toHz / fromHz, t);
    // Adding up the phase sample by sample keeps the wave unbroken while the pitch changes; the
    // sine envelope below starts and ends it in silence.
    phase += 2 * kPi * hz / Sound::kRate;
    s[n] += 0.4f * std::sin(phase) * std::sin(kPi * t);
  }
  addNoiseBurst(s, 0.0f, 0.2f, 0.3f, Biquad::lowpass(1800.0f), 0.3f, rng);
  Reverb(1.2f, 0.5f, 0.8f).apply(s, 0.3f);
  s.finish(0.15f, 0.8f);
  return s;
}


// The wanted level: five gold stars in a row across the middle, with a dark rim; the HUD fills
// it from the left. Drawn in units of 1.6 pixels, each star in a cell 64 units wide.
Image wantedStars() {
  constexpr int kW = 512, kH = 256;
  // 512 pixels at 1.6 per unit make 320 units, exactly five cells of 64. Change the width, the
  // unit or the cell size together, or a star gets cut off.
  constexpr float kUnit = 1.6f;
  std::array<std::array<float, 2>, 10> star{};
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 ? 11.5f : 28.0f;
    const float a = -kPi / 2 + i * kPi / 5;
    // Tips and notches alternate every 36 degrees, starting from a tip at the smallest y. That tip
    // reaches 28 units but the opposite ones only about 22.7, so the shift of 2 roughly centres
    // the star, from -26 to 24.7.
    star[size_t(i)] = {r * std::cos(a), r * std::sin(a) + 2.0f};
  }
  // Signed distance to the star round (0, 0): negative inside.
  auto distance = [&](float px, float py) {
    float d = 1e9f;
    bool inside = false;
    // j trails i by one and starts at the last point, so the outline closes itself.
    for (size_t i = 0, j = star.size() - 1; i < star.size(); j = i++) {
      const auto& a = star[i];
      const auto& b = star[j];
      // Each edge crossed by a ray towards larger x flips inside. The first test fails for a level
      // edge, so the division after it never meets a zero height.
      if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0]) inside = !inside;
      const float dx = b[0] - a[0], dy = b[1] - a[1];
      const float t = std::clamp(((px - a[0]) * dx + (py - a[1]) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
      d = std::min(d, std::hypot(px - (a[0] + t * dx), py - (a[1] + t * dy)));
    }
    return inside ? -d : d;
  };
  Image img(kW, kH, 4);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // fmod repeats one star across the row. Measuring just the cell's own star is enough, since
      // its widest tips reach 26.6 units and the rim about 3 more, short of the cell's edge at 32.
      const float px = std::fmod((x + 0.5f) / kUnit, 64.0f) - 32.0f, py = (y + 0.5f - kH / 2.0f) / kUnit;
      const float d = distance(px, py);
      const float body = std::clamp(0.5f - d, 0.0f, 1.0f);
      const float rim = std::clamp(0.5f - (d - 2.5f), 0.0f, 1.0f);
      const Color gold = mix(rgb(255, 214, 64), rgb(255, 160, 20), (py + 32.0f) / 64.0f);
      img.set(x, y, mix(rgb(20, 14, 6), gold, body), std::max(rim, body));
    }
  return img;
}

}  // namespace

void addPlayerAssets(std::vector<Asset>& out) {
  auto tex = [&](const char* name, const char* description, std::function<Image()> make) {
    // The maker is stored, not run, so nothing is drawn here. Pictures fill the fourth field and
    // sounds the fifth, with the other left empty.
    out.push_back({std::string("textures/") + name + ".png", "texture", description, std::move(make), {}});
  };
  tex("reticle_aim", "Crosshair: four white strokes round a gap, dark rim", aim);
  tex("reticle_dot", "Centre crosshair: a white dot", dot);
  tex("reticle_hand", "Pickup picture: an open hand", hand);
  tex("reticle_swap", "Swap picture: two opposite arrows", swap);
  tex("reticle_no", "Cannot-pick-up picture: a struck-through circle", no);
  tex("reticle_follow", "Follow-me picture: an arrow pointing ahead", follow);
  tex("reticle_stay", "Stop-following picture: a cross over a dot", stay);
  tex("reticle_hit", "Hit marker: four short diagonal strokes", hit);
  tex("wanted_stars", "Wanted level: five gold stars in a row, filled from the left", wantedStars);
  auto snd = [&](const char* name, const char* description, std::function<Sound()> make) {
    out.push_back({std::string("sounds/") + name + ".wav", "sound", description, {}, std::move(make)});
  };
  snd("player_die", "The player's last groan and breath", die);
  snd("hit_marker", "A short bright tick when the player's hit lands", hitMarker);
  // One generator serves both ways; swapping the two pitches reverses the slide.
  snd("slowmo_in", "Bullet time starting: a whoosh sliding down", [] { return slowmo("slowmo_in", 420.0f, 90.0f); });
  snd("slowmo_out", "Bullet time ending: a whoosh sliding up", [] { return slowmo("slowmo_out", 90.0f, 420.0f); });
}

}  // namespace ah::contentgen
