/*
 * Loads the "classroom" scene by name into a fresh TestWorld for each test and checks the result:
 * its objects and settings, its colliders and navigation mesh, the torch's tracking, the caption's
 * language and the button that opens the door. Frames are run after loading and before the checks,
 * so components are seen at work and not just as loaded. The language is a global override, so
 * tests that depend on it hold a LanguageScope declared ahead of the world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SystemServices.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text3D.h"
#include "kits/common/FlickeringLight.h"
#include "kits/common/Flashlight.h"
#include "kits/common/LocalisedLabel.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// The system language for one test, whatever the machine's locale says.
struct LanguageScope {
  explicit LanguageScope(Language l) { SystemServices::setLanguageOverride(l); }
  // The command line's form: "--language ru".
  explicit LanguageScope(std::string_view code) { SystemServices::setLanguageOverride(code); }
  // Runs on an early return from a failed ASSERT too, so one test's language cannot leak into the
  // next.
  ~LanguageScope() { SystemServices::clearLanguageOverride(); }
};

// Warnings count as well, despite the name; the comparison relies on LogLevel values growing with
// severity.
bool hasErrors() {
  for (const auto& e : Log::entries()) {
    if (e.level >= LogLevel::Warning) return true;
  }
  return false;
}

// Uses the same threshold as hasErrors(), so a failure prints exactly the entries that caused it.
std::string problems() {
  std::string out;
  for (const auto& e : Log::entries()) {
    if (e.level >= LogLevel::Warning) out += e.message + "\n";
  }
  return out;
}

TEST(ClassroomScene, LoadsFromTheBuildListWithEveryPieceInPlace) {
  // Declared before the world, so the override is in force while the scene loads and is cleared
  // only after the world is gone.
  LanguageScope english(Language::English);
  TestWorld w;
  // The other tests load the scene without this call, so only here would a scene left off the
  // build list be noticed.
  ASSERT_TRUE(w->loadBuildSettings());
  const auto& scenes = w->buildSettings().scenes;
  ASSERT_NE(std::find(scenes.begin(), scenes.end(), "classroom"), scenes.end());
  ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
  w.frames(3);
  EXPECT_FALSE(hasErrors()) << problems();

  Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->gameObject().name(), "Main Camera");
  EXPECT_NE(camera->getComponent<AudioListener>(), nullptr);

  GameObject* torch = w->find("Flashlight");
  ASSERT_NE(torch, nullptr);
  EXPECT_EQ(torch->transform().parent(), &camera->transform());
  ASSERT_NE(torch->getComponent<Light>(), nullptr);
  EXPECT_EQ(torch->getComponent<Light>()->type, LightKind::Spot);
  ASSERT_NE(torch->getComponent<Flashlight>(), nullptr);
  EXPECT_TRUE(torch->getComponent<Flashlight>()->isOn());

  auto flicker = w->findComponents<FlickeringLight>();
  ASSERT_EQ(flicker.size(), 1u);
  ASSERT_NE(flicker[0]->buzz.get(), nullptr);
  EXPECT_TRUE(flicker[0]->buzz->isPlaying());

  auto* door = w->find("Door");
  ASSERT_NE(door, nullptr);
  // Looked up by type name, so the test needs no header for the door's class.
  ASSERT_NE(door->getComponent("DoorScript"), nullptr);
  EXPECT_TRUE(door->getComponent<Animation>()->has("Door_open"));

  EXPECT_TRUE(RenderSettings::fog());
  EXPECT_EQ(RenderSettings::fogMode(), FogKind::Exponential);
  const Color fog = RenderSettings::fogColor();
  EXPECT_LT(fog.r + fog.g + fog.b, 0.2f) << "the fog is a night fog";
  EXPECT_GT(fog.b, fog.r);
  const Color ambient = RenderSettings::ambientLight();
  EXPECT_LT(ambient.r + ambient.g + ambient.b, 0.3f);

  GameObject* board = w->findPath("Room/Chalkboard/Label");
  ASSERT_NE(board, nullptr);
  ASSERT_NE(board->getComponent<Text3D>(), nullptr);
  EXPECT_FALSE(board->getComponent<Text3D>()->text.empty());

  // This has to be an ASSERT, since the next line indexes the first canvas.
  ASSERT_EQ(w->findComponents<Canvas>().size(), 1u);
  EXPECT_NE(w->findComponents<Canvas>()[0]->getComponent<CanvasScaler>(), nullptr);
  ASSERT_EQ(w->findComponents<Button>().size(), 1u);

  // Every mesh draws with a material that loaded.
  for (MeshRenderer* r : w->findComponents<MeshRenderer>()) {
    EXPECT_TRUE(r->mesh && r->sharedMaterial()) << r->gameObject().path();
  }
}

TEST(ClassroomScene, FloorAndWallsAreSolidAndTheFloorIsWalkable) {
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
  w.frames(2);
  // Straight down from the middle of the room lands on the floor's top.
  RaycastHit hit;
  ASSERT_TRUE(Physics::raycast({0.5f, 1.5f, -3.6f}, {0, -1, 0}, hit, 5.0f));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  // Looking at the back wall from inside.
  ASSERT_TRUE(Physics::raycast({0.5f, 1.5f, 0.0f}, {0, 0, -1}, hit, 20.0f));
  EXPECT_NEAR(hit.point.z, -5.0f, 1e-3f);

  // The walls stand in the navigation mesh: from the back of the room to the corridor the
  // only way is through the doorway (z 2.5..3.7).
  const NavMesh* mesh = w->system<NavigationSystem>().mesh();
  ASSERT_NE(mesh, nullptr);
  // The two ends lie on opposite sides of the wall at x = 4.05. A straight line between them would
  // cross it at z = -3.8 + 1.8 * 3.15 / 5.6, about -2.79, far from the doorway, so a mesh that
  // ignored the wall would fail.
  const NavPath path = mesh->findPath({0.9f, 0.0f, -3.8f}, {6.5f, 0.0f, -2.0f});
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  bool throughDoor = false;
  for (size_t i = 1; i < path.corners.size(); ++i) {
    const Vec3 a = path.corners[i - 1], b = path.corners[i];
    // A positive product means both corners are on the same side of the wall, so this leg does not
    // cross it.
    if ((a.x - 4.05f) * (b.x - 4.05f) > 0) continue;
    // Interpolates z to where the leg meets the wall. From x 3, z 2.8 to x 5, z 3.2 the fraction
    // is 1.05 / 2 = 0.525, which gives z = 3.01, inside the doorway.
    const float z = a.z + (b.z - a.z) * (4.05f - a.x) / (b.x - a.x);
    throughDoor = z > 2.5f && z < 3.7f;
  }
  EXPECT_TRUE(throughDoor);
}

TEST(ClassroomScene, TheTorchFollowsTheCameraAcrossItsPan) {
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
  w.frame();
  Transform& camera = Camera::main()->transform();
  Transform& torch = w->find("Flashlight")->transform();
  // The start directions are copies, while camera and torch refer to the live transforms that move
  // below.
  const Vec3 cameraStart = camera.forward();
  const Vec3 torchStart = torch.forward();
  for (int i = 0; i < 300; ++i) {
    w.frame();
    // Aimed a few degrees inwards, trailing a little, never off on its own.
    const float apart = glm::degrees(std::acos(std::clamp(glm::dot(camera.forward(), torch.forward()), -1.0f, 1.0f)));
    // The clamp above matters: rounding can push the dot product of two nearly equal directions
    // just past 1, where acos gives NaN, and this comparison would then fail.
    ASSERT_LT(apart, 8.0f) << "frame " << i;
  }
  // Without these two checks a scene in which nothing moved would pass the loop above.
  EXPECT_GT(glm::length(camera.forward() - cameraStart), 0.1f) << "the camera panned";
  EXPECT_GT(glm::length(torch.forward() - torchStart), 0.1f) << "and the beam with it";
}

TEST(ClassroomScene, ButtonCaptionFollowsTheSystemLanguage) {
  struct Case {
    Language language;
    const char* caption;
  };
  const Case cases[] = {
      {Language::English, "continue"},  {Language::French, "continuer"},
      {Language::Italian, "continuare"}, {Language::German, "weiter"},
      {Language::Spanish, "Continuar"},  {Language::Portuguese, "continuar"},
      {Language::Russian, "продолжать"}, {Language::ChineseSimplified, "继续"},
      {Language::None, "continue"},
  };
  for (const Case& c : cases) {
    // The scope and the world are both new on each pass, so every caption comes from a fresh load
    // under its own language. Language::None has to give the English caption.
    LanguageScope scope(c.language);
    TestWorld w;
    ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
    w.frame();
    GameObject* caption = w->find("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<Text>()->text, c.caption) << languageCode(c.language);
  }
}

TEST(ClassroomScene, TheLanguageCodeFromTheCommandLinePicksRussian) {
  // The explicit string_view selects the constructor that takes a code, so the lookup from "ru" is
  // tested and not just the enum value.
  LanguageScope russian(std::string_view("ru"));
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
  w.frame();
  EXPECT_EQ(w->find("Caption")->getComponent<Text>()->text, "продолжать");
}

TEST(ClassroomScene, TheButtonSwingsTheDoor) {
  TestWorld w;
  ASSERT_TRUE(w->loadSceneNow("classroom")) << w.lastError();
  w.frame();
  // The door is the game's door; the button opens it as a use would.
  Component* door = w->find("Door")->getComponent("DoorScript");
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(TestWorld::field(*door, "Opened"), false);
  // press() works the button without pointer input, and Opened must change within the call, as no
  // frame runs before the next check.
  w->find("ContinueButton")->getComponent<Button>()->press();
  EXPECT_EQ(TestWorld::field(*door, "Opened"), true);
  // The flag changes at once but the hinge turns over time, so the angle is read only after the
  // swing has had 1.5 s.
  w.runFor(1.5);
  EXPECT_GT(w->findPath("Room/Door/Hinge")->transform().localEulerAngles().y, 95.0f);
}

}  // namespace
}  // namespace ah::test
