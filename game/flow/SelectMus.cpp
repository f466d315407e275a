#include "game/flow/SelectMus.h"

#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"

namespace ah {

namespace {
void show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

void SelectMus::start() { UpdateTrack(); }

void SelectMus::SelectTrack() {
  prefs().setInt("MusicTrack", prefs().getInt("MusicTrack") + 1);
  if (prefs().getInt("MusicTrack") > 3) prefs().setInt("MusicTrack", 0);
  UpdateTrack();
}

void SelectMus::UpdateTrack() {
  const int track = prefs().getInt("MusicTrack");
  // A value nothing here writes (negative, or from elsewhere) leaves the objects alone.
  if (track < 0 || track > 3) return;
  for (size_t i = 0; i < Tracks.size(); ++i) show(Tracks[i], i < 3 && static_cast<int>(i) == track);
  show(noaudio, track == 3);
}

void SelectMus::reflect(TypeBuilder<SelectMus>& t) {
  t.field("Tracks", &SelectMus::Tracks);
  t.field("noaudio", &SelectMus::noaudio);
  t.method("SelectTrack", &SelectMus::SelectTrack);
  t.method("UpdateTrack", &SelectMus::UpdateTrack);
}

AH_REGISTER_COMPONENT(SelectMus);

}  // namespace ah
