/*
 * Connects the game to its surroundings: it turns locale strings into a language, hands web
 * addresses to a detached child process, and holds the quit flag and the requested display mode.
 * The settings live in function-local statics shared by the whole process, and only the quit flag
 * is atomic. An address passes isOpenableUrl before it reaches a launcher, which is either the
 * installed one or spawnDetached.
 */
#include "engine/core/SystemServices.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/core/Log.h"

extern char** environ;

namespace ah {
namespace {

struct State {
  std::optional<Language> languageOverride;
  ProgramLauncher urlLauncher;
};
// Built on first use, so code that runs during static initialization can already call in here.
State& state() {
  static State s;
  return s;
}
std::atomic<bool> quitFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "requestQuit must be signal-safe");

// Folds ASCII only and ignores the C locale, so codes and schemes compare the same on every
// system.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool allOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s) {
    if (!pred(c)) return false;
  }
  return true;
}

// Shows an address in the log on one line, whatever bytes it holds.
std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // A newline, for example, comes out as \x0a.
    if (c < 0x20 || c >= 0x7f) {
      out += fmt::format("\\x{:02x}", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Checks the characters only, not whether the name resolves or a bracketed literal is well formed.
bool validHost(std::string_view host) {
  if (host.empty()) return false;
  if (host.front() == '[') {
    // An IPv6 literal.
    if (host.size() < 3 || host.back() != ']') return false;
    // Looks between the brackets: "[::1]" is checked as "::1".
    for (char c : host.substr(1, host.size() - 2)) {
      if (!(isDigit(c) || (lower(c) >= 'a' && lower(c) <= 'f') || c == ':' || c == '.')) {
        return false;
      }
    }
    return true;
  }
  for (char c : host) {
    if (!(isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '%')) return false;
  }
  return true;
}

bool defaultLauncher(const std::vector<std::string>& argv) {
  return SystemServices::spawnDetached(argv).has_value();
}

}  // namespace

Language parseLanguageCode(std::string_view code) {
  // Encoding and modifier ("de_DE.UTF-8@euro") say nothing about the language.
  code = code.substr(0, code.find_first_of(".@"));
  // Tested after the cut above, so "C.UTF-8" counts as "C" too.
  if (code.empty() || code == "C" || code == "POSIX") return Language::None;

  std::string_view parts[4];
  size_t count = 0;
  // Splits at '_' or '-' into at most four parts and ignores what follows: "zh_Hans_CN" gives
  // "zh", "Hans" and "CN".
  while (count < 4) {
    size_t cut = code.find_first_of("_-");
    parts[count++] = code.substr(0, cut);
    if (cut == std::string_view::npos) break;
    code.remove_prefix(cut + 1);
  }
  std::string_view lang = parts[0];
  if (lang.size() < 2 || lang.size() > 3 || !allOf(lang, isAlpha)) return Language::None;

  std::string_view script, region;
  for (size_t i = 1; i < count; ++i) {
    std::string_view p = parts[i];
    // Script and region are told apart by shape, not position: four letters are a script, two
    // letters or three digits a region, as in "es-419". Parts of another shape are skipped, and a
    // later part of the same shape replaces an earlier one.
    if (p.size() == 4 && allOf(p, isAlpha)) {
      script = p;
    } else if ((p.size() == 2 && allOf(p, isAlpha)) || (p.size() == 3 && allOf(p, isDigit))) {
      region = p;
    }
  }

  struct Entry {
    std::string_view code;
    Language language;
  };
  static constexpr Entry kLanguages[] = {
      {"en", Language::English}, {"fr", Language::French},  {"it", Language::Italian},
      {"de", Language::German},  {"es", Language::Spanish}, {"pt", Language::Portuguese},
      {"ru", Language::Russian},
  };
  for (const Entry& e : kLanguages) {
    if (equalsIgnoreCase(lang, e.code)) return e.language;
  }
  if (equalsIgnoreCase(lang, "zh")) {
    // The script, when given, decides; otherwise only the regions that write Simplified do.
    if (!script.empty()) {
      return equalsIgnoreCase(script, "Hans") ? Language::ChineseSimplified : Language::None;
    }
    // An empty region matches neither, so bare "zh" falls through to None.
    if (equalsIgnoreCase(region, "CN") || equalsIgnoreCase(region, "SG")) {
      return Language::ChineseSimplified;
    }
  }
  return Language::None;
}

std::string_view languageCode(Language language) {
  switch (language) {
    case Language::None: return "";
    case Language::English: return "en";
    case Language::French: return "fr";
    case Language::Italian: return "it";
    case Language::German: return "de";
    case Language::Spanish: return "es";
    case Language::Portuguese: return "pt";
    case Language::Russian: return "ru";
    case Language::ChineseSimplified: return "zh_CN";
  }
  return "";
}

Language languageFromLocale(const LocaleVariables& vars) {
  std::string_view list = vars.language;
  while (!list.empty()) {
    size_t colon = list.find(':');
    std::string_view first = list.substr(0, colon);
    // Empty entries are skipped, so ":fr:en" gives French. The first entry with text settles it,
    // even if it parses to None; later entries are not tried.
    if (!first.empty()) return parseLanguageCode(first);
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  for (std::string_view v : {vars.lcAll, vars.lcMessages, vars.lang}) {
    if (!v.empty()) return parseLanguageCode(v);
  }
  return Language::None;
}

Language SystemServices::systemLanguage() {
  // An override of None still counts as set and keeps the environment from being read.
  if (state().languageOverride) return *state().languageOverride;
  // Unset variables become empty views, since a string_view must not be built from a null pointer.
  // The views point into the environment and are used up before this function returns.
  auto env = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v ? v : "");
  };
  return languageFromLocale({env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG")});
}

void SystemServices::setLanguageOverride(Language language) {
  state().languageOverride = language;
}

Language SystemServices::setLanguageOverride(std::string_view code) {
  Language language = parseLanguageCode(code);
  if (language == Language::None) {
    Log::warningf("language: '{}' is none of the game's languages; texts fall back to English",
                  printable(code));
  }
  // Stored even when it is None, so after an unknown code the system's locale is no longer
  // consulted; clearLanguageOverride brings it back.
  setLanguageOverride(language);
  return language;
}

void SystemServices::clearLanguageOverride() {
  state().languageOverride.reset();
}
std::optional<Language> SystemServices::languageOverride() {
  return state().languageOverride;
}

bool SystemServices::isOpenableUrl(std::string_view url) {
  // Printable ASCII only, without the characters an address must escape. Anything else is
  // either a mistake or an attempt to smuggle a second argument or line into the launcher.
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7f) return false;
    // strchr also matches the terminating zero of its list, but a zero byte was already turned
    // away by the range check above.
    if (std::strchr("<>\"{}|\\^`", c)) return false;
  }
  std::string_view rest;
  if (url.size() >= 7 && equalsIgnoreCase(url.substr(0, 7), "http://")) {
    rest = url.substr(7);
  } else if (url.size() >= 8 && equalsIgnoreCase(url.substr(0, 8), "https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  // The authority ends at the first '/', '?' or '#'; without one, npos makes substr take
  // everything.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority, port;
  size_t colon = authority.rfind(':');
  // A colon with a ']' after it belongs to an IPv6 literal and starts no port: "[::1]" is all
  // host, while "[::1]:8080" splits into "[::1]" and "8080".
  if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 || !allOf(port, isDigit)) return false;
  }
  return validHost(host);
}

