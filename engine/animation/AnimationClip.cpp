#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Content.h"
#include "engine/core/JsonAssetCache.h"

namespace ah {

using Json = nlohmann::json;

namespace {

struct PropertyName {
  const char* text;
  AnimatedProperty property;
};
constexpr PropertyName kProperties[] = {
    {"localPosition.x", AnimatedProperty::PositionX},
    {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ},
    {"localEulerAngles.x", AnimatedProperty::EulerX},
    {"localEulerAngles.y", AnimatedProperty::EulerY},
    {"localEulerAngles.z", AnimatedProperty::EulerZ},
    {"localScale.x", AnimatedProperty::ScaleX},
    {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ},
    {"localRotation", AnimatedProperty::Rotation},
    {"active", AnimatedProperty::Active},
};

std::string typeOf(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a number";
  }
}

// Reads one clip file; the first fault ends the read with "file: /json/path: reason".
class ClipReader {
 public:
  ClipReader(std::string_view file, AnimationClip& clip) : file_(file), clip_(clip) {}

  bool read(const Json& j) {
    if (!j.is_object()) return fail("", "expected an object, got " + typeOf(j));
    for (const auto& [key, v] : j.items()) {
      if (key != "length" && key != "frameRate" && key != "wrapMode" && key != "curves" &&
          key != "name" && key != "events") {
        return fail("/" + key, "unknown field");
      }
    }
    if (j.contains("frameRate")) {
      if (!number(j["frameRate"], "/frameRate", fps_)) return false;
      if (fps_ <= 0) return fail("/frameRate", "must be above 0");
      clip_.setFrameRate(fps_);
    }
    if (j.contains("wrapMode")) {
      const Json& w = j["wrapMode"];
      const auto names = enumNames(WrapMode{});
      auto it =
          w.is_string() ? std::find(names.begin(), names.end(), w.get<std::string>()) : names.end();
      if (it == names.end()) {
        return fail("/wrapMode", "expected one of Default, Once, Loop, PingPong, ClampForever");
      }
      clip_.setWrapMode(static_cast<WrapMode>(it - names.begin()));
    }
    if (!j.contains("curves")) return fail("/curves", "missing");
    const Json& curves = j["curves"];
    if (!curves.is_array()) return fail("/curves", "expected an array, got " + typeOf(curves));
    for (size_t i = 0; i < curves.size(); ++i) {
      if (!readCurve(curves[i], "/curves/" + std::to_string(i))) return false;
    }
    if (j.contains("events")) {
      const Json& events = j["events"];
      if (!events.is_array()) return fail("/events", "expected an array, got " + typeOf(events));
      for (size_t i = 0; i < events.size(); ++i) {
        if (!readEvent(events[i], "/events/" + std::to_string(i))) return false;
      }
    }
    if (j.contains("length")) {
      float len = 0;
      if (!number(j["length"], "/length", len)) return false;
      if (len < 0) return fail("/length", "must not be negative");
      clip_.setLength(len);
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& path, const std::string& message) {
    error_ = std::string(file_) + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
  }

  bool number(const Json& v, const std::string& path, float& out) {
    if (!v.is_number()) return fail(path, "expected a number, got " + typeOf(v));
    out = v.get<float>();
    if (!std::isfinite(out)) return fail(path, "not a finite number");
    return true;
  }

  bool readEvent(const Json& e, const std::string& path) {
    if (!e.is_object()) return fail(path, "expected an object, got " + typeOf(e));
    AnimationEvent ev;
    for (const auto& [key, v] : e.items()) {
      if (key != "time" && key != "frame" && key != "function" && key != "arg") {
        return fail(path + "/" + key, "unknown field");
      }
    }
    if (e.contains("frame")) {
      if (fps_ <= 0) return fail(path + "/frame", "frame given but the clip has no frameRate");
      if (!number(e["frame"], path + "/frame", ev.time)) return false;
      ev.time /= fps_;
    } else {
      if (!e.contains("time")) return fail(path + "/time", "missing");
      if (!number(e["time"], path + "/time", ev.time)) return false;
    }
    if (ev.time < 0) return fail(path + "/time", "must not be negative");
    if (!e.contains("function") || !e["function"].is_string() ||
        e["function"].get<std::string>().empty()) {
      return fail(path + "/function", "expected the name of a message");
    }
    ev.function = e["function"].get<std::string>();
    if (e.contains("arg")) {
      const Json& a = e["arg"];
      if (a.is_boolean())
        ev.arg = MessageArg(a.get<bool>());
      else if (a.is_number_integer())
        ev.arg = MessageArg(a.get<int>());
      else if (a.is_number())
        ev.arg = MessageArg(a.get<float>());
      else if (a.is_string())
        ev.arg = MessageArg(a.get<std::string>());
      else
        return fail(path + "/arg", "expected a boolean, number or string");
    }
    clip_.addEvent(std::move(ev));
    return true;
  }

  bool readCurve(const Json& c, const std::string& path) {
    if (!c.is_object()) return fail(path, "expected an object, got " + typeOf(c));
    for (const auto& [key, v] : c.items()) {
      if (key != "path" && key != "property" && key != "interpolation" && key != "keys") {
        return fail(path + "/" + key, "unknown field");
      }
    }
    std::string target;
    if (c.contains("path")) {
      if (!c["path"].is_string()) return fail(path + "/path", "expected a string");
      target = c["path"].get<std::string>();
    }
    if (!c.contains("property")) return fail(path + "/property", "missing");
    if (!c["property"].is_string()) return fail(path + "/property", "expected a string");
    AnimatedProperty property;
    const std::string propertyText = c["property"].get<std::string>();
    if (!AnimationClip::parseProperty(propertyText, property)) {
      return fail(path + "/property", "unknown property \"" + propertyText + "\"");
    }
    Interpolation mode = Interpolation::Smooth;
    if (c.contains("interpolation")) {
      const Json& m = c["interpolation"];
      const std::string s = m.is_string() ? m.get<std::string>() : "";
      if (s == "smooth")
        mode = Interpolation::Smooth;
      else if (s == "linear")
        mode = Interpolation::Linear;
      else if (s == "step")
        mode = Interpolation::Step;
      else
        return fail(path + "/interpolation", "expected smooth, linear or step");
    }
    if (property == AnimatedProperty::Active) mode = Interpolation::Step;
    if (!c.contains("keys")) return fail(path + "/keys", "missing");
    const Json& keys = c["keys"];
    if (!keys.is_array() || keys.empty()) return fail(path + "/keys", "expected a list of keys");

    std::vector<Keyframe> floats;
    std::vector<RotationKey> rotations;
    float previous = -INFINITY;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string kp = path + "/keys/" + std::to_string(i);
      const Json& k = keys[i];
      float time = 0;
      const Json* value = nullptr;
      const Json* inT = nullptr;
      const Json* outT = nullptr;
      std::string timePath = kp + "/0";
      if (k.is_array()) {
        if (k.size() < 2 || k.size() > 4 || k.size() == 3) {
          return fail(kp, "expected [time, value] or [time, value, inTangent, outTangent]");
        }
        if (!number(k[0], kp + "/0", time)) return false;
        value = &k[1];
        if (k.size() == 4) {
          inT = &k[2];
          outT = &k[3];
        }
      } else if (k.is_object()) {
        for (const auto& [key, v] : k.items()) {
          if (key != "time" && key != "frame" && key != "value" && key != "inTangent" &&
              key != "outTangent") {
            return fail(kp + "/" + key, "unknown field");
          }
        }
        if (k.contains("frame")) {
          if (fps_ <= 0) return fail(kp + "/frame", "frame given but the clip has no frameRate");
          float frame = 0;
          if (!number(k["frame"], kp + "/frame", frame)) return false;
          time = frame / fps_;
          timePath = kp + "/frame";
        } else {
          if (!k.contains("time")) return fail(kp + "/time", "missing");
          if (!number(k["time"], kp + "/time", time)) return false;
          timePath = kp + "/time";
        }
        if (!k.contains("value")) return fail(kp + "/value", "missing");
        value = &k["value"];
        if (k.contains("inTangent")) inT = &k["inTangent"];
        if (k.contains("outTangent")) outT = &k["outTangent"];
      } else {
        return fail(kp, "expected a key, got " + typeOf(k));
      }
      if (time < 0) return fail(timePath, "key times must not be negative");
      if (time < previous) return fail(timePath, "key times must not go backwards");
      previous = time;

      const std::string vp = k.is_array() ? kp + "/1" : kp + "/value";
      if (property == AnimatedProperty::Rotation) {
        if (inT || outT) return fail(kp, "rotation keys take no tangents");
        if (!value->is_array() || value->size() != 4) {
          return fail(vp, "expected a quaternion [x, y, z, w]");
        }
        float q[4];
        for (size_t n = 0; n < 4; ++n) {
          if (!number((*value)[n], vp + "/" + std::to_string(n), q[n])) return false;
        }
        const Quat rot(q[3], q[0], q[1], q[2]);
        if (glm::length(rot) < 1e-6f) return fail(vp, "a zero quaternion is not a rotation");
        rotations.push_back({time, rot});
      } else {
        Keyframe key;
        key.time = time;
        if (value->is_boolean()) {
          if (property != AnimatedProperty::Active) return fail(vp, "expected a number");
          key.value = value->get<bool>() ? 1.0f : 0.0f;
        } else if (!number(*value, vp, key.value)) {
          return false;
        }
        if (inT && !number(*inT, k.is_array() ? kp + "/2" : kp + "/inTangent", key.inTangent)) {
          return false;
        }
        if (outT && !number(*outT, k.is_array() ? kp + "/3" : kp + "/outTangent", key.outTangent)) {
          return false;
        }
        floats.push_back(key);
      }
    }
    if (property == AnimatedProperty::Rotation) {
      clip_.addRotationCurve(target, RotationCurve(std::move(rotations), mode));
    } else {
      clip_.addCurve(target, property, AnimationCurve(std::move(floats), mode));
    }
    return true;
  }

