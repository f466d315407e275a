#pragma once

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// Receives UI operations and remembers them.
class UiProbe : public Behaviour {
  AH_COMPONENT(UiProbe, Behaviour)

 public:
  int clicks = 0;
  std::vector<float> values;
  std::vector<bool> flags;
  void Clicked() { ++clicks; }
  void SetValue(float v) { values.push_back(v); }
  void SetFlag(bool on) { flags.push_back(on); }
};

// An element under `parent` with the given anchors, pivot, position and size.
inline RectTransform& place(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  auto* rt = o.getComponent<RectTransform>();
  if (!rt) rt = &o.addComponent<RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->pivot = pivot;
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return *rt;
}

// A centred element of `size` at pixel `centre` of a 1280x720 canvas without scaling.
inline RectTransform& placeAt(GameObject& o, Vec2 centre, Vec2 size) {
  return place(o, {0, 0}, {0, 0}, {0.5f, 0.5f}, centre, size);
}

inline Canvas& makeCanvas(TestWorld& w, const std::string& name = "Canvas", int sortingOrder = 0) {
  GameObject& o = w.make(name);
  o.addComponent<RectTransform>();
  Canvas& c = o.addComponent<Canvas>();
  c.sortingOrder = sortingOrder;
  w->system<UiSystem>().setScreenSize(1280, 720);
  return c;
}

inline void click(UiSystem& ui, Vec2 at, int id = UiPointerEvent::kMouse) {
  ui.pointer(UiPointerEvent::down(at, id));
  ui.pointer(UiPointerEvent::up(at, id));
}

}  // namespace ah::test
