#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/core/MessageArg.h"

namespace ah {

// What happens at the ends of a clip. Default defers to the next level up (state -> clip ->
// component), ending at Once.
enum class WrapMode { Default, Once, Loop, PingPong, ClampForever };
inline constexpr std::array<const char*, 5> enumNames(WrapMode) {
  return {"Default", "Once", "Loop", "PingPong", "ClampForever"};
}

// The animatable properties, as named in clip files.
// clang-format off
enum class AnimatedProperty {
  PositionX, PositionY, PositionZ,  // localPosition.x/y/z
  EulerX, EulerY, EulerZ,           // localEulerAngles.x/y/z (degrees)
  ScaleX, ScaleY, ScaleZ,           // localScale.x/y/z
  Rotation,                         // localRotation (quaternion keys)
  Active,                           // active (a step curve: >= 0.5 is active)
};
// clang-format on

// Curves of one target grouped by the part of the transform they drive, so a sampler writes
// each part once.
enum class TrackKind { Position, Euler, Rotation, Scale, Active };

struct ClipTrack {
  std::string path;  // child path from the animated object; "" is the object itself
  TrackKind kind = TrackKind::Position;
  // Float curve per axis (-1 = that axis is not animated); Active uses axis 0; Rotation uses
  // `rotation`.
  std::array<int, 3> curves{-1, -1, -1};
  int rotation = -1;
};

// A message sent to the animated object when a playing state passes `time`.
struct AnimationEvent {
  float time = 0;
  std::string function;
  MessageArg arg;  // empty: the message takes no argument
};

// Key-framed curves over the transforms of an object and its children. Clips are shared
// assets: build one in code or load it from content/animations/<name>.json.
//
// File form:
//   { "length": 1.0,                      optional; else the last key's time
//     "frameRate": 30,                    optional; lets keys give "frame" instead of "time"
//     "wrapMode": "Once",                 Default | Once | Loop | PingPong | ClampForever
//     "name": "Door_open",                optional; else the file name
//     "curves": [
//       { "path": "Hinge", "property": "localEulerAngles.y",
//         "interpolation": "smooth",      smooth (default) | linear | step
//         "keys": [ [0, 0], [1, 90],      [time, value] or [time, value, inTangent, outTangent]
//                   {"time": 1.5, "value": 90, "inTangent": 0, "outTangent": 0} ] },
//       { "path": "", "property": "localRotation", "keys": [ [0, [0, 0, 0, 1]] ] },
//                                         quaternion keys as [x, y, z, w]
//       { "path": "Glow", "property": "active", "keys": [ [0, 0], [0.5, 1] ] } ],
//     "events": [ { "time": 0.5, "function": "Creak", "arg": 2 } ] }   optional; arg optional
// "active" curves are always step curves.
class AnimationClip {
 public:
  explicit AnimationClip(std::string name);
  AnimationClip(const AnimationClip&) = delete;
  AnimationClip& operator=(const AnimationClip&) = delete;

  // From content/animations/<name>.json; <name> may name a sub-folder ("lockers/Door_open").
  // Cached by file. Null with `error` naming the file and the JSON path when the file is
  // missing or damaged.
  static std::shared_ptr<AnimationClip> loadAsset(const std::string& name, std::string& error);
  // Parses the file form. `file` labels the errors.
  static std::shared_ptr<AnimationClip> fromJson(const nlohmann::json& j, std::string assetName,
                                                 std::string_view file, std::string& error);
  static void clearCache();

  // The name states are known by; the asset name is what scenes refer to.
  const std::string& name() const { return name_; }
  const std::string& assetName() const { return assetName_; }

  float length() const;
  void setLength(float seconds);
  float frameRate() const { return frameRate_; }
  void setFrameRate(float fps) { frameRate_ = fps; }
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode mode) { wrapMode_ = mode; }

  void addCurve(const std::string& path, AnimatedProperty property, AnimationCurve curve);
  void addRotationCurve(const std::string& path, RotationCurve curve);

  // Kept in time order.
  void addEvent(AnimationEvent event);
  const std::vector<AnimationEvent>& events() const { return events_; }

  const std::vector<ClipTrack>& tracks() const { return tracks_; }
  const AnimationCurve& curve(int index) const { return curves_[static_cast<size_t>(index)]; }
  const RotationCurve& rotationCurve(int index) const {
    return rotations_[static_cast<size_t>(index)];
  }
  // Changes whenever curves are added, so players holding bindings know to rebuild them.
  uint64_t revision() const { return revision_; }

  static bool parseProperty(std::string_view text, AnimatedProperty& out);

 private:
  ClipTrack& trackFor(const std::string& path, TrackKind kind);

  std::string name_;
  std::string assetName_;
  float length_ = -1;  // < 0: follows the curves
  float curvesEnd_ = 0;
  float frameRate_ = 0;
  WrapMode wrapMode_ = WrapMode::Default;
  std::vector<AnimationCurve> curves_;
  std::vector<RotationCurve> rotations_;
  std::vector<ClipTrack> tracks_;
  std::vector<AnimationEvent> events_;
  uint64_t revision_ = 0;
};

}  // namespace ah
