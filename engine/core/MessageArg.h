/*
 * Holds one message argument as a variant and hands it back through as, which gives nullopt when
 * the stored type does not fit the one asked for. The constructors are implicit, so a caller can
 * pass a plain value where a MessageArg is expected. Object and component pointers are stored
 * without ownership.
 */
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "engine/core/Math.h"

namespace ah {

class GameObject;
class Component;

// The one optional argument of a message sent by name.
struct MessageArg {
  using Value = std::variant<std::monostate, bool, int, float, std::string, GameObject*,
                             Component*, Vec3>;
  Value value;

  MessageArg() = default;
  MessageArg(bool v) : value(v) {}
  MessageArg(int v) : value(v) {}
  MessageArg(float v) : value(v) {}
  // Doubles are stored as float, so asking for a double returns the value at float precision.
  MessageArg(double v) : value(static_cast<float>(v)) {}
  // Without this overload a string literal would convert to bool.
  MessageArg(const char* v) : value(std::string(v)) {}
  MessageArg(std::string v) : value(std::move(v)) {}
  MessageArg(GameObject* v) : value(v) {}
  MessageArg(GameObject& v) : value(&v) {}
  MessageArg(Component* v) : value(v) {}
  MessageArg(const Vec3& v) : value(v) {}

  bool empty() const { return std::holds_alternative<std::monostate>(value); }

  // Numbers convert between int and float; everything else must match exactly.
  template <class T>
  std::optional<T> as() const {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, float> || std::is_same_v<U, double>) {
      if (auto* f = std::get_if<float>(&value)) return static_cast<U>(*f);
      if (auto* i = std::get_if<int>(&value)) return static_cast<U>(*i);
      return std::nullopt;
    } else if constexpr (std::is_same_v<U, int>) {
      if (auto* i = std::get_if<int>(&value)) return *i;
      // The fraction is cut off towards zero: 2.9 gives 2 and -2.9 gives -2.
      if (auto* f = std::get_if<float>(&value)) return static_cast<int>(*f);
      return std::nullopt;
    } else if constexpr (std::is_same_v<U, GameObject*> || std::is_same_v<U, Component*> ||
                         std::is_same_v<U, bool> || std::is_same_v<U, std::string> ||
                         std::is_same_v<U, Vec3>) {
      // A stored null pointer still matches, giving an optional that holds null rather than
      // nullopt.
      if (auto* v = std::get_if<U>(&value)) return *v;
      return std::nullopt;
    } else if constexpr (std::is_same_v<U, GameObject>) {
      // The condition depends on U, so it fails only when this branch is instantiated.
      static_assert(sizeof(U) == 0, "take GameObject* or GameObject&");
    } else {
      static_assert(sizeof(U) == 0, "unsupported message argument type");
    }
  }
};

}  // namespace ah
