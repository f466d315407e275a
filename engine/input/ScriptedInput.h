#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputEvent.h"

namespace ah {

// Input events by frame number (1 = the first World::step), so a test, a bot or a replay
// drives the game exactly as a player would. File form:
//   {"screen": [1280, 720],                        (optional)
//    "events": [{"frame": 1, "type": "keyDown", "key": "w"}, ...]}
// Events of one frame are applied in the order listed.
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

  nlohmann::json toJson() const;
  // False (and logged) when the file cannot be written.
  bool save(const std::filesystem::path& file) const;

 private:
  std::map<uint64_t, std::vector<InputEvent>> frames_;
  std::optional<Vec2> screen_;
};

}  // namespace ah
