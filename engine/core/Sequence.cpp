#include "engine/core/Sequence.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace ah {

namespace {
// Floating-point game time accumulates; a wait that is due within this much counts as due.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    p.root->leaf = p.continuation;
    return p.continuation;
  }
  if (p.root) p.root->done = true;
  return std::noop_coroutine();
}

void WaitSeconds::await_suspend(Sequence::Handle h) const noexcept {
  SequenceState* root = h.promise().root;
  root->wakeTime = root->scheduler->now() + seconds;
  root->wakeFrame = root->scheduler->frame() + 1;
}

void WaitNextFrame::await_suspend(Sequence::Handle h) const noexcept {
  SequenceState* root = h.promise().root;
  root->wakeTime = -1.0;
  root->wakeFrame = root->scheduler->frame() + 1;
}

SequenceScheduler::~SequenceScheduler() { stopEverything(); }

SequenceHandle SequenceScheduler::start(Component& owner, Sequence sequence) {
  if (!sequence.valid()) return {};
  auto state = std::make_shared<SequenceState>();
  Sequence::Handle h = sequence.release();
  h.promise().root = state.get();
  state->scheduler = this;
  state->owner = &owner;
  state->top = h;
  state->leaf = h;
  ++owner.sequenceCount_;
  states_.push_back(state);
  // A sequence runs at once up to its first wait, as a plain call would.
  resume(*state);
  return SequenceHandle(state);
}

void SequenceScheduler::resume(SequenceState& s) {
  s.running = true;
  s.leaf.resume();
  s.running = false;
  if (s.done || s.cancelled) {
    if (!s.cancelled) --s.owner->sequenceCount_;
    s.cancelled = true;
    if (s.top) s.top.destroy();
    s.top = {};
    s.leaf = {};
    dirty_ = true;
  }
}

void SequenceScheduler::resumeDue(double time, uint64_t frame) {
  setClock(time, frame);
  // Sequences started during this pass have already run to their first wait.
  const size_t n = states_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceState* s = states_[i].get();
    if (s->cancelled || s->done) continue;
    if (frame < s->wakeFrame || time + kTimeEpsilon < s->wakeTime) continue;
    resume(*s);
  }
  if (dirty_) collect();
}

void SequenceScheduler::cancel(SequenceState& s) {
  if (s.cancelled) return;
  s.cancelled = true;
  --s.owner->sequenceCount_;
  dirty_ = true;
  // A sequence cannot free its own frame while it runs; resume() does it when it suspends.
  if (!s.running && s.top) {
    s.top.destroy();
    s.top = {};
    s.leaf = {};
  }
}

void SequenceScheduler::stop(const SequenceHandle& handle) {
  if (auto s = handle.lock()) cancel(*s);
}

void SequenceScheduler::stopAll(Component& owner) {
  if (owner.sequenceCount_ == 0) return;
  for (auto& s : states_) {
    if (s->owner == &owner) cancel(*s);
  }
}

void SequenceScheduler::stopEverything() {
  for (auto& s : states_) cancel(*s);
  collect();
}

void SequenceScheduler::collect() {
  std::erase_if(states_, [](const std::shared_ptr<SequenceState>& s) {
    return (s->cancelled || s->done) && !s->running;
  });
  dirty_ = false;
}

size_t SequenceScheduler::runningCount() const {
  return static_cast<size_t>(std::count_if(states_.begin(), states_.end(), [](const auto& s) {
    return !s->cancelled && !s->done;
  }));
}

}  // namespace ah
