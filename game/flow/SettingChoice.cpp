/*
 * Steps the setting named by `setting` through its values and writes the current one on a label.
 * Next changes the value and then calls refresh, which onEnable also uses; refresh reads the value
 * back from GameSettings, so no copy is held here. The language moves through a table of codes,
 * the other settings through the range that GameSettings::find reports.
 */
#include "game/flow/SettingChoice.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LocalisedMessage.h"

namespace ah {

AH_REFLECT(SettingChoice) {
  t.field(AH_FIELD(setting));
  t.field(AH_FIELD(label));
  t.method("Next", &SettingChoice::Next);
  // Registered with a capital R although the C++ method is `refresh`; callers by name need the
  // registered spelling.
  t.method("Refresh", &SettingChoice::refresh);
}

namespace {
// Indexed by the setting's value, so the order low, medium, high matters.
constexpr LocalisedMessage kQuality[] = {
    {"low", "basse", "bassa", "niedrig", "baja", "baixa", "низкое", "低"},
    {"medium", "moyenne", "media", "mittel", "media", "média", "среднее", "中"},
    {"high", "haute", "alta", "hoch", "alta", "alta", "высокое", "高"},
};
// Kept apart from kQuality because the adjectives agree with a different noun: French has
// "moyenne" there and "moyens" here.
constexpr LocalisedMessage kCaptionSize[] = {
    {"small", "petits", "piccoli", "klein", "pequeños", "pequenas", "мелкие", "小"},
    {"medium", "moyens", "medi", "mittel", "medianos", "médias", "средние", "中"},
    {"large", "grands", "grandi", "groß", "grandes", "grandes", "крупные", "大"},
};
constexpr LocalisedMessage kAutomatic{"auto", "auto", "auto", "automatisch", "automática", "automática", "авто", "自动"};
constexpr LocalisedMessage kSystemLanguage{"system language", "langue du système", "lingua di sistema",
                                           "Systemsprache", "idioma del sistema", "idioma do sistema",
                                           "язык системы", "系统语言"};
// Each language under its own name, the same whatever language is showing.
const struct {
  // The entry with a null name has no text of its own; refresh shows kSystemLanguage for it.
  const char* code;
  const char* name;
} kLanguages[] = {{"", nullptr},          {"en", "English"},   {"fr", "Français"},
                  {"it", "Italiano"},     {"de", "Deutsch"},   {"es", "Español"},
                  {"pt", "Português"},    {"ru", "Русский"},   {"zh_CN", "简体中文"}};
}  // namespace

void SettingChoice::onEnable() {
  refresh();
}

void SettingChoice::Next() {
  GameSettings& settings = world().system<GameSettings>();
  if (setting == "language") {
    const std::string now = settings.language();
    size_t i = 0;
    while (i < std::size(kLanguages) && now != kLanguages[i].code) ++i;
    // The table has nine entries. From the last, index 8, 9 % 9 returns to the first; a code not
    // in the table leaves i at 9, and 10 % 9 = 1 selects English.
    settings.setLanguage(kLanguages[(i + 1) % std::size(kLanguages)].code);
  } else if (const GameSettings::Info* info = GameSettings::find(setting)) {
    const float next = settings.get(info->setting) + 1;
    // With a range of 0 to 2, the steps run 0, 1, 2 and back to 0.
    settings.set(info->setting, next > info->maxValue ? info->minValue : next);
  } else {
    Log::warningf("{}: SettingChoice names no setting \"{}\"", gameObject().path(), setting);
    return;
  }
  // Rewrites this component's own label only.
  refresh();
}

void SettingChoice::refresh() {
  Text* text = label.get();
  if (!text) return;
  GameSettings& settings = world().system<GameSettings>();
  if (setting == "language") {
    const std::string now = settings.language();
    // Written first as the fallback, and replaced below when a named entry has the current code.
    text->text = kSystemLanguage.resolve();
    for (const auto& l : kLanguages) {
      if (l.name && now == l.code) text->text = l.name;
    }
    return;
  }
  const GameSettings::Info* info = GameSettings::find(setting);
  if (!info) return;
  const int v = static_cast<int>(settings.get(info->setting));
  if (setting == "quality") {
    // The clamp keeps the index inside the three-entry table: a value of 5 shows "high".
    kQuality[std::clamp(v, 0, 2)].apply(*text);
  } else if (setting == "captionSize") {
    kCaptionSize[std::clamp(v, 0, 2)].apply(*text);
  } else if (setting == "renderScale") {
    const float scale = GameSettings::kRenderScales[std::clamp<size_t>(v, 0, GameSettings::kRenderScales.size() - 1)];
    // A scale of zero or less is shown as automatic instead of a percentage.
    if (scale <= 0.0f) {
      kAutomatic.apply(*text);
    } else {
      // Rounded because the float product can fall just short of a whole number, which a bare cast
      // would cut down; 0.75 gives "75 %".
      text->text = std::to_string(static_cast<int>(std::lround(scale * 100.0f)));
      text->text += " %";
    }
  } else if (setting == "windowSize") {
    const auto size = GameSettings::kWindowSizes[std::clamp<size_t>(v, 0, GameSettings::kWindowSizes.size() - 1)];
    text->text = std::to_string(size.width) + " × " + std::to_string(size.height);
  } else {
    text->text = std::to_string(v);
  }
}

}  // namespace ah
