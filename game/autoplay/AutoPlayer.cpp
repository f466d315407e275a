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
#include "engine/ui/Text.h"
#include "game/opponents/GameNpcController.h"
#include "game/world/DoorScript.h"
#include "kits/fps/NpcWaypointGroup.h"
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
// A press whose noise calls the monsters: made once none of them is close.
AutoPlayer::Step noisy(AutoPlayer::Step s) {
  s.noisy = true;
  return s;
}
// Taking an item: the step names it, so a hand emptied by hiding knows what to pick up again.
AutoPlayer::Step take(const std::string& item) {
  AutoPlayer::Step s = use("take " + item);
  s.object = item;
  return s;
}
AutoPlayer::Step pause(double s) { return {Kind::Wait, "", Vec3(0), 0, s, "wait"}; }

// Opening a piece of furniture and taking what lies in it.
// A low drawer's front hides what lies in it from a step away: then the player leans in over it.
void takeFrom(std::vector<AutoPlayer::Step>& plan, const std::string& furniture, const std::string& item,
              bool lowDrawer = false) {
  plan.push_back(walkTo(furniture, Vec3(0), furniture, 1.0f));
  plan.push_back(lookAt(furniture));
  plan.push_back(use("open " + furniture));
  plan.push_back(pause(1.2));
  if (lowDrawer) plan.push_back(walkTo(item, Vec3(0), "over " + item, 0.55f));
  plan.push_back(lookAt(item));
  plan.push_back(take(item));
  plan.push_back(pause(0.5));
}
// A locked door: the first use with its key unlocks, the second opens; then the key is dropped.
// The use must land on a leaf: a double door's centre is the gap between its leaves.
void unlock(std::vector<AutoPlayer::Step>& plan, const std::string& door, Vec3 before, Vec3 aim = Vec3(0, 1.2f, 0)) {
  plan.push_back(walkTo(door, before, door));
  plan.push_back(lookAt(door, aim));
  plan.push_back(use("unlock " + door));
  plan.push_back(pause(1.0));
  plan.push_back(use("open " + door));
  plan.push_back(pause(1.5));
  plan.push_back(noisy(press(Key::G, "drop the key")));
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
  p.push_back(crawlTo("DuctGrille", Vec3(0, 0, -2.0f), "into the storeroom"));
  p.push_back(crouch(false));
  p.push_back(pause(0.5));
  p.push_back(walkTo("StoreroomKeyZone", Vec3(0), "the storeroom's key zone", 0.5f));
  takeFrom(p, "ZAM_Commode_003", "Key_Entrance");
  p.push_back(walkTo("Door_Storeroom", Vec3(1.2f, 0, 0), "the storeroom door"));
  p.push_back(lookAt("Door_Storeroom", Vec3(0, 1.2f, 0)));
  p.push_back(use("open the storeroom"));
  p.push_back(pause(1.5));
  // The entrance stays open for the way out.
  unlock(p, "Door_Entrance", Vec3(0, 0, -1.5f), Vec3(-0.5f, 1.2f, 0));
  // The library's books drop the bookcase key.
  p.push_back(walkTo("Areas/Library/Books/BooksMid", Vec3(0), "the library's books", 1.2f));
  p.push_back(lookAt("Areas/Library/Books/BooksMid"));
  p.push_back(noisy(use("move the books")));
  p.push_back(pause(3.0));
  p.push_back(walkTo("Key_Bookcase", Vec3(0), "the bookcase key", 1.0f));
  p.push_back(lookAt("Key_Bookcase"));
  p.push_back(take("Key_Bookcase"));
  p.push_back(pause(0.5));
  // Upstairs: the principal's bookcase door, the archive's drawers, the roof door.
  unlock(p, "Door_Bookcase", Vec3(0, 0, 1.2f));
  takeFrom(p, "ZAM_BedSideTableTwo_001", "Key_Rooftop", true);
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
constexpr float kNear = 14.0f;
// An awake monster whose walk to the player is shorter than this sends him to hide unseen.
constexpr float kReach = 9.0f;
// A walk waits while its next stretch passes closer than this to an awake monster.
constexpr float kBerth = 5.0f;
constexpr float kLookAhead = 14.0f;
// How far along its way a monster's sight is foreseen, and how far it sees.
constexpr float kRouteAhead = 12.0f;
constexpr float kSight = 16.0f;
// A monster walking to a noise turns on an unhidden player closer than this, walls or not.
constexpr float kNoiseDraw = 10.0f;
// How far the bot keeps from such a monster's way, and how fast it reckons to run.
constexpr float kNoiseSafe = 12.0f;
constexpr float kRunSpeed = 5.0f;
// A noise is made only while every monster is further than this by the mesh.
constexpr float kNoiseQuiet = 16.0f;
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
  sprint(false);
  const long s = std::lround(std::max(0.0, world_.time().time - startTime_));
  Log::infof("autoplay: {} in {}:{:02}", outcome, s / 60, s % 60);
  // What the finished-game panel tells the player, so a run can be checked against it.
  for (const char* path : {"PlayerInterface/Panels/Final/Mode", "PlayerInterface/Panels/Final/Time"}) {
    GameObject* o = panelShown(path) ? world_.findPath(path) : nullptr;
    if (const Text* t = o ? o->getComponent<Text>() : nullptr) Log::infof("autoplay: the panel reads \"{}\"", t->text);
  }
  outcome_ = outcome;
  finished_ = true;
}

