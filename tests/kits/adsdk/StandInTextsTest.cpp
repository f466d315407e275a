#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/SystemServices.h"
#include "kits/adsdk/StandInTexts.h"

namespace ah {
namespace {

// The stand-ins speak the player's language: each of the game's eight languages has its own
// words for every text (none left in English), and the countdown carries its number.
TEST(StandInTexts, EveryLanguageHasItsOwnWords) {
  const StandInText all[] = {StandInText::Advert,      StandInText::Close,
                             StandInText::Skip,        StandInText::VideoAdvert,
                             StandInText::SecondsLeft, StandInText::InterstitialAdvert,
                             StandInText::FullScreenAdvert};
  const char* codes[] = {"en", "fr", "it", "de", "es", "pt", "ru", "zh_CN"};
  for (StandInText t : all) {
    std::set<std::string> seen;
    for (const char* code : codes) {
      SystemServices::setLanguageOverride(code);
      const std::string s = standInText(t, 7);
      EXPECT_FALSE(s.empty()) << code;
      seen.insert(s);
      if (t == StandInText::SecondsLeft) {
        EXPECT_NE(s.find('7'), std::string::npos) << code << ": " << s;
      }
    }
    EXPECT_EQ(seen.size(), std::size(codes)) << "text " << static_cast<int>(t) << " repeats across languages";
  }
  // A language the game does not have reads English.
  SystemServices::setLanguageOverride("xx");
  EXPECT_EQ(standInText(StandInText::Skip), "Skip");
  SystemServices::clearLanguageOverride();
}

}  // namespace
}  // namespace ah
