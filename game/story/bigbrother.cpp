/*
 * Runs the companion's lines, his heart light and his colour. Trigger events drive the greeting
 * and the reaction to an "NPC", while the big... methods, also reachable by name through
 * reflection, start the short lines. Lines from both paths go through show(), which sets the text
 * and, given a voice source, posts a caption and plays a clip. The heart's level is kept in the
 * light itself, so growing and fading work on the same value.
 */
#include "game/story/bigbrother.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationState.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/SystemServices.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/flow/Captions.h"
#include "game/flow/LocalisedMessage.h"
#include "game/story/StoryNames.h"

namespace ah {

namespace {
constexpr LocalisedMessage kHi{"Hi, my name is Bob", "Salut je m'appelle Bob", "Ciao mi chiamo Bob",
                               "Hallo, mein name ist bob", "Hola mi nombre es bob", "Oi meu nome é Bob",
                               "Привет меня зовут Боб", "嗨，我叫鲍勃"};
constexpr LocalisedMessage kHelp{"I can help you", "je peux vous aider", "Vi posso aiutare",
                                 "ich kann Ihnen helfen", "Puedo ayudarte", "Posso te ajudar",
                                 "я могу помочь вам", "我能帮你"};
constexpr LocalisedMessage kRed{"If I change color to red, he gets closer",
                                "Si je change de couleur en rouge, il se rapproche",
                                "Se cambio colore in rosso, si avvicina",
                                "Wenn ich die Farbe in Rot ändere, kommt er näher",
                                "Si cambio el color a rojo, se acerca",
                                "Se eu mudar de cor para vermelho, ele se aproxima",
                                "Если я поменяю цвет на красный, он станет ближе",
                                "如果我将颜色更改为红色，他会更靠近"};
constexpr LocalisedMessage kGoOut{"you must go out school!", "tu dois sortir de l'école!",
                                  "devi andare a scuola!", "du musst zur Schule gehen!",
                                  "debes salir de la escuela!", "você deve sair da escola!",
                                  "ты должен идти в школу!", "你必须去学校！"};
constexpr LocalisedMessage kFollow{"I'm following you", "je te suis", "ti sto seguendo", "ich folge dir",
                                   "te estoy siguiendo", "estou seguindo você", "Я следую за тобой",
                                   "我在跟着你"};
constexpr LocalisedMessage kWait{"I'm waiting", "J'attends", "sto aspettando", "Ich warte",
                                 "Estoy esperando", "estou esperando", "Я жду", "我在等待"};

const Color kRedColour{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
}  // namespace

// The order matters: textbig1() uses 0 to 2 as the greeting, and the orders pick 3, 4 and 5 by
// index. Each entry holds a reference to its message, so the messages must live as long as this
// table; those above last for the whole program. The key becomes part of the voice clip's file
// name.
const bigbrother::Line bigbrother::kLines[6] = {
    {"hi", kHi},         {"help", kHelp},     {"red", kRed},
    {"goout", kGoOut},   {"follow", kFollow}, {"wait", kWait},
};

AH_REFLECT(bigbrother) {
  t.field(AH_FIELD(lighthearth));
  t.field(AH_FIELD(textini));
  t.field(AH_FIELD(shortobj));
  t.field(AH_FIELD(skinobj));
  t.field(AH_FIELD(maskkid));
  t.field(AH_FIELD(textbigbrother));
  t.field(AH_FIELD(text1));
  t.field(AH_FIELD(parentkid));
  t.field(AH_FIELD(waittext));
  t.field(AH_FIELD(voice));
  t.method("bigwait", &bigbrother::bigwait);
  t.method("bigfollow", &bigbrother::bigfollow);
  t.method("bigtellgoout", &bigbrother::bigtellgoout);
}

void bigbrother::start() {
  startSequence(delaylight());
}

// A missing heart object or light reads as 0, which the callers treat as a heart gone dark.
float bigbrother::heart() const {
  GameObject* h = lighthearth.get();
  Light* l = h ? h->getComponent<Light>() : nullptr;
  return l ? l->intensity : 0.0f;
}

void bigbrother::setHeart(float intensity) {
  GameObject* h = lighthearth.get();
  if (Light* l = h ? h->getComponent<Light>() : nullptr) l->intensity = intensity;
}

// The heart keeps its scene setting for the first second, then goes dark and inactive until
// onTriggerStay() wakes it.
Sequence bigbrother::delaylight() {
  co_await wait(1);
  setHeart(0);
  if (GameObject* h = lighthearth.get()) h->setActive(false);
}

void bigbrother::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag() != "Player" || text1) return;
  text1 = true;
  // The colliders are swapped at the first meeting in each level, even when the greeting was
  // already given, so this must stay ahead of the stored-key check below.
  if (auto* sphere = getComponent<SphereCollider>()) sphere->setEnabled(false);
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(true);
  if (prefs().getInt(StoryKeys::kTextInitBigBrother) != 0) return;
  // The key is stored before the greeting runs, so a level left halfway through it does not start
  // it again.
  prefs().setInt(StoryKeys::kTextInitBigBrother, 1);
  startSequence(textbig1());
}

