/*
 * Decodes a WAV file held in memory into 16-bit or float samples. decodeWav() walks the chunks up
 * to the first data chunk, remembers the format chunk met on the way, and checks the format before
 * convertSamples() touches any sample. The order matters, because the conversion does no checks of
 * its own. Any failure comes back as a DecodedAudio that carries only an error text.
 */
#include <fmt/format.h>

#include <cstring>

#include "engine/audio/AudioDecoders.h"

namespace ah {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters: 0x44 0xAC gives 0xAC44, or 44100.
uint16_t readU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

DecodedAudio failure(std::string reason) {
  DecodedAudio out;
  out.error = std::move(reason);
  return out;
}

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

std::string describeFormat(const Format& f) {
  switch (f.tag) {
    case kFormatPcm: return fmt::format("{}-bit integer PCM", f.bits);
    case kFormatFloat: return fmt::format("{}-bit float", f.bits);
    default: return fmt::format("encoding 0x{:04x}", f.tag);
  }
}

// sampleCount covers all channels, so 250 stereo frames are 500 samples, and data must hold that
// many. The last branch takes everything else as 32-bit float, which holds because decodeWav() has
// refused other formats.
void convertSamples(const Format& f, const uint8_t* data, size_t sampleCount, DecodedAudio& out) {
  if (f.tag == kFormatPcm && f.bits == 8) {
    // 8-bit WAV is unsigned with 128 as silence.
    out.int16.resize(sampleCount);
    // Byte 128 becomes 0, byte 0 becomes -32768 and byte 255 becomes 32512.
    for (size_t i = 0; i < sampleCount; ++i)
      out.int16[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
  } else if (f.tag == kFormatPcm && f.bits == 16) {
    out.int16.resize(sampleCount);
    for (size_t i = 0; i < sampleCount; ++i)
      out.int16[i] = static_cast<int16_t>(readU16(data + 2 * i));
  } else if (f.tag == kFormatPcm && f.bits == 24) {
    out.isFloat = true;
    out.float32.resize(sampleCount);
    for (size_t i = 0; i < sampleCount; ++i) {
      const uint8_t* p = data + 3 * i;
      // Place the 24 bits at the top of an int32 so the sign comes along.
      const auto top = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 |
                                            static_cast<uint32_t>(p[1]) << 16 |
                                            static_cast<uint32_t>(p[2]) << 24);
      // Dividing by 2^31 maps full scale to -1 up to just below 1: bytes 00 00 40 give 0x40000000
      // and so 0.5, and 00 00 80 give -1.
      out.float32[i] = static_cast<float>(top / 2147483648.0);
    }
  } else if (f.tag == kFormatPcm && f.bits == 32) {
    out.isFloat = true;
    out.float32.resize(sampleCount);
    // Rounding to float can bring the very largest samples up to exactly 1.
    for (size_t i = 0; i < sampleCount; ++i)
      out.float32[i] =
          static_cast<float>(static_cast<int32_t>(readU32(data + 4 * i)) / 2147483648.0);
  } else {
    out.isFloat = true;
    out.float32.resize(sampleCount);
    for (size_t i = 0; i < sampleCount; ++i) {
      const uint32_t bitsValue = readU32(data + 4 * i);
      float v;
      std::memcpy(&v, &bitsValue, sizeof v);
      out.float32[i] = v;
    }
  }
}

}  // namespace

DecodedAudio decodeWav(std::span<const uint8_t> bytes) {
  const size_t size = bytes.size();
  const uint8_t* base = bytes.data();
  if (size < 12 || std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0)
    return failure("not a RIFF/WAVE file");

  Format format;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;

  size_t pos = 12;
  // Needs a whole 8-byte chunk header; fewer bytes left at the end are ignored. Unknown chunks are
  // stepped over, and one with a 5-byte body moves pos by 8 + 5 + 1 = 14.
  while (pos + 8 <= size) {
    const uint8_t* chunk = base + pos;
    const uint32_t chunkSize = readU32(chunk + 4);
    const size_t bodyStart = pos + 8;
    // The loop condition keeps bodyStart within size, so the subtraction cannot wrap, whereas
    // adding a huge chunkSize to bodyStart could where size_t is 32 bits.
    if (chunkSize > size - bodyStart) {
      return failure(fmt::format("chunk '{}' at byte {} claims {} bytes but only {} remain",
                                 std::string(reinterpret_cast<const char*>(chunk), 4), pos,
                                 chunkSize, size - bodyStart));
    }
    const uint8_t* body = base + bodyStart;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (chunkSize < 16) return failure("format chunk is too short");
      format.tag = readU16(body);
      format.channels = readU16(body + 2);
      format.sampleRate = readU32(body + 4);
      format.blockAlign = readU16(body + 12);
      format.bits = readU16(body + 14);
      if (format.tag == kFormatExtensible) {
        // The real encoding is the first two bytes of the sub-format GUID.
        if (chunkSize < 40) return failure("extensible format chunk is too short");
        // The GUID starts at byte 24 and ends at 40, hence the length check. The bit depth stays
        // the one read at byte 14.
        format.tag = readU16(body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return failure("data chunk comes before the format chunk");
      data = body;
      dataSize = chunkSize;
      break;
    }
    // Chunks are padded to an even length.
    pos = bodyStart + chunkSize + (chunkSize & 1u);
  }

  if (!haveFormat) return failure("no format chunk");
  if (!data) return failure("no data chunk");

  const bool supported = (format.tag == kFormatPcm && (format.bits == 8 || format.bits == 16 ||
                                                       format.bits == 24 || format.bits == 32)) ||
                         (format.tag == kFormatFloat && format.bits == 32);
  if (!supported) {
    return failure(fmt::format(
        "unsupported sample format ({}); use 8/16/24/32-bit integer PCM or 32-bit float",
        describeFormat(format)));
  }
  if (format.channels < 1 || format.channels > 2)
    return failure(fmt::format("{} channels; only mono and stereo are supported", format.channels));
  // Bounds a corrupt header; real files stay far below this.
  if (format.sampleRate == 0 || format.sampleRate > 768000)
    return failure(fmt::format("implausible sample rate {}", format.sampleRate));
  const uint32_t bytesPerSample = format.bits / 8u;
  // For 16-bit stereo this must be 2 * 2 = 4. The match makes blockAlign non-zero for the division
  // below and keeps the samples read within the data chunk.
  if (format.blockAlign != bytesPerSample * format.channels) {
    return failure(fmt::format("block size {} does not match {} channel(s) of {} bits",
                               format.blockAlign, format.channels, format.bits));
  }

  DecodedAudio out;
  out.channels = format.channels;
  out.sampleRate = static_cast<int>(format.sampleRate);
  // A trailing partial frame is dropped rather than failing the whole clip.
  const size_t frames = dataSize / format.blockAlign;
  convertSamples(format, data, frames * format.channels, out);
  return out;
}

}  // namespace ah
