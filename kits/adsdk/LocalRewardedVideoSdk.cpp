/*
 * Plays one simulated video at a time, held in current_, and reports its ending through the
 * callback given to show(). A request on an idle service becomes current_ whether its placement is
 * ready or not; skip(), fail() and a preset outcome only write a result into it. update() then
 * closes the video and runs the callback, so callers get their answer from a later update() and
 * not from inside show() or draw().
 */
#include "kits/adsdk/LocalRewardedVideoSdk.h"

#include <fmt/format.h>

#include <cmath>

#include "kits/adsdk/StandInTexts.h"
#include "engine/core/Log.h"
#include "engine/ui/Gui.h"

namespace ah {

LocalRewardedVideoSdk::LocalRewardedVideoSdk(const AdSettings::RewardedVideo& settings)
    : settings_(settings) {}

void LocalRewardedVideoSdk::configure(const AdSettings::RewardedVideo& settings) {
  settings_ = settings;
}

bool LocalRewardedVideoSdk::isReady(std::string_view placement) {
  // One video at a time.
  if (current_) return false;
  auto it = settings_.ready.find(placement);
  return it != settings_.ready.end() && it->second;
}

void LocalRewardedVideoSdk::setReady(std::string_view placement, bool ready) {
  settings_.ready[std::string(placement)] = ready;
}

void LocalRewardedVideoSdk::show(std::string_view placement, RewardedShowOptions options) {
  ++showCount_;
  lastPlacement_ = std::string(placement);
  // Asked before current_ is filled, because isReady() says no while a video is held.
  const bool ready = isReady(placement);
  if (current_) {
    // Already playing one: this request fails, reported on its own once the frame begins.
    Log::warningf("Rewarded video advert ({}) asked for while another plays", placement);
    if (options.resultCallback) {
      pendingFailures_.push_back(std::move(options.resultCallback));
    }
    return;
  }
  current_ = Playing{std::string(placement), 0.0f, std::nullopt, std::move(options)};
  if (!ready) {
    // An unready placement still takes the slot until the next update() closes it as failed. A
    // preset nextResult_ is not used up here and waits for a ready video.
    current_->result = AdResult::Failed;
  } else if (nextResult_) {
    current_->result = *nextResult_;
    nextResult_.reset();
  }
  Log::infof("Rewarded video advert started ({})", placement);
}

void LocalRewardedVideoSdk::update(float realSeconds) {
  // Callbacks may start another video; take the list first.
  auto failures = std::move(pendingFailures_);
  // A moved-from container has unspecified contents, so it is emptied before callbacks can add to
  // it.
  pendingFailures_.clear();
  for (auto& cb : failures) cb(AdResult::Failed);
  // Tested after the callbacks, since one of them may have just started a video.
  if (!current_) return;
  if (current_->result) {
    close(*current_->result);
    return;
  }
  current_->elapsed += realSeconds;
  if (current_->elapsed >= settings_.videoSeconds) close(AdResult::Finished);
}

void LocalRewardedVideoSdk::skip() {
  // The first result stands: a later skip or failure does not replace it.
  if (current_ && !current_->result) current_->result = AdResult::Skipped;
}

void LocalRewardedVideoSdk::fail() {
  if (current_ && !current_->result) current_->result = AdResult::Failed;
}

void LocalRewardedVideoSdk::close(int result) {
  // The record is moved out and the slot freed before the callback runs, so the callback can start
  // another video. current_ must be set on entry.
  Playing done = std::move(*current_);
  current_.reset();
  Log::infof("Rewarded video advert closed ({})", done.placement);
  if (done.options.resultCallback) done.options.resultCallback(result);
}

void LocalRewardedVideoSdk::draw(int screenWidth, int screenHeight) {
  if (!current_) return;
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  Gui::setColor(Color(0.1f, 0.1f, 0.1f, 1.0f));
  Gui::panel(UiRect(0, 0, w, h), standInText(StandInText::VideoAdvert));
  Gui::setColor(Color::white());
  // Rounded up, so 4.2 of 5 seconds played shows 1 and not 0. The lower bound matters when
  // configure() shortens the video below the time already played.
  const int left =
      static_cast<int>(std::ceil(std::max(0.0f, settings_.videoSeconds - current_->elapsed)));
  Gui::label(UiRect(w / 2 - 100, h / 2 - 10, 200, 20), standInText(StandInText::SecondsLeft, left));
  if (Gui::button(UiRect(w - 90, 10, 80, 30), standInText(StandInText::Skip))) skip();
}

}  // namespace ah
