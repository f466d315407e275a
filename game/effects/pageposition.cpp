#include "game/effects/pageposition.h"

#include "engine/core/World.h"

namespace ah {

namespace {

// World positions; the rotation is the same at each.
const Vec3 kPlaces[3] = {
    {24.105f, 11.374f, 0.0f}, {-12.56f, -15.94f, 0.0f}, {7.49f, 1.97f, -12.75f}};
const Vec3 kRotation{90.0f, 270.0f, 0.0f};

}  // namespace

void pageposition::start() {
  const int draw = world().random().range(0, 3);
  transform().setPosition(kPlaces[draw]);
  transform().setEulerAngles(kRotation);
}

}  // namespace ah
