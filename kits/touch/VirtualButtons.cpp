/*
 * Merges keys, mouse, gamepad and on-screen controls into named buttons, a move vector and a look
 * vector. Bindings come from a table of defaults, overridden by the preference store. While
 * enabled, the component is registered with TouchKitSystem, which calls poll() at the start of a
 * frame. poll() first lets fingers() follow the touch controls, then joins their result with each
 * button's bound inputs. The getters read only the stored result, so between polls the answers
 * change only through calls such as setButtonActive() or releaseAll().
 */
#include "kits/touch/VirtualButtons.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "kits/touch/TouchKitSystem.h"

namespace ah {

namespace {

// Both lists are written in the comma-separated form that parse() reads.
struct Default {
  const char* name;
  const char* keys;
  const char* pad;
};

// loadBindings() uses the parsed lists without a check, so each entry must be valid. poll()
// likewise looks up the four "Move" names without a null test, so they must stay in the table. The
// order here is the order buttonNames() returns.
constexpr Default kDefaults[] = {
    {"Use", "e", "x"},
    {"Drop Weapon", "g", "right shoulder"},
    {"Bullet Time", "b", "left shoulder"},
    {"Main Menu", "m", "back"},
    {"Pause", "escape", "start"},
    {"Zoom", "mouse 1", "left trigger"},
    {"Jump", "space", "a"},
    {"Crouch", "c, left ctrl", "b"},
    {"Prone", "z", "right stick"},
    {"Fire", "mouse 0", "right trigger"},
    {"Reload", "r", "y"},
    {"Sprint", "left shift", "left stick"},
    {"Move Forward", "w, up", "dpad up"},
    {"Move Back", "s, down", "dpad down"},
    {"Move Left", "a, left", "dpad left"},
    {"Move Right", "d, right", "dpad right"},
};

// Returns a view into the caller's text, which must outlive it. The casts are needed because
// isspace() is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Radial dead zone, rescaled so the output still reaches 1 at full push.
Vec2 deadZoned(Vec2 v, float zone) {
  const float len = glm::length(v);
  if (len <= zone || len <= 0) return Vec2(0.0f);
  // With a zone of 0.2 a push of 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, so the output rises from 0 at
  // the zone's edge instead of jumping to 0.2.
  const float scaled = std::min(1.0f, (len - zone) / (1.0f - zone));
  return v / len * scaled;
}

Vec2 clampLength(Vec2 v) {
  const float len = glm::length(v);
  // Only long vectors are shortened: (1, 1) becomes about (0.71, 0.71), while a half push stays a
  // half push.
  return len > 1.0f ? v / len : v;
}

}  // namespace

AH_REFLECT(VirtualButtons) {
  t.field(AH_FIELD(deadZone));
  t.field(AH_FIELD(triggerThreshold));
  t.field(AH_FIELD(mouseLookScale));
  t.field(AH_FIELD(touchLookScale));
  t.field(AH_FIELD(padLookSpeed));
  t.field(AH_FIELD(mousePressesTouchButtons));
}

VirtualButtons* VirtualButtons::active() {
  World* w = World::current();
  return w ? active(*w) : nullptr;
}

VirtualButtons* VirtualButtons::active(const World& world) {
  // Null when the world has no touch kit system; first() is also null while no instance is
  // enabled.
  auto* system = world.findSystem<TouchKitSystem>();
  return system ? system->first() : nullptr;
}

void VirtualButtons::awake() {
  loadBindings();
}

void VirtualButtons::onEnable() {
  world().system<TouchKitSystem>().add(*this);
}

void VirtualButtons::onDisable() {
  // No poll follows once this is off the list, so a button held now would otherwise stay held for
  // as long as the component is disabled.
  releaseAll();
  if (auto* s = world().findSystem<TouchKitSystem>()) s->remove(*this);
}

void VirtualButtons::releaseAll() {
  for (Button& b : buttons_) {
    b.held = b.down = b.up = b.latched = b.pressedByTouch = false;
  }
  fingers_.clear();
  move_ = look_ = touchStick_ = Vec2(0.0f);
  mouseOnInterface_ = mouseOnInterfaceNow_ = 0;
}

// ---- bindings ----

std::optional<std::vector<VirtualButtons::Input>> VirtualButtons::parse(std::string_view text,
                                                                        bool gamepad,
                                                                        std::string& error) {
  // An empty text gives an empty list, which is a valid binding with no inputs. One unknown name
  // rejects the whole text, with the reason in `error`.
  std::vector<Input> out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    const std::string_view part = trim(text.substr(0, comma));
    // The text moves on before the empty-part test, so the `continue` below cannot meet the same
    // part twice.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (part.empty()) continue;
    Input in;
    if (gamepad) {
      if (auto b = gamepadButtonFromName(part)) {
        in.kind = Input::Kind::PadButton;
        in.pad = *b;
      } else if (auto a = gamepadAxisFromName(part);
                 a && (*a == GamepadAxis::LeftTrigger || *a == GamepadAxis::RightTrigger)) {
        // Only the two triggers can act as buttons; the name of another axis ends in the error
        // below.
        in.kind = Input::Kind::PadTrigger;
        in.trigger = *a;
      } else {
        error = fmt::format("unknown gamepad input \"{}\"", part);
        return std::nullopt;
      }
    } else if (part.size() == 7 && part.substr(0, 6) == "mouse " && part[6] >= '0' &&
               part[6] <= '2') {
      in.kind = Input::Kind::Mouse;
      in.mouse = part[6] - '0';
    } else if (auto k = keyFromName(part)) {
      in.kind = Input::Kind::Key;
      in.key = *k;
    } else {
      error = fmt::format("unknown key \"{}\"", part);
      return std::nullopt;
    }
    out.push_back(in);
  }
  return out;
}

