// Baked navigation meshes whose header is made to agree with the bytes, so every input gets
// past the checksum to the tiles, as a deliberately edited file would.
#include <cstring>
#include <vector>

#include "fuzz/NavQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  std::vector<unsigned char> bytes(data, data + size);
  constexpr size_t kHeader = 24;  // magic, version, payload size, FNV-1a checksum of the payload
  if (bytes.size() >= kHeader) {
    const std::uint64_t payload = bytes.size() - kHeader;
    std::memcpy(&bytes[8], &payload, 8);
    std::uint64_t h = 14695981039346656037ull;
    for (size_t i = kHeader; i < bytes.size(); ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    std::memcpy(&bytes[16], &h, 8);
  }
  ah::fuzz::loadAndQuery(bytes);
  return 0;
}
