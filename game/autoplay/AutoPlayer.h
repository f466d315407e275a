#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Key.h"

namespace ah {

class World;
class Transform;
class NpcWaypointGroup;
class InputSystem;

struct AutoplayOptions {
  std::string mode = "easy";  // the button picked on the mode panel
  bool hide = true;           // hide when the monster comes near and sees the player
  // Longest game time the bot plays before it gives up on a run that never ends.
  double giveUpAfter = 20 * 60;
};

// Plays the game as a person would: it only pushes mouse and key events into the input layer,
// reading the world to decide where to look and walk (paths from the navigation mesh). Call
// beforeFrame() ahead of every world step; once finished() the run's verdict is logged.
class AutoPlayer {
 public:
  AutoPlayer(World& world, AutoplayOptions options);

  void beforeFrame();
  bool finished() const { return finished_; }
  // "escaped", "captured" or "gave up"; empty while playing.
  const std::string& outcome() const { return outcome_; }
  // The step of the solution reached so far (0: none yet).
  int stepsDone() const { return step_; }
  int stepCount() const { return static_cast<int>(plan_.size()); }

  // One action of the solution, run over as many frames as it takes.
  struct Step {
    enum class Kind { Walk, Look, Press, Wait };
    Kind kind = Kind::Wait;
    std::string object;      // walk to or look at this object (its position plus `offset`)
    Vec3 offset{0};
    float near = 0.35f;      // how close a walk must come (metres, on the ground plane)
    double seconds = 0;      // Wait: how long; Walk: how long before the bot is stuck
    std::string label;       // what the step is for, in the log when the bot gets stuck
    bool straight = false;   // Walk: off the mesh (the duct), a straight line
    int key = 0;             // Press: the Key to press
    bool noisy = false;      // Press: its noise calls the monsters
  };

 private:
  bool inGame() const;
  bool panelShown(const char* path) const;
  bool introPlayReady() const;
  bool introPlayCovered() const;
  void click(const char* path);
  void clickAt(Vec2 at);
  void startGame();
  void finish(const char* outcome);
  // Runs the current step for one frame; true when it is done.
  bool runStep(const Step& s);
  bool walk(const Step& s);
  bool look(Vec3 target);
  bool sidestep(Vec3 along);
  bool roundLeaf(Vec3 along);
  void turn(float yawErr, float pitchErr);
  std::pair<float, float> error(Vec3 dir) const;
  Vec3 target(const Step& s) const;
  Vec3 feet() const;
  Vec3 eyeForward() const;
  Vec3 eyePosition() const;
  void hold(bool w);
  void sprint(bool on);
  // A monster on the player's floor, as a player sees or hears it.
  struct Threat {
    Vec3 at{0};
    float distance = 0;  // on the ground plane
    bool awake = false;  // walking its routine; one that gave up stands blind until a noise
    bool sees = false;
    bool chasing = false;  // after the player himself
    const Transform* body = nullptr;
    std::vector<Vec3> route;  // where it walks next: points a couple of metres apart
    const std::vector<Vec3>* loop = nullptr;  // its whole patrol, as walked
  };
  std::vector<Threat> threats() const;
  const std::vector<Vec3>* patrolLoop(const NpcWaypointGroup* group) const;
  // Off every awake monster's way and patrol: a place to wait in.
  bool offTheirWay(const std::vector<Threat>& near, Vec3 point) const;
  // Hiding from the monster: true while it takes over from the plan.
  bool hiding();
  bool mustHide(const std::vector<Threat>& near) const;
  bool pickHidingPlace(const std::vector<Threat>& near);
  bool safeToLeave(const std::vector<Threat>& near) const;
  // Out of sight of every awake monster: somewhere near to wait while one goes by.
  // Spots on a ring of radius r round the player's feet (16 directions): on his floor, reached
  // by a whole path that crosses no shut door, with room for his body; with their paths.
  struct RingSpot {
    Vec3 at;
    std::vector<Vec3> way;
  };
  std::vector<RingSpot> ringSpots(float r) const;
  bool pickCover(const std::vector<Threat>& near);
  bool seenFrom(const Threat& t, Vec3 point) const;
  // Seen and nowhere to hide: running away from it, clear of every monster's reach.
  bool pickFlight(const std::vector<Threat>& near);
  bool inSight(const std::vector<Threat>& near, Vec3 point) const;
  // True while the path ahead runs past an awake monster: the walk waits for it to go by.
  bool pathThreatened(const std::vector<Threat>& near) const;
  // A monster walking to a noise, on any floor: an unhidden player within 10 m of it (through
  // walls too) draws it off the noise onto himself.
  struct Hunt {
    std::vector<Vec3> way;  // its path on the mesh, from where it is to the noise
    float speed = 3.0f;
  };
  std::vector<Hunt> noiseHunts() const;
  // The least distance to a hunting monster while walking `path` and then standing at its end
  // for `linger` seconds (below zero: until every one is at its noise).
  float huntMargin(const std::vector<Hunt>& hunts, const std::vector<Vec3>& path, float linger) const;
  // Somewhere out of the hunts' reach: a hiding place, the yard (outside, the monsters leave the
  // player be) or a spot far enough off their ways, reached before they come near.
  // `go` false: only whether there is one that is reached in time.
  bool pickRefuge(const std::vector<Hunt>& hunts, bool go = true);
  // The plan goes on while the hunts allow: false when the bot must get out of their reach.
  bool huntsAllowPlan(const std::vector<Hunt>& hunts);
  std::vector<Vec3> pathAhead() const;
  bool onDirt(Vec3 point) const;
  bool monsterClose();
  void standUp();
  void traceMonster();
  void beginStep();
  void pickUpAgain();
  void resumePlan();
  bool tapKey(Key key);

