#include "engine/input/InputEvent.h"

#include <fmt/format.h>

#include <array>

namespace ah {

namespace {

using Type = InputEvent::Type;

constexpr std::array<std::string_view, 15> kTypeNames = {
    "keyDown",     "keyUp",       "mouseMove",  "mouseDown",        "mouseUp",
    "mouseWheel",  "touchBegan",  "touchMoved", "touchEnded",       "touchCancelled",
    "gamepadAxis", "gamepadDown", "gamepadUp",  "gamepadConnected", "gamepadDisconnected",
};

// Reads a number member; `required` ones report their absence.
bool number(const nlohmann::json& j, const char* name, float& out, bool required,
            std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) {
    if (required) error = fmt::format("{}: missing", name);
    return !required;
  }
  if (!it->is_number()) {
    error = fmt::format("{}: expected a number", name);
    return false;
  }
  out = it->get<float>();
  return true;
}

bool string(const nlohmann::json& j, const char* name, std::string& out, std::string& error) {
  auto it = j.find(name);
  if (it == j.end()) {
    error = fmt::format("{}: missing", name);
    return false;
  }
  if (!it->is_string()) {
    error = fmt::format("{}: expected a string", name);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

InputEvent InputEvent::keyDown(Key k) {
  InputEvent e;
  e.type = Type::KeyDown;
  e.key = k;
  return e;
}

InputEvent InputEvent::keyUp(Key k) {
  InputEvent e = keyDown(k);
  e.type = Type::KeyUp;
  return e;
}

InputEvent InputEvent::mouseMove(Vec2 position, Vec2 delta) {
  InputEvent e;
  e.type = Type::MouseMove;
  e.position = position;
  e.delta = delta;
  return e;
}

InputEvent InputEvent::mouseDown(int button) {
  InputEvent e;
  e.type = Type::MouseDown;
  e.button = button;
  return e;
}

InputEvent InputEvent::mouseUp(int button) {
  InputEvent e = mouseDown(button);
  e.type = Type::MouseUp;
  return e;
}

InputEvent InputEvent::mouseWheel(Vec2 scroll) {
  InputEvent e;
  e.type = Type::MouseWheel;
  e.delta = scroll;
  return e;
}

InputEvent InputEvent::touch(Type phase, int64_t id, Vec2 position) {
  InputEvent e;
  e.type = phase;
  e.touchId = id;
  e.position = position;
  return e;
}

InputEvent InputEvent::gamepadAxis(GamepadAxis a, float v) {
  InputEvent e;
  e.type = Type::GamepadAxis;
  e.axis = a;
  e.value = v;
  return e;
}

InputEvent InputEvent::gamepadDown(GamepadButton b) {
  InputEvent e;
  e.type = Type::GamepadDown;
  e.padButton = b;
  return e;
}

InputEvent InputEvent::gamepadUp(GamepadButton b) {
  InputEvent e = gamepadDown(b);
  e.type = Type::GamepadUp;
  return e;
}

nlohmann::json inputEventToJson(const InputEvent& e) {
  nlohmann::json j;
  j["type"] = kTypeNames[static_cast<size_t>(e.type)];
  switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp: j["key"] = keyName(e.key); break;
    case Type::MouseMove:
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      if (e.hasDelta) {
        j["dx"] = e.delta.x;
        j["dy"] = e.delta.y;
      }
      break;
    case Type::MouseDown:
    case Type::MouseUp: j["button"] = e.button; break;
    case Type::MouseWheel:
      j["dx"] = e.delta.x;
      j["dy"] = e.delta.y;
      break;
    case Type::TouchBegan:
    case Type::TouchMoved:
    case Type::TouchEnded:
    case Type::TouchCancelled:
      j["id"] = e.touchId;
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      break;
    case Type::GamepadAxis:
      j["axis"] = gamepadAxisName(e.axis);
      j["value"] = e.value;
      break;
    case Type::GamepadDown:
    case Type::GamepadUp: j["button"] = gamepadButtonName(e.padButton); break;
    case Type::GamepadConnected:
    case Type::GamepadDisconnected: break;
  }
  return j;
}

std::optional<InputEvent> inputEventFromJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return std::nullopt;
  }
  std::string typeName;
  if (!string(j, "type", typeName, error)) return std::nullopt;
  InputEvent e;
  bool known = false;
  for (size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == typeName) {
      e.type = static_cast<Type>(i);
      known = true;
    }
  }
  if (!known) {
    error = fmt::format("type: unknown event type \"{}\"", typeName);
    return std::nullopt;
  }
  std::string name;
  switch (e.type) {
    case Type::KeyDown:
    case Type::KeyUp: {
      if (!string(j, "key", name, error)) return std::nullopt;
      auto k = keyFromName(name);
      if (!k) {
        error = fmt::format("key: unknown key \"{}\"", name);
        return std::nullopt;
      }
      e.key = *k;
      break;
    }
    case Type::MouseMove: {
      if (!number(j, "x", e.position.x, true, error) || !number(j, "y", e.position.y, true, error))
        return std::nullopt;
      // Without dx/dy the input system takes the step from the last position.
      e.hasDelta = j.contains("dx") || j.contains("dy");
      if (e.hasDelta) {
        if (!number(j, "dx", e.delta.x, false, error) || !number(j, "dy", e.delta.y, false, error))
          return std::nullopt;
      }
      break;
    }
    case Type::MouseDown:
    case Type::MouseUp: {
      float b = 0;
      if (!number(j, "button", b, true, error)) return std::nullopt;
      if (b != 0 && b != 1 && b != 2) {
        error = fmt::format("button: mouse buttons are 0, 1 and 2, not {}", b);
        return std::nullopt;
      }
      e.button = static_cast<int>(b);
      break;
    }
    case Type::MouseWheel:
      if (!number(j, "dx", e.delta.x, false, error) || !number(j, "dy", e.delta.y, false, error))
        return std::nullopt;
      break;
    case Type::TouchBegan:
    case Type::TouchMoved:
    case Type::TouchEnded:
    case Type::TouchCancelled: {
      auto id = j.find("id");
      if (id == j.end() || !id->is_number_integer()) {
        error = "id: expected an integer touch id";
        return std::nullopt;
      }
      e.touchId = id->get<int64_t>();
      if (!number(j, "x", e.position.x, true, error) || !number(j, "y", e.position.y, true, error))
        return std::nullopt;
      break;
    }
    case Type::GamepadAxis: {
      if (!string(j, "axis", name, error)) return std::nullopt;
      auto a = gamepadAxisFromName(name);
      if (!a) {
        error = fmt::format("axis: unknown gamepad axis \"{}\"", name);
        return std::nullopt;
      }
      e.axis = *a;
      if (!number(j, "value", e.value, true, error)) return std::nullopt;
      break;
    }
    case Type::GamepadDown:
    case Type::GamepadUp: {
      if (!string(j, "button", name, error)) return std::nullopt;
      auto b = gamepadButtonFromName(name);
      if (!b) {
        error = fmt::format("button: unknown gamepad button \"{}\"", name);
        return std::nullopt;
      }
      e.padButton = *b;
      break;
    }
    case Type::GamepadConnected:
    case Type::GamepadDisconnected: break;
  }
  return e;
}

}  // namespace ah
