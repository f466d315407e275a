/*
 * Drives sliders and toggles through setters and pointer events, and checks both the resulting
 * state and the calls made to bound operations. The slider tests load a scene whose onValueChanged
 * is wired to a UiProbe, which records every value it receives, so a missing or extra notification
 * shows up as a wrong count. Pointer events go straight to UiSystem::pointer, which needs
 * rectangles from an earlier layout. The toggle test builds its group in code and records flags
 * the same way.
 */
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

namespace ah::test {

namespace {

// A look-sensitivity slider as the pause menu has it: 0.5..10, track 200..600 x 300..320,
// its value changes bound to Receiver's UiProbe.SetValue.
constexpr const char* kSliderScene = R"({"objects": [
  {"name": "Receiver", "components": [{"type": "UiProbe"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "mainSlider", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
       "anchoredPosition": [200, 300], "sizeDelta": [400, 20]},
      {"type": "Image"},
      {"type": "Slider", "minValue": 0.5, "maxValue": 10, "value": 3,
       "fillRect": "Canvas/mainSlider/Fill Area/Fill",
       "handleRect": "Canvas/mainSlider/Handle Area/Handle",
       "onValueChanged": [{"target": "Receiver", "method": "SetValue"}]}],
     "children": [
      {"name": "Fill Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]}, {"type": "Image"}]}]},
      {"name": "Handle Area", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
       "children": [{"name": "Handle", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [20, 0]}, {"type": "Image"}]}]}]}]}]})";

// Loads the scene afresh for each test or case, so no value or drag carries over. The pointers
// refer to objects inside w and are good only as long as it lives.
struct SliderScene {
  TestWorld w;
  UiProbe* probe;
  Slider* slider;
  UiSystem* ui;
  SliderScene() {
    // A constructor can't use ASSERT_TRUE, which returns from the function, so this is an EXPECT.
    EXPECT_TRUE(w.loadSceneText(kSliderScene)) << w.lastError();
    probe = w->find("Receiver")->getComponent<UiProbe>();
    slider = w->find("mainSlider")->getComponent<Slider>();
    ui = &w->system<UiSystem>();
    ui->setScreenSize(1280, 720);
    // Runs a frame so that track, handle and fill have their rectangles before a test presses on
    // them.
    w.frame();
  }
};

TEST(UiSlider, ValueChangesCallTheBoundOperationClampedAndRounded) {
  struct Case {
    const char* name;
    bool wholeNumbers;
    float set;
    float want;       // the value afterwards
    bool notified;    // whether the operation ran
  };
  // Each case starts from the scene's value of 3 in the range 0.5 to 10, which is why setting 3
  // again must stay silent.
  const Case cases[] = {
      {"inside the range", false, 4.25f, 4.25f, true},
      {"below the minimum", false, -3, 0.5f, true},
      {"above the maximum", false, 99, 10, true},
      {"unchanged is silent", false, 3, 3, false},
      {"whole numbers round half to even", true, 4.5f, 4, true},
      {"whole numbers round up past the half", true, 6.6f, 7, true},
      {"whole numbers clamp first", true, 12.7f, 10, true},
  };
  for (const Case& c : cases) {
    SliderScene s;
    s.slider->wholeNumbers = c.wholeNumbers;
    // Drops whatever loading and the first frame may have recorded, so only the setValue call
    // below is counted.
    s.probe->values.clear();
    s.slider->setValue(c.set);
    EXPECT_FLOAT_EQ(s.slider->value(), c.want) << c.name;
    if (c.notified) {
      ASSERT_EQ(s.probe->values.size(), 1u) << c.name;
      // The operation receives the value after clamping and rounding, not the one asked for:
      // setting -3 delivers 0.5.
      EXPECT_FLOAT_EQ(s.probe->values[0], c.want) << c.name;
    } else {
      EXPECT_TRUE(s.probe->values.empty()) << c.name;
    }
  }
}

TEST(UiSlider, DraggingTheHandleSetsTheValueAndMovesHandleAndFill) {
  SliderScene s;
  // Taken as a copy before the drag, so the press below uses the handle's starting place.
  const UiRect handle = s.w->find("Handle")->getComponent<RectTransform>()->rect();
  // 3 of 0.5..10 is 26.3 % along the 400-pixel track.
  const float t0 = (3 - 0.5f) / 9.5f;
  EXPECT_NEAR(handle.center().x, 200 + 400 * t0, 1e-3f);

  // The handle's centre already stands for the value 3, so pressing there gives no change to
  // report. The later events repeat id 0 to stay part of this drag.
  s.ui->pointer(UiPointerEvent::down(handle.center(), 0));
  s.ui->pointer(UiPointerEvent::move({500, 310}, 0));  // 75 % along
  s.ui->pointer(UiPointerEvent::move({900, 310}, 0));  // past the end
  s.ui->pointer(UiPointerEvent::move({400, 400}, 0));  // half way, below the track: still dragging
  s.ui->pointer(UiPointerEvent::up({400, 400}, 0));
  ASSERT_EQ(s.probe->values.size(), 3u) << "the press on the handle itself changes nothing";
  // x = 500 is 300 of 400 pixels along, so the value is 0.5 + 9.5 * 0.75 = 7.625.
  EXPECT_NEAR(s.probe->values[0], 0.5f + 9.5f * 0.75f, 1e-4f);
  EXPECT_FLOAT_EQ(s.probe->values[1], 10);
  // Only x counts on this horizontal track: 400 is half way, giving 5.25 although y has left the
  // track.
  EXPECT_NEAR(s.probe->values[2], 0.5f + 9.5f * 0.5f, 1e-4f);

  // The drag changes the value at once, but the rectangles are read after a frame has laid them
  // out again.
  s.w.frame();
  EXPECT_NEAR(s.w->find("Handle")->getComponent<RectTransform>()->rect().center().x, 400, 1e-3f);
  // The fill reaches from the track's left end to the value, so half of 400 pixels is 200.
  const UiRect fill = s.w->find("Fill")->getComponent<RectTransform>()->rect();
  EXPECT_NEAR(fill.x, 200, 1e-3f);
  EXPECT_NEAR(fill.width, 200, 1e-3f);

  // Moves after the release drag nothing.
  s.ui->pointer(UiPointerEvent::move({250, 310}, 0));
  EXPECT_EQ(s.probe->values.size(), 3u);
}

