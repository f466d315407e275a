#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "app/CommandLine.h"
#include "app/Display.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/flow/GameSettings.h"
#include "engine/input/InputSystem.h"
#include "engine/render/RenderSystem.h"

namespace {

// The build's content folder sits beside the app folder; an installed copy can override it.
std::string defaultContentDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside = exe.parent_path().parent_path() / "content";
    if (std::filesystem::is_regular_file(beside / "settings.json", ec)) return beside.string();
  }
  return AH_DEFAULT_CONTENT_DIR;
}

// Seconds since the last call, from the system clock; the first call gives `first`.
class FrameClock {
 public:
  float tick(float first) {
    const uint64_t now = SDL_GetPerformanceCounter();
    const float dt = last_ ? static_cast<float>(now - last_) / static_cast<float>(SDL_GetPerformanceFrequency()) : first;
    last_ = now;
    // A stall (a dragged window, a debugger) must not become one giant step.
    return std::clamp(dt, 0.0f, 0.25f);
  }

 private:
  uint64_t last_ = 0;
};

// Frames counted over a few seconds of wall time, reported as a rate with the 3D scene's scale.
class FpsMeter {
 public:
  void frame(ah::World& world) {
    const auto now = std::chrono::steady_clock::now();
    if (frames_ == 0 && start_.time_since_epoch().count() == 0) start_ = now;
    ++frames_;
    const float seconds = std::chrono::duration<float>(now - start_).count();
    if (seconds < kPeriod) return;
    ah::Log::infof("{:.1f} frames a second ({:.1f} ms a frame), the 3D scene at {:.0f} % of the window",
                   static_cast<float>(frames_) / seconds, 1000.0f * seconds / static_cast<float>(frames_),
                   100.0f * world.system<ah::RenderSystem>().frameScale());
    frames_ = 0;
    start_ = now;
  }

 private:
  static constexpr float kPeriod = 5.0f;
  std::chrono::steady_clock::time_point start_{};
  long frames_ = 0;
};

// A fresh seed for every launch, from the system's entropy. 63 bits, so the logged number is
// one that --seed (a signed number) takes back.
uint64_t entropySeed() {
  std::random_device device;
  return ((static_cast<uint64_t>(device()) << 32) ^ device()) & 0x7fff'ffff'ffff'ffffull;
}

