#pragma once

#include <cstdint>

union SDL_Event;
struct _SDL_GameController;

namespace ah {

class InputSystem;

// Turns SDL events into input events for an InputSystem. The app's window loop owns the
// window and calls handle() for every event it polls; nothing here opens a window. One pad is
// read at a time: the first plugged in, and when it goes, another still plugged in.
class SdlInput {
 public:
  explicit SdlInput(InputSystem& input) : input_(input) {}
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // True when the event was input (or window state input depends on) and was taken.
  bool handle(const SDL_Event& e);

 private:
  void openPad(int deviceIndex);

  InputSystem& input_;
  _SDL_GameController* pad_ = nullptr;
  // Events from other pads are ignored; -1 takes the first pad that speaks.
  int32_t padId_ = -1;
  bool locked_ = false;
};

}  // namespace ah
