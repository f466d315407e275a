#pragma once

#include <filesystem>
#include <string_view>

namespace ah::test {

// A folder of its own under the system temp directory (TMPDIR is honoured), gone with its
// contents when this goes. The name comes from mkdtemp, so tests running at once, in one
// checkout or several, never share or delete each other's files. A test that failed keeps its
// folder, and says where, so what it wrote can be looked at.
class TempDir {
 public:
  // Throws when no folder can be made: going on would write relative to the working
  // directory, which is the source tree.
  explicit TempDir(std::string_view prefix = "ah");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }
  std::string string() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace ah::test
