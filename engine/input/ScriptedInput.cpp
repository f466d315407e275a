/*
 * Reads an input script or recording from JSON into a ScriptedInput and writes one back out.
 * Loading runs from file to text to JSON tree to script, and a problem at any of those stages ends
 * in one helper that logs it and yields an empty optional, so a caller never gets a half-filled
 * script. Events are grouped by frame in a sorted map, while the run's details are optional extras
 * checked after the events. The writer leaves out unset values, because the reader takes a missing
 * key as unknown but refuses some of the empty ones.
 */
#include "engine/input/ScriptedInput.h"

#include <fmt/format.h>

#include <climits>
#include <fstream>
#include <variant>
#include <sstream>

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace ah {

namespace {

// Returning nullopt_t lets a caller report and leave in one statement, whatever optional it
// returns. The error string is written only here, so it keeps its old content when loading
// succeeds.
std::nullopt_t fail(std::string_view source, const std::string& what, std::string* error) {
  const std::string message = fmt::format("input script {}: {}", source, what);
  Log::error(message);
  if (error) *error = message;
  return std::nullopt;
}

std::string hex(uint64_t v) { return fmt::format("{:016x}", v); }

// Reads back what hex writes: exactly 16 lower-case digits, so capitals and shortened forms are
// refused. Sixteen digits of four bits fill the 64-bit result without losing any. On failure out
// may hold a partial value.
bool fromHex(const nlohmann::json& j, uint64_t& out) {
  if (!j.is_string()) return false;
  const std::string& s = j.get_ref<const std::string&>();
  if (s.size() != 16) return false;
  out = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else return false;
    // Each digit moves the earlier ones up four bits: "1f" at the end of a string of zeros gives
    // 1, then 1 * 16 + 15 = 31.
    out = out << 4 | static_cast<uint64_t>(d);
  }
  return true;
}

// The seed, frame count, step and state hashes of a recording; "" when sound, else the error.
std::string readRunRecord(const nlohmann::json& j, ScriptedInput& script) {
  // An absent key leaves the script's default alone. Values are set as they pass, so an error
  // further down leaves the script partly filled, and fromJson then drops it.
  if (auto scene = j.find("scene"); scene != j.end()) {
    if (!scene->is_string() || scene->get_ref<const std::string&>().empty()) return "scene: expected a scene name";
    script.setScene(scene->get<std::string>());
  }
  if (auto seed = j.find("seed"); seed != j.end()) {
    // The parser gives only whole numbers without a minus sign the unsigned type, so -1 and 1.0
    // are both refused here.
    if (!seed->is_number_unsigned()) return "seed: expected a whole number from 0";
    script.setSeed(seed->get<uint64_t>());
  }
  if (auto frames = j.find("frames"); frames != j.end()) {
    if (!frames->is_number_unsigned()) return "frames: expected a whole number from 0";
    script.setFrames(frames->get<uint64_t>());
  }
  if (auto step = j.find("frameTime"); step != j.end()) {
    // Written as not-above-zero rather than at-or-below-zero so that a NaN in a tree built by code
    // fails too. Exactly 1 passes.
    if (!step->is_number() || !(step->get<double>() > 0) || step->get<double>() > 1)
      return "frameTime: expected seconds above 0, at most 1";
    script.setFrameTime(step->get<float>());
  }
  if (auto every = j.find("hashEvery"); every != j.end()) {
    // Zero is refused because hashEvery_ uses it for "not set". The upper bound keeps the value
    // within the uint32_t it is stored in.
    if (!every->is_number_unsigned() || every->get<uint64_t>() == 0 || every->get<uint64_t>() > 1000000)
      return "hashEvery: expected a frame count from 1";
    script.setHashEvery(every->get<uint32_t>());
  }
  if (auto store = j.find("store"); store != j.end()) {
    if (!store->is_object()) return "store: expected an object of keys and values";
    ScriptedInput::StoreContents contents;
    for (const auto& [key, value] : store->items()) {
      // The way a number is written picks its stored type: 3 becomes an int32_t and 3.0 a float.
      // Booleans, nulls, lists and objects are refused.
      if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN && value.get<int64_t>() <= INT32_MAX)
        contents.emplace_back(key, value.get<int32_t>());
      else if (value.is_number_float())
        contents.emplace_back(key, value.get<float>());
      else if (value.is_string())
        contents.emplace_back(key, value.get<std::string>());
      else
        return "store." + key + ": expected a 32-bit whole number, a number with a point or a string";
    }
    script.setStoreAtStart(std::move(contents));
  }
  auto hashes = j.find("hashes");
  if (hashes == j.end()) return "";
  if (!hashes->is_array()) return "hashes: expected a list";
  // Starting from 0 and asking for more each time makes the first frame at least 1 and the rest
  // strictly rising, so 60 followed by 60 is an error.
  uint64_t last = 0;
  for (size_t i = 0; i < hashes->size(); ++i) {
    const nlohmann::json& item = (*hashes)[i];
    const std::string path = fmt::format("hashes[{}]", i);
    if (!item.is_object()) return path + ": expected an object";
    auto frame = item.find("frame");
    if (frame == item.end() || !frame->is_number_unsigned() || frame->get<uint64_t>() <= last)
      return path + ".frame: expected a frame number after the previous one";
    last = frame->get<uint64_t>();
    WorldStateHash h;
    // Pairs each JSON name with the member it fills; a check lacking any one of the three hashes
    // is refused.
    for (auto [name, field] : {std::pair{"transforms", &h.transforms}, std::pair{"store", &h.store},
                               std::pair{"flags", &h.flags}}) {
      auto v = item.find(name);
      if (v == item.end() || !fromHex(*v, *field)) return path + "." + name + ": expected 16 hex digits";
    }
    script.addCheck(last, h);
  }
  return "";
}

}  // namespace

