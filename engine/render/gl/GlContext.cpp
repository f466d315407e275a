#include "engine/render/gl/GlContext.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/gl/GlRenderTarget.h"

namespace ah {
namespace {

GlContext* gCurrent = nullptr;

// Displays that have carried a context stay initialised until the process ends. Mesa hands
// out one EGLDisplay per platform (a desktop and an ES context share it), and terminating it
// unloads the driver, which the next context would load again; it also leaves the driver's
// allocations unattributable for the leak checker.
std::set<EGLDisplay>& keptDisplays() {
  static std::set<EGLDisplay> kept;
  return kept;
}

bool inExtensionList(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[n] == '\0' || p[n] == ' ';
    if (startOk && endOk) return true;
  }
  return false;
}

// Mesa's DRI driver leaves a block reachable only from its own globals; once SDL unloads the
// driver at video shutdown the leak checker reports it. Marking the loaded driver never-unload
// keeps that block reachable, which is all a game with one window for the whole run ever sees.
void keepGlDriverLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("_dri.so") != std::string::npos) static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &drivers);
  for (const auto& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

std::string eglErrorText() { return fmt::format("EGL error 0x{:x}", eglGetError()); }

// After a failed attempt: gives the display back unless a working context uses it.
void releaseDisplay(EGLDisplay display) {
  if (!keptDisplays().count(display)) eglTerminate(display);
}

// Initialises `display` and makes a context current on it without any surface.
bool contextOnDisplay(EGLDisplay display, GlApi api, EGLContext* out, std::string* why) {
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) {
    *why = "eglInitialize failed (" + eglErrorText() + ")";
    return false;
  }
  const char* ext = eglQueryString(display, EGL_EXTENSIONS);
  if (!inExtensionList(ext, "EGL_KHR_surfaceless_context")) {
    *why = "the display cannot draw without a surface (no EGL_KHR_surfaceless_context)";
    releaseDisplay(display);
    return false;
  }
  if (!eglBindAPI(api == GlApi::Es ? EGL_OPENGL_ES_API : EGL_OPENGL_API)) {
    *why = api == GlApi::Es ? "OpenGL ES is not offered (" + eglErrorText() + ")"
                            : "desktop OpenGL is not offered (" + eglErrorText() + ")";
    releaseDisplay(display);
    return false;
  }
  EGLConfig config = EGL_NO_CONFIG_KHR;
  if (!inExtensionList(ext, "EGL_KHR_no_config_context")) {
    const EGLint renderable = api == GlApi::Es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT;
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attribs, &config, 1, &count) || count == 0) {
      *why = "no EGL config can render this GL flavour";
      releaseDisplay(display);
      return false;
    }
  }
  std::vector<EGLint> attribs;
  if (api == GlApi::Es) {
    attribs = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  } else {
    attribs = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  }
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attribs.data());
  if (context == EGL_NO_CONTEXT) {
    *why = fmt::format("no {} context ({})", api == GlApi::Es ? "OpenGL ES 3.0" : "OpenGL 3.3 core",
                       eglErrorText());
    releaseDisplay(display);
    return false;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    *why = "eglMakeCurrent failed (" + eglErrorText() + ")";
    eglDestroyContext(display, context);
    releaseDisplay(display);
    return false;
  }
  *out = context;
  keptDisplays().insert(display);
  return true;
}

