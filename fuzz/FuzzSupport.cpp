/*
 * Gives fuzz targets a quiet, repeatable process. nextInput runs setUp, which acts on the first
 * call alone, then empties the log so that messages do not pile up from input to input. Targets
 * whose loader needs a file write it under scratchDir, made on first use.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace ah::fuzz {

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  Log::setEchoToStderr(false);
  AudioBackendOptions audio;
  audio.recordOnly = true;
  AudioSystem::setDefaultOptions(audio);
}

void nextInput() {
  setUp();
  Log::clear();
}

const std::filesystem::path& scratchDir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "ah-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so afterwards pattern holds the real folder
    // name.
    if (!mkdtemp(pattern.data())) std::abort();
    const std::filesystem::path made(pattern);
    // Gone with the process, however it ends normally.
    static struct Remover {
      // A copy of its own, because dir finishes construction later and is therefore destroyed
      // before this object.
      std::filesystem::path path;
      ~Remover() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } remover{made};
    return made;
  }();
  return dir;
}

void writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ah::fuzz
