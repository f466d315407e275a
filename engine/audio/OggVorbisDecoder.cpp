/*
 * Decodes an Ogg Vorbis file held in memory into interleaved 16-bit samples. decodeOggVorbis opens
 * the bytes through callbacks over a MemorySource, checks the format and the last page, then reads
 * chunk after chunk until the library reports the end. Errors go back through failure(), which
 * builds a fresh result, so partly decoded audio is not handed out. The MemorySource has to
 * outlive the VorbisFile that reads from it, hence the order of declaration.
 */
#include <fmt/format.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/audio/AudioDecoders.h"

namespace ah {
namespace {

// libvorbisfile reads through these from the bytes in memory.
struct MemorySource {
  std::span<const uint8_t> bytes;
  size_t at = 0;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto& s = *static_cast<MemorySource*>(source);
  if (size == 0) return 0;
  // Whole items only: with 10 bytes left and a size of 4, two items are copied and the position
  // moves by 8. The position stays within the bytes because seekMemory bounds it too, so the
  // subtraction cannot wrap.
  const size_t items = std::min(count, (s.bytes.size() - s.at) / size);
  if (items > 0) std::memcpy(out, s.bytes.data() + s.at, items * size);
  s.at += items * size;
  return items;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& s = *static_cast<MemorySource*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(s.at);
  if (whence == SEEK_END) base = static_cast<ogg_int64_t>(s.bytes.size());
  const auto size = static_cast<ogg_int64_t>(s.bytes.size());
  // Checked before adding, so a huge offset cannot overflow the sum. With 100 bytes and the
  // position at 40, SEEK_CUR takes -40 to 60; landing exactly on the end is allowed.
  if (offset < -base || offset > size - base) return -1;
  s.at = static_cast<size_t>(base + offset);
  return 0;
}

long tellMemory(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->at); }

std::string openError(int code) {
  switch (code) {
    case OV_ENOTVORBIS: return "damaged Vorbis headers (no Vorbis stream found)";
    case OV_EVERSION: return "damaged Vorbis headers (an unknown Vorbis version)";
    case OV_EBADHEADER: return "damaged Vorbis headers";
    case OV_EREAD: return "damaged Vorbis headers (the stream ends inside them)";
    default: return fmt::format("damaged Vorbis headers (error {})", code);
  }
}

DecodedAudio failure(std::string reason) {
  DecodedAudio out;
  out.error = std::move(reason);
  return out;
}

// A whole stream ends with a complete page that carries the end-of-stream flag; a file cut
// anywhere inside its audio does not.
bool endsWithLastPage(std::span<const uint8_t> bytes) {
  constexpr size_t kPageHeader = 27;
  if (bytes.size() < kPageHeader) return false;
  // Searches backwards from the last offset where a full header fits: for 100 bytes the first one
  // tried is 73.
  for (size_t at = bytes.size() - kPageHeader + 1; at-- > 0;) {
    if (std::memcmp(bytes.data() + at, "OggS", 4) != 0 || bytes[at + 4] != 0) continue;
    const size_t segments = bytes[at + 26];
    // Packet data can hold "OggS" by chance; a match whose segment table would run past the end is
    // skipped and the search goes on.
    if (at + kPageHeader + segments > bytes.size()) continue;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += bytes[at + kPageHeader + i];
    // Bit 0x04 marks the end of the stream. The page must also end exactly with the file: segment
    // sizes 255 and 10 make a page of 27 + 2 + 265 = 294 bytes.
    return (bytes[at + 5] & 0x04) != 0 && at + kPageHeader + segments + body == bytes.size();
  }
  return false;
}

class VorbisFile {
 public:
  ~VorbisFile() {
    if (open_) ov_clear(&file_);
  }
  int open(MemorySource& source) {
    // No close callback, since the bytes belong to the caller.
    const ov_callbacks callbacks{readMemory, seekMemory, nullptr, tellMemory};
    const int rc = ov_open_callbacks(&source, &file_, nullptr, 0, callbacks);
    // On failure the library has already cleared the struct.
    open_ = rc == 0;
    return rc;
  }
  OggVorbis_File* get() { return &file_; }

 private:
  OggVorbis_File file_{};
  bool open_ = false;
};

}  // namespace

DecodedAudio decodeOggVorbis(std::span<const uint8_t> bytes) {
  MemorySource source{bytes};
  VorbisFile vorbis;
  if (const int rc = vorbis.open(source); rc != 0) return failure(openError(rc));

  const vorbis_info* info = ov_info(vorbis.get(), -1);
  if (!info) return failure("damaged Vorbis headers");
  if (info->channels < 1 || info->channels > 2) {
    return failure(fmt::format("{} channels; only mono and stereo are supported", info->channels));
  }
  if (info->rate < 1 || info->rate > 384000) return failure(fmt::format("a sample rate of {} Hz", info->rate));
  if (!endsWithLastPage(bytes)) return failure("the stream is cut short (no complete last page)");

  DecodedAudio out;
  out.channels = info->channels;
  out.sampleRate = static_cast<int>(info->rate);
  // The length the last page claims sizes the buffer, bounded: a damaged page can claim anything.
  const ogg_int64_t claimed = ov_pcm_total(vorbis.get(), -1);
  const ogg_int64_t bound = static_cast<ogg_int64_t>(std::min<size_t>(bytes.size() * 32, 1u << 26));
  // A negative claim, which is how the library reports an error, becomes 0. This is a reservation
  // only; the loop below still grows the buffer as needed.
  out.int16.reserve(static_cast<size_t>(std::clamp<ogg_int64_t>(claimed * out.channels, 0, bound)));

  char chunk[8192];
  int section = 0;
  int firstSection = -1;
  for (;;) {
    // Returns bytes, not samples, and often fewer than asked for: 4096 bytes are 2048 samples, or
    // 1024 stereo frames.
    const long got = ov_read(vorbis.get(), chunk, sizeof chunk, /*bigendianp=*/0, /*word=*/2, /*sgned=*/1, &section);
    if (got == 0) break;
    // The library could carry on after a hole, but the clip would then be missing a piece, so the
    // whole decode fails.
    if (got == OV_HOLE) return failure("damaged stream: a page is missing or corrupt");
    if (got < 0) return failure(fmt::format("damaged stream (error {})", got));
    // A chained file may change its format between links; a clip has one.
    if (firstSection < 0) firstSection = section;
    if (section != firstSection) {
      const vorbis_info* now = ov_info(vorbis.get(), section);
      if (!now || now->channels != out.channels || now->rate != info->rate) {
        return failure("chained streams of different formats");
      }
    }
    const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
    const size_t start = out.int16.size();
    out.int16.resize(start + samples);
    std::memcpy(out.int16.data() + start, chunk, samples * sizeof(int16_t));
  }
  if (out.int16.size() % static_cast<size_t>(out.channels) != 0) return failure("damaged stream: a partial frame");
  if (out.int16.empty()) return failure("the stream holds no audio");
  return out;
}

}  // namespace ah
