#include "engine/audio/AudioDecoders.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  const ah::DecodedAudio out = ah::decodeWav({data, size});
  // A decoded clip holds whole frames in the one format it names.
  if (out.error.empty()) {
    const size_t samples = out.isFloat ? out.float32.size() : out.int16.size();
    if (out.channels < 1 || out.channels > 2 || samples % static_cast<size_t>(out.channels) != 0) __builtin_trap();
  }
  return 0;
}
