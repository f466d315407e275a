#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/input/ScriptedInput.h"

namespace ah {

// Keeps every event the frames received, in the script form, so a run can be replayed frame
// for frame.
class InputRecorder {
 public:
  void record(uint64_t frame, const InputEvent& e) { recording_.add(frame, e); }
  void setScreenSize(Vec2 size) { recording_.setScreenSize(size); }
  const ScriptedInput& recording() const { return recording_; }
  // The run's seed, step and state hashes, kept beside the events.
  ScriptedInput& run() { return recording_; }
  bool save(const std::filesystem::path& file) const { return recording_.save(file); }

 private:
  ScriptedInput recording_;
};

}  // namespace ah
