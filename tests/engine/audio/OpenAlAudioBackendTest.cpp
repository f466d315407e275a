/*
 * Plays voices through the OpenAL backend on OpenAL Soft's null driver, then asks OpenAL itself
 * what state, position, gain and pitch the sources ended up with. The fixture picks the driver,
 * opens the backend and builds clips and voice descriptions. Playback advances in real time on the
 * device's side, so tests that need progress poll with waitUntil(), and tests that need a voice to
 * stand still sleep and compare the playhead before and after.
 */
#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/core/Log.h"

namespace ah {
namespace {

// OpenAL Soft reads its driver list once, at its first call in the process, so every test
// here sets it before touching OpenAL: the null driver mixes in real time to nowhere, which
// needs no sound card and behaves the same on every machine.
class OpenAlAudio : public ::testing::Test {
 protected:
  // The last argument overwrites a value already in the environment, so a developer's own driver
  // setting does not reach these tests.
  void SetUp() override { setenv("ALSOFT_DRIVERS", "null", 1); }

  LogCapture capture_;

  // Returns the concrete type because the tests need alSourceOf(), sourceCount() and the buffer
  // and error counters. The result can be null, so callers assert on it before use.
  static std::unique_ptr<OpenAlAudioBackend> openNull(int maxVoices = 64) {
    AudioBackendOptions options;
    options.maxVoices = maxVoices;
    return OpenAlAudioBackend::open(options);
  }

  // A tone long enough to still be playing when a test looks at it.
  static std::shared_ptr<const AudioClip> toneClip(const std::string& name, double seconds,
                                                   bool asFloat = false) {
    // At 8000 frames a second, 0.05 s becomes 400 frames.
    const auto frames = static_cast<size_t>(seconds * 8000);
    if (asFloat) return AudioClip::fromSamples(name, std::vector<float>(frames, 0.1f), 1, 8000);
    // Stereo samples are interleaved, two to a frame, so 400 frames need 800 values. The float
    // variant above is mono, so the two variants differ in channel count as well as sample type.
    return AudioClip::fromSamples(name, std::vector<int16_t>(frames * 2, 1000), 2, 8000);
  }

  // The source name matters to the full-pool test, which looks for 'speaker' in the log message.
  static AudioVoiceDesc voiceOf(std::shared_ptr<const AudioClip> clip) {
    AudioVoiceDesc d;
    d.clip = std::move(clip);
    d.sourceName = "speaker";
    return d;
  }

