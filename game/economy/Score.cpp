#include "game/economy/Score.h"

namespace ah {

void Score::reflect(TypeBuilder<Score>&) {}
AH_REGISTER_COMPONENT(Score);

std::string Score::line() const {
  return "+" + std::to_string(score);
}

}  // namespace ah
