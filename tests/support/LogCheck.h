#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace ah::test {

// Was an entry at `level` containing `part` logged ("was a warning containing X logged").
bool logged(std::string_view part, LogLevel level = LogLevel::Warning);
// How many entries at `level` contain `part`.
size_t loggedCount(std::string_view part, LogLevel level = LogLevel::Warning);
// The warnings and errors logged so far, one a line; empty when there were none.
std::string problemsLogged();

}  // namespace ah::test
