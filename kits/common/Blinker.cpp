#include "kits/common/Blinker.h"

#include "engine/core/Log.h"

namespace ah {

AH_REFLECT(Blinker) {
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(onSeconds));
  t.field(AH_FIELD(offSeconds));
  t.field(AH_FIELD(cycles));
  t.field(AH_FIELD(verbose));
}

void Blinker::start() { startSequence(blink()); }

Sequence Blinker::blink() {
  if (!target) co_return;
  target->setActive(true);
  if (verbose) Log::infof("blink on: {}", target->name());
  co_await wait(onSeconds);
  if (!target) co_return;
  target->setActive(false);
  if (verbose) Log::infof("blink off: {}", target->name());
  co_await wait(offSeconds);
  ++completed_;
  // One cycle per run; the sequence starts itself again for the next.
  if (cycles == 0 || completed_ < cycles) startSequence(blink());
}

}  // namespace ah
