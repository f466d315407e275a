/*
 * Tests `DoorScript`, along with the `KeyScript` trigger that unlocks a door from afar. Most tests
 * build a `DoorRig`, aim with `lookAt` and press use, then read the state flags, the swing
 * animation and the count of played sounds. Aiming has to be renewed, because the door's zone flag
 * falls a tenth of a second after the last look. A locked door takes two uses with the right key:
 * the first rattles and unlocks, the second opens. Labels, hints, logged errors, automatic closing
 * and the doorway's effect on navigation have their own tests.
 */
#include <gtest/gtest.h>

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationState.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SystemServices.h"
#include "engine/navigation/NavMeshGeometry.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/world/AmmoPickup.h"
#include "game/world/DoorScript.h"
#include "game/world/KeyScript.h"
#include "kits/touch/TouchButton.h"
#include "kits/touch/VirtualButtons.h"
#include "tests/game/world/WorldFixture.h"

namespace ah {
namespace {

using test::clip;
using test::swingClip;

// A door as CONTENT lays it out: the DoorScript object tagged "Door" with its animation and a
// disabled key-check box, a hinge with a usable leaf, and the player 2 m in front of it.
struct DoorRig : test::WorldRig {
  GameObject* door = nullptr;
  DoorScript* script = nullptr;
  Animation* anim = nullptr;
  // The trigger that finds the key in the player's hand. It is disabled outside a key check.
  BoxCollider* keyBox = nullptr;
  std::shared_ptr<AudioClip> openClip = clip("open"), closeClip = clip("close"),
                             rattle = clip("rattle"), unlockClip = clip("unlock");

  struct Options {
    // Becomes `keySystem.enabled`; `keynumber` is the number a key must carry to fit.
    bool locked = false;
    int keynumber = 2;
    // Normalised time of the opening swing at which the door stands from the start; 0 is shut.
    float openedAtStart = 0.0f;
    // Adds a padlock with its own animation, which delays the opening.
    bool withLock = false;
  };
  // Delegates instead of giving the other constructor a default argument: GCC and Clang reject
  // `Options{}` there, since the member defaults can't be used before the enclosing class is
  // complete.
  DoorRig() : DoorRig(Options{}) {}
  explicit DoorRig(Options o) {
    door = &w.make("Door_Toilets");
    // Set up as a scene would be, then switched on.
    door->setActive(false);
    door->setTag("Door");
    door->transform().setPosition({0, 0, 2});
    anim = &door->addComponent<Animation>();
    // Otherwise the door would start to swing as soon as it is switched on.
    anim->playAutomatically = false;
    anim->addClip(swingClip("Door_open", "Hinge"));
    anim->addClip(swingClip("Door_locked", "Hinge", 0.3f, 3.0f));
    keyBox = &door->addComponent<BoxCollider>();
    keyBox->setTrigger(true);
    // With the door at z = 2 and the centre at -1, the box reaches from z = -1.5 to 3.5 and from
    // the floor to 2.5, so it takes in the player standing 2 m in front.
    keyBox->setSize({3, 2.5f, 5});
    keyBox->setCenter({0, 1.25f, -1});
    keyBox->setEnabled(false);
    GameObject& hinge = w.make("Hinge", door);
    GameObject& leaf = w.make("Leaf", &hinge);
    leaf.setTag("Usable");
    leaf.addComponent<BoxCollider>().setSize({1, 2, 0.05f});
    script = &door->addComponent<DoorScript>();
    script->keynumber = o.keynumber;
    script->keySystem.enabled = o.locked;
    script->controls.OpenedAtStart = o.openedAtStart;
    script->doorSounds.open = openClip;
    script->doorSounds.close = closeClip;
    script->doorSounds.closed = rattle;
    script->doorSounds.unlock = unlockClip;
    if (o.withLock) {
      GameObject& lock = w.make("Padlock", door);
      auto& lockAnim = lock.addComponent<Animation>();
      lockAnim.playAutomatically = false;
      // A lock with an animation of its own; the door waits for it after the use that opens the
      // lock.
      lockAnim.addClip(swingClip("Lock_open", "", 0.5f, 40.0f));
      script->keySystem.LockPrefab = &lock;
    }
    door->setActive(true);
    w.frame();
  }

