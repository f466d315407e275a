/*
 * Drives UI buttons with made-up pointer events and checks what comes out: clicks counted by a
 * probe, listeners called, the pressed state and the colours in the draw list. Worlds are built
 * from a JSON scene or object by object. Events go straight into the UiSystem, and clicks and
 * pressed state are checked right after them with no frame in between, while drawn colours are
 * read after a frame.
 */
#include <gtest/gtest.h>

#include "tests/support/LogCheck.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {
namespace {

// A canvas with one button (an image) at pixels (100..300, 100..160), its click bound by
// name to Receiver's UiProbe.Clicked.
constexpr const char* kButtonScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Play", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [100, 100], "sizeDelta": [200, 60]},
      {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Receiver", "method": "Clicked"}]}],
     "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
        "sizeDelta": [0, 0]}, {"type": "Text", "text": "play"}]}]}]}]})";

// Loads the scene and keeps raw pointers into it. The world owns the objects, so a pointer is good
// only while its object lives: a test that destroys "Play" must not use button afterwards. The
// load is checked with EXPECT because gtest's ASSERT macros return from the function, which a
// constructor does not allow.
struct ButtonScene {
  TestWorld w;
  UiProbe* probe = nullptr;
  Button* button = nullptr;
  UiSystem* ui = nullptr;
  ButtonScene() {
    EXPECT_TRUE(w.loadSceneText(kButtonScene)) << w.lastError();
    probe = w->find("Receiver")->getComponent<UiProbe>();
    button = w->find("Play")->getComponent<Button>();
    ui = &w->system<UiSystem>();
    ui->setScreenSize(1280, 720);
    w.frame();
  }
};

TEST(UiButton, ClickReachesTheOperationBoundByName) {
  struct Case {
    const char* name;
    std::function<void(ButtonScene&)> arrange;
    int clicks;
  };
  // The label's anchors run from 0 to 1 with no size offset, so it fills the button and the click
  // at (150, 130) falls inside it too. The time scale row holds that buttons keep working while
  // game time stands still.
  const Case cases[] = {
      {"plain click", [](ButtonScene&) {}, 1},
      {"on its label (the child text is hit, the button answers)", [](ButtonScene&) {}, 1},
      {"not interactable", [](ButtonScene& s) { s.button->setInteractable(false); }, 0},
      {"button disabled", [](ButtonScene& s) { s.button->setEnabled(false); }, 0},
      {"object inactive", [](ButtonScene& s) { s.w->find("Play")->setActive(false); }, 0},
      {"canvas inactive", [](ButtonScene& s) { s.w->find("Canvas")->setActive(false); }, 0},
      {"at time scale 0", [](ButtonScene& s) { s.w->time().timeScale = 0; }, 1},
  };
  for (const Case& c : cases) {
    // A new scene for each row keeps click counts and changed states from carrying over into the
    // next.
    ButtonScene s;
    c.arrange(s);
    s.w.frame();
    click(*s.ui, {150, 130});
    EXPECT_EQ(s.probe->clicks, c.clicks) << c.name;
  }
}

TEST(UiButton, AClickNeedsDownAndUpOnTheSameElement) {
  ButtonScene s;
  s.ui->pointer(UiPointerEvent::down({150, 130}));
  EXPECT_TRUE(s.button->pressed());
  s.ui->pointer(UiPointerEvent::move({500, 500}));
  EXPECT_FALSE(s.button->pressed()) << "dragged off";
  s.ui->pointer(UiPointerEvent::up({500, 500}));
  // Down outside, up inside.
  s.ui->pointer(UiPointerEvent::down({500, 500}));
  s.ui->pointer(UiPointerEvent::up({150, 130}));
  // Neither attempt so far is a click: the first was released off the button, the second was
  // pressed off it.
  EXPECT_EQ(s.probe->clicks, 0);
  // Dragged off and back on still counts.
  s.ui->pointer(UiPointerEvent::down({150, 130}));
  s.ui->pointer(UiPointerEvent::move({500, 500}));
  // No move comes before this release, so the position in the up event itself decides. It is 10
  // pixels off the press in both directions: the element has to match, not the point.
  s.ui->pointer(UiPointerEvent::up({160, 140}));
  EXPECT_EQ(s.probe->clicks, 1);
}

