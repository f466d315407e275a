#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ah {

struct CommandLine {
  bool headless = false;
  // No GL at all: frames run with the null render backend (long unattended runs).
  bool noRender = false;
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  std::string scene;           // empty: build index 0
  long frames = -1;            // -1: until quit
  float frameTime = 1.0f / 60.0f;
  // Set by --fixed-dt: a window then steps by frameTime too instead of the clock.
  bool fixedFrameTime = false;
  bool vsync = true;
  // Logs the frame rate every few seconds of wall time.
  bool showFps = false;
  std::optional<unsigned long long> seed;
  std::string language;
  std::string dataDir;
  std::string contentDir;
  std::string screenshot;
  long atFrame = -1;
  // The picture is of the run's end: its last frame, or with the bot the game's end (the
  // finished or defeat panel). Headless, the frames before the end are not drawn.
  bool atEnd = false;
  std::string inputScript;
  std::string record;
  std::string replay;
  // The bot plays from the menus to the end of the game, then the run exits.
  bool autoplay = false;
  std::string autoplayMode = "easy";
  bool autoplayHide = true;
  bool help = false;
};

// Parses argv; on a bad flag returns nullopt and sets `error`.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace ah
