/*
 * Checks that captured log entries can be found by text and by level, and that a repeated message
 * is counted twice.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace ah {
TEST(Log, CaptureKeepsLevelsAndCounts) {
  LogCapture capture;
  Log::info("a");
  Log::warningf("w{}", 1);
  Log::info("a");
  EXPECT_TRUE(Log::contains("a"));
  EXPECT_FALSE(Log::contains("a", LogLevel::Warning));
  EXPECT_TRUE(Log::contains("w1", LogLevel::Warning));
  EXPECT_EQ(Log::count("a"), 2u);
}
}  // namespace ah