  // Both opening and closing run on this one state, with speed 1 forwards and -1.3 backwards, so
  // its normalised time tells how far open the door is.
  AnimationState& swing() { return *anim->state("Door_open"); }
  // The player's look ray on the door, as its frame update does it each frame.
  void lookAt() {
    // The two player flags and the zone flag must all be set for a use to count. `delayzonedoor`
    // restarts the countdown that clears the zone.
    player->touchdoor = true;
    player->aimingobj = true;
    script->inZone = true;
    script->delayzonedoor();
  }
  void use() {
    lookAt();
    pressUse();
  }
  // A key of `number` taken into the hand.
  GameObject& takeKey(int number) {
    GameObject& key = w.make("key" + std::to_string(number));
    key.setTag("Usable");
    key.transform().setPosition({1, 0.1f, 1});
    key.transform().setLocalScale({0.1f, 0.02f, 0.05f});
    key.addComponent<BoxCollider>();
    // Kinematic, so that the key doesn't fall in the frame before it is taken.
    key.addComponent<RigidBody>().setKinematic(true);
    auto& pickup = key.addComponent<AmmoPickup>();
    pickup.key = true;
    pickup.keynumber = number;
    w.frame();
    pickup.PickUpItem();
    return key;
  }
};

// The start of the closing is the smaller of the present position and 0.6. A swing that has ended
// is a special case: its time has gone back to the beginning, yet the door stands open, so closing
// must start from 0.6 and not from 0.
TEST(DoorScript, ClosingStartsFromWhereTheDoorIsButNeverFurtherOpenThanCloseStartFrom) {
  struct Case {
    const char* what;
    // The third case puts 49 frames at about 0.8 of the swing, so 31 frames reach about 0.5, below
    // the limit, and 80 are past the end.
    int openFrames;  // frames of opening before the close
    float startsAt;  // normalised time the closing starts from; < 0: where it was
  };
  const Case cases[] = {
      {"fully open (ended, rewound)", 80, 0.6f},
      {"halfway and still opening", 31, -1},
      {"still opening at 0.8", 49, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorRig r;
    r.script->OpenDoor();
    EXPECT_TRUE(r.script->Opened);
    r.w.frames(c.openFrames);
    // Read before closing, as the expected start for the case marked with -1.
    const float before = r.swing().normalizedTime();
    r.script->CloseDoor();
    EXPECT_FALSE(r.script->Opened);
    EXPECT_FLOAT_EQ(r.swing().speed(), -1.3f);
    EXPECT_TRUE(r.anim->isPlaying("Door_open"));
    EXPECT_NEAR(r.swing().normalizedTime(), c.startsAt < 0 ? before : c.startsAt, 1e-4f);
    // It swings shut and stops there.
    r.w.frames(60);
    EXPECT_FALSE(r.anim->isPlaying("Door_open"));
    EXPECT_NEAR(r.w->find("Hinge")->transform().localEulerAngles().y, 0.0f, 0.01f);
  }
}

TEST(DoorScript, OpeningAClosingDoorTurnsItBackFromWhereItIs) {
  DoorRig r;
  r.script->OpenDoor();
  r.w.frames(80);
  r.script->CloseDoor();
  r.w.frames(10);
  // Ten frames at 1.3 times the speed take about 0.22 off the 0.6, which leaves about 0.38. The
  // two ASSERTs make sure that the door really is caught in the middle of closing.
  const float t = r.swing().normalizedTime();
  ASSERT_GT(t, 0.3f);
  ASSERT_LT(t, 0.6f);
  r.script->OpenDoor();
  // No jump: the position is kept and just the direction changes.
  EXPECT_FLOAT_EQ(r.swing().normalizedTime(), t);
  EXPECT_FLOAT_EQ(r.swing().speed(), 1.0f);
  r.w.frames(5);
  EXPECT_GT(r.swing().normalizedTime(), t);
}

TEST(DoorScript, ADoorLeftAjarStandsStillAndCountsAsClosed) {
  DoorRig r({.openedAtStart = 0.5f});
  r.w.frames(30);
  // Ajar is a pose, not a state: with `Opened` false, the next use opens the door further instead
  // of closing it.
  EXPECT_FALSE(r.script->Opened);
  EXPECT_NEAR(r.swing().normalizedTime(), 0.5f, 1e-4f);
  // Half the swing turns the hinge 45 degrees, so the pose is really applied to the hinge and not
  // merely stored in the animation's time.
  EXPECT_NEAR(r.w->find("Hinge")->transform().localEulerAngles().y, 45.0f, 0.1f);
  r.use();
  EXPECT_TRUE(r.script->Opened);
  r.w.frames(10);
  // Ten frames add about 0.16 to the 0.5. An opening that started from shut would be at about 0.16
  // here and fail.
  EXPECT_GT(r.swing().normalizedTime(), 0.55f);
}

TEST(DoorScript, UseOpensAndClosesOnlyWhileThePlayerAimsAtTheDoor) {
  struct Case {
    const char* what;
    bool touchdoor, inZone, aimingobj;
    bool opens;
  };
  // The first row sets the three conditions; each later row takes away one, so each is shown to be
  // needed.
  const Case cases[] = {
      {"all three", true, true, true, true},
      {"look ray elsewhere", false, true, true, false},
      {"not in the zone", true, false, true, false},
      {"no reticle on it", true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorRig r;
    r.player->touchdoor = c.touchdoor;
    r.player->aimingobj = c.aimingobj;
    r.script->inZone = c.inZone;
    r.pressUse();
    EXPECT_EQ(r.script->Opened, c.opens);
  }
  // A second use closes it.
  DoorRig r;
  r.use();
  // Lets the opening end first, so the second use meets a door at rest.
  r.w.frames(80);
  r.use();
  EXPECT_FALSE(r.script->Opened);
  EXPECT_EQ(r.played(r.openClip), 1u);
  EXPECT_EQ(r.played(r.closeClip), 1u);
}

TEST(DoorScript, TheZoneFallsATenthOfASecondAfterTheLastAim) {
  DoorRig r;
  // Twenty frames last far longer than the tenth of a second, so the zone holds just because each
  // look restarts the countdown.
  for (int i = 0; i < 20; ++i) {
    r.lookAt();
    r.w.frame();
    ASSERT_TRUE(r.script->inZone) << "frame " << i;
  }
  r.player->touchdoor = false;
  // The last look came one frame before these. Five frames after it the zone still stands and
  // after seven it has gone; a tenth of a second is about six.
  r.w.frames(4);
  EXPECT_TRUE(r.script->inZone);
  r.w.frames(2);
  EXPECT_FALSE(r.script->inZone);
}

TEST(DoorScript, ALockedDoorRattlesEveryTimeAndAWrongKeyLogsError) {
  DoorRig r({.locked = true, .keynumber = 2});
  for (int i = 0; i < 3; ++i) {
    r.use();
    EXPECT_TRUE(r.anim->isPlaying("Door_locked"));
    // Time for the rattle to play out before the next use.
    r.w.frames(20);
  }
  EXPECT_FALSE(r.script->Opened);
  EXPECT_EQ(r.played(r.rattle), 3u);
  EXPECT_EQ(Log::count("Error"), 0u);

  // Key 5 in the hand for a door that wants 2. The door rattles as it does without a key, and the
  // failed check also logs an error, which the three uses with empty hands did not.
  r.takeKey(5);
  r.use();
  // The key is found by a trigger, so the check needs some frames after the use.
  r.w.frames(10);
  EXPECT_EQ(Log::count("Error"), 1u);
  EXPECT_FALSE(r.script->keySystem.isUnlock);
  EXPECT_FALSE(r.script->Opened);
  EXPECT_EQ(r.played(r.rattle), 4u);
}

// The two uses are told apart by their sounds: the first adds a rattle and an unlock, the second
// the opening. A padlock changes just the second, which plays the lock's animation and opens the
// door about a second later.
TEST(DoorScript, TheRightKeyUnlocksOnTheFirstUseAndTheNextUseOpens) {
  for (bool withLock : {false, true}) {
    SCOPED_TRACE(withLock ? "with a padlock" : "without a lock object");
    DoorRig r({.locked = true, .keynumber = 2, .withLock = withLock});
    EXPECT_EQ(r.script->aimLabel(), "need toilet key");
    r.takeKey(2);
    r.use();
    r.w.frames(10);
    // The first use rattles and unlocks.
    EXPECT_EQ(r.played(r.rattle), 1u);
    EXPECT_TRUE(r.script->keySystem.isUnlock);
    EXPECT_TRUE(Log::contains("unlock"));
    EXPECT_EQ(r.played(r.unlockClip), 1u);
    EXPECT_FALSE(r.script->Opened);
    EXPECT_EQ(r.script->aimLabel(), "");
    // The key-check window has shut again.
    EXPECT_FALSE(r.keyBox->enabled());
    EXPECT_FALSE(r.script->initcoll);

    r.use();
    if (withLock) {
      EXPECT_TRUE(r.w->find("Padlock")->getComponent<Animation>()->isPlaying("Lock_open"));
      EXPECT_FALSE(r.script->Opened);
      // Just over the second that the padlock holds the door back.
      r.w.runFor(1.05);
    }
    EXPECT_TRUE(r.script->Opened);
    EXPECT_FALSE(r.script->keySystem.enabled) << "an opened door never locks again";
    EXPECT_EQ(r.played(r.openClip), 1u);
  }
}

TEST(DoorScript, TheAimShowsTheMissingKeyAndTheLockedReticleUntilUnlocked) {
  DoorRig r({.locked = true, .keynumber = 1});
  // Two different textures, so the comparison shows which one the door hands out. The label and
  // the reticle both depend on whether the door is still locked.
  r.script->ammoPickupReticle = std::make_shared<Texture>("reticle");
  r.script->ammoPickupReticle2 = std::make_shared<Texture>("locked reticle");
  EXPECT_EQ(r.script->aimLabel(), "need entrance door key");
  EXPECT_EQ(r.script->aimReticle(), r.script->ammoPickupReticle2);
  r.script->Unlock();
  EXPECT_EQ(r.script->aimLabel(), "");
  EXPECT_EQ(r.script->aimReticle(), r.script->ammoPickupReticle);
}

TEST(DoorScript, MissingKeyLabelsInEveryLanguageAndEnglishOutsideThem) {
  struct Row {
    int keynumber;
    std::array<const char*, 8> texts;
  };
  const Row rows[] = {
      {3, {"need bookcase key", "besoin d'une clé de bibliothèque",
           "bisogno della chiave della libreria", "brauche Bücherregalschlüssel",
           "necesita llave de estantería", "precisa de chave de estante",
           "нужен ключ книжного шкафа", "需要书柜钥匙"}},
      {1, {"need entrance door key", "besoin d'une clé de porte d'entrée",
           "bisogno della chiave della porta d'ingresso", "brauche Eingangstürschlüssel",
           "necesita llave de la puerta de entrada", "precisa da chave da porta de entrada",
           "нужен ключ от входной двери", "需要入口门钥匙"}},
      {2, {"need toilet key", "besoin de clé de toilette",
           "Ho bisogno della chiave del gabinetto", "brauche Toilettenschlüssel",
           "necesita llave de baño", "precisa de chave do banheiro", "нужен ключ от туалета",
           "需要厕所钥匙"}},
      {5, {"need rooftop key", "besoin d'une clé sur le toit", "bisogno di chiave sul tetto",
           "brauche Dachschlüssel", "necesita llave de la azotea", "precisa de chave no telhado",
           "нужен ключ на крыше", "需要屋顶钥匙"}},
  };
  for (const Row& row : rows) {
    for (size_t i = 0; i <= 8; ++i) {
      test::LanguageScope scope(test::kLanguageCodes[i]);
      SCOPED_TRACE(std::to_string(row.keynumber) + " " + test::kLanguageCodes[i]);
      test::TestWorld w;
      auto& door = w.make("door").addComponent<DoorScript>();
      door.keynumber = row.keynumber;
      // A text that none of the rows expects, so a label that was not replaced would show up.
      door.textaim = "from the scene";
      // The label is set when the component becomes active.
      door.setEnabled(false);
      door.setEnabled(true);
      EXPECT_EQ(door.textaim, row.texts[i < 8 ? i : 0]);
    }
  }
  // Another number keeps the scene's label.
  test::TestWorld w;
  // Loaded from scene text, so number and label are in place before the door first becomes active.
  // Number 4 has no label in the code.
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [{"name": "store room", "components": [
    {"type": "DoorScript", "keynumber": 4, "textaim": "scene text"}]}]})"))
      << w.lastError();
  EXPECT_EQ(w->find("store room")->getComponent<DoorScript>()->textaim, "scene text");
}

TEST(DoorScript, HintTextsNameTheButtonAndFollowTheDoor) {
  DoorRig r;
  // A hint canvas template with its label.
  GameObject& prefab = r.w.make("DoorHint");
  prefab.addComponent<Canvas>();
  r.w.make("Label", &prefab).addComponent<Text>();
  // The template is switched off; the door shows its hint through `theText` and `TextObj`, which
  // it has set up by the end of the first frame.
  prefab.setActive(false);
  GameObject& d = r.w.make("Door_Hall");
  auto& hinted = d.addComponent<DoorScript>();
  hinted.doorTexts.enabled = true;
  hinted.doorTexts.TextPrefab = &prefab;
  r.w.frame();
  ASSERT_TRUE(hinted.theText);
  ASSERT_TRUE(hinted.TextObj);
  hinted.OpenText();
  EXPECT_EQ(hinted.theText->text, "Press 'E' to open");
  EXPECT_TRUE(hinted.TextObj->enabled());
  hinted.OpenDoor();
  // Opening hides the hint, whose text would now be wrong. `ShowHint` brings it back with the text
  // for the new state.
  EXPECT_FALSE(hinted.TextObj->enabled());
  hinted.ShowHint();
  EXPECT_EQ(hinted.theText->text, "Press 'E' to close");
  hinted.CloseDoor();
  // The lock is switched on after the door has shut, so the third text, for a locked door, can be
  // reached.
  hinted.keySystem.enabled = true;
  hinted.ShowHint();
  EXPECT_EQ(hinted.theText->text, "You need a key!");
  // Nobody aiming hides it.
  r.w.frame();
  EXPECT_FALSE(hinted.TextObj->enabled());
}

TEST(DoorScript, TheHintNamesTheUseBindingOfTheDeviceInHand) {
  DoorRig r;
  GameObject& prefab = r.w.make("DoorHint");
  prefab.addComponent<Canvas>();
  r.w.make("Label", &prefab).addComponent<Text>();
  prefab.setActive(false);
  auto& hinted = r.w.make("Door_Hall").addComponent<DoorScript>();
  hinted.doorTexts.enabled = true;
  hinted.doorTexts.TextPrefab = &prefab;
  r.w.frame();
  ASSERT_TRUE(hinted.theText);
  // The player keeps aiming at the door while switching hands.
  r.player->touchdoor = true;
  hinted.inZone = true;
  hinted.OpenText();
  EXPECT_EQ(hinted.theText->text, "Press 'E' to open");
  auto tap = [&](InputEvent down, InputEvent up) {
    // Input is scripted by frame number: the press lands on the next frame and the release on the
    // one after, and two frames are run to play both.
    const uint64_t next = r.w->time().frameCount + 1;
    // The qualifier is needed: in `DoorRig`, `script` is the door and hides the base rig's input
    // script of the same name.
    r.WorldRig::script->add(next, down);
    r.WorldRig::script->add(next + 1, up);
    r.w.frames(2);
    // The zone flag is set again after each tap, so that its countdown can't end the aim between
    // the checks.
    hinted.inZone = true;
  };
  // The tapped button merely shows which device is in hand. Y is pressed, yet the hint names X,
  // the pad's binding for use.
  tap(InputEvent::gamepadDown(GamepadButton::Y), InputEvent::gamepadUp(GamepadButton::Y));
  EXPECT_EQ(hinted.theText->text, "Press 'X' to open");
  // Rebound on the pad, then back on the keyboard with a rebound key.
  auto* vb = r.w->find("touch kit")->getComponent<VirtualButtons>();
  // A new binding reaches the hint within a frame, without another press.
  ASSERT_TRUE(vb->rebindGamepad("Use", "right shoulder"));
  r.w.frame();
  EXPECT_EQ(hinted.theText->text, "Press 'RB' to open");
  // Bound while the pad is still the last device used; the Q key then brings the keyboard back. Of
  // the two keys bound, the hint names the first.
  ASSERT_TRUE(vb->rebind("Use", "f, return"));
  tap(InputEvent::keyDown(Key::Q), InputEvent::keyUp(Key::Q));
  EXPECT_EQ(hinted.theText->text, "Press 'F' to open");
  ASSERT_TRUE(vb->rebind("Use", "mouse 1"));
  r.w.frame();
  EXPECT_EQ(hinted.theText->text, "Press 'Right click' to open");
  // On a touch screen, the picture on the use button.
  GameObject& useButton = r.w.make("UseButton");
  // The hint takes its picture from the text under the touch button whose action is "Use".
  useButton.addComponent<TouchButton>().button = "Use";
  r.w.make("Glyph", &useButton).addComponent<Text>().text = "◉";
  tap(InputEvent::touch(InputEvent::Type::TouchBegan, 4, {5, 5}),
      InputEvent::touch(InputEvent::Type::TouchEnded, 4, {5, 5}));
  EXPECT_EQ(hinted.theText->text, "Press '◉' to open");
  // A scene without bindings names the door's own openButton.
  DoorRig bare;
  // With the touch kit off there are no bindings to read, and the hint falls back on `openButton`.
  bare.w->find("touch kit")->setActive(false);
  GameObject& prefab2 = bare.w.make("DoorHint");
  prefab2.addComponent<Canvas>();
  bare.w.make("Label", &prefab2).addComponent<Text>();
  prefab2.setActive(false);
  auto& plain = bare.w.make("Door_Hall").addComponent<DoorScript>();
  plain.doorTexts.enabled = true;
  plain.doorTexts.TextPrefab = &prefab2;
  plain.controls.openButton = "K";
  bare.w.frame();
  plain.OpenText();
  EXPECT_EQ(plain.theText->text, "Press 'K' to open");
}

TEST(DoorScript, SetUpErrorsAreLoggedAsWritten) {
  test::TestWorld w;
  auto& noTag = w.make("Door_A").addComponent<DoorScript>();
  noTag.PlayerHeadTag = "";
  auto& unknown = w.make("Door_B").addComponent<DoorScript>();
  // No object here carries this tag, so the door warns and names both itself and the tag it looked
  // for.
  unknown.PlayerHeadTag = "Head";
  auto& texts = w.make("Door_C").addComponent<DoorScript>();
  texts.doorTexts.enabled = true;
  w.frame();
  EXPECT_TRUE(Log::contains("You need to set a tag!", LogLevel::Error));
  EXPECT_TRUE(Log::contains("Door_B: You need to set your player's camera tag to 'Head'. The "
                            "'Door_B' can't open/close if you don't set this tag",
                            LogLevel::Warning));
  EXPECT_TRUE(Log::contains("Door_C: Text prefab missing, if you want see the text, please, put "
                            "the text prefab in Text Prefab slot",
                            LogLevel::Warning));
  // Texts stay off: hiding without a template switches them off for good.
  w.frame();
  EXPECT_FALSE(texts.doorTexts.enabled);
}

TEST(DoorScript, TheDoorSoundsComeFromItsOwn3DSourceAtARandomPitch) {
  DoorRig r;
  // An ASSERT, because the reference below would otherwise be taken from an empty pointer.
  ASSERT_TRUE(r.script->SoundFX);
  AudioSource& fx = *r.script->SoundFX;
  EXPECT_EQ(fx.gameObject().name(), "SoundFX");
  EXPECT_EQ(fx.transform().parent(), &r.door->transform());
  EXPECT_FLOAT_EQ(fx.spatialBlend, 1.0f);
  // Both start outside the range from 0.8 to 1.2, so the first pitch read replaces them.
  float lowest = 2, highest = 0;
  for (int i = 0; i < 40; ++i) {
    r.script->OpenDoor();
    // Read straight after opening, before the closing sound can set a pitch of its own.
    lowest = std::min(lowest, fx.pitch());
    highest = std::max(highest, fx.pitch());
    r.script->CloseDoor();
  }
  EXPECT_GE(lowest, 0.8f);
  EXPECT_LE(highest, 1.2f);
  // A spread above 0.1 shows that the pitch changes at all; a fixed pitch would give 0. Over 40
  // openings, a random one reaches this with near certainty.
  EXPECT_GT(highest - lowest, 0.1f);
  // The locker's effects play at plain pitch, and a missing rattle silences the whole effect.
  r.script->PlayOpenFXs();
  EXPECT_EQ(fx.clip, r.openClip);
  // Without its clip the whole effect is skipped: no sound is added, and the door doesn't shake
  // either.
  r.script->doorSounds.closed = nullptr;
  const size_t before = r.audio().count(AudioEvent::Play);
  r.script->PlayClosedFXs();
  EXPECT_EQ(r.audio().count(AudioEvent::Play), before);
  EXPECT_FALSE(r.anim->isPlaying("Door_locked"));
}

TEST(DoorScript, AnOpenAutoClosingDoorClosesWhenThePlayerHeadLeavesItsTrigger) {
  // The same walk is made with both methods: the automatic door must shut behind the head, the
  // button door must stay open.
  for (auto method : {DoorScript::OpenStyle::AUTOMATIC, DoorScript::OpenStyle::BUTTON}) {
    DoorRig r;
    r.script->controls.openMethod = method;
    auto& zone = r.door->addComponent<SphereCollider>();
    zone.setTrigger(true);
    // The head at (0, 1, 2) is 1 from the door's origin and so inside the 1.5 radius; at z = 8 it
    // is about 6 away. The frames before the move let physics record the entry, without which
    // there would be no exit.
    zone.setRadius(1.5f);
    // The head walks in, the door opens, the head walks out.
    GameObject& head = r.w.make("Head");
    head.setTag("Player");
    head.transform().setPosition({0, 1, 2});
    head.addComponent<SphereCollider>().setRadius(0.2f);
    head.addComponent<RigidBody>().setKinematic(true);
    r.w.frames(3);
    // The rig has already run a frame with the default method, so `start` is called again to take
    // up the one set here.
    r.script->start();  // the method is read before the first frame
    r.script->OpenDoor();
    r.w.frames(3);
    head.transform().setPosition({0, 1, 8});
    r.w.frames(3);
    EXPECT_EQ(r.script->Opened, method == DoorScript::OpenStyle::BUTTON);
  }
}

// Two rooms split by a wall with one doorway, and a locked door in it.
constexpr const char* kDoorway = R"({"objects": [
  {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "NavMeshGeometry", "size": [12, 0.2, 12]}]},
  {"name": "WallWest", "position": [-2.9, 1.5, 0], "components": [{"type": "BoxCollider", "size": [6.2, 3, 0.2]}]},
  {"name": "WallEast", "position": [4.1, 1.5, 0], "components": [{"type": "BoxCollider", "size": [3.8, 3, 0.2]}]},
  {"name": "Door_Toilets", "tag": "Door", "position": [0.8, 0, 0], "components": [
    {"type": "DoorScript", "keynumber": 2, "keySystem": {"enabled": true}},
    {"type": "NavMeshGeometry", "kind": "doorway", "center": [0, 1, 0], "size": [1.6, 2, 0.6]}]}
]})";