void bigbrother::onTriggerStay(Collider& other) {
  if (other.gameObject().tag() != "NPC") return;
  if (GameObject* h = lighthearth.get()) h->setActive(true);
  // Grows by 0.01 a call, so a dark heart needs about 500 calls to reach the maximum of 5.
  if (heart() < kHeartMax) setHeart(heart() + kHeartGrow);
  paint(kRedColour);
}

void bigbrother::onTriggerExit(Collider& other) {
  if (other.gameObject().tag() != "NPC") return;
  if (heart() > 0) startSequence(downlight());
  paint(kWhite);
}

// Fades by one step every 0.1 seconds, each step starting the next as a new sequence. From 5 that
// is about 25 steps, or 2.5 seconds. The last step may end slightly below zero; the next one then
// finds nothing left to fade and switches the heart object off.
Sequence bigbrother::downlight() {
  co_await wait(0.1);
  if (heart() > 0) {
    setHeart(heart() - kHeartFade);
    startSequence(downlight());
  } else if (GameObject* h = lighthearth.get()) {
    h->setActive(false);
  }
}

void bigbrother::paint(const Color& c) {
  // Either part may be missing or have no renderer; the other is still coloured.
  for (const Ref<GameObject>& part : {skinobj, shortobj}) {
    GameObject* o = part.get();
    MeshRenderer* r = o ? o->getComponent<MeshRenderer>() : nullptr;
    if (Material* m = r ? r->material() : nullptr) m->setColor("_Color", c);
  }
}

// The greeting lines appear about 1, 6 and 11 seconds after the meeting, and the text is cleared
// at about 21 seconds.
Sequence bigbrother::textbig1() {
  co_await wait(1);
  if (GameObject* kid = parentkid.get()) {
    if (Animation* a = kid->getComponent<Animation>()) {
      // Set before the cross-fade, so that the greeting plays through once instead of looping.
      if (AnimationState* greet = a->state("greet1")) greet->setWrapMode(WrapMode::Once);
      a->crossFade("greet1", 0.3f);
    }
  }
  show(kLines[0]);
  co_await wait(5);
  show(kLines[1]);
  co_await wait(5);
  show(kLines[2]);
  co_await wait(10);
  setText("");
}

void bigbrother::bigwait() {
  startSequence(textwait());
}
void bigbrother::bigfollow() {
  startSequence(textfollow());
}
void bigbrother::bigtellgoout() {
  startSequence(textbigtellgoout());
}

Sequence bigbrother::textwait() {
  co_await shortLine(kLines[5]);
}
Sequence bigbrother::textfollow() {
  co_await shortLine(kLines[4]);
}
Sequence bigbrother::textbigtellgoout() {
  co_await shortLine(kLines[3]);
}

// Counts the short lines in progress so that only the last to finish clears the text. With one
// line at 0 seconds and another at 1, the count goes 1, 2; at 2 seconds it drops to 1 and the
// second line stays, and at 3 it reaches 0 and the text is emptied. The line is held by reference
// across the wait, so pass an entry of kLines, not a temporary.
Sequence bigbrother::shortLine(const Line& line) {
  ++waittext;
  show(line);
  co_await wait(2);
  if (--waittext == 0) setText("");
}

void bigbrother::setText(const std::string& s) {
  GameObject* o = textbigbrother.get();
  if (Text* t = o ? o->getComponent<Text>() : nullptr) t->text = s;
}

void bigbrother::show(const Line& line) {
  GameObject* o = textbigbrother.get();
  // The text is set before the voice is looked up, so a companion without a voice source still
  // shows his lines.
  if (Text* t = o ? o->getComponent<Text>() : nullptr) line.text.apply(*t);
  AudioSource* source = voice.get();
  if (!source) return;
  // Spoken lines are captioned with his name, for players who cannot hear him.
  world().system<Captions>().post("Bob", line.text.resolve(), source->transform().position());
  Language language = SystemServices::systemLanguage();
  // An unknown system language falls back to English, so that the clip name still has a language
  // code.
  if (language == Language::None) language = Language::English;
  const std::string clip = "voices/bob_" + std::string(line.key) + "_" + std::string(languageCode(language)) + ".wav";
  std::string error;
  if (auto sound = AudioClip::loadAsset(clip, error)) {
    // Stops the line still being spoken, so that two do not overlap.
    source->stop();
    source->playOneShot(sound, 1.0f);
  } else {
    // A missing clip costs only the sound: the text and the caption are already out.
    Log::warningf("{}: Bob has no voice for \"{}\": {}", gameObject().path(), line.text.english(), error);
  }
}

}  // namespace ah
