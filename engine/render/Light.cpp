#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace ah {

AH_REFLECT(Light) {
  // Not "type": scene files use that key for the component's own type.
  t.field("lightType", &Light::type);
  t.field(AH_FIELD(color));
  t.field(AH_FIELD(intensity));
  t.field(AH_FIELD(range));
  t.field(AH_FIELD(spotAngle));
  t.field(AH_FIELD(shadows));
}

LightCommand Light::command() const {
  const Transform& t = transform();
  return {type, t.position(), t.forward(), color, intensity, range, spotAngle, shadows};
}

void Light::onEnable() { world().system<RenderSystem>().addLight(this); }
void Light::onDisable() { world().system<RenderSystem>().removeLight(this); }

}  // namespace ah
