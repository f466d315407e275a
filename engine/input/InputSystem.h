#pragma once

#include <array>
#include <bitset>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/PointerBlocker.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/Touch.h"

namespace ah {

// What the player is playing with: prompts name this device's controls. The mouse goes with
// the keyboard.
enum class InputDevice : unsigned char { Keyboard, Gamepad, Touch };

// The state of keys, mouse, touches and the gamepad for the current frame. Events arrive from
// the window loop (push) and from a script; both are applied at the start of the frame, before
// any start or update, so every component of a frame sees the same input. Between frames
// (physics steps included) the last frame's state stays readable.
class InputSystem final : public System {
 public:
  explicit InputSystem(World& world);

  // --- sources ---
  // A live event (SDL): applied at the start of the next frame, after that frame's script events.
  void push(const InputEvent& e);
  // Queues the release of everything held (the window lost focus).
  void releaseAll();
  // Events by frame number; replaces any earlier script. Null removes it.
  void setScript(std::shared_ptr<const ScriptedInput> script);
  const ScriptedInput* script() const { return script_.get(); }
  // Off while replaying: pushed events are then dropped and only the script plays.
  void setLiveInput(bool on) { live_ = on; }
  bool liveInput() const { return live_; }
  InputRecorder& startRecording();
  void stopRecording() { recorder_.reset(); }
  const InputRecorder* recorder() const { return recorder_.get(); }

  // The app's --input-script, --record and --replay files (empty = not given). A script and a
  // replay cannot both be given. False, with the error logged, when a file is refused.
  bool useFiles(const std::filesystem::path& inputScript, const std::filesystem::path& record,
                const std::filesystem::path& replay);
  // Writes the recording asked for by useFiles; true when none was asked.
  bool finishRecording();

  // Checked runs, after useFiles. A recording keeps the world's seed, the step and a state
  // hash every `hashEvery` frames. A replay takes the recorded seed unless one was asked for
  // (a different one is a mismatch) and compares each recorded hash as its frame ends; the
  // first difference is logged with its frame and the parts that differ.
  // `scene` is the one this run begins in: a replay that begins elsewhere is a mismatch.
  void startChecks(std::optional<uint64_t> seedAsked, std::string_view scene, float frameTime, uint32_t hashEvery);
  // Logs a replay's verdict in one line; false when the run differed from the recording.
  bool finishReplay();
  struct Mismatch {
    uint64_t frame = 0;  // 0: the start (scene or seed)
    std::string what;
  };
  const std::optional<Mismatch>& firstMismatch() const { return mismatch_; }

  // Window size in pixels: normalised screen rectangles are measured against it.
  void setScreenSize(Vec2 pixels);
  Vec2 screenSize() const { return screen_; }

  void beginFrame() override;
  void endFrame() override;

  // --- keys ---
  bool getKey(Key k) const { return held_[index(k)]; }
  bool getKeyDown(Key k) const { return down_[index(k)]; }
  bool getKeyUp(Key k) const { return up_[index(k)]; }
  bool anyKeyDown() const { return down_.any(); }

  // --- mouse ---
  // First-person look asks for the pointer to be hidden and held in the window, so mouse motion
  // never stops at the screen's edge; a window applies it, headless runs ignore it.
  void setCursorLocked(bool locked) { cursorLocked_ = locked; }
  bool cursorLocked() const { return cursorLocked_; }
  Vec2 mousePosition() const { return mouse_; }
  Vec2 mouseDelta() const { return mouseDelta_; }
  Vec2 mouseWheel() const { return wheel_; }
  // A press that began on a pointer blocker (an advert) is the blocker's: the game does not see
  // it held, pressed or released.
  bool getMouseButton(int b) const { return validButton(b) && mouseHeld_[b] && !mouseBlocked_[b]; }
  bool getMouseButtonDown(int b) const { return validButton(b) && mouseDown_[b] && !mouseBlocked_[b]; }
  bool getMouseButtonUp(int b) const { return validButton(b) && mouseUp_[b] && !mouseBlocked_[b]; }

