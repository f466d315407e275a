/*
 * Draws small scenes through the render model and the GL backend and checks the pixels that reach
 * the screen. A test places cameras and shapes, calls frame() to run the world once and read the
 * picture with its top row first, then compares colours within a tolerance. Where the picture
 * cannot tell, the backend's frame statistics, its texture count or the log are checked instead.
 * The fixture builds a new world and backend for each test, so quality, fog and batching settings
 * do not carry over. Unless told otherwise, cameras stand at z = -5 and face +z.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/Light.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"
#include "tests/engine/render/GlModelFixture.h"

namespace ah {
namespace {

// Inverts the picture through a content shader: every pixel must change.
class GlBackendTestPass : public Behaviour {
  AH_COMPONENT(GlBackendTestPass, Behaviour)
 public:
  // With no material the pass is a plain copy, which the anti-aliasing test relies on; with the
  // TestInvert shader it inverts.
  std::shared_ptr<Material> mat;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override { Graphics::blit(src, dst, mat.get()); }
};

using test::brightness;
using test::colourDistance;

// Leaves withUi() false, so the backend goes straight to the render system and no UI is drawn over
// the pictures.
class GlRenderBackendTest : public test::GlModelTest {};

TEST_F(GlRenderBackendTest, SolidClearFillsTheScreenAndAViewportRectOnlyItsPart) {
  makeCamera("Main Camera", Color(0.2f, 0.4f, 0.6f));
  PixelImage shot = frame();
  ASSERT_EQ(shot.width, kW);
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {kW / 2, kH / 2}}) {
    // The colour must arrive without any gamma change: 0.2, 0.4 and 0.6 times 255 are 51, 102 and
    // 153.
    EXPECT_LE(colourDistance(shot.at(x, y), {51, 102, 153, 255}), 2) << x << "," << y;
  }
  // A second camera over the left half only, drawn later by depth.
  Camera& left = makeCamera("Left", Color(1, 0, 0));
  // Half of 128 columns: this camera owns columns 0 to 63, so the checks at columns 10 and 118
  // fall on either side of its edge.
  left.rect = {0, 0, 0.5f, 1};
  left.depth = 1;
  shot = frame();
  EXPECT_LE(colourDistance(shot.at(10, kH / 2), {255, 0, 0, 255}), 2);
  EXPECT_LE(colourDistance(shot.at(kW - 10, kH / 2), {51, 102, 153, 255}), 2);
  // A depth-only camera on top keeps both colours and adds its own scene.
  Camera& overlay = makeCamera("Overlay", Color(0, 1, 0));
  // The green background given above must not appear, because this mode clears depth and leaves
  // colour alone. A full clear would turn both side pixels green.
  overlay.clearFlags = CameraClearFlags::DepthOnly;
  overlay.depth = 2;
  makeShape("dot", "primitive:quad", "Unlit", Color::white(), {0, 0, 0}, Vec3(0.5f));
  shot = frame();
  EXPECT_LE(colourDistance(shot.at(10, kH / 2), {255, 0, 0, 255}), 2);
  EXPECT_LE(colourDistance(shot.at(kW - 10, kH / 2), {51, 102, 153, 255}), 2);
  // Column 66, just right of the left camera's edge at 64.
  EXPECT_LE(colourDistance(shot.at(kW / 2 + 2, kH / 2), {255, 255, 255, 255}), 2);
}

TEST_F(GlRenderBackendTest, FogTurnsFarSurfacesToTheFogColour) {
  makeCamera("Main Camera", Color::black());
  // Left: a white wall 2 m away; right: one 40 m away, past the fog's end.
  makeShape("near", "primitive:quad", "Unlit", Color::white(), {-1.2f, 0, -3}, Vec3(2.4f, 4, 1));
  // The camera is at z = -5, so z = 35 is 40 units away, twice the fog's end. The near wall's
  // right edge is at x = 0, which leaves the right half of the picture to this one.
  makeShape("far", "primitive:quad", "Unlit", Color::white(), {20, 0, 35}, Vec3(48, 80, 1));
  render().fog.enabled = true;
  render().fog.mode = FogKind::Linear;
  render().fog.color = Color(0.8f, 0.1f, 0.1f);
  render().fog.start = 0;
  render().fog.end = 20;
  const PixelImage shot = frame();
  const glm::u8vec4 fogColour{204, 26, 26, 255};
  EXPECT_LE(colourDistance(shot.at(kW - 8, kH / 2), fogColour), 6) << "far wall";
  EXPECT_GT(colourDistance(shot.at(8, kH / 2), fogColour), 100) << "near wall";
  // At about 2 of 20 units the fog takes roughly a tenth: green is near 0.9 * 255 + 0.1 * 26, or
  // 232.
  EXPECT_GT(shot.at(8, kH / 2).y, 180) << "the near wall is still mostly white";
}

TEST_F(GlRenderBackendTest, ALitFaceIsBrighterThanAnUnlitOne) {
  makeCamera("Main Camera", Color::black());
  render().ambientLight = Color(0.05f, 0.05f, 0.05f);
  makeShape("left", "primitive:box", "Lit", Color::white(), {-1.5f, 0, 0});
  makeShape("right", "primitive:box", "Lit", Color::white(), {1.5f, 0, 0});
  GameObject& lamp = world->make("lamp");
  lamp.transform().setPosition({-1.5f, 0, -1.5f});
  Light& light = lamp.addComponent<Light>();
  light.type = LightKind::Point;
  // The lamp is 1.5 units from the left box's centre but about 3.35 from the right one's (3
  // across, 1.5 deep), so the range of 2.5 separates the two.
  light.range = 2.5f;
  light.intensity = 2.0f;
  const PixelImage shot = frame();
  // Columns 40 and 88 mirror each other about the centre, so the two samples differ in light and
  // not in viewing angle.
  const int lit = brightness(shot.at(kW / 2 - 24, kH / 2));
  const int dark = brightness(shot.at(kW / 2 + 24, kH / 2));
  EXPECT_GT(lit, dark + 100) << lit << " vs " << dark;
  EXPECT_GT(dark, 0) << "ambient light still shows the unlit face";
}

TEST_F(GlRenderBackendTest, ACameraIntoARenderTextureShowsOnAScreenInTheWorld) {
  auto rt = RenderTexture::create(32, 32, 16);
  // Placed 50 units up, away from the monitor, so its picture is nothing but its green background.
  Camera& cctv = makeCamera("cctv", Color(0, 1, 0), {0, 50, 0});
  cctv.targetTexture = rt;
  // Lower depths draw first, so the texture is filled before the main camera samples it in the
  // same frame.
  cctv.depth = -1;
  makeCamera("Main Camera", Color::black());
  MeshRenderer& monitor = makeShape("monitor", "primitive:quad", "Unlit", Color::white(), {0, 0, 0}, Vec3(2));
  monitor.material()->setMainTexture(Texture::fromRenderTexture(rt));
  const PixelImage shot = frame();
  EXPECT_LE(colourDistance(shot.at(kW / 2, kH / 2), {0, 255, 0, 255}), 3) << "the monitor shows the camera's green";
  EXPECT_LE(colourDistance(shot.at(2, 2), {0, 0, 0, 255}), 3) << "around it the main camera's black";
  std::vector<uint8_t> rgba;
  // Passing a texture reads that target; frame() passes null to read the screen. The texture is
  // one flat colour, so the first pixel can stand for all of it whatever the row order.
  ASSERT_TRUE(backend->readPixels(rt.get(), rgba));
  ASSERT_EQ(rgba.size(), 32u * 32u * 4u);
  EXPECT_EQ(rgba[1], 255) << "the texture itself holds the camera's picture";
  EXPECT_EQ(rgba[0], 0);

  // Content can name the texture: the scene's camera and material meet in it.
  writeContent("rendertextures/cctv.json", R"({"width": 16, "height": 16})");
  std::string error;
  auto named = Texture::loadAsset("rendertextures/cctv", error);
  ASSERT_TRUE(named) << error;
  // Both loads must yield the same object and not two textures of equal size; otherwise a camera
  // would draw into one while the material showed the other.
  EXPECT_EQ(named->renderTexture(), RenderTexture::loadAsset("rendertextures/cctv", error));
}

TEST_F(GlRenderBackendTest, AFullScreenPassChangesEveryPixel) {
  // The file has to exist before Material::create looks the shader up by name. _Amount blends from
  // a plain copy at 0 to a full inversion at 1.
  writeContent("shaders/TestInvert.glsl", R"(
#shader vertex
#include "FullScreen.glslh"
#shader fragment
in vec2 vUv;
uniform sampler2D _MainTex;
uniform float _Amount;
out vec4 fragColor;
void main() { vec4 c = texture(_MainTex, vUv); fragColor = vec4(mix(c.rgb, 1.0 - c.rgb, _Amount), 1.0); }
)");
  Camera& cam = makeCamera("Main Camera", Color(0.2f, 0.4f, 0.6f));
  makeShape("box", "primitive:box", "Unlit", Color(1, 0.5f, 0), {0, 0, 0});
  // Taken before the pass is added, so it is the reference for the inverted picture.
  const PixelImage plain = frame();
  auto& pass = cam.gameObject().addComponent<GlBackendTestPass>();
  pass.mat = Material::create("TestInvert");
  ASSERT_TRUE(pass.mat);
  pass.mat->setFloat("_Amount", 1.0f);
  const PixelImage inverted = frame();
  ASSERT_EQ(inverted.pixels.size(), plain.pixels.size());
  int wrong = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const glm::u8vec4 a = plain.at(x, y), b = inverted.at(x, y);
      // The background's 51, 102, 153 should become 204, 153, 102. Alpha stays 255 because the
      // shader writes 1.0.
      const glm::u8vec4 want(255 - a.x, 255 - a.y, 255 - a.z, 255);
      if (colourDistance(b, want) > 3) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(backend->lastFrameStats().passes, 1);
}

// A camera whose pass only copies must look like the same camera without it, multisampling
// and resolution scale included; the targets it needs are made once, not every frame.
TEST_F(GlRenderBackendTest, ACameraWithAPassKeepsItsAntiAliasing) {
  Camera& cam = makeCamera("Main Camera", Color::black());
  // A white square turned 30 degrees: long slanted edges against black.
  makeShape("card", "primitive:quad", "Unlit", Color::white(), {0, 0, 0}, Vec3(2.5f))
      .transform()
      .setEulerAngles({0, 0, 30});
  auto& pass = cam.gameObject().addComponent<GlBackendTestPass>();  // no material: a plain copy
  // Counts pixels whose red is between 17 and 238. The scene is pure white on pure black, so such
  // a grey can only come from blending at an edge.
  auto softPixels = [](const PixelImage& image) {
    int n = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) n += image.at(x, y).x > 16 && image.at(x, y).x < 239;
    }
    return n;
  };
  struct Case {
    const char* name;
    int level;
    int antiAliasing;  // -1: the level's own
    bool soft;         // at full size only: a scaled picture is soft from its stretch anyway
  } cases[] = {
      {"high, 4x", 2, -1, true},
      {"high, multisampling off", 2, 0, false},
      {"medium, 2x at three quarters", 1, -1, true},
      {"low, half size", 0, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The level is set first and the override after it, so a case with -1 runs with whatever
    // sampling its level brings.
    render().setQualityLevel(c.level, true);
    if (c.antiAliasing >= 0) render().setAntiAliasing(c.antiAliasing);
    pass.setEnabled(false);
    // The first frame after a change of settings is thrown away, since render targets may be made
    // in it. The second is the steady one, and with the pass enabled it must make none.
    frame();
    const PixelImage plain = frame();
    pass.setEnabled(true);
    frame();
    const PixelImage passed = frame();
    ASSERT_EQ(backend->lastFrameStats().passes, 1);
    EXPECT_EQ(backend->lastFrameStats().targetsMade, 0) << "a steady frame reuses its targets";
    ASSERT_EQ(passed.pixels.size(), plain.pixels.size());
    int differing = 0;
    for (int y = 0; y < kH; ++y) {
      // Each comparison adds 0 or 1, so this is a count of pixels.
      for (int x = 0; x < kW; ++x) differing += colourDistance(plain.at(x, y), passed.at(x, y)) > 2;
    }
    EXPECT_EQ(differing, 0);
    if (c.level == 2) {
      if (c.soft) {
        EXPECT_GT(softPixels(passed), 40) << "the edges are blended";
      } else {
        EXPECT_EQ(softPixels(passed), 0) << "without multisampling every pixel is black or white";
      }
    }
  }
}

TEST_F(GlRenderBackendTest, ParticlesDrawAsBillboardsAndLowQualityStillCoversTheScreen) {
  makeCamera("Main Camera", Color::black());
  GameObject& o = world->make("sparks");
  ParticleEmitter& e = o.addComponent<ParticleEmitter>();
  // With emission off, burst(1) leaves exactly one particle. Zero speed keeps it in front of the
  // camera, and its lifetime of 100 outlasts both frames.
  e.emission = false;
  e.startSpeed = 0;
  e.startSize = 3;
  e.lifetime = 100;
  e.startColor = Color(1, 1, 0);
  e.burst(1);
  PixelImage shot = frame();
  EXPECT_LE(colourDistance(shot.at(kW / 2, kH / 2), {255, 255, 0, 255}), 40);

  // Half resolution is stretched back over the whole screen.
  render().setQualityLevel(0, true);
  shot = frame();
  EXPECT_LE(colourDistance(shot.at(kW / 2, kH / 2), {255, 255, 0, 255}), 40);
  EXPECT_EQ(shot.width, kW);
}

TEST_F(GlRenderBackendTest, UnknownMeshesAreReportedOnceAndDrawNothing) {
  makeCamera("Main Camera", Color::black());
  GameObject& o = world->make("ghost");
  MeshRenderer& r = o.addComponent<MeshRenderer>();
  // Only a name and bounds, with no vertices. The bounds surround the origin, in the camera's
  // view, so the object is not culled before the backend meets the mesh it does not know.
  r.mesh = Mesh::create("made-by-code", BoundingBox{Vec3(-1), Vec3(1)});
  frame();
  // A second frame meets the same unknown mesh again; without a memory of what was reported, the
  // log would hold two entries.
  frame();
  int reports = 0;
  for (const LogEntry& e : Log::entries()) reports += e.message.find("made-by-code") != std::string::npos;
  EXPECT_EQ(reports, 1);
  // Handing the data over makes it draw.
  MeshData box = Primitives::box();
  // Supplying data after the failed frames must also lift the earlier verdict, so a mesh once
  // reported as unknown cannot stay that way for good.
  backend->setMeshData(*r.mesh, box);
  const PixelImage shot = frame();
  EXPECT_GT(brightness(shot.at(kW / 2, kH / 2)), 30);
}

TEST_F(GlRenderBackendTest, BatchedIdenticalObjectsLookAsIfDrawnOneByOne) {
  makeCamera("Main Camera", Color(0.1f, 0.1f, 0.1f), {8, 0, -5}).transform().setEulerAngles({20, 0, 0});
  render().ambientLight = Color(0.1f, 0.1f, 0.1f);
  auto shared = Material::create("Lit", "shared");
  shared->setColor(Color(0.9f, 0.6f, 0.3f));
  std::string error;
  auto box = Mesh::loadAsset("primitive:box", error);
  auto sphere = Mesh::loadAsset("primitive:sphere", error);
  // Six columns by four rows, the row coming from integer division. For i = 13, x is 1 + 5.5 = 6.5
  // and z is 2 * 1.2 + 1 = 3.4.
  for (int i = 0; i < 24; ++i) {
    GameObject& o = world->make("thing");
    // All inside one batching cell.
    o.transform().setPosition({static_cast<float>(i % 6) + 5.5f, -1.0f, static_cast<float>(i / 6) * 1.2f + 1.0f});
    o.transform().setEulerAngles({0, 25.0f * static_cast<float>(i), 10.0f});
    // Squashed ones too: their normals must still come out right.
    o.transform().setLocalScale({0.5f, i % 3 == 0 ? 0.25f : 0.5f, 0.5f});
    MeshRenderer& r = o.addComponent<MeshRenderer>();
    // Odd numbers are spheres and even ones boxes, twelve of each. All share one material, so the
    // mesh is the only thing that splits them into batches.
    r.mesh = i % 2 ? sphere : box;
    r.materials = {shared};
  }
  GameObject& lamp = world->make("lamp");
  lamp.transform().setPosition({7, 1, 0});
  Light& light = lamp.addComponent<Light>();
  light.range = 6;
  light.intensity = 2;
  // The camera's first frame goes through a trial pass (the model has not yet learnt its
  // components draw nothing); compare two ordinary frames.
  frame();
  const PixelImage batched = frame();
  const int batchedCalls = backend->lastFrameStats().drawCalls;
  // Nothing in the scene changes between the two pictures except this switch, so any difference in
  // pixels comes from batching.
  backend->renderer().setBatching(false);
  const PixelImage single = frame();
  const int singleCalls = backend->lastFrameStats().drawCalls;
  EXPECT_EQ(singleCalls, 24);
  EXPECT_EQ(batchedCalls, 2) << "one batch for the boxes, one for the spheres";
  int differing = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) differing += colourDistance(batched.at(x, y), single.at(x, y)) > 3;
  }
  EXPECT_EQ(differing, 0);
}

// Each scene load makes its textures anew; the GPU copies of the old ones must go, or a game
// cycling through scenes grows without end.
TEST_F(GlRenderBackendTest, TexturesNoLongerDrawnAreLetGo) {
  makeCamera("Main Camera", Color::black());
  for (int load = 0; load < 3; ++load) {
    MeshRenderer& r = makeShape("crate", "primitive:box", "Lit", Color::white(), {0, 0, 0});
    // Four RGBA pixels, 16 bytes of 200. Each load makes a new texture under the same name, so the
    // backend cannot pass by reusing the previous copy.
    r.materials[0]->setMainTexture(Texture::fromPixels("crate", 2, 2, std::vector<uint8_t>(16, 200)));
    frame();
    // From the second load on, a count of 1 also proves that the previous load's copy has gone.
    EXPECT_EQ(backend->textureCount(), 1u) << "load " << load;
    (*world)->destroy(r.gameObject());
    // The backend may keep an undrawn texture for a while; 130 frames must be enough for it to let
    // go. The reference r is dead once its object is destroyed, so the next round makes a new one.
    world->frames(130);
  }
  EXPECT_EQ(backend->textureCount(), 0u);
}

// Materials are read once and kept by id; every kind of change must still reach the screen.
TEST_F(GlRenderBackendTest, AMaterialChangedBetweenFramesDrawsItsNewValues) {
  makeCamera("Main Camera", Color::black());
  render().ambientLight = Color::black();
  MeshRenderer& r = makeShape("wall", "primitive:quad", "Unlit", Color(1, 0, 0), {0, 0, 0}, Vec3(20, 20, 1));
  Material& m = *r.materials[0];
  // Builds a 2 by 2 image of one colour. The bytes start at 255 and only the first three of each
  // four are overwritten, so alpha stays opaque.
  auto pixelsOf = [](uint8_t red, uint8_t green, uint8_t blue) {
    std::vector<uint8_t> p(16, 255);
    for (size_t i = 0; i < p.size(); i += 4) {
      p[i] = red;
      p[i + 1] = green;
      p[i + 2] = blue;
    }
    return p;
  };
  auto texture = Texture::fromPixels("tile", 2, 2, pixelsOf(0, 0, 255));
  struct Step {
    const char* change;
    std::function<void()> apply;
    glm::u8vec4 expected;
  };
  // The steps build on each other, so their order matters. Setting the texture also turns the
  // colour white, because the two multiply: the green left by the step before would make a blue
  // texture black. Setting pixels changes the same texture object in place, so noticing a new
  // pointer is not enough. The last step expects black because ambient light is black and the
  // scene has no lamp.
  const Step steps[] = {
      {"first frame", [] {}, {255, 0, 0, 255}},
      {"colour", [&] { m.setColor(Color(0, 1, 0)); }, {0, 255, 0, 255}},
      {"texture set", [&] { m.setColor(Color::white()); m.setMainTexture(texture); }, {0, 0, 255, 255}},
      {"texture pixels", [&] { texture->setPixels(2, 2, pixelsOf(255, 255, 0)); }, {255, 255, 0, 255}},
      {"texture removed", [&] { m.setMainTexture(nullptr); }, {255, 255, 255, 255}},
      {"shader (lit, no light)", [&] { m.setShader("Lit"); }, {0, 0, 0, 255}},
  };
  for (const Step& step : steps) {
    step.apply();
    // A frame is drawn after every step, so the backend has already stored the old values when the
    // next change comes.
    const PixelImage shot = frame();
    EXPECT_LE(colourDistance(shot.at(kW / 2, kH / 2), step.expected), 16) << step.change;
  }
}

}  // namespace
}  // namespace ah

