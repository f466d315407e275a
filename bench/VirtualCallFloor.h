#pragma once

#include <memory>

namespace ah {

// The floor the frame update is measured against: a plain virtual call. The override lives in
// its own file so the compiler calling it cannot see the target, exactly as the engine's frame
// loop cannot see its components' types. With the override in view, the compiler proves it is
// the only one, inlines it and leaves no call to measure.
struct BenchUpdatable {
  virtual ~BenchUpdatable();
  virtual void update() = 0;
};

std::unique_ptr<BenchUpdatable> makeBenchCounter();

}  // namespace ah
