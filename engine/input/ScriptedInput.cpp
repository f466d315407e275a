#include "engine/input/ScriptedInput.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace ah {

namespace {

std::nullopt_t fail(std::string_view source, const std::string& what, std::string* error) {
  const std::string message = fmt::format("input script {}: {}", source, what);
  Log::error(message);
  if (error) *error = message;
  return std::nullopt;
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, std::string_view source,
                                                  std::string* error) {
  if (auto at = jsonTooDeepAt(text))
    return fail(source, fmt::format("nested deeper than {} levels at byte {}", kMaxJsonDepth, *at), error);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(source, fmt::format("not valid JSON (byte {}): {}", e.byte, e.what()), error);
  } catch (const nlohmann::json::exception& e) {
    // A number too large for a double ends the parse with out_of_range, not parse_error.
    return fail(source, fmt::format("not valid JSON: {}", e.what()), error);
  }
  return fromJson(j, source, error);
}

std::optional<ScriptedInput> ScriptedInput::fromJson(const nlohmann::json& j,
                                                     std::string_view source, std::string* error) {
  if (!j.is_object()) return fail(source, "expected an object with an \"events\" list", error);
  ScriptedInput script;
  if (auto screen = j.find("screen"); screen != j.end()) {
    float w = 0, h = 0;
    if (!screen->is_array() || screen->size() != 2 || !jsonToFloat((*screen)[0], w) ||
        !jsonToFloat((*screen)[1], h) || w <= 0 || h <= 0)
      return fail(source, "screen: expected [width, height] in pixels", error);
    script.screen_ = Vec2(w, h);
  }
  auto events = j.find("events");
  if (events == j.end()) return fail(source, "events: missing", error);
  if (!events->is_array()) return fail(source, "events: expected a list", error);
  for (size_t i = 0; i < events->size(); ++i) {
    const nlohmann::json& item = (*events)[i];
    const std::string path = fmt::format("events[{}]", i);
    if (!item.is_object()) return fail(source, path + ": expected an object", error);
    auto frame = item.find("frame");
    if (frame == item.end()) return fail(source, path + ".frame: missing", error);
    if (!frame->is_number_integer() || frame->get<int64_t>() < 1)
      return fail(source, path + ".frame: expected a frame number from 1", error);
    std::string why;
    auto e = inputEventFromJson(item, why);
    if (!e) return fail(source, path + "." + why, error);
    script.add(frame->get<uint64_t>(), *e);
  }
  return script;
}

std::optional<ScriptedInput> ScriptedInput::loadFile(const std::filesystem::path& file,
                                                     std::string* error) {
  // A folder opens as a stream on Linux and then reads as nothing.
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return fail(file.string(), "is a folder, not a file", error);
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file.string(), "cannot be opened", error);
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string(), error);
}

const std::vector<InputEvent>& ScriptedInput::eventsAt(uint64_t frame) const {
  static const std::vector<InputEvent> kNone;
  auto it = frames_.find(frame);
  return it == frames_.end() ? kNone : it->second;
}

size_t ScriptedInput::eventCount() const {
  size_t n = 0;
  for (const auto& [frame, list] : frames_) n += list.size();
  return n;
}

nlohmann::json ScriptedInput::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  if (screen_) j["screen"] = {screen_->x, screen_->y};
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [frame, events] : frames_) {
    for (const InputEvent& e : events) {
      nlohmann::json item = {{"frame", frame}};
      item.update(inputEventToJson(e));
      list.push_back(std::move(item));
    }
  }
  j["events"] = std::move(list);
  return j;
}

bool ScriptedInput::save(const std::filesystem::path& file) const {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // One event a line keeps recordings readable and diffable.
  const nlohmann::json j = toJson();
  if (out) {
    out << "{";
    if (j.contains("screen")) out << "\"screen\": " << j["screen"].dump() << ",\n ";
    out << "\"events\": [";
    const auto& list = j["events"];
    for (size_t i = 0; i < list.size(); ++i) out << (i ? ",\n  " : "\n  ") << list[i].dump();
    out << (list.empty() ? "]}\n" : "\n]}\n");
  }
  if (!out) {
    Log::errorf("input recording {}: cannot be written", file.string());
    return false;
  }
  return true;
}

}  // namespace ah
