#include "app/Display.h"

#include <SDL.h>

#include <vector>

#include "app/CommandLine.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/render/PixelImage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/GlUiRenderer.h"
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
}  // namespace

Display::~Display() = default;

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
    d->context_ = GlContext::createWindow(w, &error);
    if (!d->context_) Log::warningf("no window ({}): drawing offscreen instead", error);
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
  if (!backend || !GlUiRenderer::install(world, std::move(backend))) {
    Log::warning("the renderer could not start: running without drawing");
    return d;
  }
  d->backend_ = raw;
  if (d->windowed()) {
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    d->sdlInput_ = std::make_unique<SdlInput>(world.system<InputSystem>());
  }
  return d;
}

bool Display::windowed() const { return context_ && !context_->headless(); }

bool Display::pumpEvents(World& world) {
  if (!windowed()) return true;
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
    sdlInput_->handle(e);
    // The drawable's pixels, which differ from the window's points on dense screens.
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      setScreenSize(world, context_->width(), context_->height());
    }
  }
  return open;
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
