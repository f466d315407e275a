#pragma once

#include <string>
#include <vector>

#include "engine/core/MessageArg.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameObject;
class Component;

// An operation a UI element calls by name: `method` on `target`, on the component of type
// `component` when given, else on the first component of the object that has the operation.
// In a scene: {"target": "Canvas/Menu", "component": "MenuScript", "method": "Menu1"}.
struct UiOperation {
  Ref<GameObject> target;
  std::string component;
  std::string method;

  static UiOperation on(Component& c, std::string method);
  static UiOperation on(GameObject& o, std::string method);

  // Calls it, passing `arg` only to operations that take an argument. A target, component or
  // operation that cannot be found is a warning naming `caller`; returns false then.
  bool invoke(const MessageArg* arg, const std::string& caller) const;
  // Every operation of the list, in order.
  static void invokeAll(const std::vector<UiOperation>& ops, const MessageArg* arg, const std::string& caller);

  static void reflect(RecordBuilder<UiOperation>& t);
};

}  // namespace ah
