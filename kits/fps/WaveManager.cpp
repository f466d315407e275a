/*
 * Runs a level as a series of waves and shows its progress on two overlay displays. start builds
 * the displays between two subclass hooks, then hands over to the waves sequence, which counts
 * down, releases the spawners and polls until the wave is over. Data flows one way: the sequence
 * writes plain numbers into the displays, and their own update turns them into text. Both displays
 * draw each line as a main text plus a second one, made by a shared helper.
 */
#include "kits/fps/WaveManager.h"

#include <cmath>
#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/OverlayText.h"
#include "kits/fps/NpcSpawner.h"

namespace ah {

AH_REFLECT(WaveObjectiveDisplay) {
  t.field(AH_FIELD(waveNumber));
  t.field(AH_FIELD(killed));
  t.field(AH_FIELD(target));
  t.field(AH_FIELD(page));
  t.field(AH_FIELD(kid));
  t.field(AH_FIELD(fontScale));
  t.field(AH_FIELD(textColor));
  t.field(AH_FIELD(screenPosition));
}

AH_REFLECT(WaveWarmupDisplay) {
  t.field(AH_FIELD(visible));
  t.field(AH_FIELD(finished));
  t.field(AH_FIELD(secondsLeft));
  t.field(AH_FIELD(waveNumber));
}

AH_REFLECT(WaveManager) {
  t.field(AH_FIELD(spawners));
  t.field(AH_FIELD(warmupTime));
  t.field(AH_FIELD(waveCount));
  t.field(AH_FIELD(killzombies));
  t.field(AH_FIELD(killedCount));
  t.field(AH_FIELD(killedcops));
  t.field(AH_FIELD(waveNumber));
  t.field(AH_FIELD(objectiveDisplayTemplate));
  t.field(AH_FIELD(warmupDisplayTemplate));
  t.field(AH_FIELD(waveEndSound));
  t.field(AH_FIELD(waveSource));
}

namespace {

// A text and its shadow as two overlays on child objects of the display.
void makeTexts(GameObject& owner, Ref<OverlayText>& main, Ref<OverlayText>& second) {
  auto make = [&](const char* name, Color c, Vec2 offset, float z) {
    // A child that already has this name is reused, so a display made from a template keeps its
    // own text objects and no duplicates appear.
    Transform* existing = owner.transform().find(name);
    GameObject& o = existing ? existing->gameObject() : owner.world().createObject(name);
    if (!existing) o.transform().setParent(&owner.transform(), false);
    OverlayText* t = o.getComponent<OverlayText>();
    if (!t) t = &o.addComponent<OverlayText>();
    t->color = c;
    t->pixelOffset = offset;
    o.transform().setLocalPosition({0, 0, z});
    return t;
  };
  second = make("SecondText", Color{0, 0, 0, 0.8f}, {1, 1}, 0);
  main = make("MainText", Color::white(), {0, 0}, 1);
}

}  // namespace

// --- objective display ---

void WaveObjectiveDisplay::awake() { makeTexts(gameObject(), main_, second_); }

OverlayText* WaveObjectiveDisplay::mainText() const { return main_.get(); }
OverlayText* WaveObjectiveDisplay::secondText() const { return second_.get(); }

// Stores the values without touching the overlays; the next update notices the difference and
// rebuilds the line.
void WaveObjectiveDisplay::setNumbers(int wave, int killedCount, int targetCount, int pageCount, int kidCount) {
  waveNumber = wave;
  killed = killedCount;
  target = targetCount;
  page = pageCount;
  kid = kidCount;
}

void WaveObjectiveDisplay::update() { refresh(false); }

void WaveObjectiveDisplay::refresh(bool force) {
  const int numbers[5] = {waveNumber, killed, target, page, kid};
  // shownWidth_ starts at -1, which no real screen width equals, so the first refresh builds the
  // line even if the numbers are untouched.
  bool changed = force || Screen::width() != shownWidth_;
  for (int i = 0; i < 5; ++i) changed = changed || numbers[i] != shown_[i];
  if (!changed) return;
  for (int i = 0; i < 5; ++i) shown_[i] = numbers[i];
  shownWidth_ = Screen::width();
  text_ = formatter ? formatter(*this) : fmt::format("Wave {} - Killed {}/{}", waveNumber, killed, target);
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  for (OverlayText* t : {main_.get(), second_.get()}) {
    if (!t) continue;
    t->text = text_;
    // The size follows the screen height: 0.04 of 1080 is 43.2, which rounds to 43.
    t->fontSize = static_cast<int>(std::lround(fontScale * h));
    // x and y are zeroed so that pixelOffset alone places the text; z is kept because makeTexts
    // put the two texts at different depths.
    t->transform().setLocalPosition({0, 0, t->transform().localPosition().z});
    // Placed in pixels, as a share of the screen, so it stays put when the window resizes.
    const Vec2 base{screenPosition.x * w, screenPosition.y * h};
    // On a 1920 by 1080 screen the default position gives a base of (288, 756), and the second
    // text lands at (289, 757).
    const Vec2 shadow = t == second_.get() ? Vec2{1, 1} : Vec2{0, 0};
    t->pixelOffset = base + shadow;
    if (t == main_.get()) t->color = textColor;
  }
}

// --- warm-up display ---

void WaveWarmupDisplay::awake() {
  makeTexts(gameObject(), main_, second_);
  for (OverlayText* t : {main_.get(), second_.get()}) {
    t->anchor = TextAnchor::UpperCenter;
    t->fontSize = 28;
  }
  main_->transform().setLocalPosition({0.5f, 0.15f, 1});
  second_->transform().setLocalPosition({0.5f, 0.15f, 0});
}

// The closing line wins over a running countdown. Seconds are rounded up, so 4.2 reads 5 and the
// last tenth still reads 1. text_ is kept current even while hidden; the overlays then get an
// empty string.
void WaveWarmupDisplay::update() {
  if (finished) text_ = "Level complete";
  else if (secondsLeft > 0) text_ = fmt::format("Wave {} in {}", waveNumber, static_cast<int>(std::ceil(secondsLeft)));
  else text_.clear();
  for (OverlayText* t : {main_.get(), second_.get()}) {
    if (!t) continue;
    t->text = visible ? text_ : std::string();
  }
}

// --- wave manager ---

template <class D>
D* WaveManager::spawnDisplay(const Ref<GameObject>& templ, const char* name) {
  // Without a template a bare object is created, and the display component is added below if the
  // object lacks one.
  GameObject* o = templ ? world().instantiate(*templ) : &world().createObject(name);
  if (!o) return nullptr;
  // Activated explicitly, so an inactive template still yields a display that runs.
  o->setActive(true);
  D* d = o->getComponent<D>();
  return d ? d : &o->addComponent<D>();
}

void WaveManager::start() {
  // Runs before the kill counters are copied below, so values a subclass sets here reach the
  // objective line.
  prepareLevel();
  objective_ = spawnDisplay<WaveObjectiveDisplay>(objectiveDisplayTemplate, "Objective Display");
  warmup_ = spawnDisplay<WaveWarmupDisplay>(warmupDisplayTemplate, "Warmup Display");
  if (WaveObjectiveDisplay* d = objective_.get()) {
    d->killed = killedCount;
    d->target = killzombies;
  }
  displaysReady();
  startSequence(waves());
}

void WaveManager::update() { everyFrame(); }

bool WaveManager::waveOver() const {
  // Empty references are skipped and an empty list counts as over. A spawner with nobody alive
  // still holds the wave open while it is releasing.
  for (const auto& s : spawners) {
    if (s && (s->releasing() || s->aliveCount() > 0)) return false;
  }
  return true;
}

Sequence WaveManager::waves() {
  // waveNumber goes up inside the loop, so a waveCount of 3 plays waves 1, 2 and 3 and then ends;
  // 0 removes the limit.
  while (waveCount == 0 || waveNumber < waveCount) {
    warmingUp_ = true;
    ++waveNumber;
    for (float left = warmupTime; left > 0; left -= 0.1f) {
      // Looked up again on each step, because the display may be gone after a wait.
      if (WaveWarmupDisplay* w = warmup_.get()) {
        w->waveNumber = waveNumber;
        w->secondsLeft = left;
      }
      co_await wait(0.1);
    }
    if (WaveWarmupDisplay* w = warmup_.get()) w->secondsLeft = 0;
    warmingUp_ = false;
    // Set only once the warm-up ends, so the objective line keeps the previous wave's number
    // during the countdown.
    if (WaveObjectiveDisplay* d = objective_.get()) d->waveNumber = waveNumber;
    for (const auto& s : spawners) {
      // Spawners count waves from zero: wave 1 releases index 0.
      if (NpcSpawner* sp = s.get()) sp->ReleaseWave(waveNumber - 1);
    }
    // The first check comes a frame after the release; later ones are half a second apart, so the
    // next warm-up can start that much late.
    co_await nextFrame();
    while (!waveOver()) co_await wait(0.5);
    // A level without spawners has nothing to wait for: one warm-up and done.
    if (spawners.empty()) co_return;
  }
}

}  // namespace ah
