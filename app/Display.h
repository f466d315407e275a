#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ah {

class GlContext;
class GlRenderBackend;
class SdlInput;
class World;
struct CommandLine;

// Where the game's frames go: a window, an offscreen framebuffer (headless), or nowhere when
// no OpenGL context can be had (the render model then runs on the null backend). Owns the GL
// context: destroy the world, which holds the renderer, before this.
class Display {
 public:
  // Never fails: a window that cannot open falls back to offscreen, offscreen to none, each
  // with one warning.
  static std::unique_ptr<Display> open(World& world, const CommandLine& cl);
  ~Display();

  bool windowed() const;
  bool rendering() const { return backend_ != nullptr; }
  // A window was asked for but nobody can see the frames (no display, or SDL's offscreen
  // driver): the run still behaves as a window's would, until it is told to stop.
  bool standsInForWindow() const { return standIn_; }
  // The refresh rate a stand-in paces its frames to.
  int refreshRate() const { return refreshRate_; }

  // Feeds window events to the input system and follows resizes; false once the window is
  // closed.
  bool pumpEvents(World& world);
  // Writes the frame `frame` as a PNG once it is drawn, just before it is shown.
  void screenshotAt(World& world, long frame, std::string path);
  // Headless with --at-end the renderer is made but held back, so the frames before the end
  // run on the null backend as --no-render's do; this hands it to the world (once, from the
  // next frame on). Everything it draws is loaded on first use, so nothing is missed.
  void startDrawing(World& world);
  bool drawingHeldBack() const { return heldBack_ != nullptr; }
  // True after the screenshot asked for was written.
  bool screenshotTaken() const { return shotTaken_; }

 private:
  Display() = default;

  std::unique_ptr<GlContext> context_;
  std::unique_ptr<SdlInput> sdlInput_;
  GlRenderBackend* backend_ = nullptr;  // owned by the world's render system, or held back
  std::unique_ptr<GlRenderBackend> heldBack_;
  bool shotTaken_ = false;
  bool standIn_ = false;
  int refreshRate_ = 60;
  uint64_t lastPump_ = 0;  // performance counter at the last pumpEvents
};

}  // namespace ah
