#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ah::test {

TempDir::TempDir(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) throw std::runtime_error("no temp directory: " + ec.message());
  std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder like " + pattern + ": " + std::strerror(errno));
  path_ = pattern;
}

TempDir::~TempDir() {
  // Only inside a running test; benchmarks and code outside a test always clean up.
  if (::testing::UnitTest::GetInstance()->current_test_info() && ::testing::Test::HasFailure()) {
    std::fprintf(stderr, "kept %s for the failed test\n", path_.c_str());
    return;
  }
  // remove_all does not follow symlinks, so linked-in content outside stays untouched.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  if (ec) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

}  // namespace ah::test
