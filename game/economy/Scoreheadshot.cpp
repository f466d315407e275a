/*
 * Supplies the two-line headshot text that KillPopup writes on activation.
 */
#include "game/economy/Scoreheadshot.h"

namespace ah {

std::string Scoreheadshot::line() const {
  return "HEADSHOT \n +" + std::to_string(score);
}

}  // namespace ah
