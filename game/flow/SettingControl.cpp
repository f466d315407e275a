/*
 * Binds a Slider or a Toggle on the same object to one entry of GameSettings. start looks the
 * entry up by name, gives a slider its range and adds a listener that stores each change. refresh
 * goes the other way, writing the stored value into the widget without notifying, so showing a
 * value does not store it again.
 */
#include "game/flow/SettingControl.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/flow/GameSettings.h"

namespace ah {

AH_REFLECT(SettingControl) {
  t.field(AH_FIELD(setting));
  t.method("Refresh", &SettingControl::refresh);
}

void SettingControl::start() {
  const GameSettings::Info* info = GameSettings::find(setting);
  if (!info) {
    Log::warningf("{}: SettingControl names no setting \"{}\"", gameObject().path(), setting);
    return;
  }
  const GameSettings::Setting which = info->setting;
  World* w = &world();
  if (auto* slider = getComponent<Slider>()) {
    slider->minValue = info->minValue;
    slider->maxValue = info->maxValue;
    slider->wholeNumbers = info->whole;
    slider->addListener([w, which](float v) { w->system<GameSettings>().set(which, v); });
  } else if (auto* toggle = getComponent<Toggle>()) {
    toggle->addListener([w, which](bool on) { w->system<GameSettings>().set(which, on ? 1.0f : 0.0f); });
  } else {
    Log::warningf("{}: SettingControl needs a Slider or a Toggle", gameObject().path());
    return;
  }
  // Set only once a widget is bound, so an onEnable that comes before that, or after a failed
  // start, shows nothing.
  bound_ = true;
  refresh();
}

void SettingControl::onEnable() {
  if (bound_) refresh();
}

void SettingControl::refresh() {
  const GameSettings::Info* info = GameSettings::find(setting);
  if (!info) return;
  const float v = world().system<GameSettings>().get(info->setting);
  if (auto* slider = getComponent<Slider>()) slider->setValueWithoutNotify(v);
  if (auto* toggle = getComponent<Toggle>()) toggle->setIsOnWithoutNotify(v != 0);
}

}  // namespace ah
