// glTF and binary glTF models; external buffers resolve in an empty folder of our own.
#include "engine/render/GltfLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ah::fuzz::nextInput();
  const auto mesh = ah::GltfLoader::loadFromMemory({data, size}, "fuzz.gltf", ah::fuzz::scratchDir().string());
  if (mesh) {
    // Every index names a vertex the mesh has.
    for (uint32_t i : mesh->indices) {
      if (i >= mesh->positions.size()) __builtin_trap();
    }
  }
  return 0;
}