struct EglResult {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

// Surfaceless Mesa first (works with no GPU, no display server and no device nodes), then
// any EGL device (other vendors' headless path).
EglResult tryEgl(GlApi api, std::vector<std::string>& reasons) {
  EglResult r;
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!inExtensionList(client, "EGL_EXT_platform_base")) {
    reasons.push_back("EGL surfaceless display unavailable (no EGL driver offers platform displays; is Mesa's "
                      "EGL, libegl-mesa0, installed?)");
    return r;
  }
  if (inExtensionList(client, "EGL_MESA_platform_surfaceless")) {
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    std::string why;
    if (d == EGL_NO_DISPLAY) {
      reasons.push_back("EGL surfaceless display unavailable");
    } else if (contextOnDisplay(d, api, &r.context, &why)) {
      r.display = d;
      return r;
    } else {
      reasons.push_back("EGL surfaceless display: " + why);
    }
  } else {
    reasons.push_back("EGL surfaceless display unavailable (no EGL_MESA_platform_surfaceless)");
  }
  if (inExtensionList(client, "EGL_EXT_platform_device") && inExtensionList(client, "EGL_EXT_device_enumeration")) {
    EGLDeviceEXT devices[8];
    EGLint count = 0;
    if (!eglQueryDevicesEXT(8, devices, &count) || count == 0) {
      reasons.push_back("no EGL devices");
    }
    for (EGLint i = 0; i < count; ++i) {
      EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
      std::string why;
      if (d != EGL_NO_DISPLAY && contextOnDisplay(d, api, &r.context, &why)) {
        r.display = d;
        return r;
      }
      reasons.push_back(fmt::format("EGL device {}: {}", i, d == EGL_NO_DISPLAY ? "no display" : why));
    }
  }
  return r;
}

bool versionAcceptable(GlApi api, std::string* why) {
  const int v = epoxy_gl_version();
  const bool desktop = epoxy_is_desktop_gl();
  if (api == GlApi::Desktop && (!desktop || v < 33)) {
    *why = fmt::format("OpenGL {}.{} is too old (3.3 core needed)", v / 10, v % 10);
    return false;
  }
  if (api == GlApi::Es && (desktop || v < 30)) {
    *why = fmt::format("OpenGL ES {}.{} is too old (3.0 needed)", v / 10, v % 10);
    return false;
  }
  return true;
}

// A caller that asks for the reason reports it its own way (the app falls back with a warning).
std::string fail(std::string message, std::string* error) {
  if (error) {
    *error = message;
  } else {
    Log::error(message);
  }
  return message;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& p : parts) {
    if (!s.empty()) s += "; ";
    s += p;
  }
  return s;
}

}  // namespace

GlContext* GlContext::current() { return gCurrent; }

std::unique_ptr<GlContext> GlContext::createHeadless(const HeadlessOptions& options, std::string* error) {
  std::vector<std::string> reasons;
  EglResult r = tryEgl(options.api, reasons);
  // A hardware driver that cannot give the flavour asked for (or whose device node is not
  // ours to open) still leaves Mesa's software rasteriser; ask for it by name and retry.
  if (r.context == EGL_NO_CONTEXT && !std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    std::vector<std::string> softReasons;
    r = tryEgl(options.api, softReasons);
    if (r.context != EGL_NO_CONTEXT) {
      Log::warningf("OpenGL: hardware EGL failed ({}); using Mesa's software rasteriser", joined(reasons));
    } else {
      unsetenv("LIBGL_ALWAYS_SOFTWARE");
      if (softReasons != reasons) {
        for (auto& why : softReasons) reasons.push_back("software rasteriser: " + why);
      }
    }
  }
  if (r.context == EGL_NO_CONTEXT) {
    fail("no OpenGL: " + joined(reasons), error);
    return nullptr;
  }
  std::unique_ptr<GlContext> c(new GlContext());
  c->api_ = options.api;
  c->eglDisplay_ = r.display;
  c->eglContext_ = r.context;
  gCurrent = c.get();
  std::string why;
  if (!versionAcceptable(options.api, &why)) {
    fail("no OpenGL: " + why, error);
    return nullptr;
  }
  RenderTargetSettings rt;
  rt.width = options.width;
  rt.height = options.height;
  rt.msaaSamples = options.msaaSamples;
  rt.filter = TextureFilter::Linear;
  c->offscreen_ = GlRenderTarget::create(rt);
  if (!c->offscreen_) {
    fail(fmt::format("no OpenGL: cannot make a {}x{} offscreen framebuffer", options.width, options.height),
         error);
    return nullptr;
  }
  if (!c->finishSetup(error)) return nullptr;
  return c;
}

