#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "tests/game/StubContent.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// The warnings and errors logged so far, one a line; empty when there were none.
inline std::string problemsLogged() {
  std::string out;
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Warning || e.level == LogLevel::Error) out += e.message + "\n";
  }
  return out;
}

}  // namespace ah::test
