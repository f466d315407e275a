#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/PixelImage.h"

struct SDL_Window;

namespace ah {

class GlRenderTarget;

// Which flavour of GL a context speaks; shaders are compiled for it.
enum class GlApi { Desktop, Es };

struct HeadlessOptions {
  int width = 1280;
  int height = 720;
  int msaaSamples = 0;
  // Desktop asks for 3.3 core or newer; Es for ES 3.0 or newer (the phone's flavour).
  GlApi api = GlApi::Desktop;
};

// The largest size of the same shape as `wanted` whose window, frame included (`frame`: top,
// left, bottom, right), fits the `usable` area of the screen; `wanted` when it already fits.
glm::ivec2 fitWindowSize(glm::ivec2 wanted, glm::ivec2 usable, glm::ivec4 frame);

struct WindowOptions {
  std::string title = "Afterhours";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool resizable = true;
  bool vsync = true;
  int msaaSamples = 0;
  // Off, a renderer that draws on the CPU gets a window without samples (see createWindow).
  bool multisampleOnCpu = false;
};

// One OpenGL context and the place it draws to: an offscreen framebuffer when headless
// (EGL with no display at all), or the window's own framebuffer. The engine runs on one
// thread, so the most recently made-current context is "the" context for every GL object.
// Release GL objects (meshes, textures, renderers) before the context that made them.
class GlContext {
 public:
  // Both return nothing when no context can be made: with `error` given the reason goes
  // there for the caller to report, otherwise it is logged as an error.
  static std::unique_ptr<GlContext> createHeadless(const HeadlessOptions& options = {},
                                                   std::string* error = nullptr);
  // A window's GL driver stays loaded until the process ends, so the leak checker stays quiet.
  static std::unique_ptr<GlContext> createWindow(const WindowOptions& options = {},
                                                 std::string* error = nullptr);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  bool makeCurrent();
  static GlContext* current();

  GlApi api() const { return api_; }
  bool headless() const { return window_ == nullptr; }
  SDL_Window* window() const { return window_; }
  // "4.5 (Core Profile) Mesa 22.3.6" and "llvmpipe (...)" as the driver reports them.
  const std::string& version() const { return version_; }
  const std::string& renderer() const { return renderer_; }
  // Drawing on the CPU (llvmpipe and its kin), where every pixel shaded is paid for by a core.
  bool softwareRenderer() const;

  // Size of the main framebuffer in pixels (the window's drawable size, not its points).
  int width() const;
  int height() const;
  int msaaSamples() const;
  // Headless: rebuilds the offscreen framebuffer. Window: asks the window to change size.
  bool resize(int width, int height);
  // Window only: between a window and the whole screen (the desktop's mode, so nothing else
  // on the screen changes).
  bool fullscreen() const;
  void setFullscreen(bool on);
  // The window was destroyed from outside: the destructor leaves the window system alone.
  void abandonWindow() { windowAbandoned_ = true; }
  // False when the window exists only in memory (SDL's offscreen or dummy video driver).
  bool windowVisible() const;
  // Headless only; a window's sample count is fixed when it is made.
  bool setMsaaSamples(int samples);

  // Binds the main framebuffer for drawing, viewport covering it.
  void bindMainTarget();
  // Binds `target`, or the main framebuffer when null, viewport covering it; returns its size.
  glm::ivec2 bindTarget(GlRenderTarget* target);
  // The headless framebuffer (null for a window); passes can sample it like any target.
  GlRenderTarget* offscreenTarget() const { return offscreen_.get(); }
  // The main framebuffer's pixels, rows top first.
  PixelImage readPixels();
  // Ends a frame: shows it in the window, and in both cases waits for the frame before the
  // previous one to finish, so at most kMaxFramesInFlight are queued in the driver.
  // Offscreen nothing else would ever make the driver catch up: frames (and their memory)
  // would pile up without limit.
  void present();
  static constexpr int kMaxFramesInFlight = 2;
  // Frames handed to the driver whose fence has not been waited for yet.
  int framesInFlight() const { return fenceCount_; }
  // Waits until the GPU has finished every command so far (timing, read-backs).
  void finish();

 private:
  GlContext() = default;
  bool finishSetup(std::string* error);

  GlApi api_ = GlApi::Desktop;
  // EGL handles kept as void* so this header stays free of EGL and GL headers.
  void* eglDisplay_ = nullptr;
  void* eglContext_ = nullptr;
  SDL_Window* window_ = nullptr;
  void* sdlContext_ = nullptr;
  bool sdlVideoStarted_ = false;
  bool windowAbandoned_ = false;
  int windowSamples_ = 0;
  std::unique_ptr<GlRenderTarget> offscreen_;
  // GLsync handles of the frames in flight, oldest first.
  void* fences_[kMaxFramesInFlight] = {};
  int fenceCount_ = 0;
  std::string version_;
  std::string renderer_;
};

}  // namespace ah