void AutoPlayer::beforeFrame() {
  if (finished_) return;
  if (releaseUse_) {
    input_.push(InputEvent::keyUp(Key::E));
    releaseUse_ = false;
  }
  if (releaseCrouch_) {
    input_.push(InputEvent::keyUp(Key::C));
    releaseCrouch_ = false;
  }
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
  if (std::getenv("AH_AUTOPLAY_TRACE")) traceMonster();
  if (hiding()) return;
  const Step& s = plan_[static_cast<size_t>(step_)];
  if (!stepStarted_) beginStep();
  if (runStep(s)) {
    if (std::getenv("AH_AUTOPLAY_TRACE"))
      Log::infof("autoplay: step {} done ({}) at x {:.1f}, y {:.1f}, z {:.1f}, {:.0f} s", step_, s.label, feet().x,
                 feet().y, feet().z, world_.time().time - startTime_);
    if (std::getenv("AH_AUTOPLAY_TRACE")) {
      RaycastHit h;
      GameObject* hand = world_.find("HandAnchor");
      Log::infof("    on {}, hand holds {}",
                 Physics::raycast(feet() + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), h, 1.0f) ? h.collider->gameObject().tag() : "nothing",
                 hand && hand->transform().childCount() > 0 ? hand->transform().child(0)->gameObject().name() : "nothing");
    }
    if (s.kind == Kind::Walk) actAt_ = feet();
    ++step_;
    stepStarted_ = false;
  }
}

// The interrupted step starts again from here. What follows a walk (a look, a press, a crawl)
// is done from where that walk ended, so the bot first goes back there.
void AutoPlayer::resumePlan() {
  stepStarted_ = false;
  if (step_ >= stepCount()) return;
  const Step& s = plan_[static_cast<size_t>(step_)];
  if (s.kind == Kind::Walk && !s.straight) return;
  if (length(Vec3(feet().x - actAt_.x, 0, feet().z - actAt_.z)) < 0.7f) return;
  plan_.insert(plan_.begin() + step_, walkTo("", actAt_, "back to where the plan was", 0.3f));
}

void AutoPlayer::beginStep() {
  stepStarted_ = true;
  stepStart_ = world_.time().time;
  quietCheckedAt_ = -1e9;
  corners_.clear();
  pathEnd_.clear();
  arrivedAt_ = -1;
  replans_ = 0;
  useFrames_ = 0;
}

void AutoPlayer::traceMonster() {
  const double now = world_.time().time;
  if (now - lastTrace_ < 1.0) return;
  lastTrace_ = now;
  if (GameObject* p = world_.find("Player"))
    if (const Walker* legs = p->getComponent<Walker>())
      Log::infof("autoplay:   legs input {:.2f} crouched {} sprinting {} held {} speed x{:.2f}", legs->inputY, legs->crouched,
                 legs->sprinting, legs->sprintHeld, legs->speedMultiplier);
  for (GameNpcController* npc : world_.findComponents<GameNpcController>()) {
  if (npc->kid || !npc->hostile()) continue;
  const Vec3 m = npc->transform().position();
  GameObject* t = npc->target.get();
  const Vec3 tp = t ? t->transform().position() : Vec3(0);
  Log::infof("autoplay:   frame {} {} x {:.1f} y {:.1f} z {:.1f} routine {} hunting {} sees {} target {} ({:.0f}, {:.0f}, {:.0f}) | me x {:.1f} y {:.1f} z {:.1f} hide {}",
             world_.time().frameCount, npc->gameObject().name(), m.x, m.y, m.z, static_cast<int>(npc->routine()), npc->hunting, npc->targetVisible, t ? t->name() : "-",
             tp.x, tp.y, tp.z, feet().x, feet().y, feet().z, static_cast<int>(hide_));
  }
}

std::vector<AutoPlayer::Threat> AutoPlayer::threats() const {
  std::vector<Threat> out;
  GameObject* player = world_.find("Player");
  for (GameNpcController* npc : world_.findComponents<GameNpcController>()) {
    if (npc->kid || !npc->hostile() || !npc->isActiveAndEnabled()) continue;
    const Vec3 at = npc->transform().position();
    const Vec3 d = at - feet();
    if (std::abs(d.y) > 2.5f) continue;  // another floor
    Threat t;
    t.at = at;
    t.distance = length(Vec3(d.x, 0, d.z));
    t.awake = npc->routine() != NpcController::Routine::None;
    t.sees = npc->targetVisible && npc->target.get() == player;
    t.chasing = npc->hunting && npc->target.get() == player;
    t.body = &npc->transform();
    t.loop = patrolLoop(npc->waypointGroup.get());
    // Its way ahead: to what it hunts, else to its next waypoint.
    t.route = {at};
    Vec3 heading = at;
    if (npc->hunting && npc->target.get()) heading = npc->target->transform().position();
    else if (NpcWaypointGroup* g = npc->waypointGroup.get(); g && g->count() > 0) {
      const int wp = std::clamp(npc->currentWaypoint(), 0, g->count() - 1);
      heading = g->point(wp);
      // At its waypoint it is about to leave for the next one.
      if (length(Vec3(heading.x - at.x, 0, heading.z - at.z)) < 1.5f) heading = g->point((wp + 1) % g->count());
    }
    const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
    if (t.awake && mesh && length(heading - at) > 0.5f) {
      const NavPath path = mesh->findPath(at, heading);
      float left = kRouteAhead;
      for (size_t i = 1; i < path.corners.size() && left > 0; ++i) {
        const Vec3 a = path.corners[i - 1], b = path.corners[i];
        const float len = length(b - a);
        for (float u = 2.0f; u <= len && u <= left; u += 2.0f) t.route.push_back(a + (b - a) * (u / len));
        if (len <= left) t.route.push_back(b);
        left -= len;
      }
    }
    out.push_back(t);
  }
  return out;
}

