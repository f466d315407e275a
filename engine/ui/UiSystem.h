#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Gui.h"
#include "engine/ui/UiPointerEvent.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiDrawItem.h"

namespace ah {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;
class Text3D;

// Lays out every canvas, routes pointers to UI elements, runs the immediate-mode GUI's state
// and builds the draw list the renderer consumes. Pixels everywhere have their origin at the
// top-left of the screen, y downwards.
class UiSystem final : public System {
 public:
  explicit UiSystem(World& world);
  ~UiSystem() override;

  // The screen (window) size in pixels; layout follows at once.
  void setScreenSize(int width, int height);
  Vec2 screenSize() const { return screen_; }

  // Real glyph metrics from the renderer; null restores the fixed-advance default.
  void setTextMeasurer(std::shared_ptr<TextMeasurer> measurer);
  const TextMeasurer& textMeasurer() const { return *measurer_; }

  // A pointer went down, moved or up. Routed at once to the topmost element under it that
  // takes pointers (canvas sortingOrder, then hierarchy: later siblings and children on top),
  // and recorded for the immediate-mode GUI's next onGUI.
  void pointer(const UiPointerEvent& e);
  // The topmost raycast-target graphic's object at a screen point (overlay canvases only).
  GameObject* raycast(Vec2 screen);
  // Whether a mouse press of this frame went to an element that takes it (a button, a slider):
  // the game then leaves that click alone, even when its handler already closed the panel.
  bool mousePressTaken() const { return mouseTakenFrame_ == world_.time().frameCount; }

  // Places every element now (it also runs each frame after the late updates).
  void layout();
  // This frame's UI in draw order: overlay images and texts (by z), then the canvases.
  const std::vector<UiDrawItem>& drawList() const { return drawList_; }
  // The 3D texts of this frame.
  const std::vector<UiDrawItem>& worldTexts() const { return worldTexts_; }
  // The immediate-mode GUI's last completed frame (this frame's once every onGUI has run).
  const std::vector<GuiDrawItem>& guiDrawList() const { return guiLast_; }

  // Makes this frame's immediate-mode items the published draw list (once a frame; the end
  // of the frame does it when nobody asked earlier).
  void publishGui();
  // Takes this frame's pointer presses from the input system and follows the screen size.
  void beginFrame() override;
  void afterLateUpdate() override;
  // Every onGUI of the frame has run: its items are complete and can be drawn.
  void gui() override;
  void endFrame() override;

  // Registration, from the components' enable and disable hooks.
  void addCanvas(Canvas& c);
  void removeCanvas(Canvas& c);
  void addOverlay(Behaviour& b);
  void removeOverlay(Behaviour& b);
  void addText3D(Text3D& t);
  void removeText3D(Text3D& t);

  // The immediate-mode buttons asked between these take only clicks swallowed by this pointer
  // blocker, and every other button takes none of those (an overlay's own buttons).
  void beginBlockerGui(int blocker);
  void endBlockerGui();

  // The immediate-mode GUI's side, used by Gui.
  bool guiButton(const UiRect& rect, std::string_view label);
  void guiDraw(GuiDrawItem::Kind kind, const UiRect& rect, std::string_view text,
               GuiDrawItem::State state = GuiDrawItem::State::Normal);
  void setGuiColor(Color c);
  Color guiColor();

 private:
  struct Element {
    // A link, not a pointer: a move may reuse a layout whose objects died since.
    Ref<GameObject> object;
    UiRect rect;
    float scale;
    int canvas;  // index into laidOut_
    bool raycastTarget;
    bool clipped;  // inside a RectMask: only `clip` shows and takes the pointer
    UiRect clip;
    Selectable* selectable;  // only used within layout()
  };
  struct CanvasPass {
    Ref<Canvas> canvas;
    bool worldSpace;
    Mat4 worldMatrix;
    size_t first, last;  // element range
  };
  struct PointerState {
    Vec2 position{0, 0};
    Vec2 downAt{0, 0};
    bool down = false;
    int downBlocker = 0;
    Ref<Selectable> pressed;
    Ref<Selectable> hovered;
  };
  struct GuiClick {
    Vec2 downAt, upAt;
    int blocker;  // -1: pressed and released on different layers, nobody's click
    bool used = false;
  };

  void layoutCanvas(Canvas& canvas, int index);
  void visit(GameObject& object, const UiRect& parentRect, float scale, int canvas, bool isRoot,
             const UiRect* clip = nullptr);
  void buildDrawList();
  // The selectable a pointer at `p` reaches: null when nothing takes it (or a blocker does).
  Selectable* handlerAt(Vec2 p);
  void setHovered(PointerState& s, Selectable* now);
  // The blocker over a point now (0 without an input system).
  int blockerAt(Vec2 p) const;
  void ensureGuiFrame();

  World& world_;
  int seenScreenW_ = 0, seenScreenH_ = 0;
  Vec2 screen_{1280, 720};
  // Moves come many a frame: they reuse this frame's layout unless a handler ran since.
  uint64_t layoutFrame_ = ~0ull;
  uint64_t mouseTakenFrame_ = ~0ull;
  bool layoutStale_ = true;
  std::shared_ptr<TextMeasurer> measurer_;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Ref<Behaviour>> overlays_;
  std::vector<Ref<Text3D>> texts3d_;
  std::vector<Element> elements_;
  std::vector<CanvasPass> laidOut_;
  std::vector<UiDrawItem> drawList_;
  std::vector<UiDrawItem> worldTexts_;
  std::map<int, PointerState> pointers_;

  std::vector<GuiDrawItem> guiBuilding_, guiLast_;
  uint64_t guiFrame_ = 0;
  uint64_t guiPublished_ = ~0ull;
  std::vector<GuiClick> guiClicks_;
  int guiBlocker_ = 0;
  Color guiColor_ = Color::white();
};

}  // namespace ah
