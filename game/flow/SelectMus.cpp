/*
 * Steps a stored track number through 0 to 3 and shows the object that matches. start mutes the
 * menu music and applies the stored choice, SelectTrack advances the number and calls UpdateTrack,
 * and onDisable undoes only a mute made by start.
 */
#include "game/flow/SelectMus.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/World.h"
#include "game/flow/FlowNames.h"

namespace ah {

namespace {
void show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void SelectMus::start() {
  if (quietMenuMusic) {
    GameObject* music = world().find("music");
    AudioSource* source = music ? music->getComponent<AudioSource>() : nullptr;
    // A source someone else muted stays theirs to unmute.
    if (source && !source->mute()) {
      source->setMute(true);
      muted_ = Ref<AudioSource>(source);
    }
  }
  UpdateTrack();
}

void SelectMus::onDisable() {
  if (AudioSource* source = muted_.get()) source->setMute(false);
  // Emptied so that a later disable cannot lift a mute someone else has set since.
  muted_.reset();
}

void SelectMus::SelectTrack() {
  prefs().setInt(FlowKeys::kMusicTrack, prefs().getInt(FlowKeys::kMusicTrack) + 1);
  // From 2 the step gives 3, which is silence; from 3 it gives 4, which wraps to 0.
  if (prefs().getInt(FlowKeys::kMusicTrack) > 3) prefs().setInt(FlowKeys::kMusicTrack, 0);
  UpdateTrack();
}

void SelectMus::UpdateTrack() {
  const int track = prefs().getInt(FlowKeys::kMusicTrack);
  // A value nothing here writes (negative, or from elsewhere) leaves the objects alone.
  if (track < 0 || track > 3) return;
  // Track 3 matches no entry, so every track object goes off; entries past the third are kept off
  // as well.
  for (size_t i = 0; i < Tracks.size(); ++i) show(Tracks[i], i < 3 && static_cast<int>(i) == track);
  show(noaudio, track == 3);
}

AH_REFLECT(SelectMus) {
  t.field(AH_FIELD(Tracks));
  t.field(AH_FIELD(noaudio));
  t.field(AH_FIELD(quietMenuMusic));
  t.method("SelectTrack", &SelectMus::SelectTrack);
  t.method("UpdateTrack", &SelectMus::UpdateTrack);
}

}  // namespace ah