// The patrol as the monster walks it, waypoint to waypoint round the loop.
const std::vector<Vec3>* AutoPlayer::patrolLoop(const NpcWaypointGroup* group) const {
  if (!group || group->count() < 2) return nullptr;
  auto found = loops_.find(group);
  if (found != loops_.end()) return &found->second;
  std::vector<Vec3>& loop = loops_[group];
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  for (int i = 0; i < group->count(); ++i) {
    const Vec3 a = group->point(i), b = group->point((i + 1) % group->count());
    if (!mesh) {
      loop.push_back(a);
      continue;
    }
    const NavPath path = mesh->findPath(a, b);
    if (path.corners.empty()) loop.push_back(a);
    for (size_t k = 0; k + 1 < path.corners.size(); ++k) loop.push_back(path.corners[k]);
  }
  if (!loop.empty()) loop.push_back(loop.front());
  return &loop;
}

namespace {

float pathLength(const std::vector<Vec3>& corners) {
  float l = 0;
  for (size_t i = 1; i < corners.size(); ++i) l += length(corners[i] - corners[i - 1]);
  return l;
}

// How close the polyline's first `ahead` metres come to `p`, on the ground plane.
float closestApproach(const std::vector<Vec3>& corners, size_t from, Vec3 start, Vec3 p, float ahead) {
  auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
  float best = length(flat(p - start));
  Vec3 a = start;
  for (size_t i = from; i < corners.size() && ahead > 0; ++i) {
    Vec3 b = corners[i];
    const Vec3 ab = flat(b - a);
    const float len = length(ab);
    if (len > ahead) b = a + (b - a) * (ahead / len);
    ahead -= len;
    const Vec3 ap = flat(p - a);
    const float t = len > 1e-4f ? std::clamp(dot(ap, ab) / (len * len), 0.0f, 1.0f) : 0.0f;
    best = std::min(best, length(ap - ab * t));
    a = b;
  }
  return best;
}

// A shut door leaf across the polyline, at chest height.
bool crossesShutDoor(const std::vector<Vec3>& corners) {
  for (size_t i = 1; i < corners.size(); ++i) {
    const Vec3 a = corners[i - 1] + Vec3(0, 1.0f, 0), b = corners[i] + Vec3(0, 1.0f, 0);
    const float len = length(b - a);
    if (len < 1e-3f) continue;
    RaycastHit hit;
    if (Physics::raycast(a, (b - a) / len, hit, len) && hit.collider->gameObject().name() == "Leaf") return true;
  }
  return false;
}

// Room for the body at a spot on the mesh: the mesh knows walls, not what moves (an open leaf).
bool roomToStand(Vec3 spot, const GameObject* player) {
  for (Collider* c : Physics::overlapSphere(spot + Vec3(0, 0.9f, 0), 0.3f)) {
    if (player && c->gameObject().transform().isChildOf(player->transform())) continue;
    if (player && &c->gameObject() == player) continue;
    return false;
  }
  return true;
}

// Where a walker is after `d` metres along the polyline.
Vec3 alongWay(const std::vector<Vec3>& way, float d) {
  if (way.empty()) return Vec3(0);
  for (size_t i = 1; i < way.size(); ++i) {
    const float len = length(way[i] - way[i - 1]);
    if (d <= len && len > 1e-4f) return way[i - 1] + (way[i] - way[i - 1]) * (d / len);
    d -= len;
  }
  return way.back();
}

}  // namespace

bool AutoPlayer::offTheirWay(const std::vector<Threat>& near, Vec3 point) const {
  for (const Threat& t : near) {
    if (!t.awake) continue;
    for (const Vec3& r : t.route)
      if (length(Vec3(point.x - r.x, 0, point.z - r.z)) < kBerth) return false;
    if (t.loop && t.loop->size() > 1 && closestApproach(*t.loop, 1, t.loop->front(), point, 1e9f) < 3.5f) return false;
  }
  return true;
}

bool AutoPlayer::mustHide(const std::vector<Threat>& near) const {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  for (const Threat& t : near) {
    if (!t.awake) continue;
    if ((t.sees || t.chasing) && t.distance < kNear) return true;
    if (t.distance < kReach) {
      // Unseen but close: only when it can walk to the player soon (not through a wall).
      if (!mesh) return true;
      const NavPath path = mesh->findPath(t.at, feet());
      if (path.status == NavPathStatus::Complete && path.length() < kReach) return true;
    }
  }
  return false;
}

bool AutoPlayer::safeToLeave(const std::vector<Threat>& near) const {
  for (const Threat& t : near) {
    if (!t.awake) continue;  // it gave up and stands blind
    if (t.distance < kNear || t.chasing) return false;
  }
  return true;
}

bool AutoPlayer::pathThreatened(const std::vector<Threat>& near) const {
  if (corners_.empty()) return false;
  for (const Threat& t : near) {
    if (!t.awake || t.distance > kNear + kLookAhead + kRouteAhead) continue;
    for (const Vec3& at : t.route)
      if (closestApproach(corners_, corner_, feet(), at, kLookAhead) < kBerth) return true;
  }
  return false;
}

// What the monster's eyes meet on the way to a standing player's head at `point`.
// From where it stands or from anywhere along its way ahead.
bool AutoPlayer::seenFrom(const Threat& t, Vec3 point) const {
  if (!t.awake) return false;
  GameObject* player = world_.find("Player");
  const Vec3 head = point + Vec3(0, 1.4f, 0);
  for (const Vec3& from : t.route) {
    const Vec3 eye = from + Vec3(0, 1.7f, 0);
    const float dist = length(head - eye);
    if (dist > kSight) continue;
    if (dist < 1e-3f) return true;
    bool blocked = false;
    for (const RaycastHit& h : Physics::raycastAll(eye, (head - eye) / dist, dist)) {
      if (!h.transform || h.transform == t.body || h.transform->isChildOf(*t.body)) continue;
      if (player && (h.transform == &player->transform() || h.transform->isChildOf(player->transform()))) continue;
      if (h.distance < dist - 0.3f) blocked = true;
    }
    if (!blocked) return true;
  }
  return false;
}