// Writes a list in the form parse() reads, because store() saves this text and loadBindings()
// parses it again.
std::string VirtualButtons::describe(const std::vector<Input>& inputs) {
  std::string out;
  for (const Input& in : inputs) {
    if (!out.empty()) out += ", ";
    switch (in.kind) {
      case Input::Kind::Key: out += keyName(in.key); break;
      case Input::Kind::Mouse: out += fmt::format("mouse {}", in.mouse); break;
      case Input::Kind::PadButton: out += gamepadButtonName(in.pad); break;
      case Input::Kind::PadTrigger: out += gamepadAxisName(in.trigger); break;
    }
  }
  return out;
}

void VirtualButtons::loadBindings() {
  // Makes repeated calls cheap, so poll(), store() and setButtonActive() can each call this first
  // and work even before awake(). resetBindings() clears the flag to force a rebuild.
  if (loaded_) return;
  loaded_ = true;
  buttons_.clear();
  for (const Default& d : kDefaults) {
    Button b;
    b.name = d.name;
    std::string error;
    b.keys = *parse(d.keys, false, error);
    b.pad = *parse(d.pad, true, error);
    for (bool gamepad : {false, true}) {
      const std::string key = fmt::format("{}{}", gamepad ? kPadPrefix : kBindPrefix, d.name);
      // Asks for the key itself, so a stored list with no inputs counts as a choice and does not
      // bring the default back.
      if (!prefs().hasKey(key)) continue;
      const std::string stored = prefs().getString(key);
      auto parsed = parse(stored, gamepad, error);
      // A damaged binding must not leave the player without the button.
      if (!parsed) {
        Log::warningf("{}: {}; using the default \"{}\"", key, error, gamepad ? d.pad : d.keys);
        continue;
      }
      (gamepad ? b.pad : b.keys) = std::move(*parsed);
    }
    buttons_.push_back(std::move(b));
  }
}

bool VirtualButtons::store(std::string_view name, std::string_view text, bool gamepad) {
  loadBindings();
  Button* b = find(name);
  if (!b) {
    Log::warningf("rebind: no virtual button \"{}\"", name);
    return false;
  }
  std::string error;
  // Parsed in full before anything is assigned, so a bad text leaves both the binding and the
  // stored value as they were.
  auto parsed = parse(text, gamepad, error);
  if (!parsed) {
    Log::warningf("rebind \"{}\": {}", name, error);
    return false;
  }
  (gamepad ? b->pad : b->keys) = std::move(*parsed);
  // Saves the tidied form rather than the caller's text: "c ,left ctrl" is stored as "c, left
  // ctrl".
  prefs().setString(fmt::format("{}{}", gamepad ? kPadPrefix : kBindPrefix, name),
                    describe(gamepad ? b->pad : b->keys));
  return true;
}

bool VirtualButtons::rebind(std::string_view name, std::string_view keys) {
  return store(name, keys, false);
}

bool VirtualButtons::rebind(std::string_view name, Key key) {
  // None and Count are markers in the enum, not keys that can be pressed.
  if (key == Key::None || key == Key::Count) {
    Log::warningf("rebind \"{}\": no key given", name);
    return false;
  }
  return store(name, keyName(key), false);
}

