#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/core/Content.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TempDir.h"

namespace ah::test {

// The build's content with some scenes replaced by stubs: each stub holds one object named
// "in <scene>", so a test sees where a load went without the real scene's contents. Extra
// scenes can be written as JSON. The previous content root comes back afterwards.
class StubContent {
 public:
  explicit StubContent(std::initializer_list<const char*> stubScenes = {})
      : saved_(Content::root()), root_("ah-content") {
    namespace fs = std::filesystem;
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
  // The folder holds links into the build's content; removing it leaves their targets alone.
  ~StubContent() { Content::setRoot(saved_); }
  StubContent(const StubContent&) = delete;
  StubContent& operator=(const StubContent&) = delete;

  void writeScene(const std::string& name, const std::string& json) {
    const auto file = root_ / "scenes" / (name + ".json");
    std::filesystem::remove(file);
    std::ofstream(file) << json;
  }

 private:
  std::string saved_;
  TempDir root_;
};

}  // namespace ah::test
