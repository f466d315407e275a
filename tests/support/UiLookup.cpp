/*
 * Finds UI elements and immediate-mode buttons by name or label and presses them through pointer
 * events. Element lookups run a layout before the rectangle is read, while button lookups search
 * the GUI draw list as it stands, so a frame must have drawn the button first.
 */
#include "tests/support/UiLookup.h"

#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace ah::test {

std::optional<UiRect> uiRect(World& world, std::string_view name) {
  GameObject* o =
      name.find('/') == std::string_view::npos ? world.find(name) : world.findPath(name);
  const RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  // Rectangles are from the last layout; a screen-size change since then would leave them stale.
  world.system<UiSystem>().layout();
  return rt->rect();
}

std::optional<Vec2> uiCentre(World& world, std::string_view name) {
  const std::optional<UiRect> r = uiRect(world, name);
  if (!r) return std::nullopt;
  return r->center();
}

std::optional<UiRect> guiButtonRect(World& world, std::string_view label) {
  for (const GuiDrawItem& item : world.system<UiSystem>().guiDrawList()) {
    if (item.kind == GuiDrawItem::Kind::Button && item.text == label) return item.rect;
  }
  return std::nullopt;
}

bool pressOnMain(World& world, std::string_view name) {
  if (!world.loadBuildSettings() || !world.loadSceneNow("Main")) return false;
  // Both the screen and the UI system get the size, and a frame runs before the button is looked
  // up.
  Screen::setSize(1280, 720);
  UiSystem& ui = world.system<UiSystem>();
  ui.setScreenSize(1280, 720);
  world.step(1.0f / 60.0f);
  const std::optional<Vec2> at = uiCentre(world, name);
  if (!at) return false;
  // Down and up land on the same point with no frame between them; the steps after let the press
  // take effect.
  ui.pointer(UiPointerEvent::down(*at, 0));
  ui.pointer(UiPointerEvent::up(*at, 0));
  world.step(1.0f / 60.0f);
  world.step(1.0f / 60.0f);
  return true;
}

}  // namespace ah::test
