#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace ah {

void Light::reflect(TypeBuilder<Light>& t) {
  // Not "type": scene files use that key for the component's own type.
  t.field("lightType", &Light::type);
  t.field("color", &Light::color);
  t.field("intensity", &Light::intensity);
  t.field("range", &Light::range);
  t.field("spotAngle", &Light::spotAngle);
  t.field("shadows", &Light::shadows);
}
AH_REGISTER_COMPONENT(Light);

LightCommand Light::command() const {
  const Transform& t = transform();
  return {type, t.position(), t.forward(), color, intensity, range, spotAngle, shadows};
}

void Light::onEnable() { world().system<RenderSystem>().addLight(this); }
void Light::onDisable() { world().system<RenderSystem>().removeLight(this); }

}  // namespace ah
