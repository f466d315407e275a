/*
 * Resolves an operation by name at the moment it is called: first the target object, then the
 * receiving component, then the method and its argument. Each failed step logs a warning with the
 * caller's name and returns false. Since nothing is cached, components may come and go between
 * calls.
 */
#include "engine/ui/UiOperation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ah {

UiOperation UiOperation::on(Component& c, std::string method) {
  return {Ref<GameObject>(&c.gameObject()), c.typeName(), std::move(method)};
}

// The empty component name makes invoke() search the object's components.
UiOperation UiOperation::on(GameObject& o, std::string method) { return {Ref<GameObject>(&o), {}, std::move(method)}; }

bool UiOperation::invoke(const MessageArg* arg, const std::string& caller) const {
  GameObject* object = target.get();
  if (!object) {
    Log::warningf("{}: the operation \"{}\" has no target (missing or destroyed)", caller, method);
    return false;
  }
  Component* receiver = nullptr;
  if (!component.empty()) {
    receiver = object->getComponent(component);
    if (!receiver) {
      Log::warningf("{}: \"{}\" has no component {} for the operation \"{}\"", caller, object->path(), component,
                    method);
      return false;
    }
  } else {
    // The first live component in the object's order wins when several have the method.
    for (const auto& c : object->components()) {
      if (c->alive() && c->typeInfo().methods.count(method)) {
        receiver = c.get();
        break;
      }
    }
  }
  // Also catches a component that was found by name but lacks the method.
  if (!receiver || !receiver->typeInfo().methods.count(method)) {
    Log::warningf("{}: \"{}\" has no operation \"{}\"", caller, object->path(), method);
    return false;
  }
  const TypeInfo& type = receiver->typeInfo();
  const bool takesArg = type.method(method)->takesArg;
  if (takesArg && !arg) {
    Log::warningf("{}: the operation \"{}\" on \"{}\" needs an argument", caller, method, object->path());
    return false;
  }
  // An argument offered to a method that takes none is dropped, not an error.
  if (!invokeMethod(*receiver, method, takesArg ? arg : nullptr)) {
    Log::warningf("{}: the operation \"{}\" on \"{}\" refused its argument", caller, method, object->path());
    return false;
  }
  return true;
}

void UiOperation::invokeAll(const std::vector<UiOperation>& ops, const MessageArg* arg, const std::string& caller) {
  // Copied: an operation may change the list it came from (a button rebinding itself).
  const std::vector<UiOperation> copy = ops;
  // Results are ignored, so one failing operation doesn't stop the rest.
  for (const UiOperation& op : copy) op.invoke(arg, caller);
}

void UiOperation::reflect(RecordBuilder<UiOperation>& t) {
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(component));
  t.field(AH_FIELD(method));
}

}  // namespace ah
