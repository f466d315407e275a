#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/ui/RectTransform.h"

namespace ah {

namespace {

using Kind = AutoPlayer::Step::Kind;

AutoPlayer::Step walkTo(std::string object, Vec3 offset, std::string label, float near = 0.35f) {
  return {Kind::Walk, std::move(object), offset, near, 40, std::move(label)};
}
AutoPlayer::Step lookAt(std::string object, Vec3 offset = Vec3(0)) {
  return {Kind::Look, std::move(object), offset, 0, 0, "look at " + object};
}
AutoPlayer::Step use(std::string why) { return {Kind::Use, "", Vec3(0), 0, 0, std::move(why)}; }
AutoPlayer::Step wait(double s) { return {Kind::Wait, "", Vec3(0), 0, s, "wait"}; }

// The school's solution as far as the bot knows it, in the order a player solves it.
std::vector<AutoPlayer::Step> schoolPlan() {
  return {
      wait(2.5),  // the mode panel closes itself
      // Classroom 1: the drawers against the north wall hold the toilet key.
      walkTo("ZAM_Commode_001", Vec3(0, 0, -0.9f), "the drawers of classroom 1", 0.3f),
      lookAt("ZAM_Commode_001"),
      use("open the drawers"),
      wait(0.8),
      lookAt("Key_Toilet"),
      use("take the toilet key"),
      wait(0.5),
      // Out past the door leaf, left ajar into the room.
      walkTo("Door_Classroom1", Vec3(-1.2f, 0, 0), "inside the classroom 1 door"),
      walkTo("Door_Classroom1", Vec3(1.2f, 0, -1.5f), "the corridor outside classroom 1"),
      // The toilets: the first use unlocks, the second opens.
      walkTo("Door_Toilets", Vec3(-1.2f, 0, 0), "the toilets door"),
      lookAt("Door_Toilets", Vec3(0, 1.2f, 0)),
      use("unlock the toilets"),
      wait(1.0),
      use("open the toilets"),
      wait(1.5),
  };
}

float yawOf(Vec3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
float pitchOf(Vec3 v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f; }

}  // namespace

AutoPlayer::AutoPlayer(World& world, AutoplayOptions options)
    : world_(world), input_(world.system<InputSystem>()), options_(std::move(options)), plan_(schoolPlan()) {}

bool AutoPlayer::panelShown(const char* path) const {
  GameObject* o = world_.findPath(path);
  return o && o->activeInHierarchy();
}

bool AutoPlayer::inGame() const { return world_.find("Player") && world_.findPath("PlayerInterface/Panels"); }

void AutoPlayer::click(const char* path) {
  GameObject* o = world_.findPath(path);
  if (!o) return;
  auto* rect = o->getComponent<RectTransform>();
  if (!rect) return;
  input_.push(InputEvent::mouseMove(rect->rect().center(), Vec2(0.0f)));
  input_.push(InputEvent::mouseDown(0));
  clickPhase_ = 1;
}

void AutoPlayer::finish(const char* outcome) {
  hold(false);
  const long s = std::lround(std::max(0.0, world_.time().time - startTime_));
  Log::infof("autoplay: {} in {}:{:02}", outcome, s / 60, s % 60);
  outcome_ = outcome;
  finished_ = true;
}

void AutoPlayer::beforeFrame() {
  if (finished_) return;
  // The release half of a click always follows its press.
  if (clickPhase_ == 1) {
    input_.push(InputEvent::mouseUp(0));
    clickPhase_ = 0;
    return;
  }
  const std::string& scene = world_.activeScene().name;
  if (scene != lastScene_) {
    lastScene_ = scene;
    menuClicked_ = false;
    sceneFrames_ = 0;
  }
  ++sceneFrames_;
  // Panels lay themselves out on their first frames.
  if (sceneFrames_ < 5) return;

  if (!inGame()) {
    if (!menuClicked_ && panelShown("Canvas/Play")) {
      click("Canvas/Play");
      menuClicked_ = true;
    }
    return;
  }
  if (started_) {
    if (panelShown("PlayerInterface/Panels/Final")) return finish("escaped");
    if (panelShown("PlayerInterface/Panels/Lose")) return finish("captured");
    if (world_.time().time - startTime_ > options_.giveUpAfter) return finish("gave up");
  }
  if (panelShown("PlayerInterface/Panels/Skins")) return click("PlayerInterface/Panels/Skins/Skin1");
  if (panelShown("PlayerInterface/Panels/Modes")) {
    if (started_) return;  // picked: the panel is closing
    const std::string button = "PlayerInterface/Panels/Modes/" + options_.mode;
    click(button.c_str());
    started_ = true;
    startTime_ = world_.time().time;
    return;
  }
  if (!started_) {
    // A later level start of the run shows no panels: the game is already on.
    if (sceneFrames_ > 10) {
      started_ = true;
      startTime_ = world_.time().time;
    }
    return;
  }
  if (step_ >= stepCount()) {
    if (!stuckLogged_) {
      Log::infof("autoplay: the plan ends after {} steps; waiting for the game to end", stepCount());
      stuckLogged_ = true;
    }
    return;
  }
  const Step& s = plan_[static_cast<size_t>(step_)];
  if (!stepStarted_) {
    stepStarted_ = true;
    stepStart_ = world_.time().time;
    corners_.clear();
    replans_ = 0;
    useFrames_ = 0;
  }
  if (runStep(s)) {
    ++step_;
    stepStarted_ = false;
  }
}

bool AutoPlayer::runStep(const Step& s) {
  switch (s.kind) {
    case Kind::Wait:
      return world_.time().time - stepStart_ >= s.seconds;
    case Kind::Use:
      // A key press is down on one frame and up on the next.
      if (useFrames_++ == 0) {
        input_.push(InputEvent::keyDown(Key::E));
        return false;
      }
      input_.push(InputEvent::keyUp(Key::E));
      return true;
    case Kind::Look:
      if (look(target(s))) return true;
      if (world_.time().time - stepStart_ > 8 && !stuckLogged_) {
        Log::warningf("autoplay: stuck at step {} ({})", step_, s.label);
        stuckLogged_ = true;
      }
      return false;
    case Kind::Walk:
      return walk(s);
  }
  return false;
}

Vec3 AutoPlayer::target(const Step& s) const {
  GameObject* o = world_.find(s.object);
  return o ? o->transform().position() + s.offset : feet();
}

Vec3 AutoPlayer::feet() const {
  GameObject* p = world_.find("Player");
  return p ? p->transform().position() : Vec3(0);
}
Vec3 AutoPlayer::eyeForward() const {
  GameObject* c = world_.find("Main Camera");
  return c ? c->transform().forward() : Vec3(0, 0, 1);
}
Vec3 AutoPlayer::eyePosition() const {
  GameObject* c = world_.find("Main Camera");
  return c ? c->transform().position() : feet();
}

void AutoPlayer::hold(bool w) {
  if (w == holdingW_) return;
  input_.push(w ? InputEvent::keyDown(Key::W) : InputEvent::keyUp(Key::W));
  holdingW_ = w;
}

bool AutoPlayer::walk(const Step& s) {
  const Vec3 goal = target(s);
  const double now = world_.time().time;
  auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
  if (length(flat(goal - feet())) < s.near) {
    hold(false);
    // Come to rest before the next step acts.
    return true;
  }
  if (corners_.empty()) {
    const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
    corners_.clear();
    if (mesh) {
      const NavPath path = mesh->findPath(feet(), goal);
      for (const auto& c : path.corners) corners_.push_back(c);
    }
    // Without a path the straight line is the best guess.
    if (corners_.size() < 2) corners_ = {feet(), goal};
    corner_ = 1;
    // The path's end is snapped to the mesh; the goal itself is where the step means.
    corners_.back() = goal;
    progressFrom_ = feet();
    progressAt_ = now;
  }
  while (corner_ + 1 < corners_.size() && length(flat(corners_[corner_] - feet())) < 0.4f) ++corner_;
  const Vec3 d = flat(corners_[corner_] - feet());
  turn(error(d).first, error(flat(eyeForward())).second);
  // Walk only roughly facing the corner, so a sharp turn does not carry the body into a wall.
  hold(std::abs(error(d).first) < 45.0f);

  if (now - progressAt_ > 2.0) {
    if (length(flat(feet() - progressFrom_)) < 0.3f) {
      // Stuck on something: plan again from here.
      ++replans_;
      corners_.clear();
    }
    progressFrom_ = feet();
    progressAt_ = now;
  }
  if ((now - stepStart_ > s.seconds || replans_ > 5) && !stuckLogged_) {
    Log::warningf("autoplay: stuck at step {} on the way to {} (x {:.1f}, z {:.1f})", step_, s.label, feet().x,
                  feet().z);
    stuckLogged_ = true;
    hold(false);
  }
  return false;
}

bool AutoPlayer::look(Vec3 at) {
  const auto [yawErr, pitchErr] = error(at - eyePosition());
  if (std::abs(yawErr) < 1.0f && std::abs(pitchErr) < 1.0f) return true;
  turn(yawErr, pitchErr);
  return false;
}

std::pair<float, float> AutoPlayer::error(Vec3 dir) const {
  const Vec3 f = eyeForward();
  float dy = yawOf(dir) - yawOf(f);
  while (dy > 180) dy -= 360;
  while (dy < -180) dy += 360;
  return {dy, pitchOf(dir) - pitchOf(f)};
}

// One frame's mouse step towards the error. Its size is learnt from how far the last step
// turned the view, so the bot needs no knowledge of the look speed.
void AutoPlayer::turn(float yawErr, float pitchErr) {
  const Vec3 f = eyeForward();
  // Only a step made on the frame just run says how far a pixel turns.
  if (lastTurnFrame_ + 1 == world_.time().frameCount) {
    const float dy = yawOf(f) - yawOf(lastForward_);
    const float dp = pitchOf(f) - pitchOf(lastForward_);
    float wdy = dy;
    while (wdy > 180) wdy -= 360;
    while (wdy < -180) wdy += 360;
    if (std::abs(lastStep_.x) > 2 && std::abs(wdy) > 0.05f) gain_.x = std::clamp(wdy / lastStep_.x, -5.0f, 5.0f);
    if (std::abs(lastStep_.y) > 2 && std::abs(dp) > 0.05f) gain_.y = std::clamp(dp / lastStep_.y, -5.0f, 5.0f);
  }
  const Vec2 step(std::clamp(yawErr / gain_.x, -60.0f, 60.0f), std::clamp(pitchErr / gain_.y, -60.0f, 60.0f));
  input_.push(InputEvent::mouseMove(Vec2(640, 360), step));
  lastStep_ = step;
  lastTurnFrame_ = world_.time().frameCount;
  lastForward_ = f;
}

}  // namespace ah
