/*
 * Drives a whole test world through frames and inspects the command list the render system built,
 * along with the counters of the null backend, so no picture is needed. The tests cover camera
 * order and culling, image passes and blits, pooled textures, scene render settings, quality
 * levels and particles. The usual course is to build objects, call w.frame() and then read
 * frame(), which holds the commands of the last rendered frame. Quality, screen size and the
 * texture pool are reached through static calls, so some tests set them back or measure from a
 * starting value.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "tests/engine/render/RenderTestUtil.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

// Labels in the order the passes ran. It is global because separate components write to it, so it
// has to be cleared before each frame whose order is checked.
std::vector<std::string> gPassLog;

// A full-screen pass that copies through its material and notes what it was given.
class RenderTestPass : public Behaviour {
  AH_COMPONENT(RenderTestPass, Behaviour)
 public:
  std::string label;
  std::shared_ptr<Material> mat = Material::create("Unlit", "pass");
  // Addresses from the latest call, kept for identity checks; the component does not own these
  // textures.
  RenderTexture* seenSrc = nullptr;
  RenderTexture* seenDst = nullptr;
  void onRenderImage(RenderTexture& src, RenderTexture& dst) override {
    gPassLog.push_back(label);
    seenSrc = &src;
    seenDst = &dst;
    // A pass has to fill dst itself: what it leaves out does not reach the next pass or the
    // screen.
    Graphics::blit(src, dst, mat.get());
  }
};
// Only the label is reflected; the material and the noted textures are left out.
AH_REFLECT(RenderTestPass) { t.field(AH_FIELD(label)); }

// Sits on the camera object without drawing anything.
class RenderTestBystander : public Behaviour {
  AH_COMPONENT(RenderTestBystander, Behaviour)
};

std::shared_ptr<Mesh> boxMesh() {
  std::string error;
  return Mesh::loadAsset("primitive:box", error);
}

// Gives each box a Lit material of its own, named after the object, so changing one box's material
// leaves the others alone. The returned renderer belongs to the world.
MeshRenderer& addBox(test::TestWorld& w, const std::string& name, const Vec3& at) {
  GameObject& o = w.make(name);
  o.transform().setPosition(at);
  MeshRenderer& r = o.addComponent<MeshRenderer>();
  r.mesh = boxMesh();
  r.materials = {Material::create("Lit", name)};
  return r;
}

class RenderSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { gPassLog.clear(); }
  RenderSystem& rs() { return w->system<RenderSystem>(); }
  // Meaningful once w.frame() has run; it is fetched anew on each call, so it follows the latest
  // frame.
  const FrameCommands& frame() { return rs().lastFrame(); }
  test::TestWorld w;
};

TEST_F(RenderSystemTest, CamerasDrawInDepthOrderAndMainIsTheTaggedEnabledOne) {
  // Created in neither rising nor falling depth, so the order of creation cannot pass for the
  // sorted one.
  const std::pair<const char*, float> specs[] = {{"ui", 5.0f}, {"world", -1.0f}, {"weapon", 2.0f}};
  for (auto [name, depth] : specs) w.make(name).addComponent<Camera>().depth = depth;
  w.frame();
  std::vector<std::string> order;
  for (const CameraCommands& c : frame().cameras) order.push_back(c.name);
  EXPECT_EQ(order, (std::vector<std::string>{"world", "weapon", "ui"}));
  ASSERT_EQ(Camera::allCameras().size(), 3u);
  EXPECT_EQ(Camera::allCameras().front()->gameObject().name(), "world");

  // No camera carries the MainCamera tag yet, and an untagged one is not taken as a substitute.
  EXPECT_EQ(Camera::main(), nullptr);
  GameObject* weapon = w->find("weapon");
  weapon->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), weapon->getComponent<Camera>());
  weapon->getComponent<Camera>()->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
  weapon->getComponent<Camera>()->setEnabled(true);
  // The component is enabled again here, so it is the inactive object alone that rules the camera
  // out.
  weapon->setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderSystemTest, DisabledCameraDrawsNothingAndCullingDropsWhatIsBehind) {
  Camera& cam = w.make("cam").addComponent<Camera>();
  addBox(w, "ahead", {0, 0, 5});
  addBox(w, "behind", {0, 0, -5});
  addBox(w, "farLeft", {-50, 0, 5});
  // A unit box centred at 1000.4 spans 999.9 to 1000.9, so a test of the centre alone would
  // wrongly drop it.
  addBox(w, "edge", {0, 0, 1000.4f});  // straddles the far plane: kept
  w.frame();
  ASSERT_EQ(frame().cameras.size(), 1u);
  std::vector<std::string> drawn;
  for (const DrawCommand& d : frame().cameras[0].draws) drawn.push_back(d.renderer->gameObject().name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"ahead", "edge"}));  // near to far
  EXPECT_EQ(frame().cameras[0].culled, 2);
  // Matrices are stored by column, so column 3 holds the translation.
  EXPECT_EQ(frame().cameras[0].draws[0].world[3], Vec4(0, 0, 5, 1));

  // A layer left out of the culling mask is not drawn either.
  w->find("ahead")->setLayer(8);
  // Clears bit 8 alone and keeps all other layers, which leaves "edge" as the single draw.
  cam.cullingMask = ~(1 << 8);
  w.frame();
  EXPECT_EQ(frame().cameras[0].draws.size(), 1u);

  NullRenderBackend* nb = rs().nullBackend();
  ASSERT_TRUE(nb);
  // The backend's counters add up over frames, so an unchanged total means the next frame drew
  // nothing.
  const uint64_t drawsBefore = nb->counters().drawItems;
  cam.setEnabled(false);
  w.frame();
  EXPECT_TRUE(frame().cameras.empty());
  EXPECT_EQ(nb->counters().drawItems, drawsBefore);
  // Three frames ran in this test; the last one had no camera but was still counted and presented.
  EXPECT_EQ(nb->counters().frames, 3u);
  EXPECT_EQ(nb->counters().presents, 3u);
}

TEST_F(RenderSystemTest, TransparentDrawsFollowOpaqueFarthestFirst) {
  w.make("cam").addComponent<Camera>();
  // The wall is the farthest of the three, so sorting by distance alone, near to far, would put it
  // last. It must come first because it is opaque, and the glass follows from 9 to 3 so that
  // nearer panes blend over farther ones.
  for (auto [name, z] : {std::pair{"glassNear", 3.0f}, std::pair{"glassFar", 9.0f}, std::pair{"wall", 12.0f}}) {
    MeshRenderer& r = addBox(w, name, {0, 0, z});
    if (std::string(name).starts_with("glass")) r.sharedMaterial()->setTransparent(true);
  }
  w.frame();
  std::vector<std::string> drawn;
  for (const DrawCommand& d : frame().cameras[0].draws) drawn.push_back(d.renderer->gameObject().name());
  EXPECT_EQ(drawn, (std::vector<std::string>{"wall", "glassFar", "glassNear"}));
}

// Checks the chain scene picture, first pass, intermediate picture, second pass, camera target.
// The disabled pass between the two must leave no gap in it.
TEST_F(RenderSystemTest, ImagePassesChainFromTheSceneToTheCameraTarget) {
  GameObject& o = w.make("cam");
  Camera& cam = o.addComponent<Camera>();
  o.addComponent<RenderTestBystander>();
  auto& first = o.addComponent<RenderTestPass>();
  first.label = "first";
  auto& off = o.addComponent<RenderTestPass>();
  off.label = "off";
  off.setEnabled(false);
  auto& second = o.addComponent<RenderTestPass>();
  second.label = "second";
  auto target = RenderTexture::create(320, 200);
  cam.targetTexture = target;

  // The first frame learns which components are passes; the second is the steady state.
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    gPassLog.clear();
    w.frame();
    EXPECT_EQ(gPassLog, (std::vector<std::string>{"first", "second"}));
    const CameraCommands& c = frame().cameras.at(0);
    ASSERT_EQ(c.passes.size(), 2u);
    EXPECT_EQ(c.output, target.get());
    EXPECT_NE(c.target, target.get());  // the scene goes to an intermediate picture
    EXPECT_EQ(c.passes[0].source, c.target);
    EXPECT_EQ(first.seenSrc, c.target);
    // The output of one pass is the very texture the next one reads.
    EXPECT_EQ(first.seenDst, second.seenSrc);
    EXPECT_NE(second.seenSrc, target.get());
    EXPECT_EQ(second.seenDst, target.get());
    // The intermediate pictures take the size of the camera's target, not that of the screen.
    EXPECT_EQ(second.seenSrc->width(), 320);
    EXPECT_EQ(c.passes[1].typeName, "RenderTestPass");
    // Each pass's blit is recorded under it, with its material.
    ASSERT_EQ(c.passes[1].blitCount, 1);
    // Blits of the whole frame sit in one list; a pass finds its own by firstBlit and blitCount.
    const BlitCommand& b = frame().blits.at(c.passes[1].firstBlit);
    EXPECT_EQ(b.source, second.seenSrc);
    EXPECT_EQ(b.destination, target.get());
    EXPECT_EQ(b.material, second.mat.get());
    // The index counts the passes that ran, so the second is 1 although a disabled one stands
    // before it.
    EXPECT_EQ(b.pass, 1);
  }
  EXPECT_EQ(frame().blits.size(), 2u);  // no copies left over once the bystanders are known

  // Without a target the last pass writes the screen, sized as the screen is now.
  cam.targetTexture.reset();
  Screen::setSize(640, 360);
  w.frame();
  EXPECT_TRUE(second.seenDst->isScreen());
  EXPECT_EQ(second.seenDst->width(), 640);
  // Puts the screen size back, since it outlives this test; the viewport numbers of the next test
  // rest on 1280 x 720.
  Screen::setSize(1280, 720);
}

// A blit issued before the frame is listed first and belongs to no camera, which is written as -1.
TEST_F(RenderSystemTest, BlitsOutsidePassesAndViewportsReachTheFrame) {
  Camera& cam = w.make("cam").addComponent<Camera>();
  cam.rect = {0.0f, 0.0f, 0.5f, 0.25f};  // the top-left corner of the screen
  auto a = RenderTexture::create(64, 64);
  auto b = RenderTexture::create(64, 64);
  Graphics::blit(*a, *b);  // from update-time code, before the frame renders
  w.frame();
  // The first frame also copies the scene through once while it learns the camera object has
  // no passes; that copy belongs to the camera.
  ASSERT_EQ(frame().blits.size(), 2u);
  EXPECT_EQ(frame().blits[0].source, a.get());
  EXPECT_EQ(frame().blits[0].camera, -1);
  EXPECT_EQ(frame().blits[0].material, nullptr);
  EXPECT_EQ(frame().blits[1].camera, 0);
  EXPECT_EQ(frame().blits[1].destination, frame().screen);
  // GL counts viewports from the bottom-left.
  EXPECT_EQ(frame().cameras[0].viewport, glm::ivec4(0, 540, 640, 180));
  w.frame();
  // The list starts afresh each frame: the update-time blit is not repeated, and the camera no
  // longer needs its copy.
  EXPECT_TRUE(frame().blits.empty());
}

TEST_F(RenderSystemTest, TemporaryTexturesAreReusedAndTrimmed) {
  RenderTexture::trimTemporaries(0);  // what earlier tests left idle
  // The pool outlives a test, so sizes are compared with this starting value rather than with
  // zero.
  const size_t before = RenderTexture::temporaryPoolSize();
  auto t1 = RenderTexture::getTemporary(128, 64);
  auto t2 = RenderTexture::getTemporary(128, 64);
  EXPECT_NE(t1, t2);  // both held
  RenderTexture::releaseTemporary(t1);
  // A released texture of the same size and format is handed out again instead of a new one being
  // made.
  EXPECT_EQ(RenderTexture::getTemporary(128, 64), t1);
  // Same size but another format, so it cannot stand in for the others. The pool now counts three
  // textures, held ones included.
  auto half = RenderTexture::getTemporary(128, 64, 0, RenderTextureFormat::ARGBHalf);
  EXPECT_NE(half, t1);
  EXPECT_EQ(RenderTexture::temporaryPoolSize(), before + 3);
  RenderTexture::releaseTemporary(t1);
  RenderTexture::releaseTemporary(t2);
  RenderTexture::releaseTemporary(half);
  // Each trim ages the idle textures by one. With a limit of 4 they survive four trims and are
  // dropped by the fifth.
  for (int i = 0; i < 4; ++i) RenderTexture::trimTemporaries(4);
  EXPECT_EQ(RenderTexture::temporaryPoolSize(), before + 3);  // idle, but not for long enough
  RenderTexture::trimTemporaries(4);
  EXPECT_EQ(RenderTexture::temporaryPoolSize(), before);
  // A texture made by create() was never pooled; releasing it brings a warning.
  RenderTexture::releaseTemporary(RenderTexture::create(4, 4));
  EXPECT_TRUE(test::logged("did not come from getTemporary", LogLevel::Warning));
}

TEST_F(RenderSystemTest, FogAndAmbientComeFromTheSceneAndChangeAtRunTime) {
  const char* scene = R"({"settings": {"render": {"fog": true, "fogColor": [0.1, 0.2, 0.3],
      "fogMode": "Linear", "fogStart": 2, "fogEnd": 40, "fogDensity": 0.05,
      "ambientLight": [0.4, 0.3, 0.2, 1]}},
    "objects": [{"name": "cam", "components": [{"type": "Camera"}]}]})";
  ASSERT_TRUE(w.loadSceneText(scene)) << w.lastError();
  EXPECT_TRUE(RenderSettings::fog());
  // The scene gives three numbers for the fog colour, and alpha is filled in as 1.
  EXPECT_EQ(RenderSettings::fogColor(), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(RenderSettings::fogMode(), FogKind::Linear);
  EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 2.0f);
  EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 40.0f);
  EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.05f);
  EXPECT_EQ(RenderSettings::ambientLight(), Color(0.4f, 0.3f, 0.2f, 1));

  // Writes made after loading must reach the next frame in place of the scene's own values.
  RenderSettings::setFogColor(Color(1, 0, 0, 1));
  RenderSettings::setAmbientLight(Color::black());
  w.frame();
  EXPECT_EQ(frame().fog.color, Color(1, 0, 0, 1));
  EXPECT_TRUE(frame().fog.enabled);
  EXPECT_EQ(frame().ambient, Color::black());

  // The next scene starts from its own block; bad values are reported and left at defaults.
  ASSERT_TRUE(w.loadSceneText(R"({"settings": {"render": {"fogMode": "Thick", "fogColor": 3}}, "objects": []})", "misty"));
  EXPECT_FALSE(RenderSettings::fog());
  EXPECT_EQ(RenderSettings::fogMode(), FogKind::ExponentialSquared);
  EXPECT_EQ(RenderSettings::ambientLight(), Color(0.2f, 0.2f, 0.2f, 1));
  EXPECT_TRUE(test::logged("scene \"misty\": settings/render/fogMode", LogLevel::Error));
  EXPECT_TRUE(test::logged("scene \"misty\": settings/render/fogColor", LogLevel::Error));
}

// The component's class takes the entry's "type" key, so the kind of light needs a name of its
// own; a copy must keep it too.
TEST_F(RenderSystemTest, LightKindComesFromTheSceneAndSurvivesACopy) {
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "torch", "components": [
      {"type": "Light", "lightType": "Spot", "spotAngle": 40}]}]})")) << w.lastError();
  GameObject* torch = w->find("torch");
  ASSERT_EQ(torch->getComponent<Light>()->type, LightKind::Spot);
  GameObject* copy = w->instantiate(*torch);
  // Asserted, because the lines below go through the pointer.
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getComponent<Light>()->type, LightKind::Spot);
  EXPECT_FLOAT_EQ(copy->getComponent<Light>()->spotAngle, 40.0f);
}

TEST_F(RenderSystemTest, QualityLevelsSwitchTheirSettings) {
  EXPECT_EQ(QualitySettings::levelCount(), 3);
  EXPECT_EQ(QualitySettings::qualityLevel(), 2);  // the build names none
  // The rows run in order and build on each other, since a cheap switch keeps the costly settings
  // of the row before. The second row thus still has 0 samples and scale 0.5 from level 0, and the
  // last keeps 4 samples and scale 1 from level 2. Shadows follow the level in either case.
  struct Case {
    int level;
    bool expensive;
    int antiAliasing;
    bool shadows;
    float scale;
  } cases[] = {
      {0, true, 0, false, 0.5f},
      {1, false, 0, true, 0.5f},  // anti-aliasing and resolution wait for an expensive switch
      {1, true, 2, true, 0.75f},
      {2, true, 4, true, 1.0f},
      {0, false, 4, false, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << (c.expensive ? " applying" : " cheap"));
    QualitySettings::setQualityLevel(c.level, c.expensive);
    EXPECT_EQ(QualitySettings::qualityLevel(), c.level);
    EXPECT_EQ(QualitySettings::antiAliasing(), c.antiAliasing);
    EXPECT_EQ(QualitySettings::shadows(), c.shadows);
    EXPECT_FLOAT_EQ(QualitySettings::resolutionScale(), c.scale);
  }
  EXPECT_STREQ(QualitySettings::levelName(1), "Medium");
  QualitySettings::setQualityLevel(7, true);
  // The unknown level is refused, so the 0 from the last row stays.
  EXPECT_EQ(QualitySettings::qualityLevel(), 0);
  EXPECT_TRUE(test::logged("quality level 7 does not exist", LogLevel::Warning));

  // Shadows off in the level turn the lights' shadows off in the frame.
  w.make("cam").addComponent<Camera>();
  Light& l = w.make("sun").addComponent<Light>();
  l.type = LightKind::Directional;
  l.shadows = true;
  w.frame();
  ASSERT_EQ(frame().lights.size(), 1u);
  // The light itself asks for shadows, but level 0 has them off; both must agree before the frame
  // carries them.
  EXPECT_FALSE(frame().lights[0].shadows);
  QualitySettings::setQualityLevel(2, true);
  w.frame();
  EXPECT_TRUE(frame().lights[0].shadows);
  EXPECT_EQ(frame().antiAliasing, 4);

  // Multisampling set on its own lasts until the next expensive switch; a count no driver
  // offers is refused.
  QualitySettings::setAntiAliasing(0);
  QualitySettings::setAntiAliasing(3);
  EXPECT_TRUE(test::logged("anti-aliasing of 3 samples", LogLevel::Warning));
  w.frame();
  EXPECT_EQ(frame().antiAliasing, 0);
  EXPECT_FLOAT_EQ(frame().resolutionScale, 1.0f);
  QualitySettings::setQualityLevel(2, true);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);
}

// The build can name the default quality by number or by level name. A name that matches no level
// is logged as an error and leaves the default of 2.
TEST_F(RenderSystemTest, BuildSettingsChooseTheDefaultQuality) {
  for (auto [value, expected] : {std::pair{nlohmann::json(0), 0}, std::pair{nlohmann::json("Medium"), 1},
                                 std::pair{nlohmann::json("Ultra"), 2}}) {
    // A new world per value, so no quality level carries over from the one before.
    World world;
    BuildSettings b;
    b.raw = nlohmann::json{{"quality", value}};
    world.setBuildSettings(b);
    EXPECT_EQ(world.system<RenderSystem>().qualityLevel(), expected) << value.dump();
  }
  EXPECT_TRUE(test::logged("settings.json/quality", LogLevel::Error));
  // The worlds of the loop are gone by now, so the fixture's world is made the current one again
  // before teardown.
  World::setCurrent(&w.world());
}

TEST_F(RenderSystemTest, ParticleCountsFollowRateLifetimeAndBursts) {
  GameObject& o = w.make("sparks");
  auto& e = o.addComponent<ParticleEmitter>();
  e.rateOverTime = 10.0f;
  e.lifetime = 1.0f;
  e.gravity = 1.0f;
  w.runFor(2.0);
  EXPECT_TRUE(e.isPlaying());
  // At 10 a second and a life of 1 second, births and deaths balance at 10. The tolerance of 1
  // allows for where the frame boundaries fall.
  EXPECT_NEAR(e.particleCount(), 10, 1);
  for (const Particle& p : e.particles()) EXPECT_LT(p.age, 1.0f);

  // A burst comes on top of the steady stream and takes effect at once, without a frame: 10 + 25 =
  // 35.
  e.burst(25);
  EXPECT_NEAR(e.particleCount(), 35, 1);
  e.maxParticles = 40;
  // Only 5 of the 100 fit under the cap of 40; the rest are dropped.
  e.burst(100);
  EXPECT_EQ(e.particleCount(), 40);

  e.emission = false;
  // A little longer than the lifetime, so even the youngest particle has died and nothing replaced
  // it.
  w.runFor(1.1);
  EXPECT_EQ(e.particleCount(), 0);
  e.emission = true;
  // Emission is on again, so the zero below is due to stop() alone.
  e.stop();
  w.runFor(0.5);
  EXPECT_EQ(e.particleCount(), 0);
  EXPECT_FALSE(e.isPlaying());
  e.play();
  w.runFor(0.5);
  // Half a second at 10 a second gives 5, and none is old enough to have died.
  EXPECT_NEAR(e.particleCount(), 5, 1);
  e.clear();
  EXPECT_EQ(e.particleCount(), 0);

  // The frame hands the live particles to the backend.
  w.make("cam").addComponent<Camera>();
  w.runFor(0.5);
  ASSERT_EQ(frame().cameras.at(0).particles.size(), 1u);
  // The frame refers to the emitter's particles through one entry per emitter, here the single
  // "sparks".
  EXPECT_EQ(frame().cameras[0].particles[0].particles->size(), static_cast<size_t>(e.particleCount()));
}

// A puff (a broken crate's dust) runs its rate for its duration, then stops by itself; what
// it made lives out its lifetime, and playing again starts a new puff.
TEST_F(RenderSystemTest, AnEmitterWithADurationStopsByItself) {
  GameObject& o = w.make("dust");
  auto& e = o.addComponent<ParticleEmitter>();
  e.rateOverTime = 100.0f;
  e.lifetime = 1.0f;
  e.duration = 0.25f;
  w.runFor(0.5);
  EXPECT_FALSE(e.isPlaying());
  // The rate ran for 0.25 of the 0.5 seconds, and no particle has reached its lifetime of 1 second
  // yet, so all 25 are still there.
  EXPECT_NEAR(e.particleCount(), 25, 2) << "a quarter of a second at 100 a second";
  w.runFor(1.1);
  EXPECT_EQ(e.particleCount(), 0);
  e.play();
  // Shorter than the duration of 0.25, so the new puff is still running when it is checked.
  w.runFor(0.1);
  EXPECT_TRUE(e.isPlaying());
  EXPECT_GT(e.particleCount(), 0);
}

TEST_F(RenderSystemTest, ParticlesMoveAlongTheEmitterAndFall) {
  GameObject& o = w.make("jet");
  // A quarter turn about Y takes the emitter's forward from +Z to +X.
  o.transform().setRotation(quatFromEuler({0, 90, 0}));  // facing +X
  auto& e = o.addComponent<ParticleEmitter>();
  // With the rate off and a cone of zero width, the burst gives exactly one particle with a known
  // direction.
  e.emission = false;
  e.coneAngle = 0.0f;
  e.startSpeed = 2.0f;
  e.gravity = 1.0f;
  e.burst(1);
  // Steps the emitter directly by half a second, without running a frame of the world.
  e.simulate(0.5f);
  ASSERT_EQ(e.particleCount(), 1);
  const Particle& p = e.particles()[0];
  // A speed of 2 for 0.5 seconds covers 1 unit along X.
  EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.position.z, 0.0f, 1e-4f);
  EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
  // Only the sign is checked, because the distance fallen depends on whether a step updates
  // velocity or position first.
  EXPECT_LT(p.position.y, 0.0f);
}

}  // namespace
}  // namespace ah
