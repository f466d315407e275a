/*
 * Keeps the player's settings in the preference store and carries them to the sound, picture,
 * window and language. One table gives every setting its key, default and range, and get reads the
 * store afresh because no value is cached here. set stores first and then calls apply, which reads
 * the value back through get and hands it on. What belongs to the camera goes through
 * applyToScene, run again for each loaded scene. The language is a string outside the table, with
 * its own path ending in relabel.
 */
#include "game/flow/GameSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/UiNavigator.h"
#include "game/flow/SettingChoice.h"
#include "game/flow/textslanguages.h"
#include "kits/common/LocalisedLabel.h"
#include "kits/imagefx/BrightnessEffect.h"

namespace ah {

using S = GameSettings::Setting;

// The rows must stand in the order of the Setting enum, because info() picks a row by the enum's
// number. A row out of place would give a setting another one's key and range, and a forgotten one
// would leave the last row with null strings.
const std::array<GameSettings::Info, static_cast<size_t>(S::Count)>& GameSettings::table() {
  static const std::array<Info, static_cast<size_t>(S::Count)> t = {{
      {S::MasterVolume, "masterVolume", "settings.masterVolume", 1, 0, 1, false},
      {S::MusicVolume, "musicVolume", "settings.musicVolume", 1, 0, 1, false},
      {S::EffectsVolume, "effectsVolume", "settings.effectsVolume", 1, 0, 1, false},
      {S::VoiceVolume, "voiceVolume", "settings.voiceVolume", 1, 0, 1, false},
      // The game's own key: the mouse look reads it when a level starts.
      {S::LookSensitivity, "lookSensitivity", "senslook", 3, 0.5f, 10, false},
      {S::InvertY, "invertY", "settings.invertY", 0, 0, 1, true},
      {S::FieldOfView, "fieldOfView", "settings.fieldOfView", 60, 50, 100, true},
      {S::Brightness, "brightness", "settings.brightness", 1, 0.5f, 2, false},
      {S::Quality, "quality", "settings.quality", 2, 0, 2, true},
      {S::Fullscreen, "fullscreen", "settings.fullscreen", 0, 0, 1, true},
      {S::WindowSize, "windowSize", "settings.windowSize", 0, 0, kWindowSizes.size() - 1, true},
      {S::Captions, "captions", "settings.captions", 1, 0, 1, true},
      {S::CaptionSize, "captionSize", "settings.captionSize", 1, 0, 2, true},
      {S::HeadBob, "headBob", "settings.headBob", 1, 0, 1, true},
      {S::RenderScale, "renderScale", "settings.renderScale", 0, 0, kRenderScales.size() - 1, true},
  }};
  return t;
}

// Matches the panel name exactly, not the store key, and gives null for an unknown name.
const GameSettings::Info* GameSettings::find(std::string_view name) {
  for (const Info& i : table()) {
    if (name == i.name) return &i;
  }
  return nullptr;
}

namespace {
const GameSettings::Info& info(S s) {
  return GameSettings::table()[static_cast<size_t>(s)];
}
constexpr const char* kLanguageKey = "settings.language";
}  // namespace

GameSettings::GameSettings(World& world) : world_(world) {
  // Menus answer the keyboard and the pad wherever settings are in use.
  world_.system<UiNavigator>();
  // Read before the constructor sets an override of its own, after which the two could not be told
  // apart.
  languageFromCommandLine_ = SystemServices::languageOverride().has_value();
  for (S s : {S::MasterVolume, S::MusicVolume, S::EffectsVolume, S::VoiceVolume}) apply(s);
  // Applied only when the player has chosen one; otherwise the level already in force stays.
  if (prefs().hasKey(info(S::Quality).key)) apply(S::Quality);
  apply(S::RenderScale);
  // One call serves both keys, since either setting requests the whole display mode. With neither
  // stored, the window is left alone.
  if (prefs().hasKey(info(S::Fullscreen).key) || prefs().hasKey(info(S::WindowSize).key)) apply(S::Fullscreen);
  // A language given on the command line wins for this run.
  if (!languageFromCommandLine_ && !language().empty()) SystemServices::setLanguageOverride(language());
}

float GameSettings::get(S s) const {
  const Info& i = info(s);
  // Until a quality is stored, the level in force is reported, not the table's default.
  if (s == S::Quality && !prefs().hasKey(i.key)) return static_cast<float>(QualitySettings::qualityLevel());
  if (i.whole) return static_cast<float>(prefs().getInt(i.key, static_cast<int>(i.defaultValue)));
  const float v = prefs().getFloat(i.key, i.defaultValue);
  // A sensitivity the game stored as 0 or below means its default.
  return s == S::LookSensitivity && v <= 0 ? i.defaultValue : v;
}

void GameSettings::set(S s, float value) {
  const Info& i = info(s);
  // Must come before the clamp: NaN passes through std::clamp unchanged, and rounding it has no
  // defined result. Infinities are dropped too, not taken to the nearest limit.
  if (!std::isfinite(value)) return;
  value = std::clamp(value, i.minValue, i.maxValue);
  if (i.whole) {
    // The limits of whole settings are whole themselves, so rounding after the clamp cannot leave
    // the range: a field of view of 104.6 is stored as 100, a caption size of 1.6 as 2.
    prefs().setInt(i.key, static_cast<int>(std::lround(value)));
  } else {
    prefs().setFloat(i.key, value);
  }
  // The mouse look takes a stored sensitivity only once it has stored its own default.
  if (s == S::LookSensitivity) prefs().setInt("inilook", 1);
  apply(s);
}

std::string GameSettings::language() const {
  return prefs().getString(kLanguageKey);
}

void GameSettings::setLanguage(std::string_view code) {
  // An unknown code is refused before anything is stored, so the former language stays. The empty
  // code skips this test and removes the override.
  if (!code.empty() && parseLanguageCode(code) == Language::None) {
    Log::warningf("settings: no texts in language \"{}\"", code);
    return;
  }
  prefs().setString(kLanguageKey, code);
  if (code.empty()) {
    SystemServices::clearLanguageOverride();
  } else {
    SystemServices::setLanguageOverride(code);
  }
  relabel();
}

void GameSettings::resetAll() {
  // All keys go before anything is applied, so that apply finds the defaults when it reads through
  // get.
  for (const Info& i : table()) prefs().deleteKey(i.key);
  prefs().deleteKey(kLanguageKey);
  for (const Info& i : table()) {
    // With its key gone, Quality would only read back the level in force. WindowSize is covered by
    // Fullscreen, which sends both.
    if (i.setting != S::Quality && i.setting != S::WindowSize) apply(i.setting);
  }
  if (!languageFromCommandLine_) {
    SystemServices::clearLanguageOverride();
    relabel();
  }
}

void GameSettings::apply(S s) {
  AudioSystem& audio = world_.system<AudioSystem>();
  switch (s) {
    case S::MasterVolume: audio.setMasterVolume(get(s)); break;
    case S::MusicVolume: audio.setGroupVolume(AudioGroup::Music, get(s)); break;
    case S::EffectsVolume: audio.setGroupVolume(AudioGroup::Effects, get(s)); break;
    case S::VoiceVolume: audio.setGroupVolume(AudioGroup::Voice, get(s)); break;
    case S::Quality: QualitySettings::setQualityLevel(static_cast<int>(get(s)), true); break;
    // The stored number is an index, not the scale: 2 means 0.75. A shorter list of choices would
    // have to deal with larger indexes already stored.
    case S::RenderScale: QualitySettings::setRenderScale(kRenderScales[static_cast<size_t>(get(s))]); break;
    case S::Fullscreen:
    case S::WindowSize: {
      // Size and fullscreen go out in one request, so a change to either also sends the other's
      // current value.
      const Size size = kWindowSizes[static_cast<size_t>(get(S::WindowSize))];
      SystemServices::requestDisplayMode({get(S::Fullscreen) != 0, size.width, size.height});
      break;
    }
    case S::FieldOfView:
    case S::Brightness: applyToScene(); break;
    default: break;  // read by what uses them
  }
}

void GameSettings::applyToScene() {
  Camera* camera = Camera::main();
  // With no main camera nothing is lost: the values are in the store and sceneLoaded applies them
  // later.
  if (!camera) return;
  // The field of view is the player's: menu cameras frame their own scenes.
  if (!world_.findAllWithTag("Player").empty()) camera->fieldOfView = get(S::FieldOfView);
  const float gamma = get(S::Brightness);
  auto* effect = camera->getComponent<BrightnessEffect>();
  // The effect is added only once the brightness differs from 1; after that the same component is
  // kept and switched on or off.
  if (!effect && gamma != 1.0f) effect = &camera->gameObject().addComponent<BrightnessEffect>();
  if (effect) {
    effect->gamma = gamma;
    // Off at 1: a camera without passes draws straight to the screen.
    effect->setEnabled(gamma != 1.0f);
  }
}

// Walks every root of the world so that texts already on screen follow the new language. It has to
// run after the override has changed.
void GameSettings::relabel() {
  for (Transform* root : world_.roots()) {
    for (auto* l : root->gameObject().getComponentsInChildren<LocalisedLabel>(true)) l->apply();
    for (auto* t : root->gameObject().getComponentsInChildren<textslanguages>(true)) {
      if (t->isActiveAndEnabled()) t->apply();
    }
    for (auto* c : root->gameObject().getComponentsInChildren<SettingChoice>(true)) c->refresh();
  }
}

void GameSettings::sceneLoaded() {
  applyToScene();
}

}  // namespace ah
