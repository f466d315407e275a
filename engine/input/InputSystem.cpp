/*
 * Turns queued live events and scripted ones into the input state of one frame, and records or
 * checks runs. beginFrame clears what lasts a single frame, then sends the script's events and
 * after them the live ones through apply, which records each event before changing any state. Held
 * keys, buttons and touches carry over between frames; presses, releases and deltas do not. For
 * checked runs the order is useFiles, startChecks, then endFrame for each frame, and
 * finishRecording and finishReplay at the end.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/StateHash.h"

namespace ah {

using Type = InputEvent::Type;

InputSystem::InputSystem(World& world) : world_(world) {}

void InputSystem::push(const InputEvent& e) {
  if (live_) queued_.push_back(e);
}

// Changes no state itself: the releases are queued and take effect at the next beginFrame, so the
// game sees them as ordinary key-ups. They go through push, so nothing is queued while live input
// is off. Keys start at 1 because slot 0 stands for no key.
void InputSystem::releaseAll() {
  for (int k = 1; k < kKeyCount; ++k) {
    if (held_[static_cast<size_t>(k)]) push(InputEvent::keyUp(static_cast<Key>(k)));
  }
  for (int b = 0; b < 3; ++b) {
    if (mouseHeld_[static_cast<size_t>(b)]) push(InputEvent::mouseUp(b));
  }
  for (int b = 0; b < kGamepadButtonCount; ++b) {
    if (padHeld_[static_cast<size_t>(b)])
      push(InputEvent::gamepadUp(static_cast<GamepadButton>(b)));
  }
  for (const Touch& t : touches_) {
    if (t.phase != Touch::Phase::Ended && t.phase != Touch::Phase::Cancelled)
      push(InputEvent::touch(Type::TouchCancelled, t.id, t.position));
  }
}

void InputSystem::setScript(std::shared_ptr<const ScriptedInput> script) {
  script_ = std::move(script);
  // Scripted positions are pixels of the script's own window, so its size is taken over with it.
  if (script_ && script_->screenSize()) setScreenSize(*script_->screenSize());
}

InputRecorder& InputSystem::startRecording() {
  recorder_ = std::make_unique<InputRecorder>();
  // Later changes reach the recorder through setScreenSize, but the size already in force has to
  // be handed over here.
  recorder_->setScreenSize(screen_);
  return *recorder_;
}

bool InputSystem::useFiles(const std::filesystem::path& inputScript,
                           const std::filesystem::path& record,
                           const std::filesystem::path& replay) {
  if (!inputScript.empty() && !replay.empty()) {
    Log::error(
        "--input-script and --replay cannot be used together: a replay is a script of its own");
    return false;
  }
  // At most one of the two is set by now, so this picks whichever was given.
  const std::filesystem::path& file = replay.empty() ? inputScript : replay;
  if (!file.empty()) {
    auto s = ScriptedInput::loadFile(file);
    if (!s) return false;
    setScript(std::make_shared<const ScriptedInput>(std::move(*s)));
    // A replay must see only what was recorded, or the run would drift from the original.
    setLiveInput(replay.empty());
    // Stays empty for a plain script; a path here is what makes startChecks, endFrame and
    // finishReplay treat the run as a replay.
    replayFile_ = replay;
    Log::infof("input from {}: {} events up to frame {}", file.string(), script_->eventCount(),
               script_->lastFrame());
  }
  if (!record.empty()) {
    // Comes after the script is set, so the recording starts with the script's screen size.
    startRecording();
    recordFile_ = record;
  }
  return true;
}

bool InputSystem::finishRecording() {
  // A recording begun by startRecording alone has no file to go to, and that is not a failure.
  if (!recorder_ || recordFile_.empty()) return true;
  if (hashEvery_) recorder_->run().setFrames(world_.time().frameCount);
  const bool ok = recorder_->save(recordFile_);
  if (ok)
    Log::infof("input recorded to {}: {} events", recordFile_.string(),
               recorder_->recording().eventCount());
  return ok;
}

// The replay half runs first because it may change the seed and the store, and the recording half
// below must note the values the run really starts with.
void InputSystem::startChecks(std::optional<uint64_t> seedAsked, std::string_view scene, float frameTime,
                              uint32_t hashEvery) {
  hashEvery_ = hashEvery;
  if (!replayFile_.empty() && script_) {
    const std::string file = replayFile_.string();
    if (!script_->scene().empty() && script_->scene() != scene) {
      mismatch_ = Mismatch{0, fmt::format("recorded in scene \"{}\", this run begins in \"{}\"", script_->scene(), scene)};
      Log::errorf("replay {}: {}", file, mismatch_->what);
    }
    if (const auto& recorded = script_->seed()) {
      // A seed asked for wins over the recorded one, and the run goes on with it but counts as a
      // mismatch.
      if (seedAsked && *seedAsked != *recorded) {
        if (!mismatch_) mismatch_ = Mismatch{0, fmt::format("recorded with seed {}, this run uses seed {}", *recorded, *seedAsked)};
        Log::errorf("replay {}: recorded with seed {}, this run uses seed {}", file, *recorded, *seedAsked);
      } else if (world_.random().seed() != *recorded) {
        world_.random().setSeed(*recorded);
        Log::infof("replay {}: random seed {}, as recorded", file, *recorded);
      }
    }
    // The run starts from the recorded store, in memory, so neither the player's saves change
    // the replay nor the replay the saves.
    if (const auto& store = script_->storeAtStart()) {
      setPrefs(PreferenceStore::inMemory());
      for (const auto& [key, value] : *store) {
        if (const auto* i = std::get_if<int32_t>(&value)) prefs().setInt(key, *i);
        if (const auto* f = std::get_if<float>(&value)) prefs().setFloat(key, *f);
        if (const auto* t = std::get_if<std::string>(&value)) prefs().setString(key, *t);
      }
    }
    // A different step is only a warning; if the state drifts because of it, the hash checks
    // report that.
    if (const auto& step = script_->frameTime(); step && *step != frameTime)
      Log::warningf("replay {}: recorded with frames of {} s, this run steps {} s, so its state will drift",
                    file, *step, frameTime);
  }
  if (recorder_) {
    ScriptedInput& run = recorder_->run();
    run.setScene(std::string(scene));
    run.setSeed(world_.random().seed());
    run.setFrameTime(frameTime);
    ScriptedInput::StoreContents store;
    prefs().forEach([&](std::string_view key, const PreferenceStore::Value& value) { store.emplace_back(key, value); });
    // Sorted, so the same store always writes the same file.
    std::sort(store.begin(), store.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    run.setStoreAtStart(std::move(store));
    if (hashEvery_) run.setHashEvery(hashEvery_);
  }
}

// Compares at the frames the recording holds, whatever this run's own interval is; that interval
// decides which frames are recorded, so 60 gives 60, 120, 180. An interval of 0 switches off both.
void InputSystem::endFrame() {
  if (!hashEvery_) return;
  const uint64_t frame = world_.time().frameCount;
  lastFrameRun_ = frame;
  const bool recording = recorder_ && frame % hashEvery_ == 0;
  const std::vector<StateCheck>* checks = replayFile_.empty() || !script_ ? nullptr : &script_->checks();
  while (checks && nextCheck_ < checks->size() && (*checks)[nextCheck_].frame < frame) ++nextCheck_;
  // The cursor has skipped checks for frames already past. It only moves forward, so the checks
  // must be in frame order.
  const bool checking = checks && nextCheck_ < checks->size() && (*checks)[nextCheck_].frame == frame;
  if (!recording && !checking) return;
  // Hashed once for both uses, and not at all on frames that need neither.
  const WorldStateHash now = hashWorldState(world_, prefs());
  if (recording) recorder_->run().addCheck(frame, now);
  if (!checking) return;
  const WorldStateHash& was = (*checks)[nextCheck_++].hash;
  ++checked_;
  // Only the first difference is worth reading: the rest follow from it.
  if (now == was || stateDiffered_) return;
  // Kept apart from mismatch_, so a wrong scene or seed at the start does not keep the first state
  // difference out of the log.
  stateDiffered_ = true;
  std::string parts;
  for (auto [name, a, b] : {std::tuple{"transforms", was.transforms, now.transforms},
                            std::tuple{"store", was.store, now.store}, std::tuple{"flags", was.flags, now.flags}}) {
    if (a == b) continue;
    parts += fmt::format("{}{} (recorded {:016x}, this run {:016x})", parts.empty() ? "" : ", ", name, a, b);
  }
  const std::string what = fmt::format("frame {} differs from the recording in {}", frame, parts);
  Log::errorf("replay {}: {}", replayFile_.string(), what);
  if (!mismatch_) mismatch_ = Mismatch{frame, what};
}

// A mismatch was logged when it was found, so here it just decides the result. A run that stops
// early still passes: with 10 hashes recorded and 7 compared, it warns that 3 were not reached.
bool InputSystem::finishReplay() {
  if (replayFile_.empty() || !script_) return true;
  const std::string file = replayFile_.string();
  const auto& checks = script_->checks();
  if (mismatch_) return false;
  if (checks.empty()) {
    Log::infof("replay {}: the recording holds no state hashes, so it played unchecked", file);
    return true;
  }
  const size_t missed = checks.size() - checked_;
  if (missed)
    Log::warningf("replay {}: {} state hashes matched; {} more lie after frame {}, where the run stopped", file,
                  checked_, missed, lastFrameRun_);
  else
    Log::infof("replay {}: matches the recording ({} state hashes up to frame {}{})", file, checked_,
               checks.back().frame, script_->seed() ? fmt::format(", seed {}", *script_->seed()) : "");
  return true;
}

void InputSystem::setScreenSize(Vec2 pixels) {
  // An empty size is ignored and the last good one kept, so code that divides by the screen size
  // never meets zero.
  if (pixels.x <= 0 || pixels.y <= 0) return;
  screen_ = pixels;
  if (recorder_) recorder_->setScreenSize(pixels);
}

Touch InputSystem::touch(int i) const {
  if (i < 0 || i >= touchCount()) return Touch{};
  return touches_[static_cast<size_t>(i)];
}

// The pointer leads into touches_, so it is good only until the next beginFrame changes the list.
// Touches that ended this frame are still found.
const Touch* InputSystem::findTouch(int64_t id) const {
  for (const Touch& t : touches_) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

void InputSystem::beginFrame() {
  frame_ = world_.time().frameCount;
  down_.reset();
  up_.reset();
  mouseDown_ = {};
  mouseUp_ = {};
  padDown_.reset();
  padUp_.reset();
  mouseDelta_ = Vec2(0.0f);
  wheel_ = Vec2(0.0f);
  pointers_.clear();
  // Touches that ended were shown for one frame; the rest stand still until an event moves them.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == Touch::Phase::Ended || t.phase == Touch::Phase::Cancelled;
  });
  for (Touch& t : touches_) {
    t.phase = Touch::Phase::Stationary;
    t.delta = Vec2(0.0f);
  }

  if (script_) {
    for (const InputEvent& e : script_->eventsAt(frame_)) apply(e);
  }
  std::vector<InputEvent> live;
  // The queue is emptied before any event is applied, so something pushed meanwhile, say from a
  // blocker's callback, waits for the next frame and does not disturb this loop.
  live.swap(queued_);
  for (const InputEvent& e : live) apply(e);
}

void InputSystem::noteDevice(const InputEvent& e) {
  switch (e.type) {
    case Type::KeyDown:
    case Type::MouseDown:
    case Type::MouseWheel: lastDevice_ = InputDevice::Keyboard; break;
    // A resting hand jiggles a mouse by a pixel or two.
    case Type::MouseMove:
      // A step of (2, 2) is about 2.8 pixels long and is ignored; (3, 1) is about 3.2 and counts.
      if (glm::length(e.hasDelta ? e.delta : e.position - mouse_) > 3.0f) lastDevice_ = InputDevice::Keyboard;
      break;
    case Type::TouchBegan: lastDevice_ = InputDevice::Touch; break;
    case Type::GamepadDown: lastDevice_ = InputDevice::Gamepad; break;
    // Sticks drift near the centre; triggers rest at 0.
    case Type::GamepadAxis:
      if (std::abs(e.value) > 0.5f) lastDevice_ = InputDevice::Gamepad;
      break;
    case Type::GamepadDisconnected:
      if (lastDevice_ == InputDevice::Gamepad) lastDevice_ = InputDevice::Keyboard;
      break;
    default: break;
  }
}

void InputSystem::apply(const InputEvent& e) {
  // Recorded as it came, before repeats and stray releases are dropped; a replay passes through
  // the same filters and reaches the same state.
  if (recorder_) recorder_->record(frame_, e);
  // Must run before the switch: a move without a delta is measured from mouse_, which the switch
  // overwrites.
  noteDevice(e);
  switch (e.type) {
    case Type::KeyDown: {
      // index() sends unknown keys to slot 0, which is never set, so they always read as up.
      const size_t k = index(e.key);
      // Key repeat: a held key is not pressed again.
      if (k == 0 || held_[k]) break;
      held_[k] = true;
      down_[k] = true;
      break;
    }
    case Type::KeyUp: {
      const size_t k = index(e.key);
      // A release counts only after a press. When both fall in one frame, the key reads as down
      // and up but not as held.
      if (k == 0 || !held_[k]) break;
      held_[k] = false;
      up_[k] = true;
      break;
    }
    case Type::MouseMove: {
      // Taken before mouse_ changes. Several moves in a frame add up in mouseDelta_, while each
      // pointer event carries its own step.
      const Vec2 step = e.hasDelta ? e.delta : e.position - mouse_;
      mouse_ = e.position;
      mouseDelta_ += step;
      for (int b = 0; b < 3; ++b) {
        if (mouseHeld_[static_cast<size_t>(b)])
          pointer(PointerEvent::Phase::Moved, PointerEvent::mouseId(b), mouse_, step, true, b);
      }
      break;
    }
    case Type::MouseDown:
      if (!validButton(e.button) || mouseHeld_[static_cast<size_t>(e.button)]) break;
      mouseHeld_[static_cast<size_t>(e.button)] = true;
      mouseDown_[static_cast<size_t>(e.button)] = true;
      // Decided once, at the press: dragging off the blocker does not hand the press to the game.
      // The flag outlasts the release, so the button-up is withheld too, until the next press sets
      // it anew.
      mouseBlocked_[static_cast<size_t>(e.button)] = blockerAt(mouse_) != 0;
      pointer(PointerEvent::Phase::Began, PointerEvent::mouseId(e.button), mouse_, Vec2(0.0f), true,
              e.button);
      break;
    case Type::MouseUp:
      if (!validButton(e.button) || !mouseHeld_[static_cast<size_t>(e.button)]) break;
      mouseHeld_[static_cast<size_t>(e.button)] = false;
      mouseUp_[static_cast<size_t>(e.button)] = true;
      pointer(PointerEvent::Phase::Ended, PointerEvent::mouseId(e.button), mouse_, Vec2(0.0f), true,
              e.button);
      break;
    case Type::MouseWheel: wheel_ += e.delta; break;
    case Type::TouchBegan:
    case Type::TouchMoved:
    case Type::TouchEnded:
    case Type::TouchCancelled: applyTouch(e); break;
    case Type::GamepadAxis:
      // An axis or button event implies a pad, so a script need not send gamepadConnected first.
      padConnected_ = true;
      axes_[static_cast<size_t>(e.axis)] = std::clamp(e.value, -1.0f, 1.0f);
      break;
    case Type::GamepadDown: {
      padConnected_ = true;
      const auto b = static_cast<size_t>(e.padButton);
      if (padHeld_[b]) break;
      padHeld_[b] = true;
      padDown_[b] = true;
      break;
    }
    case Type::GamepadUp: {
      const auto b = static_cast<size_t>(e.padButton);
      if (!padHeld_[b]) break;
      padHeld_[b] = false;
      padUp_[b] = true;
      break;
    }
    case Type::GamepadConnected: padConnected_ = true; break;
    case Type::GamepadDisconnected:
      // A pad pulled out mid-press must not leave the player running or firing.
      padConnected_ = false;
      axes_ = {};
      // Held buttons read as released this frame, so this must come before padHeld_ is cleared.
      padUp_ |= padHeld_;
      padHeld_.reset();
      break;
  }
}

void InputSystem::applyTouch(const InputEvent& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.id == e.touchId; });
  // An ended touch stays listed until the next beginFrame but takes no more moves.
  const bool live = it != touches_.end() && it->phase != Touch::Phase::Ended &&
                    it->phase != Touch::Phase::Cancelled;
  if (e.type == Type::TouchBegan) {
    // A reused id starts a new touch; the old one (if any) is over.
    if (live) {
      it->phase = Touch::Phase::Cancelled;
      pointer(PointerEvent::Phase::Cancelled, it->id, it->position, Vec2(0.0f), false, 0);
    }
    // Drops an ended entry as well, so an id appears once in the list. The cancelled touch is then
    // seen only in the pointer events.
    if (it != touches_.end()) touches_.erase(it);
    Touch t;
    t.id = e.touchId;
    t.phase = Touch::Phase::Began;
    t.position = t.startPosition = e.position;
    touches_.push_back(t);
    pointer(PointerEvent::Phase::Began, t.id, t.position, Vec2(0.0f), false, 0);
    return;
  }
  // Moves and ends of a finger that never began here (it was down before the window saw it).
  if (!live) return;
  // Measured from the last position before it is replaced; the touch's delta sums the frame's
  // steps.
  const Vec2 step = e.position - it->position;
  it->delta += step;
  it->position = e.position;
  if (e.type == Type::TouchMoved) {
    // A touch that began this frame still reads as began.
    if (it->phase != Touch::Phase::Began) it->phase = Touch::Phase::Moved;
    pointer(PointerEvent::Phase::Moved, it->id, it->position, step, false, 0);
  } else {
    const bool ended = e.type == Type::TouchEnded;
    // A tap that begins and ends in one frame reads as Ended here; its beginning shows in the
    // pointer events.
    it->phase = ended ? Touch::Phase::Ended : Touch::Phase::Cancelled;
    pointer(ended ? PointerEvent::Phase::Ended : PointerEvent::Phase::Cancelled, it->id,
            it->position, step, false, 0);
  }
}

// The blocker is looked up at each event's own position, so one drag can carry different blocker
// ids along its way.
void InputSystem::pointer(PointerEvent::Phase phase, int64_t id, Vec2 position, Vec2 delta,
                          bool mouse, int button) {
  pointers_.push_back(
      PointerEvent{id, phase, position, delta, mouse, button, blockerAt(position)});
}

std::shared_ptr<PointerBlocker> InputSystem::addPointerBlocker(std::function<bool(Vec2)> covers) {
  auto blocker =
      std::make_shared<PointerBlocker>(PointerBlocker{nextBlockerId_++, std::move(covers)});
  // The list holds weak references and the caller's handle owns the blocker. Dropped ones are
  // cleared out here, so the list does not keep growing.
  std::erase_if(blockers_, [](const auto& w) { return w.expired(); });
  blockers_.push_back(blocker);
  return blocker;
}

int InputSystem::blockerAt(Vec2 screen) const {
  // Walks from the latest registered back, so the topmost blocker answers first. The lock keeps it
  // alive during the callback, and ids start at 1, which leaves 0 free to mean none.
  for (auto it = blockers_.rbegin(); it != blockers_.rend(); ++it) {
    const auto b = it->lock();
    if (b && b->covers && b->covers(screen)) return b->id;
  }
  return 0;
}

}  // namespace ah
