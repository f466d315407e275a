/*
 * Checks how a breakable object loses hit points, breaks, and is then removed or, as a shield,
 * merely hidden. Tests build a world around one object, damage it by call or message or let its
 * own timer run out, then step frames and look at the object, its child and the separate object
 * that plays the break sound. Removal waits for the end of a frame, so state is read through raw
 * pointers before that frame, or afterwards only where the object survives; `alive` tells which
 * case applies.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "game/opponents/BreakableObject.h"
#include "tests/support/TestWorld.h"

namespace ah {

// Counts the "Explode" messages reaching its object.
class ExplodeProbe : public Behaviour {
  AH_COMPONENT(ExplodeProbe, Behaviour)

 public:
  // A count and not a flag, so that a second break would show up as 2.
  int explosions = 0;
  void Explode() { ++explosions; }
};
// Messages find their receiver by the registered name, so without this entry the probe would stay
// at zero.
AH_REFLECT(ExplodeProbe) {
  t.method("Explode", &ExplodeProbe::Explode);
}

namespace {

// A crate with a break sound, particles that do not emit yet, a box collider and a mesh, and
// a child (a plank) that also hears "Explode".
struct Crate {
  // Declared first and therefore destroyed last: `alive` is released while the world still exists.
  test::TestWorld w;
  GameObject* crate = nullptr;
  BreakableObject* breakable = nullptr;
  AudioSource* sound = nullptr;
  ParticleEmitter* particles = nullptr;
  ExplodeProbe* self = nullptr;
  ExplodeProbe* plank = nullptr;
  Ref<GameObject> alive;

  // The kind flags are set after the component is added but before the first frame, because that
  // frame is when the object turns its kind into hit points: the 42 becomes 150, or 1500 with
  // `mech`.
  explicit Crate(bool mech = false, bool shield = false, bool instant = false) {
    crate = &w.make("crate");
    alive = crate;
    particles = &crate->addComponent<ParticleEmitter>();
    // Emission starts off and stopped, so finding it on later proves that breaking switched it on.
    particles->emission = false;
    particles->stop();
    sound = &crate->addComponent<AudioSource>();
    std::string error;
    sound->clip = AudioClip::loadAsset("sounds/door_creak.wav", error);
    EXPECT_TRUE(sound->clip) << error;
    crate->addComponent<BoxCollider>();
    auto& r = crate->addComponent<MeshRenderer>();
    r.mesh = Mesh::loadAsset("primitive:box", error);
    r.materials = {Material::create("Lit")};
    self = &crate->addComponent<ExplodeProbe>();
    plank = &w.make("plank", crate).addComponent<ExplodeProbe>();
    breakable = &crate->addComponent<BreakableObject>();
    breakable->mech = mech;
    breakable->shield = shield;
    breakable->instant = instant;
    breakable->hitPoints = 42;  // the kind decides, not the scene
    w.frame();
  }
};

// The source the break sound of a removed crate plays from; null when there is none.
AudioSource* breakSound(Crate& k) {
  // The lookup relies on the sound object's name being built from the crate's name, so renaming
  // the crate in the fixture means changing this string too.
  GameObject* o = k.w->find("crate break sound");
  return o ? o->getComponent<AudioSource>() : nullptr;
}

TEST(BreakableObject, HitPointsComeFromTheKindAndDamageBreaksAtZeroOrBelow) {
  struct Case {
    const char* what;
    bool mech;
    std::vector<float> damage;
    bool broken;
    float hitPointsAfter;
  };
  // Damage is subtracted and the object breaks at zero or below. In the last row 150 - 150 = 0
  // breaks it, then 30 and 5 take it to -35 while the explosion count stays at 1.
  const Case cases[] = {
      {"exactly the hit points", false, {150}, true, 0},
      {"just short", false, {149.5f}, false, 0.5f},
      {"in two hits", false, {100, 60}, true, -10},
      {"heavy object, a normal object's worth", true, {150}, false, 1350},
      {"heavy object, ten times that", true, {1000, 500}, true, 0},
      {"negative damage heals", false, {-50}, false, 200},
      {"healed, then the old amount is not enough", false, {-50, 150}, false, 50},
      {"damage after breaking keeps counting", false, {150, 30, 5}, true, -35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Crate k(c.mech);
    EXPECT_FLOAT_EQ(k.breakable->hitPoints, c.mech ? 1500.0f : 150.0f);
    EXPECT_EQ(k.breakable->myTransform.get(), &k.crate->transform());
    EXPECT_EQ(k.breakable->breakParticles.get(), k.particles);
    for (float d : c.damage) k.breakable->ApplyDamage(d);
    EXPECT_EQ(k.breakable->broken, c.broken);
    EXPECT_FLOAT_EQ(k.breakable->hitPoints, c.hitPointsAfter);
    // Breaking happens once: one message to the object and one to its child, one sound.
    EXPECT_EQ(k.self->explosions, c.broken ? 1 : 0);
    EXPECT_EQ(k.plank->explosions, c.broken ? 1 : 0);
    // The crate's own source would go with it: the sound plays from one of its own.
    EXPECT_FALSE(k.sound->isPlaying());
    EXPECT_EQ(breakSound(k) && breakSound(k)->isPlaying(), c.broken);
    EXPECT_EQ(k.particles->emission, c.broken);
    EXPECT_EQ(k.particles->isPlaying(), c.broken);
    // A broken crate goes at the end of the frame; an intact one stays.
    EXPECT_TRUE(k.alive);
    k.w.frame();
    EXPECT_EQ(static_cast<bool>(k.alive), !c.broken);
    EXPECT_EQ(breakSound(k) && breakSound(k)->isPlaying(), c.broken) << "the sound outlives the crate";
  }
}

TEST(BreakableObject, AShieldStaysInvisibleAndNonSolidWithItsEffectsRunning) {
  Crate k(false, true);
  k.breakable->ApplyDamage(500);
  k.w.frames(3);
  ASSERT_TRUE(k.alive);
  EXPECT_TRUE(k.breakable->broken);
  EXPECT_FALSE(k.crate->getComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(k.crate->getComponent<MeshRenderer>()->enabled());
  // Unlike a crate, a shield keeps its object, so its own source can play the sound to the end.
  EXPECT_TRUE(k.sound->isPlaying());
  EXPECT_TRUE(k.particles->emission);
  EXPECT_EQ(k.self->explosions, 1);
  k.breakable->ApplyDamage(500);
  EXPECT_EQ(k.self->explosions, 1);
}

TEST(BreakableObject, TheBreakSoundIsPitchedWithTheTimeScale) {
  for (float scale : {1.0f, 0.35f}) {
    // The pitch is drawn at random, so twenty seeds sample the range. It must lie between 0.95 and
    // 1 times the time scale: at 0.35 that is 0.3325 to 0.35.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(fmt::format("time scale {}, seed {}", scale, seed));
      Crate k;
      k.w->random().setSeed(seed);
      k.w->time().timeScale = scale;
      k.breakable->ApplyDamage(150);
      ASSERT_TRUE(breakSound(k));
      EXPECT_GE(breakSound(k)->pitch(), 0.95f * scale - 1e-6f);
      EXPECT_LE(breakSound(k)->pitch(), scale + 1e-6f);
    }
  }
}

TEST(BreakableObject, TheBreakSoundPlaysWhereTheCrateWasUntilItEnds) {
  Crate k;
  k.crate->transform().setPosition({3, 1, -2});
  k.breakable->ApplyDamage(150);
  AudioSource* s = breakSound(k);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->clip, k.sound->clip);
  EXPECT_EQ(s->transform().position(), Vec3(3, 1, -2));
  Ref<GameObject> soundObject = &s->gameObject();
  // A lower pitch stretches the clip, so playing time is length divided by pitch, with 0.3 s to
  // spare. The crate's clip is read before the run starts, while the crate still exists.
  k.w.runFor(k.sound->clip->length() / s->pitch() + 0.3);
  EXPECT_FALSE(k.alive);
  EXPECT_FALSE(soundObject) << "gone once the clip has played";
}

TEST(BreakableObject, AnInstantBreakableGoesByItselfWithoutSoundOrParticles) {
  struct Case {
    bool shield;
  };
  for (const Case c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.shield ? "shield" : "crate");
    Crate k(false, c.shield, true);
    // Not before a tenth of a second of game time.
    k.w.runFor(0.05);
    EXPECT_FALSE(k.breakable->broken);
    EXPECT_EQ(k.self->explosions, 0);
    k.w.runFor(0.1);
    EXPECT_EQ(static_cast<bool>(k.alive), c.shield);
    // The crate's probes went with it, so the remaining checks can only be made on the shield.
    if (!k.alive) continue;
    EXPECT_TRUE(k.breakable->broken);
    EXPECT_EQ(k.self->explosions, 1);
    EXPECT_EQ(k.plank->explosions, 1);
    EXPECT_FALSE(k.sound->isPlaying());
    EXPECT_FALSE(k.particles->emission);
    // The timer breaks the object without going through damage, so the hit points stay full.
    EXPECT_FLOAT_EQ(k.breakable->hitPoints, 150.0f);
  }
}

TEST(BreakableObject, AShieldBrokenByDamageBeforeItsTimerBlowsApartOnce) {
  Crate k(false, true, true);
  k.breakable->ApplyDamage(200);
  // Long enough for the timer's tenth of a second to pass, which must not send a second "Explode"
  // to the broken shield.
  k.w.runFor(0.3);
  EXPECT_EQ(k.self->explosions, 1);
}

TEST(BreakableObject, ScenesSetTheKindAndDamageArrivesAsAMessageToo) {
  test::TestWorld w;
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "machine", "components": [{"type": "BreakableObject", "mech": true, "hitPoints": 3}]}]})"))
      << w.lastError();
  w.frame();
  auto* b = w->find("machine")->getComponent<BreakableObject>();
  // The scene's 3 gives way to the kind's 1500, and the message below then leaves 1500 - 1499 = 1.
  EXPECT_FLOAT_EQ(b->hitPoints, 1500.0f);
  EXPECT_EQ(b->AIComponent.get(), nullptr);
  w->find("machine")->sendMessage("ApplyDamage", 1499.0f);
  EXPECT_FLOAT_EQ(b->hitPoints, 1.0f);
  EXPECT_FALSE(b->broken);
}

}  // namespace
}  // namespace ah
