#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

namespace ah {

class Component;
class SequenceScheduler;

// One running top-level sequence (and whatever nested sequence it is awaiting).
struct SequenceState {
  SequenceScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::coroutine_handle<> top;
  std::coroutine_handle<> leaf;  // the innermost frame to resume
  double wakeTime = 0;
  uint64_t wakeFrame = 0;
  bool running = false;
  bool done = false;
  bool cancelled = false;
};

// A timed sequence: a coroutine that waits with `co_await wait(seconds)` (scaled game time) or
// `co_await nextFrame()`, and may `co_await` another Sequence to run it to its end. Start one
// with Component::startSequence; it then belongs to that component.
class [[nodiscard]] Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    SequenceState* root = nullptr;
    std::coroutine_handle<> continuation;
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    // The game's logic has no exceptions; one escaping a sequence is a programming error.
    void unhandled_exception() { std::terminate(); }
  };

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Sequence() { destroy(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a sequence runs it nested, to its end.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
    auto& child = handle_.promise();
    child.root = parent.promise().root;
    child.continuation = parent;
    child.root->leaf = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

// Waits for this many seconds of scaled game time; never resumes while the time scale is 0.
inline WaitSeconds wait(double seconds) { return {seconds}; }
// Resumes at the next frame.
inline WaitNextFrame nextFrame() { return {}; }

class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<SequenceState> s) : state_(std::move(s)) {}
  bool running() const {
    auto s = state_.lock();
    return s && !s->done && !s->cancelled;
  }
  std::shared_ptr<SequenceState> lock() const { return state_.lock(); }

 private:
  std::weak_ptr<SequenceState> state_;
};

// Runs every sequence of one world. Sequences resume once per frame, after the updates.
class SequenceScheduler {
 public:
  ~SequenceScheduler();
  SequenceHandle start(Component& owner, Sequence sequence);
  void resumeDue(double time, uint64_t frame);
  void stop(const SequenceHandle& handle);
  void stopAll(Component& owner);
  void stopEverything();
  size_t runningCount() const;

  double now() const { return now_; }
  uint64_t frame() const { return frame_; }
  void setClock(double time, uint64_t frame) {
    now_ = time;
    frame_ = frame;
  }

 private:
  void resume(SequenceState& s);
  void cancel(SequenceState& s);
  void collect();
  std::vector<std::shared_ptr<SequenceState>> states_;
  double now_ = 0;
  uint64_t frame_ = 0;
  bool dirty_ = false;
};

}  // namespace ah