TEST(DoorScript, ALockedShutDoorwayIsClosedToNavigationUntilUnlocked) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(kDoorway)) << w.lastError();
  // The frames give the navigation system time to build the mesh and the door time to close its
  // doorway.
  w.frames(2);
  NavMesh* mesh = w->system<NavigationSystem>().mesh();
  ASSERT_NE(mesh, nullptr);
  auto* door = w->find("Door_Toilets")->getComponent<DoorScript>();
  // The walls run out to the floor's edges at x = -6 and 6 and leave a gap from 0.2 to 2.2, so a
  // path between these two points has to use the doorway.
  const Vec3 south{0, 0, -4}, north{0, 0, 4};
  // Asks for anything but a complete path, since a search may still return a partial one that ends
  // at the door.
  EXPECT_NE(mesh->findPath(south, north).status, NavPathStatus::Complete);
  door->Unlock();
  EXPECT_EQ(mesh->findPath(south, north).status, NavPathStatus::Complete);
  // Opened, it stays open to navigation for good (and shut again, it is not locked).
  door->OpenDoor();
  door->CloseDoor();
  EXPECT_EQ(mesh->findPath(south, north).status, NavPathStatus::Complete);
}

// Three states in turn: locked gives no, unlocked and shut gives yes, open gives no, as there is
// nothing left to open.
TEST(DoorScript, CharactersMayOpenItOnlyWhenShutAndNotLocked) {
  DoorRig locked({.locked = true, .keynumber = 2});
  EXPECT_FALSE(locked.script->openableByCharacters());
  locked.script->Unlock();
  EXPECT_TRUE(locked.script->openableByCharacters());
  locked.script->OpenDoor();
  EXPECT_FALSE(locked.script->openableByCharacters()) << "already open";
  DoorRig plain;
  EXPECT_TRUE(plain.script->openableByCharacters());
}