namespace {
// A window taller than the screen's free area (a 720-line window with a title bar on a 720p
// screen) would hang its bottom off the screen.
void fitToUsableArea(SDL_Window* w, int width, int height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &usable) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  // Not every driver knows its frame before the window is shown; then only the area counts.
  if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  const glm::ivec2 fit = fitWindowSize({width, height}, {usable.w, usable.h}, {top, left, bottom, right});
  if (fit == glm::ivec2(width, height)) return;
  SDL_SetWindowSize(w, fit.x, fit.y);
  SDL_SetWindowPosition(w, usable.x + left + (usable.w - left - right - fit.x) / 2,
                        usable.y + top + (usable.h - top - bottom - fit.y) / 2);
}

}  // namespace

glm::ivec2 fitWindowSize(glm::ivec2 wanted, glm::ivec2 usable, glm::ivec4 frame) {
  const glm::ivec2 room(usable.x - frame.y - frame.w, usable.y - frame.x - frame.z);
  if (wanted.x <= 0 || wanted.y <= 0 || room.x <= 0 || room.y <= 0) return wanted;
  if (wanted.x <= room.x && wanted.y <= room.y) return wanted;
  const double scale = std::min(static_cast<double>(room.x) / wanted.x, static_cast<double>(room.y) / wanted.y);
  return {std::max(1, static_cast<int>(wanted.x * scale)), std::max(1, static_cast<int>(wanted.y * scale))};
}

namespace {
bool drawsOnTheCpu(std::string_view renderer) {
  for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "swrast"}) {
    if (renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}
}  // namespace

std::unique_ptr<GlContext> GlContext::createWindow(const WindowOptions& options, std::string* error) {
  std::unique_ptr<GlContext> c(new GlContext());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    fail(fmt::format("no OpenGL window: SDL video unavailable ({})", SDL_GetError()), error);
    return nullptr;
  }
  c->sdlVideoStarted_ = true;
  // Shown (and named) once its framebuffer is settled: a window given up below never appears.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

  // Desktop 3.3 core first; GLES 3.0 is what phones (and some desktops) offer instead.
  struct Flavour {
    GlApi api;
    int profile, major, minor;
  };
  const Flavour flavours[] = {{GlApi::Desktop, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3},
                              {GlApi::Es, SDL_GL_CONTEXT_PROFILE_ES, 3, 0}};
  std::vector<std::string> reasons;
  for (const Flavour& f : flavours) {
    std::vector<int> sampleCounts{0};
    // Some drivers refuse a multisampled window; a plain one beats none.
    if (options.msaaSamples > 1) sampleCounts.insert(sampleCounts.begin(), options.msaaSamples);
    for (int samples : sampleCounts) {
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, f.profile);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, f.major);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, f.minor);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
      SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
      SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       options.width, options.height, flags);
      if (!w) {
        reasons.push_back(fmt::format("window (msaa {}): {}", samples, SDL_GetError()));
        continue;
      }
      SDL_GLContext glc = SDL_GL_CreateContext(w);
      if (!glc) {
        reasons.push_back(fmt::format("{} context (msaa {}): {}", f.api == GlApi::Es ? "GLES 3.0" : "GL 3.3 core",
                                      samples, SDL_GetError()));
        SDL_DestroyWindow(w);
        continue;
      }
      // A software renderer pays for a multisampled window on every pixel of every frame; it
      // smooths the picture in one pass instead (GlRenderBackend), so it takes a plain window.
      if (samples > 1 && !options.multisampleOnCpu && SDL_GL_MakeCurrent(w, glc) == 0) {
        const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (r && drawsOnTheCpu(r)) {
          Log::infof("{} draws on the CPU: the window smooths edges in a pass instead of multisampling", r);
          // The last context going would unload the driver before the plain window loads it again.
          keepGlDriverLoaded();
          SDL_GL_DeleteContext(glc);
          SDL_DestroyWindow(w);
          continue;
        }
      }
      SDL_SetWindowTitle(w, options.title.c_str());
      SDL_ShowWindow(w);
      if (!options.fullscreen) fitToUsableArea(w, options.width, options.height);
      c->window_ = w;
      c->sdlContext_ = glc;
      c->api_ = f.api;
      c->windowSamples_ = samples > 1 ? samples : 0;
      break;
    }
    if (c->window_) break;
  }
  if (!c->window_) {
    fail("no OpenGL window: " + joined(reasons), error);
    return nullptr;
  }
  gCurrent = c.get();
  std::string why;
  if (!versionAcceptable(c->api_, &why)) {
    fail("no OpenGL window: " + why, error);
    return nullptr;
  }
  // Adaptive vsync where offered, plain vsync otherwise.
  if (options.vsync) {
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  if (!c->finishSetup(error)) return nullptr;
  keepGlDriverLoaded();
  return c;
}

