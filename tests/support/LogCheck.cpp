/*
 * Searches the entries kept by Log for tests: loggedCount and logged match one exact level, while
 * problemsLogged joins the messages from Warning upwards, one per line.
 */
#include "tests/support/LogCheck.h"

namespace ah::test {

size_t loggedCount(std::string_view part, LogLevel level) {
  size_t n = 0;
  for (const LogEntry& e : Log::entries()) n += e.level == level && e.message.find(part) != std::string::npos;
  return n;
}

bool logged(std::string_view part, LogLevel level) { return loggedCount(part, level) > 0; }

std::string problemsLogged() {
  std::string out;
  for (const LogEntry& e : Log::entries()) {
    if (e.level >= LogLevel::Warning) out += e.message + "\n";
  }
  return out;
}

}  // namespace ah::test
