/*
 * Reads and writes components' reflected fields by name, with JSON values in between. The readers
 * go through read(), which gives JSON null for a null component or an unregistered field; each
 * then checks the JSON type and falls back to false, a given default, an empty string or null.
 * Links take a side path, because ReadContext keeps the object pointer while the JSON gets only a
 * marker.
 */
#include "game/player/LevelObjects.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/MessageArg.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace ah::level {
namespace {

// Reads fields of live components. A link is kept as the object itself: nothing here writes
// it back.
class ReadContext final : public SerialContext {
 public:
  void deferLink(const Json&, const std::string& path, const TypeInfo*,
                 std::function<void(Object*)>) override {
    error(path, "links are not written through the player's view of the level");
  }
  void writeLink(const Object* target, Json& out) override {
    // The const is dropped because link() hands callers a component they may change.
    linked = const_cast<Object*>(target);
    out = target ? Json(true) : Json(nullptr);
  }
  Object* linked = nullptr;
};

Json read(const Component* c, std::string_view field, ReadContext& ctx) {
  if (!c || !c->typeInfo().field(field)) return nullptr;
  return readField(*c, field, ctx);
}

}  // namespace

Component* component(const GameObject& object, std::string_view type) {
  return object.getComponent(type);
}

// Steps 0, 1 and 2 look at the object, its parent and its grandparent; the nearest match wins, and
// a missing parent ends the walk early.
Component* componentUpTwo(const GameObject& object, std::string_view type) {
  const Transform* t = &object.transform();
  for (int i = 0; i < 3 && t; ++i, t = t->parent()) {
    if (Component* c = t->gameObject().getComponent(type)) return c;
  }
  return nullptr;
}

bool flag(const Component* c, std::string_view field) {
  ReadContext ctx;
  const Json v = read(c, field, ctx);
  // The type is tested first because get<bool>() throws on a JSON value that is not a boolean,
  // such as the null from read().
  return v.is_boolean() && v.get<bool>();
}

void setFlag(Component* c, std::string_view field, bool on) {
  if (!c || !c->typeInfo().field(field)) return;
  ReadContext ctx;
  writeField(*c, field, Json(on), ctx);
}

float number(const Component* c, std::string_view field, float fallback) {
  ReadContext ctx;
  const Json v = read(c, field, ctx);
  // Integer fields pass is_number() too and are converted to float.
  return v.is_number() ? v.get<float>() : fallback;
}

std::string text(const Component* c, std::string_view field) {
  ReadContext ctx;
  const Json v = read(c, field, ctx);
  return v.is_string() ? v.get<std::string>() : std::string();
}

std::shared_ptr<Texture> texture(const Component* c, std::string_view field) {
  const std::string name = text(c, field);
  if (name.empty()) return nullptr;
  std::string error;
  return Texture::loadAsset(name, error);
}

Component* link(const Component* c, std::string_view field) {
  ReadContext ctx;
  // The returned JSON is ignored: what counts is ctx.linked, which stays null when read() stops
  // before reaching the field.
  read(c, field, ctx);
  if (auto* comp = dynamic_cast<Component*>(ctx.linked)) return comp;
  return nullptr;
}

bool recordFlag(const Component* c, std::string_view record, std::string_view field) {
  ReadContext ctx;
  const Json v = read(c, record, ctx);
  // A missing record arrives here as null, not as an object. With {"enabled": true}, asking for
  // "enabled" gives true; an absent or non-boolean entry gives false.
  if (!v.is_object()) return false;
  auto it = v.find(std::string(field));
  return it != v.end() && it->is_boolean() && it->get<bool>();
}

bool call(Component* c, std::string_view operation) {
  return c && invokeMethod(*c, operation);
}

bool call(Component* c, std::string_view operation, const MessageArg& arg) {
  return c && invokeMethod(*c, operation, &arg);
}

}  // namespace ah::level
