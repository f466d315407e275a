/*
 * Looks up the object's name in a table and runs the matching animation, child switch and sounds
 * for the current state. A use that changes something flips `open` and starts a sequence that
 * turns the collider off for a second; a repeat use of a once-only piece does neither. Objects
 * whose name is not in the table do nothing.
 */
#include "game/world/opencommode.h"

#include <string_view>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider.h"
#include "game/world/WorldSound.h"

namespace ah {

AH_REFLECT(opencommode) {
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(open));
  t.field(AH_FIELD(pickupSound));
  t.field(AH_FIELD(fullSound));
  t.field(AH_FIELD(closeSound));
  t.method("PickUpItem", &opencommode::PickUpItem);
}

namespace {

enum class Kind {
  Drawer,       // opens and closes: open sound, close sound, then fullSound
  OpensOnce,    // opens once and stays open; no fullSound
  Switch,       // the remote: child 0 on / child 1 on; a sound only when switching on
  ClosetOnce,   // opens once at full volume, then is no longer usable; fullSound every use
};

struct Piece {
  std::string_view name;
  Kind kind;
  std::string_view openAnim;
  std::string_view closeAnim;
};

// Object names are matched exactly; note "BedSideTable" objects play "BedsideTable" clips.
constexpr Piece kPieces[] = {
    {"ZAM_Commode_001", Kind::Drawer, "ZAM_Commode_Open01", "ZAM_Commode_Close01"},
    {"ZAM_Commode_002", Kind::Drawer, "ZAM_Commode_Open02", "ZAM_Commode_Close02"},
    {"ZAM_Commode_003", Kind::Drawer, "ZAM_Commode_Open03", "ZAM_Commode_Close03"},
    {"ZAM_BedSideTable_001", Kind::Drawer, "ZAM_BedsideTable_Open", "ZAM_BedsideTable_Close"},
    {"ZAM_BedSideTableTwo_001", Kind::Drawer, "ZAM_BedsideTable2up_Open",
     "ZAM_BedsideTable2up_Close"},
    {"ZAM_BedSideTableTwo_002", Kind::Drawer, "ZAM_BedsideTable2down_Open",
     "ZAM_BedsideTable2down_Close"},
    {"DoorCabinet01", Kind::Drawer, "Cabinetrightopen", "Cabinetrightclose"},
    {"DoorCabinet02", Kind::Drawer, "Cabinetleftopen", "Cabinetleftclose"},
    {"book_open", Kind::OpensOnce, "Library", ""},
    {"LogHouse_RemoteControl", Kind::Switch, "", ""},
    {"ZAM_Closet_001", Kind::ClosetOnce, "closet", ""},
    {"ZAM_Closet_002", Kind::Drawer, "closet2open", "closet2close"},
};

const SoundAt kFurnitureSound{0.75f, 1.0f, 1.0f, 1.0f, 500.0f};

}  // namespace

void opencommode::start() { myTransform = &transform(); }

void opencommode::PickUpItem() {
  const std::string& name = gameObject().name();
  const Piece* piece = nullptr;
  for (const Piece& p : kPieces) {
    // The loop runs on after a match, so the last of two equal names would win; the names in the
    // table are all different.
    if (p.name == name) piece = &p;
  }
  if (!piece) return;
  Transform* parent = transform().parent();
  // Without a parent, or an Animation on it, the piece still sounds and changes state, but no clip
  // plays.
  Animation* anim = parent ? parent->gameObject().getComponent<Animation>() : nullptr;
  auto play = [&](std::string_view state) {
    if (anim) anim->play(state);
  };
  auto sound = [&](const std::shared_ptr<AudioClip>& clip, SoundAt how = kFurnitureSound) {
    playSoundAt(world(), clip, transform().position(), how);
  };
  bool changed = true;
  switch (piece->kind) {
    case Kind::Drawer:
      // `open` still holds the state before this use: a shut drawer plays openAnim with
      // pickupSound, an open one closeAnim with closeSound. fullSound follows both ways.
      play(open ? piece->closeAnim : piece->openAnim);
      sound(open ? closeSound : pickupSound);
      sound(fullSound);
      break;
    case Kind::OpensOnce:
      if (open) {
        // A repeat use leaves `changed` false, so `open` stays true and the collider is not
        // switched off.
        changed = false;
        break;
      }
      play(piece->openAnim);
      sound(pickupSound);
      break;
    case Kind::Switch: {
      Transform* on = transform().childCount() > 0 ? transform().child(0) : nullptr;
      Transform* off = transform().childCount() > 1 ? transform().child(1) : nullptr;
      // With `open` false, child 0 turns on and child 1 off; the next use reverses them silently.
      // A missing child is skipped.
      if (on) on->gameObject().setActive(!open);
      if (off) off->gameObject().setActive(open);
      if (!open) sound(pickupSound);
      break;
    }
    case Kind::ClosetOnce:
      if (!open) {
        play(piece->openAnim);
        gameObject().setTag("Untagged");
        SoundAt loud = kFurnitureSound;
        loud.volume = 1.0f;
        sound(pickupSound, loud);
      } else {
        changed = false;
      }
      // The closet's own noise plays on every use, even once it is no longer usable.
      sound(fullSound);
      break;
  }
  if (!changed) return;
  // The state flips only here, after the cases above have read the old value.
  open = !open;
  startSequence(retard());
}

Sequence opencommode::retard() {
  // Looked up once, so the collider that goes off is the one that comes back on; without one the
  // sequence only waits.
  Ref<Collider> collider = getComponent<Collider>();
  if (collider) collider->setEnabled(false);
  co_await wait(1.0f);
  if (collider) collider->setEnabled(true);
}

}  // namespace ah
