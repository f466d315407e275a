/*
 * Holds an on/off state, tells its group when it turns on, and then runs its operations and
 * listeners. The group reference can be changed at any time, so the setters and visual updates
 * first call syncGroup while the toggle is active, which moves its membership from the joined
 * group to the current one.
 */
#include "engine/ui/Toggle.h"

#include "engine/core/GameObject.h"

namespace ah {

void Toggle::onEnable() { syncGroup(); }

void Toggle::syncGroup() {
  if (joined_.get() == group.get()) return;
  if (ToggleGroup* old = joined_.get()) old->remove(*this);
  joined_ = group;
  if (ToggleGroup* g = joined_.get()) {
    g->add(*this);
    // Joining a group that already has one on: the newcomer yields.
    if (isOn) {
      for (Toggle* t : g->members()) {
        if (t != this && t->isOn) {
          isOn = false;
          break;
        }
      }
    }
  }
}

void Toggle::onDisable() {
  Selectable::onDisable();
  if (ToggleGroup* g = joined_.get()) g->remove(*this);
  joined_.reset();
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
  // Must precede the comparison: joining may switch isOn off, and a request for on then has to go
  // through.
  if (isActiveAndEnabled()) syncGroup();
  if (isOn == on) return;
  isOn = on;
  if (on) {
    // The other members go off, and notify, before this toggle's own callbacks run.
    if (ToggleGroup* g = group.get()) g->toggleTurnedOn(*this);
  }
  updateVisuals();
  if (!notify) return;
  const MessageArg arg(on);
  UiOperation::invokeAll(onValueChanged, &arg, "Toggle \"" + gameObject().path() + "\"");
  // Copied so that a listener may add another during the loop.
  const auto listeners = listeners_;
  for (const auto& fn : listeners) fn(on);
}

void Toggle::onPointerClick(const UiPointerEvent&) {
  ToggleGroup* g = group.get();
  if (isOn && g && !g->allowSwitchOff) return;
  setIsOn(!isOn);
}

void Toggle::updateVisuals() {
  if (isActiveAndEnabled()) syncGroup();
  if (Graphic* g = graphic.get()) g->alpha_ = isOn ? 1.0f : 0.0f;
}

AH_REFLECT(Toggle) {
  t.field(AH_FIELD(isOn));
  t.field(AH_FIELD(group));
  t.field(AH_FIELD(graphic));
  t.field(AH_FIELD(onValueChanged));
}

}  // namespace ah
