/*
 * Forwards immediate-mode calls to the UiSystem of the current world. The system holds the tint
 * and the draw list, so these functions keep no state of their own. With no world running a
 * warning is logged, nothing is drawn, button answers false and color answers white.
 */
#include "engine/ui/Gui.h"

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace ah {
namespace {

UiSystem* ui() {
  World* w = World::current();
  if (!w) {
    Log::warning("Gui: called with no world running");
    return nullptr;
  }
  return &w->system<UiSystem>();
}

}  // namespace

bool Gui::button(const UiRect& rect, std::string_view label) {
  UiSystem* s = ui();
  return s && s->guiButton(rect, label);
}

void Gui::label(const UiRect& rect, std::string_view text) {
  if (UiSystem* s = ui()) s->guiDraw(GuiDrawItem::Kind::Label, rect, text);
}

void Gui::box(const UiRect& rect, std::string_view text) {
  if (UiSystem* s = ui()) s->guiDraw(GuiDrawItem::Kind::Box, rect, text);
}

void Gui::panel(const UiRect& rect, std::string_view text) {
  if (UiSystem* s = ui()) s->guiDraw(GuiDrawItem::Kind::Panel, rect, text);
}

void Gui::setColor(Color c) {
  if (UiSystem* s = ui()) s->setGuiColor(c);
}

Color Gui::color() {
  UiSystem* s = ui();
  return s ? s->guiColor() : Color::white();
}

const std::vector<GuiDrawItem>& Gui::drawList() {
  // Static, because the caller receives a reference that must outlive the call.
  static const std::vector<GuiDrawItem> kEmpty;
  UiSystem* s = ui();
  return s ? s->guiDrawList() : kEmpty;
}

}  // namespace ah
