#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/ui/Text3D.h"
#include "game/economy/EconomyNames.h"

namespace ah {

// One page of the template's weapon shop, over the tables of `Page` (CRTP): weapon choices that
// store a key and load the next scene, upgrades bought with gold up to a limit, and weapons or the
// soldier bought once per press. Everything lives in the preference store; the page redraws its
// texts and locks from it every frame, so it follows changes made anywhere.
template <class Page>
class WeaponShopPage {
 public:
  struct Choice {
    const char* operation;
    const char* key;
    int value;
    const char* scene;
  };
  struct Upgrade {
    const char* operation;
    const char* key;
    int limit;  // still bought at this value, which takes the key past it
    int price;
    int step;
    Ref<Text3D> Page::*text;
  };
  struct Purchase {
    const char* operation;
    const char* key;
    int price;
    Ref<GameObject> Page::*lock;  // nullptr: nothing covers it (the soldier)
  };

  // Registers every operation of the page's tables.
  static void reflectShop(TypeBuilder<Page>& t) {
    t.field(AH_FIELD(cash));
    t.field(AH_FIELD(GoldText));
    t.field(AH_FIELD(SoldierOn));
    t.field(AH_FIELD(SoldierOff));
    registerAll(t, std::make_index_sequence<std::size(Page::kChoices)>{},
                std::make_index_sequence<std::size(Page::kUpgrades)>{},
                std::make_index_sequence<std::size(Page::kPurchases)>{});
  }

  template <std::size_t I>
  void choose() {
    const Choice& c = Page::kChoices[I];
    prefs().setInt(c.key, c.value);
    self().world().loadScene(c.scene);
  }
  template <std::size_t I>
  void upgrade() {
    const Upgrade& u = Page::kUpgrades[I];
    const int value = prefs().getInt(u.key);
    if (value > u.limit || !pay(u.price)) return;
    prefs().setInt(u.key, value + u.step);
  }
  template <std::size_t I>
  void buy() {
    const Purchase& p = Page::kPurchases[I];
    if (!pay(p.price)) return;
    prefs().setInt(p.key, 1);
  }

  void refreshPage() {
    Page& page = self();
    const int gold = prefs().getInt(EconomyKeys::kGold);
    if (Text3D* t = page.GoldText.get()) t->text = "Gold: " + std::to_string(gold < 1 ? 0 : gold);
    if (prefs().getInt(EconomyKeys::kSoldier) == 1) {
      if (GameObject* on = page.SoldierOn.get()) on->setActive(true);
      if (GameObject* off = page.SoldierOff.get()) off->setActive(false);
    }
    for (const Upgrade& u : Page::kUpgrades) {
      if (Text3D* t = (page.*u.text).get()) {
        const bool ammo = std::string_view(u.key).ends_with("Ammo");
        t->text = (ammo ? "Ammo +" : "Damage +") + std::to_string(prefs().getInt(u.key));
      }
    }
    for (const Purchase& p : Page::kPurchases) {
      if (!p.lock || prefs().getInt(p.key) != 1) continue;
      if (GameObject* lock = (page.*p.lock).get()) lock->setActive(false);
    }
  }

 private:
  Page& self() { return static_cast<Page&>(*this); }

  // Takes the price from "Gold" and rings the till; false when there is not enough.
  bool pay(int price) {
    const int gold = prefs().getInt(EconomyKeys::kGold);
    if (gold < price) return false;
    prefs().setInt(EconomyKeys::kGold, gold - price);
    Page& page = self();
    if (AudioSource* source = page.template getComponent<AudioSource>(); source && page.cash)
      source->playOneShot(page.cash, 1.0f);
    return true;
  }

  template <std::size_t... C, std::size_t... U, std::size_t... P>
  static void registerAll(TypeBuilder<Page>& t, std::index_sequence<C...>,
                          std::index_sequence<U...>, std::index_sequence<P...>) {
    using Op = void (Page::*)();
    (t.method(Page::kChoices[C].operation, Op{&WeaponShopPage::template choose<C>}), ...);
    (t.method(Page::kUpgrades[U].operation, Op{&WeaponShopPage::template upgrade<U>}), ...);
    (t.method(Page::kPurchases[P].operation, Op{&WeaponShopPage::template buy<P>}), ...);
  }
};

}  // namespace ah
