#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Key.h"
#include "kits/touch/TouchButton.h"

namespace ah {

class InputSystem;
struct PointerEvent;

// Named buttons, a move stick and a look delta, fed by on-screen touch controls, keyboard and
// mouse bindings and the gamepad. Lives on the touch kit's object; read it through active().
//
// - getButtonDown is true only in the frame the button goes down; getButton while it is down;
//   getButtonUp in the frame it comes up. Inside a physics step a press stays down until a
//   physics step has run after the press frame, so trigger checks never miss a press made in
//   a frame with no step.
// - Bindings are lists of key names ("c, left ctrl", "mouse 1") and of gamepad inputs ("x",
//   "left trigger"), kept in the preference store under "touchkit.bind.<name>" and
//   "touchkit.pad.<name>"; the defaults apply when a key is absent.
// - The move directions are buttons too ("Move Forward", "Move Back", "Move Left", "Move Right"),
//   so they rebind the same way.
class VirtualButtons : public Behaviour {
  AH_COMPONENT(VirtualButtons, Behaviour)

 public:
  // Sticks read zero inside this radius.
  float deadZone = 0.2f;
  // A trigger beyond this reads as a held button.
  float triggerThreshold = 0.5f;
  // Look deltas are in pixel-sized units, up and right positive.
  float mouseLookScale = 1.0f;
  float touchLookScale = 1.0f;
  // Right stick fully pushed: look units per second.
  float padLookSpeed = 600.0f;
  // Desktop testing: the mouse drags the on-screen stick and look area as a finger would. A
  // click on an on-screen button always presses it.
  bool mousePressesTouchButtons = false;

  static constexpr std::string_view kBindPrefix = "touchkit.bind.";
  static constexpr std::string_view kPadPrefix = "touchkit.pad.";

  // The first enabled VirtualButtons on an active object of the current world (or `world`).
  static VirtualButtons* active();
  static VirtualButtons* active(const World& world);

  bool getButtonDown(std::string_view name) const;
  bool getButton(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  Vec2 moveStick() const { return move_; }
  Vec2 lookDelta() const { return look_; }

  // Shows or hides a button's on-screen controls and switches it on or off; while off it reads
  // up from every source.
  void setButtonActive(std::string_view name, bool on);
  bool buttonActive(std::string_view name) const;

  // Stores a new binding and uses it at once. False (with a warning) for an unknown button or
  // an input name that means nothing.
  bool rebind(std::string_view name, std::string_view keys);
  bool rebind(std::string_view name, Key key);
  bool rebindGamepad(std::string_view name, std::string_view inputs);
  // Forgets stored bindings; the defaults apply again.
  void resetBindings();
  std::string binding(std::string_view name) const;
  std::string gamepadBinding(std::string_view name) const;
  std::vector<std::string> buttonNames() const;

  void awake() override;
  void onEnable() override;
  void onDisable() override;

  // Reads this frame's input; the kit's system calls it after input and before any update.
  void poll(const InputSystem& input);

 private:
  struct Input {
    enum class Kind { Key, Mouse, PadButton, PadTrigger } kind = Kind::Key;
    Key key = Key::None;
    int mouse = 0;
    GamepadButton pad = GamepadButton::A;
    GamepadAxis trigger = GamepadAxis::LeftTrigger;
  };
  struct Button {
    std::string name;
    std::vector<Input> keys, pad;
    bool active = true;
    bool held = false, down = false, up = false;
    bool pressedByTouch = false;  // a finger went down on it this frame
    bool latched = false;
    double latchFixedTime = 0;
  };
  struct Finger {
    int64_t pointer;
    Ref<TouchButton> control;
    Vec2 origin;
  };

  Button* find(std::string_view name);
  const Button* find(std::string_view name) const;
  const Button* known(std::string_view name) const;
  static std::optional<std::vector<Input>> parse(std::string_view text, bool gamepad,
                                                 std::string& error);
  static std::string describe(const std::vector<Input>& inputs);
  void loadBindings();
  bool store(std::string_view name, std::string_view text, bool gamepad);
  bool inputHeld(const Input& in, const InputSystem& input) const;
  bool inputPressed(const Input& in, const InputSystem& input) const;
  void fingers(const InputSystem& input);
  // Whether a click at `p` lands on something of the interface (an on-screen button or stick,
  // a panel's button, an advert) rather than on the game view.
  bool overInterface(const PointerEvent& p, Vec2 screen) const;
  void releaseAll();

  std::vector<Button> buttons_;
  std::vector<Finger> fingers_;
  Vec2 move_{0.0f}, look_{0.0f}, touchStick_{0.0f};
  // Mouse buttons (bit per button) pressed on the interface: held since, or pressed this frame.
  // Their "mouse N" bindings read up until released, so a click on a panel fires nothing.
  unsigned mouseOnInterface_ = 0, mouseOnInterfaceNow_ = 0;
  mutable std::vector<std::string> warned_;
  bool loaded_ = false;
};

}  // namespace ah
