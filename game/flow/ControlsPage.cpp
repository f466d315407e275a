/*
 * Lists the actions of the virtual buttons with their keys and lets the player rebind them. The
 * rows are built once, each named after its action, and that name is how later redraws find the
 * binding. Pressing a row puts its action in `listening_`; from the next frame on, update() takes
 * the first key, mouse button or gamepad button that goes down, stores it and warns about other
 * actions on the same input. The bindings live in the virtual buttons, so the page rereads them
 * after each change.
 */
#include "game/flow/ControlsPage.h"

#include <fmt/format.h>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiNavigator.h"
#include "game/flow/LocalisedMessage.h"
#include "game/flow/Prompts.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

AH_REFLECT(ControlsPage) {
  t.field(AH_FIELD(rows));
  t.field(AH_FIELD(warning));
  t.method("ResetBindings", &ControlsPage::ResetBindings);
}

namespace {
// `action` must equal the button's name exactly; caption() shows the raw name of an action that is
// not in the table. The texts follow the same language order in each row.
const struct {
  const char* action;
  LocalisedMessage text;
} kActions[] = {
    {"Use", {"use", "utiliser", "usa", "benutzen", "usar", "usar", "использовать", "使用"}},
    {"Drop Weapon", {"drop / leave", "lâcher / sortir", "lascia / esci", "ablegen / verlassen", "soltar / salir", "largar / sair", "бросить / выйти", "丢下 / 离开"}},
    {"Bullet Time", {"slow motion", "ralenti", "rallentatore", "Zeitlupe", "cámara lenta", "câmera lenta", "замедление", "慢动作"}},
    {"Main Menu", {"main menu", "menu principal", "menu principale", "Hauptmenü", "menú principal", "menu principal", "главное меню", "主菜单"}},
    {"Pause", {"pause", "pause", "pausa", "Pause", "pausa", "pausa", "пауза", "暂停"}},
    {"Zoom", {"aim", "viser", "mira", "zielen", "apuntar", "mirar", "прицел", "瞄准"}},
    {"Jump", {"jump", "sauter", "salta", "springen", "saltar", "pular", "прыжок", "跳跃"}},
    {"Crouch", {"crouch", "s'accroupir", "accovacciati", "ducken", "agacharse", "agachar", "присесть", "蹲下"}},
    {"Prone", {"lie down", "s'allonger", "sdraiati", "hinlegen", "tumbarse", "deitar", "лечь", "卧倒"}},
    {"Fire", {"attack", "attaquer", "attacca", "angreifen", "atacar", "atacar", "атаковать", "攻击"}},
    {"Reload", {"reload", "recharger", "ricarica", "nachladen", "recargar", "recarregar", "перезарядка", "装弹"}},
    {"Sprint", {"run", "courir", "corri", "rennen", "correr", "correr", "бег", "奔跑"}},
    {"Move Forward", {"forward", "avancer", "avanti", "vorwärts", "adelante", "frente", "вперёд", "前进"}},
    {"Move Back", {"back", "reculer", "indietro", "rückwärts", "atrás", "trás", "назад", "后退"}},
    {"Move Left", {"left", "gauche", "sinistra", "links", "izquierda", "esquerda", "влево", "向左"}},
    {"Move Right", {"right", "droite", "destra", "rechts", "derecha", "direita", "вправо", "向右"}},
};
constexpr LocalisedMessage kPress{"press a key or button…", "appuie sur une touche…", "premi un tasto…",
                                  "Taste drücken…", "pulsa una tecla…", "pressione uma tecla…",
                                  "нажмите клавишу…", "请按键…"};
constexpr LocalisedMessage kAlsoUsed{"also used by: ", "aussi utilisé par : ", "usato anche da: ",
                                     "auch belegt von: ", "también usado por: ", "também usado por: ",
                                     "также используется: ", "也用于："};
}  // namespace

std::string ControlsPage::caption(std::string_view action) {
  for (const auto& a : kActions) {
    if (action == a.action) return a.text.resolve();
  }
  return std::string(action);
}

// Each call that finds no active set adds a component, so this belongs in build() and not in code
// that runs repeatedly. refresh() and update() ask for the active set themselves and return when
// there is none.
VirtualButtons* ControlsPage::buttons() {
  if (VirtualButtons* level = VirtualButtons::active(world())) return level;
  // On the menus there are no controls of a level: a set of its own, over the same store.
  auto& own = gameObject().addComponent<VirtualButtons>();
  return &own;
}

void ControlsPage::onEnable() {
  if (!built_) build();
  // A wait left over from the last time the page was open would otherwise bind the first key
  // pressed now.
  listening_.clear();
  refresh();
}

