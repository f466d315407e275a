/*
 * Flattens the canvas trees into one list of placed elements, builds the frame's draw lists from
 * it and routes pointers through it. Elements are stored in paint order, so drawing walks the list
 * forwards and hit tests walk it backwards. Handlers called from pointer() may change the tree, so
 * they mark the layout stale and the next event lays out again. The immediate-mode GUI shares only
 * the pointer states and the list of finished clicks: pointer() records a click, guiButton() uses
 * it up, and endFrame() drops what is left after publishing the items.
 */
#include "engine/ui/UiSystem.h"

#include "engine/ui/RectMask.h"

#include "engine/input/InputSystem.h"
#include "engine/input/Touch.h"
#include "engine/render/Screen.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FixedAdvanceMeasurer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/OverlayImage.h"
#include "engine/ui/OverlayText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text3D.h"

namespace ah {
namespace {

// Adding an item twice keeps one entry in its old place. The order of the list matters, as it
// settles ties in the stable sorts.
template <class T>
void addUnique(std::vector<Ref<T>>& list, T& item) {
  for (const auto& r : list) {
    if (r.get() == &item) return;
  }
  list.emplace_back(&item);
}

// Also sweeps out links whose target has died; an item that is not in the list is no error.
template <class T>
void removeFrom(std::vector<Ref<T>>& list, T& item) {
  std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

Color tintFor(const Selectable& s) {
  switch (s.currentState()) {
    case Selectable::State::Highlighted: return s.colors.highlightedColor;
    case Selectable::State::Pressed: return s.colors.pressedColor;
    case Selectable::State::Disabled: return s.colors.disabledColor;
    case Selectable::State::Normal: break;
  }
  return s.colors.normalColor;
}

// A canvas inside another enabled canvas belongs to the outer one.
bool nestedInCanvas(const Canvas& c) {
  // Starts at the parent, so a canvas never finds itself. A disabled outer canvas does not count:
  // the inner one is then laid out on its own.
  for (const Transform* t = c.transform().parent(); t; t = t->parent()) {
    if (const Canvas* outer = t->gameObject().getComponent<Canvas>(); outer && outer->isActiveAndEnabled()) return true;
  }
  return false;
}

// Overlays are sorted by this ascending, so a larger z is painted later and ends up on top.
float overlayDepth(const Ref<Behaviour>& b) { return b->transform().position().z; }

}  // namespace

UiSystem::UiSystem(World& world) : world_(world), measurer_(std::make_shared<FixedAdvanceMeasurer>()) {
  // Made first, so input is read before the UI looks at it each frame.
  world.system<InputSystem>();
  // Only notes the size for beginFrame() to compare with; screen_ keeps its initial value until
  // the screen changes or setScreenSize() is called.
  seenScreenW_ = Screen::width();
  seenScreenH_ = Screen::height();
}

void UiSystem::beginFrame() {
  // Only a change of the screen counts, so a size set here directly (tests) is kept.
  if (Screen::width() != seenScreenW_ || Screen::height() != seenScreenH_) {
    // Noted before the size is checked, so a rejected size warns once and not every frame.
    seenScreenW_ = Screen::width();
    seenScreenH_ = Screen::height();
    setScreenSize(seenScreenW_, seenScreenH_);
  }
  const InputSystem* input = world_.findSystem<InputSystem>();
  if (!input) return;
  for (const PointerEvent& e : input->pointerEvents()) {
    // The left button is the pointer; the other buttons belong to the game.
    if (e.mouse && e.button != 0) continue;
    UiPointerEvent u;
    switch (e.phase) {
      case PointerEvent::Phase::Began: u.type = UiPointerEvent::Type::Down; break;
      case PointerEvent::Phase::Moved: u.type = UiPointerEvent::Type::Move; break;
      case PointerEvent::Phase::Ended: u.type = UiPointerEvent::Type::Up; break;
      case PointerEvent::Phase::Cancelled: u.type = UiPointerEvent::Type::Cancel; break;
    }
    // The mouse has one fixed key and keeps its state between presses; a finger's state lasts
    // until its release.
    u.id = e.mouse ? UiPointerEvent::kMouse : static_cast<int>(e.id);
    u.position = e.position;
    u.blocker = e.blocker;
    pointer(u);
  }
  // A blocker that came up under a still pointer: what it covers is no longer hovered.
  for (auto& [id, s] : pointers_) {
    // The press itself survives: only pressedInside_ drops, and a later move back over the held
    // element sets it again. Nothing here adds or erases map entries, which keeps the loop valid.
    if (!input->blockerAt(s.position)) continue;
    setHovered(s, nullptr);
    if (Selectable* held = s.pressed.get()) held->pressedInside_ = false;
  }
}
UiSystem::~UiSystem() = default;

void UiSystem::setScreenSize(int width, int height) {
  // A size that is not positive leaves the old screen and layout in place.
  if (width <= 0 || height <= 0) {
    Log::warningf("UI: ignoring a screen size of {}x{}", width, height);
    return;
  }
  screen_ = {static_cast<float>(width), static_cast<float>(height)};
  layout();
}

void UiSystem::setTextMeasurer(std::shared_ptr<TextMeasurer> measurer) {
  // measurer_ is never null, so the draw code can dereference it without a check.
  measurer_ = measurer ? std::move(measurer) : std::make_shared<FixedAdvanceMeasurer>();
}

void UiSystem::addCanvas(Canvas& c) { addUnique(canvases_, c); }
void UiSystem::removeCanvas(Canvas& c) { removeFrom(canvases_, c); }
void UiSystem::addOverlay(Behaviour& b) { addUnique(overlays_, b); }
void UiSystem::removeOverlay(Behaviour& b) { removeFrom(overlays_, b); }
void UiSystem::addText3D(Text3D& t) { addUnique(texts3d_, t); }
void UiSystem::removeText3D(Text3D& t) { removeFrom(texts3d_, t); }

// ---- layout ----

void UiSystem::layout() {
  // Stamped so that moves later in this frame can reuse the result.
  layoutFrame_ = world_.time().frameCount;
  layoutStale_ = false;
  elements_.clear();
  laidOut_.clear();
  // Dead links go first, because the loop below dereferences every entry.
  std::erase_if(canvases_, [](const Ref<Canvas>& c) { return !c; });
  std::vector<Canvas*> order;
  order.reserve(canvases_.size());
  for (const auto& c : canvases_) {
    if (c->isActiveAndEnabled() && !nestedInCanvas(*c)) order.push_back(c.get());
  }
  // Equal orders keep the order the canvases were enabled in.
  std::stable_sort(order.begin(), order.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // The index doubles as the canvas's position in laidOut_: layoutCanvas() pushes exactly one pass
  // per call, and each element stores the index to find its pass again.
  for (size_t i = 0; i < order.size(); ++i) layoutCanvas(*order[i], static_cast<int>(i));

  // Tints after every element is known: a button's target graphic may sit anywhere.
  for (const Element& e : elements_) {
    // visit() has reset the tints to white, so a graphic whose selectable was disabled loses its
    // old tint. If two selectables share a graphic, the later one in paint order wins.
    if (!e.selectable) continue;
    if (Graphic* g = e.selectable->tintedGraphic()) g->tint_ = tintFor(*e.selectable);
  }
}

void UiSystem::layoutCanvas(Canvas& canvas, int index) {
  GameObject& root = canvas.gameObject();
  // The pass covers elements from first up to but not including last; last stays 0 until visit()
  // has added the whole tree.
  CanvasPass pass{Ref<Canvas>(&canvas), canvas.renderMode == CanvasRenderMode::WorldSpace, Mat4(1.0f), elements_.size(), 0};
  float scale = 1;
  UiRect rootRect{0, 0, screen_.x, screen_.y};
  if (pass.worldSpace) {
    const RectTransform* rt = root.getComponent<RectTransform>();
    const Vec2 size = rt ? rt->sizeDelta : screen_;
    const Vec2 pivot = rt ? rt->pivot : Vec2(0.5f);
    // Puts the pivot on the canvas's local origin: a size of 200x100 with a pivot of (0.5, 0.5)
    // gives (-100, -50, 200, 100).
    rootRect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Canvas pixels run y downwards; the scene's y is up.
    pass.worldMatrix = canvas.transform().localToWorld() * glm::scale(Mat4(1.0f), Vec3(1, -1, 1));
  } else if (const CanvasScaler* scaler = root.getComponent<CanvasScaler>(); scaler && scaler->enabled()) {
    // Only screen canvases are scaled; a world-space one keeps a scale of 1 and takes its size in
    // the scene from its transform.
    scale = scaler->scaleFor(screen_);
  }
  canvas.scaleFactor_ = scale;
  laidOut_.push_back(pass);
  visit(root, rootRect, scale, index, true);
  laidOut_.back().last = elements_.size();
}

namespace {
// Rectangles that do not meet give a zero width or height instead of a negative one, and such a
// rectangle contains no point. For x ranges 0 to 100 and 150 to 200, x0 is 150 and x1 is 100, so
// the width becomes 0.
UiRect intersection(const UiRect& a, const UiRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
}  // namespace

// Walks depth first and adds an object before its children, which makes the position in elements_
// the paint order: children cover their parent and later siblings cover earlier ones.
void UiSystem::visit(GameObject& object, const UiRect& parentRect, float scale, int canvas, bool isRoot,
                     const UiRect* clip) {
  RectTransform* rt = nullptr;
  Selectable* selectable = nullptr;
  bool target = false;
  bool masks = false;
  for (const auto& c : object.components()) {
    Component* comp = c.get();
    if (!comp->alive()) continue;
    if (!rt) {
      if (auto* r = dynamic_cast<RectTransform*>(comp)) {
        rt = r;
        continue;
      }
    }
    if (auto* g = dynamic_cast<Graphic*>(comp)) {
      // Cleared here and set again at the end of layout(), once all elements are known.
      g->tint_ = Color::white();
      // One enabled graphic that takes raycasts makes the whole object a target.
      target = target || (g->enabled() && g->raycastTarget);
    } else if (auto* s = dynamic_cast<Selectable*>(comp); s && !selectable && s->enabled()) {
      selectable = s;
    } else if (auto* m = dynamic_cast<RectMask*>(comp); m && m->enabled()) {
      masks = true;
    }
  }
  // The root covers its canvas; an object without a RectTransform fills its parent.
  const UiRect rect = (isRoot || !rt) ? parentRect : rt->placeIn(parentRect, scale);
  if (rt) rt->rect_ = rect;
  // Sliders move their fill and handle before those are placed.
  if (selectable) selectable->updateVisuals();
  // The clip stored here comes from the ancestors alone: a mask on this object does not cut the
  // object itself.
  elements_.push_back({Ref<GameObject>(&object), rect, scale, canvas, target, clip != nullptr,
                       clip ? *clip : UiRect{}, selectable});
  // Nested masks can only narrow the visible area, as each one is intersected with what it
  // inherits.
  const UiRect childClip = masks ? (clip ? intersection(*clip, rect) : rect) : (clip ? *clip : UiRect{});
  // Points at a local, which is enough because the calls below copy the rectangle into their
  // elements before returning.
  const UiRect* passed = masks || clip ? &childClip : nullptr;
  for (Transform* child : object.transform().children()) {
    GameObject& o = child->gameObject();
    // An inactive child drops out with its whole subtree.
    if (o.activeSelf()) visit(o, rect, scale, canvas, false, passed);
  }
}

// ---- draw list ----

void UiSystem::afterLateUpdate() {
  // buildDrawList() dereferences the element links without a check, so it has to follow a fresh
  // layout directly.
  layout();
  buildDrawList();
}

void UiSystem::buildDrawList() {
  drawList_.clear();
  worldTexts_.clear();
  std::erase_if(overlays_, [](const Ref<Behaviour>& b) { return !b; });
  std::vector<Ref<Behaviour>> overlays;
  for (const auto& b : overlays_) {
    if (b->isActiveAndEnabled()) overlays.push_back(b);
  }
  // Overlays at the same depth keep the order they were registered in.
  std::stable_sort(overlays.begin(), overlays.end(),
                   [](const Ref<Behaviour>& a, const Ref<Behaviour>& b) { return overlayDepth(a) < overlayDepth(b); });
  for (const auto& b : overlays) {
    if (auto* t = dynamic_cast<OverlayText*>(b.get())) {
      if (!t->text.empty()) drawList_.push_back(t->drawItem(screen_, *measurer_));
    } else if (auto* i = dynamic_cast<OverlayImage*>(b.get())) {
      drawList_.push_back(i->drawItem(screen_));
    }
  }
  for (const CanvasPass& pass : laidOut_) {
    for (size_t i = pass.first; i < pass.last; ++i) {
      const Element& e = elements_[i];
      for (const auto& c : e.object->components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        // Fully transparent graphics (a hidden check mark, an invisible blocker) still take
        // pointers but draw nothing.
        if (!g || !c->alive() || !g->enabled() || g->drawColor().a <= 0) continue;
        // One graphic may append several items or none. Only the new ones get this canvas's clip,
        // order and matrix: if the list held 5 items and the graphic adds 2, items 5 and 6 are
        // stamped.
        const size_t from = drawList_.size();
        g->appendDrawItems(e.rect, e.scale, *measurer_, drawList_);
        for (size_t k = from; k < drawList_.size(); ++k) {
          drawList_[k].clipped = e.clipped;
          drawList_[k].clip = e.clip;
          drawList_[k].sortingOrder = pass.canvas->sortingOrder;
          drawList_[k].worldSpace = pass.worldSpace;
          drawList_[k].worldMatrix = pass.worldMatrix;
        }
      }
    }
  }
  std::erase_if(texts3d_, [](const Ref<Text3D>& t) { return !t; });
  // Kept in their own list and in registration order; no clip or canvas data is added.
  for (const auto& t : texts3d_) {
    if (t->isActiveAndEnabled() && !t->text.empty()) worldTexts_.push_back(t->drawItem(*measurer_));
  }
}

// ---- pointers ----

Selectable* UiSystem::handlerAt(Vec2 p) {
  // The test runs before the decrement, so the unsigned index goes from size - 1 down to 0 and an
  // empty list is never entered.
  for (size_t i = elements_.size(); i-- > 0;) {
    const Element& e = elements_[i];
    const CanvasPass& pass = laidOut_[static_cast<size_t>(e.canvas)];
    if (pass.worldSpace || !e.raycastTarget || !e.rect.contains(p) || !e.object) continue;
    if (e.clipped && !e.clip.contains(p)) continue;
    // The topmost target decides: the nearest selectable at or above it takes the pointer,
    // and with none it simply blocks what lies under it.
    const Transform* stop = pass.canvas ? &pass.canvas->transform() : nullptr;
    // The canvas object itself is still searched, since the stop is tested after its components;
    // selectables above the canvas are not reached.
    for (const Transform* t = &e.object->transform(); t; t = t->parent()) {
      for (Selectable* s : t->gameObject().getComponents<Selectable>()) {
        // Whether it is interactable is not asked here: a selectable that is not still takes the
        // pointer from what lies below, and pointer() then withholds the callbacks.
        if (s->isActiveAndEnabled()) return s;
      }
      if (t == stop) break;
    }
    return nullptr;
  }
  return nullptr;
}

// Unlike handlerAt(), which works on the layout its caller prepared, this lays out first. It
// returns the target's own object, looks for no selectable and ignores blockers.
GameObject* UiSystem::raycast(Vec2 p) {
  layout();
  for (size_t i = elements_.size(); i-- > 0;) {
    const Element& e = elements_[i];
    if (!laidOut_[static_cast<size_t>(e.canvas)].worldSpace && e.raycastTarget && e.rect.contains(p) && e.object &&
        (!e.clipped || e.clip.contains(p))) {
      return e.object.get();
    }
  }
  return nullptr;
}

// Hovering is a count because several pointers can rest on one element: with two fingers on a
// button the count is 2, and when one leaves it is still hovered at 1.
void UiSystem::setHovered(PointerState& s, Selectable* now) {
  Selectable* old = s.hovered.get();
  if (old == now) return;
  if (old) old->hovered_ = std::max(0, old->hovered_ - 1);
  if (now) ++now->hovered_;
  s.hovered = Ref<Selectable>(now);
}

void UiSystem::pointer(const UiPointerEvent& e) {
  // The first event of an id creates its state. A map keeps this reference valid when other ids
  // are added.
  PointerState& s = pointers_[e.id];
  s.position = e.position;
  // Handlers run straight away and may move, hide or destroy elements: presses and releases
  // always see a fresh layout; moves reuse this frame's unless a handler ran since.
  if (e.type != UiPointerEvent::Type::Move || layoutStale_ || layoutFrame_ != world_.time().frameCount) layout();
  // A blocker recorded with the event wins over the one at the point now. Any blocker other than 0
  // hides all canvas elements from this event.
  const int blocker = e.blocker.value_or(blockerAt(e.position));
  Selectable* under = blocker ? nullptr : handlerAt(e.position);
  switch (e.type) {
    case UiPointerEvent::Type::Down: {
      s.down = true;
      s.downAt = e.position;
      s.downBlocker = blocker;
      setHovered(s, under);
      if (under && under->isInteractable()) {
        // All press state is set before the handler runs, so the handler sees the element as held;
        // `under` is not touched after the call.
        s.pressed = Ref<Selectable>(under);
        if (e.id == UiPointerEvent::kMouse) mouseTakenFrame_ = world_.time().frameCount;
        under->held_ = true;
        under->pressedInside_ = true;
        layoutStale_ = true;
        under->onPointerDown(e);
      } else {
        // Forgets an earlier press, so that later drags cannot reach the old element.
        s.pressed.reset();
      }
      break;
    }
    case UiPointerEvent::Type::Move: {
      // A finger that is not touching hovers over nothing.
      setHovered(s, (s.down || e.id == UiPointerEvent::kMouse) ? under : nullptr);
      if (Selectable* held = s.pressed.get(); held && s.down) {
        // Sliding off a held button and back on restores its pressed look; the press is only given
        // up on release or cancel.
        held->pressedInside_ = (under == held);
        // Dragging over a blocker moves nothing underneath.
        if (held->isInteractable() && !blocker) {
          layoutStale_ = true;
          held->onDrag(e);
        }
      }
      break;
    }
    case UiPointerEvent::Type::Up:
    case UiPointerEvent::Type::Cancel: {
      // Kept because the flag is cleared before the handlers run.
      const bool wasDown = s.down;
      Selectable* held = s.pressed.get();
      s.down = false;
      s.pressed.reset();
      if (held) {
        held->held_ = false;
        held->pressedInside_ = false;
        // An element that stopped being interactable during the press is released above but hears
        // nothing of it.
        if (held->isInteractable()) {
          layoutStale_ = true;
          held->onPointerUp(e);
          // A click needs a real release over the pressed element. Interactability is asked again
          // because onPointerUp() may have changed it; a cancel ends the press without a click.
          if (e.type == UiPointerEvent::Type::Up && under == held && held->isInteractable()) held->onPointerClick(e);
        }
      }
      if (wasDown && e.type == UiPointerEvent::Type::Up) {
        // Pressed on layer 0 and released on layer 3 gives -1, which matches neither the ordinary
        // buttons nor those of blocker 3.
        const int layer = s.downBlocker == blocker ? blocker : -1;
        guiClicks_.push_back({s.downAt, e.position, layer});
      }
      // A finger's id ends with its touch, so its hover is given back and its state erased. This
      // comes last because `s` is invalid after the erase.
      if (e.id != UiPointerEvent::kMouse) {
        if (Selectable* h = s.hovered.get()) h->hovered_ = std::max(0, h->hovered_ - 1);
        pointers_.erase(e.id);
      }
      break;
    }
  }
}

// ---- immediate-mode GUI ----

void UiSystem::ensureGuiFrame() {
  // The first GUI call of a frame starts the new list; later calls in that frame return here.
  if (guiFrame_ == world_.time().frameCount) return;
  guiFrame_ = world_.time().frameCount;
  guiBuilding_.clear();
  guiColor_ = Color::white();
}

void UiSystem::guiDraw(GuiDrawItem::Kind kind, const UiRect& rect, std::string_view text, GuiDrawItem::State state) {
  ensureGuiFrame();
  const TextAnchor align = kind == GuiDrawItem::Kind::Label  ? TextAnchor::UpperLeft
                           : kind == GuiDrawItem::Kind::Box || kind == GuiDrawItem::Kind::Panel
                               ? TextAnchor::UpperCenter
                                                             : TextAnchor::MiddleCenter;
  // The text is copied, as the item is read long after the caller's view may have gone.
  guiBuilding_.push_back({kind, rect, std::string(text), guiColor_, state, align});
}

void UiSystem::setGuiColor(Color c) {
  // Must come before the assignment: otherwise the frame's first guiDraw() would reset the colour
  // to white.
  ensureGuiFrame();
  guiColor_ = c;
}

Color UiSystem::guiColor() {
  ensureGuiFrame();
  return guiColor_;
}

// Pairs do not nest: ending one goes back to the ordinary layer 0.
void UiSystem::beginBlockerGui(int blocker) { guiBlocker_ = blocker; }
void UiSystem::endBlockerGui() { guiBlocker_ = 0; }

int UiSystem::blockerAt(Vec2 p) const {
  const InputSystem* input = world_.findSystem<InputSystem>();
  return input ? input->blockerAt(p) : 0;
}

// Uses up at most one click, which must have gone down and up inside the rectangle. With
// overlapping buttons the one asked first gets it.
bool UiSystem::guiButton(const UiRect& rect, std::string_view label) {
  ensureGuiFrame();
  bool clicked = false;
  for (GuiClick& c : guiClicks_) {
    if (!c.used && c.blocker == guiBlocker_ && rect.contains(c.downAt) && rect.contains(c.upAt)) {
      c.used = true;
      clicked = true;
      break;
    }
  }
  GuiDrawItem::State state = GuiDrawItem::State::Normal;
  for (const auto& [id, p] : pointers_) {
    // A button under a blocker neither lights up nor looks pressed.
    if (blockerAt(p.position) != guiBlocker_) continue;
    // Active needs a press that began in the rectangle and is still in it, and it wins over Hover
    // whatever the order of the pointers. Only the mouse can hover.
    if (p.down && p.downBlocker == guiBlocker_ && rect.contains(p.downAt) &&
        rect.contains(p.position)) {
      state = GuiDrawItem::State::Active;
    } else if (state == GuiDrawItem::State::Normal && id == UiPointerEvent::kMouse && rect.contains(p.position)) {
      state = GuiDrawItem::State::Hover;
    }
  }
  guiDraw(GuiDrawItem::Kind::Button, rect, label, state);
  return clicked;
}

void UiSystem::publishGui() {
  // Call this only when the frame's GUI is complete: items drawn after the first call of a frame
  // are dropped.
  if (guiPublished_ == world_.time().frameCount) return;
  guiPublished_ = world_.time().frameCount;
  if (guiFrame_ == world_.time().frameCount) {
    guiLast_ = std::move(guiBuilding_);
  } else {
    // Nobody drew this frame, so the previous items must not linger on screen.
    guiLast_.clear();
  }
  guiBuilding_.clear();
}

// Published at the end of the frame, not here: systems whose gui hook runs after this one
// (the advert stand-ins) still draw into this frame.
void UiSystem::gui() {}

void UiSystem::endFrame() {
  // Deferred destroys have just run.
  layoutStale_ = true;
  publishGui();
  guiColor_ = Color::white();
  // A beginBlockerGui() left open does not reach into the next frame.
  guiBlocker_ = 0;
  // Releases seen this frame were offered to this frame's buttons; the next frame starts fresh.
  guiClicks_.clear();
}

}  // namespace ah
