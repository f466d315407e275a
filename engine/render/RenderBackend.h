#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/FrameCommands.h"

namespace ah {

// What draws a frame of the render model: the GL renderer in the game, the null backend in
// tests and on machines without a GPU.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void submit(const FrameCommands& frame) = 0;
  // Shows the finished frame (swaps buffers).
  virtual void present() {}
  // RGBA8 rows from the bottom of `texture` (the screen when null). False when not supported.
  virtual bool readPixels(const RenderTexture* /*texture*/, std::vector<uint8_t>& /*rgba*/) { return false; }
};

// Draws nothing; counts what it was given so tests and headless runs see the model's work.
class NullRenderBackend final : public RenderBackend {
 public:
  struct Counters {
    uint64_t frames = 0;
    uint64_t presents = 0;
    uint64_t cameras = 0;
    uint64_t drawItems = 0;
    uint64_t particles = 0;
    uint64_t passes = 0;
    uint64_t blits = 0;
  };

  void submit(const FrameCommands& frame) override;
  void present() override { ++counters_.presents; }
  const Counters& counters() const { return counters_; }
  void reset() { counters_ = {}; }

 private:
  Counters counters_;
};

}  // namespace ah