std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, std::string_view source,
                                                  std::string* error) {
  // Looks at the raw text before a tree is built from it, so too much nesting is turned down
  // without parsing.
  if (auto at = jsonTooDeepAt(text))
    return fail(source, fmt::format("nested deeper than {} levels at byte {}", kMaxJsonDepth, *at), error);
  nlohmann::json j;
  // The parse_error handler has to come first, since the first matching one wins and the general
  // handler would take its errors and lose the byte position.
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
  // Frames may repeat and come in any order, unlike those of the hashes: add appends to the
  // frame's own list, which keeps the listed order within a frame.
  for (size_t i = 0; i < events->size(); ++i) {
    const nlohmann::json& item = (*events)[i];
    const std::string path = fmt::format("events[{}]", i);
    if (!item.is_object()) return fail(source, path + ": expected an object", error);
    auto frame = item.find("frame");
    if (frame == item.end()) return fail(source, path + ".frame: missing", error);
    if (!frame->is_number_integer() || frame->get<int64_t>() < 1)
      return fail(source, path + ".frame: expected a frame number from 1", error);
    // On failure this holds the rest of the path and the message, which is joined on after the
    // event's index.
    std::string why;
    auto e = inputEventFromJson(item, why);
    if (!e) return fail(source, path + "." + why, error);
    script.add(frame->get<uint64_t>(), *e);
  }
  if (std::string why = readRunRecord(j, script); !why.empty()) return fail(source, why, error);
  return script;
}

std::optional<ScriptedInput> ScriptedInput::loadFile(const std::filesystem::path& file,
                                                     std::string* error) {
  // A folder opens as a stream on Linux and then reads as nothing.
  std::error_code ec;
  // With an error code the test does not throw; a path that does not exist counts as no folder and
  // fails at the open below.
  if (std::filesystem::is_directory(file, ec)) return fail(file.string(), "is a folder, not a file", error);
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file.string(), "cannot be opened", error);
  std::stringstream text;
  text << in.rdbuf();
  return parse(text.str(), file.string(), error);
}

const std::vector<InputEvent>& ScriptedInput::eventsAt(uint64_t frame) const {
  // Shared by frames without events, so the returned reference stays valid after the call.
  static const std::vector<InputEvent> kNone;
  auto it = frames_.find(frame);
  return it == frames_.end() ? kNone : it->second;
}

size_t ScriptedInput::eventCount() const {
  size_t n = 0;
  for (const auto& [frame, list] : frames_) n += list.size();
  return n;
}

// Zero or empty means unknown for the scene, frame count and hash interval, so those are left out.
// The seed is an optional, which lets a seed of 0 be written.
nlohmann::json ScriptedInput::toJson() const {
  nlohmann::json j = nlohmann::json::object();
  if (screen_) j["screen"] = {screen_->x, screen_->y};
  if (!scene_.empty()) j["scene"] = scene_;
  if (seed_) j["seed"] = *seed_;
  if (frames_run_) j["frames"] = frames_run_;
  if (frameTime_) j["frameTime"] = *frameTime_;
  if (hashEvery_) j["hashEvery"] = hashEvery_;
  if (store_) {
    // Made an object up front so that an empty store is written as {} and not null, which the
    // reader would refuse.
    nlohmann::json store = nlohmann::json::object();
    // Not a structured binding: clang 14 cannot capture one in the lambda.
    for (const auto& entry : *store_) {
      const std::string& key = entry.first;
      std::visit([&](const auto& v) { store[key] = v; }, entry.second);
    }
    j["store"] = std::move(store);
  }
  if (!checks_.empty()) {
    nlohmann::json hashes = nlohmann::json::array();
    // Checks go out in the order they were added, so addCheck has to be called with rising frames
    // for the recording to load again.
    for (const StateCheck& c : checks_)
      hashes.push_back({{"frame", c.frame},
                        {"transforms", hex(c.hash.transforms)},
                        {"store", hex(c.hash.store)},
                        {"flags", hex(c.hash.flags)}});
    j["hashes"] = std::move(hashes);
  }
  // Stays an empty list when there are no events, since fromJson insists on the key.
  nlohmann::json list = nlohmann::json::array();
  // The map walks its frames in ascending order, whatever order they were added in.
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
  // A file that did not open skips the writing and reaches the same error report below.
  if (out) {
    out << "{";
    if (j.contains("screen")) out << "\"screen\": " << j["screen"].dump() << ",\n ";
    // Each entry can end with a comma because "events" always follows as the last key.
    for (const char* key : {"scene", "seed", "frames", "frameTime", "hashEvery", "store"})
      if (j.contains(key)) out << "\"" << key << "\": " << j[key].dump() << ",\n ";
    if (j.contains("hashes")) {
      const auto& hashes = j["hashes"];
      out << "\"hashes\": [";
      for (size_t i = 0; i < hashes.size(); ++i) out << (i ? ",\n  " : "\n  ") << hashes[i].dump();
      out << "\n ],\n ";
    }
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