TEST(UiButton, MissingOperationsAreWarningsNotCrashes) {
  ButtonScene s;
  // onClick now holds three operations: the scene's own Clicked, one whose name does not exist and
  // one without a target. A count of exactly 1 shows that the bad ones neither stop the good one
  // nor repeat it.
  s.button->onClick.push_back(UiOperation::on(*s.probe, "NoSuchThing"));
  s.button->onClick.push_back(UiOperation{});
  click(*s.ui, {150, 130});
  EXPECT_EQ(s.probe->clicks, 1) << "the good binding still runs";
  EXPECT_TRUE(test::logged("has no operation \"NoSuchThing\""));
  EXPECT_TRUE(test::logged("has no target"));
  // An operation that needs an argument cannot be a button operation.
  s.button->onClick = {UiOperation::on(*s.probe, "SetValue")};
  click(*s.ui, {150, 130});
  EXPECT_TRUE(s.probe->values.empty());
  EXPECT_TRUE(test::logged("needs an argument"));
}

// The drawn colour is the image's colour times the state's colour, channel by channel: highlighted
// gives (1, 0.5, 1) * 0.5 = (0.5, 0.25, 0.5). The last check expects the full image colour with
// half alpha, so tints apply to the original colour and do not build up. The numbers are exact in
// binary, which lets the test compare with plain equality.
TEST(UiButton, StatesTintTheTargetGraphic) {
  ButtonScene s;
  auto* image = s.w->find("Play")->getComponent<Image>();
  image->color = {1, 0.5f, 1, 1};
  s.button->colors.highlightedColor = {0.5f, 0.5f, 0.5f, 1};
  s.button->colors.pressedColor = {0.25f, 1, 1, 1};
  s.button->colors.disabledColor = {1, 1, 1, 0.5f};
  // Runs a frame first so the list reflects the latest state, then finds the image's item by its
  // source. Clear is returned when the image was not drawn.
  auto drawn = [&] {
    s.w.frame();
    for (const UiDrawItem& d : s.ui->drawList()) {
      if (d.source == image) return d.color;
    }
    return Color::clear();
  };
  EXPECT_EQ(drawn(), Color(1, 0.5f, 1, 1));
  s.ui->pointer(UiPointerEvent::move({150, 130}));
  EXPECT_EQ(drawn(), Color(0.5f, 0.25f, 0.5f, 1));
  s.ui->pointer(UiPointerEvent::down({150, 130}));
  EXPECT_EQ(drawn(), Color(0.25f, 0.5f, 1, 1));
  // Released and moved away before disabling, so that neither press nor hover is left to mix with
  // the disabled tint.
  s.ui->pointer(UiPointerEvent::up({150, 130}));
  s.ui->pointer(UiPointerEvent::move({900, 600}));
  s.button->setInteractable(false);
  EXPECT_EQ(drawn(), Color(1, 0.5f, 1, 0.5f));
}

// Three overlapping buttons at the same place: which takes a touch.
TEST(UiButton, TheTopmostElementTakesATouch) {
  struct Case {
    const char* name;
    int sortA, sortB;      // canvases
    bool blockerOnTop;      // a plain image over everything in canvas B
    bool blockerTargets;    // ... and whether it is a raycast target
    const char* winner;     // "" for nobody
  };
  const Case cases[] = {
      {"later sibling on top", 0, 0, false, false, "B2"},
      {"higher canvas order on top", 5, 0, false, false, "A"},
      {"an image above blocks", 0, 0, true, true, ""},
      {"an image that is no raycast target lets it through", 0, 0, true, false, "B2"},
  };
  for (const Case& c : cases) {
    TestWorld w;
    auto& probeObject = w.make("Receiver");
    auto& probe = probeObject.addComponent<UiProbe>();
    std::vector<std::string> got;
    // Each button reports twice: its listener records which one fired, and the bound operation
    // counts on a probe shared by all of them. The name is captured by value because the click
    // comes long after this call has returned.
    auto addButton = [&](GameObject& parent, const std::string& name) {
      GameObject& o = w.make(name, &parent);
      placeAt(o, {640, 360}, {200, 100});
      o.addComponent<Image>();
      o.addComponent<Button>().addListener([&got, name] { got.push_back(name); });
      o.getComponent<Button>()->onClick.push_back(UiOperation::on(probe, "Clicked"));
      return &o;
    };
    Canvas& a = makeCanvas(w, "A", c.sortA);
    Canvas& b = makeCanvas(w, "B", c.sortB);
    addButton(a.gameObject(), "A");
    addButton(b.gameObject(), "B1");
    addButton(b.gameObject(), "B2");
    if (c.blockerOnTop) {
      GameObject& blocker = w.make("Blocker", &b.gameObject());
      // Smaller than the buttons but over the click point, and made last in canvas B, so it lies
      // above B2 there.
      placeAt(blocker, {640, 360}, {50, 50});
      blocker.addComponent<Image>().raycastTarget = c.blockerTargets;
    }
    w.frame();
    click(w->system<UiSystem>(), {640, 360}, /*finger*/ 0);
    if (*c.winner) {
      ASSERT_EQ(got.size(), 1u) << c.name;
      EXPECT_EQ(got[0], c.winner) << c.name;
    } else {
      EXPECT_TRUE(got.empty()) << c.name;
    }
    // Listeners and bound operations must agree, also when nobody was hit.
    EXPECT_EQ(probe.clicks, static_cast<int>(got.size())) << c.name;
  }
}

