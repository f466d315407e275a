#pragma once

#include <array>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiPointerEvent.h"

namespace ah {

// The tints a selectable lays over its target graphic, one per state.
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  static void reflect(RecordBuilder<ColorBlock>& t);
};

// A UI element that answers pointers: buttons, toggles and sliders. The UI system sends it
// the pointer events of the graphics at or under it (its own object and its children).
class Selectable : public Behaviour {
  AH_COMPONENT(Selectable, Behaviour)

 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  // Off: it draws as disabled and takes no pointer, but still blocks what lies under it.
  bool interactable = true;
  // Tinted by state; the object's own graphic when empty.
  Ref<Graphic> targetGraphic;
  ColorBlock colors;

  bool isInteractable() const { return interactable && isActiveAndEnabled(); }
  void setInteractable(bool on) { interactable = on; }
  State currentState() const;
  // Held down by a pointer that is over it.
  bool pressed() const { return held_ && pressedInside_; }
  Graphic* tintedGraphic() const;

  // Pointer hooks, called by UiSystem only while interactable.
  virtual void onPointerDown(const UiPointerEvent&) {}
  virtual void onPointerUp(const UiPointerEvent&) {}
  // Down and up on this same element.
  virtual void onPointerClick(const UiPointerEvent&) {}
  virtual void onDrag(const UiPointerEvent&) {}
  // Before the layout visits its children: sliders place their fill and handle here.
  virtual void updateVisuals() {}

  void onDisable() override;

 private:
  friend class UiSystem;
  bool held_ = false;  // a pointer went down on it and is not up yet
  bool pressedInside_ = false;
  int hovered_ = 0;  // pointers over it
};

}  // namespace ah
