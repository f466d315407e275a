#include "engine/render/Screen.h"

#include <algorithm>

namespace ah {

namespace {
int gWidth = 1280;
int gHeight = 720;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::setSize(int width, int height) {
  // A minimised window reports zero; keep one pixel so aspect ratios stay finite.
  gWidth = std::max(1, width);
  gHeight = std::max(1, height);
}

float Screen::aspect() { return static_cast<float>(gWidth) / static_cast<float>(gHeight); }

}  // namespace ah
