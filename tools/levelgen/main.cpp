// ah_levelgen: expands a level layout into the scene, prefabs and meshes the engine loads.
//
//   ah_levelgen --layout content/layouts/mansion.json --out build/content
//   ah_levelgen --layout ... --out build/content --view Hall_View --as mansion_view
//
// With --view, the player rig (a root object, "PlayerRoot" unless --rig names another) is moved
// to the named object and the scene is written under the --as name, for screenshots.
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/levelgen/LayoutExpander.h"

namespace fs = std::filesystem;

namespace {

bool writeFile(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Written beside and renamed, so a reader never sees half a file.
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary);
    out << text;
    if (!out) return false;
  }
  fs::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::string layoutFile, outDir, view, as, rig = "PlayerRoot";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--layout") ok = next(layoutFile);
    else if (a == "--out") ok = next(outDir);
    else if (a == "--view") ok = next(view);
    else if (a == "--as") ok = next(as);
    else if (a == "--rig") ok = next(rig);
    else ok = false;
    if (!ok) {
      std::cerr << "usage: ah_levelgen --layout FILE --out CONTENT_DIR [--view OBJECT [--as SCENE] [--rig ROOT]]\n";
      return 2;
    }
  }
  if (layoutFile.empty() || outDir.empty()) {
    std::cerr << "ah_levelgen: --layout and --out are required\n";
    return 2;
  }
  std::ifstream in(layoutFile);
  if (!in) {
    std::cerr << "ah_levelgen: cannot open " << layoutFile << "\n";
    return 1;
  }
  nlohmann::json layout = nlohmann::json::parse(in, nullptr, false, /*ignore_comments=*/true);
  if (layout.is_discarded()) {
    std::cerr << "ah_levelgen: " << layoutFile << " is not valid JSON\n";
    return 1;
  }
  std::vector<std::string> errors;
  ah::levelgen::Expansion x = ah::levelgen::expand(layout, errors);
  if (!errors.empty()) {
    for (const std::string& e : errors) std::cerr << layoutFile << e << "\n";
    return 1;
  }
  const std::string scene = layout.value("scene", std::string("level"));
  if (!view.empty()) {
    std::string error;
    if (!ah::levelgen::placeAt(x.scene, rig, view, error)) {
      std::cerr << "ah_levelgen: " << error << "\n";
      return 1;
    }
    const std::string name = as.empty() ? scene + "_view" : as;
    if (!writeFile(fs::path(outDir) / "scenes" / (name + ".json"), x.scene.dump(1))) return 1;
    std::cout << fmt::format("ah_levelgen: scene \"{}\" from {}\n", name, view);
    return 0;
  }
  // Meshes of an older layout must not linger: their names come from cells and materials.
  std::error_code ec;
  fs::remove_all(fs::path(outDir) / "meshes" / scene, ec);
  fs::remove_all(fs::path(outDir) / "prefabs" / scene, ec);
  for (const auto& [path, text] : x.files) {
    if (!writeFile(fs::path(outDir) / path, text)) {
      std::cerr << "ah_levelgen: cannot write " << path << "\n";
      return 1;
    }
  }
  if (!writeFile(fs::path(outDir) / "scenes" / (scene + ".json"), x.scene.dump(1))) return 1;
  std::cout << fmt::format("ah_levelgen: scene \"{}\": {} boxes, {} files\n", scene, x.boxes, x.files.size());
  return 0;
}