bool VirtualButtons::rebindGamepad(std::string_view name, std::string_view inputs) {
  return store(name, inputs, true);
}

void VirtualButtons::resetBindings() {
  // The stored entries must go before the reload, which would otherwise read the old bindings
  // back.
  for (const Default& d : kDefaults) {
    prefs().deleteKey(fmt::format("{}{}", kBindPrefix, d.name));
    prefs().deleteKey(fmt::format("{}{}", kPadPrefix, d.name));
  }
  // Keep which buttons are switched off; only the bindings go back.
  std::vector<std::string> off;
  for (const Button& b : buttons_) {
    if (!b.active) off.push_back(b.name);
  }
  // The reload builds new Button objects, so pointers into the list become invalid and held states
  // start over.
  loaded_ = false;
  loadBindings();
  // find() cannot fail here: the names come from the old list, and both lists are built from the
  // same table.
  for (const std::string& n : off) find(n)->active = false;
}

std::string VirtualButtons::binding(std::string_view name) const {
  const Button* b = known(name);
  return b ? describe(b->keys) : std::string();
}

std::string VirtualButtons::gamepadBinding(std::string_view name) const {
  const Button* b = known(name);
  return b ? describe(b->pad) : std::string();
}

std::vector<std::string> VirtualButtons::buttonNames() const {
  std::vector<std::string> out;
  for (const Button& b : buttons_) out.push_back(b.name);
  return out;
}

// ---- reading ----

VirtualButtons::Button* VirtualButtons::find(std::string_view name) {
  for (Button& b : buttons_) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

const VirtualButtons::Button* VirtualButtons::find(std::string_view name) const {
  // Shares the search with the other overload; the search changes nothing, so dropping const is
  // harmless.
  return const_cast<VirtualButtons*>(this)->find(name);
}

// A name no button has is a typo in game code or content: say so once.
const VirtualButtons::Button* VirtualButtons::known(std::string_view name) const {
  if (const Button* b = find(name)) return b;
  // Before awake there are no buttons yet; nothing has been read either.
  if (!loaded_) return nullptr;
  if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
    warned_.emplace_back(name);
    Log::warningf("no virtual button \"{}\"", name);
  }
  return nullptr;
}

bool VirtualButtons::getButtonDown(std::string_view name) const {
  const Button* b = known(name);
  if (!b) return false;
  // A frame may pass without a physics step, which would then miss a `down` that lasts one frame.
  // Steps read the latched press instead; several steps in one frame all see it, so a step that
  // must act once per press has to keep track itself.
  return world().time().inFixedStep ? b->latched : b->down;
}

bool VirtualButtons::getButton(std::string_view name) const {
  const Button* b = known(name);
  return b && b->held;
}

bool VirtualButtons::getButtonUp(std::string_view name) const {
  const Button* b = known(name);
  return b && b->up;
}

void VirtualButtons::setButtonActive(std::string_view name, bool on) {
  // Lets a button be switched off before awake(), when the list would still be empty.
  loadBindings();
  Button* b = find(name);
  if (!b) {
    // Called only for its warning about the unknown name.
    known(name);
    return;
  }
  b->active = on;
  if (!on) {
    // A held button reports its release for the rest of this frame; the next poll finds it not
    // held and clears `up`.
    b->up = b->held;
    b->held = b->down = b->latched = false;
    // The finger is forgotten too, so switching the button on again needs a fresh press.
    std::erase_if(fingers_,
                  [&](const Finger& f) { return f.control && f.control->button == name; });
  }
  // Hidden objects are not found as active: search them all to show them again.
  for (TouchButton* t : world().findComponents<TouchButton>(true)) {
    if (t->kind == TouchControlKind::Button && t->button == name) t->gameObject().setActive(on);
  }
}

bool VirtualButtons::buttonActive(std::string_view name) const {
  const Button* b = known(name);
  return b && b->active;
}

bool VirtualButtons::inputHeld(const Input& in, const InputSystem& input) const {
  switch (in.kind) {
    case Input::Kind::Key: return input.getKey(in.key);
    case Input::Kind::Mouse:
      // A press that began on the interface is ignored until its release, even if the pointer
      // leaves the control. Each mouse button has one bit: button 1 uses mask 2.
      return !(mouseOnInterface_ & (1u << in.mouse)) && input.getMouseButton(in.mouse);
    case Input::Kind::PadButton: return input.getGamepadButton(in.pad);
    case Input::Kind::PadTrigger: return input.gamepadAxis(in.trigger) > triggerThreshold;
  }
  return false;
}

