#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace ah {

class GameObject;
class LocalisedMessage;

// Subtitles for what matters to a player who cannot hear it: lines of speech with the speaker's
// name and sounds with a description, each with a hint of where it came from. Shown at the
// bottom of the screen for a few seconds, at the size the player chose, when captions are on.
class Captions final : public System {
 public:
  explicit Captions(World& world);

  // A line of `speaker` (empty: a sound) heard from `from` (nullopt: no direction).
  void post(std::string_view speaker, std::string_view text, std::optional<Vec3> from = std::nullopt);
  void post(const LocalisedMessage& speaker, const LocalisedMessage& text, std::optional<Vec3> from = std::nullopt);

  // What shows now, oldest first (tests, and the bot's log).
  std::vector<std::string> shown() const;

  static constexpr double kSeconds = 3.5;
  static constexpr size_t kMaxLines = 3;

  void afterUpdate() override;

 private:
  struct Line {
    std::string text;
    double until;
  };
  // Where a sound at `from` is, seen from the listener: "←", "→", "↓" (behind) or nothing.
  std::string direction(Vec3 from) const;
  GameObject& panel();
  void draw();

  World& world_;
  std::vector<Line> lines_;
  Ref<GameObject> panel_;
  bool dirty_ = true;
};

}  // namespace ah
