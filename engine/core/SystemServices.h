#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ah {

// The languages the game has texts for. None means "none of these": callers use English.
enum class Language {
  None,
  English,
  French,
  Italian,
  German,
  Spanish,
  Portuguese,
  Russian,
  ChineseSimplified
};

// A locale or language code as the system or a player writes it: "fr", "pt_BR", "de_DE.UTF-8",
// "ca_ES@euro", "zh-Hans", "zh_Hans_CN". Chinese counts as Simplified only when the code says
// so (zh_CN, zh_SG, Hans script); bare zh, zh_TW, zh_HK and Hant are None.
Language parseLanguageCode(std::string_view code);
// The short code of a language ("en", "zh_CN"); empty for None.
std::string_view languageCode(Language language);

// The locale variables in the order they are consulted; unset ones are empty.
struct LocaleVariables {
  std::string_view language;  // LANGUAGE: a colon list; its first entry counts
  std::string_view lcAll;
  std::string_view lcMessages;
  std::string_view lang;
};
// The first variable that is set decides, even when it names a language we lack.
Language languageFromLocale(const LocaleVariables& vars);

// Starts a program from its argv (argv[0] is looked up in PATH) and reports whether it started.
using ProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// How the game's window is shown: full screen, or a window of this size (0: the app's default).
struct DisplayMode {
  bool fullscreen = false;
  int width = 0, height = 0;
  bool operator==(const DisplayMode&) const = default;
};
using DisplayModeHandler = std::function<void(const DisplayMode&)>;

// What the game asks of the system: its language, opening web pages and quitting.
// Main thread only, except requestQuit(), which a signal handler may call.
class SystemServices {
 public:
  // The override when one is set, else the locale of the environment, read afresh each call.
  static Language systemLanguage();
  static void setLanguageOverride(Language language);
  // The command line's form; an unknown code is logged and gives None.
  static Language setLanguageOverride(std::string_view code);
  static void clearLanguageOverride();
  static std::optional<Language> languageOverride();

  // Only http and https addresses with a host and no whitespace or control characters open.
  static bool isOpenableUrl(std::string_view url);
  // Hands `url` to xdg-open as one argument, without a shell, and does not wait for it.
  // Refused addresses are logged as warnings.
  static bool openUrl(std::string_view url);
  // Replaces the launcher openUrl uses; an empty function restores the real one.
  static void setUrlLauncher(ProgramLauncher launcher);
  // The real launcher: posix_spawnp without a shell, in a session of its own with no inherited
  // descriptors; a background thread reaps the child so it never stays a zombie.
  static std::optional<pid_t> spawnDetached(const std::vector<std::string>& argv);

  // The window's mode, asked by the game's settings; the app installs the handler that applies
  // it. Without one (headless, tests) the request is only remembered.
  static void requestDisplayMode(const DisplayMode& mode);
  static std::optional<DisplayMode> requestedDisplayMode();
  static void setDisplayModeHandler(DisplayModeHandler handler);

  static void requestQuit();
  static bool quitRequested();
  static void clearQuitRequest();
};

// Installs a launcher for a scope and restores the real one after it.
class ScopedUrlLauncher {
 public:
  explicit ScopedUrlLauncher(ProgramLauncher launcher) {
    SystemServices::setUrlLauncher(std::move(launcher));
  }
  ~ScopedUrlLauncher() { SystemServices::setUrlLauncher({}); }
  ScopedUrlLauncher(const ScopedUrlLauncher&) = delete;
  ScopedUrlLauncher& operator=(const ScopedUrlLauncher&) = delete;
};

}  // namespace ah
