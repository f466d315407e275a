#include "tests/game/world/WorldFixture.h"

#include "game/world/AmmoPickup.h"
#include "kits/touch/VirtualButtons.h"

namespace ah {

void WorldTestPlayer::reflect(TypeBuilder<WorldTestPlayer>& t) {
  t.field("touchdoor", &WorldTestPlayer::touchdoor);
  t.field("aimingobj", &WorldTestPlayer::aimingobj);
  t.field("nullobj", &WorldTestPlayer::nullobj);
  t.field("buttondrop", &WorldTestPlayer::buttondrop);
  t.field("posdropobj", &WorldTestPlayer::posdropobj);
  t.field("screw1tap1", &WorldTestPlayer::screw1tap1);
}
AH_REGISTER_COMPONENT(WorldTestPlayer);

Sequence WorldTestPlayer::delayfallkey() { return AmmoPickup::releaseHeldItem(Ref<Component>(this)); }

// The length is noted before the wait, so a sequence stopped midway still leaves its entry.
Sequence WorldTestPlayer::ActivateBulletTime(float duration) {
  bulletTimes.push_back(duration);
  co_await wait(duration);
}

namespace test {

// The hand is a child of the player and moves with it, while the marker stays a root object.
WorldRig::WorldRig() {
  w.make("touch kit").addComponent<VirtualButtons>();
  auto& input = w->system<InputSystem>();
  input.setScreenSize({1280, 720});
  input.setScript(script);
  playerObject = &w.make("Player");
  playerObject->setTag("Player");
  playerObject->setLayer(8);
  player = &playerObject->addComponent<WorldTestPlayer>();
  hand = &w.make("HandAnchor", playerObject);
  hand->transform().setLocalPosition({0.3f, 1.4f, 0.5f});
  hand->setLayer(8);
  marker = &w.make("posdropobj");
  player->nullobj = &hand->transform();
  player->posdropobj = marker;
  player->buttondrop = &w.make("buttondrop");
  player->buttondrop->setActive(false);
}

// At frame count 10, the key goes down in frame 11 and up in 12.
void WorldRig::pressUse() {
  const uint64_t next = w->time().frameCount + 1;
  script->add(next, InputEvent::keyDown(Key::E));
  script->add(next + 1, InputEvent::keyUp(Key::E));
  w.frames(2);
}

// Matches by name, so clips sharing a name are counted together; one-shots are not included.
size_t WorldRig::played(const std::shared_ptr<AudioClip>& c) const {
  auto* rec = const_cast<TestWorld&>(w)->system<AudioSystem>().recording();
  return rec->count(c->name(), AudioEvent::Play);
}

// One channel at 8000 samples a second: 0.3 seconds gives 2400 zeros.
std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
  return AudioClip::fromSamples(name, std::vector<int16_t>(size_t(seconds * 8000), 0), 1, 8000);
}

std::shared_ptr<AnimationClip> swingClip(const std::string& name, const std::string& path,
                                         float seconds, float degrees) {
  std::string error;
  auto c = AnimationClip::fromJson(
      {{"name", name},
       {"wrapMode", "Once"},
       {"curves",
        {{{"path", path},
          {"property", "localEulerAngles.y"},
          {"interpolation", "linear"},
          {"keys", {{0, 0}, {seconds, degrees}}}}}}},
      name, "test", error);
  // A failed parse marks the test failed but does not stop it, so the caller then gets null.
  EXPECT_TRUE(c) << error;
  return c;
}

}  // namespace test
}  // namespace ah
