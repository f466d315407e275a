#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/Fixtures.h"

namespace ah {
namespace {

// Files a fuzzer made from good clips; the old decoder freed a bad pointer on some and leaked
// on others (the sanitizer build sees both). Each must decode, or be refused with a message
// that names the file.
TEST(FuzzedAudio, EveryFileDecodesOrIsRefusedByName) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath("audio/fuzzed"))) {
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    LogCapture capture;
    const auto clip = AudioClip::load(entry.path().string());
    if (clip) {
      EXPECT_GT(clip->frameCount(), 0u);
      continue;
    }
    ASSERT_FALSE(Log::entries().empty());
    EXPECT_NE(Log::entries().back().message.find(entry.path().string()), std::string::npos)
        << Log::entries().back().message;
  }
  EXPECT_GT(files, 0) << "the fixtures are missing";
}

}  // namespace
}  // namespace ah
