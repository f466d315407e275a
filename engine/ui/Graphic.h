#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiDrawItem.h"

namespace ah {

class TextMeasurer;

// A visible UI element: it draws into its rectangle and, when raycastTarget is on, takes
// pointers (blocking what lies under it).
class Graphic : public Behaviour {
  AH_COMPONENT(Graphic, Behaviour)

 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // The colour as drawn: `color` times the tint of the button or toggle that owns it.
  Color drawColor() const;
  // Appends what this element draws into `rect` (pixels) at canvas scale `scale`.
  virtual void appendDrawItems(const UiRect& rect, float scale, const TextMeasurer& measurer,
                               std::vector<UiDrawItem>& out) const;

 protected:
  friend class Selectable;
  friend class Toggle;
  friend class UiSystem;
  Color tint_ = Color::white();
  float alpha_ = 1;  // toggles fade their check mark with it
};

}  // namespace ah
