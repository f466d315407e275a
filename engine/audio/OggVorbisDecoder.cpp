#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "engine/audio/AudioDecoders.h"

// Debian's libstb holds the compiled decoder; this include must stay declarations only.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace ah {
namespace {

std::string vorbisError(int code) {
  switch (code) {
    case VORBIS_need_more_data:
    case VORBIS_unexpected_eof: return "the stream ends early";
    case VORBIS_outofmem: return "out of memory";
    case VORBIS_missing_capture_pattern: return "not an Ogg stream";
    case VORBIS_invalid_first_page:
    case VORBIS_invalid_setup:
    case VORBIS_invalid_stream:
    case VORBIS_invalid_stream_structure_version:
    case VORBIS_incorrect_stream_serial_number:
    case VORBIS_continued_packet_flag_invalid:
    case VORBIS_bad_packet_type: return "damaged Vorbis headers";
    case VORBIS_too_many_channels: return "too many channels";
    case VORBIS_feature_not_supported:
      return "an old Vorbis encoding (floor 0) that is not supported";
    case VORBIS_ogg_skeleton_not_supported: return "Ogg Skeleton streams are not supported";
    default: return fmt::format("Vorbis error {}", code);
  }
}

DecodedAudio failure(std::string reason) {
  DecodedAudio out;
  out.error = std::move(reason);
  return out;
}

}  // namespace

DecodedAudio decodeOggVorbis(std::span<const uint8_t> bytes) {
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
    return failure("file is too large");
  int error = 0;
  stb_vorbis* vorbis =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (!vorbis) return failure(vorbisError(error));

  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  DecodedAudio out;
  if (info.channels < 1 || info.channels > 2) {
    stb_vorbis_close(vorbis);
    return failure(fmt::format("{} channels; only mono and stereo are supported", info.channels));
  }
  out.channels = info.channels;
  out.sampleRate = static_cast<int>(info.sample_rate);

  // The length read from the last page sizes the buffer (bounded: a damaged page can claim
  // anything) and tells a stream cut short.
  const unsigned expectedFrames = stb_vorbis_stream_length_in_samples(vorbis);
  if (expectedFrames == 0) {
    // No complete last page: the file was cut inside its audio.
    stb_vorbis_close(vorbis);
    return failure("the stream is cut short (no complete last page)");
  }
  const size_t reserveSamples = std::min<size_t>(
      static_cast<size_t>(expectedFrames) * static_cast<size_t>(out.channels), bytes.size() * 32);
  out.int16.reserve(reserveSamples);
  short chunk[4096];
  for (;;) {
    const int frames = stb_vorbis_get_samples_short_interleaved(vorbis, out.channels, chunk,
                                                                static_cast<int>(std::size(chunk)));
    if (frames <= 0) break;
    out.int16.insert(out.int16.end(), chunk, chunk + frames * out.channels);
  }
  const int decodeError = stb_vorbis_get_error(vorbis);
  stb_vorbis_close(vorbis);

  const size_t decodedFrames = out.int16.size() / static_cast<size_t>(out.channels);
  if (decodedFrames == 0) {
    return failure(decodeError != VORBIS__no_error ? vorbisError(decodeError)
                                                   : "the stream holds no audio");
  }
  if (decodedFrames < expectedFrames) {
    return failure(
        fmt::format("damaged stream: decoded {} of {} frames", decodedFrames, expectedFrames));
  }
  return out;
}

}  // namespace ah
