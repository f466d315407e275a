/*
 * Checks how a partly filled image is cut to a polygon: the amount is held between 0 and 1, the
 * polygon has the right share of the area on the right side, and the draw list carries it. Two
 * helpers measure a polygon's area and centroid, so the tests can say where the fill lies without
 * fixing the order or number of its points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ui/Image.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// Shoelace sum: the modulo joins the last point to the first, and abs makes the winding direction
// irrelevant. For (0, 0), (4, 0), (0, 3) the terms are 0, 12 and 0, giving 12 / 2 = 6.
float area(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Vec2 u = p[i], v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::abs(a) * 0.5f;
}

Vec2 centroid(const std::vector<Vec2>& p) {
  // Area-weighted over the fan's triangles.
  Vec2 sum{0, 0};
  float total = 0;
  // The fan hangs on p[0], and area() has no sign, so the weights hold for shapes whose fan
  // triangles do not overlap.
  for (size_t i = 1; i + 1 < p.size(); ++i) {
    const float a = area({p[0], p[i], p[i + 1]});
    sum += (p[0] + p[i] + p[i + 1]) / 3.0f * a;
    total += a;
  }
  // A polygon without area has no weight to divide by, so its first point stands in; p must
  // therefore not be empty.
  return total > 0 ? sum / total : p[0];
}

TEST(UiImage, FillAmountStaysWithinZeroAndOne) {
  struct Case {
    float set, want;
  };
  // NaN needs a case of its own because ordered comparisons with it are false, so an ordinary
  // clamp would let it through.
  const Case cases[] = {{0.3f, 0.3f}, {-0.5f, 0}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  TestWorld w;
  auto& image = w.make("Bar").addComponent<Image>();
  for (const Case& c : cases) {
    image.setFillAmount(c.set);
    EXPECT_FLOAT_EQ(image.fillAmount(), c.want) << c.set;
  }
  // Scenes go through the same clamp.
  ASSERT_TRUE(TestWorld::setField(image, "fillAmount", 3.0));
  EXPECT_FLOAT_EQ(image.fillAmount(), 1);
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "Life", "components": [
      {"type": "Image", "imageType": "Filled", "fillAmount": -2}]}]})"))
      << w.lastError();
  EXPECT_FLOAT_EQ(w->find("Life")->getComponent<Image>()->fillAmount(), 0);
}

TEST(UiImage, FilledPolygonsCoverTheFilledPart) {
  struct Case {
    const char* name;
    FillMethod method;
    // Its meaning depends on the method: 1 is the right side for Horizontal but the top for
    // Vertical.
    int origin;
    bool clockwise;
    float amount;
    float areaShare;   // of the whole rectangle
    Vec2 centroidSide; // sign of the centroid's offset from the centre (0: on the centre line)
  };
  // A 100 x 100 square at (0, 0); screen y grows downwards.
  const Case cases[] = {
      {"horizontal from the left", FillMethod::Horizontal, 0, true, 0.3f, 0.3f, {-1, 0}},
      {"horizontal from the right", FillMethod::Horizontal, 1, true, 0.3f, 0.3f, {1, 0}},
      {"vertical from the bottom", FillMethod::Vertical, 0, true, 0.25f, 0.25f, {0, 1}},
      {"vertical from the top", FillMethod::Vertical, 1, true, 0.25f, 0.25f, {0, -1}},
      {"radial 360 from the top, a quarter clockwise", FillMethod::Radial360, 2, true, 0.25f, 0.25f, {1, -1}},
      {"radial 360 from the top, a quarter anticlockwise", FillMethod::Radial360, 2, false, 0.25f, 0.25f, {-1, -1}},
      {"radial 360 from the bottom, half clockwise", FillMethod::Radial360, 0, true, 0.5f, 0.5f, {-1, 0}},
      {"radial 360, an eighth", FillMethod::Radial360, 1, true, 0.125f, 0.125f, {1, 1}},
      {"radial 360, nearly all", FillMethod::Radial360, 0, true, 0.999f, 0.999f, {0, 0}},
      {"radial 180 from the bottom, half", FillMethod::Radial180, 0, true, 0.5f, 0.5f, {-1, 0}},
      {"radial 90 from the bottom-left, half", FillMethod::Radial90, 0, true, 0.5f, 0.5f, {-1, -1}},
      // From the top-right corner clockwise starts down the right edge; anticlockwise along the top.
      {"radial 90 from the top-right, clockwise half", FillMethod::Radial90, 2, true, 0.5f, 0.5f, {1, 1}},
      {"radial 90 from the top-right, anticlockwise half", FillMethod::Radial90, 2, false, 0.5f, 0.5f, {-1, -1}},
  };
  TestWorld w;
  auto& image = w.make("Dial").addComponent<Image>();
  image.type = ImageType::Filled;
  const UiRect r{0, 0, 100, 100};
  for (const Case& c : cases) {
    image.fillMethod = c.method;
    image.fillOrigin = c.origin;
    image.fillClockwise = c.clockwise;
    image.setFillAmount(c.amount);
    const std::vector<Vec2> poly = image.fillPolygon(r);
    ASSERT_GE(poly.size(), 3u) << c.name;
    EXPECT_NEAR(area(poly) / 10000.0f, c.areaShare, 1e-3f) << c.name;
    // Area and centroid could both come out right for a shape that sticks out of the rectangle, so
    // the points are checked too.
    for (Vec2 p : poly) {
      EXPECT_TRUE(p.x >= -1e-3f && p.x <= 100.001f && p.y >= -1e-3f && p.y <= 100.001f) << c.name;
    }
    const Vec2 off = centroid(poly) - r.center();
    for (int axis = 0; axis < 2; ++axis) {
      if (c.centroidSide[axis] == 0) {
        EXPECT_NEAR(off[axis], 0, 1.0f) << c.name << " axis " << axis;
      } else {
        // Multiplying by the expected sign makes a right answer positive. A fill of 0.3 from the
        // left spans x 0 to 30 with its centroid at 15, so the offset is -35 and the product 35.
        EXPECT_GT(off[axis] * c.centroidSide[axis], 1.0f) << c.name << " axis " << axis;
      }
    }
  }
  image.setFillAmount(0);
  EXPECT_TRUE(image.fillPolygon(r).empty());
}

TEST(UiImage, DrawListCarriesFillAndNothingWhenEmpty) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  GameObject& bar = w.make("lifebar", &canvas.gameObject());
  place(bar, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {200, 20});
  auto& image = bar.addComponent<Image>();
  image.sprite = "textures/lifebar";
  image.type = ImageType::Filled;
  image.setFillAmount(0.5f);
  w.frame();
  UiSystem& ui = w->system<UiSystem>();
  ASSERT_EQ(ui.drawList().size(), 1u);
  const UiDrawItem& d = ui.drawList()[0];
  EXPECT_EQ(d.image, "textures/lifebar");
  EXPECT_TRUE(d.filled);
  EXPECT_NEAR(area(d.polygon), 100 * 20, 1e-2f);
  image.setFillAmount(0);
  w.frame();
  // A fill of 0 leaves no item at all, rather than an item with an empty polygon.
  EXPECT_TRUE(ui.drawList().empty());
}

}  // namespace
}  // namespace ah::test
