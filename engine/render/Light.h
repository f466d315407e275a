#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/FrameCommands.h"

namespace ah {

// A light at its object's position, shining along the object's +Z (directional and spot).
class Light : public Behaviour {
  AH_COMPONENT(Light, Behaviour)
 public:
  LightKind type = LightKind::Point;
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;      // point and spot
  float spotAngle = 30.0f;  // the whole cone, degrees
  bool shadows = false;

  LightCommand command() const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace ah
