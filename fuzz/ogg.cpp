/*
 * Feeds each input to the Ogg Vorbis decoder and traps if a decode without an error breaks the
 * sample rules.
 */
#include "engine/audio/AudioDecoders.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  const ah::DecodedAudio out = ah::decodeOggVorbis({data, size});
  if (out.error.empty()) {
    // The channel range is tested first, so the modulo cannot divide by zero.
    if (out.channels < 1 || out.channels > 2 || out.int16.empty() ||
        out.int16.size() % static_cast<size_t>(out.channels) != 0)
      __builtin_trap();
  }
  return 0;
}
