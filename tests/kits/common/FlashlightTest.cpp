#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/render/Light.h"
#include "kits/common/Flashlight.h"
#include "tests/kits/common/KitTestSupport.h"
#include "tests/support/TestWorld.h"

namespace ah::test {
namespace {

// A camera carrying a torch a little to its right and below, aimed slightly inwards.
constexpr const char* kTorchScene = R"({"objects": [
  {"name": "Cam", "position": [0, 1.6, 0], "children": [
    {"name": "Torch", "position": [0.2, -0.2, 0.1], "rotation": [0, -5, 0], "components": [
      {"type": "Light", "lightType": "Spot"},
      {"type": "AudioSource", "playOnAwake": false},
      {"type": "Flashlight", "followSharpness": 10, "maxLagDegrees": 20, "swayDegrees": 0,
       "clickSound": "sounds/unlock_click.wav"}]}]}]})";

struct TorchScene {
  TestWorld w;
  Transform* cam = nullptr;
  Transform* torch = nullptr;
  Flashlight* flashlight = nullptr;
  Light* light = nullptr;
  explicit TorchScene(const char* scene = kTorchScene) {
    EXPECT_TRUE(w.loadSceneText(scene)) << w.lastError();
    cam = &w->find("Cam")->transform();
    torch = &w->find("Torch")->transform();
    flashlight = w->find("Torch")->getComponent<Flashlight>();
    light = w->find("Torch")->getComponent<Light>();
    w.frame();
  }
  // Where the beam points when it has caught up: the camera's turn and the rest aim.
  Quat restAim() const { return cam->rotation() * quatFromEuler({0, -5, 0}); }
};

TEST(Flashlight, TrailsATurnOfTheCameraThenCatchesUp) {
  TorchScene s;
  EXPECT_LT(degreesBetween(s.torch->rotation(), s.restAim()), 0.01f);

  s.cam->setEulerAngles({0, 90, 0});
  s.w.frame();
  const float lag = degreesBetween(s.torch->rotation(), s.restAim());
  // A quarter turn in one frame is far beyond the lag allowed: the beam is held at the limit.
  EXPECT_NEAR(lag, 20.0f, 0.05f);

  s.w.runFor(0.1);
  const float later = degreesBetween(s.torch->rotation(), s.restAim());
  EXPECT_LT(later, lag);
  EXPECT_GT(later, 1.0f);

  s.w.runFor(1.0);
  EXPECT_LT(degreesBetween(s.torch->rotation(), s.restAim()), 0.05f);
}

TEST(Flashlight, StaysInTheHandWhenTheCameraMoves) {
  TorchScene s;
  // Measured while the camera faces +Z unturned.
  const Vec3 offset = s.torch->position() - s.cam->position();
  s.cam->setPosition({3, 1.6, -2});
  s.cam->setEulerAngles({0, 180, 0});
  s.w.frame();
  // Turned half round, the hand's offset turns with the camera at once; only the aim trails.
  const Vec3 expected = s.cam->position() + s.cam->rotation() * offset;
  EXPECT_LT(glm::length(s.torch->position() - expected), 1e-4f);
  s.w.runFor(1.0);
  EXPECT_LT(degreesBetween(s.torch->rotation(), s.restAim()), 0.05f);
}

TEST(Flashlight, SwayMovesTheBeamOnlyALittle) {
  TorchScene s(R"({"objects": [{"name": "Cam", "children": [{"name": "Torch", "components": [
    {"type": "Light", "lightType": "Spot"},
    {"type": "Flashlight", "swayDegrees": 2, "swayFrequency": 0.5, "followSharpness": 50}]}]}]})");
  float most = 0;
  Vec3 first = s.torch->forward();
  bool moved = false;
  for (int i = 0; i < 120; ++i) {
    s.w.frame();
    most = std::max(most, degreesBetween(s.torch->rotation(), s.cam->rotation()));
    moved = moved || glm::length(s.torch->forward() - first) > 1e-3f;
  }
  EXPECT_TRUE(moved);
  // Two degrees of yaw plus one of pitch, at most.
  EXPECT_LT(most, 2.3f);
}

