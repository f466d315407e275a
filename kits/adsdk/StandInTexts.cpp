/*
 * Looks up a caption by text and system language in a fixed table, and fills in the number for the
 * one caption that has a placeholder. The language is asked for on each call and nothing is kept
 * between calls.
 */
#include "kits/adsdk/StandInTexts.h"

#include <fmt/format.h>

#include <array>

#include "engine/core/SystemServices.h"

namespace ah {

namespace {
// Rows in StandInText order; columns English, French, Italian, German, Spanish, Portuguese,
// Russian, Simplified Chinese.
constexpr std::array<std::array<const char*, 8>, 7> kTexts{{
    {"Advert", "Publicité", "Pubblicità", "Werbung", "Anuncio", "Anúncio", "Реклама", "广告"},
    {"Close", "Fermer", "Chiudi", "Schließen", "Cerrar", "Fechar", "Закрыть", "关闭"},
    {"Skip", "Passer", "Salta", "Überspringen", "Saltar", "Pular", "Пропустить", "跳过"},
    {"Video advert", "Publicité vidéo", "Video pubblicitario", "Werbevideo", "Anuncio en vídeo",
     "Anúncio em vídeo", "Видеореклама", "视频广告"},
    {"Video advert: {} s", "Publicité vidéo : {} s", "Video pubblicitario: {} s", "Werbevideo: {} s",
     "Anuncio en vídeo: {} s", "Anúncio em vídeo: {} s", "Видеореклама: {} с", "视频广告：{} 秒"},
    {"Interstitial advert", "Publicité interstitielle", "Pubblicità interstiziale", "Unterbrecherwerbung",
     "Anuncio intersticial", "Anúncio intersticial", "Межстраничная реклама", "插页广告"},
    {"Full-screen advert", "Publicité plein écran", "Pubblicità a schermo intero", "Vollbildwerbung",
     "Anuncio a pantalla completa", "Anúncio em tela cheia", "Полноэкранная реклама", "全屏广告"},
}};

// The numbers must follow the column order of kTexts. A language without a column of its own gets
// 0, English, so the index stays inside the row.
size_t column(Language language) {
  switch (language) {
    case Language::French: return 1;
    case Language::Italian: return 2;
    case Language::German: return 3;
    case Language::Spanish: return 4;
    case Language::Portuguese: return 5;
    case Language::Russian: return 6;
    case Language::ChineseSimplified: return 7;
    default: return 0;
  }
}
}  // namespace

std::string standInText(StandInText text, int seconds) {
  // The enum value is the row index, with no check, so a new StandInText needs its row at the same
  // position in the table.
  const char* s = kTexts[static_cast<size_t>(text)][column(SystemServices::systemLanguage())];
  // The format string is chosen at run time, so fmt::runtime is needed to pass it. In English, 5
  // gives "Video advert: 5 s".
  if (text == StandInText::SecondsLeft) return fmt::format(fmt::runtime(s), seconds);
  return s;
}

}  // namespace ah
