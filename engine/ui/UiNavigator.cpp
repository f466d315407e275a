/*
 * Moves a selection among on-screen controls by keyboard or gamepad and draws a highlight around
 * it. At the start of a frame, keys, d-pad and stick become move and submit calls, which change
 * the selection, a slider's value or a control's state. After the update, four bars are placed
 * around the selected control or hidden. Both halves share the selection and the shown flag and
 * check reachability first, so a control that becomes covered or disabled loses its highlight and
 * can't be submitted.
 */
#include "engine/ui/UiNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"

namespace ah {

namespace {
Vec2 centre(const UiRect& r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}
// Null when the control has no RectTransform. Callers outside reachable() dereference the result
// only after reachable() has returned true.
const UiRect* rectOf(const Selectable& s) {
  const RectTransform* t = s.getComponent<RectTransform>();
  return t ? &t->rect() : nullptr;
}
bool inOverlayCanvas(const Selectable& s) {
  const Canvas* c = s.gameObject().getComponentInParent<Canvas>();
  return c && c->isActiveAndEnabled() && c->renderMode == CanvasRenderMode::ScreenSpaceOverlay;
}
}  // namespace

UiNavigator::UiNavigator(World& world) : world_(world) {
  // Made after both, so each frame reads the input the UI system has already routed.
  world_.system<InputSystem>();
  world_.system<UiSystem>();
}

bool UiNavigator::reachable(Selectable& s) const {
  if (!s.isInteractable() || !inOverlayCanvas(s)) return false;
  const UiRect* r = rectOf(s);
  if (!r || r->width <= 0 || r->height <= 0) return false;
  // The hit may be a child such as a button's label, so the loop below climbs the parents looking
  // for the control. No hit at all means unreachable.
  GameObject* hit = world_.system<UiSystem>().raycast(centre(*r));
  // The control itself or one of its parts takes the pointer there: nothing lies over it.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &s.gameObject()) return true;
  }
  return false;
}

Selectable* UiNavigator::firstControl() const {
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Transform* root : world_.roots()) {
    for (Selectable* s : root->gameObject().getComponentsInChildren<Selectable>()) {
      if (!reachable(*s)) continue;
      const Vec2 c = centre(*rectOf(*s));
      const float score = c.y * 10 + c.x;  // reading order: the top row first, then from the left
      // A pixel of height weighs as much as ten of width: a centre at (500, 100) scores 1500 and
      // beats one at (20, 160) with 1620.
      if (score < bestScore) bestScore = score, best = s;
    }
  }
  return best;
}

Selectable* UiNavigator::nearest(const UiRect& from, Direction d) const {
  const bool vertical = d == Direction::Up || d == Direction::Down;
  // Y grows downwards, so Up and Left are the negative directions; after this factor, a control on
  // the wanted side has a positive distance.
  const float sign = d == Direction::Up || d == Direction::Left ? -1.0f : 1.0f;
  const Vec2 origin = centre(from);
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Transform* root : world_.roots()) {
    for (Selectable* s : root->gameObject().getComponentsInChildren<Selectable>()) {
      if (s == selected_.get() || !reachable(*s)) continue;
      const UiRect& r = *rectOf(*s);
      const Vec2 delta = centre(r) - origin;
      const float along = (vertical ? delta.y : delta.x) * sign;
      // Wholly beyond the current control's edge on that side (a couple of pixels of overlap
      // allowed), so a long slider next to a small toggle is not "to its right".
      const float beyond = vertical ? (sign > 0 ? r.y - from.yMax() : from.y - r.yMax())
                                    : (sign > 0 ? r.x - from.xMax() : from.x - r.xMax());
      // Going down from a control that ends at y 140, one starting at 139 passes with -1, and one
      // starting at 130 is rejected with -10.
      if (along <= 1.0f || beyond < -2.0f) continue;
      // Sideways, what counts is the gap between the two spans: controls of one column line up
      // by their left edges, not their centres.
      const float gap = vertical ? std::max({0.0f, r.x - from.xMax(), from.x - r.xMax()})
                                 : std::max({0.0f, r.y - from.yMax(), from.y - r.yMax()});
      // Weighs little, to choose between controls in line. One in line, 200 away with offset 30,
      // scores 206 and beats one only 50 away with a gap of 10, which scores over a million.
      const float offset = std::abs(vertical ? delta.x : delta.y);
      // Controls in line (their spans overlap) come first; the rest only when none is.
      const float score = (gap > 0 ? 1e6f : 0.0f) + along + 3.0f * gap + 0.2f * offset;
      if (score < bestScore) bestScore = score, best = s;
    }
  }
  return best;
}

void UiNavigator::select(Selectable* s) {
  selected_ = Ref<Selectable>(s);
  shown_ = s != nullptr;
}

void UiNavigator::move(Direction d) {
  Selectable* current = selected_.get();
  // With no usable selection, the press only picks the starting control and doesn't move on from
  // it. If none is reachable, the selection is cleared.
  if (!current || !reachable(*current)) {
    select(firstControl());
    return;
  }
  shown_ = true;
  // Left and right always adjust a slider, so only up and down can leave it.
  if (auto* slider = dynamic_cast<Slider*>(current); slider && (d == Direction::Left || d == Direction::Right)) {
    // A range of 0 to 50 moves by 5 per press. The result may lie past either end when it goes to
    // setValue.
    const float step = (slider->maxValue - slider->minValue) * kSliderStep;
    float next = slider->value() + (d == Direction::Right ? step : -step);
    if (slider->wholeNumbers) next = std::round(next);
    slider->setValue(next);
    return;
  }
  // With no candidate on that side, the selection stays.
  if (Selectable* next = nearest(*rectOf(*current), d)) select(next);
}