bool AutoPlayer::inSight(const std::vector<Threat>& near, Vec3 point) const {
  return std::any_of(near.begin(), near.end(), [&](const Threat& t) { return seenFrom(t, point); });
}

std::vector<AutoPlayer::RingSpot> AutoPlayer::ringSpots(float r) const {
  std::vector<RingSpot> spots;
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh) return spots;
  const GameObject* player = world_.find("Player");
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 0.3926991f;
    const auto spot = mesh->nearestPoint(feet() + Vec3(std::cos(a) * r, 0, std::sin(a) * r));
    if (!spot || std::abs(spot->y - feet().y) > 1.0f) continue;
    const NavPath path = mesh->findPath(feet(), *spot);
    if (path.status != NavPathStatus::Complete) continue;
    std::vector<Vec3> way(path.corners.begin(), path.corners.end());
    if (crossesShutDoor(way) || !roomToStand(*spot, player)) continue;
    spots.push_back({*spot, std::move(way)});
  }
  return spots;
}

bool AutoPlayer::pickCover(const std::vector<Threat>& near) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh) return false;
  float best = 1e9f;
  for (float r : {2.5f, 4.5f, 7.0f, 10.0f}) {
    for (const RingSpot& ring : ringSpots(r)) {
      const Vec3* spot = &ring.at;
      const std::vector<Vec3>& way = ring.way;
      const float len = pathLength(way);
      if (len > best || len > 2.5f * r + 2.0f) continue;
      bool ok = !inSight(near, *spot);
      for (const Threat& t : near) {
        if (!ok || !t.awake) continue;
        const float there = length(Vec3(spot->x - t.at.x, 0, spot->z - t.at.z));
        if (there < std::min(t.distance, 6.0f) || closestApproach(way, 1, feet(), t.at, 1e9f) < 3.0f) ok = false;

      }
      // Well off its way and its rounds, where it would feel the player close by.
      if (!ok || !offTheirWay(near, *spot)) continue;
      best = len;
      coverWalk_ = walkTo("", *spot, "cover", 0.3f);
    }
    if (best < 1e8f) return true;  // the nearest ring with cover wins
  }
  return false;
}

bool AutoPlayer::pickFlight(const std::vector<Threat>& near) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh) return false;
  float best = -1e9f;
  for (float r : {8.0f, 14.0f, 20.0f}) {
    for (const RingSpot& ring : ringSpots(r)) {
      const Vec3* spot = &ring.at;
      const std::vector<Vec3>& way = ring.way;
      float margin = 1e9f;
      bool ok = true;
      for (const Threat& t : near) {
        if (!t.awake) continue;
        const float pass = closestApproach(way, 1, feet(), t.at, 1e9f);
        if (pass < std::min(3.0f, t.distance * 0.8f)) ok = false;
        margin = std::min(margin, length(Vec3(spot->x - t.at.x, 0, spot->z - t.at.z)));
      }
      const float score = margin - 0.3f * pathLength(way);
      if (!ok || score <= best) continue;
      best = score;
      coverWalk_ = walkTo("", *spot, "away", 0.5f);
    }
  }
  return best > -1e8f;
}

// The nearest hiding place whose way there keeps clear of every awake monster.
bool AutoPlayer::pickHidingPlace(const std::vector<Threat>& near) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  float best = 1e9f;
  for (const char* place : kHidingPlaces) {
    GameObject* spot = world_.findPath(std::string(place) + "/HidePlace");
    if (!spot) continue;
    const Vec3 out = spot->transform().forward();
    const Vec3 door = spot->transform().position() + out * 1.0f;
    if (std::abs(door.y - feet().y) > 2.5f) continue;
    std::vector<Vec3> way = {feet(), door};
    if (mesh) {
      const NavPath path = mesh->findPath(feet(), door);
      if (path.status != NavPathStatus::Complete) continue;
      way.assign(path.corners.begin(), path.corners.end());
    }
    const float mine = pathLength(way);
    bool clear = mine < best && !crossesShutDoor(way);
    for (const Threat& t : near) {
      if (!clear || !t.awake) continue;
      // Not past it nor across its way ahead, and there well before it.
      if (closestApproach(way, 1, feet(), t.at, 1e9f) < 5.0f) clear = false;
      for (const Vec3& r : t.route)
        if (clear && closestApproach(way, 1, feet(), r, 1e9f) < 3.0f) clear = false;
      if (length(Vec3(door.x - t.at.x, 0, door.z - t.at.z)) < mine * 0.5f) clear = false;
    }
    if (!clear) continue;
    best = mine;
    hideWalk_ = walkTo(std::string(place) + "/HidePlace", out * 1.0f, std::string("hiding place ") + place, 0.3f);
    hideDoor_ = std::string(place) + "/Hide";
    hideLook_ = out * 0.35f;
  }
  return best < 1e8f;
}

std::vector<AutoPlayer::Hunt> AutoPlayer::noiseHunts() const {
  std::vector<Hunt> out;
  GameObject* player = world_.find("Player");
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  for (GameNpcController* npc : world_.findComponents<GameNpcController>()) {
    if (npc->kid || !npc->hostile() || !npc->isActiveAndEnabled() || !npc->hunting) continue;
    GameObject* t = npc->target.get();
    if (!t || t == player || t->getComponent<NpcController>()) continue;
    Hunt h;
    h.speed = std::max(npc->walkSpeed, 0.5f);
    const Vec3 at = npc->transform().position(), noise = t->transform().position();
    // One that has not got on for a while (held up on its way) is reckoned where it stands.
    Stall& st = stalls_[npc];
    const double now = world_.time().time;
    if (length(at - st.at) > 0.5f || now - st.since > 60) st = {at, now};
    if (now - st.since > 4) {
      h.way = {at, at};
      out.push_back(std::move(h));
      continue;
    }
    if (mesh) {
      const NavPath path = mesh->findPath(at, noise);
      h.way.assign(path.corners.begin(), path.corners.end());
    }
    if (h.way.size() < 2) h.way = {at, noise};
    out.push_back(std::move(h));
  }
  return out;
}

