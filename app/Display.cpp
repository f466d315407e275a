#include "app/Display.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/gl/GlUiRenderer.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"

namespace ah {

namespace {
// The window (or offscreen framebuffer) changed size: the screen, the UI and the input's
// normalised rectangles follow it together.
void setScreenSize(World& world, int width, int height) {
  Screen::setSize(width, height);
  world.system<UiSystem>().setScreenSize(width, height);
  world.system<InputSystem>().setScreenSize(Vec2(static_cast<float>(width), static_cast<float>(height)));
}
// Nothing to open a window on. Asking SDL anyway only fills the terminal with the display
// libraries' own complaints before it settles on an invisible window.
bool noDisplay() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return !set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER");
}

// Xlib's default answer to an error is to end the process (status 1). A window destroyed from
// outside makes every later call on it one: treat that as the player closing it.
// Xlib's error record, declared here so that Xlib's macros (None, Bool ...) stay out of ours.
struct XErrorRecord {
  int type;
  void* display;
  unsigned long resourceid;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
constexpr unsigned char kBadWindow = 3, kBadMatch = 8, kBadDrawable = 9;

bool gWindowLost = false;

int onXError(void*, XErrorRecord* e) {
  if (e->error_code == kBadWindow || e->error_code == kBadDrawable || e->error_code == kBadMatch) {
    if (!gWindowLost) Log::warning("the window was closed from outside: quitting");
    gWindowLost = true;
    SystemServices::requestQuit();
    return 0;
  }
  Log::errorf("X error {} (request {}.{})", static_cast<int>(e->error_code), static_cast<int>(e->request_code),
              static_cast<int>(e->minor_code));
  return 0;
}

// SDL loads Xlib itself; its error hook is reached through the library SDL already has open.
void catchXErrors() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return;
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using Handler = int (*)(void*, XErrorRecord*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"))) set(onXError);
  dlclose(xlib);
}

int desktopRefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (window && SDL_GetDesktopDisplayMode(std::max(SDL_GetWindowDisplayIndex(window), 0), &mode) == 0 &&
      mode.refresh_rate > 0) {
    return mode.refresh_rate;
  }
  return 60;
}
}  // namespace

Display::~Display() {
  // Taking down what is already gone would only raise more errors, now under Xlib's own
  // handler again (which ends the process): the process is ending anyway.
  if (gWindowLost && context_) context_->abandonWindow();
}

std::unique_ptr<Display> Display::open(World& world, const CommandLine& cl) {
  std::unique_ptr<Display> d(new Display());
  if (cl.noRender) {
    Log::info("--no-render: running without drawing");
    setScreenSize(world, cl.width, cl.height);
    return d;
  }
  std::string error;
  if (!cl.headless) {
    WindowOptions w;
    w.width = cl.width;
    w.height = cl.height;
    w.fullscreen = cl.fullscreen;
    w.vsync = cl.vsync;
    // The window's own multisampling, as the quality level asks, saves a copy every frame.
    RenderSystem& render = world.system<RenderSystem>();
    w.msaaSamples = RenderSystem::qualityLevels()[static_cast<size_t>(render.qualityLevel())].antiAliasing;
    if (noDisplay()) {
      Log::warning("no window: drawing offscreen (no display is set)");
    } else {
      d->context_ = GlContext::createWindow(w, &error);
      if (!d->context_) {
        Log::warningf("no window: drawing offscreen ({})", error);
      } else if (!d->context_->windowVisible()) {
        Log::warningf("no window: drawing offscreen (the \"{}\" video driver shows nothing)",
                      SDL_GetCurrentVideoDriver());
      }
    }
    d->standIn_ = !d->context_ || !d->context_->windowVisible();
    if (d->context_) catchXErrors();
    if (d->context_) d->refreshRate_ = desktopRefreshRate(d->context_->window());
  }
  if (!d->context_) {
    HeadlessOptions h;
    h.width = cl.width;
    h.height = cl.height;
    d->context_ = GlContext::createHeadless(h, &error);
    if (!d->context_) {
      Log::warningf("no OpenGL context ({}): running without drawing", error);
      setScreenSize(world, cl.width, cl.height);
      return d;
    }
  }
  setScreenSize(world, d->context_->width(), d->context_->height());
  auto backend = GlRenderBackend::create(*d->context_, Content::root() + "/shaders");
  GlRenderBackend* raw = backend.get();
  if (backend && cl.atEnd && d->context_->headless()) {
    d->backend_ = raw;
    d->heldBack_ = std::move(backend);
    Log::info("--at-end: the frames before the end run without drawing");
    return d;
  }
  if (!backend || !GlUiRenderer::install(world, std::move(backend))) {
    Log::warning("the renderer could not start: running without drawing");
    return d;
  }
  d->backend_ = raw;
  // Shading is the cost on a software renderer: there the scene's scale follows the frame
  // times (when the player leaves it automatic) to hold the frame rate. A GPU draws at full scale.
  if (d->windowed() && !d->standIn_ && d->context_->softwareRenderer()) {
    world.system<RenderSystem>().setAdaptiveScale(true);
    Log::info("the 3D scene's scale follows the frame time (software renderer)");
  }
  if (d->windowed()) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    d->sdlInput_ = std::make_unique<SdlInput>(world.system<InputSystem>());
  }
  return d;
}

bool Display::windowed() const { return context_ && !context_->headless(); }

bool Display::pumpEvents(World& world) {
  if (!windowed()) return true;
  // Called once a frame: the wall time between calls is the frame's whole cost.
  const uint64_t now = SDL_GetPerformanceCounter();
  if (lastPump_) {
    world.system<RenderSystem>().addFrameTime(static_cast<float>(now - lastPump_) /
                                              static_cast<float>(SDL_GetPerformanceFrequency()));
  }
  lastPump_ = now;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    // The players' usual full-screen keys belong to the window, not to the game.
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) &&
        (e.key.keysym.sym == SDLK_F11 ||
         ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)))) {
      if (e.type == SDL_KEYDOWN && !e.key.repeat) context_->setFullscreen(!context_->fullscreen());
      continue;
    }
    sdlInput_->handle(e);
    // The drawable's pixels, which differ from the window's points on dense screens.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      setScreenSize(world, context_->width(), context_->height());
    }
  }
  return open;
}

void Display::startDrawing(World& world) {
  if (!heldBack_) return;
  if (!GlUiRenderer::install(world, std::move(heldBack_))) {
    Log::warning("the renderer could not start: running without drawing");
    backend_ = nullptr;
    return;
  }
  Log::infof("drawing from frame {}", world.time().frameCount + 1);
}

void Display::screenshotAt(World& world, long frame, std::string path) {
  if (!backend_) {
    Log::warningf("no screenshot \"{}\": nothing is drawn without OpenGL", path);
    return;
  }
  backend_->setBeforePresent([this, &world, frame, path = std::move(path)] {
    if (shotTaken_ || static_cast<long>(world.time().frameCount) != frame) return;
    PixelImage image = context_->readPixels();
    // The screen's alpha is whatever the clear colours left; a picture file wants it opaque.
    for (size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    if (image.writePng(path)) {
      Log::infof("screenshot of frame {} written to {}", frame, path);
      shotTaken_ = true;
    }
  });
}

}  // namespace ah
