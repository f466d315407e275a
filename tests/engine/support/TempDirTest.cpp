/*
 * Checks that temporary folders are unique, disappear with their contents at the end of their
 * scope, and are made under the directory TMPDIR names. A destructor's work shows only once its
 * object is gone, so paths are copied out of the inner scope or watched from an outer folder.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace ah::test {
namespace {

namespace fs = std::filesystem;

// TMPDIR set for one scope, then put back.
class ScopedTmpDir {
 public:
  // The old value is copied before setenv, which may invalidate the pointer getenv returned. old_
  // stays empty if the variable was unset, so the destructor knows to unset it again.
  explicit ScopedTmpDir(const std::string& value) {
    if (const char* old = getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~ScopedTmpDir() { old_ ? setenv("TMPDIR", old_->c_str(), 1) : unsetenv("TMPDIR"); }

 private:
  std::optional<std::string> old_;
};

TEST(TempDir, EachIsItsOwnAndGoesWithEverythingInIt) {
  fs::path first, second;
  {
    const TempDir a("ah-same"), b("ah-same");
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second) << "two folders with one prefix must not be shared";
    for (const fs::path& p : {first, second}) {
      EXPECT_TRUE(fs::is_directory(p)) << p;
      EXPECT_TRUE(fs::equivalent(p.parent_path(), fs::temp_directory_path())) << p;
      EXPECT_EQ(p.filename().string().rfind("ah-same-", 0), 0u) << p;
    }
    fs::create_directories(a / "deep" / "er");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the folder is removed.
    std::ofstream(a / "deep" / "er" / "file.txt") << "x";
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

// Content folders made of links into the build's content must not take the build's files
// with them.
TEST(TempDir, LinkedFoldersOutsideAreLeftAlone) {
  const TempDir outside("ah-outside");
  std::ofstream(outside / "keep.txt") << "x";
  {
    const TempDir links("ah-links");
    // Removal that followed either link, the folder's or the file's, would delete keep.txt.
    fs::create_directory_symlink(outside.path(), links / "linked");
    fs::create_symlink(outside / "keep.txt", links / "keep.txt");
  }
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(TempDir, FollowsTmpDirAndRefusesOneThatIsMissing) {
  const TempDir base("ah-base");
  {
    // Destruction runs in reverse: inner goes first, then TMPDIR is restored, and base outlives
    // both.
    const ScopedTmpDir env(base.string());
    const TempDir inner("ah-inner");
    EXPECT_TRUE(fs::equivalent(inner.path().parent_path(), base.path())) << inner.path();
  }
  const ScopedTmpDir env((base / "missing").string());
  EXPECT_THROW(TempDir("ah-nowhere"), std::runtime_error);
}

}  // namespace
}  // namespace ah::test
