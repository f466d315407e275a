#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/opponents/GameNpcController.h"
#include "kits/fps/Walker.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Collider.h"

namespace ah {

namespace {

using Kind = AutoPlayer::Step::Kind;

AutoPlayer::Step walkTo(std::string object, Vec3 offset, std::string label, float near = 0.35f) {
  AutoPlayer::Step s{Kind::Walk, std::move(object), offset, near, 60, std::move(label)};
  return s;
}
// Off the mesh: the duct is walked as a straight line.
AutoPlayer::Step crawlTo(std::string object, Vec3 offset, std::string label) {
  AutoPlayer::Step s = walkTo(std::move(object), offset, std::move(label), 0.3f);
  s.straight = true;
  return s;
}
AutoPlayer::Step lookAt(std::string object, Vec3 offset = Vec3(0)) {
  return {Kind::Look, object, offset, 0, 0, "look at " + object};
}
AutoPlayer::Step press(Key k, std::string why) {
  AutoPlayer::Step s{Kind::Press, "", Vec3(0), 0, 0, std::move(why)};
  s.key = static_cast<int>(k);
  return s;
}
// The crouch key toggles, so it is pressed only when the body is not already as wanted (a
// cupboard leaves the player crouched).
AutoPlayer::Step crouch(bool down) {
  AutoPlayer::Step s = press(Key::C, down ? "crouch" : "stand up");
  s.offset.y = down ? 1.0f : 0.0f;
  return s;
}
AutoPlayer::Step use(std::string why) { return press(Key::E, std::move(why)); }
// Taking an item: the step names it, so a hand emptied by hiding knows what to pick up again.
AutoPlayer::Step take(const std::string& item) {
  AutoPlayer::Step s = use("take " + item);
  s.object = item;
  return s;
}
AutoPlayer::Step pause(double s) { return {Kind::Wait, "", Vec3(0), 0, s, "wait"}; }

// Opening a piece of furniture and taking what lies in it.
void takeFrom(std::vector<AutoPlayer::Step>& plan, const std::string& furniture, const std::string& item) {
  plan.push_back(walkTo(furniture, Vec3(0), furniture, 1.0f));
  plan.push_back(lookAt(furniture));
  plan.push_back(use("open " + furniture));
  plan.push_back(pause(1.2));
  plan.push_back(lookAt(item));
  plan.push_back(take(item));
  plan.push_back(pause(0.5));
}
// A locked door: the first use with its key unlocks, the second opens; then the key is dropped.
void unlock(std::vector<AutoPlayer::Step>& plan, const std::string& door, Vec3 before) {
  plan.push_back(walkTo(door, before, door));
  plan.push_back(lookAt(door, Vec3(0, 1.2f, 0)));
  plan.push_back(use("unlock " + door));
  plan.push_back(pause(1.0));
  plan.push_back(use("open " + door));
  plan.push_back(pause(1.5));
  plan.push_back(press(Key::G, "drop the key"));
  plan.push_back(pause(0.5));
}

// The school's solution, in the order a player solves it.
std::vector<AutoPlayer::Step> schoolPlan() {
  std::vector<AutoPlayer::Step> p;
  p.push_back(pause(2.5));  // the mode panel closes itself
  // Classroom 1: the drawers against the north wall hold the toilet key.
  p.push_back(walkTo("ZAM_Commode_001", Vec3(0, 0, -0.9f), "the drawers of classroom 1", 0.3f));
  p.push_back(lookAt("ZAM_Commode_001"));
  p.push_back(use("open the drawers"));
  p.push_back(pause(0.8));
  p.push_back(lookAt("Key_Toilet"));
  p.push_back(take("Key_Toilet"));
  p.push_back(pause(0.5));
  // Out past the door leaf, left ajar into the room.
  p.push_back(walkTo("Door_Classroom1", Vec3(-1.2f, 0, 0), "inside the classroom 1 door"));
  p.push_back(walkTo("Door_Classroom1", Vec3(1.2f, 0, -1.5f), "the corridor outside classroom 1"));
  unlock(p, "Door_Toilets", Vec3(-1.2f, 0, 0));
  // The staff room's cabinet holds the screwdriver; the vent's four screws come out with it.
  takeFrom(p, "DoorCabinet01", "Screwdriver");
  p.push_back(walkTo("VentCover", Vec3(0, 0, 1.0f), "the vent cover", 0.3f));
  for (const char* screw : {"Screw_1", "Screw_2", "Screw_3", "Screw_4"}) {
    p.push_back(lookAt(screw));
    p.push_back(use(std::string("unscrew ") + screw));
    p.push_back(pause(0.6));
  }
  p.push_back(press(Key::G, "drop the screwdriver"));
  // Out of the way while the freed cover falls.
  p.push_back(walkTo("Screw_1", Vec3(0, 0, 2.0f), "back from the vent", 0.3f));
  p.push_back(pause(1.5));
  // Crouched through the duct to the storeroom's grille.
  p.push_back(crouch(true));
  p.push_back(pause(0.5));
  p.push_back(crawlTo("VentCover", Vec3(0, 0, 0.6f), "the vent"));
  p.push_back(crawlTo("DuctGrille", Vec3(0, 0, 1.5f), "the end of the duct"));
  p.push_back(crawlTo("DuctGrille", Vec3(0, 0, 0.7f), "the grille"));
  p.push_back(lookAt("DuctGrille"));
  p.push_back(use("knock the grille loose"));
  p.push_back(pause(1.0));
  p.push_back(crawlTo("DuctGrille", Vec3(0, 0, -1.2f), "into the storeroom"));
  p.push_back(crouch(false));
  p.push_back(pause(0.5));
  p.push_back(walkTo("StoreroomKeyZone", Vec3(0), "the storeroom's key zone", 0.5f));
  takeFrom(p, "ZAM_Commode_003", "Key_Entrance");
  p.push_back(walkTo("Door_Storeroom", Vec3(1.2f, 0, 0), "the storeroom door"));
  p.push_back(lookAt("Door_Storeroom", Vec3(0, 1.2f, 0)));
  p.push_back(use("open the storeroom"));
  p.push_back(pause(1.5));
  // The entrance stays open for the way out.
  unlock(p, "Door_Entrance", Vec3(0, 0, -1.5f));
  // The library's books drop the bookcase key.
  p.push_back(walkTo("Areas/Library/Books/BooksMid", Vec3(0), "the library's books", 1.2f));
  p.push_back(lookAt("Areas/Library/Books/BooksMid"));
  p.push_back(use("move the books"));
  p.push_back(pause(3.0));
  p.push_back(walkTo("Key_Bookcase", Vec3(0), "the bookcase key", 1.0f));
  p.push_back(lookAt("Key_Bookcase"));
  p.push_back(take("Key_Bookcase"));
  p.push_back(pause(0.5));
  // Upstairs: the principal's bookcase door, the archive's drawers, the roof door.
  unlock(p, "Door_Bookcase", Vec3(0, 0, 1.2f));
  takeFrom(p, "ZAM_BedSideTableTwo_001", "Key_Rooftop");
  unlock(p, "Door_Roof", Vec3(-1.2f, 0, 0));
  p.push_back(walkTo("SoccerBall", Vec3(0), "the ball", 1.0f));
  p.push_back(lookAt("SoccerBall"));
  p.push_back(take("SoccerBall"));
  p.push_back(pause(0.5));
  // Out of the open entrance onto the yard's dirt.
  p.push_back(walkTo("", Vec3(0, 0, 125), "the yard"));
  return p;
}

// Closer than this (metres, on the ground plane), a monster that sees the player sends him to hide.
constexpr float kNear = 12.0f;
constexpr const char* kHidingPlaces[] = {
    "Areas/Classroom2/Hide1", "Areas/Hall/Locker1",      "Areas/Library/Hide2",     "Areas/Toilets/Hide3",
    "Areas/Corridor0/Locker2", "Areas/Corridor1/Locker3", "Areas/Corridor1/Locker4",
};

float yawOf(Vec3 v) { return std::atan2(v.x, v.z) * 57.29578f; }
float pitchOf(Vec3 v) { return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f; }

}  // namespace

AutoPlayer::AutoPlayer(World& world, AutoplayOptions options)
    : world_(world), input_(world.system<InputSystem>()), options_(std::move(options)), plan_(schoolPlan()) {}

bool AutoPlayer::panelShown(const char* path) const {
  GameObject* o = world_.findPath(path);
  return o && o->activeInHierarchy();
}

bool AutoPlayer::introPlayCovered() const {
  GameObject* o = world_.findPath("IntroTV/TVCam/TVOverlay/Play");
  auto* rect = o ? o->getComponent<RectTransform>() : nullptr;
  return rect && input_.blockerAt(rect->rect().center()) != 0;
}

bool AutoPlayer::introPlayReady() const {
  GameObject* o = world_.findPath("IntroTV/TVCam/TVOverlay/Play");
  auto* button = o ? o->getComponent<Button>() : nullptr;
  return button && button->isInteractable() && !introPlayCovered();
}

bool AutoPlayer::inGame() const { return world_.find("Player") && world_.findPath("PlayerInterface/Panels"); }

void AutoPlayer::click(const char* path) {
  GameObject* o = world_.findPath(path);
  if (!o) return;
  auto* rect = o->getComponent<RectTransform>();
  if (!rect) return;
  clickAt(rect->rect().center());
}

void AutoPlayer::clickAt(Vec2 at) {
  input_.push(InputEvent::mouseMove(at, Vec2(0.0f)));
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
  // The first run opens on the television intro: its start button leads to the skin panel,
  // and once a mode is picked its play button brings the player back.
  if (panelShown("IntroTV/TVCam/TVOverlay/Begin")) return click("IntroTV/TVCam/TVOverlay/Begin/ChooseSkin");
  if (panelShown("PlayerInterface/Panels/Skins")) return click("PlayerInterface/Panels/Skins/Skin1");
  if (panelShown("PlayerInterface/Panels/Modes")) {
    if (started_) return;  // picked: the panel is closing
    const std::string button = "PlayerInterface/Panels/Modes/" + options_.mode;
    click(button.c_str());
    started_ = true;
    startTime_ = world_.time().time;
    return;
  }
  if (started_ && panelShown("IntroTV/TVCam/TVOverlay/Play")) {
    if (introPlayReady()) return click("IntroTV/TVCam/TVOverlay/Play");
    // The mode's adverts cover it: their corner button closes or skips each, as a player would.
    if (introPlayCovered()) clickAt(Vec2(input_.screenSize().x - 50, 25));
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
  if (hiding()) return;
  const Step& s = plan_[static_cast<size_t>(step_)];
  if (!stepStarted_) beginStep();
  if (runStep(s)) {
    if (std::getenv("AH_AUTOPLAY_TRACE"))
      Log::infof("autoplay: step {} done ({}) at x {:.1f}, y {:.1f}, z {:.1f}, {:.0f} s", step_, s.label, feet().x,
                 feet().y, feet().z, world_.time().time - startTime_);
    ++step_;
    stepStarted_ = false;
  }
}

void AutoPlayer::beginStep() {
  stepStarted_ = true;
  stepStart_ = world_.time().time;
  corners_.clear();
  pathEnd_.clear();
  arrivedAt_ = -1;
  replans_ = 0;
  useFrames_ = 0;
}

bool AutoPlayer::monsterClose() const {
  GameObject* teacher = world_.find("Teacher");
  if (!teacher || !teacher->activeInHierarchy()) return false;
  auto* npc = teacher->getComponent<GameNpcController>();
  const Vec3 d = teacher->transform().position() - feet();
  return npc && npc->targetVisible && std::abs(d.y) < 2.5f && length(Vec3(d.x, 0, d.z)) < kNear;
}

// When the monster comes near and sees the player: to the nearest hiding place it is not
// already closer to, in, and out again once it has gone.
bool AutoPlayer::hiding() {
  const double now = world_.time().time;
  GameObject* teacher = world_.find("Teacher");
  const Vec3 monster = teacher ? teacher->transform().position() : Vec3(1e6f);
  switch (hide_) {
    case Hide::No: {
      if (!options_.hide || !monsterClose()) return false;
      float best = 1e9f;
      for (const char* place : kHidingPlaces) {
        GameObject* spot = world_.findPath(std::string(place) + "/HidePlace");
        if (!spot) continue;
        const Vec3 at = spot->transform().position();
        if (std::abs(at.y - feet().y) > 2.5f) continue;
        const float mine = length(at - feet());
        if (mine > length(at - monster) || mine > best) continue;
        best = mine;
        const Vec3 out = spot->transform().forward();
        hideWalk_ = walkTo(std::string(place) + "/HidePlace", out * 1.0f, std::string("hiding place ") + place, 0.3f);
        hideDoor_ = std::string(place) + "/Hide";
        hideLook_ = out * 0.35f;
      }
      if (best > 1e8f) return false;  // nowhere to run to: carry on
      if (std::getenv("AH_AUTOPLAY_TRACE")) Log::infof("autoplay: hiding in {}", hideWalk_.label);
      hold(false);
      beginStep();
      hide_ = Hide::Going;
      return true;
    }
    case Hide::Going:
      if (walk(hideWalk_)) hide_ = Hide::Looking;
      return true;
    case Hide::Looking: {
      GameObject* door = world_.findPath(hideDoor_);
      if (!door || look(door->transform().position() + hideLook_)) {
        hide_ = Hide::Entering;
        hideFrames_ = 0;
      }
      return true;
    }
    case Hide::Entering:
      if (hideFrames_++ == 0) {
        input_.push(InputEvent::keyDown(Key::E));
      } else if (hideFrames_ == 2) {
        input_.push(InputEvent::keyUp(Key::E));
        hide_ = Hide::In;
        hideSince_ = now;
      }
      return true;
    case Hide::In: {
      // Out once it has been gone a while.
      const Vec3 d = monster - feet();
      if (now - hideSince_ > 6 && length(Vec3(d.x, 0, d.z)) > kNear) {
        hide_ = Hide::Leaving;
        hideFrames_ = 0;
      }
      return true;
    }
    case Hide::Leaving:
      if (hideFrames_++ == 0) {
        input_.push(InputEvent::keyDown(Key::G));
      } else if (hideFrames_ == 2) {
        input_.push(InputEvent::keyUp(Key::G));
      } else if (hideFrames_ > 30) {
        hide_ = Hide::No;
        stepStarted_ = false;  // the interrupted step starts again from here
        pickUpAgain();
      }
      return true;
  }
  return false;
}

// Hiding leaves the hand empty: what the plan had taken last, and still needs, is taken again
// from where it fell before the plan goes on.
void AutoPlayer::pickUpAgain() {
  for (int i = step_ - 1; i >= 0; --i) {
    const Step& s = plan_[static_cast<size_t>(i)];
    if (s.kind == Kind::Press && s.key == static_cast<int>(Key::G)) return;  // dropped on purpose
    if (s.kind != Kind::Press || s.object.empty()) continue;
    GameObject* item = world_.find(s.object);
    GameObject* hand = world_.find("HandAnchor");
    if (!item || !hand || item->transform().parent() == &hand->transform()) return;
    const std::vector<Step> again = {walkTo(s.object, Vec3(0), s.object, 1.0f), lookAt(s.object), take(s.object),
                                     pause(0.5)};
    plan_.insert(plan_.begin() + step_, again.begin(), again.end());
    return;
  }
}

bool AutoPlayer::runStep(const Step& s) {
  switch (s.kind) {
    case Kind::Wait:
      return world_.time().time - stepStart_ >= s.seconds;
    case Kind::Press:
      if (useFrames_ == 0 && s.key == static_cast<int>(Key::C)) {
        GameObject* p = world_.find("Player");
        const Walker* legs = p ? p->getComponent<Walker>() : nullptr;
        if (legs && legs->crouched == (s.offset.y > 0)) return true;
      }
      if (useFrames_ == 0) {
        const long at = std::lround(world_.time().time - startTime_);
        Log::infof("autoplay: {}:{:02} {}", at / 60, at % 60, s.label);
      }
      if (useFrames_ == 0 && std::getenv("AH_AUTOPLAY_TRACE")) {
        RaycastHit h;
        if (Physics::raycast(eyePosition(), eyeForward(), h, 2.5f))
          Log::infof("    the view meets {} at {:.2f} m", h.collider->gameObject().name(), h.distance);
      }
      // A key press is down on one frame and up on the next.
      if (useFrames_++ == 0) {
        input_.push(InputEvent::keyDown(static_cast<Key>(s.key)));
        return false;
      }
      input_.push(InputEvent::keyUp(static_cast<Key>(s.key)));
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
  if (s.object.empty()) return s.offset;
  GameObject* o = s.object.find('/') == std::string::npos ? world_.find(s.object) : world_.findPath(s.object);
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
  // Near the goal, or at the end of the mesh's path to it (furniture stands off the mesh).
  const bool atPathEnd = !s.straight && !pathEnd_.empty() && length(flat(pathEnd_[0] - feet())) < 0.3f;
  if (arrivedAt_ < 0 && (length(flat(goal - feet())) < s.near || atPathEnd)) {
    hold(false);
    arrivedAt_ = now;
  }
  // Hands are busy for a moment after walking: come to rest before the next step acts.
  if (arrivedAt_ >= 0) return now - arrivedAt_ > 0.6;
  if (corners_.empty()) {
    const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
    corners_.clear();
    pathEnd_.clear();
    bool complete = false;
    if (mesh && !s.straight) {
      const NavPath path = mesh->findPath(feet(), goal);
      for (const auto& c : path.corners) corners_.push_back(c);
      complete = path.status == NavPathStatus::Complete;
    }
    // Without a path the straight line is the best guess.
    if (corners_.size() < 2) corners_ = {feet(), goal};
    else if (complete) pathEnd_ = {corners_.back()};
    corner_ = 1;
    progressFrom_ = feet();
    progressAt_ = now;
  }
  while (corner_ + 1 < corners_.size() && length(flat(corners_[corner_] - feet())) < 0.4f) ++corner_;
  const Vec3 d = flat(corners_[corner_] - feet());
  turn(error(d).first, error(flat(eyeForward())).second);
  // Walk only roughly facing the corner, so a sharp turn does not carry the body into a wall.
  hold(std::abs(error(d).first) < 45.0f);

  if (now - progressAt_ > 2.0) {
    if (std::getenv("AH_AUTOPLAY_TRACE"))
      Log::infof("autoplay:   walking to {} at x {:.2f}, y {:.2f}, z {:.2f}, corner {}/{}", s.label, feet().x, feet().y,
                 feet().z, corner_, corners_.size());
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
  // After the intro has put the rig away and back, the view follows a step a frame late: a step
  // is judged, and the next made, two frames on.
  if (lastTurnFrame_ + 1 == world_.time().frameCount) return;
  // Only a step made just before says how far a pixel turns.
  if (lastTurnFrame_ + 2 == world_.time().frameCount) {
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
