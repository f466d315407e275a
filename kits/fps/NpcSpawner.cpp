/*
 * Releases waves of characters as a timed sequence, copying templates in rotation onto the
 * spawner's children. ReleaseWave picks the head count and starts release, which calls SpawnOne
 * once per slot and waits between slots. The list of spawned characters feeds aliveCount, which
 * limits release; a direct call to SpawnOne is not held to maxAlive.
 */
#include "kits/fps/NpcSpawner.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "kits/fps/NpcController.h"
#include "kits/fps/WaveManager.h"

namespace ah {

AH_REFLECT(NpcSpawner) {
  t.field(AH_FIELD(templates));
  t.field(AH_FIELD(perWave));
  t.field(AH_FIELD(spawnInterval));
  t.field(AH_FIELD(maxAlive));
  t.field(AH_FIELD(waveManager));
  t.field(AH_FIELD(spawnedNpcs));
  t.method("ReleaseWave", &NpcSpawner::ReleaseWave);
  t.method("SpawnOne", &NpcSpawner::SpawnOne);
}

int NpcSpawner::aliveCount() const {
  int n = 0;
  for (const auto& r : spawnedNpcs) {
    if (r && r->gameObject().activeInHierarchy()) ++n;
  }
  return n;
}

void NpcSpawner::ReleaseWave(int wave) {
  if (perWave.empty()) return;
  // With perWave {3, 5}, wave 7 clamps to index 1 and gives 5; a negative wave uses index 0.
  const int count = perWave[static_cast<size_t>(std::clamp(wave, 0, static_cast<int>(perWave.size()) - 1))];
  // A new wave cancels whatever is left of the one still being released.
  stopSequence(releasing_);
  if (isActiveAndEnabled()) releasing_ = startSequence(release(count));
}

Sequence NpcSpawner::release(int count) {
  for (int i = 0; i < count; ++i) {
    // A slot that comes up while maxAlive characters are active is dropped, not postponed, so a
    // wave can end up smaller than its count.
    if (aliveCount() < maxAlive) SpawnOne();
    if (i + 1 < count) co_await wait(spawnInterval);
  }
}

NpcController* NpcSpawner::SpawnOne() {
  std::erase_if(spawnedNpcs, [](const Ref<NpcController>& r) { return !r; });
  const int n = static_cast<int>(templates.size());
  for (int tried = 0; tried < n; ++tried) {
    GameObject* original = templates[static_cast<size_t>((nextTemplate_ + tried) % n)].get();
    if (!original || !original->getComponent<NpcController>()) continue;
    // The turn moves past the template used, skipped ones included: with 3 templates and
    // nextTemplate_ 1, an unusable entry 1 leads to entry 2, and the next turn is 0.
    nextTemplate_ = (nextTemplate_ + tried + 1) % n;
    Transform& here = transform();
    Transform& at = here.childCount() > 0 ? *here.child(nextPoint_++ % here.childCount()) : here;
    GameObject* copy = world().instantiate(*original, at.position(), at.rotation());
    if (!copy) return nullptr;
    copy->setActive(true);
    NpcController* npc = copy->getComponent<NpcController>();
    npc->spawned = true;
    npc->spawnTime = Time::time();
    npc->spawner = this;
    npc->startPosition = at.position();
    spawnedNpcs.emplace_back(npc);
    // A copy that was already awake (an active template) starts its routine again here.
    if (npc->started()) npc->RestartBehaviour();
    return npc;
  }
  Log::warningf("{}: NpcSpawner has no template with an NpcController", gameObject().path());
  return nullptr;
}

void NpcSpawner::Remove(NpcController& npc) {
  std::erase_if(spawnedNpcs, [&](const Ref<NpcController>& r) { return !r || r.get() == &npc; });
}

}  // namespace ah
