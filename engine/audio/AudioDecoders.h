#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ah {

// What a decoder hands to AudioClip: interleaved PCM in one of two formats, or why not.
struct DecodedAudio {
  int channels = 0;
  int sampleRate = 0;
  // Exactly one of these holds the samples; 8/16-bit sources stay 16-bit, deeper ones float.
  std::vector<int16_t> int16;
  std::vector<float> float32;
  bool isFloat = false;
  // Empty on success; otherwise the reason, worded for a message that names the file.
  std::string error;
};

// RIFF/WAVE: PCM integer 8 (unsigned), 16, 24 and 32 bits, IEEE float 32 bits, also in the
// extensible header; one or two channels.
DecodedAudio decodeWav(std::span<const uint8_t> bytes);
// Ogg Vorbis through libvorbisfile; one or two channels.
DecodedAudio decodeOggVorbis(std::span<const uint8_t> bytes);

}  // namespace ah
