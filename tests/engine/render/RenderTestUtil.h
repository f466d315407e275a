#pragma once

#include <string_view>

#include "engine/core/Log.h"

namespace ah::test {

// Some entry at `level` whose message contains `part`.
inline bool logHas(std::string_view part, LogLevel level) {
  for (const LogEntry& e : Log::entries()) {
    if (e.level == level && e.message.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ah::test
