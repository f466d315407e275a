#include "engine/render/BoundingBox.h"

namespace ah {

BoundingBox BoundingBox::transformed(const Mat4& m) const {
  if (empty()) return {};
  // Centre plus the absolute matrix times the extents: exact for an axis-aligned box.
  const Vec3 c = Vec3(m * Vec4(center(), 1.0f));
  const Vec3 e = extents();
  Vec3 r(0.0f);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i] += std::abs(m[j][i]) * e[j];
  }
  return {c - r, c + r};
}

}  // namespace ah