  World& world_;
  InputSystem& input_;
  AutoplayOptions options_;
  std::vector<Step> plan_;
  int step_ = 0;
  bool stepStarted_ = false;
  double stepStart_ = 0;
  int clickPhase_ = 0;  // a click is a press on one frame and a release on the next
  std::string lastScene_;
  bool menuClicked_ = false;
  bool started_ = false;
  double startTime_ = 0;
  bool finished_ = false;
  bool stuckLogged_ = false;
  std::string outcome_;
  // Walking: the path's corners and the one being walked to; progress for the stuck check.
  std::vector<Vec3> corners_;
  std::vector<Vec3> pathEnd_;  // where the mesh's path ends, when it has one
  size_t corner_ = 0;
  Vec3 progressFrom_{0};
  double progressAt_ = 0;
  int replans_ = 0;
  double arrivedAt_ = -1;
  bool holdingW_ = false;
  bool sprinting_ = false;
  bool wantSprint_ = false;
  bool releaseUse_ = false;  // a door opened on the way: its use key goes up next frame  // running away: sprint on the straight stretches
  bool waitingForMonster_ = false;
  bool walkThreatened_ = false;  // the plan's walk ran past an awake monster last frame
  bool huntHolds_ = false;       // a monster walks to a noise near the plan's way: the walk waits
  bool releaseCrouch_ = false;
  double standUpAt_ = -1e9;
  double refugeCheckedAt_ = 0;
  Vec3 actAt_{0};  // where the last walk of the plan ended
  double quietCheckedAt_ = -1e9;
  bool tooSoon_ = false;
  Step coverWalk_;
  mutable std::map<const NpcWaypointGroup*, std::vector<Vec3>> loops_;
  struct Stall {
    Vec3 at{0};
    double since = 0;
  };
  mutable std::map<const void*, Stall> stalls_;  // where each monster last got on, and when
  int useFrames_ = 0;
  Vec2 gain_{0.1f, -0.1f};  // degrees per pixel, learnt as it turns
  enum class Hide { No, Going, Looking, Entering, In, Leaving, ToCover, InCover, ToRefuge, InRefuge };
  Hide hide_ = Hide::No;
  Step hideWalk_;
  std::string hideDoor_;
  Vec3 hideLook_{0};
  double hideSince_ = 0;
  int hideFrames_ = 0;
  Vec2 lastStep_{0.0f};
  Vec3 lastForward_{0, 0, 1};
  int sceneFrames_ = 0;
  uint64_t lastTurnFrame_ = ~0ull - 1;
  double lastTrace_ = -1e9;
};

}  // namespace ah