// Holds a loop to a steady rate: nobody sees an offscreen stand-in for a window, so running it
// flat out would only burn a core.
class FramePacer {
 public:
  explicit FramePacer(int hz) : period_(std::chrono::nanoseconds(1'000'000'000 / std::max(hz, 1))) {}
  void wait() {
    const auto now = std::chrono::steady_clock::now();
    next_ = next_.time_since_epoch().count() == 0 ? now + period_ : next_ + period_;
    // Far behind (a stall): start afresh rather than run a burst of frames to catch up.
    if (next_ < now - period_) next_ = now + period_;
    std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point next_{};
};

int run(const ah::CommandLine& cl) {
  ah::Content::setRoot(cl.contentDir.empty() ? defaultContentDir() : cl.contentDir);
  if (!cl.language.empty()) ah::SystemServices::setLanguageOverride(cl.language);
  ah::setPrefs(ah::PreferenceStore::openInDataDir(
      cl.dataDir.empty() ? std::nullopt : std::optional<std::filesystem::path>(cl.dataDir)));
  // Headless runs record sound instead of opening a device.
  ah::AudioBackendOptions audio;
  audio.recordOnly = cl.headless;
  ah::AudioSystem::setDefaultOptions(audio);
  // Declared before the world so the world (and the renderer it holds) goes first.
  std::unique_ptr<ah::Display> display;
  ah::World world;
  const uint64_t seed = cl.seed ? *cl.seed : entropySeed();
  world.random().setSeed(seed);
  // The one number needed to play a run again (--seed).
  ah::Log::infof("random seed {}", seed);
  if (!world.loadBuildSettings()) return 2;
  std::string scene = cl.scene;
  if (scene.empty()) {
    if (world.buildSettings().scenes.empty()) {
      ah::Log::error("settings.json lists no scenes");
      return 2;
    }
    scene = world.buildSettings().scenes.front();
  }
  display = ah::Display::open(world, cl);
  auto& input = world.system<ah::InputSystem>();
  if (!input.useFiles(cl.inputScript, cl.record, cl.replay)) return 2;
  // A replay runs as the recording did: its scene, frame count and step, unless asked otherwise.
  const ah::ScriptedInput* replay = cl.replay.empty() ? nullptr : input.script();
  const float frameTime = replay && replay->frameTime() && !cl.fixedFrameTime ? *replay->frameTime() : cl.frameTime;
  const long recordedFrames = replay ? static_cast<long>(replay->frames()) : 0;
  if (replay && cl.scene.empty() && !replay->scene().empty()) scene = replay->scene();
  const bool asWindow = display->windowed() || display->standsInForWindow();
  // The bot's run lasts until its game ends.
  const long frames = cl.frames >= 0 ? cl.frames
                     : recordedFrames > 0 ? recordedFrames
                     : (asWindow || cl.autoplay ? -1 : 600);
  // A state hash every second of game frames.
  input.startChecks(cl.seed, scene, frameTime, static_cast<uint32_t>(std::lround(std::clamp(1.0 / frameTime, 1.0, 1e5))));
  // Without --at-frame the shot is of the last frame run. The bot's end is known only when it
  // comes: its shot is asked for then.
  const bool shotAtBotsEnd = cl.atEnd && cl.autoplay;
  long shotFrame = cl.atFrame >= 0 ? cl.atFrame : std::max(frames, 1L);
  if (!cl.screenshot.empty() && !shotAtBotsEnd) display->screenshotAt(world, shotFrame, cl.screenshot);
  // The player's volumes, picture and language, from the store, before the first scene.
  world.system<ah::GameSettings>();
  if (!world.loadSceneNow(scene)) return 2;
  // A window runs on the clock unless a fixed step was asked for; replays and headless runs
  // step evenly so they repeat exactly.
  // A recording steps evenly too, or its replay could not follow it.
  const bool realTime = asWindow && !cl.fixedFrameTime && cl.replay.empty() && cl.record.empty();
  // --frames asks for a run as fast as it goes.
  const bool paced = display->standsInForWindow() && cl.frames < 0;
  FramePacer pacer(display->refreshRate());
  FrameClock clock;
  std::unique_ptr<ah::AutoPlayer> bot;
  if (cl.autoplay) bot = std::make_unique<ah::AutoPlayer>(world, ah::AutoplayOptions{cl.autoplayMode, cl.autoplayHide});
  std::optional<FpsMeter> fps;
  if (cl.showFps) fps.emplace();
  long ran = 0;
  // An end shot is of the third frame drawn: the first loads what it draws.
  constexpr long kEndShotFrames = 3;
  // The end panels open with adverts; the picture is of what the player sees once they are
  // closed, or of whatever covers the screen after this long.
  constexpr double kAdvertsWaitSeconds = 20;
  long gameEndedAt = -1;
  bool endShotAsked = false;
  while ((frames < 0 || ran < frames) && !ah::SystemServices::quitRequested()) {
    if (!display->pumpEvents(world)) break;
    if (bot && bot->finished()) {
      if (!shotAtBotsEnd || (endShotAsked && (display->screenshotTaken() || ran >= shotFrame))) break;
      if (gameEndedAt < 0) gameEndedAt = ran;
      const bool advertShows = input.blockerAt(input.screenSize() * 0.5f) != 0;
      // They are closed as a player closes them: a click on the corner button each one has,
      // every half second (the press, then its release on the next frame).
      const long sinceEnd = ran - gameEndedAt;
      const long every = std::max(1L, std::lround(0.5 / frameTime));
      if (!endShotAsked && advertShows && sinceEnd % every == 0) {
        input.push(ah::InputEvent::mouseMove(ah::Vec2(input.screenSize().x - 50, 25), ah::Vec2(0.0f)));
        input.push(ah::InputEvent::mouseDown(0));
      } else if (!endShotAsked && sinceEnd % every == 1) {
        input.push(ah::InputEvent::mouseUp(0));
      }
      if (!endShotAsked && (!advertShows || (ran - gameEndedAt) * frameTime > kAdvertsWaitSeconds)) {
        endShotAsked = true;
        if (advertShows) ah::Log::warning("--at-end: an advert still covers the end panel");
        display->startDrawing(world);
        shotFrame = ran + kEndShotFrames;
        display->screenshotAt(world, shotFrame, cl.screenshot);
      }
    }
    if (bot) bot->beforeFrame();
    if (display->drawingHeldBack() && frames >= 0 && ran >= frames - kEndShotFrames) display->startDrawing(world);
    world.step(realTime ? clock.tick(frameTime) : frameTime);
    ++ran;
    if (paced) pacer.wait();
    if (fps) fps->frame(world);
  }
  ah::Log::infof("ran {} frames of \"{}\"", ran, world.activeScene().name);
  // A picture that was asked for and not made is a failed run, whatever else went well.
  bool shotMissing = false;
  if (!cl.screenshot.empty() && !display->screenshotTaken()) {
    shotMissing = true;
    // Without a renderer the cause was already said when the shot was asked for.
    if (display->rendering()) ah::Log::warningf("no screenshot written: frame {} was not reached", shotFrame);
  }
  if (!input.finishRecording()) return 2;
  if (!input.finishReplay()) return 3;
  return shotMissing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // Scenes come and go with tens of megabytes of meshes, textures and driver buffers each.
  // glibc handed the freed top of the heap back after every scene and took it again for the
  // next (and sent large blocks to mmap by a threshold that moves), so a long session's memory
  // swung by a fifth with whichever scene came last. Keeping the pages once taken holds it at
  // the largest scene's need, and a scene change reuses them instead of faulting new ones.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  // Ctrl+C or a kill ends the loop after the current frame, so recordings and the store close.
  std::signal(SIGINT, [](int) { ah::SystemServices::requestQuit(); });
  std::signal(SIGTERM, [](int) { ah::SystemServices::requestQuit(); });
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto cl = ah::parseCommandLine(args, error);
  if (!cl) {
    std::fprintf(stderr, "afterhours: %s\n%s", error.c_str(), ah::usageText());
    return 2;
  }
  if (cl->help) {
    std::fputs(ah::usageText(), stdout);
    return 0;
  }
  return run(*cl);
}
