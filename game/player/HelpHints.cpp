#include "game/player/HelpHints.h"

#include <cctype>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LocalisedMessage.h"
#include "game/player/FPSPlayer.h"
#include "kits/fps/CameraController.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

void HelpHints::reflect(TypeBuilder<HelpHints>& t) {
  t.field("line", &HelpHints::line);
  t.field("seconds", &HelpHints::seconds);
}
AH_REGISTER_COMPONENT(HelpHints);

namespace {
struct Hint {
  const char* name;
  const char* actions[4];  // the actions whose bindings fill "{}"
  LocalisedMessage text;   // "{}" stands for the bindings
};
const Hint kHints[] = {
    {"move", {"Move Forward", "Move Left", "Move Back", "Move Right"},
     {"{} to walk, the mouse to look", "{} pour marcher, la souris pour regarder", "{} per camminare, il mouse per guardare",
      "{} zum Gehen, die Maus zum Umsehen", "{} para andar, el ratón para mirar", "{} para andar, o mouse para olhar",
      "{} — идти, мышь — смотреть", "{} 行走，鼠标环顾"}},
    {"use", {"Use"},
     {"{} to use", "{} pour utiliser", "{} per usare", "{} zum Benutzen", "{} para usar", "{} para usar",
      "{} — использовать", "{} 使用"}},
    {"drop", {"Drop Weapon"},
     {"{} to drop it", "{} pour le lâcher", "{} per lasciarlo", "{} zum Ablegen", "{} para soltarlo",
      "{} para largar", "{} — бросить", "{} 丢下"}},
    {"leave", {"Drop Weapon"},
     {"{} to come out", "{} pour sortir", "{} per uscire", "{} zum Verlassen", "{} para salir",
      "{} para sair", "{} — выйти", "{} 出来"}},
};
const Hint* find(std::string_view name) {
  for (const Hint& h : kHints) {
    if (name == h.name) return &h;
  }
  return nullptr;
}
// The first input of a binding list ("w, up" -> "w"), upper-cased when it is one letter.
std::string first(const std::string& list) {
  std::string s = list.substr(0, list.find(','));
  if (s.size() == 1) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}
}  // namespace

FPSPlayer* HelpHints::player() const {
  if (auto* p = getComponent<FPSPlayer>()) return p;
  CameraController* rig = CameraController::main();
  GameObject* o = rig ? rig->playerObj.get() : nullptr;
  return o ? o->getComponent<FPSPlayer>() : nullptr;
}

std::string HelpHints::describe(std::string_view name, bool gamepad) const {
  const Hint* h = find(name);
  if (!h) return {};
  std::string keys;
  if (std::string_view(h->name) == "move" && gamepad) {
    keys = "left stick";
  } else {
    const VirtualButtons* vb = VirtualButtons::active(const_cast<World&>(world()));
    for (const char* action : h->actions) {
      if (!action) break;
      const std::string b = vb ? (gamepad ? vb->gamepadBinding(action) : vb->binding(action)) : std::string();
      if (b.empty()) continue;
      if (!keys.empty() && std::string_view(h->name) == "move") keys += " ";
      keys += first(b);
    }
  }
  std::string text = h->text.resolve();
  if (std::string_view(h->name) == "move" && gamepad) {
    // The pad looks with the right stick, not the mouse.
    const size_t comma = text.find(',');
    if (comma != std::string::npos) text = text.substr(0, comma);
  }
  const size_t at = text.find("{}");
  if (at != std::string::npos) text.replace(at, 2, keys);
  return text;
}

bool HelpHints::show(std::string_view name) {
  const std::string key = "settings.hint." + std::string(name);
  if (prefs().getInt(key) == 1) return false;
  prefs().setInt(key, 1);
  if (Text* t = line.get()) t->text = describe(name, gamepad_);
  until_ = world().time().unscaledTime + seconds;
  return true;
}

void HelpHints::update() {
  const InputSystem& in = world().system<InputSystem>();
  // The device last used decides how a hint names its controls.
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
    if (in.getGamepadButtonDown(static_cast<GamepadButton>(b))) gamepad_ = true;
  }
  if (glm::length(in.leftStick()) > 0.5f || glm::length(in.rightStick()) > 0.5f) gamepad_ = true;
  for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::E, Key::G, Key::Space}) {
    if (in.getKeyDown(k)) gamepad_ = false;
  }
  Text* t = line.get();
  if (t && !t->text.empty() && world().time().unscaledTime >= until_) t->text.clear();
  if (world().system<GameSettings>().get(GameSettings::Setting::Captions) == 0) return;
  // Nothing while a panel holds the game.
  if (Time::timeScale() == 0) return;
  if (world().time().unscaledTime < until_) return;
  FPSPlayer* p = player();
  if (!p) return;
  if (show("move")) return;
  if (p->hidden && show("leave")) return;
  Transform* hand = p->nullobj.get();
  if (hand && hand->childCount() == 1 && show("drop")) return;
  if (p->aimingobj) show("use");
}

}  // namespace ah
