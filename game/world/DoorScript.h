#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Animation;
class AudioClip;
class AudioSource;
class BoxCollider;
class Canvas;
class Collider;
class Text;
class Texture;
class WorldPlayer;

// Every hinged door of the house, the lockers' doors included. One legacy animation
// ("Door_open") plays forwards to open and backwards to close. A door may carry a lock: used
// while the right key is in the hand it unlocks, and the next use opens it. Driven by the
// player's look and use rays (inZone, the player's touchdoor and aimingobj), by the "Use"
// button, by the NPCs (OpenDoor) and by the hiding places (PlayOpenFXs, PlayClosedFXs).
//
// A locked, shut door also closes its doorway to navigation (a NavMeshGeometry of kind
// doorway on the door or below it), so monsters plan round it; an unlocked shut door stays
// open to them, because they open such a door by walking into its trigger.
class DoorScript : public Behaviour {
  AH_COMPONENT(DoorScript, Behaviour)

 public:
  enum class OpenStyle { BUTTON, AUTOMATIC };

  struct DoorControls {
    float openingSpeed = 1.0f;
    float closingSpeed = 1.3f;
    // A fully open door starts closing from here, never from further open.
    float closeStartFrom = 0.6f;
    OpenStyle openMethod = OpenStyle::BUTTON;
    std::string openButton = "E";
    bool autoClose = false;
    float OpenedAtStart = 0.0f;
    static void reflect(RecordBuilder<DoorControls>& t);
  };
  struct AnimNames {
    std::string OpeningAnim = "Door_open";
    std::string LockedAnim = "Door_locked";
    static void reflect(RecordBuilder<AnimNames>& t);
  };
  struct DoorSounds {
    bool enabled = true;
    std::shared_ptr<AudioClip> open, close, closed, unlock;
    float volume = 1.0f;
    float pitchRandom = 0.2f;
    static void reflect(RecordBuilder<DoorSounds>& t);
  };
  struct DoorTexts {
    bool enabled = false;
    std::string openingText = "Press [BUTTON] to open";
    std::string closingText = "Press [BUTTON] to close";
    std::string lockText = "You need a key!";
    Ref<GameObject> TextPrefab;
    static void reflect(RecordBuilder<DoorTexts>& t);
  };
  struct KeySystem {
    // The lock is still in force.
    bool enabled = false;
    // The right key has been used.
    bool isUnlock = false;
    Ref<GameObject> LockPrefab;
    static void reflect(RecordBuilder<KeySystem>& t);
  };

  std::vector<Ref<Transform>> Childs;
  Ref<Transform> Joint01, Joint02;
  bool locker = false;
  Ref<GameObject> lockerobj;
  std::string PlayerHeadTag = "Player";
  DoorControls controls;
  AnimNames AnimationNames;
  DoorSounds doorSounds;
  DoorTexts doorTexts;
  KeySystem keySystem;
  bool Opened = false;
  bool inZone = false;
  Ref<Canvas> TextObj;
  Ref<Text> theText;
  Ref<AudioSource> SoundFX;
  Ref<Animation> doorAnimation;
  Ref<Animation> LockAnim;
  Ref<Component> FPSPlayerComponent;
  Ref<Transform> mainCamTransform;
  Ref<GameObject> playerObj;
  bool initcoll = false;
  int keynumber = 0;
  std::shared_ptr<Texture> ammoPickupReticle;
  std::shared_ptr<Texture> ammoPickupReticle2;
  std::string textaim;

  void OpenDoor();
  void CloseDoor();
  void OpenLockDoor();
  void PlayOpenFXs();
  void PlayClosedFXs();
  void delayzonedoor();
  void Unlock();
  void OpenText();
  void CloseSound();
  // The hint for the door's state (opening, closing or lock text).
  void ShowHint();

  // The lock is in force and the right key has not been used: the aim label names the key.
  bool lockedForPlayer() const { return keySystem.enabled && !keySystem.isUnlock; }
  // A character walking into the door's trigger may open it: shut, and no lock in force.
  bool openableByCharacters() const { return !Opened && !lockedForPlayer(); }
  // What the use ray shows while aiming at this door.
  const std::shared_ptr<Texture>& aimReticle() const;
  std::string aimLabel() const;

  // The missing-key label for a key number, in the system language; empty for other numbers.
  static std::string missingKeyLabel(int keynumber);

  void onEnable() override;
  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  WorldPlayer* player() const;
  void keyCheck(Collider& other);
  void playSound(const std::shared_ptr<AudioClip>& clip);
  void showText(const std::string& text);
  std::string hintText() const;
  void hideText();
  void updateNavigation();
  Sequence delayinzone();
  Sequence delayboxcoll();
  Sequence delayOpen();

  SequenceHandle zoneWait_;
  Ref<BoxCollider> keyBox_;
  Ref<BoxCollider> heldBox_;
  int navBlocked_ = -1;  // -1: not applied yet
  std::string hint_;     // the hint last shown, before its button is named
};

inline constexpr std::array<const char*, 2> enumNames(DoorScript::OpenStyle) {
  return {"BUTTON", "AUTOMATIC"};
}

}  // namespace ah
