// Baked navigation meshes as found on disk: a damaged file stops at the checksum.
#include "fuzz/NavQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  ah::fuzz::loadAndQuery({data, size});
  return 0;
}
