#include "game/flow/CaptionSource.h"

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

void CaptionSource::reflect(TypeBuilder<CaptionSource>& t) {
  t.field("caption", &CaptionSource::caption);
  t.field("source", &CaptionSource::source);
  t.field("range", &CaptionSource::range);
  t.field("repeatSeconds", &CaptionSource::repeatSeconds);
}
AH_REGISTER_COMPONENT(CaptionSource);

namespace {
struct Known {
  const char* name;
  LocalisedMessage speaker;  // empty English: a sound, not a speaker
  LocalisedMessage text;
};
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
     {"[locked]", "[verrouillé]", "[chiuso a chiave]", "[verschlossen]", "[cerrado con llave]",
      "[trancado]", "[заперто]", "[锁着]"}},
    {"itemDrop", {"", "", "", "", "", "", "", ""},
     {"[something falls]", "[quelque chose tombe]", "[qualcosa cade]", "[etwas fällt]",
      "[algo cae]", "[algo cai]", "[что-то упало]", "[有东西掉落]"}},
    {"kidVoice", {"kid", "enfant", "bambino", "Kind", "niño", "criança", "ребёнок", "孩子"},
     {"help me!", "aide-moi !", "aiutami!", "hilf mir!", "¡ayúdame!", "me ajuda!", "помоги мне!", "救救我！"}},
    {"keypad", {"", "", "", "", "", "", "", ""},
     {"[a keypad beeps]", "[un clavier bipe]", "[un tastierino suona]", "[ein Tastenfeld piept]",
      "[un teclado pita]", "[um teclado apita]", "[пищит кодовый замок]", "[密码锁嘀嘀响]"}},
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

void CaptionSource::update() {
  AudioSource* s = source ? source.get() : getComponent<AudioSource>();
  if (!s && !source) s = gameObject().getComponentInChildren<AudioSource>();
  if (!s || s->startCount() == seen_) return;
  seen_ = s->startCount();
  show(s->transform().position());
}

void CaptionSource::heard() { show(transform().position()); }

void CaptionSource::show(Vec3 from) {
  const Known* k = lookup(caption);
  if (!k) {
    if (!caption.empty()) Log::warningf("{}: CaptionSource has no caption \"{}\"", gameObject().path(), caption);
    caption.clear();
    return;
  }
  const double now = world().time().unscaledTime;
  if (now - lastShown_ < repeatSeconds) return;
  const AudioListener* ears = world().system<AudioSystem>().activeListener();
  if (ears && glm::length(ears->transform().position() - from) > range) return;
  lastShown_ = now;
  world().system<Captions>().post(k->speaker, k->text, from);
}

}  // namespace ah
