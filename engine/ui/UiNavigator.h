#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRect.h"

namespace ah {

class Selectable;

// Keyboard and gamepad control of the canvases' buttons, toggles and sliders: the arrows, the
// pad's d-pad or left stick move a visible frame to the nearest control in that direction,
// Return, Space or the pad's A press it, and left and right move a framed slider. Only controls
// a pointer could reach count (nothing covers their centre), so a panel on top keeps the focus
// to itself. A pointer press hides the frame until the next key.
class UiNavigator final : public System {
 public:
  enum class Direction { Up, Down, Left, Right };

  explicit UiNavigator(World& world);

  Selectable* selected() const { return selected_.get(); }
  // Frames `s` (null: nothing) as if the player had moved there.
  void select(Selectable* s);
  // What a key or the pad asked this frame, applied now (tests and bots call these too).
  void move(Direction d);
  void submit();

  // Slider steps per press: a tenth of the range.
  static constexpr float kSliderStep = 0.1f;
  // The pad's stick repeats a held direction after this, then at this pace.
  static constexpr float kRepeatDelay = 0.4f;
  static constexpr float kRepeatEvery = 0.15f;

  void beginFrame() override;
  void afterUpdate() override;

 private:
  bool reachable(Selectable& s) const;
  Selectable* firstControl() const;
  Selectable* nearest(const UiRect& from, Direction d) const;
  // The frame's four bars, on a canvas above every other; made the first time it shows.
  GameObject& frame();

  World& world_;
  Ref<Selectable> selected_;
  Ref<GameObject> frame_;
  bool shown_ = false;  // the frame is drawn (keys in use since the last pointer press)
  int heldDirection_ = -1;  // the stick's, for its repeat
  double nextRepeat_ = 0;
};

}  // namespace ah