// Pressed this frame even if already released: a tap shorter than a frame still counts.
bool VirtualButtons::inputPressed(const Input& in, const InputSystem& input) const {
  switch (in.kind) {
    case Input::Kind::Key: return input.getKeyDown(in.key);
    case Input::Kind::Mouse:
      // A click pressed and released within one frame has already cleared its bit in the lasting
      // mask, so the mask for this frame is tested as well.
      return !((mouseOnInterface_ | mouseOnInterfaceNow_) & (1u << in.mouse)) &&
             input.getMouseButtonDown(in.mouse);
    case Input::Kind::PadButton: return input.getGamepadButtonDown(in.pad);
    // A trigger has no press event here; poll() sees its press when inputHeld() turns true.
    case Input::Kind::PadTrigger: return false;
  }
  return false;
}

void VirtualButtons::fingers(const InputSystem& input) {
  const Vec2 screen = input.screenSize();
  // A control hidden or removed lets go of its finger, so nothing stays held behind it.
  std::erase_if(fingers_,
                [](const Finger& f) { return !f.control || !f.control->isActiveAndEnabled(); });
  std::vector<TouchButton*> controls;
  // The controls are searched for on the first press of a frame and reused for later ones, so
  // frames without a press skip the search.
  bool listed = false;
  mouseOnInterfaceNow_ = 0;
  for (const PointerEvent& p : input.pointerEvents()) {
    if (p.mouse && p.button >= 0 && p.button < 32) {
      const unsigned bit = 1u << p.button;
      if (p.phase == PointerEvent::Phase::Began && overInterface(p, screen)) {
        mouseOnInterface_ |= bit;
        mouseOnInterfaceNow_ |= bit;
      } else if (p.phase == PointerEvent::Phase::Ended || p.phase == PointerEvent::Phase::Cancelled) {
        mouseOnInterface_ &= ~bit;
      }
    }
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [&](const Finger& f) { return f.pointer == p.id; });
    switch (p.phase) {
      case PointerEvent::Phase::Began: {
        // A new press under a known id means the earlier one is over, so its finger must not
        // remain beside the new one.
        if (it != fingers_.end()) fingers_.erase(it);
        if (p.blocker) break;
        if (!listed) {
          controls = world().findComponents<TouchButton>();
          listed = true;
        }
        // The last listed control is drawn on top, so it wins where controls overlap.
        for (auto c = controls.rbegin(); c != controls.rend(); ++c) {
          TouchButton* t = *c;
          if (!t->isActiveAndEnabled() || !t->contains(p.position, screen)) continue;
          if (p.mouse && !mousePressesTouchButtons && t->kind != TouchControlKind::Button) continue;
          if (t->kind == TouchControlKind::Button) {
            Button* b = find(t->button);
            if (!b) known(t->button);
            // An unknown or switched-off button does not take the press; a control lying beneath
            // it may.
            if (!b || !b->active) continue;
            // Outlives the finger, so a tap that begins and ends within one frame still counts as
            // a press in poll().
            b->pressedByTouch = true;
          }
          // The press position is kept as the origin from which a move stick measures its push.
          fingers_.push_back(Finger{p.id, Ref<TouchButton>(t), p.position});
          break;
        }
        break;
      }
      case PointerEvent::Phase::Moved:
        if (it != fingers_.end() && it->control->kind == TouchControlKind::LookArea) {
          // Adds up all drags of the frame; the sign change makes an upward drag positive.
          look_ += Vec2(p.delta.x, -p.delta.y) * touchLookScale;
        }
        break;
      case PointerEvent::Phase::Ended:
      case PointerEvent::Phase::Cancelled:
        if (it != fingers_.end()) fingers_.erase(it);
        break;
    }
  }
  // A blocker over a finger takes it: a control under an advert lets go.
  std::erase_if(fingers_, [&](const Finger& f) {
    // Ids from 0 up are looked up as touches; negative ones use the mouse position.
    const Touch* t = f.pointer >= 0 ? input.findTouch(f.pointer) : nullptr;
    return input.blockerAt(t ? t->position : input.mousePosition()) != 0;
  });
  // Rebuilt from the fingers in each poll, so the stick returns to the centre when its finger
  // lifts.
  touchStick_ = Vec2(0.0f);
  for (const Finger& f : fingers_) {
    if (f.control->kind != TouchControlKind::MoveStick) continue;
    const PointerEvent* last = nullptr;
    for (const PointerEvent& p : input.pointerEvents()) {
      // Keeps the pointer's latest event, whose position serves when no current touch is found.
      if (p.id == f.pointer) last = &p;
    }
    const Touch* t = f.pointer >= 0 ? input.findTouch(f.pointer) : nullptr;
    const Vec2 at = t ? t->position : last ? last->position : input.mousePosition();
    // With a radius of 80, a finger 40 pixels to the right gives 0.5, and one at 160 gives 2, cut
    // to 1 below. The lower limit of 1 avoids a division by zero.
    const Vec2 offset = (at - f.origin) / std::max(1.0f, f.control->stickRadius);
    // Screen y grows downwards; the stick's up is forward.
    touchStick_ = clampLength(Vec2(offset.x, -offset.y));
  }
}