float AutoPlayer::huntMargin(const std::vector<Hunt>& hunts, const std::vector<Vec3>& path, float linger) const {
  const float arrive = pathLength(path) / kRunSpeed;
  float until = arrive + std::max(linger, 0.0f);
  if (linger < 0)
    for (const Hunt& h : hunts) until = std::max(until, pathLength(h.way) / h.speed);
  float least = 1e9f;
  for (float t = 0;; t += 0.2f) {
    const Vec3 me = alongWay(path, std::min(t, arrive) * kRunSpeed);
    for (const Hunt& h : hunts) least = std::min(least, length(me - alongWay(h.way, t * h.speed)));
    if (t >= until) break;
  }
  return least;
}

// A noise made here now would call every monster (any floor) straight here: too soon when one
// is near by the mesh, or when no refuge could be reached before they come.
bool AutoPlayer::monsterClose() {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  std::vector<Hunt> would;
  for (GameNpcController* npc : world_.findComponents<GameNpcController>()) {
    if (npc->kid || !npc->hostile() || !npc->isActiveAndEnabled()) continue;
    const Vec3 at = npc->transform().position();
    Hunt h;
    h.speed = std::max(npc->walkSpeed, 0.5f);
    if (mesh) {
      const NavPath path = mesh->findPath(at, feet());
      if (path.status != NavPathStatus::Complete) continue;
      if (path.length() < kNoiseQuiet) return true;
      h.way.assign(path.corners.begin(), path.corners.end());
    }
    if (h.way.size() < 2) h.way = {at, feet()};
    would.push_back(std::move(h));
  }
  return !would.empty() && !pickRefuge(would, false);
}

bool AutoPlayer::onDirt(Vec3 point) const {
  RaycastHit h;
  return Physics::raycast(point + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), h, 1.5f) && h.collider->gameObject().compareTag("Dirt");
}

// The rest of the plan's walk from where the bot stands, or just where it stands.
std::vector<Vec3> AutoPlayer::pathAhead() const {
  std::vector<Vec3> way = {feet()};
  if (step_ >= stepCount()) return way;
  const Step& s = plan_[static_cast<size_t>(step_)];
  if (s.kind != Kind::Walk || hide_ != Hide::No) return way;
  if (stepStarted_ && !corners_.empty()) {
    for (size_t i = corner_; i < corners_.size(); ++i) way.push_back(corners_[i]);
    return way;
  }
  if (const NavMesh* mesh = world_.system<NavigationSystem>().mesh()) {
    const NavPath path = mesh->findPath(feet(), target(s));
    if (path.corners.size() >= 2) way.assign(path.corners.begin(), path.corners.end());
  }
  return way;
}

bool AutoPlayer::huntsAllowPlan(const std::vector<Hunt>& hunts) {
  huntHolds_ = false;
  if (hunts.empty() || onDirt(feet())) return true;
  // The walk, and a moment at its end for what the plan does there.
  const std::vector<Vec3> ahead = pathAhead();
  if (ahead.size() > 1 && huntMargin(hunts, ahead, 3.0f) >= kNoiseSafe) return true;
  // Standing still is safe: the walk waits here until the monsters are at their noise.
  if (huntMargin(hunts, {feet()}, -1) >= kNoiseSafe) {
    huntHolds_ = ahead.size() > 1;
    return true;
  }
  return false;
}

bool AutoPlayer::pickRefuge(const std::vector<Hunt>& hunts, bool go) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh) return false;
  const std::vector<Threat> near = threats();
  // The shortest way that stays clear throughout; failing that, the one keeping furthest off.
  float bestLen = 1e9f, bestMargin = -1;
  bool safe = false;
  auto consider = [&](const std::vector<Vec3>& way, float linger, float extra, auto&& choose) {
    const float margin = huntMargin(hunts, way, linger);
    const float len = pathLength(way) + extra;
    const bool ok = margin >= kNoiseSafe;
    if (ok ? (!safe || len < bestLen) : (!safe && margin > bestMargin)) {
      safe = safe || ok;
      bestLen = len;
      bestMargin = margin;
      choose();
    }
  };
  bool hidingPlace = false;
  for (const char* place : kHidingPlaces) {
    GameObject* spot = world_.findPath(std::string(place) + "/HidePlace");
    if (!spot) continue;
    const Vec3 out = spot->transform().forward();
    const Vec3 door = spot->transform().position() + out * 1.0f;
    const NavPath path = mesh->findPath(feet(), door);
    if (path.status != NavPathStatus::Complete) continue;
    const std::vector<Vec3> way(path.corners.begin(), path.corners.end());
    if (crossesShutDoor(way)) continue;
    bool clear = true;
    for (const Threat& t : near)
      if (t.awake && (t.sees || t.chasing) && closestApproach(way, 1, feet(), t.at, 1e9f) < 3.0f) clear = false;
    if (!clear) continue;
    // Looking at its door and getting in takes a couple of seconds; inside, no monster minds him.
    consider(way, 2.0f, 3.0f, [&] {
      hidingPlace = true;
      if (!go) return;
      hideWalk_ = walkTo(std::string(place) + "/HidePlace", out * 1.0f, std::string("hiding place ") + place, 0.3f);
      hideDoor_ = std::string(place) + "/Hide";
      hideLook_ = out * 0.35f;
    });
  }
  for (float r : {3.0f, 6.0f, 9.0f, 13.0f, 18.0f, 24.0f}) {
    for (const RingSpot& ring : ringSpots(r)) {
      const Vec3* spot = &ring.at;
      const std::vector<Vec3>& way = ring.way;
      if (pathLength(way) > 2.5f * r + 4.0f) continue;
      const bool outside = onDirt(*spot);
      // Indoors, out of sight of any monster walking its rounds.
      if (!outside && inSight(near, *spot)) continue;
      consider(way, outside ? 0.0f : -1.0f, 0.0f, [&] {
        hidingPlace = false;
        if (!go) return;
        coverWalk_ = walkTo("", *spot, outside ? "out of the school" : "out of its reach", 0.4f);
      });
    }
  }
  if (!go) return safe;
  if (bestMargin < 0) return false;
  if (std::getenv("AH_AUTOPLAY_TRACE"))
    Log::infof("autoplay: a monster comes to a noise: {} ({:.1f} m off it{})",
               hidingPlace ? hideWalk_.label : coverWalk_.label, bestMargin, safe ? "" : ", the best there is");
  hold(false);
  beginStep();
  hide_ = hidingPlace ? Hide::Going : Hide::ToRefuge;
  return true;
}

