#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/SystemServices.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInput.h"
#include "game/world/WorldPlayer.h"
#include "tests/support/TestWorld.h"

namespace ah {

// The player as the world's objects see it, with plain fields a test sets and reads. Its drop
// sequence is the real one.
class WorldTestPlayer : public Behaviour, public WorldPlayer {
  AH_COMPONENT(WorldTestPlayer, Behaviour)

 public:
  bool touchdoor = false;
  bool aimingobj = false;
  Ref<Transform> nullobj;
  Ref<GameObject> buttondrop;
  bool screwdriver = false;
  bool masked = false;
  bool havesoccerball = false;
  Ref<GameObject> posdropobj;
  Ref<GameObject> target;
  bool touchkey = true;
  int screw1tap1 = 0;

  bool touchingDoor() const override { return touchdoor; }
  bool aimingAtObject() const override { return aimingobj; }
  Transform* handAnchor() const override { return nullobj.get(); }
  GameObject* dropButton() const override { return buttondrop.get(); }
  bool holdsScrewdriver() const override { return screwdriver; }
  void setHoldsScrewdriver(bool on) override { screwdriver = on; }
  void setMasked(bool on) override { masked = on; }
  void setHasSoccerBall(bool on) override { havesoccerball = on; }
  GameObject* dropMarker() const override { return posdropobj.get(); }
  void setNoiseTarget(GameObject* t) override { target = t; }
  void setTouchKey(bool on) override { touchkey = on; }
  int screwsLoosened() const override { return screw1tap1; }
  void setScrewsLoosened(int count) override { screw1tap1 = count; }
  Sequence delayfallkey() override;
  // Bullet time: each start is noted with its length.
  std::vector<float> bulletTimes;
  Sequence ActivateBulletTime(float duration) override;
};

namespace test {

// The system language for one test, by code ("fr", "zh_CN", "ja" for one outside the eight).
struct LanguageScope {
  explicit LanguageScope(std::string_view code) { SystemServices::setLanguageOverride(code); }
  ~LanguageScope() { SystemServices::clearLanguageOverride(); }
};
// The eight languages in the rule's order, then one outside them.
inline constexpr const char* kLanguageCodes[] = {"en", "fr", "it", "de", "es", "pt", "ru", "zh_CN", "ja"};

// A test world with the touch kit, scripted input and a player on layer 8 (tag "Player") with
// a hand anchor and a drop marker.
struct WorldRig {
  TestWorld w;
  std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
  GameObject* playerObject = nullptr;
  WorldTestPlayer* player = nullptr;
  GameObject* hand = nullptr;
  GameObject* marker = nullptr;

  WorldRig();
  // "Use" goes down in the next frame and up in the one after; runs both frames.
  void pressUse();
  RecordingAudioBackend& audio() { return *w->system<AudioSystem>().recording(); }
  size_t played(const std::shared_ptr<AudioClip>& clip) const;
};

// A short silent clip with a name for the audio journal.
std::shared_ptr<AudioClip> clip(const std::string& name, float seconds = 0.3f);
// A Once clip turning `path` about y from 0 to `degrees` over `seconds`.
std::shared_ptr<AnimationClip> swingClip(const std::string& name, const std::string& path,
                                         float seconds = 1.0f, float degrees = 90.0f);

}  // namespace test
}  // namespace ah
