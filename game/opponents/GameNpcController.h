#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "kits/fps/NpcController.h"

namespace ah {

class NpcRulesPlayer;

// The kit's NPC controller with the school's rules: the monster's speed per difficulty mode,
// concealment (hiding, the mask, ghost mode), blindness outside the school, the capture with
// the jump-scare view, noise markers, reset zones, doors it walks into, and the companion's
// follow-or-stay lines and jokes. The kid (`kid`) is exempt from hunting, capture and resets.
class GameNpcController : public NpcController {
  AH_COMPONENT(GameNpcController, NpcController)

 public:
  Ref<GameObject> newspaper;
  Ref<GameObject> kidobj;
  bool reset1 = false;
  bool reset2 = false;
  std::shared_ptr<AudioClip> jokeFx, jokeFx2;
  int jokeActivate = 3;
  float jokePlaying = 0;
  int jokeCount = 0;
  // The school's monsters catch a player they reach; the shooter levels' fighters only shoot,
  // so their scenes turn this off.
  bool captures = true;

  void FollowOrStay() override;
  void onEnable() override;

  // The player's shared fields, or nullptr when the player carries none.
  NpcRulesPlayer* playerRules() const;

 protected:
  bool beforeSightCast() override;
  void afterSightCast() override;
  void routineStepStarted(Routine r) override;
  bool chaseStep(float distanceToTarget) override;
  void triggerEntered(Collider& other) override;
  void everyFrame() override;
  bool mayHear(const Vec3& position, GameObject* source) override;

 private:
  void capture(NpcRulesPlayer& p);
  void serveReset(NpcRulesPlayer& p, Transform* place, NpcWaypointGroup* route);
  void playOneOf(const std::shared_ptr<AudioClip>& first, const std::shared_ptr<AudioClip>& second);
  bool jokeIsPlaying() const;
  void callCompanion(const char* operation);
};

}  // namespace ah
