/*
 * Switches between the settings screen and the screen it was opened from, and between the pages
 * inside the panel. Each switch ends by clearing the navigator's selection, once the right objects
 * are active. ResetDefaults restores the stored settings first and then has the controls under the
 * panel read them again, while update recomputes the calibration mark's grey from the stored
 * brightness.
 */
#include "game/flow/SettingsPanel.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiNavigator.h"
#include "game/flow/GameSettings.h"
#include "game/flow/SettingChoice.h"
#include "game/flow/SettingControl.h"

namespace ah {

AH_REFLECT(SettingsPanel) {
  t.field(AH_FIELD(panel));
  t.field(AH_FIELD(returnTo));
  t.field(AH_FIELD(calibrationMark));
  t.field(AH_FIELD(calibrationLevel));
  t.method("Open", &SettingsPanel::Open);
  t.method("Back", &SettingsPanel::Back);
  t.method("ResetDefaults", &SettingsPanel::ResetDefaults);
  t.method("ShowControls", &SettingsPanel::ShowControls);
  t.method("ShowSettings", &SettingsPanel::ShowSettings);
}

namespace {
void showPage(GameObject* panel, const char* page) {
  if (!panel) return;
  for (Transform* child : panel->transform().children()) {
    // A child without children of its own keeps its state unless it bears the page's name; the
    // others count as pages, and only the named one stays active.
    if (child->childCount() > 0 || child->gameObject().name() == page)
      child->gameObject().setActive(child->gameObject().name() == page);
  }
}
}  // namespace

void SettingsPanel::Open() {
  if (GameObject* from = returnTo.get()) from->setActive(false);
  if (GameObject* p = panel.get()) p->setActive(true);
  showPage(panel.get(), "Frame");
  // Keyboard and pad players start on the panel's first control.
  world().system<UiNavigator>().select(nullptr);
}

void SettingsPanel::Back() {
  if (GameObject* p = panel.get()) p->setActive(false);
  if (GameObject* from = returnTo.get()) from->setActive(true);
  world().system<UiNavigator>().select(nullptr);
}


void SettingsPanel::ShowControls() {
  showPage(panel.get(), "Controls");
  world().system<UiNavigator>().select(nullptr);
}

void SettingsPanel::ShowSettings() {
  showPage(panel.get(), "Frame");
  world().system<UiNavigator>().select(nullptr);
}

void SettingsPanel::ResetDefaults() {
  world().system<GameSettings>().resetAll();
  if (GameObject* p = panel.get()) {
    for (auto* c : p->getComponentsInChildren<SettingControl>(true)) c->refresh();
    for (auto* c : p->getComponentsInChildren<SettingChoice>(true)) c->refresh();
  }
}

void SettingsPanel::update() {
  Image* mark = calibrationMark.get();
  if (!mark) return;
  // The same gamma step the picture gets, applied to the mark's grey.
  const float gamma = world().system<GameSettings>().get(GameSettings::Setting::Brightness);
  // With the default level of 0.06, a gamma of 1 leaves the grey at 0.06 and a gamma of 2 lifts it
  // to about 0.245. Gamma must not be zero here.
  const float v = std::pow(calibrationLevel, 1.0f / gamma);
  mark->color = Color{v, v, v, 1};
}

}  // namespace ah
