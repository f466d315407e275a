/*
 * Runs the build's layer check as a separate cmake process over a small source tree made for the
 * purpose and compares its answer with a table of includes. Each row becomes one file holding one
 * line, and the output must name that file exactly when the row is marked refused. The second run
 * depends on the first being over, because it deletes the refused files and expects the rest to
 * pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "tests/support/TempDir.h"

namespace ah {
namespace {

// Runs the build's layer check over `root`; the exit status and what it printed.
std::pair<int, std::string> runCheck(const std::filesystem::path& root) {
  // Both paths are quoted so that spaces survive the shell, and stderr is merged into stdout
  // because popen hands back only stdout.
  const std::string cmd = std::string("\"") + AH_CMAKE_COMMAND + "\" -DROOT=\"" + root.string() + "\" -P \"" +
                          AH_LAYER_CHECK + "\" 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot run cmake"};
  // fgets takes at most 511 characters a call; a longer line arrives in pieces that the appending
  // joins again.
  std::array<char, 512> buf;
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  // On POSIX this is a wait status, not the bare exit code, so the test only compares it with
  // zero.
  const int status = pclose(p);
  return {status, out};
}

TEST(LayerCheck, RefusesIncludesFromAboveAndBackendsOutsideTheEngine) {
  struct Case {
    const char* file;
    const char* line;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"engine/core/A.cpp", "#include \"kits/common/Rotator.h\"", true},
      {"engine/core/B.h", "#include \"game/flow/Menu.h\"", true},
      {"engine/physics/C.cpp", "#include <btBulletDynamicsCommon.h>", false},
      {"engine/render/gl/D.cpp", "#include <epoxy/gl.h>", false},
      {"kits/common/E.cpp", "#include \"game/flow/Menu.h\"", true},
      {"kits/common/F.cpp", "#include <SDL2/SDL.h>", true},
      {"kits/common/G.h", "#  include <AL/al.h>", true},
      {"kits/common/H.cpp", "#include \"engine/core/World.h\"", false},
      {"kits/common/I.cpp", "#include <nlohmann/json.hpp>", false},
      {"game/flow/J.cpp", "#include <sqlite3.h>", true},
      {"game/flow/K.cpp", "#include <ft2build.h>", true},
      {"game/flow/L.cpp", "#include <DetourNavMesh.h>", true},
      {"game/flow/M.cpp", "#include <GLES3/gl3.h>", true},
      {"game/flow/N.cpp", "#include \"engine/core/WorldPlumbing.h\"", true},
      {"game/flow/O.cpp", "#include \"kits/common/Rotator.h\"", false},
      {"game/flow/P.cpp", "// #include <SDL.h> in a comment", false},
  };
  test::TempDir root("layers");
  for (const auto& c : cases) {
    std::filesystem::create_directories((root / c.file).parent_path());
    std::ofstream(root / c.file) << c.line << "\n";
  }
  const auto [status, out] = runCheck(root.path());
  EXPECT_NE(status, 0) << out;
  for (const auto& c : cases) {
    // Checked both ways: an allowed file that gets reported fails just as a refused one that is
    // passed over.
    EXPECT_EQ(out.find(std::string(c.file) + ":") != std::string::npos, c.refused) << c.line << "\n" << out;
  }

  for (const auto& c : cases) {
    if (c.refused) std::filesystem::remove(root / c.file);
  }
  const auto [cleanStatus, cleanOut] = runCheck(root.path());
  EXPECT_EQ(cleanStatus, 0) << "the allowed includes alone pass: " << cleanOut;
}

}  // namespace
}  // namespace ah