  std::string_view file_;
  AnimationClip& clip_;
  float fps_ = 0;
  std::string error_;
};

std::map<std::string, std::shared_ptr<AnimationClip>>& cache() {
  static std::map<std::string, std::shared_ptr<AnimationClip>> c;
  return c;
}

}  // namespace

AnimationClip::AnimationClip(std::string name) : name_(name), assetName_(std::move(name)) {}

bool AnimationClip::parseProperty(std::string_view text, AnimatedProperty& out) {
  for (const PropertyName& p : kProperties) {
    if (text == p.text) {
      out = p.property;
      return true;
    }
  }
  return false;
}

float AnimationClip::length() const {
  return length_ >= 0 ? length_ : curvesEnd_;
}
void AnimationClip::setLength(float seconds) {
  length_ = std::max(0.0f, seconds);
}

ClipTrack& AnimationClip::trackFor(const std::string& path, TrackKind kind) {
  for (ClipTrack& t : tracks_) {
    if (t.kind == kind && t.path == path) return t;
  }
  ClipTrack t;
  t.path = path;
  t.kind = kind;
  tracks_.push_back(std::move(t));
  return tracks_.back();
}

void AnimationClip::addCurve(const std::string& path, AnimatedProperty property,
                             AnimationCurve curve) {
  if (property == AnimatedProperty::Rotation) return;
  int axis = 0;
  TrackKind kind = TrackKind::Active;
  switch (property) {
    case AnimatedProperty::PositionX:
    case AnimatedProperty::PositionY:
    case AnimatedProperty::PositionZ:
      kind = TrackKind::Position;
      axis = static_cast<int>(property) - static_cast<int>(AnimatedProperty::PositionX);
      break;
    case AnimatedProperty::EulerX:
    case AnimatedProperty::EulerY:
    case AnimatedProperty::EulerZ:
      kind = TrackKind::Euler;
      axis = static_cast<int>(property) - static_cast<int>(AnimatedProperty::EulerX);
      break;
    case AnimatedProperty::ScaleX:
    case AnimatedProperty::ScaleY:
    case AnimatedProperty::ScaleZ:
      kind = TrackKind::Scale;
      axis = static_cast<int>(property) - static_cast<int>(AnimatedProperty::ScaleX);
      break;
    default: break;
  }
  if (kind == TrackKind::Active && curve.interpolation() != Interpolation::Step) {
    curve = AnimationCurve(curve.keys(), Interpolation::Step);
  }
  curvesEnd_ = std::max(curvesEnd_, curve.endTime());
  curves_.push_back(std::move(curve));
  // A second curve for the same axis replaces the first.
  trackFor(path, kind).curves[static_cast<size_t>(axis)] = static_cast<int>(curves_.size()) - 1;
  ++revision_;
}

