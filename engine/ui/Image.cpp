/*
 * Builds the outline an image is drawn with and queues it as a draw item. fillPolygon returns the
 * whole rectangle, a cut-down one for straight fills, or for radial fills the centre followed by
 * points along the border. For those, sweepFor gives the centre and angles, and exitPoint casts
 * the two limiting rays. appendDrawItems asks for the polygon only when the type is Filled.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

namespace ah {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;

Vec2 direction(float degrees) { return {std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad)}; }

// Where a ray from `c` (inside the rectangle or on its edge) leaves it.
Vec2 exitPoint(const UiRect& r, Vec2 c, float degrees) {
  const Vec2 d = direction(degrees);
  float t = 1e30f;
  // The sine or cosine of a right angle can come out as a tiny non-zero float; the threshold skips
  // it, or from a centre on the border it could cut t to 0.
  if (d.x > 1e-6f) t = std::min(t, (r.xMax() - c.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (r.x - c.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.yMax() - c.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (r.y - c.y) / d.y);
  return c + d * std::max(t, 0.0f);
}

// Angles are screen angles with y downwards: 0 right, 90 down, 180 left, 270 up; a growing
// angle turns clockwise on screen. Each origin gives the sweep's centre and its clockwise start.
struct Sweep {
  Vec2 centre;
  float start;
  float range;
};

Sweep sweepFor(FillMethod method, int origin, const UiRect& r) {
  // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3 and 5 becomes 1.
  const int o = ((origin % 4) + 4) % 4;
  if (method == FillMethod::Radial90) {
    const Vec2 corners[4] = {{r.x, r.yMax()}, {r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}};
    const float starts[4] = {270, 0, 90, 180};
    return {corners[o], starts[o], 90};
  }
  if (method == FillMethod::Radial180) {
    const Vec2 mids[4] = {{r.center().x, r.yMax()}, {r.x, r.center().y}, {r.center().x, r.y}, {r.xMax(), r.center().y}};
    const float starts[4] = {180, 270, 0, 90};
    return {mids[o], starts[o], 180};
  }
  const float starts[4] = {90, 0, 270, 180};
  return {r.center(), starts[o], 360};
}

}  // namespace

// NaN needs its own test because clamp would let it through.
void Image::setFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

std::vector<Vec2> Image::fillPolygon(const UiRect& r) const {
  const float a = fillAmount_;
  if (type != ImageType::Filled || a >= 1.0f) {
    return {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  }
  if (a <= 0.0f || r.width <= 0 || r.height <= 0) return {};
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    UiRect v = r;
    if (fillMethod == FillMethod::Horizontal) {
      v.width = r.width * a;
      if (fillOrigin == 1) v.x = r.xMax() - v.width;
    } else {
      v.height = r.height * a;
      // Origin 0 is the bottom, which is the larger y on screen.
      if (fillOrigin != 1) v.y = r.yMax() - v.height;
    }
    return {{v.x, v.y}, {v.xMax(), v.y}, {v.xMax(), v.yMax()}, {v.x, v.yMax()}};
  }

  const Sweep s = sweepFor(fillMethod, fillOrigin, r);
  float lo, hi;
  if (fillClockwise) {
    lo = s.start;
    hi = s.start + a * s.range;
  } else if (s.range < 360) {
    // Half and quarter sweeps fill from their far end: a quarter starting at 270 and filled to
    // 0.25 covers 337.5 to 360, against 270 to 292.5 clockwise.
    lo = s.start + s.range - a * s.range;
    hi = s.start + s.range;
  } else {
    // A full circle runs back from the same start instead: from 90, a fill of 0.25 covers 0 to 90.
    lo = s.start - a * s.range;
    hi = s.start;
  }
  std::vector<Vec2> poly{s.centre, exitPoint(r, s.centre, lo)};
  std::vector<std::pair<float, Vec2>> corners;
  for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.xMax(), r.y}, Vec2{r.xMax(), r.yMax()}, Vec2{r.x, r.yMax()}}) {
    const Vec2 d = c - s.centre;
    // A quarter sweep's centre is itself a corner, which has no direction from there.
    if (glm::length(d) < 1e-4f) continue;
    const float theta = std::atan2(d.y, d.x) / kDegToRad;
    // Moves the corner's angle into the turn that begins at lo: with lo 270, a corner at -45
    // becomes 315. Adding 720 keeps fmod's argument positive.
    const float unwrapped = lo + std::fmod(theta - lo + 720.0f, 360.0f);
    // Corners on a limiting ray are left out, as exitPoint already supplies that point.
    if (unwrapped > lo + 1e-3f && unwrapped < hi - 1e-3f) corners.emplace_back(unwrapped, c);
  }
  std::sort(corners.begin(), corners.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [angle, c] : corners) poly.push_back(c);
  poly.push_back(exitPoint(r, s.centre, hi));
  return poly;
}

void Image::appendDrawItems(const UiRect& rect, float, const TextMeasurer&, std::vector<UiDrawItem>& out) const {
  UiDrawItem item;
  item.kind = UiDrawItem::Kind::Image;
  // A plain pointer, so the item must not be used to reach the image after it is destroyed.
  item.source = this;
  item.rect = rect;
  item.color = drawColor();
  item.image = sprite;
  if (type == ImageType::Filled) {
    item.filled = true;
    item.polygon = fillPolygon(rect);
    // Nothing visible, nothing to draw.
    if (item.polygon.empty()) return;
  }
  out.push_back(std::move(item));
}

AH_REFLECT(Image) {
  t.field(AH_FIELD(sprite));
  t.field("imageType", &Image::type);  // "type" names the component in scenes
  t.field(AH_FIELD(fillMethod));
  t.field(AH_FIELD(fillOrigin));
  t.field(AH_FIELD(fillClockwise));
  // Goes through the setter so that reflected values are clamped as well.
  t.property<float>("fillAmount", &Image::fillAmount, &Image::setFillAmount);
}

}  // namespace ah
