/*
 * Turns argument strings into a CommandLine, starting from the struct's defaults and overwriting
 * fields as flags are met. One left-to-right pass matches each flag, takes its value through a
 * local helper and stops at the first bad one with a message in `error`. Rules about combinations
 * are checked after the pass, so the order of flags on the line does not matter to them.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace ah {

// The text ends in its own newline, so callers print it as it is. The autoplay modes are spelled
// out here, in kModes and in that flag's error message: change all three together.
const char* usageText() {
  return "usage: afterhours [--headless | --no-render] [--scene NAME] [--frames N] [--fixed-dt S] [--seed N]\n"
         "                  [--language CODE] [--data-dir DIR] [--content DIR]\n"
         "                  [--windowed WxH | --fullscreen] [--no-vsync] [--show-fps]\n"
         "                  [--screenshot FILE [--at-frame N | --at-end]]\n"
         "                  [--input-script FILE] [--record FILE] [--replay FILE]\n"
         "                  [--autoplay [--autoplay-mode easy|normal|hard|EXTREME|GHOST] [--autoplay-never-hide]]\n";
}

namespace {
// strtol and strtof clamp a number out of range and only say so in errno; both are refused.
bool toLong(const std::string& s, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(s.c_str(), &end, 10);
  // "12x" leaves `end` on the x and fails. An empty string leaves `end` on its terminator, which
  // looks like a full parse, hence the separate test.
  return !s.empty() && end && *end == '\0' && errno != ERANGE;
}
bool toFloat(const std::string& s, float& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtof(s.c_str(), &end);
  // strtof reads "inf" and "nan" without a range error, and a NaN would slip past the caller's `<=
  // 0` and `> 1` tests, both being false for it.
  return !s.empty() && end && *end == '\0' && errno != ERANGE && std::isfinite(out);
}
// strtoull takes "-1" as the largest number; a seed is written without a sign.
bool toUnsigned(const std::string& s, unsigned long long& out) {
  // Testing the first character also refuses the leading spaces and "+" that strtoull would skip.
  if (s.empty() || s[0] < '0' || s[0] > '9') return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoull(s.c_str(), &end, 10);
  return end && *end == '\0' && errno != ERANGE;
}
}  // namespace

// `args` must not hold the program's name: the first element is already read as a flag.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  CommandLine c;
  for (size_t i = 0; i < args.size(); ++i) {
    // Stays bound to the flag after value() moves `i` on, so later messages and comparisons still
    // see the flag.
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      // A flag in the value's place means the value was left out ("-1" is still a value).
      if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
        error = a + " needs a value";
        return false;
      }
      // Advancing the loop's own index consumes the value, so the next turn starts at the
      // following flag.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      c.headless = true;
    } else if (a == "--no-render") {
      c.noRender = true;
    } else if (a == "--autoplay") {
      c.autoplay = true;
    } else if (a == "--autoplay-never-hide") {
      c.autoplayHide = false;
    } else if (a == "--autoplay-mode") {
      if (!value(c.autoplayMode)) return std::nullopt;
      static const char* kModes[] = {"easy", "normal", "hard", "EXTREME", "GHOST"};
      // Compares text exactly, case included: "extreme" is refused.
      if (std::find(std::begin(kModes), std::end(kModes), c.autoplayMode) == std::end(kModes)) {
        error = "--autoplay-mode takes easy, normal, hard, EXTREME or GHOST, not \"" + c.autoplayMode + "\"";
        return std::nullopt;
      }
    } else if (a == "--at-end") {
      c.atEnd = true;
    } else if (a == "--no-vsync") {
      c.vsync = false;
    } else if (a == "--show-fps") {
      c.showFps = true;
    } else if (a == "--fullscreen") {
      c.fullscreen = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after this, so a bad flag later on the line still wins over help.
      c.help = true;
    } else if (a == "--scene") {
      if (!value(c.scene)) return std::nullopt;
    } else if (a == "--language") {
      if (!value(c.language)) return std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(c.dataDir)) return std::nullopt;
    } else if (a == "--content") {
      if (!value(c.contentDir)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(c.screenshot)) return std::nullopt;
    } else if (a == "--input-script") {
      if (!value(c.inputScript)) return std::nullopt;
    } else if (a == "--record") {
      if (!value(c.record)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(c.replay)) return std::nullopt;
    } else if (a == "--frames" || a == "--at-frame") {
      long n = 0;
      if (!value(v)) return std::nullopt;
      // -1 is what both fields hold when not given, so a negative number typed by the user must
      // not get through.
      if (!toLong(v, n) || n < 0) {
        error = a + " takes a whole number from 0 to " + std::to_string(std::numeric_limits<long>::max()) +
                ", not \"" + v + "\"";
        return std::nullopt;
      }
      (a == "--frames" ? c.frames : c.atFrame) = n;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return std::nullopt;
      if (!toFloat(v, c.frameTime) || c.frameTime <= 0 || c.frameTime > 1) {
        error = "--fixed-dt takes seconds in (0, 1], not \"" + v + "\"";
        return std::nullopt;
      }
      // Records that a step was asked for, even one equal to the default.
      c.fixedFrameTime = true;
    } else if (a == "--seed") {
      unsigned long long n = 0;
      if (!value(v)) return std::nullopt;
      if (!toUnsigned(v, n)) {
        error = "--seed takes a whole number from 0 to " +
                std::to_string(std::numeric_limits<unsigned long long>::max()) + ", not \"" + v + "\"";
        return std::nullopt;
      }
      c.seed = n;
    } else if (a == "--windowed") {
      if (!value(v)) return std::nullopt;
      const auto x = v.find('x');
      long w = 0, h = 0;
      // "1920x1080" splits at 4 into 1920 and 1080. The npos test must come first: npos + 1 wraps
      // to 0, so "800" would pass as 800 by 800.
      if (x == std::string::npos || !toLong(v.substr(0, x), w) || !toLong(v.substr(x + 1), h) || w < 16 ||
          h < 16 || w > 16384 || h > 16384) {
        error = "--windowed takes WIDTHxHEIGHT, not \"" + v + "\"";
        return std::nullopt;
      }
      c.width = static_cast<int>(w);
      c.height = static_cast<int>(h);
    } else {
      error = "unknown option \"" + a + "\"";
      return std::nullopt;
    }
  }
  // A replay's input is the recording's; a bot pushing its own would be ignored or differ.
  if (c.autoplay && !c.replay.empty()) {
    error = "--autoplay plays its own run: leave out --replay";
    return std::nullopt;
  }
  if (c.atEnd && c.screenshot.empty()) {
    error = "--at-end says when to take a --screenshot: name its file";
    return std::nullopt;
  }
  // Zero counts as given, since only -1 means no --at-frame.
  if (c.atEnd && c.atFrame >= 0) {
    error = "--at-end and --at-frame both say when to take the screenshot: give one";
    return std::nullopt;
  }
  if (c.noRender && !c.screenshot.empty()) {
    error = "--screenshot needs drawing: leave out --no-render";
    return std::nullopt;
  }
  return c;
}

}  // namespace ah
