#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

constexpr float kEps = 1e-4f;

void expectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen::setSize(800, 600); }
  void TearDown() override { Screen::setSize(1280, 720); }
  test::TestWorld w;
};

TEST_F(CameraTest, ScreenPointRaysLeaveThroughTheCentreAndCorners) {
  GameObject& o = w.make("cam");
  o.transform().setPosition({1, 2, 3});
  Camera& cam = o.addComponent<Camera>();
  cam.fieldOfView = 90.0f;  // tan(45°) = 1 keeps the corner directions readable
  const float a = 800.0f / 600.0f;
  struct Case {
    Vec2 pixel;
    Vec3 dir;  // before normalising, in the camera's frame
  } cases[] = {
      {{400, 300}, {0, 0, 1}},
      {{0, 0}, {-a, 1, 1}},      // top-left: left and up
      {{800, 0}, {a, 1, 1}},     // top-right
      {{0, 600}, {-a, -1, 1}},   // bottom-left
      {{800, 600}, {a, -1, 1}},  // bottom-right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pixel.x << "," << c.pixel.y);
    const Ray r = cam.screenPointToRay(c.pixel);
    expectNear(r.direction, glm::normalize(c.dir));
    // The ray starts on the near plane.
    EXPECT_NEAR(glm::dot(r.origin - Vec3(1, 2, 3), Vec3(0, 0, 1)), cam.nearClipPlane, kEps);
  }
  // Turned to face +X, the centre ray follows the transform.
  o.transform().setRotation(quatFromEuler({0, 90, 0}));
  expectNear(cam.screenPointToRay({400, 300}).direction, {1, 0, 0});
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
  GameObject& o = w.make("cam");
  o.transform().setPosition({0, 1.5f, -4});
  o.transform().setRotation(quatFromEuler({20, 35, 0}));
  Camera& cam = o.addComponent<Camera>();
  cam.rect = {0.25f, 0.1f, 0.5f, 0.8f};
  const Vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-2, 4, 10}, {0.5f, -1, 1}};
  for (const Vec3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    const Vec3 s = cam.worldToScreenPoint(p);
    ASSERT_GT(s.z, 0.0f);
    expectNear(cam.screenToWorldPoint(s), p, 1e-3f);
    // The screen point's ray passes through the world point.
    const Ray r = cam.screenPointToRay(Vec2(s));
    EXPECT_NEAR(glm::length(glm::cross(p - r.origin, r.direction)), 0.0f, 1e-3f);
  }
  // The centre of the rect is the camera's forward axis.
  const Vec3 ahead = cam.transform().position() + cam.transform().forward() * 5.0f;
  expectNear(cam.worldToScreenPoint(ahead), {400, 60 + 240, 5}, 1e-2f);
  // Behind the camera z goes negative.
  EXPECT_LT(cam.worldToScreenPoint(cam.transform().position() - cam.transform().forward()).z, 0.0f);
}

TEST_F(CameraTest, ProjectionMatchesTheScreenAndTargetAsTheyChange) {
  GameObject& o = w.make("cam");
  Camera& cam = o.addComponent<Camera>();
  const Vec3 p{2, 1, 6};
  auto viaMatrix = [&] {
    const Vec4 clip = cam.projectionMatrix() * cam.worldToCameraMatrix() * Vec4(p, 1);
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec2((ndc.x + 1) * 0.5f * cam.pixelWidth(), (1 - ndc.y) * 0.5f * cam.pixelHeight());
  };
  for (auto [width, height] : {std::pair{800, 600}, std::pair{1920, 1080}, std::pair{300, 900}}) {
    Screen::setSize(width, height);
    EXPECT_NEAR(cam.aspect(), float(width) / float(height), kEps);
    const Vec2 m = viaMatrix();
    const Vec3 s = cam.worldToScreenPoint(p);
    EXPECT_NEAR(m.x, s.x, 1e-2f);
    EXPECT_NEAR(m.y, s.y, 1e-2f);
  }
  // A target texture replaces the screen's size.
  cam.targetTexture = RenderTexture::create(256, 128);
  EXPECT_EQ(cam.pixelWidth(), 256);
  EXPECT_NEAR(cam.aspect(), 2.0f, kEps);
  EXPECT_NEAR(cam.worldToScreenPoint({0, 0, 10}).x, 128.0f, 1e-3f);
}

}  // namespace
}  // namespace ah