// When the monster comes near and sees the player: to the nearest hiding place it is not
// already closer to, in, and out again once it has gone.
bool AutoPlayer::hiding() {
  const double now = world_.time().time;
  if (!options_.hide) return false;
  switch (hide_) {
    case Hide::No: {
      huntHolds_ = false;
      // In the duct no monster reaches the player.
      if (step_ < stepCount() && plan_[static_cast<size_t>(step_)].straight) return false;
      const std::vector<Threat> near = threats();
      const bool must = mustHide(near);
      // A monster called by a noise: keep out of its reach until it is there.
      if (!must) {
        const std::vector<Hunt> hunts = noiseHunts();
        if (!huntsAllowPlan(hunts) && pickRefuge(hunts)) return true;
      }
      // A monster coming along the way: wait where it cannot see, else duck out of its sight.
      if (!must && !(walkThreatened_ && (inSight(near, feet()) || !offTheirWay(near, feet())))) return false;
      // Close by but unseen, and out of its sight all along its way: a dash past it would show
      // him, so he keeps still where he is.
      const bool seenNow = std::any_of(near.begin(), near.end(), [](const Threat& t) { return t.sees || t.chasing; });
      if (must && !seenNow && !inSight(near, feet()) && offTheirWay(near, feet())) {
        hold(false);
        sprint(false);
        walkThreatened_ = true;
        return true;
      }
      if (must && pickHidingPlace(near)) {
        if (std::getenv("AH_AUTOPLAY_TRACE")) Log::infof("autoplay: hiding in {}", hideWalk_.label);
        hold(false);
        beginStep();
        hide_ = Hide::Going;
        return true;
      }
      const bool seen = std::any_of(near.begin(), near.end(), [](const Threat& t) { return t.sees || t.chasing; });
      if (!pickCover(near) && !(seen && pickFlight(near))) return false;  // nowhere to go: carry on
      if (std::getenv("AH_AUTOPLAY_TRACE"))
        Log::infof("autoplay: taking cover at x {:.1f}, z {:.1f}", coverWalk_.offset.x, coverWalk_.offset.z);
      hold(false);
      beginStep();
      hide_ = Hide::ToCover;
      return true;
    }
    case Hide::ToCover: {
      const std::vector<Threat> near = threats();
      wantSprint_ = std::any_of(near.begin(), near.end(), [](const Threat& t) { return t.sees || t.chasing; });
      if (walk(coverWalk_) || now - stepStart_ > 8) {
        wantSprint_ = false;
        sprint(false);
        hide_ = Hide::InCover;
        hideSince_ = now;
      }
      return true;
    }
    case Hide::InCover: {
      const std::vector<Threat> near = threats();
      if (mustHide(near) || inSight(near, feet())) {
        // Found again: somewhere better, or a hiding place.
        if (now - hideSince_ > 0.5) {
          hide_ = Hide::No;
          walkThreatened_ = true;
          if (mustHide(near) && pickHidingPlace(near)) {
            beginStep();
            hide_ = Hide::Going;
          } else if (pickCover(near) || pickFlight(near)) {
            beginStep();
            hide_ = Hide::ToCover;
          } else {
            // Nowhere better: on with the plan rather than wait to be caught.
            stepStarted_ = false;
          }
        }
        return true;
      }
      if (now - hideSince_ > 2 && safeToLeave(near)) {
        hide_ = Hide::No;
        resumePlan();
      }
      // Gone out of sight along its way: the plan's walk waits for it where it stands.
      if (now - hideSince_ > 4) {
        hide_ = Hide::No;
        resumePlan();
      }
      return true;
    }
    case Hide::ToRefuge:
      wantSprint_ = true;
      if (walk(coverWalk_) || now - stepStart_ > 12) {
        wantSprint_ = false;
        sprint(false);
        hide_ = Hide::InRefuge;
        hideSince_ = now;
        refugeCheckedAt_ = now;
      }
      return true;
    case Hide::InRefuge: {
      hold(false);
      if (mustHide(threats())) {
        hide_ = Hide::No;  // seen: the hiding rules take over
        return true;
      }
      const std::vector<Hunt> hunts = noiseHunts();
      // Gone to their noise, or the plan's next walk is clear of them.
      hide_ = Hide::No;
      resumePlan();
      const bool goOn = hunts.empty() || (huntsAllowPlan(hunts) && !huntHolds_);
      huntHolds_ = false;
      if (goOn) return true;
      hide_ = Hide::InRefuge;
      // Its way changed (another noise, a door): somewhere else if this is no longer far enough.
      if (now - refugeCheckedAt_ > 0.5) {
        refugeCheckedAt_ = now;
        if (!onDirt(feet()) && huntMargin(hunts, {feet()}, -1) < kNoiseSafe - 1.0f) pickRefuge(hunts);
      }
      return true;
    }
    case Hide::Going:
      wantSprint_ = true;
      if (walk(hideWalk_)) {
        wantSprint_ = false;
        sprint(false);
        hide_ = Hide::Looking;
      }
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
      if (tapKey(Key::E)) {
        hide_ = Hide::In;
        hideSince_ = now;
      }
      return true;
    case Hide::In: {
      // Out once it has been gone a while.
      if (now - hideSince_ > 6 && safeToLeave(threats()) && huntMargin(noiseHunts(), {feet()}, 3.0f) >= kNoiseSafe) {
        hide_ = Hide::Leaving;
        hideFrames_ = 0;
      }
      return true;
    }
    case Hide::Leaving:
      tapKey(Key::G);
      if (hideFrames_ > 30) {
        hide_ = Hide::No;
        resumePlan();
        pickUpAgain();
      }
      return true;
  }
  return false;
}

