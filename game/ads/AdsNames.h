#pragma once

namespace ah {

// The preference keys the music object and the advert rewards write.
struct AdsKeys {
  static constexpr const char* kGold = "Gold";
  // Cleared once per application start, so the first level start of a run shows both again.
  static constexpr const char* kTextInit = "textinit";
  static constexpr const char* kTextInitBigBrother = "textinitbigbrother";
};

}  // namespace ah
