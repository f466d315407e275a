/*
 * Watches an audio source by its start counter and turns each new start it sees into a caption.
 * The clip that started picks the caption name, the name picks the texts from a fixed table, and
 * show() then decides by repeat time and listener distance whether the line goes on to Captions.
 * Sounds with no source to watch enter at heard() and pass the same checks.
 */
#include "game/flow/CaptionSource.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/flow/Captions.h"
#include "game/flow/LocalisedMessage.h"

namespace ah {

AH_REFLECT(CaptionSource) {
  t.field(AH_FIELD(caption));
  t.field(AH_FIELD(source));
  t.field(AH_FIELD(range));
  t.field(AH_FIELD(repeatSeconds));
  t.field(AH_FIELD(clips));
  t.field(AH_FIELD(clipCaptions));
}

namespace {
struct Known {
  const char* name;
  LocalisedMessage speaker;  // empty English: a sound, not a speaker
  LocalisedMessage text;
};
// The texts stand in one order throughout: English, French, Italian, German, Spanish, Portuguese,
// Russian, Chinese. Names are matched exactly, and the first match counts.
const Known kKnown[] = {
    {"monsterSteps", {"", "", "", "", "", "", "", ""},
     {"[heavy footsteps]", "[pas lourds]", "[passi pesanti]", "[schwere Schritte]", "[pasos pesados]",
      "[passos pesados]", "[тяжёлые шаги]", "[沉重的脚步声]"}},
    {"monsterVoice", {"", "", "", "", "", "", "", ""},
     {"[the monster growls]", "[le monstre grogne]", "[il mostro ringhia]", "[das Monster knurrt]",
      "[el monstruo gruñe]", "[o monstro rosna]", "[монстр рычит]", "[怪物在咆哮]"}},
    {"door", {"", "", "", "", "", "", "", ""},
     {"[a door creaks]", "[une porte grince]", "[una porta cigola]", "[eine Tür knarrt]",
      "[una puerta cruje]", "[uma porta range]", "[скрипит дверь]", "[门吱呀作响]"}},
    {"doorLocked", {"", "", "", "", "", "", "", ""},
     {"[a locked door rattles]", "[une porte verrouillée tremble]", "[una porta chiusa trema]",
      "[eine verschlossene Tür klappert]", "[una puerta cerrada traquetea]", "[uma porta trancada chacoalha]",
      "[дребезжит запертая дверь]", "[锁着的门咔嗒作响]"}},
    {"doorUnlocked", {"", "", "", "", "", "", "", ""},
     {"[a lock clicks open]", "[une serrure s'ouvre d'un déclic]", "[una serratura scatta]",
      "[ein Schloss klickt auf]", "[una cerradura se abre con un clic]", "[uma fechadura se abre com um clique]",
      "[щёлкает замок]", "[门锁咔哒一声打开]"}},
    {"itemDrop", {"", "", "", "", "", "", "", ""},
     {"[something falls]", "[quelque chose tombe]", "[qualcosa cade]", "[etwas fällt]",
      "[algo cae]", "[algo cai]", "[что-то упало]", "[有东西掉落]"}},
    {"kidVoice", {"kid", "enfant", "bambino", "Kind", "niño", "criança", "ребёнок", "孩子"},
     {"help me!", "aide-moi !", "aiutami!", "hilf mir!", "¡ayúdame!", "me ajuda!", "помоги мне!", "救救我！"}},
    {"keypad", {"", "", "", "", "", "", "", ""},
     {"[a keypad beeps]", "[un clavier bipe]", "[un tastierino suona]", "[ein Tastenfeld piept]",
      "[un teclado pita]", "[um teclado apita]", "[пищит кодовый замок]", "[密码锁嘀嘀响]"}},
    {"keypadAccepted", {"", "", "", "", "", "", "", ""},
     {"[the keypad accepts the code]", "[le clavier accepte le code]", "[il tastierino accetta il codice]",
      "[das Tastenfeld nimmt den Code an]", "[el teclado acepta el código]", "[o teclado aceita o código]",
      "[кодовый замок принял код]", "[密码锁接受了密码]"}},
    {"keypadRefused", {"", "", "", "", "", "", "", ""},
     {"[the keypad refuses the code]", "[le clavier refuse le code]", "[il tastierino rifiuta il codice]",
      "[das Tastenfeld weist den Code ab]", "[el teclado rechaza el código]", "[o teclado recusa o código]",
      "[кодовый замок отверг код]", "[密码锁拒绝了密码]"}},
};
const Known* lookup(std::string_view name) {
  for (const Known& k : kKnown) {
    if (name == k.name) return &k;
  }
  return nullptr;
}
}  // namespace

bool CaptionSource::known(std::string_view name) {
  return lookup(name) != nullptr;
}

void CaptionSource::captionClip(const std::shared_ptr<AudioClip>& clip, std::string name) {
  if (!clip) return;
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i] == clip) return;  // the scene named it already
  }
  clips.push_back(clip);
  // The two lists may differ in length when they arrive, so the names are padded or cut to put the
  // new one at its clip's index. With 2 clips and 1 name, the third clip makes the resize add an
  // empty name at 1, and the new one lands at 2. A clip with an empty name gets no caption at all,
  // not the general one.
  clipCaptions.resize(clips.size() - 1);
  clipCaptions.push_back(std::move(name));
}

void CaptionSource::update() {
  AudioSource* s = source ? source.get() : getComponent<AudioSource>();
  // Children are searched only when no source was linked.
  if (!s && !source) s = gameObject().getComponentInChildren<AudioSource>();
  if (!s || s->startCount() == seen_) return;
  // Noted before the checks in show(), so a start that was out of range or held back is not
  // captioned later, when the listener comes closer. Several starts between two updates give one
  // caption, for the last clip.
  seen_ = s->startCount();
  const std::string* name = &caption;
  for (size_t i = 0; i < clips.size() && i < clipCaptions.size(); ++i) {
    if (clips[i] && clips[i] == s->lastStarted()) name = &clipCaptions[i];
  }
  show(*name, s->transform().position());
}

void CaptionSource::heard() { show(caption, transform().position()); }

void CaptionSource::show(const std::string& name, Vec3 from) {
  const Known* k = lookup(name);
  if (!k) {
    // An empty name means no caption is wanted and stays silent; an unknown one is logged once per
    // component, not at each sound.
    if (!name.empty() && std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      Log::warningf("{}: CaptionSource has no caption \"{}\"", gameObject().path(), name);
      warned_.push_back(name);
    }
    return;
  }
  const double now = world().time().unscaledTime;
  // Only the last caption shown is held back: with 4 seconds, steps shown at 0 are dropped at 1
  // and 3 and shown again at 4, while a growl between them passes and ends the hold. Unscaled time
  // keeps this working while the game is paused.
  if (name == lastCaption_ && now - lastShown_ < repeatSeconds) return;
  const AudioListener* ears = world().system<AudioSystem>().activeListener();
  // Without a listener the distance is not checked. A sound too far away returns before the time
  // is stored, so it does not hold back a nearer one.
  if (ears && glm::length(ears->transform().position() - from) > range) return;
  lastShown_ = now;
  lastCaption_ = name;
  world().system<Captions>().post(k->speaker, k->text, from);
}

}  // namespace ah
