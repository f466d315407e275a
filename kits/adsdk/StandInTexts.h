#pragma once

#include <string>

namespace ah {

// The words the local advert stand-ins show, in the system language (English when it is none
// of the game's eight).
enum class StandInText { Advert, Close, Skip, VideoAdvert, SecondsLeft, InterstitialAdvert, FullScreenAdvert };

// SecondsLeft reads "Video advert: N s" with `seconds` for N.
std::string standInText(StandInText text, int seconds = 0);

}  // namespace ah
