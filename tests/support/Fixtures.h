#pragma once
#include <string>
namespace ah::test {
inline std::string fixturePath(const std::string& rel) { return std::string(AH_TEST_FIXTURES) + "/" + rel; }
}  // namespace ah::test