bool GlContext::finishSetup(std::string* error) {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!v) {
    fail("no OpenGL: the context answers no version string", error);
    return false;
  }
  version_ = v;
  renderer_ = r ? r : "";
  Log::infof("OpenGL {} on {}{}", version_, renderer_, headless() ? " (headless)" : "");
  bindMainTarget();
  return true;
}

GlContext::~GlContext() {
  if (eglContext_ || sdlContext_) makeCurrent();
  for (int i = 0; i < fenceCount_; ++i) glDeleteSync(static_cast<GLsync>(fences_[i]));
  offscreen_.reset();
  if (eglContext_) {
    auto display = static_cast<EGLDisplay>(eglDisplay_);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(eglContext_));
    eglReleaseThread();
  }
  if (!windowAbandoned_) {
    if (sdlContext_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(sdlContext_));
    if (window_) SDL_DestroyWindow(window_);
    if (sdlVideoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  if (gCurrent == this) gCurrent = nullptr;
}

bool GlContext::makeCurrent() {
  bool ok = false;
  if (eglContext_) {
    ok = eglMakeCurrent(static_cast<EGLDisplay>(eglDisplay_), EGL_NO_SURFACE, EGL_NO_SURFACE,
                        static_cast<EGLContext>(eglContext_));
  } else if (sdlContext_) {
    ok = SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(sdlContext_)) == 0;
  }
  if (ok) gCurrent = this;
  return ok;
}

int GlContext::width() const {
  if (offscreen_) return offscreen_->width();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int GlContext::height() const {
  if (offscreen_) return offscreen_->height();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

bool GlContext::softwareRenderer() const { return drawsOnTheCpu(renderer_); }

int GlContext::msaaSamples() const { return offscreen_ ? offscreen_->msaaSamples() : windowSamples_; }

bool GlContext::resize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::errorf("OpenGL: cannot resize the main framebuffer to {}x{}", width, height);
    return false;
  }
  if (offscreen_) return offscreen_->resize(width, height);
  SDL_SetWindowSize(window_, width, height);
  return true;
}

bool GlContext::setMsaaSamples(int samples) {
  if (!offscreen_) {
    Log::warning("OpenGL: a window's multisampling is fixed when it opens");
    return false;
  }
  return offscreen_->setMsaaSamples(samples);
}

void GlContext::bindMainTarget() {
  if (offscreen_) {
    offscreen_->bindForDrawing();
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width(), height());
}

glm::ivec2 GlContext::bindTarget(GlRenderTarget* target) {
  if (!target) {
    bindMainTarget();
    return {width(), height()};
  }
  target->bindForDrawing();
  return {target->width(), target->height()};
}

PixelImage GlContext::readPixels() {
  if (offscreen_) return offscreen_->readPixels();
  PixelImage image(width(), height());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
  image.flipRows();
  return image;
}

bool GlContext::fullscreen() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GlContext::setFullscreen(bool on) {
  if (!window_ || on == fullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warningf("cannot switch the window {}: {}", on ? "to full screen" : "back from full screen", SDL_GetError());
  }
}

bool GlContext::windowVisible() const {
  if (!window_) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void GlContext::present() {
  if (window_) SDL_GL_SwapWindow(window_);
  if (fenceCount_ == kMaxFramesInFlight) {
    auto oldest = static_cast<GLsync>(fences_[0]);
    // The flush makes sure the fence itself reaches the driver, or the wait could never end.
    glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    glDeleteSync(oldest);
    for (int i = 1; i < fenceCount_; ++i) fences_[i - 1] = fences_[i];
    --fenceCount_;
  }
  fences_[fenceCount_++] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

void GlContext::finish() { glFinish(); }

}  // namespace ah
