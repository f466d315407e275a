#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/core/Content.h"
#include "tests/support/Fixtures.h"

namespace ah::test {

// The build's content with some scenes replaced by stubs: each stub holds one object named
// "in <scene>", so a test sees where a load went without the real scene's contents. Extra
// scenes can be written as JSON. The previous content root comes back afterwards.
class StubContent {
 public:
  explicit StubContent(std::initializer_list<const char*> stubScenes = {})
      : saved_(Content::root()) {
    namespace fs = std::filesystem;
    static std::atomic<int> counter{0};
    root_ = fs::temp_directory_path() /
            ("afterhours-content-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scenes");
    const fs::path build = buildContentDir();
    for (const auto& entry : fs::directory_iterator(build)) {
      if (entry.path().filename() != "scenes")
        fs::create_symlink(entry.path(), root_ / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(build / "scenes")) {
      fs::create_symlink(entry.path(), root_ / "scenes" / entry.path().filename());
    }
    for (const char* name : stubScenes) {
      writeScene(name, std::string(R"({"objects": [{"name": "in )") + name + R"("}]})");
    }
    Content::setRoot(root_.string());
  }
  ~StubContent() {
    Content::setRoot(saved_);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  StubContent(const StubContent&) = delete;
  StubContent& operator=(const StubContent&) = delete;

  void writeScene(const std::string& name, const std::string& json) {
    const auto file = root_ / "scenes" / (name + ".json");
    std::filesystem::remove(file);
    std::ofstream(file) << json;
  }

 private:
  std::string saved_;
  std::filesystem::path root_;
};

}  // namespace ah::test
