/*
 * Draws small scenes through the OpenGL renderer without a window and judges the pixels it reads
 * back. The fixture adds two shared meshes and a default camera to the base class's context and
 * renderer. A test fills draw items and lighting, renders, then reads the screen or a render
 * target. Draw items hold raw pointers to meshes and textures, so those have to outlive the render
 * call that uses them. Where a test expects an exact colour, the scene is simple enough to work it
 * out by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Primitives.h"
#include "engine/render/gl/GlMesh.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"
#include "tests/engine/render/GlTestSupport.h"
#include "tests/support/TempDir.h"

namespace ah {
namespace {

using test::brightness;
using test::colourDistance;

// The camera sits on -Z looking at the origin; a quad at the origin faces it.
class GlRendererTest : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    // An ASSERT in the base SetUp only returns from that function, so this one has to stop by
    // itself; going on would create meshes without a context or renderer.
    if (HasFatalFailure()) return;
    quad = GlMesh::create(Primitives::quad());
    box = GlMesh::create(Primitives::box());
    ASSERT_TRUE(quad && box);
    view.view = ViewParams::lookAt({0, 0, -3}, {0, 0, 0});
    view.projection = ViewParams::perspective(60.0f, float(kWidth) / float(kHeight), 0.1f, 500.0f);
    // Opaque black, so a pixel that no item covers has brightness 0.
    view.clearColour = {0, 0, 0, 1};
  }

  // GL objects go before the context that owns them.
  void TearDown() override {
    quad.reset();
    box.reset();
    test::GlTest::TearDown();
  }

  // Places the mesh by translation only. A test that needs scale or rotation multiplies it onto
  // world afterwards, which applies it about the mesh's own origin, before the move.
  static DrawItem item(const GlMesh* mesh, glm::vec3 at, glm::vec4 colour = glm::vec4(1.0f), bool unlit = false) {
    DrawItem d;
    d.mesh = mesh;
    d.world = glm::translate(glm::mat4(1.0f), at);
    d.material.colour = colour;
    d.material.unlit = unlit;
    return d;
  }

  // Reads back the whole screen for one pixel, so it shows the latest draw to the screen, not one
  // made to a render target.
  glm::u8vec4 centre() { return context->readPixels().at(kWidth / 2, kHeight / 2); }

  // A point light of range 5 m.
  static LightParams lamp(glm::vec3 at, float intensity) {
    LightParams l;
    l.position = at;
    l.intensity = intensity;
    l.range = 5.0f;
    return l;
  }

  std::unique_ptr<GlMesh> quad, box;
  ViewParams view;
};

// Measures the quad under ambient light alone, then compares each light type with that baseline
// twice: once shining on the front, which faces -Z, and once from behind or turned away. The
// second must add nothing, which catches a flipped normal or direction.
TEST_F(GlRendererTest, FacesTowardALightAreBrighterThanFacesAway) {
  struct Case {
    const char* name;
    LightParams towards, away;
  };
  auto light = [](LightType type, glm::vec3 position, glm::vec3 direction) {
    LightParams l;
    l.type = type;
    l.position = position;
    l.direction = direction;
    l.range = 6.0f;
    l.intensity = 2.0f;
    l.spotAngle = 60.0f;
    return l;
  };
  // A direction is the way the light travels: {0, 0, 1} goes from the camera's side onto the
  // quad's front.
  const Case cases[] = {
      {"directional", light(LightType::Directional, {}, {0, 0, 1}), light(LightType::Directional, {}, {0, 0, -1})},
      {"point", light(LightType::Point, {0, 0, -1}, {}), light(LightType::Point, {0, 0, 1}, {})},
      // Same place, cone turned away from the quad.
      {"spot", light(LightType::Spot, {0, 0, -1}, {0, 0, 1}), light(LightType::Spot, {0, 0, -1}, {0, 0, -1})},
  };
  const DrawItem items[] = {item(quad.get(), {0, 0, 0}, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f))};
  SceneLighting dark;
  dark.ambient = glm::vec3(0.1f);
  renderer->render(view, dark, items);
  const int ambientOnly = brightness(centre());
  // With a baseline of 0, the checks with the light turned away could pass on a frame where
  // nothing was drawn.
  EXPECT_GT(ambientOnly, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneLighting lit = dark;
    lit.lights = {c.towards};
    renderer->render(view, lit, items);
    EXPECT_GT(brightness(centre()), ambientOnly + 150);
    lit.lights = {c.away};
    renderer->render(view, lit, items);
    EXPECT_NEAR(brightness(centre()), ambientOnly, 3);
  }
  // An unlit material ignores the lights altogether.
  SceneLighting lit = dark;
  lit.lights = {cases[0].towards};
  const DrawItem unlit[] = {item(quad.get(), {0, 0, 0}, glm::vec4(0.2f, 0.2f, 0.2f, 1.0f), true)};
  renderer->render(view, lit, unlit);
  // 0.2 of 255 is 51, in each of three channels: 153.
  EXPECT_NEAR(brightness(centre()), 3 * 51, 3);
}

// Eight faint lamps come first in the list and the strong one ninth, all at the same spot. Taking
// the first eight would leave the quad nearly black, so passing 300 of a possible 765 needs a
// choice by strength.
TEST_F(GlRendererTest, TheStrongestLightsWinWhenMoreThanEightReachAnObject) {
  SceneLighting lighting;
  lighting.ambient = glm::vec3(0.0f);
  for (int i = 0; i < 8; ++i) lighting.lights.push_back(lamp({0.0f, 0.0f, -1.0f}, 0.001f));
  lighting.lights.push_back(lamp({0.0f, 0.0f, -1.0f}, 3.0f));
  const DrawItem items[] = {item(quad.get(), {0, 0, 0})};
  renderer->render(view, lighting, items);
  EXPECT_GT(brightness(centre()), 300);
}

// A wide wall's bounding sphere takes in lights across the room that cannot reach any of it;
// picked by the sphere, eight of them would fill the wall's places and leave out the one lamp
// that does light it.
TEST_F(GlRendererTest, LightsThatCannotReachAWideObjectLeaveRoomForOneThatDoes) {
  SceneLighting lighting;
  lighting.ambient = glm::vec3(0.0f);
  // 8.5 m above the wall's top edge: out of reach of all of it.
  for (int i = 0; i < 8; ++i) lighting.lights.push_back(lamp({static_cast<float>(i) - 3.5f, 9.0f, -1.0f}, 3.0f));
  // Weaker than the eight above, 0.5 against 3, so ranking by intensity alone would drop it.
  lighting.lights.push_back(lamp({0.0f, 0.0f, -1.0f}, 0.5f));
  DrawItem wall = item(quad.get(), {0, 0, 0});
  // Now 20 m wide, the wall has a bounding sphere of about 10 m radius. The eight lamps sit 9.1 to
  // 9.7 m from its centre, inside that sphere, yet their range is only 5 m.
  wall.world = glm::scale(wall.world, glm::vec3(20.0f, 1.0f, 1.0f));
  const DrawItem items[] = {wall};
  renderer->render(view, lighting, items);
  EXPECT_GT(brightness(centre()), 60);
}

TEST_F(GlRendererTest, FogTendsToTheFogColourFarAway) {
  struct Case {
    FogMode mode;
    float density, start, end;
  };
  // The far quad is 303 m from the camera, the near one 2 m. By the usual formulas exponential fog
  // keeps exp(-0.05 * 303), practically nothing, of the far quad and exp(-0.1), about 0.90, of the
  // near one. Linear fog has not begun at 2 m and is complete beyond 100 m.
  const Case cases[] = {
      {FogMode::Exponential, 0.05f, 0.0f, 0.0f},
      {FogMode::ExponentialSquared, 0.03f, 0.0f, 0.0f},
      {FogMode::Linear, 0.0f, 5.0f, 100.0f},
  };
  const glm::u8vec4 fogColour(51, 102, 204, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    SceneLighting lighting;
    lighting.fog = {c.mode, glm::vec3(0.2f, 0.4f, 0.8f), c.density, c.start, c.end};
    // A white quad near the camera and one far away, scaled to cover the same pixels.
    DrawItem nearQuad = item(quad.get(), {0, 0, -1}, glm::vec4(1.0f), true);
    DrawItem farQuad = item(quad.get(), {0, 0, 300}, glm::vec4(1.0f), true);
    farQuad.world = glm::scale(farQuad.world, glm::vec3(150.0f));
    const DrawItem nearItems[] = {nearQuad};
    renderer->render(view, lighting, nearItems);
    const glm::u8vec4 nearPixel = centre();
    const DrawItem farItems[] = {farQuad};
    renderer->render(view, lighting, farItems);
    const glm::u8vec4 farPixel = centre();
    EXPECT_LE(colourDistance(farPixel, fogColour), 3) << int(farPixel.x) << "," << int(farPixel.y) << ","
                                                      << int(farPixel.z);
    // The near quad only has to look more white than fogged, as the exponential modes already tint
    // it a little.
    EXPECT_LT(colourDistance(nearPixel, {255, 255, 255, 255}), colourDistance(nearPixel, fogColour));
  }
}

// The picture is a plain red clear with no items, shown as a texture on a white unlit quad that
// leaves its colours unchanged. The run with 4 samples also covers the way from a multisampled
// target to a texture the quad can sample.
TEST_F(GlRendererTest, ARenderTargetsPictureDrawnOnAQuadAppearsInTheFrame) {
  for (int samples : {0, 4}) {
    SCOPED_TRACE(samples);
    RenderTargetSettings settings;
    settings.width = 32;
    settings.height = 32;
    settings.msaaSamples = samples;
    auto target = GlRenderTarget::create(settings);
    ASSERT_TRUE(target);
    ViewParams red = view;
    red.clearColour = {1, 0, 0, 1};
    renderer->render(red, {}, {}, target.get());

    DrawItem screen = item(quad.get(), {0, 0, 0}, glm::vec4(1.0f), true);
    screen.material.texture = &target->colourTexture();
    const DrawItem items[] = {screen};
    // Blue tells the background from the target's red; pixel (2, 2) lies outside the quad's
    // outline.
    view.clearColour = {0, 0, 1, 1};
    renderer->render(view, {}, items);
    const PixelImage frame = context->readPixels();
    EXPECT_EQ(frame.at(kWidth / 2, kHeight / 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(frame.at(2, 2), glm::u8vec4(0, 0, 255, 255));
  }
}

TEST_F(GlRendererTest, AFullScreenPassChangesEveryPixel) {
  auto source = ShaderSource::parse(
      "#shader vertex\n#include \"FullScreen.glslh\"\n#shader fragment\nin vec2 vUv;\nuniform sampler2D _MainTex;\n"
      "out vec4 fragColor;\nvoid main() { fragColor = vec4(vec3(1.0) - texture(_MainTex, vUv).rgb, 1.0); }\n",
      "Invert.glsl", [](std::string_view name) -> std::optional<std::string> {
        // The include is answered with the vertex stage of Copy.glsl, which supplies vUv to the
        // fragment stage above. Another name, or a failed load, gives nullopt.
        auto s = ShaderSource::load(test::shaderDir() + "/Copy.glsl");
        return name == "FullScreen.glslh" && s ? std::optional<std::string>(s->vertex) : std::nullopt;
      });
  ASSERT_TRUE(source);
  auto invert = ShaderProgram::compile(*source, context->api());
  ASSERT_TRUE(invert);
  // A lit box over a cleared background gives many different pixels.
  SceneLighting lighting;
  lighting.lights = {LightParams{LightType::Directional, {}, {0.3f, -0.5f, 1.0f}}};
  DrawItem b = item(box.get(), {0, 0, 0});
  b.world = glm::rotate(b.world, 0.6f, glm::vec3(1, 1, 0));
  const DrawItem items[] = {b};
  view.clearColour = {0.2f, 0.3f, 0.4f, 1.0f};
  renderer->render(view, lighting, items);
  const PixelImage before = context->readPixels();
  // Two null pointers make the screen both source and destination, so _MainTex has to hold the
  // frame as it was before the pass began writing.
  renderer->blit(nullptr, nullptr, invert.get());
  const PixelImage after = context->readPixels();
  int unchanged = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const glm::u8vec4 a = before.at(x, y), c = after.at(x, y);
      const glm::u8vec4 inverted(255 - a.x, 255 - a.y, 255 - a.z, 255);
      // Counts pixels that miss the inverse, not just those left as they were. One level is
      // allowed for rounding: 51 should become 204, and 203 or 205 also pass.
      if (colourDistance(c, inverted) > 1) ++unchanged;
    }
  }
  EXPECT_EQ(unchanged, 0);
}

TEST_F(GlRendererTest, PassPropertiesReachUniformsByName) {
  // The output is right only if the float, the vector and the texture all arrive. _MainTex is
  // multiplied by 0.0, so the source picture adds nothing to it.
  auto source = ShaderSource::parse(
      "#shader vertex\n#include \"FullScreen.glslh\"\n#shader fragment\nin vec2 vUv;\nuniform sampler2D _MainTex;\n"
      "uniform sampler2D _SecondaryTex;\nuniform float _Intensity;\nuniform vec4 _Tint;\nout vec4 fragColor;\n"
      "void main() { fragColor = texture(_MainTex, vUv) * 0.0 + _Tint * _Intensity + texture(_SecondaryTex, vUv); }\n",
      "Props.glsl", [](std::string_view) -> std::optional<std::string> {
        auto s = ShaderSource::load(test::shaderDir() + "/Copy.glsl");
        return s ? std::optional<std::string>(s->vertex) : std::nullopt;
      });
  ASSERT_TRUE(source);
  auto program = ShaderProgram::compile(*source, context->api());
  ASSERT_TRUE(program);
  auto blue = GlTexture::fromImage(PixelImage(2, 2, {0, 0, 255, 255}));
  ASSERT_TRUE(blue);
  ShaderProperties props;
  props.setFloat("_Intensity", 0.5f);
  props.setVector("_Tint", {1.0f, 0.0f, 0.0f, 1.0f});
  props.setTexture("_SecondaryTex", blue.get());
  // A property the program does not declare must not disturb the others.
  props.setFloat("_NotInTheShader", 3.0f);
  RenderTargetSettings settings;
  settings.width = 8;
  settings.height = 8;
  auto target = GlRenderTarget::create(settings);
  renderer->blit(nullptr, target.get(), program.get(), props);
  // Red is 1.0 * 0.5, stored as 128, and blue comes from the secondary texture. Alpha sums to 1.5,
  // but colourDistance ignores it.
  EXPECT_EQ(colourDistance(target->readPixels().at(4, 4), {128, 0, 255, 255}), 0);
}

// The list gives the nearer, green quad first, so the renderer has to sort to put the red one down
// before it. Blending in list order would swap the results, to about 128 red and 64 green.
TEST_F(GlRendererTest, TransparentItemsBlendFurthestFirstWhateverTheListOrder) {
  DrawItem nearGreen = item(quad.get(), {0, 0, -1}, {0, 1, 0, 0.5f}, true);
  DrawItem farRed = item(quad.get(), {0, 0, 0}, {1, 0, 0, 0.5f}, true);
  farRed.world = glm::scale(farRed.world, glm::vec3(2.0f));
  nearGreen.material.transparent = farRed.material.transparent = true;
  const DrawItem items[] = {nearGreen, farRed};
  renderer->render(view, {}, items);
  const glm::u8vec4 c = centre();
  // Red at half over black, then green at half over that.
  EXPECT_NEAR(c.x, 64, 2);
  EXPECT_NEAR(c.y, 128, 2);
}

// Five items go in: two are drawn, two are culled, and the one without a mesh counts as neither.
TEST_F(GlRendererTest, ItemsOutsideTheViewAreCulledAndDrawCallsCounted) {
  const DrawItem items[] = {
      item(box.get(), {0, 0, 0}),    // in view
      item(box.get(), {0, 0, -10}),  // behind the camera
      item(box.get(), {50, 0, 0}),   // far to the side
      item(quad.get(), {0.5f, 0, 1}),
      DrawItem{},  // no mesh: skipped
  };
  renderer->resetStats();
  renderer->render(view, {}, items);
  EXPECT_EQ(renderer->stats().drawCalls, 2);
  EXPECT_EQ(renderer->stats().culled, 2);
}

// The shapes are unlit white on black, so a black centre means a hole, or a front face culled
// because it is wound the wrong way.
TEST_F(GlRendererTest, EveryPrimitiveIsSeenFromOutsideWithBackFacesCulled) {
  const MeshData shapes[] = {Primitives::box(), Primitives::sphere(), Primitives::capsule(0.5f, 1.0f),
                             Primitives::cylinder(0.5f, 1.0f)};
  // The 0.01 keeps the view from above off the exact vertical, where a Y-up lookAt has no defined
  // sideways axis. The offset in the loop over flat shapes does the same for the plane.
  const glm::vec3 eyes[] = {{0, 0, -3}, {3, 0, 0}, {0, 3, 0.01f}, {-2, -2, 2}};
  for (const MeshData& shape : shapes) {
    auto mesh = GlMesh::create(shape);
    for (const glm::vec3& eye : eyes) {
      view.view = ViewParams::lookAt(eye, {0, 0, 0});
      const DrawItem items[] = {item(mesh.get(), {0, 0, 0}, glm::vec4(1.0f), true)};
      renderer->render(view, {}, items);
      ASSERT_EQ(centre(), glm::u8vec4(255, 255, 255, 255)) << "eye " << eye.x << "," << eye.y << "," << eye.z;
    }
  }
  // The flat shapes show their front to a camera on their normal's side only.
  auto plane = GlMesh::create(Primitives::plane({2, 2}, 2));
  const std::pair<const GlMesh*, glm::vec3> flats[] = {{quad.get(), {0, 0, -1}}, {plane.get(), {0, 1, 0}}};
  for (auto [mesh, normal] : flats) {
    for (float side : {1.0f, -1.0f}) {
      view.view = ViewParams::lookAt(normal * 3.0f * side + glm::vec3(0.01f, 0, 0.01f), {0, 0, 0});
      const DrawItem items[] = {item(mesh, {0, 0, 0}, glm::vec4(1.0f), true)};
      renderer->render(view, {}, items);
      // White is 3 * 255 = 765; from behind, the face is culled and the black clear colour shows.
      EXPECT_EQ(brightness(centre()), side > 0 ? 765 : 0);
    }
  }
}

TEST_F(GlRendererTest, BillboardsFaceTheCameraAndBlend) {
  view.view = ViewParams::lookAt({3, 1, -2}, {0, 0, 0});
  // Billboards are drawn over what the screen already holds, so a render with no items clears it
  // to black before each batch.
  renderer->render(view, {}, {});
  BillboardBatch batch;
  batch.blend = BlendMode::Additive;
  // Two half-red billboards in one place add up to full red. Under alpha blending the second, with
  // alpha 1, would replace the first and leave about 128.
  batch.billboards = {{{0, 0, 0}, {0.5f, 0, 0, 1}, 0.5f, 0.0f}, {{0, 0, 0}, {0.5f, 0, 0, 1}, 0.5f, 45.0f}};
  renderer->drawBillboards(view, batch);
  const PixelImage frame = context->readPixels();
  EXPECT_NEAR(frame.at(kWidth / 2, kHeight / 2).x, 255, 2);
  EXPECT_EQ(brightness(frame.at(2, 2)), 0);

  batch.blend = BlendMode::Alpha;
  batch.billboards = {{{0, 0, 0}, {0, 0, 1, 0.5f}, 0.5f, 0.0f}};
  renderer->render(view, {}, {});
  renderer->drawBillboards(view, batch);
  EXPECT_NEAR(centre().z, 128, 2);
}

TEST_F(GlRendererTest, MultisamplingSoftensEdgesWhenAsked) {
  // Counts partly covered pixels. White on black with one sample per pixel gives 0 or 255 and
  // nothing between, while four samples also allow about 64, 128 and 191. The turn makes the edges
  // cut across pixel rows and columns.
  auto edgeShades = [&] {
    DrawItem tilted = item(quad.get(), {0, 0, 0}, glm::vec4(1.0f), true);
    tilted.world = glm::rotate(tilted.world, 0.4f, glm::vec3(0, 0, 1));
    const DrawItem items[] = {tilted};
    renderer->render(view, {}, items);
    const PixelImage frame = context->readPixels();
    int between = 0;
    // Steps over four bytes per pixel to read red alone; the quad is white, so green and blue
    // would say the same.
    for (size_t i = 0; i < frame.pixels.size(); i += 4) {
      if (frame.pixels[i] > 20 && frame.pixels[i] < 235) ++between;
    }
    return between;
  };
  EXPECT_EQ(edgeShades(), 0);
  ASSERT_TRUE(context->setMsaaSamples(4));
  EXPECT_GT(edgeShades(), 10);
}

TEST_F(GlRendererTest, PngTexturesKeepTheirOrientationAndScreenshotsRoundTrip) {
  // Top-left red, top-right green, bottom-left blue, bottom-right white.
  PixelImage picture(2, 2);
  picture.set(0, 0, {255, 0, 0, 255});
  picture.set(1, 0, {0, 255, 0, 255});
  picture.set(0, 1, {0, 0, 255, 255});
  picture.set(1, 1, {255, 255, 255, 255});
  const test::TempDir dir("ah-gl");
  const std::string png = (dir / "orientation.png").string();
  ASSERT_TRUE(picture.writePng(png));
  TextureSettings nearest;
  // Linear filtering or mipmaps would mix the four texels, and the checks below need their exact
  // colours.
  nearest.filter = TextureFilter::Nearest;
  nearest.mipmaps = false;
  auto texture = GlTexture::load(png, nearest);
  ASSERT_TRUE(texture);
  DrawItem screen = item(quad.get(), {0, 0, 0}, glm::vec4(1.0f), true);
  screen.material.texture = texture.get();
  screen.world = glm::scale(screen.world, glm::vec3(2.0f));
  const DrawItem items[] = {screen};
  renderer->render(view, {}, items);
  const PixelImage frame = context->readPixels();
  // The quad reaches over 25 pixels from the centre each way, so 10 pixels off lands well inside
  // each quarter. Rows count from the top, so cy - d is in the upper half.
  const int cx = kWidth / 2, cy = kHeight / 2, d = 10;
  EXPECT_EQ(frame.at(cx - d, cy - d), glm::u8vec4(255, 0, 0, 255));
  EXPECT_EQ(frame.at(cx + d, cy - d), glm::u8vec4(0, 255, 0, 255));
  EXPECT_EQ(frame.at(cx - d, cy + d), glm::u8vec4(0, 0, 255, 255));
  EXPECT_EQ(frame.at(cx + d, cy + d), glm::u8vec4(255, 255, 255, 255));

  const std::string shot = (dir / "screenshot.png").string();
  ASSERT_TRUE(frame.writePng(shot));
  auto back = PixelImage::load(shot);
  ASSERT_TRUE(back);
  // PNG is lossless, so every byte has to come back, alpha included.
  EXPECT_EQ(back->pixels, frame.pixels);
}

TEST_F(GlRendererTest, MissingFilesAreReportedByName) {
  LogCapture capture;
  EXPECT_FALSE(GlTexture::load("/nonexistent/wall.png"));
  EXPECT_FALSE(renderer->shader("NoSuchShader"));
  // The repeat is deliberate: a failure that was not remembered would log again and bring the
  // count to 3.
  EXPECT_FALSE(renderer->shader("NoSuchShader"));
  int mentions = 0;
  for (const auto& e : Log::entries()) {
    if (e.message.find("/nonexistent/wall.png") != std::string::npos) ++mentions;
    if (e.message.find("NoSuchShader.glsl") != std::string::npos) ++mentions;
  }
  // The missing shader is reported once, not on every lookup.
  EXPECT_EQ(mentions, 2);
}

}  // namespace
}  // namespace ah
