#pragma once

#include <fmt/format.h>
#include <string>
#include <string_view>
#include <vector>

namespace ah {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

// The engine log: every line goes to stderr (unless muted) and to an in-memory sink that
// tests and the headless runner read. Main thread only.
class Log {
 public:
  static void info(std::string_view message) { write(LogLevel::Info, message); }
  static void warning(std::string_view message) { write(LogLevel::Warning, message); }
  static void error(std::string_view message) { write(LogLevel::Error, message); }
  static void write(LogLevel level, std::string_view message);

  template <class... Args>
  static void infof(fmt::format_string<Args...> f, Args&&... args) {
    info(fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void warningf(fmt::format_string<Args...> f, Args&&... args) {
    warning(fmt::format(f, std::forward<Args>(args)...));
  }
  template <class... Args>
  static void errorf(fmt::format_string<Args...> f, Args&&... args) {
    error(fmt::format(f, std::forward<Args>(args)...));
  }

  static const std::vector<LogEntry>& entries();
  static void clear();
  // True when some entry at `level` has exactly this message.
  static bool contains(std::string_view message, LogLevel level = LogLevel::Info);
  static size_t count(std::string_view message);
  static void setEchoToStderr(bool echo);
  static bool echoToStderr();
  // The sink keeps at most this many lines so a long session cannot grow without bound.
  static constexpr size_t kMaxEntries = 100000;
};

// Captures the log for a scope: clears it and mutes stderr, restoring the echo at the end.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

 private:
  bool echo_;
};

const char* toString(LogLevel level);

}  // namespace ah
