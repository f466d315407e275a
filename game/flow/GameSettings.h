#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace ah {

// The player's settings: volumes, look, picture, render scale, window, language, captions. Each is kept in
// the preference store under a key of its own ("settings.*"; the look sensitivity under the
// game's "senslook"), applied the moment it changes and again to every scene that loads.
class GameSettings final : public System {
 public:
  enum class Setting {
    MasterVolume,
    MusicVolume,
    EffectsVolume,
    VoiceVolume,
    LookSensitivity,
    InvertY,
    FieldOfView,
    Brightness,
    Quality,
    Fullscreen,
    WindowSize,
    Captions,
    CaptionSize,
    HeadBob,
    RenderScale,
    Count
  };
  struct Info {
    Setting setting;
    const char* name;  // as panels and tests name it
    const char* key;
    float defaultValue, minValue, maxValue;
    bool whole;  // stored as an integer (switches, choices)
  };
  static const std::array<Info, static_cast<size_t>(Setting::Count)>& table();
  static const Info* find(std::string_view name);

  // The window sizes offered, in order.
  struct Size {
    int width, height;
  };
  // The render scale's choices: automatic, then fixed shares of the window.
  static constexpr std::array<float, 4> kRenderScales = {0.0f, 1.0f, 0.75f, 0.5f};
  static constexpr std::array<Size, 4> kWindowSizes = {{{1280, 720}, {1600, 900}, {1920, 1080}, {960, 540}}};

  // Reads the store and applies what can be applied without a scene.
  explicit GameSettings(World& world);

  float get(Setting s) const;
  // Clamped to the setting's range (and whole where it must be), stored, applied.
  void set(Setting s, float value);
  // "" follows the system's language; otherwise a code the game has ("en", "fr", ..., "zh_CN").
  std::string language() const;
  void setLanguage(std::string_view code);
  // Every setting back to its default (the store keeps nothing of them).
  void resetAll();

  void sceneLoaded() override;

 private:
  void apply(Setting s);
  void applyToScene();
  void relabel();

  World& world_;
  bool languageFromCommandLine_ = false;
};

}  // namespace ah