TEST(Flashlight, KeySwitchesTheLightWithAClick) {
  TorchScene s;
  ASSERT_TRUE(s.light->enabled());
  tapKey(s.w.world(), Key::F);
  EXPECT_FALSE(s.flashlight->isOn());
  EXPECT_FALSE(s.light->enabled());
  tapKey(s.w.world(), Key::F);
  EXPECT_TRUE(s.light->enabled());
  tapKey(s.w.world(), Key::G);
  EXPECT_TRUE(s.light->enabled()) << "another key leaves it alone";

  int clicks = 0;
  for (const auto& e : s.w->system<AudioSystem>().journal()) {
    if (e.event == AudioEvent::OneShot && e.clip.find("unlock_click") != std::string::npos) ++clicks;
  }
  EXPECT_EQ(clicks, 2) << "the silent start state makes no click";
}

// The rig's torch sits in the hand 0.6 m ahead of the eye, past the player's own capsule and a
// key held in the other hand (layer 8, which the eye's ray must not meet); a wall stands at
// `wall` metres from the eye.
std::string torchBeforeWall(float wall) {
  return fmt::format(R"({{"objects": [
    {{"name": "Body", "layer": 8, "position": [0, 1, 0], "components": [
      {{"type": "CapsuleCollider", "radius": 0.4, "height": 2}}]}},
    {{"name": "HeldKey", "layer": 8, "position": [0.15, 1.45, 0.35], "components": [
      {{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]}}]}},
    {{"name": "Cam", "position": [0, 1.6, 0], "components": [{{"type": "Camera"}}], "children": [
      {{"name": "Hand", "position": [0.22, -0.2, 0.42], "children": [
        {{"name": "Torch", "position": [0, 0, 0.18], "components": [
          {{"type": "Light", "lightType": "Spot"}}, {{"type": "Flashlight", "swayDegrees": 0}}]}}]}}]}},
    {{"name": "Wall", "position": [0, 1.5, {}], "components": [
      {{"type": "BoxCollider", "size": [4, 3, 0.2]}}]}}]}})",
                     wall + 0.1f);
}

TEST(Flashlight, LightsAWallThePlayerStandsAgainst) {
  for (float wall : {0.2f, 0.35f, 0.5f, 0.7f}) {
    SCOPED_TRACE(fmt::format("wall {} m ahead", wall));
    TorchScene s(torchBeforeWall(wall).c_str());
    s.w.frame();
    const Vec3 light = s.torch->position();
    // On the eye's side of the wall, lighting the face the player sees, and never behind the eye.
    EXPECT_LT(light.z, wall - 0.05f);
    EXPECT_GE(light.z, s.cam->position().z - 1e-4f);
    // Dimmed the nearer the wall, which would otherwise show as a white disc.
    EXPECT_LT(s.light->intensity, wall < 0.3f ? 0.3f : 0.9f);
    EXPECT_GT(s.light->intensity, 0.1f);
    // Stepping back from the wall gives the torch its place in the hand and its strength again.
    s.cam->setPosition({0, 1.6, -3});
    s.w.frame();
    EXPECT_LT(glm::length(s.torch->localPosition() - Vec3(0, 0, 0.18f)), 1e-4f);
    EXPECT_FLOAT_EQ(s.light->intensity, 1.0f);
  }
}

TEST(Flashlight, StaysInTheHandWithNothingAhead) {
  TorchScene s(torchBeforeWall(3.0f).c_str());
  s.w.frame();
  EXPECT_LT(glm::length(s.torch->localPosition() - Vec3(0, 0, 0.18f)), 1e-4f)
      << "neither the far wall nor the player's own body moves it";
}

TEST(Flashlight, StartsOffWhenAskedAndWarnsAboutAnUnknownKey) {
  TorchScene s(R"({"objects": [{"name": "Cam", "children": [{"name": "Torch", "components": [
    {"type": "Light", "lightType": "Spot"},
    {"type": "Flashlight", "startOn": false, "toggleKey": "torch"}]}]}]})");
  EXPECT_FALSE(s.light->enabled());
  EXPECT_TRUE(logMentions("toggleKey \"torch\" is no key", LogLevel::Warning));
  s.w->find("Torch")->sendMessage("Toggle");
  EXPECT_TRUE(s.light->enabled());
}

}  // namespace
}  // namespace ah::test