// A key down for two frames, counted on hideFrames_; true on the frame it comes up.
bool AutoPlayer::tapKey(Key key) {
  if (hideFrames_++ == 0) {
    input_.push(InputEvent::keyDown(key));
  } else if (hideFrames_ == 2) {
    input_.push(InputEvent::keyUp(key));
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
      if (s.key == static_cast<int>(Key::C)) {
        GameObject* p = world_.find("Player");
        const Walker* legs = p ? p->getComponent<Walker>() : nullptr;
        if (!legs || legs->crouched == (s.offset.y > 0)) {
          hold(false);
          return true;
        }
        // Standing needs headroom: a little further on, the press is tried again.
        if (useFrames_ >= 2) {
          hold(world_.time().time - stepStart_ < 0.3);
          if (world_.time().time - stepStart_ < 0.5) return false;
          stepStart_ = world_.time().time;
          useFrames_ = 0;
        }
      }
      if (useFrames_ == 0 && s.noisy && options_.hide && world_.time().time - stepStart_ < 60) {
        // Checked twice a second: it weighs every refuge against every monster.
        if (world_.time().time - quietCheckedAt_ > 0.5) {
          quietCheckedAt_ = world_.time().time;
          tooSoon_ = monsterClose();
        }
        if (tooSoon_) {
          hold(false);
          return false;
        }
      }
      if (useFrames_ == 0) {
        const long at = std::lround(world_.time().time - startTime_);
        Log::infof("autoplay: {}:{:02} {}", at / 60, at % 60, s.label);
      }
      if (useFrames_ == 0 && std::getenv("AH_AUTOPLAY_TRACE")) {
        RaycastHit h;
        if (Physics::raycast(eyePosition(), eyeForward(), h, 2.5f))
          Log::infof("    the view meets {} at {:.2f} m", h.collider->gameObject().name(), h.distance);
        GameObject* hand = world_.find("HandAnchor");
        const Vec3 eye = eyePosition();
        if (!s.object.empty()) {
          const Vec3 at = target(s);
          Log::infof("    {} at x {:.2f} y {:.2f} z {:.2f}", s.object, at.x, at.y, at.z);
        }
        Log::infof("    eye x {:.2f} y {:.2f} z {:.2f}, hand holds {}", eye.x, eye.y, eye.z,
                   hand && hand->transform().childCount() > 0 ? hand->transform().child(0)->gameObject().name() : "nothing");
      }
      // A key press is down on one frame and up on the next.
      if (useFrames_++ == 0) {
        input_.push(InputEvent::keyDown(static_cast<Key>(s.key)));
        return false;
      }
      input_.push(InputEvent::keyUp(static_cast<Key>(s.key)));
      ++useFrames_;
      return s.key != static_cast<int>(Key::C);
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

void AutoPlayer::sprint(bool on) {
  if (on == sprinting_) return;
  input_.push(on ? InputEvent::keyDown(Key::LeftShift) : InputEvent::keyUp(Key::LeftShift));
  sprinting_ = on;
}

bool AutoPlayer::walk(const Step& s) {
  Vec3 goal = target(s);
  // Something high on this floor (on top of a bookcase) is walked to from the floor below it.
  if (goal.y > feet().y && goal.y - feet().y < 2.5f) goal.y = feet().y;
  const double now = world_.time().time;
  auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
  // Near the goal, or at the end of the mesh's path to it (furniture stands off the mesh).
  const bool atPathEnd = !s.straight && !pathEnd_.empty() && length(flat(pathEnd_[0] - feet())) < 0.3f;
  if (arrivedAt_ < 0 && (length(flat(goal - feet())) < s.near || atPathEnd)) {
    hold(false);
    sprint(false);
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
  // A hiding place leaves the player crouched: on the mesh he walks upright, at twice the pace.
  if (!s.straight) standUp();
  while (corner_ + 1 < corners_.size() && length(flat(corners_[corner_] - feet())) < 0.4f) ++corner_;
  const Vec3 d = flat(corners_[corner_] - feet());
  turn(error(d).first, error(flat(eyeForward())).second);
  // The plan's walks let an awake monster pass before going its way; a standstill is no stuck.
  const bool wait = options_.hide && hide_ == Hide::No && !s.straight && (huntHolds_ || pathThreatened(threats()));
  walkThreatened_ = wait;
  if (wait != waitingForMonster_ && std::getenv("AH_AUTOPLAY_TRACE"))
    Log::infof("autoplay:   {} for the monster on the way to {}", wait ? "waiting" : "done waiting", s.label);
  waitingForMonster_ = wait;
  if (wait) {
    hold(false);
    progressFrom_ = feet();
    progressAt_ = now;
    stepStart_ += world_.time().deltaTime;
    return false;
  }
  // Walk only roughly facing the corner, so a sharp turn does not carry the body into a wall.
  hold(std::abs(error(d).first) < 45.0f);
  // Running, but not past the corner or the goal.
  // The plan's long walks run too: less time in the corridors' open.
  const bool run = wantSprint_ || (hide_ == Hide::No && options_.hide);
  sprint(run && std::abs(error(d).first) < 20.0f && length(d) > 2.0f && length(flat(goal - feet())) > 2.5f);

  if (now - progressAt_ > 2.0) {
    if (std::getenv("AH_AUTOPLAY_TRACE"))
      Log::infof("autoplay:   walking to {} ({:.1f}, {:.1f}, {:.1f}) at x {:.2f}, y {:.2f}, z {:.2f}, corner {}/{}", s.label,
                 goal.x, goal.y, goal.z, feet().x, feet().y, feet().z, corner_, corners_.size());
    if (length(flat(feet() - progressFrom_)) < 0.3f && std::getenv("AH_AUTOPLAY_TRACE")) {
      {
        RaycastHit hit;
        if (Physics::raycast(feet() + Vec3(0, 0.5f, 0), Vec3(0, -1, 0), hit, 1.0f))
          Log::infof("autoplay:   standing on {} at {:.2f} m", hit.collider->gameObject().name(), hit.distance);
        if (Physics::raycast(feet() + Vec3(0, 0.5f, 0), Vec3(0, 1, 0), hit, 2.0f))
          Log::infof("autoplay:   under {} at {:.2f} m", hit.collider->gameObject().name(), hit.distance);
      }
      {
        RaycastHit hit;
        if (Physics::sphereCast(feet() + Vec3(0, 1.0f, 0), 0.35f, normalize(d), hit, 1.5f))
          Log::infof("autoplay:   the body meets {} at {:.2f} m", hit.collider->gameObject().name(), hit.distance);
      }
      for (float h : {0.1f, 0.4f, 0.8f}) {
        RaycastHit hit;
        if (Physics::raycast(feet() + Vec3(0, h, 0), normalize(d), hit, 1.5f))
          Log::infof("autoplay:   blocked at {:.1f} m up by {} at {:.2f} m", h, hit.collider->gameObject().name(), hit.distance);
      }
    }
    if (length(flat(feet() - progressFrom_)) < 0.3f) {
      // A shut door in the way is opened as a player would, with a use; round anything else.
      RaycastHit hit;
      const bool ahead = Physics::raycast(eyePosition(), eyeForward(), hit, 1.5f);
      const DoorScript* door = ahead ? hit.collider->gameObject().getComponentInParent<DoorScript>() : nullptr;
      ++replans_;
      // A leaf left ajar is no shut door: one use, and if that did not free the way, round it.
      if (door && !door->Opened && replans_ <= 1) {
        input_.push(InputEvent::keyDown(Key::E));
        releaseUse_ = true;
        corners_.clear();
      } else if (roundLeaf(d)) {
      } else if (!sidestep(d)) {
        corners_.clear();
      }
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

// The crouch key toggles; standing needs headroom, so a press that did nothing is tried again.
void AutoPlayer::standUp() {
  GameObject* p = world_.find("Player");
  const Walker* legs = p ? p->getComponent<Walker>() : nullptr;
  if (!legs || !legs->crouched || world_.time().time - standUpAt_ < 0.6) return;
  input_.push(InputEvent::keyDown(Key::C));
  releaseCrouch_ = true;
  standUpAt_ = world_.time().time;
}

// An open door's leaf across the way (the mesh knows no leaf): round its free end.
bool AutoPlayer::roundLeaf(Vec3 along) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh || length(along) < 1e-3f) return false;
  RaycastHit hit;
  if (!Physics::sphereCast(feet() + Vec3(0, 1.0f, 0), 0.35f, normalize(along), hit, 1.5f)) return false;
  const Transform& leaf = hit.collider->gameObject().transform();
  if (hit.collider->gameObject().name() != "Leaf" || !leaf.parent()) return false;
  const Vec3 hinge = leaf.parent()->position();
  Vec3 out = leaf.position() - hinge;
  out.y = 0;
  if (length(out) < 1e-3f) return false;
  // The leaf's centre is half its length from the hinge; a body's width past its end is clear.
  const auto spot = mesh->nearestPoint(hinge + out * 2.0f + normalize(out) * 0.7f);
  if (!spot || std::abs(spot->y - feet().y) > 1.0f) return false;
  corners_.insert(corners_.begin() + static_cast<long>(corner_), *spot);
  if (std::getenv("AH_AUTOPLAY_TRACE")) Log::infof("autoplay:   round the open leaf by x {:.1f}, z {:.1f}", spot->x, spot->z);
  return true;
}

// A corner a step to one side of what blocks the way, on the side that is open.
bool AutoPlayer::sidestep(Vec3 along) {
  const NavMesh* mesh = world_.system<NavigationSystem>().mesh();
  if (!mesh || length(along) < 1e-3f) return false;
  const Vec3 f = normalize(along);
  const Vec3 side(f.z, 0, -f.x);
  const int first = (replans_ % 2) ? 1 : -1;  // alternate, so a bad pick is undone next time
  for (int sign : {first, -first}) {
    const Vec3 dir = side * static_cast<float>(sign);
    if (Physics::raycast(feet() + Vec3(0, 0.8f, 0), dir, 1.3f)) continue;
    const auto spot = mesh->nearestPoint(feet() + dir * 1.0f + f * 0.3f);
    if (!spot) continue;
    corners_.insert(corners_.begin() + static_cast<long>(corner_), *spot);
    return true;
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
