/*
 * Builds input events and converts them to and from JSON. The kKinds table gives each event type
 * its name and up to two fields; writing looks the row up by type, reading finds it by name and
 * takes the row's index as the type. writeField and readField then handle one field at a time, so
 * a new field needs a case in both. Reading stops at the first bad member and leaves its message
 * in the error string.
 */
#include "engine/input/InputEvent.h"

#include <fmt/format.h>

#include <array>

#include "engine/core/JsonLimits.h"

namespace ah {

namespace {

using Type = InputEvent::Type;

// The members an event kind carries in its JSON form. One table of them per kind drives both
// the writer and the reader, so the two cannot drift apart.
enum class Field : unsigned char {
  // Must stay first: a row that lists fewer than two fields has the rest filled with zero, which
  // has to mean "nothing here".
  None,
  Key,          // "key"
  MouseButton,  // "button": 0, 1 or 2
  TouchId,      // "id"
  Position,     // "x", "y"
  Step,         // "dx", "dy", both optional; with neither the step comes from the last position
  Scroll,       // "dx", "dy", each defaulting to 0
  Axis,         // "axis"
  Value,        // "value"
  PadButton,    // "button": a gamepad button name
};

// One row of the table: the JSON type name and the fields, read and written in this order.
struct Kind {
  std::string_view name;
  std::array<Field, 2> fields;
};

// In the order of InputEvent::Type.
constexpr std::array<Kind, 15> kKinds = {{
    {"keyDown", {Field::Key}},
    {"keyUp", {Field::Key}},
    {"mouseMove", {Field::Position, Field::Step}},
    {"mouseDown", {Field::MouseButton}},
    {"mouseUp", {Field::MouseButton}},
    {"mouseWheel", {Field::Scroll}},
    {"touchBegan", {Field::TouchId, Field::Position}},
    {"touchMoved", {Field::TouchId, Field::Position}},
    {"touchEnded", {Field::TouchId, Field::Position}},
    {"touchCancelled", {Field::TouchId, Field::Position}},
    {"gamepadAxis", {Field::Axis, Field::Value}},
    {"gamepadDown", {Field::PadButton}},
    {"gamepadUp", {Field::PadButton}},
    {"gamepadConnected", {}},
    {"gamepadDisconnected", {}},
}};
// Checks the count alone, and relies on GamepadDisconnected being the last type. Two swapped rows
// would still compile and give events each other's names.
static_assert(kKinds.size() == static_cast<size_t>(Type::GamepadDisconnected) + 1);

// Reads a number member; `required` ones report their absence.
bool number(const nlohmann::json& j, const char* name, float& out, bool required,
            std::string& error) {
  // An absent optional member counts as success and leaves `out` as it was, so the event's default
  // stands.
  auto it = j.find(name);
  if (it == j.end()) {
    if (required) error = fmt::format("{}: missing", name);
    return !required;
  }
  if (!it->is_number()) {
    error = fmt::format("{}: expected a number", name);
    return false;
  }
  // The message prints the value as a double, since it is one that a float cannot hold.
  if (!jsonToFloat(*it, out)) {
    error = fmt::format("{}: {} is beyond the range of a float", name, it->get<double>());
    return false;
  }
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

// Reads a string member and looks it up by name: keys, gamepad axes and buttons.
template <typename T, typename FromName>
bool named(const nlohmann::json& j, const char* member, const char* what, FromName fromName, T& out,
           std::string& error) {
  // `out` is written on success alone; a name that is not known is quoted in the error.
  std::string name;
  if (!string(j, member, name, error)) return false;
  std::optional<T> found = fromName(name);
  if (!found) {
    error = fmt::format("{}: unknown {} \"{}\"", member, what, name);
    return false;
  }
  out = *found;
  return true;
}

// Stops at the first member that fails, so the error names that one. By then x may already be
// stored, which does no harm because the caller drops the whole event.
bool pair(const nlohmann::json& j, const char* x, const char* y, Vec2& out, bool required,
          std::string& error) {
  return number(j, x, out.x, required, error) && number(j, y, out.y, required, error);
}

void writeField(Field f, const InputEvent& e, nlohmann::json& j) {
  switch (f) {
    case Field::None: break;
    case Field::Key: j["key"] = keyName(e.key); break;
    case Field::MouseButton: j["button"] = e.button; break;
    case Field::TouchId: j["id"] = e.touchId; break;
    case Field::Position:
      j["x"] = e.position.x;
      j["y"] = e.position.y;
      break;
    case Field::Step:
      // Writing no step at all makes the event read back with hasDelta false, so it survives the
      // round trip. Otherwise the step is written just as a scroll is.
      if (!e.hasDelta) break;
      [[fallthrough]];
    case Field::Scroll:
      j["dx"] = e.delta.x;
      j["dy"] = e.delta.y;
      break;
    case Field::Axis: j["axis"] = gamepadAxisName(e.axis); break;
    case Field::Value: j["value"] = e.value; break;
    case Field::PadButton: j["button"] = gamepadButtonName(e.padButton); break;
  }
}

bool readField(Field f, const nlohmann::json& j, InputEvent& e, std::string& error) {
  switch (f) {
    case Field::None: return true;
    case Field::Key: return named(j, "key", "key", keyFromName, e.key, error);
    case Field::MouseButton: {
      float b = 0;
      if (!number(j, "button", b, true, error)) return false;
      // Compared as a float before the cast, so 1.0 passes as button 1 while 1.5 is refused
      // instead of being cut down to 1.
      if (b != 0 && b != 1 && b != 2) {
        error = fmt::format("button: mouse buttons are 0, 1 and 2, not {}", b);
        return false;
      }
      e.button = static_cast<int>(b);
      return true;
    }
    case Field::TouchId: {
      auto id = j.find("id");
      // Ids are read as integers and not through number(): a float cannot tell 16777217 from
      // 16777216, and two fingers could then share an id.
      if (id == j.end() || !id->is_number_integer()) {
        error = "id: expected an integer touch id";
        return false;
      }
      e.touchId = id->get<int64_t>();
      return true;
    }
    case Field::Position: return pair(j, "x", "y", e.position, true, error);
    case Field::Step:
      // One of the two is enough: {"dx": 3} gives the step (3, 0). With neither, InputSystem works
      // the step out from its last mouse position.
      e.hasDelta = j.contains("dx") || j.contains("dy");
      return !e.hasDelta || pair(j, "dx", "dy", e.delta, false, error);
    case Field::Scroll: return pair(j, "dx", "dy", e.delta, false, error);
    case Field::Axis: return named(j, "axis", "gamepad axis", gamepadAxisFromName, e.axis, error);
    case Field::Value: return number(j, "value", e.value, true, error);
    case Field::PadButton:
      return named(j, "button", "gamepad button", gamepadButtonFromName, e.padButton, error);
  }
  return true;
}

}  // namespace

// Like the makers below, sets the members its type uses and leaves the others at their defaults,
// so two events made alike compare equal.
InputEvent InputEvent::keyDown(Key k) {
  return {.type = Type::KeyDown, .key = k};
}

InputEvent InputEvent::keyUp(Key k) {
  return {.type = Type::KeyUp, .key = k};
}

// hasDelta keeps its default of true, so a zero delta here means no motion and is not replaced by
// a step worked out from positions.
InputEvent InputEvent::mouseMove(Vec2 position, Vec2 delta) {
  return {.type = Type::MouseMove, .position = position, .delta = delta};
}

InputEvent InputEvent::mouseDown(int button) {
  return {.type = Type::MouseDown, .button = button};
}

InputEvent InputEvent::mouseUp(int button) {
  return {.type = Type::MouseUp, .button = button};
}

InputEvent InputEvent::mouseWheel(Vec2 scroll) {
  return {.type = Type::MouseWheel, .delta = scroll};
}

// `phase` becomes the event's type unchecked, so pass one of the four Touch types.
InputEvent InputEvent::touch(Type phase, int64_t id, Vec2 position) {
  return {.type = phase, .touchId = id, .position = position};
}

InputEvent InputEvent::gamepadAxis(GamepadAxis a, float v) {
  return {.type = Type::GamepadAxis, .axis = a, .value = v};
}

InputEvent InputEvent::gamepadDown(GamepadButton b) {
  return {.type = Type::GamepadDown, .padButton = b};
}

InputEvent InputEvent::gamepadUp(GamepadButton b) {
  return {.type = Type::GamepadUp, .padButton = b};
}

// The type indexes the table directly and must be a real enumerator. Unused field slots write
// nothing.
nlohmann::json inputEventToJson(const InputEvent& e) {
  const Kind& kind = kKinds[static_cast<size_t>(e.type)];
  nlohmann::json j;
  j["type"] = kind.name;
  for (Field f : kind.fields) writeField(f, e, j);
  return j;
}

// Members that the event's kind does not list are ignored, so extra notes in a script do no harm.
std::optional<InputEvent> inputEventFromJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "expected an object";
    return std::nullopt;
  }
  std::string typeName;
  if (!string(j, "type", typeName, error)) return std::nullopt;
  for (size_t i = 0; i < kKinds.size(); ++i) {
    if (kKinds[i].name != typeName) continue;
    // The row's index is the type, which is why the table must follow the enum's order.
    InputEvent e{.type = static_cast<Type>(i)};
    for (Field f : kKinds[i].fields) {
      if (!readField(f, j, e, error)) return std::nullopt;
    }
    return e;
  }
  error = fmt::format("type: unknown event type \"{}\"", typeName);
  return std::nullopt;
}

}  // namespace ah