TEST(KeyScript, OnlyThePlayerUnlocksTheDoorAndTheTriggerGoes) {
  for (const char* tag : {"NPC", "Player"}) {
    SCOPED_TRACE(tag);
    DoorRig r({.locked = true, .keynumber = 4});
    GameObject& trigger = r.w.make("StoreroomKey");
    // Five units to the side of the door, so what unlocks it is the key trigger and not the
    // player's nearness to the door.
    trigger.transform().setPosition({5, 1, 0});
    trigger.addComponent<BoxCollider>().setTrigger(true);
    auto& ks = trigger.addComponent<KeyScript>();
    ks.Door = r.door;
    // Turns false when the trigger object is destroyed, which must happen for the player and not
    // for the monster.
    Ref<GameObject> alive(&trigger);
    GameObject& walker = r.w.make("walker");
    walker.setTag(tag);
    walker.transform().setPosition({5, 1, 0});
    walker.addComponent<SphereCollider>().setRadius(0.3f);
    walker.addComponent<RigidBody>().setKinematic(true);
    // The walker is placed inside the trigger from the start; a few frames let physics report the
    // contact.
    r.w.frames(4);
    const bool player = std::string(tag) == "Player";
    EXPECT_EQ(r.script->keySystem.isUnlock, player);
    EXPECT_EQ(bool(alive), !player);
    if (!player) continue;
    // The door then opens on its next use.
    r.use();
    EXPECT_TRUE(r.script->Opened);
  }
}

}  // namespace
}  // namespace ah