void UiNavigator::submit() {
  Selectable* s = selected_.get();
  if (!s || !reachable(*s)) return;
  shown_ = true;
  // Other controls, sliders included, match neither branch and only get their highlight shown.
  if (auto* button = dynamic_cast<Button*>(s)) {
    button->press();
  } else if (auto* toggle = dynamic_cast<Toggle*>(s)) {
    toggle->setIsOn(!toggle->isOn);
  }
}

void UiNavigator::beginFrame() {
  InputSystem& in = world_.system<InputSystem>();
  // Done before the keys are read, so a key in the same frame as a pointer press shows the
  // highlight again.
  for (const PointerEvent& p : in.pointerEvents()) {
    if (p.phase == PointerEvent::Phase::Began) shown_ = false;
  }
  // The stick counts as a direction past half way, repeating while held.
  const Vec2 stick = in.leftStick();
  int stickDir = -1;
  if (std::max(std::abs(stick.x), std::abs(stick.y)) > 0.5f) {
    // The numbers follow the order of Direction, which the cast below relies on. The stronger axis
    // wins, and a tie goes to vertical.
    stickDir = std::abs(stick.x) > std::abs(stick.y) ? (stick.x > 0 ? 3 : 2) : (stick.y > 0 ? 0 : 1);
  }
  const double now = world_.time().unscaledTime;
  bool stickFires = false;
  // A new direction fires at once and arms the longer delay: held from 0 s, it fires at about 0,
  // 0.4, 0.55 and 0.7 s. Letting go stores -1, so the next push fires at once again.
  if (stickDir != heldDirection_) {
    heldDirection_ = stickDir;
    stickFires = stickDir >= 0;
    nextRepeat_ = now + kRepeatDelay;
  } else if (stickDir >= 0 && now >= nextRepeat_) {
    stickFires = true;
    nextRepeat_ = now + kRepeatEvery;
  }
  const struct {
    Key key;
    GamepadButton pad;
    Direction d;
  } moves[] = {{Key::Up, GamepadButton::DpadUp, Direction::Up},
               {Key::Down, GamepadButton::DpadDown, Direction::Down},
               {Key::Left, GamepadButton::DpadLeft, Direction::Left},
               {Key::Right, GamepadButton::DpadRight, Direction::Right}};
  for (const auto& m : moves) {
    // The three sources are joined, so using several for one direction in a frame moves once.
    if (in.getKeyDown(m.key) || in.getGamepadButtonDown(m.pad) ||
        (stickFires && stickDir == static_cast<int>(m.d)))
      move(m.d);
  }
  // Comes after the moves, so a press in the same frame acts on the newly selected control.
  if (in.getKeyDown(Key::Return) || in.getKeyDown(Key::KeypadEnter) || in.getGamepadButtonDown(GamepadButton::A))
    submit();
}

GameObject& UiNavigator::frame() {
  if (GameObject* f = frame_.get()) return *f;
  GameObject& f = world_.createObject("UiNavigatorFrame");
  f.keepAcrossLoads();
  f.addComponent<RectTransform>();
  f.addComponent<Canvas>().sortingOrder = 1000;
  // The creation order must match the rectangles in afterUpdate(), which addresses the bars by
  // child index.
  for (const char* side : {"Top", "Bottom", "Left", "Right"}) {
    GameObject& bar = world_.createObject(side);
    bar.transform().setParent(&f.transform());
    auto& r = bar.addComponent<RectTransform>();
    // With anchors and pivot at the same corner, afterUpdate() can write plain pixel positions and
    // sizes.
    r.anchorMin = r.anchorMax = r.pivot = Vec2(0, 0);
    auto& image = bar.addComponent<Image>();
    image.color = Color{1.0f, 0.82f, 0.25f, 1};
    // Otherwise a bar lying over a neighbour's centre could take the raycast and make that
    // neighbour unreachable.
    image.raycastTarget = false;
  }
  frame_ = Ref<GameObject>(&f);
  return f;
}

void UiNavigator::afterUpdate() {
  Selectable* s = selected_.get();
  // Checked anew each time, so the highlight also follows a control that moves.
  const bool show = shown_ && s && reachable(*s);
  if (!show) {
    if (GameObject* f = frame_.get()) f->setActive(false);
    return;
  }
  GameObject& f = frame();
  f.setActive(true);
  const UiRect r = *rectOf(*s);
  const float t = 3;  // pixels
  // Top and bottom include the corners. A control at (100, 50) sized 200 by 40 gets bars at (97,
  // 47) and (97, 90), each 206 by 3, and at (97, 50) and (300, 50), each 3 by 40.
  const UiRect bars[] = {{r.x - t, r.y - t, r.width + 2 * t, t},
                         {r.x - t, r.y + r.height, r.width + 2 * t, t},
                         {r.x - t, r.y, t, r.height},
                         {r.x + r.width, r.y, t, r.height}};
  for (int i = 0; i < 4 && i < f.transform().childCount(); ++i) {
    auto* bar = f.transform().child(i)->gameObject().getComponent<RectTransform>();
    bar->anchoredPosition = Vec2(bars[i].x, bars[i].y);
    bar->sizeDelta = Vec2(bars[i].width, bars[i].height);
  }
}

}  // namespace ah
