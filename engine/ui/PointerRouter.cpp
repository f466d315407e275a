/*
 * Translates the frame's input pointer events into UI pointer events and sends them on in the
 * order received. Mouse events share one id while fingers keep their own, and the last mouse
 * position is kept between frames to detect hovering. The constructor stores references to both
 * systems, so they must outlive the router.
 */
#include "engine/ui/PointerRouter.h"

#include "engine/input/InputSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace ah {

PointerRouter::PointerRouter(World& world) : input_(world.system<InputSystem>()), ui_(world.system<UiSystem>()) {}

void PointerRouter::setScreenSize(World& world, int width, int height) {
  Screen::setSize(width, height);
  world.system<UiSystem>().setScreenSize(width, height);
  world.system<InputSystem>().setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
}

void PointerRouter::beginFrame() {
  bool mouseMoved = false;
  for (const InputPointerEvent& p : input_.pointerEvents()) {
    // Right and middle buttons do not work the UI.
    if (p.mouse && p.button != 0) continue;
    const int id = p.mouse ? PointerEvent::kMouse : static_cast<int>(p.id);
    PointerEvent e;
    e.id = id;
    e.position = p.position;
    switch (p.phase) {
      case InputPointerEvent::Phase::Began: e.type = PointerEvent::Type::Down; break;
      case InputPointerEvent::Phase::Moved: e.type = PointerEvent::Type::Move; break;
      case InputPointerEvent::Phase::Ended: e.type = PointerEvent::Type::Up; break;
      case InputPointerEvent::Phase::Cancelled: e.type = PointerEvent::Type::Cancel; break;
    }
    if (p.mouse) {
      // This event already tells the UI where the mouse is, so the hover move below is skipped.
      mouseMoved = true;
      lastMouse_ = p.position;
    }
    ui_.pointer(e);
  }
  // A mouse moving with no button held reports no pointer event, but buttons still light up
  // under it.
  const Vec2 mouse = input_.mousePosition();
  // A negative last x, as at the start, sends nothing: the first position is only recorded.
  if (!mouseMoved && mouse != lastMouse_ && lastMouse_.x >= 0.0f) ui_.pointer(PointerEvent::move(mouse));
  lastMouse_ = mouse;
}

}  // namespace ah