  // --- touches ---
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Out of range gives a cancelled touch with id -1.
  Touch touch(int i) const;
  const Touch* findTouch(int64_t id) const;
  const std::vector<Touch>& touches() const { return touches_; }

  // --- gamepad (the first one connected) ---
  bool gamepadConnected() const { return padConnected_; }
  float gamepadAxis(GamepadAxis a) const { return axes_[static_cast<size_t>(a)]; }
  Vec2 leftStick() const {
    return {gamepadAxis(GamepadAxis::LeftX), gamepadAxis(GamepadAxis::LeftY)};
  }
  Vec2 rightStick() const {
    return {gamepadAxis(GamepadAxis::RightX), gamepadAxis(GamepadAxis::RightY)};
  }
  bool getGamepadButton(GamepadButton b) const { return padHeld_[static_cast<size_t>(b)]; }
  bool getGamepadButtonDown(GamepadButton b) const { return padDown_[static_cast<size_t>(b)]; }
  bool getGamepadButtonUp(GamepadButton b) const { return padUp_[static_cast<size_t>(b)]; }

  // The device of the latest press (or a stick pushed well off centre, or the mouse moved);
  // the keyboard when a pad in use is pulled out.
  InputDevice lastDevice() const { return lastDevice_; }

  // This frame's presses, drags and releases of mouse buttons and fingers, in order.
  const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }

  // --- pointer blockers ---
  // Registers an area drawn over the game; the later registered is on top. It blocks while
  // the returned handle is held. Events are marked when they come in, at the frame's start.
  std::shared_ptr<PointerBlocker> addPointerBlocker(std::function<bool(Vec2)> covers);
  // The topmost blocker covering the point now; 0 when none does.
  int blockerAt(Vec2 screen) const;

  // The frame whose input is shown (0 before the first).
  uint64_t frame() const { return frame_; }

 private:
  static size_t index(Key k) {
    return static_cast<size_t>(k) < kKeyCount ? static_cast<size_t>(k) : 0;
  }
  static bool validButton(int b) { return b >= 0 && b < 3; }
  void apply(const InputEvent& e);
  void applyTouch(const InputEvent& e);
  void noteDevice(const InputEvent& e);
  void pointer(PointerEvent::Phase phase, int64_t id, Vec2 position, Vec2 delta, bool mouse,
               int button);

  World& world_;
  std::shared_ptr<const ScriptedInput> script_;
  std::unique_ptr<InputRecorder> recorder_;
  std::filesystem::path recordFile_;
  std::filesystem::path replayFile_;
  uint32_t hashEvery_ = 0;
  size_t nextCheck_ = 0;
  size_t checked_ = 0;
  uint64_t lastFrameRun_ = 0;
  std::optional<Mismatch> mismatch_;
  bool stateDiffered_ = false;
  std::vector<InputEvent> queued_;
  bool live_ = true;
  bool cursorLocked_ = false;
  Vec2 screen_{1280.0f, 720.0f};
  uint64_t frame_ = 0;

  std::bitset<kKeyCount> held_, down_, up_;
  Vec2 mouse_{0.0f}, mouseDelta_{0.0f}, wheel_{0.0f};
  std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
  std::array<bool, 3> mouseBlocked_{};  // this press began on a blocker
  std::vector<Touch> touches_;
  bool padConnected_ = false;
  InputDevice lastDevice_ = InputDevice::Keyboard;
  std::array<float, kGamepadAxisCount> axes_{};
  std::bitset<kGamepadButtonCount> padHeld_, padDown_, padUp_;
  std::vector<PointerEvent> pointers_;
  std::vector<std::weak_ptr<PointerBlocker>> blockers_;
  int nextBlockerId_ = 1;
};

}  // namespace ah
