/*
 * Plays scripted fingers and mouse buttons through the input system and TouchManager onto a crate,
 * and checks the damage that comes out. DamageOnTouch and DamageTally sit on the same object, so
 * the damage sent there lands in the tally's list. Events are keyed by frame number, so the checks
 * depend on how many frames have run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "kits/horror/DamageOnTouch.h"
#include "kits/horror/TouchManager.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Adds up the damage its object is sent.
class DamageTally : public Behaviour {
  AH_COMPONENT(DamageTally, Behaviour)

 public:
  // One entry per call instead of a sum, so two hits of 40 read as {40, 40} and not as one of 80.
  std::vector<float> hits;
  void ApplyDamage(float d) { hits.push_back(d); }
};
AH_REFLECT(DamageTally) {
  t.method("ApplyDamage", &DamageTally::ApplyDamage);
}

namespace {

using Type = InputEvent::Type;

TEST(DamageOnTouch, PressesThroughTheTouchManagerBecomeDamage) {
  test::TestWorld w;
  Screen::setSize(1280, 720);
  GameObject& cam = w.make("Main Camera");
  cam.setTag("MainCamera");
  cam.addComponent<Camera>();
  w.make("touch").addComponent<TouchManager>();
  GameObject& crate = w.make("crate");
  crate.transform().setPosition({0, 0, 5});
  crate.addComponent<BoxCollider>();
  auto& hurt = crate.addComponent<DamageOnTouch>();
  hurt.damage = 40.0f;
  auto& tally = crate.addComponent<DamageTally>();

  auto script = std::make_shared<ScriptedInput>();
  const Vec2 centre{640, 360};
  // A finger, a left click, a right click (no click) and a press on empty sky.
  script->add(2, InputEvent::touch(Type::TouchBegan, 1, centre));
  script->add(3, InputEvent::touch(Type::TouchEnded, 1, centre));
  script->add(4, InputEvent::mouseMove(centre, {0, 0}));
  script->add(5, InputEvent::mouseDown(0));
  script->add(6, InputEvent::mouseUp(0));
  script->add(7, InputEvent::mouseDown(1));
  script->add(8, InputEvent::mouseUp(1));
  script->add(9, InputEvent::touch(Type::TouchBegan, 2, {640, 5}));
  script->add(10, InputEvent::touch(Type::TouchEnded, 2, {640, 5}));
  auto& input = w->system<InputSystem>();
  input.setScreenSize({1280, 720});
  input.setScript(script);
  // By frame 8 the finger (2 and 3), the left click (5 and 6) and the right click (7 and 8) have
  // played; the first two make the two hits.
  w.frames(8);
  EXPECT_EQ(tally.hits, (std::vector<float>{40.0f, 40.0f}));
  // Switched off, a press does nothing.
  hurt.setEnabled(false);
  // The script is shared with the input system, so events can still be added; frame 12 falls
  // within the next run, frames 9 to 14.
  script->add(12, InputEvent::touch(Type::TouchBegan, 3, centre));
  w.frames(6);
  EXPECT_EQ(tally.hits.size(), 2u);
}

}  // namespace
}  // namespace ah