  // Gives the device's mixer thread real time, calling update() like frames do.
  static bool waitUntil(AudioBackend& audio, const std::function<bool()>& done) {
    // A limit on the wait turns a voice that does not get where it should into a failed
    // expectation instead of a hung test run. The steady clock keeps the limit right if the system
    // time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      // Updating before asking lets the condition see the state the backend has just refreshed.
      audio.update(0.01f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  static ALint sourceState(ALuint source) {
    // 0 is none of OpenAL's source states, so a query that fails and writes nothing cannot pass
    // for a real state.
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  static glm::vec3 sourcePosition(ALuint source) {
    glm::vec3 p;
    alGetSource3f(source, AL_POSITION, &p.x, &p.y, &p.z);
    return p;
  }

  static float sourceGain(ALuint source) {
    // A gain is not negative in OpenAL, so -1 surviving the call shows that nothing was read.
    float g = -1.0f;
    alGetSourcef(source, AL_GAIN, &g);
    return g;
  }
};

TEST_F(OpenAlAudio, NoDeviceFallsBackToRecordingWithOneWarning) {
  LogCapture capture;
  AudioBackendOptions options;
  // Asking for a device that does not exist makes the open fail although the null driver is there,
  // so the fallback runs the same on each machine.
  options.deviceName = "Afterhours test: no such device";
  const auto audio = createAudioBackend(options);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->name(), "recording");
  size_t warnings = 0;
  // Adds 1 for each warning whatever its text, so a second, differently worded one would also fail
  // the test.
  for (const LogEntry& e : Log::entries()) warnings += e.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1u);
  EXPECT_TRUE(
      Log::contains("audio: no output device, sounds are recorded only", LogLevel::Warning));

  Log::clear();
  AudioBackendOptions headless;
  // Recording asked for outright is not a failure to find a device, so it must leave the log
  // empty.
  headless.recordOnly = true;
  EXPECT_EQ(createAudioBackend(headless)->name(), "recording");
  EXPECT_TRUE(Log::entries().empty());
}

TEST_F(OpenAlAudio, NullDriverOpensAndVoicesEndByThemselves) {
  LogCapture capture;
  const auto audio = createAudioBackend();
  ASSERT_EQ(audio->name(), "openal");
  // The cast is valid only because the ASSERT on the name above ends the test if the recording
  // backend came back instead.
  auto& al = static_cast<OpenAlAudioBackend&>(*audio);
  EXPECT_EQ(al.sourceCount(), 64u);

  for (bool asFloat : {false, true}) {
    SCOPED_TRACE(asFloat ? "float clip" : "16-bit stereo clip");
    const VoiceHandle voice = audio->play(voiceOf(toneClip("blip", 0.05, asFloat)));
    ASSERT_TRUE(voice);
    EXPECT_TRUE(audio->isPlaying(voice));
    EXPECT_EQ(sourceState(al.alSourceOf(voice)), AL_PLAYING);
    // The device decides when 0.05 s of sound is over, so the end has to be waited for.
    EXPECT_TRUE(waitUntil(*audio, [&] { return !audio->isPlaying(voice); }));
    audio->update(0.01f);
    EXPECT_EQ(audio->voiceCount(), 0u);
  }
  // Nothing holds the clips any more, so their buffers went with the last update.
  EXPECT_EQ(al.cachedBufferCount(), 0u);
  EXPECT_EQ(al.errorCount(), 0u);
  EXPECT_FALSE(
      Log::contains("audio: no output device, sounds are recorded only", LogLevel::Warning));
}

TEST_F(OpenAlAudio, PitchZeroHoldsTheVoiceWithoutAnAlError) {
  LogCapture capture;
  const auto audio = openNull();
  ASSERT_NE(audio, nullptr);
  const auto clip = toneClip("hum", 5.0);

  AudioVoiceDesc start = voiceOf(clip);
  start.pitch = 0.0f;
  const VoiceHandle held = audio->play(start);
  ASSERT_TRUE(held);
  EXPECT_TRUE(audio->isPlaying(held));
  // The voice counts as playing for its owner although the source behind it is not running. The
  // two states are separate, and code that looks at the AL source must allow for that.
  EXPECT_NE(sourceState(audio->alSourceOf(held)), AL_PLAYING);

  const VoiceHandle running = audio->play(voiceOf(clip));
  // Gets the playhead well away from 0 first, so that a hold which rewound the voice would be
  // noticed.
  ASSERT_TRUE(waitUntil(*audio, [&] { return audio->playbackTime(running) > 0.05; }));
  for (float pitch : {0.0f, -2.0f}) {
    audio->setPitch(running, pitch);
    const double at = audio->playbackTime(running);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    audio->update(0.06f);
    EXPECT_TRUE(audio->isPlaying(running));
    // Exact equality is fair because a held source does not move. Were it running, the 60 ms sleep
    // would show up as a difference.
    EXPECT_DOUBLE_EQ(audio->playbackTime(running), at);
  }
  audio->setPitch(running, 1.5f);
  EXPECT_EQ(sourceState(audio->alSourceOf(running)), AL_PLAYING);
  float alPitch = 0.0f;
  alGetSourcef(audio->alSourceOf(running), AL_PITCH, &alPitch);
  EXPECT_FLOAT_EQ(alPitch, 1.5f);

  // Unlike the other voice, this one has not run yet, so a pitch above 0 has to start its source
  // for the first time.
  audio->setPitch(held, 1.0f);
  EXPECT_EQ(sourceState(audio->alSourceOf(held)), AL_PLAYING);
  EXPECT_EQ(audio->errorCount(), 0u);
  for (const LogEntry& e : Log::entries()) EXPECT_EQ(e.level, LogLevel::Info) << e.message;
}

TEST_F(OpenAlAudio, PauseStopsTheClockAndPitchDoesNotUndoIt) {
  const auto audio = openNull();
  ASSERT_NE(audio, nullptr);
  const VoiceHandle voice = audio->play(voiceOf(toneClip("radio", 5.0)));
  ASSERT_TRUE(waitUntil(*audio, [&] { return audio->playbackTime(voice) > 0.02; }));
  audio->pause(voice);
  EXPECT_FALSE(audio->isPlaying(voice));
  EXPECT_TRUE(audio->isPaused(voice));
  // A pitch coming back above 0 while paused must not restart the source.
  audio->setPitch(voice, 0.0f);
  audio->setPitch(voice, 1.0f);
  const double at = audio->playbackTime(voice);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  audio->update(0.05f);
  // A paused voice still counts as a voice, unlike a stopped one, which is gone below without
  // waiting for an update.
  EXPECT_EQ(audio->voiceCount(), 1u);
  EXPECT_DOUBLE_EQ(audio->playbackTime(voice), at);
  EXPECT_EQ(sourceState(audio->alSourceOf(voice)), AL_PAUSED);
  audio->resume(voice);
  EXPECT_TRUE(audio->isPlaying(voice));
  EXPECT_EQ(sourceState(audio->alSourceOf(voice)), AL_PLAYING);
  audio->stop(voice);
  EXPECT_FALSE(audio->isPlaying(voice));
  EXPECT_EQ(audio->voiceCount(), 0u);
}

TEST_F(OpenAlAudio, SpatialMixReachesTheSources) {
  const auto audio = openNull();
  ASSERT_NE(audio, nullptr);
  const auto clip = toneClip("drone", 5.0, true);

  AudioVoiceDesc flat = voiceOf(clip);
  flat.volume = 0.7f;
  flat.position = {30.0f, 0.0f, 0.0f};
  const ALuint flatSource = audio->alSourceOf(audio->play(flat));
  // With no spatial blend the 30 m offset is ignored: the source sits at the origin and its gain
  // is the plain volume.
  EXPECT_EQ(sourcePosition(flatSource), glm::vec3(0.0f));
  EXPECT_FLOAT_EQ(sourceGain(flatSource), 0.7f);
  ALint relative = 0;
  alGetSourcei(flatSource, AL_SOURCE_RELATIVE, &relative);
  // Source positions are relative to the listener, so the backend itself has to rewrite them when
  // the pose changes.
  EXPECT_EQ(relative, AL_TRUE);

  AudioVoiceDesc spatial = voiceOf(clip);
  spatial.spatialBlend = 1.0f;
  spatial.position = {0.0f, 0.0f, 4.0f};
  const VoiceHandle voice = audio->play(spatial);
  const ALuint source = audio->alSourceOf(voice);
  EXPECT_FLOAT_EQ(sourceGain(source), 0.25f);
  // Ahead of the listener is -Z in OpenAL's right-handed frame.
  const glm::vec3 ahead = sourcePosition(source);
  // The position is a unit direction, -1 and not -4, because the distance is already in the gain
  // of 1 / 4.
  EXPECT_NEAR(ahead.z, -1.0f, 1e-6f);
  EXPECT_NEAR(ahead.x, 0.0f, 1e-6f);

  // Turning to face -X puts the source (at +Z) on the right.
  audio->setListenerPose({{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}});
  // No update() comes between the setter and this read: pose, position and mute reach the source
  // at once.
  EXPECT_NEAR(sourcePosition(source).x, 1.0f, 1e-6f);
  audio->setPosition(voice, {0.0f, 0.0f, 8.0f});
  EXPECT_FLOAT_EQ(sourceGain(source), 0.125f);
  audio->setMute(voice, true);
  EXPECT_FLOAT_EQ(sourceGain(source), 0.0f);

  float listenerGain = -1.0f;
  audio->setMasterVolume(0.5f);
  alGetListenerf(AL_GAIN, &listenerGain);
  EXPECT_FLOAT_EQ(listenerGain, 0.5f);
  // Switching the listener off silences the AL listener but must not forget the master volume,
  // which returns as 0.5 when it is switched on again.
  audio->setListenerEnabled(false);
  alGetListenerf(AL_GAIN, &listenerGain);
  EXPECT_FLOAT_EQ(listenerGain, 0.0f);
  audio->setListenerEnabled(true);
  alGetListenerf(AL_GAIN, &listenerGain);
  EXPECT_FLOAT_EQ(listenerGain, 0.5f);
  EXPECT_EQ(audio->errorCount(), 0u);
}

struct StealCase {
  const char* label;
  // What fills the three voices: 'o' one-shot, 'p' plain play, 'l' loop.
  const char* filled;
  int taken;  // which of them the new one-shot replaces, -1 for none (it is refused)
};

// Kind is weighed before age. In "ppo" the newest voice goes because it is the one-shot; in "lpp"
// the loop at 0 is the oldest but is passed over, so voice 1 goes.
TEST_F(OpenAlAudio, FullPoolGivesUpTheOldestOneShotThenTheOldestPlainVoice) {
  const StealCase cases[] = {
      {"one-shots: oldest goes", "ooo", 0},
      {"one-shot before older plain voices", "ppo", 2},
      {"plain voices when no one-shot", "lpp", 1},
      {"loops are never taken", "lll", -1},
  };
  const auto clip = toneClip("step", 5.0);
  for (const StealCase& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture capture;
    // A new backend for each row starts with three free sources, while the clip is shared and, at
    // 5 s, outlasts the checks.
    const auto audio = openNull(3);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->sourceCount(), 3u);
    std::vector<VoiceHandle> voices;
    for (const char* k = c.filled; *k; ++k) {
      AudioVoiceDesc d = voiceOf(clip);
      // A 'p' sets neither flag, which leaves a plain voice.
      d.oneShot = *k == 'o';
      d.loop = *k == 'l';
      voices.push_back(audio->play(d));
      ASSERT_TRUE(voices.back());
    }
    AudioVoiceDesc extra = voiceOf(clip);
    extra.oneShot = true;
    const VoiceHandle added = audio->play(extra);
    EXPECT_EQ(static_cast<bool>(added), c.taken >= 0);
    // The count stays at three either way: the newcomer takes a place or is turned away.
    EXPECT_EQ(audio->voiceCount(), 3u);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(audio->isPlaying(voices[i]), i != c.taken) << "voice " << i;
    if (c.taken < 0) {
      EXPECT_TRUE(Log::contains(
          "audio: all 3 voices are looping; 'step' on 'speaker' is not played", LogLevel::Warning));
    } else {
      EXPECT_TRUE(audio->isPlaying(added));
    }
    // All the voices play the same clip, so they share one buffer.
    EXPECT_EQ(audio->cachedBufferCount(), 1u);
    EXPECT_EQ(audio->errorCount(), 0u);
  }
}

TEST_F(OpenAlAudio, StopSourceAndEmptyClips) {
  const auto audio = openNull();
  ASSERT_NE(audio, nullptr);
  const auto clip = toneClip("tap", 5.0);
  AudioVoiceDesc door = voiceOf(clip);
  door.sourceId = 4;
  const VoiceHandle a = audio->play(door);
  // The same description is played again as a one-shot, to show that stopSource() goes by source
  // id and not by kind of voice.
  door.oneShot = true;
  const VoiceHandle b = audio->play(door);
  const VoiceHandle other = audio->play(voiceOf(clip));
  audio->stopSource(4);
  EXPECT_FALSE(audio->isPlaying(a));
  EXPECT_FALSE(audio->isPlaying(b));
  EXPECT_TRUE(audio->isPlaying(other));

  // An empty clip starts, as on the recording backend, and is gone at the next update.
  const VoiceHandle empty =
      audio->play(voiceOf(AudioClip::fromSamples("nothing", std::vector<int16_t>{}, 1, 8000)));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(audio->isPlaying(empty));
  audio->update(0.01f);
  EXPECT_FALSE(audio->isPlaying(empty));
  audio->stopAll();
  EXPECT_EQ(audio->voiceCount(), 0u);
  EXPECT_EQ(audio->errorCount(), 0u);
}

}  // namespace
}  // namespace ah