bool SystemServices::openUrl(std::string_view url) {
  if (!isOpenableUrl(url)) {
    Log::warningf("open url: refused '{}' (only http and https addresses open)", printable(url));
    return false;
  }
  const ProgramLauncher& launcher = state().urlLauncher;
  std::vector<std::string> argv{"xdg-open", std::string(url)};
  // An empty std::function means that no launcher is installed; calling it would throw.
  if (!(launcher ? launcher(argv) : defaultLauncher(argv))) {
    Log::warningf("open url: could not start xdg-open for {}", url);
    return false;
  }
  Log::infof("open url: {}", url);
  return true;
}

void SystemServices::setUrlLauncher(ProgramLauncher launcher) {
  state().urlLauncher = std::move(launcher);
}

std::optional<pid_t> SystemServices::spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers but leaves the strings alone. They point into argv,
  // which outlives the call, and the list must end with a null pointer.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // The browser has no business with the game's files, sockets or audio devices.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // The child starts with default signal handling and an empty mask, whatever the game set up,
  // and in its own session so a Ctrl+C in the game's terminal does not reach it.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // The system does not let the actions of SIGKILL and SIGSTOP be changed, so they are left out of
  // the set to reset.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  // The mask and the default set only take effect when their flags are set here.
  posix_spawnattr_setflags(&attr, flags);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself instead of setting errno.
  if (rc != 0) {
    Log::warningf("could not start {}: {}", argv[0], std::strerror(rc));
    return std::nullopt;
  }
  // xdg-open may live as long as the browser it starts; waiting for it on a thread of its own
  // keeps the game running and leaves no zombie behind.
  std::thread([pid] {
    // A signal can interrupt the wait before the child has ended, so EINTR means to wait again.
    // The lambda holds pid by value because it outlives this call.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  // The thread above reaps this child, so a caller must not wait for the pid itself.
  return pid;
}

void SystemServices::requestQuit() {
  // A lock-free atomic store is all that happens here, which is what lets a signal handler call
  // it. The flag stays set until clearQuitRequest.
  quitFlag.store(true);
}
bool SystemServices::quitRequested() {
  return quitFlag.load();
}
void SystemServices::clearQuitRequest() {
  quitFlag.store(false);
}

namespace {
DisplayModeHandler& displayHandler() {
  static DisplayModeHandler handler;
  return handler;
}
std::optional<DisplayMode>& requestedMode() {
  static std::optional<DisplayMode> mode;
  return mode;
}
}  // namespace

void SystemServices::requestDisplayMode(const DisplayMode& mode) {
  // Remembered before the handler runs, so a handler that asks requestedDisplayMode sees the new
  // mode.
  requestedMode() = mode;
  if (displayHandler()) displayHandler()(mode);
}

std::optional<DisplayMode> SystemServices::requestedDisplayMode() {
  return requestedMode();
}

void SystemServices::setDisplayModeHandler(DisplayModeHandler handler) {
  // Installing a handler does not replay a mode requested earlier; the installer has to read
  // requestedDisplayMode for that.
  displayHandler() = std::move(handler);
}

}  // namespace ah