bool VirtualButtons::overInterface(const PointerEvent& p, Vec2 screen) const {
  if (p.blocker) return true;
  for (TouchButton* t : world().findComponents<TouchButton>()) {
    // Look areas are left out, so a click on one still reaches buttons bound to the mouse.
    if (t->kind != TouchControlKind::LookArea && t->isActiveAndEnabled() && t->contains(p.position, screen))
      return true;
  }
  if (auto* ui = world().findSystem<UiSystem>()) {
    // The interface may have taken the press before this poll, and its handler hidden the panel.
    if (p.button == 0 && ui->mousePressTaken()) return true;
    if (GameObject* hit = ui->raycast(p.position)) {
      const auto* s = hit->getComponentInParent<Selectable>();
      // Only a control that can be used counts; a press on a plain picture or a disabled control
      // still goes to the game.
      if (s && s->isInteractable()) return true;
    }
  }
  return false;
}

void VirtualButtons::poll(const InputSystem& input) {
  loadBindings();
  // Look is a distance per frame and starts from zero. This must come before fingers(), which adds
  // the drags.
  look_ = Vec2(0.0f);
  for (Button& b : buttons_) b.pressedByTouch = false;
  fingers(input);

  const double fixedTime = world().time().fixedTime;
  for (Button& b : buttons_) {
    // Taken before `held` is overwritten, since both edges below compare the two frames.
    const bool wasHeld = b.held;
    bool held = false, pressed = b.pressedByTouch;
    for (const Input& in : b.keys) {
      held = held || inputHeld(in, input);
      pressed = pressed || inputPressed(in, input);
    }
    for (const Input& in : b.pad) {
      held = held || inputHeld(in, input);
      pressed = pressed || inputPressed(in, input);
    }
    for (const Finger& f : fingers_) {
      if (f.control->kind == TouchControlKind::Button && f.control->button == b.name) held = true;
    }
    if (!b.active) held = pressed = false;
    b.held = held;
    // A second input pressed while the button is held gives no new press. A tap shorter than a
    // frame has pressed true and held false, so `down` and `up` are both set in this frame.
    b.down = !wasHeld && (held || pressed);
    b.up = (wasHeld && !held) || (b.down && !held);
    // The press stays visible to physics steps until one has run after this frame.
    if (b.latched && fixedTime > b.latchFixedTime) b.latched = false;
    // Runs after the clearing above, so a new press is latched even in the poll that ends the
    // previous one. Pressed at fixed time 1.00, the latch stays while that time is unchanged and
    // goes at the first poll that sees 1.02.
    if (b.down) {
      b.latched = true;
      b.latchFixedTime = fixedTime;
    }
  }

  // Opposite directions held together cancel to 0. It reads the `held` values set by the loop
  // above, so it must follow it.
  auto axis = [&](const char* plus, const char* minus) {
    return (find(plus)->held ? 1.0f : 0.0f) - (find(minus)->held ? 1.0f : 0.0f);
  };
  const Vec2 keys(axis("Move Right", "Move Left"), axis("Move Forward", "Move Back"));
  // The sources are added and then limited, so keys and stick used together are no faster than one
  // of them alone.
  move_ = clampLength(keys + deadZoned(input.leftStick(), deadZone) + touchStick_);

  const Vec2 mouse = input.mouseDelta();
  look_ += Vec2(mouse.x, -mouse.y) * mouseLookScale;
  // Mouse and drag are already distances moved in this frame, but a stick gives a speed, so it is
  // multiplied by the frame's time. Unscaled time keeps looking around independent of slow motion.
  look_ +=
      deadZoned(input.rightStick(), deadZone) * padLookSpeed * world().time().unscaledDeltaTime;
}

}  // namespace ah