void ControlsPage::build() {
  GameObject* parent = rows.get();
  VirtualButtons* vb = buttons();
  if (!parent || !vb) return;
  // Set only once both the parent and the buttons are there, so a failed build is tried again the
  // next time the page is enabled.
  built_ = true;
  const std::vector<std::string> names = vb->buttonNames();
  // Rounded up so that an odd count puts the extra row in the left column: 15 names make 8 and 7,
  // and index 8 starts the right column at y -200 again.
  const size_t perColumn = (names.size() + 1) / 2;
  for (size_t i = 0; i < names.size(); ++i) {
    const float x = i < perColumn ? -310.0f : 310.0f;
    const float y = -200.0f + 50.0f * static_cast<float>(i % perColumn);
    // The object's name is the action itself and refresh() reads it back, so it must not be
    // translated or changed.
    GameObject& row = world().createObject(names[i]);
    row.transform().setParent(&parent->transform());
    auto& r = row.addComponent<RectTransform>();
    r.anchoredPosition = Vec2(x, y);
    r.sizeDelta = Vec2(560, 42);
    row.addComponent<Image>().color = Color{0.16f, 0.16f, 0.2f, 1};
    auto& press = row.addComponent<Button>();
    const std::string action = names[i];
    // The listener keeps its own copy of the action and a Ref to the page, so it outlives this
    // loop and does nothing once the page is gone.
    press.addListener([self = Ref<ControlsPage>(this), action] {
      if (ControlsPage* p = self.get()) p->listen(action);
    });
    // The order matters: refresh() expects the action's label as child 0 and the keys as child 1.
    // Neither text takes raycasts, which leaves the press to the row's button.
    for (int part = 0; part < 2; ++part) {
      GameObject& label = world().createObject(part == 0 ? "Action" : "Keys");
      label.transform().setParent(&row.transform());
      auto& lr = label.addComponent<RectTransform>();
      lr.anchorMin = Vec2(part == 0 ? 0.0f : 0.42f, 0);
      lr.anchorMax = Vec2(part == 0 ? 0.42f : 1.0f, 1);
      lr.sizeDelta = Vec2(-12, 0);
      auto& text = label.addComponent<Text>();
      text.fontSize = 18;
      text.alignment = part == 0 ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
      text.color = part == 0 ? Color{0.85f, 0.85f, 0.88f, 1} : Color{1, 0.85f, 0.35f, 1};
      text.raycastTarget = false;
    }
  }
}

void ControlsPage::refresh() {
  GameObject* parent = rows.get();
  VirtualButtons* vb = VirtualButtons::active(world());
  if (!parent || !vb) return;
  for (Transform* row : parent->transform().children()) {
    const std::string& action = row->gameObject().name();
    // Children without both labels were not made by build() and have no texts to fill.
    if (row->childCount() < 2) continue;
    row->child(0)->gameObject().getComponent<Text>()->text = caption(action);
    Text* keys = row->child(1)->gameObject().getComponent<Text>();
    if (action == listening_) {
      keys->text = kPress.resolve();
    } else {
      // The gamepad part and its separator appear only when the action has a gamepad binding.
      const std::string pad = inputLabels(vb->gamepadBinding(action), true);
      keys->text = inputLabels(vb->binding(action), false) + (pad.empty() ? "" : "  |  " + pad);
    }
  }
}

void ControlsPage::listen(const std::string& action) {
  listening_ = action;
  // Remembers the frame of the press that chose the row, so that update() does not take that same
  // click as the new binding.
  listenFrame_ = world().time().frameCount;
  if (Text* w = warning.get()) w->text.clear();
  refresh();
}

void ControlsPage::ResetBindings() {
  if (VirtualButtons* vb = VirtualButtons::active(world())) vb->resetBindings();
  listening_.clear();
  if (Text* w = warning.get()) w->text.clear();
  refresh();
}

void ControlsPage::update() {
  if (listening_.empty() || world().time().frameCount == listenFrame_) return;
  VirtualButtons* vb = VirtualButtons::active(world());
  if (!vb) return;
  const InputSystem& in = world().system<InputSystem>();
  std::string bound;
  bool gamepad = false;
  // The three loops run in order and stop at the first input found, so with a key and a gamepad
  // button down in the same frame the key wins. Only the last loop sets `gamepad`, which later
  // picks the store to write and the lists to compare.
  for (int k = 1; k < static_cast<int>(Key::Count) && bound.empty(); ++k) {
    if (in.getKeyDown(static_cast<Key>(k))) bound = std::string(keyName(static_cast<Key>(k)));
  }
  for (int m = 0; m < 3 && bound.empty(); ++m) {
    if (in.getMouseButtonDown(m)) bound = fmt::format("mouse {}", m);
  }
  for (int b = 0; b < static_cast<int>(GamepadButton::Count) && bound.empty(); ++b) {
    if (in.getGamepadButtonDown(static_cast<GamepadButton>(b))) {
      bound = std::string(gamepadButtonName(static_cast<GamepadButton>(b)));
      gamepad = true;
    }
  }
  if (bound.empty()) return;
  const std::string action = listening_;
  // Copied and cleared before any redraw, so that refresh() shows the row's keys again and not the
  // prompt.
  listening_.clear();
  // A refused binding ends the wait as well; the player has to press the row again to retry.
  if (!(gamepad ? vb->rebindGamepad(action, bound) : vb->rebind(action, bound))) {
    refresh();
    return;
  }
  // Another action on the same input keeps it too: the player is told and decides.
  std::string others;
  for (const std::string& name : vb->buttonNames()) {
    if (name == action) continue;
    const std::string list = gamepad ? vb->gamepadBinding(name) : vb->binding(name);
    size_t from = 0;
    // Splits the binding list at commas and trims spaces: "e, mouse 0" gives "e" and "mouse 0".
    // Whole parts are compared, so "e" does not match "enter". The `<=` lets a list ending in a
    // comma yield one last empty part, which matches nothing because `bound` is not empty here.
    while (from <= list.size()) {
      const size_t comma = list.find(',', from);
      std::string part = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
      part.erase(0, part.find_first_not_of(' '));
      part.erase(part.find_last_not_of(' ') + 1);
      if (part == bound) others += (others.empty() ? "" : ", ") + caption(name);
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  // Without a clash this clears the warning.
  if (Text* w = warning.get()) w->text = others.empty() ? std::string() : kAlsoUsed.resolve() + others;
  refresh();
}

}  // namespace ah
