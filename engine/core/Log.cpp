/*
 * Keeps log entries in one process-wide sink and echoes them to stderr unless muted. Writes append
 * to the sink, queries scan it, and LogCapture clears it and mutes the echo for a scope.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace ah {
namespace {
struct Sink {
  std::vector<LogEntry> entries;
  bool echo = true;
};
Sink& sink() {
  static Sink s;
  return s;
}
}  // namespace

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::write(LogLevel level, std::string_view message) {
  Sink& s = sink();
  if (s.echo) {
    // A string_view need not end in a zero byte, so the length is passed explicitly.
    std::fprintf(stderr, "[%s] %.*s\n", toString(level), static_cast<int>(message.size()),
                 message.data());
  }
  if (s.entries.size() >= kMaxEntries) {
    // Drops the oldest tenth at once: at 100000 entries, 10000 go, so the costly shift is not
    // repeated on every write.
    s.entries.erase(s.entries.begin(), s.entries.begin() + kMaxEntries / 10);
  }
  s.entries.push_back({level, std::string(message)});
}

const std::vector<LogEntry>& Log::entries() { return sink().entries; }
void Log::clear() { sink().entries.clear(); }

bool Log::contains(std::string_view message, LogLevel level) {
  const auto& e = sink().entries;
  return std::any_of(e.begin(), e.end(),
                     [&](const LogEntry& l) { return l.level == level && l.message == message; });
}

size_t Log::count(std::string_view message) {
  const auto& e = sink().entries;
  return static_cast<size_t>(
      std::count_if(e.begin(), e.end(), [&](const LogEntry& l) { return l.message == message; }));
}

void Log::setEchoToStderr(bool echo) { sink().echo = echo; }
bool Log::echoToStderr() { return sink().echo; }

// The echo setting is saved before it is muted. Cleared entries are not brought back.
LogCapture::LogCapture() : echo_(Log::echoToStderr()) {
  Log::clear();
  Log::setEchoToStderr(false);
}
LogCapture::~LogCapture() { Log::setEchoToStderr(echo_); }

}  // namespace ah
