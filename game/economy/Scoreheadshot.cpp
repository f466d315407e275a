#include "game/economy/Scoreheadshot.h"

namespace ah {

void Scoreheadshot::reflect(TypeBuilder<Scoreheadshot>&) {}
AH_REGISTER_COMPONENT(Scoreheadshot);

std::string Scoreheadshot::line() const {
  return "HEADSHOT \n +" + std::to_string(score);
}

}  // namespace ah
