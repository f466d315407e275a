#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kits/adsdk/AdSettings.h"
#include "kits/adsdk/RewardedVideoSdk.h"

namespace ah {

// Rewarded videos as a full-screen countdown the player watches to the end (finished) or
// skips. Readiness per placement comes from the settings and can be changed at any time.
// Results are delivered at the start of a frame, never inside the show() call.
class LocalRewardedVideoSdk final : public RewardedVideoSdk {
 public:
  explicit LocalRewardedVideoSdk(const AdSettings::RewardedVideo& settings);

  bool isReady(std::string_view placement) override;
  void show(std::string_view placement, RewardedShowOptions options) override;

  void configure(const AdSettings::RewardedVideo& settings);
  void setReady(std::string_view placement, bool ready);
  // The next shown video closes at once with this result (0 failed, 1 skipped, 2 finished),
  // as if the player had acted: scripted runs and tests use it.
  void setNextResult(std::optional<int> result) { nextResult_ = result; }

  void update(float realSeconds);
  void draw(int screenWidth, int screenHeight);

  bool playing() const { return current_.has_value(); }
  const std::string& lastPlacement() const { return lastPlacement_; }
  int showCount() const { return showCount_; }
  // The player's choices while a video plays.
  void skip();
  void fail();

 private:
  struct Playing {
    std::string placement;
    float elapsed = 0;
    std::optional<int> result;  // set: closes at the next update
    RewardedShowOptions options;
  };
  void close(int result);

  AdSettings::RewardedVideo settings_;
  std::optional<Playing> current_;
  std::vector<std::function<void(int)>> pendingFailures_;
  std::optional<int> nextResult_;
  std::string lastPlacement_;
  int showCount_ = 0;
};

}  // namespace ah
