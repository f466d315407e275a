#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace ah {

enum class ImageType { Simple, Filled };
inline constexpr std::array<const char*, 2> enumNames(ImageType) { return {"Simple", "Filled"}; }

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline constexpr std::array<const char*, 5> enumNames(FillMethod) {
  return {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
}

// A textured (or plain) rectangle. A filled image shows only `fillAmount` of itself:
//  Horizontal  origin 0 left, 1 right          Vertical   origin 0 bottom, 1 top
//  Radial90    origin 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right (the pivot corner)
//  Radial180   origin 0 bottom, 1 left, 2 top, 3 right (the pivot edge's middle)
//  Radial360   origin 0 bottom, 1 right, 2 top, 3 left (where the sweep starts, from the centre)
// Radial fills sweep clockwise on screen unless fillClockwise is off.
class Image final : public Graphic {
  AH_COMPONENT(Image, Graphic)

 public:
  // Texture or sprite name (content path); empty draws the plain colour.
  std::string sprite;
  ImageType type = ImageType::Simple;  // "imageType" in scenes
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fillAmount_; }
  // Kept in 0..1.
  void setFillAmount(float amount);

  // The visible part of `rect` as a triangle fan (first point shared by every triangle);
  // empty when nothing shows.
  std::vector<Vec2> fillPolygon(const UiRect& rect) const;

  void appendDrawItems(const UiRect& rect, float scale, const TextMeasurer& measurer,
                       std::vector<UiDrawItem>& out) const override;

 private:
  float fillAmount_ = 1;
};

}  // namespace ah
