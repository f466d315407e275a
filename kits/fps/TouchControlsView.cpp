/*
 * Finds the root of the controls each frame, decides for each button whether its image shows, and
 * moves the visible images onto the buttons' current rectangles.
 */
#include "kits/fps/TouchControlsView.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayImage.h"
#include "kits/touch/TouchButton.h"

namespace ah {

AH_REFLECT(TouchControlsView) {
  t.field(AH_FIELD(controls));
  t.field(AH_FIELD(alwaysShow));
}

void TouchControlsView::lateUpdate() {
  GameObject* root = controls.get();
  // The sibling found here is not stored in controls, so the search repeats each frame while that
  // link is empty.
  if (!root && transform().parent()) {
    if (Transform* t = transform().parent()->find("Controlcanvas")) root = &t->gameObject();
  }
  if (!root) return;
  // Nothing here clears shown, so one touch keeps the controls up.
  if (Input::touchCount() > 0) shown = true;
  const Vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  for (TouchButton* b : root->getComponentsInChildren<TouchButton>()) {
    auto* img = b->getComponent<OverlayImage>();
    if (!img) continue;
    // A button that is switched off hides its image too, even with alwaysShow.
    const bool show = (shown || alwaysShow) && b->isActiveAndEnabled();
    if (img->enabled() != show) img->setEnabled(show);
    if (!show) continue;
    const Vec4 r = b->screenRect(screen);
    // Overlay images sit at a normalised point; the inset is the rectangle around it.
    img->transform().setPosition({0.0f, 0.0f, 1.0f});
    img->pixelInset = UiRect(r.x, r.y, r.z, r.w);
  }
}

}  // namespace ah
