/*
 * Checks audio sources, listeners and volume settings in a test world whose audio system writes to
 * a recording backend. The fixture first fills a temporary content folder with two WAV files;
 * tests then start sounds, step frames and read the results back in two ways. The journal tells
 * what happened when a voice started or ended, while currentGain and voice tell how a live voice
 * stands now. Changes to volume, mute and listeners are expected to show at once, whereas the
 * tests run a frame after moving an object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Content.h"
#include "engine/core/Transform.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace ah {
namespace {

namespace fs = std::filesystem;
using test::TestWorld;

// A mono clip of `seconds` at 1 kHz, enough for the recording backend's clock.
std::shared_ptr<AudioClip> toneClip(const std::string& name, double seconds = 1.0) {
  // At 1000 samples a second the sample count equals the length in milliseconds: 0.2 s gives 200
  // samples. The values stay at or below 19000, inside the 16-bit range.
  std::vector<int16_t> samples(static_cast<size_t>(seconds * 1000.0));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 20) * 1000);
  return AudioClip::fromSamples(name, std::move(samples), 1, 1000);
}

// A 16-bit mono WAV file of `frames` samples at 8 kHz.
void writeWav(const fs::path& path, uint32_t frames) {
  // The "sounds" folder does not exist yet in a fresh temporary folder, and opening an output
  // stream would not create it.
  fs::create_directories(path.parent_path());
  std::vector<uint8_t> b;
  // Appends the lowest `bytes` bytes of v, low byte first, so one helper serves the 2-byte and
  // 4-byte fields.
  const auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // 36 is what follows the size field besides the samples: 4 for "WAVE", 24 for the format chunk
  // and 8 for the data header. With 8000 frames of 2 bytes the field holds 16036.
  put(36 + frames * 2, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);         // integer PCM
  put(1, 2);         // mono
  put(8000, 4);      // sample rate
  put(8000 * 2, 4);  // bytes a second
  put(2, 2);         // block
  put(16, 2);        // bits
  tag("data");
  put(frames * 2, 4);
  // i * 37 passes 65535 from frame 1772 on, and the cast lets it wrap.
  for (uint32_t i = 0; i < frames; ++i) put(static_cast<uint16_t>(i * 37), 2);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A test world whose content folder is a fresh temporary one holding two small sounds.
class AudioWorld : public ::testing::Test {
 protected:
  // Runs after both members are constructed, so the world already exists when the content root is
  // set. That is early enough, because clips are looked up by name only when a test loads one.
  void SetUp() override {
    writeWav(dir / "sounds" / "hum.wav", 8000);         // 1 s
    writeWav(dir / "sounds" / "door_creak.wav", 4000);  // 0.5 s
    Content::setRoot(dir.string());
  }

  AudioSystem& audio() { return w->system<AudioSystem>(); }
  // Dereferences the pointer without a check, so the world must have been set up with the
  // recording backend.
  RecordingAudioBackend& rec() { return *audio().recording(); }

  AudioSource& source(const std::string& name, glm::vec3 position = {}) {
    GameObject& o = w.make(name);
    o.transform().setPosition(position);
    auto& s = o.addComponent<AudioSource>();
    // Tests start sounds themselves, which keeps the journal counts exact. A test that wants
    // playing on awake turns the flag on again.
    s.playOnAwake = false;
    return s;
  }
  AudioListener& listener(glm::vec3 position = {}) {
    GameObject& o = w.make("Main Camera");
    o.transform().setPosition(position);
    return o.addComponent<AudioListener>();
  }

  // Made before the world and removed after it: the world never sees its sounds vanish.
  test::TempDir dir{"ah-audio"};
  TestWorld w;
};

TEST_F(AudioWorld, JournalTellsWhatPlayedWhereAndHowLoud) {
  listener();
  auto painBig = toneClip("painBig");
  auto step = toneClip("step", 0.2);
  AudioSource& first = source("First");
  AudioSource& second = source("Second");
  first.clip = painBig;
  first.play();
  w.frame();

  const AudioJournalEntry* played = rec().last(AudioEvent::Play);
  ASSERT_NE(played, nullptr);
  EXPECT_EQ(played->clip, "painBig");
  EXPECT_EQ(played->source, "First");
  EXPECT_EQ(played->sourceId, first.sourceId());
  EXPECT_FLOAT_EQ(played->volume, 1.0f);
  EXPECT_TRUE(played->audible);
  EXPECT_TRUE(first.isPlaying());
  EXPECT_FALSE(second.isPlaying());

  // One-shots mix over the main voice at the source volume times their own scale.
  second.setVolume(0.8f);
  second.playOneShot(step, 0.5f);
  second.playOneShot(step);
  const auto shots = rec().entriesFor("step", AudioEvent::OneShot);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].source, "Second");
  // Source volume times the shot's own scale: 0.8 * 0.5 = 0.4. The second shot has the default
  // scale and keeps 0.8.
  EXPECT_FLOAT_EQ(shots[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(shots[1].volume, 0.8f);
  // The main voice of the first source plus two one-shots on the second.
  EXPECT_EQ(rec().voiceCount(), 3u);
  EXPECT_TRUE(second.isPlaying());
  // A change of source volume reaches one-shots already sounding, keeping their scale.
  second.setVolume(0.5f);
  // The scale of 0.5 is kept apart from the source volume, so the new gain is 0.5 * 0.5 = 0.25 and
  // not a change applied to the old 0.4.
  EXPECT_FLOAT_EQ(rec().currentGain(shots[0].voice), 0.25f);
  EXPECT_FLOAT_EQ(rec().currentGain(shots[1].voice), 0.5f);

  // One-shots end on their own and leave the main voice alone.
  w.runFor(0.3);
  // End marks a voice that ran out, Stop one that was cut off. After 0.3 s the 0.2 s steps have
  // run out while the 1 s main clip still has time left.
  EXPECT_EQ(rec().count("step", AudioEvent::End), 2u);
  EXPECT_FALSE(second.isPlaying());
  EXPECT_TRUE(first.isPlaying());

  // Stop ends the main voice and any one-shot at once.
  first.playOneShot(step);
  first.stop();
  EXPECT_EQ(rec().count("painBig", AudioEvent::Stop), 1u);
  EXPECT_EQ(rec().count("step", AudioEvent::Stop), 1u);
  EXPECT_FALSE(first.isPlaying());
  EXPECT_EQ(rec().voiceCount(), 0u);
  // Stopping rewinds, unlike pausing, which keeps the position.
  EXPECT_DOUBLE_EQ(first.time(), 0.0);
}

TEST_F(AudioWorld, PlayRestartsAndPauseHoldsThePlace) {
  listener();
  AudioSource& s = source("Radio");
  s.clip = toneClip("song", 2.0);
  s.play();
  w.runFor(0.5);
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  w.runFor(0.5);
  // Half a second passed while paused and the position did not move; after unPause it goes on from
  // 0.5 to 0.75.
  EXPECT_NEAR(s.time(), 0.5, 1e-6);
  s.unPause();
  w.runFor(0.25);
  EXPECT_NEAR(s.time(), 0.75, 1e-6);
  // Calling play on a sounding source does not layer a second voice: the running one is stopped
  // and a new one starts from the beginning.
  s.play();
  EXPECT_EQ(rec().count("song", AudioEvent::Stop), 1u) << "the old voice makes way";
  EXPECT_EQ(rec().count("song", AudioEvent::Play), 2u);
  EXPECT_DOUBLE_EQ(s.time(), 0.0);
  EXPECT_EQ(rec().voiceCount(), 1u);
}

TEST_F(AudioWorld, PitchFollowsTheTimeScaleAndVolumeAndMuteApplyAtOnce) {
  listener();
  AudioSource& s = source("Music");
  s.clip = toneClip("theme", 4.0);
  s.setPitch(0.5f);
  s.play();
  EXPECT_FLOAT_EQ(rec().last(AudioEvent::Play)->pitch, 0.5f);
  w.runFor(1.0);
  // The position advances by elapsed time times pitch, so one second at pitch 0.5 covers half a
  // second of the clip.
  EXPECT_NEAR(s.time(), 0.5, 1e-6);

  // Sound runs on real time: a stopped game clock holds it only through the pitch.
  w->time().timeScale = 0.0f;
  s.setPitch(1.0f);
  w.runFor(0.5);
  // With the time scale at 0, another 0.5 s at pitch 1 still moves the position from 0.5 to 1.0.
  EXPECT_NEAR(s.time(), 1.0, 1e-6);
  // Copying the time scale into the pitch is what makes sound follow the game clock. Pitch 0
  // freezes the position, yet the source counts as playing, which a paused one does not.
  s.setPitch(w->time().timeScale);
  w.runFor(1.0);
  EXPECT_NEAR(s.time(), 1.0, 1e-6);
  EXPECT_TRUE(s.isPlaying()) << "held, not ended";

  const VoiceHandle v = rec().last(AudioEvent::Play)->voice;
  s.setVolume(0.25f);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 0.25f);
  // Mute silences the voice without touching the stored volume, so unmuting brings back 0.25.
  s.setMute(true);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 0.0f);
  s.setMute(false);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 0.25f);
}

TEST_F(AudioWorld, NothingIsHeardWithoutAnEnabledListener) {
  auto clip = toneClip("scream");
  AudioSource& s = source("Ghost");
  s.clip = clip;
  s.play();
  // Starting a sound without a listener is allowed: the voice exists and is journalled, only
  // marked as not audible.
  EXPECT_FALSE(rec().last(AudioEvent::Play)->audible) << "no listener in the scene";

  AudioListener& ears = listener();
  const VoiceHandle v = rec().last(AudioEvent::Play)->voice;
  // The voice started before there was a listener, and it becomes audible without a restart and
  // without a frame in between.
  EXPECT_FLOAT_EQ(rec().currentGain(v), 1.0f);

  ears.setEnabled(false);
  s.playOneShot(clip);
  EXPECT_FALSE(rec().last(AudioEvent::OneShot)->audible);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 0.0f);
  EXPECT_TRUE(s.isPlaying()) << "voices run on unheard";

  ears.setEnabled(true);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 1.0f);
  // Deactivating the listener's object counts the same as disabling the component, and no other
  // listener is there to take over.
  ears.gameObject().setActive(false);
  EXPECT_FLOAT_EQ(rec().currentGain(v), 0.0f);
  EXPECT_EQ(audio().activeListener(), nullptr);
}

TEST_F(AudioWorld, ManyListenersHearFromTheFirstAndWarnOnce) {
  AudioListener& a = listener({0, 0, 0});
  AudioListener& b = listener({100, 0, 0});
  AudioSource& s = source("Bell", {0, 0, 5});
  s.clip = toneClip("bell");
  s.spatialBlend = 1.0f;
  // The source is 5 units from the first listener, right at the minimum distance, so that listener
  // hears it at full gain.
  s.minDistance = 5.0f;
  s.play();
  w.frames(3);
  EXPECT_EQ(audio().activeListener(), &a);
  EXPECT_FLOAT_EQ(rec().currentGain(rec().last(AudioEvent::Play)->voice), 1.0f);
  // Three frames ran with two listeners enabled, but the warning was logged once and not once a
  // frame.
  EXPECT_EQ(test::loggedCount("listeners are enabled"), 1u);

  a.setEnabled(false);
  EXPECT_EQ(audio().activeListener(), &b);
  // From the second listener the distance is about 100.1, and 5 / 100.1 is about 0.05. The old
  // gain of 1 would fail this check, so it proves that the hearing point moved.
  EXPECT_LT(rec().currentGain(rec().last(AudioEvent::Play)->voice), 0.06f);
}

TEST_F(AudioWorld, ThreeDimensionalRolloffAsHeardFromTheListener) {
  struct Case {
    AudioRolloff rolloff;
    float spatialBlend;
    float distance;
    float gain;
  };
  // min 2, max 20: logarithmic is min/d and holds its level past max; linear reaches 0 at max.
  const Case cases[] = {
      {AudioRolloff::Logarithmic, 1, 1, 1.0f},  {AudioRolloff::Logarithmic, 1, 2, 1.0f},
      {AudioRolloff::Logarithmic, 1, 8, 0.25f}, {AudioRolloff::Logarithmic, 1, 20, 0.1f},
      {AudioRolloff::Logarithmic, 1, 40, 0.1f}, {AudioRolloff::Linear, 1, 2, 1.0f},
      {AudioRolloff::Linear, 1, 11, 0.5f},      {AudioRolloff::Linear, 1, 20, 0.0f},
      {AudioRolloff::Linear, 1, 40, 0.0f},      {AudioRolloff::Logarithmic, 0, 40, 1.0f},
      {AudioRolloff::Linear, 0.5f, 20, 0.5f},
  };
  // Kept away from the origin so that a distance measured from the world's origin would give wrong
  // gains.
  listener({3, 1, -2});
  auto clip = toneClip("drip");
  int i = 0;
  for (const Case& c : cases) {
    AudioSource& s = source("Drip" + std::to_string(i++), glm::vec3(3, 1, -2 + c.distance));
    s.clip = clip;
    // Voices from earlier cases stay alive, but the check reads the latest Play entry, which
    // belongs to the source just started.
    s.loop = true;
    s.spatialBlend = c.spatialBlend;
    s.minDistance = 2.0f;
    s.maxDistance = 20.0f;
    s.rolloffMode = c.rolloff;
    s.play();
    // For example, linear at 11 gives (20 - 11) / (20 - 2) = 0.5, and logarithmic at 40 is held at
    // 2 / 20 = 0.1. The spatial blend mixes this with the flat level: blend 0.5 at distance 20
    // gives 0.5 * 1 + 0.5 * 0 = 0.5.
    EXPECT_NEAR(rec().last(AudioEvent::Play)->gain, c.gain, 1e-5)
        << "rolloff " << enumNames(c.rolloff)[static_cast<size_t>(c.rolloff)] << ", blend "
        << c.spatialBlend << ", distance " << c.distance;
  }
}

TEST_F(AudioWorld, VoicesFollowTheirObjectAndTheListener) {
  AudioListener& ears = listener();
  AudioSource& s = source("Footsteps", {0, 0, 2});
  s.clip = toneClip("steps");
  s.loop = true;
  s.spatialBlend = 1.0f;
  s.minDistance = 2.0f;
  s.maxDistance = 50.0f;
  s.play();
  const VoiceHandle v = rec().last(AudioEvent::Play)->voice;
  EXPECT_FLOAT_EQ(rec().currentGain(v), 1.0f);

  // Moving a parent moves the voice too.
  GameObject& carrier = w.make("Carrier");
  // The true keeps the world position, so the source stays at z 2 as it is attached. Moving the
  // carrier from 0 to 6 then takes it to 8, where the gain is 2 / 8 = 0.25.
  s.transform().setParent(&carrier.transform(), true);
  carrier.transform().setPosition({0, 0, 6});
  w.frame();
  EXPECT_NEAR(rec().voice(v)->desc.position.z, 8.0f, 1e-5);
  EXPECT_NEAR(rec().currentGain(v), 0.25f, 1e-5);

  // The listener walking up to it, and turning so it sits on the right.
  ears.transform().setPosition({-4, 0, 8});
  w.frame();
  EXPECT_NEAR(rec().currentGain(v), 0.5f, 1e-5);
  EXPECT_NEAR(rec().voice(v)->mix.pan, 1.0f, 1e-5) << "straight to the right, facing +z";
  // A quarter turn about y takes the facing direction from +z to +x, which is where the source
  // lies.
  ears.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  w.frame();
  EXPECT_NEAR(rec().voice(v)->mix.pan, 0.0f, 1e-5) << "straight ahead after the turn";
}

TEST_F(AudioWorld, DisablingOrDeactivatingStopsTheVoices) {
  listener();
  auto clip = toneClip("wind");
  struct Case {
    const char* what;
    void (*off)(AudioSource&);
    void (*on)(AudioSource&);
  };
  const Case cases[] = {
      {"object deactivated", [](AudioSource& s) { s.gameObject().setActive(false); },
       [](AudioSource& s) { s.gameObject().setActive(true); }},
      {"source disabled", [](AudioSource& s) { s.setEnabled(false); },
       [](AudioSource& s) { s.setEnabled(true); }},
      {"parent deactivated",
       [](AudioSource& s) { s.transform().parent()->gameObject().setActive(false); },
       [](AudioSource& s) { s.transform().parent()->gameObject().setActive(true); }},
  };
  for (const Case& c : cases) {
    // The counts below are per case, so entries from the case before must go first.
    rec().clearJournal();
    GameObject& parent = w.make("Room");
    AudioSource& s = source("Wind");
    s.transform().setParent(&parent.transform(), false);
    s.clip = clip;
    s.loop = true;
    // Set while the source is already enabled, so it does not start a sound here; it takes effect
    // when the case switches the source back on.
    s.playOnAwake = true;
    s.play();
    s.playOneShot(clip);
    w.frame();
    c.off(s);
    // Two stops: one for the main voice and one for the one-shot.
    EXPECT_EQ(rec().count("wind", AudioEvent::Stop), 2u) << c.what;
    EXPECT_EQ(rec().voiceCount(), 0u) << c.what;
    EXPECT_FALSE(s.isPlaying()) << c.what;
    s.play();
    // The single Play is the explicit one from before the switch-off. The one-shot is journalled
    // as OneShot and does not count here.
    EXPECT_EQ(rec().count(AudioEvent::Play), 1u)
        << c.what << ": a switched-off source plays nothing";
    EXPECT_EQ(test::loggedCount("'Wind' cannot play while its source is disabled"), 1u) << c.what;
    // Lets the next case again expect exactly one warning.
    Log::clear();

    c.on(s);
    // Coming back starts the main clip afresh and adds one Play; the one-shot that was cut off
    // does not return.
    EXPECT_EQ(rec().count("wind", AudioEvent::Play), 2u) << c.what << ": plays on awake again";
    EXPECT_TRUE(s.isPlaying()) << c.what;
    // The source is a child of this object, so destroying the parent has to end its looping voice
    // as well.
    w->destroyImmediate(parent);
    EXPECT_EQ(rec().voiceCount(), 0u) << c.what << ": destroyed with its object";
  }
}

TEST_F(AudioWorld, PlayOnAwakeAtSceneLoadWithClipsByName) {
  ASSERT_TRUE(w.loadSceneText(R"({"objects": [
    {"name": "Main Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Radio", "position": [0, 0, 4], "components": [{"type": "AudioSource",
      "clip": "sounds/hum.wav", "loop": true, "volume": 0.5, "pitch": 0.9, "spatialBlend": 1,
      "minDistance": 2, "rolloffMode": "Linear", "maxDistance": 6}]},
    {"name": "Door", "components": [{"type": "AudioSource", "clip": "sounds/door_creak.wav",
      "playOnAwake": false}]},
    {"name": "Basement", "active": false, "components": [{"type": "AudioSource",
      "clip": "sounds/hum.wav"}]},
    {"name": "Silence", "components": [{"type": "AudioSource"}]}
  ]})"))
      << w.lastError();

  // Only Radio starts. Door has playOnAwake off, Basement is inactive and Silence has no clip.
  ASSERT_EQ(rec().count(AudioEvent::Play), 1u);
  const AudioJournalEntry& e = *rec().last(AudioEvent::Play);
  EXPECT_EQ(e.clip, "hum");
  EXPECT_EQ(e.source, "Radio");
  EXPECT_TRUE(e.loop);
  EXPECT_FLOAT_EQ(e.volume, 0.5f);
  EXPECT_FLOAT_EQ(e.pitch, 0.9f);
  // The linear falloff gives (6 - 4) / (6 - 2) = 0.5, multiplied by the volume of 0.5. The
  // journal's volume field leaves the distance out, its gain includes it.
  EXPECT_NEAR(e.gain, 0.5f * 0.5f, 1e-5) << "linear from 2 to 6, heard at 4";
  EXPECT_EQ(test::loggedCount("played no clip"), 0u) << "no clip, no attempt";

  auto* radio = w->find("Radio")->getComponent<AudioSource>();
  auto* basement = w->find("Basement")->getComponent<AudioSource>();
  EXPECT_EQ(radio->clip, basement->clip) << "one clip for one name";
  // Read as a field, the clip gives back the asset name the scene used, not the short clip name
  // "hum".
  EXPECT_EQ(TestWorld::field(*radio, "clip"), "sounds/hum.wav");
  EXPECT_EQ(TestWorld::field(*radio, "rolloffMode"), "Linear");
  EXPECT_NEAR(radio->clip->length(), 1.0, 1e-9);

  // Buttons and messages reach the source by method name.
  GameObject* door = w->find("Door");
  EXPECT_TRUE(invokeMethod(*door->getComponent<AudioSource>(), "Play"));
  EXPECT_EQ(rec().count("door_creak", AudioEvent::Play), 1u);
  door->sendMessage("Stop");
  EXPECT_EQ(rec().count("door_creak", AudioEvent::Stop), 1u);

  // A source that was inactive at load plays on awake the first time its object is switched on.
  w->find("Basement")->setActive(true);
  EXPECT_EQ(rec().entriesFor("hum", AudioEvent::Play).back().source, "Basement");

  // A copy keeps the clip and plays on its own.
  GameObject* copy = w->instantiate(*w->find("Radio"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getComponent<AudioSource>()->clip, radio->clip);
  EXPECT_EQ(rec().last(AudioEvent::Play)->source, "Radio(Clone)");
}

TEST_F(AudioWorld, ClipAssetsAreSharedByNameAndRefusedWithAReason) {
  std::string error;
  auto a = AudioClip::loadAsset("sounds/door_creak.wav", error);
  ASSERT_NE(a, nullptr) << error;
  // While `a` holds the clip, the same name gives the same object and no second copy.
  EXPECT_EQ(AudioClip::loadAsset("sounds/door_creak.wav", error), a);
  EXPECT_EQ(a->assetName(), "sounds/door_creak.wav");
  EXPECT_EQ(a->name(), "door_creak");
  EXPECT_NEAR(a->length(), 0.5, 1e-9);
  EXPECT_NE(AudioClip::loadAsset("sounds/hum.wav", error), a);

  // Nobody holds it any more: the next load reads the file again.
  const uint64_t oldId = a->id();
  // The lookup by name does not keep a clip alive, so this drops the last reference. The new id
  // below shows that a fresh clip was made.
  a.reset();
  auto again = AudioClip::loadAsset("sounds/door_creak.wav", error);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->id(), oldId);

  // Clips made in memory are found by their own asset name while they live.
  auto tone = toneClip("beep");
  EXPECT_EQ(AudioClip::loadAsset(tone->assetName(), error), tone);
  // Copied out before the clip goes away, since the name is needed once more to ask for a clip
  // that is gone.
  const std::string toneName = tone->assetName();
  tone.reset();
  EXPECT_EQ(AudioClip::loadAsset(toneName, error), nullptr);
  EXPECT_NE(error.find("no longer exists"), std::string::npos) << error;

  // The name ends in .wav but the bytes are plain text, so this one is refused for its content and
  // not for its name.
  std::ofstream(dir / "sounds" / "noise.wav") << "not a sound";
  struct Bad {
    const char* name;
    const char* mustContain;
  };
  const Bad bad[] = {
      {"sounds/nosuch.wav", "no sound 'sounds/nosuch.wav'"},
      {"../outside.wav", "not a path inside the content folder"},
      {"/etc/passwd", "not a path inside the content folder"},
      {"sounds/noise.wav", "neither a WAV nor an Ogg Vorbis file"},
      {"", "no clip name"},
  };
  for (const Bad& b : bad) {
    // Clears the text of the case before, which could otherwise satisfy the search below.
    error.clear();
    EXPECT_EQ(AudioClip::loadAsset(b.name, error), nullptr) << b.name;
    EXPECT_NE(error.find(b.mustContain), std::string::npos) << b.name << ": " << error;
  }
}

TEST_F(AudioWorld, AMissingClipInASceneIsALoadErrorNamingTheField) {
  const bool ok = w.loadSceneText(R"({"objects": [
    {"name": "Hall"},
    {"name": "Clock", "components": [{"type": "AudioSource",
      "clip": "sounds/tick_tock.wav"}]}
  ]})",
                                  "hall");
  if (ok) FAIL() << "the scene loaded";
  // The path counts from zero: the second object, its first component, the clip field.
  EXPECT_NE(w.lastError().find("/objects/1/components/0/clip"), std::string::npos) << w.lastError();
  EXPECT_NE(w.lastError().find("sounds/tick_tock.wav"), std::string::npos) << w.lastError();
  // Hall stands before the faulty object and is valid by itself, so its absence shows that a
  // failed load leaves no partial scene behind.
  EXPECT_EQ(w->find("Hall"), nullptr) << "nothing of the scene stays";
}

TEST_F(AudioWorld, CopiesOfObjectsKeepClipsMadeInMemory) {
  listener();
  AudioSource& s = source("Siren");
  s.clip = toneClip("siren");
  // Switched on after the source was enabled and without a call to play, so the original stays
  // silent and the one Play counted below can only be the copy's.
  s.playOnAwake = true;
  GameObject* copy = w->instantiate(s.gameObject());
  ASSERT_NE(copy, nullptr) << "the clip's memory name resolves";
  EXPECT_EQ(copy->getComponent<AudioSource>()->clip, s.clip);
  EXPECT_EQ(rec().count("siren", AudioEvent::Play), 1u) << "the copy plays on awake";
}

}  // namespace
}  // namespace ah

namespace ah {
namespace {

TEST_F(AudioWorld, GroupAndMasterVolumesReachNewAndPlayingVoices) {
  listener({0, 0, 0});
  auto& music = source("music");
  music.group = AudioGroup::Music;
  music.clip = toneClip("theme", 5.0);
  music.loop = true;
  auto& bob = source("bob");
  bob.group = AudioGroup::Voice;
  auto& door = source("door");  // effects, the default
  music.play();
  w.frame();
  audio().setGroupVolume(AudioGroup::Music, 0.25f);
  // The master volume is still untouched here, so the gain is the group volume alone. The master
  // change comes afterwards.
  EXPECT_NEAR(rec().currentGain(music.mainVoice()), 0.25f, 1e-5) << "a playing voice follows at once";
  audio().setGroupVolume(AudioGroup::Voice, 0.5f);
  audio().setMasterVolume(0.8f);
  bob.playOneShot(toneClip("line"), 0.5f);
  door.playOneShot(toneClip("creak"));
  const struct {
    const char* clip;
    // Expected gain is master times group times shot scale: 0.8 * 0.5 * 0.5 = 0.2 for the voice
    // line. The creak has full group volume and scale, which leaves the master's 0.8.
    float gain;
  } cases[] = {{"line", 0.8f * 0.5f * 0.5f}, {"creak", 0.8f}};
  for (const auto& c : cases) {
    // Stays null when no one-shot of that clip was journalled, which the assertion catches before
    // the entry is read. With several matches the latest would win.
    const AudioJournalEntry* e = nullptr;
    for (const auto& j : audio().journal())
      if (j.event == AudioEvent::OneShot && j.clip == c.clip) e = &j;
    ASSERT_NE(e, nullptr) << c.clip;
    EXPECT_NEAR(e->gain, c.gain, 1e-5) << c.clip;
  }
  audio().setGroupVolume(AudioGroup::Effects, 3.0f);
  EXPECT_EQ(audio().groupVolume(AudioGroup::Effects), 1.0f) << "clamped to 0..1";
}

}  // namespace
}  // namespace ah
