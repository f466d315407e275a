#include "game/flow/LevelSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/FlowNames.h"

namespace ah {

namespace {
struct Page {
  std::string_view scene;
  int lastLevel;
};
// The level-select screens and the last level each one shows. "Level4" is the Supermarket's
// screen: it is reached with map 2, so it offers levels 21-30 like "Level3" and opens by the same
// rule (by a rule of its own for 31-40 it opened on the wrong thumbnail).
constexpr Page kPages[] = {{FlowScenes::kLevels, 10}, {FlowScenes::kLevel2, 20}, {FlowScenes::kLevel3, 30}, {FlowScenes::kLevel4, 30}};
// A short drag still turns one page when it goes this far (a fifth of a thumbnail).
constexpr float kFlick = LevelSlider::kThumbnailWidth * 0.2f;
}  // namespace

std::optional<float> LevelSlider::openingX(std::string_view scene, int unlocked) {
  for (const Page& p : kPages) {
    if (p.scene != scene) continue;
    // Level n of the page sits at thumbnail n - first; u = 0 lands one thumbnail before it.
    if (unlocked > p.lastLevel) return -9 * kThumbnailWidth;
    return kThumbnailWidth * static_cast<float>(p.lastLevel - 9) -
           kThumbnailWidth * static_cast<float>(unlocked);
  }
  return std::nullopt;
}

void LevelSlider::start() {
  startFrame_ = Time::frameCount();
  target_ = x();
  if (auto opening = openingX(world().activeScene().name, prefs().getInt(FlowKeys::kLevelUnlock))) {
    setX(*opening);
    // A screen reached before its levels are open (the Supermarket before level 21) opens with
    // every thumbnail far off to the right: it slides the first one into view from there.
    target_ = *opening > kThumbnailWidth ? 0.0f : *opening;
  }
}

float LevelSlider::x() const {
  return content ? content->anchoredPosition.x : 0.0f;
}

void LevelSlider::setX(float x) {
  if (RectTransform* c = content.get()) c->anchoredPosition = Vec2(x, 0);
}

float LevelSlider::minX() const {
  if (!content) return 0;
  const size_t n = content->gameObject().transform().children().size();
  return n > 1 ? -kThumbnailWidth * static_cast<float>(n - 1) : 0.0f;
}

float LevelSlider::unitsPerPixel() const {
  const Canvas* canvas = gameObject().getComponentInParent<Canvas>();
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  return scale > 0 ? 1.0f / scale : 1.0f;
}

void LevelSlider::update() {
  // The opening place is what the first frame shows, wherever the strip heads after it.
  if (dragging_ || !content || Time::frameCount() == startFrame_) return;
  const float now = x();
  if (now == target_) return;
  const float step = std::min(1.0f, settleRate * Time::unscaledDeltaTime());
  const float next = now + (target_ - now) * step;
  setX(std::abs(target_ - next) < 0.5f ? target_ : next);
}

void LevelSlider::Next() {
  const float from = std::round(target_ / kThumbnailWidth) * kThumbnailWidth;
  target_ = std::clamp(from - kThumbnailWidth, minX(), 0.0f);
}

void LevelSlider::Previous() {
  const float from = std::round(target_ / kThumbnailWidth) * kThumbnailWidth;
  // The opening place before the first level is not a page to go back to: from there either
  // arrow lands on the first thumbnail.
  target_ = std::clamp(from + kThumbnailWidth, minX(), 0.0f);
  if (from > 0) target_ = 0;
}

void LevelSlider::onPointerDown(const UiPointerEvent& e) {
  dragging_ = true;
  downPointerX_ = e.position.x;
  downX_ = x();
}

void LevelSlider::onDrag(const UiPointerEvent& e) {
  if (!dragging_) return;
  const float moved = (e.position.x - downPointerX_) * unitsPerPixel();
  // One thumbnail of give past either end, then the strip stops (a strip that opened further
  // out may still be dragged from where it is).
  const float low = std::min(minX() - kThumbnailWidth, downX_);
  const float high = std::max(kThumbnailWidth, downX_);
  setX(std::clamp(downX_ + moved, low, high));
}

void LevelSlider::onPointerUp(const UiPointerEvent&) {
  if (!dragging_) return;
  dragging_ = false;
  const float moved = x() - downX_;
  const float startPage = std::round(downX_ / kThumbnailWidth);
  float page = std::round(x() / kThumbnailWidth);
  if (page == startPage && std::abs(moved) >= kFlick) page += moved < 0 ? -1.0f : 1.0f;
  target_ = std::clamp(page * kThumbnailWidth, minX(), 0.0f);
}

void LevelSlider::onDisable() {
  Selectable::onDisable();
  // A drag cut short by hiding the screen settles where it was when the screen comes back.
  if (dragging_) {
    dragging_ = false;
    target_ = std::clamp(std::round(x() / kThumbnailWidth) * kThumbnailWidth, minX(), 0.0f);
  }
}

AH_REFLECT(LevelSlider) {
  t.field(AH_FIELD(content));
  t.field(AH_FIELD(settleRate));
  t.method("Next", &LevelSlider::Next);
  t.method("Previous", &LevelSlider::Previous);
}

}  // namespace ah
