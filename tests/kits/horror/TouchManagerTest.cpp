#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "kits/horror/TouchManager.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Notes every touch message its object receives, with the frame it came in.
class TouchProbe : public Behaviour {
  AH_COMPONENT(TouchProbe, Behaviour)

 public:
  std::vector<std::string> got;
  void note(const char* what) { got.push_back(fmt::format("{}@{}", what, Time::frameCount())); }
  void OnTouchDown() { note("OnTouchDown"); }
  void OnTouchUp() { note("OnTouchUp"); }
  void OnCustomMouseDown() { note("OnCustomMouseDown"); }
  void OnCustomMouseUp() { note("OnCustomMouseUp"); }
};
AH_REFLECT(TouchProbe) {
  t.method("OnTouchDown", &TouchProbe::OnTouchDown);
  t.method("OnTouchUp", &TouchProbe::OnTouchUp);
  t.method("OnCustomMouseDown", &TouchProbe::OnCustomMouseDown);
  t.method("OnCustomMouseUp", &TouchProbe::OnCustomMouseUp);
}

namespace {

using test::TestWorld;
using Type = InputEvent::Type;

// A main camera at the origin looking along +Z; "button" straight ahead fills the middle of
// the screen, "side" sits to the right, a trigger volume stands between camera and button.
struct Room {
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  TouchProbe* button = nullptr;
  TouchProbe* side = nullptr;
  TouchProbe* zone = nullptr;

  Room() {
    Screen::setSize(1280, 720);
    GameObject& cam = w.make("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    w.make("touch").addComponent<TouchManager>();
    button = &probe("button", {0, 0, 5}, false);
    side = &probe("side", {3, 0, 5}, false);
    zone = &probe("zone", {0, 0, 2}, true);
    auto& input = w->system<InputSystem>();
    input.setScreenSize({1280, 720});
    input.setScript(script);
  }
  TouchProbe& probe(const char* name, Vec3 at, bool trigger) {
    GameObject& o = w.make(name);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().setTrigger(trigger);
    return o.addComponent<TouchProbe>();
  }
  void at(uint64_t frame, const InputEvent& e) { script->add(frame, e); }
};

constexpr Vec2 kCentre{640, 360};

TEST(TouchManager, TouchesAndClicksReachTheObjectUnderThePoint) {
  Room r;
  // Press and release a finger on the button.
  r.at(2, InputEvent::touch(Type::TouchBegan, 7, kCentre));
  r.at(3, InputEvent::touch(Type::TouchMoved, 7, kCentre + Vec2(2, 0)));
  r.at(4, InputEvent::touch(Type::TouchEnded, 7, kCentre + Vec2(2, 0)));
  // The same with the left mouse button.
  r.at(5, InputEvent::mouseMove(kCentre, {0, 0}));
  r.at(6, InputEvent::mouseDown(0));
  r.at(7, InputEvent::mouseUp(0));
  // The right button is no click.
  r.at(8, InputEvent::mouseDown(1));
  r.at(9, InputEvent::mouseUp(1));
  r.w.frames(10);
  EXPECT_EQ(r.button->got, (std::vector<std::string>{"OnTouchDown@2", "OnTouchUp@4",
                                                     "OnCustomMouseDown@6", "OnCustomMouseUp@7"}));
  // The trigger in front was looked through; the side object saw nothing.
  EXPECT_TRUE(r.zone->got.empty());
  EXPECT_TRUE(r.side->got.empty());
}

TEST(TouchManager, UpGoesToWhatIsUnderTheReleaseAndMissesSayNothing) {
  Room r;
  const Vec3 sideOnScreen = Camera::main()->worldToScreenPoint({3, 0, 5});
  const Vec2 side(sideOnScreen.x, sideOnScreen.y);
  // Pressed on the button, released over the side object.
  r.at(2, InputEvent::touch(Type::TouchBegan, 1, kCentre));
  r.at(3, InputEvent::touch(Type::TouchEnded, 1, side));
  // Pressed on empty space near the top: nothing is told.
  r.at(4, InputEvent::touch(Type::TouchBegan, 2, {640, 5}));
  r.at(5, InputEvent::touch(Type::TouchEnded, 2, {640, 5}));
  // A cancelled touch is no release.
  r.at(6, InputEvent::touch(Type::TouchBegan, 3, kCentre));
  r.at(7, InputEvent::touch(Type::TouchCancelled, 3, kCentre));
  // Two fingers in one frame each reach their own object.
  r.at(8, InputEvent::touch(Type::TouchBegan, 4, kCentre));
  r.at(8, InputEvent::touch(Type::TouchBegan, 5, side));
  r.w.frames(8);
  EXPECT_EQ(r.button->got,
            (std::vector<std::string>{"OnTouchDown@2", "OnTouchDown@6", "OnTouchDown@8"}));
  EXPECT_EQ(r.side->got, (std::vector<std::string>{"OnTouchUp@3", "OnTouchDown@8"}));
}

TEST(TouchManager, TriggersAnswerWhenAskedAndNoCameraMeansNoMessages) {
  Room r;
  r.w->find("touch")->getComponent<TouchManager>()->hitTriggers = true;
  r.at(2, InputEvent::touch(Type::TouchBegan, 1, kCentre));
  r.at(3, InputEvent::touch(Type::TouchEnded, 1, kCentre));
  r.w.frames(3);
  EXPECT_EQ(r.zone->got, (std::vector<std::string>{"OnTouchDown@2", "OnTouchUp@3"}));
  EXPECT_TRUE(r.button->got.empty());

  r.w->find("Main Camera")->setActive(false);
  r.at(4, InputEvent::touch(Type::TouchBegan, 2, kCentre));
  r.w.frames(1);
  EXPECT_EQ(r.zone->got.size(), 2u);
}

TEST(TouchManager, APressOnAPointerBlockerReachesNoObject) {
  Room r;
  // Something drawn over the left half of the screen, up for frames 2 to 5.
  auto blocker = r.w->system<InputSystem>().addPointerBlocker([](Vec2 p) {
    const uint64_t f = Time::frameCount();
    return p.x < 640 && f >= 2 && f <= 5;
  });
  const Vec2 covered = kCentre - Vec2(20, 0);
  r.at(2, InputEvent::touch(Type::TouchBegan, 1, covered));
  r.at(3, InputEvent::touch(Type::TouchEnded, 1, covered));
  r.at(4, InputEvent::mouseMove(covered, {0, 0}));
  r.at(4, InputEvent::mouseDown(0));
  r.at(5, InputEvent::mouseUp(0));
  // Beside it, and on its place once it is gone.
  r.at(4, InputEvent::touch(Type::TouchBegan, 2, kCentre + Vec2(20, 0)));
  r.at(6, InputEvent::touch(Type::TouchBegan, 3, covered));
  r.w.frames(6);
  EXPECT_EQ(r.button->got, (std::vector<std::string>{"OnTouchDown@4", "OnTouchDown@6"}));
}

}  // namespace
}  // namespace ah
