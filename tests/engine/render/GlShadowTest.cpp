#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/render/Light.h"
#include "tests/engine/render/GlModelFixture.h"

namespace ah {
namespace {

using test::brightness;
using test::colourDistance;

// A box above a white floor, seen from the side and above. Lights shine down at a slant, as
// acne shows first where the map's texels lie askew to the surface.
class GlShadowTest : public test::GlModelTest {
 protected:
  void SetUp() override {
    GlModelTest::SetUp();
    if (HasFatalFailure()) return;
    render().ambientLight = Color(0.05f, 0.05f, 0.05f);
    makeCamera("Main Camera", Color::black(), {0, 6, -6}).transform().setEulerAngles({45, 0, 0});
    floor = &makeShape("floor", "primitive:plane", "Lit", Color::white(), {0, 0, 0});
    box = &makeShape("box", "primitive:box", "Lit", Color(0.8f, 0.2f, 0.2f), {0, 1.5f, 0});
  }

  Light& makeLamp(LightKind kind, Vec3 at, bool shadows, Vec3 angles = kSlant) {
    GameObject& o = world->make("lamp");
    o.transform().setPosition(at);
    o.transform().setEulerAngles(angles);
    Light& l = o.addComponent<Light>();
    l.type = kind;
    l.range = 12;
    l.spotAngle = 70;
    l.intensity = kind == LightKind::Directional ? 1.0f : 6.0f;
    l.shadows = shadows;
    return l;
  }

  // The pixel (rows top first) where a world point lands, from the last frame's camera.
  glm::ivec2 pixelOf(Vec3 p) {
    const CameraCommands& cam = render().lastFrame().cameras.at(0);
    const glm::vec4 clip = cam.projection * cam.view * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x * 0.5f + 0.5f) * kW), static_cast<int>((0.5f - ndc.y * 0.5f) * kH)};
  }
  int brightnessAt(const PixelImage& shot, Vec3 p) {
    const glm::ivec2 px = pixelOf(p);
    return brightness(shot.at(px.x, px.y));
  }
  // Pixels around a point that differ from a reference picture: stripes of acne would.
  int changedAround(const PixelImage& shot, const PixelImage& reference, Vec3 p) {
    const glm::ivec2 c = pixelOf(p);
    int changed = 0;
    for (int y = c.y - 3; y <= c.y + 3; ++y) {
      for (int x = c.x - 3; x <= c.x + 3; ++x) changed += colourDistance(shot.at(x, y), reference.at(x, y)) > 4;
    }
    return changed;
  }

  // Down 60 degrees, towards +x.
  static constexpr Vec3 kSlant{60, 90, 0};

  MeshRenderer* floor = nullptr;
  MeshRenderer* box = nullptr;
};

// From a lamp at kLamp the box's shadow spans x 0.3..4, |z| < 0.5..1: kUnder is inside it and
// in view past the box, kBeside out in the light.
const Vec3 kLamp{-3, 4, 0};
const Vec3 kUnder{2.0f, 0, -0.3f};
const Vec3 kBeside{-0.5f, 0, -1.5f};

TEST_F(GlShadowTest, ASpotLightShadowsTheFloorUnderTheBoxOnlyWhenEverythingAsksForIt) {
  struct Case {
    const char* name;
    bool lightShadows;
    bool boxCasts;
    int quality;
    bool dark;
    bool mapsDrawn;
  };
  const Case cases[] = {
      {"High", true, true, 2, true, true},
      {"Medium", true, true, 1, true, true},
      {"the light casts none", false, true, 2, false, false},
      {"the box casts none", true, false, 2, false, true},  // the floor still casts
      {"Low", true, true, 0, false, false},
  };
  Light& lamp = makeLamp(LightKind::Spot, kLamp, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    render().setQualityLevel(c.quality, true);
    lamp.shadows = false;
    box->castShadows = true;
    frame();
    const PixelImage plain = frame();
    lamp.shadows = c.lightShadows;
    box->castShadows = c.boxCasts;
    const PixelImage shot = frame();
    const int under = brightnessAt(shot, kUnder), unshadowed = brightnessAt(plain, kUnder);
    ASSERT_GT(unshadowed, 100) << "without shadows the floor there is lit";
    if (c.dark) {
      EXPECT_LT(under, unshadowed / 4) << under << " vs " << unshadowed;
    } else {
      EXPECT_GE(under, unshadowed - 6) << under << " vs " << unshadowed;
    }
    EXPECT_EQ(changedAround(shot, plain, kBeside), 0) << "the lit floor looks as it does without shadows";
    const GlFrameStats& stats = backend->lastFrameStats();
    EXPECT_EQ(stats.shadowMaps > 0, c.mapsDrawn);
    if (!c.mapsDrawn) {
      EXPECT_EQ(stats.shadowDrawCalls, 0);
    }
  }
}

TEST_F(GlShadowTest, ADirectionalLightShadowsTheFloorUnderTheBox) {
  render().ambientLight = Color(0.1f, 0.1f, 0.1f);
  Light& sun = makeLamp(LightKind::Directional, {0, 10, 0}, false);
  frame();
  const PixelImage plain = frame();
  sun.shadows = true;
  const PixelImage shot = frame();
  // The box's footprint carried 0.6..1.2 m along +x by the slant.
  const Vec3 under{0.9f, 0, -0.3f}, beside{-1.5f, 0, -2.0f};
  const int lit = brightnessAt(shot, beside);
  ASSERT_GT(lit, 150);
  EXPECT_LT(brightnessAt(shot, under), lit / 3);
  EXPECT_GT(brightnessAt(plain, under), lit * 2 / 3) << "without shadows the floor there is lit";
  EXPECT_EQ(changedAround(shot, plain, beside), 0);
  EXPECT_EQ(changedAround(shot, plain, {2.5f, 0, -1.0f}), 0) << "past the shadow too";
}

TEST_F(GlShadowTest, ACasterOutsideTheCamerasViewStillThrowsItsShadowIntoIt) {
  // Looking down steeply from close by: the box, level with the camera, is above the view.
  Camera& cam = *render().camerasInOrder().at(0);
  cam.transform().setPosition({0, 2, -3});
  cam.transform().setEulerAngles({55, 0, 0});
  box->transform().setPosition({0, 2.5f, 0});
  makeLamp(LightKind::Spot, {0, 5, 0}, true, {90, 0, 0});
  frame();
  const PixelImage shot = frame();
  ASSERT_EQ(render().lastFrame().cameras.at(0).culled, 1) << "the box is out of view";
  const int lit = brightnessAt(shot, {1.5f, 0, 0});
  ASSERT_GT(lit, 100);
  EXPECT_LT(brightnessAt(shot, {0, 0, 0}), lit / 3);
}

TEST_F(GlShadowTest, MapsAreKeptWhileNothingMovesAndRedrawnWhenACasterDoes) {
  makeLamp(LightKind::Spot, kLamp, true);
  frame();
  PixelImage shot = frame();
  EXPECT_EQ(backend->lastFrameStats().targetsMade, 0) << "the maps are made once";
  EXPECT_EQ(backend->lastFrameStats().shadowMaps, 0) << "nothing moved, the map is still good";
  const int shadowed = brightnessAt(shot, kUnder);
  EXPECT_LT(shadowed, brightnessAt(shot, kBeside) / 4);

  // The box moves aside: its shadow goes with it.
  box->transform().setPosition({0, 1.5f, 4});
  shot = frame();
  EXPECT_EQ(backend->lastFrameStats().shadowMaps, 1);
  EXPECT_GT(brightnessAt(shot, kUnder), shadowed * 3);
}

}  // namespace
}  // namespace ah
