#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace ah {

class Component;
class GameObject;
class Texture;
struct MessageArg;

// The player's view of the level's own components (item and tool pickups, doors, NPC
// controllers and their hit locations, the NPC registry), reached through their registered
// type, field and operation names. The player only reads a few flags and calls a few
// operations on them, and this way it builds and runs whether or not those pieces are linked:
// a missing type, field or operation reads as absent and a call does nothing.
namespace level {

Component* component(const GameObject& object, std::string_view type);
// The component on the object, else on its parent, else on its grandparent.
Component* componentUpTwo(const GameObject& object, std::string_view type);

bool flag(const Component* c, std::string_view field);
void setFlag(Component* c, std::string_view field, bool on);
float number(const Component* c, std::string_view field, float fallback = 0);
std::string text(const Component* c, std::string_view field);
// A texture field (an asset name), loaded from the content; null when unset.
std::shared_ptr<Texture> texture(const Component* c, std::string_view field);
// A link field, as the component it names (or the object's first component when it names an
// object); null when unset.
Component* link(const Component* c, std::string_view field);
// The value of a field of a nested record ("keySystem", "enabled").
bool recordFlag(const Component* c, std::string_view record, std::string_view field);

// Calls an operation by name; false when there is none.
bool call(Component* c, std::string_view operation);
bool call(Component* c, std::string_view operation, const MessageArg& arg);

}  // namespace level
}  // namespace ah
