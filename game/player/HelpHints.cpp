#include "game/player/HelpHints.h"

#include "engine/core/PreferenceStore.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"
#include "game/flow/LocalisedMessage.h"
#include "game/flow/Prompts.h"
#include "game/player/FPSPlayer.h"
#include "kits/common/Flashlight.h"
#include "kits/fps/CameraController.h"
#include "kits/touch/InputLabels.h"

namespace ah {

AH_REFLECT(HelpHints) {
  t.field(AH_FIELD(line));
  t.field(AH_FIELD(band));
  t.field(AH_FIELD(seconds));
}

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
    // On the keyboard the torch's own key; pads and touch screens switch it with the fire button.
    {"torch", {"Fire"},
     {"{} for the torch", "{} pour la lampe", "{} per la torcia", "{} für die Taschenlampe",
      "{} para la linterna", "{} para a lanterna", "{} — фонарик", "{} 手电筒"}},
};
const Hint* find(std::string_view name) {
  for (const Hint& h : kHints) {
    if (name == h.name) return &h;
  }
  return nullptr;
}
// Below this much light the player stands in the dark: the school's night (its ambient light
// and the moon) gives about 0.06, a lamp in the room 0.15 and more.
constexpr float kDark = 0.1f;
constexpr double kDarkCheckSeconds = 0.25;

float luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The light reaching `eye` from every light but those under `own` (the player's torch), as the
// renderer lights a surface facing each of them; walls are not looked at.
float lightAt(World& world, Vec3 eye, const Transform& own) {
  float total = luminance(RenderSettings::ambientLight());
  for (Light* l : world.findComponents<Light>()) {
    if (!l->isActiveAndEnabled() || l->transform().isChildOf(own)) continue;
    const LightCommand c = l->command();
    const float strength = c.intensity * luminance(c.color);
    if (c.type == LightKind::Directional) {
      total += strength;
      continue;
    }
    const Vec3 from = eye - c.position;
    const float x2 = glm::dot(from, from) / std::max(c.range * c.range, 1e-6f);
    if (x2 >= 1.0f) continue;
    float amount = (1.0f - x2) * (1.0f - x2) / (1.0f + 25.0f * x2);
    if (c.type == LightKind::Spot) {
      // The cone's edge softens over its outer fifth.
      const float half = glm::radians(std::clamp(c.spotAngle, 1.0f, 179.0f) * 0.5f);
      const float outer = std::cos(half), inner = std::cos(half * 0.8f);
      const float along = glm::dot(glm::normalize(from), glm::normalize(c.direction));
      amount *= std::clamp((along - outer) / (inner - outer), 0.0f, 1.0f);
    }
    total += strength * amount;
  }
  return total;
}

constexpr LocalisedMessage kLeftStick{"left stick", "stick gauche", "levetta sinistra", "linker Stick",
                                      "stick izquierdo", "analógico esquerdo", "левый стик", "左摇杆"};
}  // namespace

FPSPlayer* HelpHints::player() const {
  if (auto* p = getComponent<FPSPlayer>()) return p;
  CameraController* rig = CameraController::main();
  GameObject* o = rig ? rig->playerObj.get() : nullptr;
  return o ? o->getComponent<FPSPlayer>() : nullptr;
}

Flashlight* HelpHints::torch() const {
  CameraController* rig = CameraController::main();
  return rig ? rig->gameObject().getComponentInChildren<Flashlight>() : nullptr;
}

bool HelpHints::inTheDark() {
  const double now = world().time().unscaledTime;
  if (now < nextDarkCheck_) return false;
  nextDarkCheck_ = now + kDarkCheckSeconds;
  CameraController* rig = CameraController::main();
  if (!rig || !torch()) return false;
  const Transform& eye = rig->transform();
  return lightAt(world(), eye.position(), eye) < kDark;
}

std::string HelpHints::describe(std::string_view name, InputDevice device) const {
  const Hint* h = find(name);
  if (!h) return {};
  const bool move = std::string_view(h->name) == "move";
  // Pads and touch screens walk with a stick, whatever the move buttons are bound to.
  const bool stick = move && device != InputDevice::Keyboard;
  const Flashlight* light = std::string_view(h->name) == "torch" ? torch() : nullptr;
  std::string keys;
  if (light && device == InputDevice::Keyboard && !light->toggleKey.empty()) {
    keys = inputLabel(light->toggleKey, false);
  } else if (stick) {
    keys = device == InputDevice::Gamepad ? kLeftStick.resolve() : std::string("✥");
  } else {
    for (const char* action : h->actions) {
      if (!action) break;
      const std::string b = actionPrompt(world(), action, device);
      if (b.empty()) continue;
      if (!keys.empty() && move) keys += " ";
      keys += b;
    }
  }
  std::string text = h->text.resolve();
  if (stick) {
    // They look with the other stick or a drag, not the mouse.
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
  shown_ = name;
  if (Text* t = line.get()) t->text = describe(name, device_);
  if (GameObject* b = band.get()) b->setActive(line.get() != nullptr);
  until_ = world().time().unscaledTime + seconds;
  return true;
}

void HelpHints::update() {
  const InputDevice device = world().system<InputSystem>().lastDevice();
  Text* t = line.get();
  if (t && !t->text.empty() && world().time().unscaledTime >= until_) {
    t->text.clear();
    shown_.clear();
    if (GameObject* b = band.get()) b->setActive(false);
  }
  // A hint on the line follows the player to the other device.
  if (device != device_) {
    device_ = device;
    if (t && !shown_.empty()) t->text = describe(shown_, device_);
  }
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
  if (prefs().getInt("settings.hint.torch") != 1 && inTheDark() && show("torch")) return;
  if (p->aimingobj) show("use");
}

}  // namespace ah
