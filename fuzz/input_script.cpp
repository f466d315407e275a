// Input scripts and recorded replays (one format): parsed, then every frame's events read.
#include "engine/input/ScriptedInput.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  auto script = ah::ScriptedInput::parse(ah::fuzz::text(data, size), "fuzz.json", nullptr);
  if (!script) return 0;
  const uint64_t last = script->lastFrame();
  for (uint64_t frame = 1; frame <= last && frame <= 4096; ++frame) {
    for (const ah::InputEvent& e : script->eventsAt(frame)) (void)e;
  }
  return 0;
}
