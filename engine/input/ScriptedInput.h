#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PreferenceStore.h"
#include "engine/core/StateHash.h"
#include "engine/input/InputEvent.h"

namespace ah {

// Input events by frame number (1 = the first World::step), so a test, a bot or a replay
// drives the game exactly as a player would. File form:
//   {"screen": [1280, 720],                        (optional)
//    "events": [{"frame": 1, "type": "keyDown", "key": "w"}, ...]}
// Events of one frame are applied in the order listed.
// A recording also keeps what a replay needs to check itself (all optional, so older
// recordings and hand-written scripts still play):
//   "scene": "classroom", "seed": 24301, "frames": 600, "frameTime": 0.0166667, "hashEvery": 60,
//   "store": {"level": 3, "volume": 0.5, "name": "kid"},   (the preference store at the start)
//   "hashes": [{"frame": 60, "transforms": "<16 hex>", "store": "<16 hex>", "flags": "<16 hex>"}]
struct StateCheck {
  uint64_t frame = 0;
  WorldStateHash hash;
};

class ScriptedInput {
 public:
  // Errors name the source and the JSON path ("run.json: events[2].key: unknown key \"qq\"");
  // they are logged and, when asked, handed back in `error`.
  static std::optional<ScriptedInput> parse(std::string_view text, std::string_view source,
                                            std::string* error = nullptr);
  static std::optional<ScriptedInput> fromJson(const nlohmann::json& j, std::string_view source,
                                               std::string* error = nullptr);
  static std::optional<ScriptedInput> loadFile(const std::filesystem::path& file,
                                               std::string* error = nullptr);

  void add(uint64_t frame, const InputEvent& e) { frames_[frame].push_back(e); }
  const std::vector<InputEvent>& eventsAt(uint64_t frame) const;
  // The last frame holding an event; 0 when empty.
  uint64_t lastFrame() const { return frames_.empty() ? 0 : frames_.rbegin()->first; }
  size_t eventCount() const;
  const std::optional<Vec2>& screenSize() const { return screen_; }
  void setScreenSize(Vec2 size) { screen_ = size; }

  // --- what a recorded run kept ---
  // The scene the run began in; empty when unknown.
  const std::string& scene() const { return scene_; }
  void setScene(std::string name) { scene_ = std::move(name); }
  const std::optional<uint64_t>& seed() const { return seed_; }
  void setSeed(uint64_t seed) { seed_ = seed; }
  // Frames the recorded run ran; 0 when unknown.
  uint64_t frames() const { return frames_run_; }
  void setFrames(uint64_t n) { frames_run_ = n; }
  const std::optional<float>& frameTime() const { return frameTime_; }
  void setFrameTime(float seconds) { frameTime_ = seconds; }
  uint32_t hashEvery() const { return hashEvery_; }
  void setHashEvery(uint32_t frames) { hashEvery_ = frames; }
  using StoreContents = std::vector<std::pair<std::string, PreferenceStore::Value>>;
  // The store as the recorded run found it, by key.
  const std::optional<StoreContents>& storeAtStart() const { return store_; }
  void setStoreAtStart(StoreContents contents) { store_ = std::move(contents); }
  // In frame order.
  const std::vector<StateCheck>& checks() const { return checks_; }
  void addCheck(uint64_t frame, const WorldStateHash& hash) { checks_.push_back({frame, hash}); }

  nlohmann::json toJson() const;
  // False (and logged) when the file cannot be written.
  bool save(const std::filesystem::path& file) const;

 private:
  std::map<uint64_t, std::vector<InputEvent>> frames_;
  std::optional<Vec2> screen_;
  std::string scene_;
  std::optional<uint64_t> seed_;
  uint64_t frames_run_ = 0;
  std::optional<float> frameTime_;
  uint32_t hashEvery_ = 0;
  std::optional<StoreContents> store_;
  std::vector<StateCheck> checks_;
};

}  // namespace ah
