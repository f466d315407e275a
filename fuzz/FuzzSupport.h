#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

// The targets read inside what the loaders parse.
#include <nlohmann/json.hpp>

// Every fuzz target defines this one entry point; libFuzzer calls it, and so does the replay
// driver that runs the kept corpus as a test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace ah::fuzz {

// Once per process: a quiet log that keeps nothing between inputs, sound recorded, not played.
void setUp();
// Called at the start of each input.
void nextInput();

// A folder of this process's own for targets that must hand a loader a file.
const std::filesystem::path& scratchDir();
void writeFile(const std::filesystem::path& file, std::span<const uint8_t> bytes);

inline std::string_view text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ah::fuzz
