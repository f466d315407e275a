#include "kits/common/Blinker.h"

#include "engine/core/Log.h"

namespace ah {

void Blinker::reflect(TypeBuilder<Blinker>& t) {
  t.field("target", &Blinker::target);
  t.field("onSeconds", &Blinker::onSeconds);
  t.field("offSeconds", &Blinker::offSeconds);
  t.field("cycles", &Blinker::cycles);
  t.field("verbose", &Blinker::verbose);
}
AH_REGISTER_COMPONENT(Blinker);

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