TEST(UiButton, TwoFingersPressTwoButtonsAtOnce) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  std::vector<std::string> got;
  for (const char* name : {"Left", "Right"}) {
    GameObject& o = w.make(name, &canvas.gameObject());
    placeAt(o, {std::string(name) == "Left" ? 200.0f : 1000.0f, 600}, {150, 150});
    o.addComponent<Image>();
    o.addComponent<Button>().addListener([&got, n = std::string(name)] { got.push_back(n); });
  }
  UiSystem& ui = w->system<UiSystem>();
  // Each finger has its own id and its own press, so the second down must not release the first
  // button. The fingers lift in the opposite order, and got records releases: Right comes before
  // Left.
  ui.pointer(UiPointerEvent::down({200, 600}, 0));
  ui.pointer(UiPointerEvent::down({1000, 600}, 1));
  EXPECT_TRUE(w->find("Left")->getComponent<Button>()->pressed());
  EXPECT_TRUE(w->find("Right")->getComponent<Button>()->pressed());
  ui.pointer(UiPointerEvent::up({1000, 600}, 1));
  ui.pointer(UiPointerEvent::up({200, 600}, 0));
  EXPECT_EQ(got, (std::vector<std::string>{"Right", "Left"}));
}

TEST(UiButton, AHiddenPressedButtonComesBackReleased) {
  ButtonScene s;
  s.ui->pointer(UiPointerEvent::down({150, 130}, 3));
  s.w->find("Play")->setActive(false);
  // The release arrives while the button is inactive, so it must neither click nor leave the press
  // behind for when the button returns.
  s.ui->pointer(UiPointerEvent::up({150, 130}, 3));
  s.w->find("Play")->setActive(true);
  EXPECT_FALSE(s.button->pressed());
  EXPECT_EQ(s.probe->clicks, 0);
}

// Covers two ways for an element to vanish under the pointer: from inside its own click, and from
// outside after it has been hovered. Each time a further move follows, because that is when a
// remembered but destroyed element would be used.
TEST(UiButton, ElementsDestroyedBetweenEventsAreNeverTouched) {
  ButtonScene s;
  // The click handler destroys its own button; the pointer keeps moving over where it was.
  s.button->addListener([&s] { s.w->destroyImmediate(*s.w->find("Play")); });
  s.ui->pointer(UiPointerEvent::move({150, 130}));
  click(*s.ui, {150, 130});
  s.ui->pointer(UiPointerEvent::move({155, 135}));
  // The bound operation is still counted although a listener destroyed the button during the same
  // click. From here on s.button points at a destroyed object and is left alone.
  EXPECT_EQ(s.probe->clicks, 1);
  EXPECT_EQ(s.w->find("Play"), nullptr);
  // Destroyed by other code between frames, then a move over it.
  Canvas& canvas = *s.w->find("Canvas")->getComponent<Canvas>();
  GameObject& other = s.w.make("Other", &canvas.gameObject());
  placeAt(other, {640, 360}, {100, 100});
  other.addComponent<Image>();
  other.addComponent<Button>();
  s.w.frame();
  s.ui->pointer(UiPointerEvent::move({640, 360}));
  s.w->destroyImmediate(other);
  s.ui->pointer(UiPointerEvent::move({641, 361}));
  EXPECT_EQ(s.ui->raycast({641, 361}), nullptr);
}

}  // namespace
}  // namespace ah::test
