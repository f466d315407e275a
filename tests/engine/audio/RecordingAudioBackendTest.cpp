/*
 * Drives the recording backend, which keeps voices and a journal of events instead of making
 * sound. Its clock moves only through update(), so a test plays something, steps the time by known
 * amounts and can then state exact times, playheads and gains. Journal entries hold what was true
 * at the moment of the event, while voice(), currentGain() and playbackTime() answer for the
 * present. Several tests use that difference by changing a voice and then causing an event to see
 * the new values recorded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Log.h"

namespace ah {
namespace {

// A silent clip of the given length at 1 kHz, so lengths are exact in frames.
std::shared_ptr<const AudioClip> clipOf(const std::string& name, double seconds) {
  // Rounding keeps a product that lands just below a whole number from losing a frame: 0.02 s is
  // 20 frames. The vector's samples start as zeros, hence the silence.
  return AudioClip::fromSamples(
      name, std::vector<int16_t>(static_cast<size_t>(std::lround(seconds * 1000))), 1, 1000);
}

AudioVoiceDesc voiceOf(std::shared_ptr<const AudioClip> clip, std::string source = "NPC") {
  AudioVoiceDesc d;
  d.clip = std::move(clip);
  d.sourceName = std::move(source);
  return d;
}

TEST(RecordingAudioBackend, JournalsPlaysOneShotsAndStops) {
  RecordingAudioBackend audio;
  const auto painBig = clipOf("painBig", 2.0);
  const auto step = clipOf("footstep", 0.3);

  AudioVoiceDesc scream = voiceOf(painBig, "Player");
  scream.volume = 0.8f;
  scream.pitch = 1.25f;
  scream.spatialBlend = 1.0f;
  scream.position = {3.0f, 0.0f, 4.0f};
  scream.sourceId = 7;
  const VoiceHandle screamVoice = audio.play(scream);
  ASSERT_TRUE(screamVoice);

  // Moves the clock before the second play, so the three events get the different times 0, 0.5 and
  // 0.75.
  audio.update(0.5f);
  AudioVoiceDesc footstep = voiceOf(step, "Player");
  footstep.oneShot = true;
  footstep.loop = true;  // one-shots never loop
  const VoiceHandle stepVoice = audio.play(footstep);
  audio.update(0.25f);
  audio.stop(screamVoice);

  // No End is among them: the footstep began at 0.5 and is 0.25 s into its 0.3 s at this point.
  ASSERT_EQ(audio.journal().size(), 3u);
  const AudioJournalEntry& play = audio.journal()[0];
  EXPECT_EQ(play.event, AudioEvent::Play);
  EXPECT_EQ(play.clip, "painBig");
  EXPECT_EQ(play.source, "Player");
  EXPECT_EQ(play.sourceId, 7u);
  EXPECT_EQ(play.voice, screamVoice);
  EXPECT_FLOAT_EQ(play.volume, 0.8f);
  EXPECT_FLOAT_EQ(play.pitch, 1.25f);
  EXPECT_FLOAT_EQ(play.spatialBlend, 1.0f);
  EXPECT_EQ(play.position, glm::vec3(3.0f, 0.0f, 4.0f));
  EXPECT_DOUBLE_EQ(play.time, 0.0);
  // 5 m away with min distance 1: a fifth of 0.8.
  EXPECT_NEAR(play.gain, 0.16f, 1e-6f);
  // The source is 3 to the right and 4 ahead, so the rightward share of the direction is 3 / 5.
  EXPECT_NEAR(play.pan, 0.6f, 1e-6f);
  EXPECT_TRUE(play.audible);

  const AudioJournalEntry& shot = audio.journal()[1];
  EXPECT_EQ(shot.event, AudioEvent::OneShot);
  EXPECT_EQ(shot.voice, stepVoice);
  EXPECT_FALSE(shot.loop);
  EXPECT_DOUBLE_EQ(shot.time, 0.5);

  // Refers to a journal entry, so it has to be read before clearJournal() further down.
  const AudioJournalEntry* stop = audio.last();
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->event, AudioEvent::Stop);
  EXPECT_EQ(stop->clip, "painBig");
  EXPECT_DOUBLE_EQ(stop->time, 0.75);
  EXPECT_FALSE(audio.isPlaying(screamVoice));
  EXPECT_TRUE(audio.isPlaying(stepVoice));

  EXPECT_EQ(audio.count(AudioEvent::Play), 1u);
  EXPECT_EQ(audio.count("footstep", AudioEvent::OneShot), 1u);
  EXPECT_EQ(audio.count("footstep", AudioEvent::Play), 0u);
  // The play and the stop of the scream; the overload with an event narrows this to one.
  EXPECT_EQ(audio.entriesFor("painBig").size(), 2u);
  EXPECT_EQ(audio.entriesFor("painBig", AudioEvent::Stop).size(), 1u);
  ASSERT_NE(audio.last(AudioEvent::OneShot), nullptr);
  EXPECT_EQ(audio.last(AudioEvent::OneShot)->clip, "footstep");
  audio.clearJournal();
  EXPECT_EQ(audio.last(), nullptr);
  EXPECT_TRUE(audio.isPlaying(stepVoice));  // clearing the journal leaves voices alone
}

struct EndCase {
  const char* label;
  float pitch;
  bool loop;
  bool pause;
  int frames;         // of 0.1 s, after which...
  bool stillPlaying;  // ...the voice is (or is not) there
  double endTime;     // when the journal says it ended (if it did)
  double playhead;    // where a surviving voice is
};

// A one-second clip, stepped in frames of 0.1 s.
TEST(RecordingAudioBackend, VoicesEndAtTheEndOfTheClipScaledByPitch) {
  // Clip time is frames * 0.1 * pitch. Half speed after 19 frames is at 0.95, and the loop after
  // 25 frames has passed 2.5 s and wrapped to 0.5. At triple speed the clip is over at 1/3 s,
  // inside the fourth frame, and the journal must give that moment, not the frame's end at 0.4.
  const EndCase cases[] = {
      {"normal speed, before the end", 1.0f, false, false, 9, true, 0.0, 0.9},
      {"normal speed, at the end", 1.0f, false, false, 10, false, 1.0, 0.0},
      {"double speed", 2.0f, false, false, 5, false, 0.5, 0.0},
      {"ends inside a frame", 3.0f, false, false, 4, false, 1.0 / 3.0, 0.0},
      {"half speed, still going", 0.5f, false, false, 19, true, 0.0, 0.95},
      {"half speed, done", 0.5f, false, false, 20, false, 2.0, 0.0},
      {"looping wraps", 1.0f, true, false, 25, true, 0.0, 0.5},
      {"pitch 0 holds", 0.0f, false, false, 30, true, 0.0, 0.0},
      {"negative pitch holds", -1.0f, false, false, 30, true, 0.0, 0.0},
      {"paused holds", 1.0f, false, true, 30, true, 0.0, 0.0},
  };
  const auto clip = clipOf("drip", 1.0);
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingAudioBackend audio;
    AudioVoiceDesc d = voiceOf(clip);
    d.pitch = c.pitch;
    d.loop = c.loop;
    const VoiceHandle voice = audio.play(d);
    // Paused before the first step, so the playhead is still 0 after 30 frames.
    if (c.pause) audio.pause(voice);
    // 0.1f is a hair above 0.1, so ten steps do reach the end of a one-second clip; the 1e-6
    // tolerances below absorb the excess.
    for (int i = 0; i < c.frames; ++i) audio.update(0.1f);

    // Held and paused voices are still there; a voice that has ended gives an empty optional.
    EXPECT_EQ(audio.voice(voice).has_value(), c.stillPlaying);
    EXPECT_EQ(audio.voiceCount(), c.stillPlaying ? 1u : 0u);
    if (c.stillPlaying) {
      EXPECT_NEAR(audio.playbackTime(voice), c.playhead, 1e-6);
      EXPECT_EQ(audio.count(AudioEvent::End), 0u);
    } else {
      EXPECT_FALSE(audio.isPlaying(voice));
      ASSERT_EQ(audio.count(AudioEvent::End), 1u);
      EXPECT_NEAR(audio.last(AudioEvent::End)->time, c.endTime, 1e-6);
    }
  }
}

// The clips are started longest first and all end within a single update, so play order and end
// order are opposite. The journal must follow the end times 0, 0.02 and 0.09.
TEST(RecordingAudioBackend, EndsAreJournalledInTheOrderTheyHappen) {
  RecordingAudioBackend audio;
  audio.play(voiceOf(clipOf("long", 0.09), "a"));
  audio.play(voiceOf(clipOf("short", 0.02), "b"));
  audio.play(voiceOf(clipOf("empty", 0.0), "c"));
  audio.update(0.1f);
  ASSERT_EQ(audio.count(AudioEvent::End), 3u);
  const auto& j = audio.journal();
  // Entries 0 to 2 are the three plays, so the ends begin at 3.
  EXPECT_EQ(j[3].clip, "empty");
  EXPECT_EQ(j[4].clip, "short");
  EXPECT_NEAR(j[4].time, 0.02, 1e-9);
  EXPECT_EQ(j[5].clip, "long");
  EXPECT_NEAR(j[5].time, 0.09, 1e-9);
}

TEST(RecordingAudioBackend, PitchChangedMidwayChangesTheEnd) {
  RecordingAudioBackend audio;
  const VoiceHandle voice = audio.play(voiceOf(clipOf("creak", 1.0)));
  for (int i = 0; i < 4; ++i) audio.update(0.1f);
  audio.setPitch(voice, 2.0f);
  for (int i = 0; i < 2; ++i) audio.update(0.1f);
  ASSERT_TRUE(audio.isPlaying(voice));
  // Four frames at normal speed give 0.4, two at double speed another 0.4. The new pitch applies
  // from the change onwards and does not rescale what has already been played.
  EXPECT_NEAR(audio.playbackTime(voice), 0.8, 1e-6);
  // 0.2 s of clip left at double speed: gone after one more frame.
  audio.update(0.1f);
  EXPECT_FALSE(audio.isPlaying(voice));
  // 0.6 s had passed and the last 0.2 s of clip take 0.1 s at double speed. The entry carries the
  // pitch at the end, not the one the voice was started with.
  EXPECT_NEAR(audio.last()->time, 0.7, 1e-6);
  EXPECT_FLOAT_EQ(audio.last()->pitch, 2.0f);
}

TEST(RecordingAudioBackend, PauseAndResumeAreJournalledOnce) {
  RecordingAudioBackend audio;
  const VoiceHandle voice = audio.play(voiceOf(clipOf("music", 10.0), "music"));
  audio.update(1.0f);
  audio.pause(voice);
  // A second pause in a row must change nothing and leave no entry; the same goes for the second
  // resume below.
  audio.pause(voice);
  EXPECT_FALSE(audio.isPlaying(voice));
  EXPECT_TRUE(audio.isPaused(voice));
  audio.update(1.0f);
  audio.resume(voice);
  audio.resume(voice);
  audio.update(1.0f);
  EXPECT_TRUE(audio.isPlaying(voice));
  // The clock stands at 3 s, but the middle second fell in the pause, so the playhead is at 2.
  EXPECT_NEAR(audio.playbackTime(voice), 2.0, 1e-9);
  EXPECT_EQ(audio.count(AudioEvent::Pause), 1u);
  EXPECT_EQ(audio.count(AudioEvent::Resume), 1u);
  EXPECT_DOUBLE_EQ(audio.last(AudioEvent::Resume)->time, 2.0);
}

TEST(RecordingAudioBackend, DisabledListenerHearsNothingButJournalGoesOn) {
  RecordingAudioBackend audio;
  const auto clip = clipOf("thunder", 5.0);
  audio.setListenerEnabled(false);
  const VoiceHandle voice = audio.play(voiceOf(clip));
  // A switched-off listener does not refuse voices: the sound starts and runs on with a gain of 0.
  ASSERT_TRUE(voice);
  EXPECT_TRUE(audio.isPlaying(voice));
  EXPECT_FALSE(audio.last()->audible);
  EXPECT_EQ(audio.last()->gain, 0.0f);
  EXPECT_EQ(audio.currentGain(voice), 0.0f);

  audio.setListenerEnabled(true);
  // The gain is worked out when asked for, so the running voice is heard again without being
  // restarted.
  EXPECT_FLOAT_EQ(audio.currentGain(voice), 1.0f);
  audio.stop(voice);
  // The stop is marked audible although the play of the same voice was not, since each entry is
  // judged at its own time.
  EXPECT_TRUE(audio.last()->audible);
}

struct AudibleCase {
  const char* label;
  float master;
  float volume;
  bool mute;
  AudioRolloff rolloff;
  float distance;
  bool audible;
  float gain;
};

TEST(RecordingAudioBackend, AudibleFlagFollowsEverythingThatScalesTheGain) {
  // The gain is master * volume * rolloff, with a negative volume taken as 0 and mute making it 0.
  // Both halves give 0.5 * 0.5 = 0.25 at 0.5 m, inside min. At 1000 m the logarithmic curve stops
  // at max, 1 / 10 = 0.1, while the linear one is already 0 at 11 m. The flag is true in just the
  // rows whose gain is above 0.
  const AudibleCase cases[] = {
      {"full", 1.0f, 1.0f, false, AudioRolloff::Logarithmic, 0.5f, true, 1.0f},
      {"master halves", 0.5f, 0.5f, false, AudioRolloff::Logarithmic, 0.5f, true, 0.25f},
      {"master 0", 0.0f, 1.0f, false, AudioRolloff::Logarithmic, 0.5f, false, 0.0f},
      {"volume 0", 1.0f, 0.0f, false, AudioRolloff::Logarithmic, 0.5f, false, 0.0f},
      {"negative volume counts as 0", 1.0f, -2.0f, false, AudioRolloff::Logarithmic, 0.5f, false,
       0.0f},
      {"muted", 1.0f, 1.0f, true, AudioRolloff::Logarithmic, 0.5f, false, 0.0f},
      {"log far away still heard", 1.0f, 1.0f, false, AudioRolloff::Logarithmic, 1000.0f, true,
       0.1f},
      {"linear past max", 1.0f, 1.0f, false, AudioRolloff::Linear, 11.0f, false, 0.0f},
  };
  const auto clip = clipOf("moan", 1.0);
  for (const AudibleCase& c : cases) {
    SCOPED_TRACE(c.label);
    RecordingAudioBackend audio;
    audio.setMasterVolume(c.master);
    AudioVoiceDesc d = voiceOf(clip);
    d.volume = c.volume;
    d.mute = c.mute;
    d.rolloff = c.rolloff;
    // Without full blend the distance would not count, and the rolloff rows would all be heard at
    // full gain.
    d.spatialBlend = 1.0f;
    d.minDistance = 1.0f;
    d.maxDistance = 10.0f;
    d.position = {0.0f, 0.0f, c.distance};
    audio.play(d);
    EXPECT_EQ(audio.last()->audible, c.audible);
    EXPECT_NEAR(audio.last()->gain, c.gain, 1e-6f);
  }
}

TEST(RecordingAudioBackend, MovingVoicesAndListenerChangeWhatIsHeard) {
  RecordingAudioBackend audio;
  AudioVoiceDesc d = voiceOf(clipOf("growl", 10.0), "monster");
  d.spatialBlend = 1.0f;
  d.position = {2.0f, 0.0f, 0.0f};
  const VoiceHandle voice = audio.play(d);
  EXPECT_NEAR(audio.last()->pan, 1.0f, 1e-6f);
  EXPECT_NEAR(audio.currentGain(voice), 0.5f, 1e-6f);

  audio.setPosition(voice, {0.0f, 0.0f, 8.0f});
  EXPECT_NEAR(audio.currentGain(voice), 0.125f, 1e-6f);
  // The listener turns to face +X: the voice at +Z is now on its left.
  audio.setListenerPose({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
  audio.setVolume(voice, 0.5f);
  // The pause serves to write an entry, which then shows the pan and gain after the moves and the
  // new volume.
  audio.pause(voice);
  EXPECT_NEAR(audio.last()->pan, -1.0f, 1e-6f);
  // Volume 0.5 times 1 / 8 for a distance of 8 m with min distance 1.
  EXPECT_NEAR(audio.last()->gain, 0.0625f, 1e-6f);
  EXPECT_EQ(audio.last()->position, glm::vec3(0.0f, 0.0f, 8.0f));
  ASSERT_TRUE(audio.voice(voice).has_value());
  EXPECT_NEAR(audio.voice(voice)->mix.distance, 8.0f, 1e-6f);
  audio.setMute(voice, true);
  EXPECT_EQ(audio.currentGain(voice), 0.0f);
}

TEST(RecordingAudioBackend, StopBySourceAndStopAll) {
  RecordingAudioBackend audio;
  const auto clip = clipOf("ambience", 10.0);
  AudioVoiceDesc a = voiceOf(clip, "door");
  a.sourceId = 1;
  AudioVoiceDesc b = voiceOf(clip, "clock");
  b.sourceId = 2;
  const VoiceHandle doorLoop = audio.play(a);
  // Reuses the description, so the door owns both a plain voice and a one-shot under id 1, and
  // stopSource() must end the two.
  a.oneShot = true;
  const VoiceHandle doorShot = audio.play(a);
  const VoiceHandle clock = audio.play(b);

  audio.stopSource(1);
  EXPECT_FALSE(audio.isPlaying(doorLoop));
  EXPECT_FALSE(audio.isPlaying(doorShot));
  EXPECT_TRUE(audio.isPlaying(clock));
  EXPECT_EQ(audio.count(AudioEvent::Stop), 2u);

  audio.stopAll();
  EXPECT_EQ(audio.voiceCount(), 0u);
  EXPECT_EQ(audio.last()->source, "clock");
  // stopAll() journals its stops as well: two from the door and one from the clock.
  EXPECT_EQ(audio.count(AudioEvent::Stop), 3u);
}

TEST(RecordingAudioBackend, MisuseIsHarmless) {
  LogCapture capture;
  RecordingAudioBackend audio;
  // A play without a clip gives back an empty handle and a warning, and leaves the journal
  // untouched.
  EXPECT_FALSE(audio.play(voiceOf(nullptr, "speaker")));
  EXPECT_TRUE(Log::contains("audio: 'speaker' played no clip", LogLevel::Warning));
  EXPECT_TRUE(audio.journal().empty());

  // A handle whose voice has ended, and one never given out.
  const VoiceHandle ended = audio.play(voiceOf(clipOf("tick", 0.01)));
  audio.update(0.1f);
  audio.clearJournal();
  // Each call on such a handle must do nothing and journal nothing, and the queries must answer
  // false or 0. Game code may thus keep a handle after its sound has ended.
  for (VoiceHandle h : {ended, VoiceHandle{}, VoiceHandle{999}}) {
    audio.stop(h);
    audio.pause(h);
    audio.resume(h);
    audio.setVolume(h, 0.3f);
    audio.setPitch(h, 2.0f);
    audio.setPosition(h, {1, 1, 1});
    audio.setMute(h, true);
    EXPECT_FALSE(audio.isPlaying(h));
    EXPECT_FALSE(audio.isPaused(h));
    EXPECT_EQ(audio.playbackTime(h), 0.0);
  }
  EXPECT_TRUE(audio.journal().empty());
  // A later voice never gets an old handle's number.
  EXPECT_NE(audio.play(voiceOf(clipOf("tock", 1.0))), ended);

  // A negative or NaN step must leave the clock alone. A NaN that got in once would stay in every
  // later time.
  audio.update(-1.0f);
  audio.update(std::nanf(""));
  // Compares with 0.1f and not 0.1, because the step was a float and its widened value is what the
  // clock holds.
  EXPECT_DOUBLE_EQ(audio.time(), 0.1f);
}

TEST(RecordingAudioBackend, JournalDropsItsOldestHalfWhenFull) {
  RecordingAudioBackend audio;
  const auto clip = clipOf("step", 1.0);
  AudioVoiceDesc d = voiceOf(clip);
  d.oneShot = true;
  // A play and a stop each: exactly a full journal.
  for (size_t i = 0; i < RecordingAudioBackend::kMaxJournalEntries / 2; ++i) {
    // Numbers the rounds, so that the entry left at the front can be identified afterwards.
    d.sourceId = i;
    audio.stop(audio.play(d));
  }
  EXPECT_EQ(audio.journal().size(), RecordingAudioBackend::kMaxJournalEntries);
  audio.play(d);
  // One more entry on a full journal first drops the oldest half and is then added, hence half
  // plus one.
  EXPECT_EQ(audio.journal().size(), RecordingAudioBackend::kMaxJournalEntries / 2 + 1);
  // A round writes two entries, so dropping half the journal removes a quarter as many rounds.
  // With a limit of 8, rounds 0 to 3 fill it, four entries go, and round 2 = 8 / 4 is in front.
  EXPECT_EQ(audio.journal().front().sourceId, RecordingAudioBackend::kMaxJournalEntries / 4);
  EXPECT_EQ(audio.last()->event, AudioEvent::OneShot);
}

}  // namespace
}  // namespace ah
