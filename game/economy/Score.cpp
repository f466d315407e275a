#include "game/economy/Score.h"

namespace ah {

std::string Score::line() const {
  // Appended, not "+" + string: GCC 12 at -O3 warns of an overlap that cannot happen.
  std::string s = "+";
  s += std::to_string(score);
  return s;
}

}  // namespace ah
