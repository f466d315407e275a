#pragma once

#include <string>

namespace ah::test {
// tests/fixtures/<relative>
std::string fixturePath(const std::string& relative);
// The build's content folder (generated textures and sounds live there).
std::string buildContentDir();
}  // namespace ah::test