void AnimationClip::addRotationCurve(const std::string& path, RotationCurve curve) {
  curvesEnd_ = std::max(curvesEnd_, curve.endTime());
  rotations_.push_back(std::move(curve));
  trackFor(path, TrackKind::Rotation).rotation = static_cast<int>(rotations_.size()) - 1;
  ++revision_;
}

void AnimationClip::addEvent(AnimationEvent event) {
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

std::shared_ptr<AnimationClip> AnimationClip::fromJson(const Json& j, std::string assetName,
                                                       std::string_view file, std::string& error) {
  auto clip = std::make_shared<AnimationClip>(assetName);
  // A clip in a sub-folder is still known by its own name ("lockers/Door_open" -> "Door_open").
  if (auto slash = assetName.rfind('/'); slash != std::string::npos) {
    clip->name_ = assetName.substr(slash + 1);
  }
  if (j.is_object() && j.contains("name")) {
    if (!j["name"].is_string() || j["name"].get<std::string>().empty()) {
      error = std::string(file) + ": /name: expected a non-empty string";
      return nullptr;
    }
    clip->name_ = j["name"].get<std::string>();
  }
  ClipReader reader(file, *clip);
  if (!reader.read(j)) {
    error = reader.error();
    return nullptr;
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::loadAsset(const std::string& name, std::string& error) {
  return loadJsonAsset(cache(), "animations", name, "an animation clip", error, fromJson);
}

void AnimationClip::clearCache() {
  cache().clear();
}

}  // namespace ah