TEST(UiSlider, DirectionsMapThePointerAlongTheirAxis) {
  struct Case {
    SliderDirection direction;
    Vec2 at;
    float want;  // normalised
  };
  // Track: 200..600 x 300..320.
  const Case cases[] = {
      {SliderDirection::LeftToRight, {300, 310}, 0.25f},
      {SliderDirection::RightToLeft, {300, 310}, 0.75f},
      {SliderDirection::BottomToTop, {300, 315}, 0.25f},
      {SliderDirection::TopToBottom, {300, 315}, 0.75f},
  };
  // x = 300 is 100 of 400 pixels from the left, or 0.25, and 0.75 counted from the right. Screen y
  // runs down, so y = 315 is 5 of 20 pixels up from the bottom edge: 0.25 from the bottom and 0.75
  // from the top.
  for (const Case& c : cases) {
    SliderScene s;
    // With a range of 0 to 1 the value equals the normalised position.
    s.slider->minValue = 0;
    s.slider->maxValue = 1;
    s.slider->direction = c.direction;
    // There is no move or release: the press alone has to set the value.
    s.ui->pointer(UiPointerEvent::down(c.at));
    EXPECT_NEAR(s.slider->value(), c.want, 1e-4f) << static_cast<int>(c.direction);
  }
}

TEST(UiSlider, NotInteractableIgnoresDrags) {
  SliderScene s;
  s.slider->setInteractable(false);
  // On an interactable slider this press would set 7.625, so the value staying at 3 shows that the
  // whole gesture was ignored.
  s.ui->pointer(UiPointerEvent::down({500, 310}));
  s.ui->pointer(UiPointerEvent::move({550, 310}));
  s.ui->pointer(UiPointerEvent::up({550, 310}));
  EXPECT_FLOAT_EQ(s.slider->value(), 3);
  EXPECT_TRUE(s.probe->values.empty());
}

TEST(UiToggle, ClicksFlipItAndAGroupKeepsOneOn) {
  TestWorld w;
  Canvas& canvas = makeCanvas(w);
  auto& probe = w.make("Receiver").addComponent<UiProbe>();
  auto& group = canvas.gameObject().addComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    GameObject& o = w.make("Quality" + std::to_string(i), &canvas.gameObject());
    // The centres are at x = 100, 200 and 300 with boxes 50 wide, so a click hits exactly one
    // toggle.
    placeAt(o, {100.0f + 100.0f * static_cast<float>(i), 100}, {50, 50});
    o.addComponent<Image>();
    GameObject& check = w.make("Check", &o);
    auto& mark = check.addComponent<Image>();
    auto& t = o.addComponent<Toggle>();
    t.isOn = (i == 0);
    t.graphic = &mark;
    t.group = &group;
    // All three toggles report to the same probe, so flags also shows the order in which they
    // changed.
    t.onValueChanged.push_back(UiOperation::on(probe, "SetFlag"));
    toggles.push_back(&t);
  }
  w.frame();
  UiSystem& ui = w->system<UiSystem>();
  // Hits the third toggle while the first is on.
  click(ui, {300, 100});
  EXPECT_FALSE(toggles[0]->isOn);
  EXPECT_TRUE(toggles[2]->isOn);
  EXPECT_EQ(probe.flags, (std::vector<bool>{false, true})) << "the old one went off, then the new one on";
  click(ui, {300, 100});
  EXPECT_TRUE(toggles[2]->isOn) << "the group does not allow all off";
  group.allowSwitchOff = true;
  click(ui, {300, 100});
  EXPECT_FALSE(toggles[2]->isOn);

  // The check mark shows only while on.
  toggles[1]->setIsOn(true);
  w.frame();
  int visibleMarks = 0;
  for (const UiDrawItem& d : ui.drawList()) {
    const auto* src = dynamic_cast<const Image*>(d.source);
    // Counts by alpha, so a mark that stays in the list fully transparent is not taken for a
    // visible one.
    if (src && src->gameObject().name() == "Check" && d.color.a > 0) ++visibleMarks;
  }
  EXPECT_EQ(visibleMarks, 1);
}

}  // namespace
}  // namespace ah::test
