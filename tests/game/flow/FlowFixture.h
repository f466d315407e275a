#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/PreferenceStore.h"
#include "tests/support/TestWorld.h"

namespace ah::test {

// A content folder of empty scenes with the given names, so a test can follow which scene a
// component asks for without loading the real screens. Restores the previous content root.
class StubScenes {
 public:
  explicit StubScenes(const std::vector<std::string>& names) : previous_(Content::root()) {
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("ah-stub-scenes-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_ / "scenes");
    for (const std::string& n : names) std::ofstream(dir_ / "scenes" / (n + ".json")) << R"({"objects": []})";
    Content::setRoot(dir_.string());
  }
  ~StubScenes() {
    Content::setRoot(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  StubScenes(const StubScenes&) = delete;
  StubScenes& operator=(const StubScenes&) = delete;

 private:
  std::string previous_;
  std::filesystem::path dir_;
};

// Every scene the flow's menus can ask for.
inline const std::vector<std::string>& flowSceneNames() {
  static const std::vector<std::string> names = {"Main",   "Menu",   "Levels",  "Level2",       "Level3",
                                                 "Level4", "Loading", "loadingscreen", "mansion"};
  return names;
}

// The warnings and errors logged so far, one a line; empty when there were none.
inline std::string problemsLogged() {
  std::string out;
  for (const LogEntry& e : Log::entries()) {
    if (e.level == LogLevel::Warning || e.level == LogLevel::Error) out += e.message + "\n";
  }
  return out;
}

}  // namespace ah::test
