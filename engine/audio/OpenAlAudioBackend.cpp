/*
 * Plays voices through an OpenAL device. play() takes a source from a fixed pool, attaches the
 * clip's cached buffer and files the voice in a map by handle id; stopping, retiring or stealing a
 * voice gives the source back through release(). Distance and direction come from spatialMix and
 * are sent as a gain and a position around the listener. The current context is shared by the
 * process, so methods make this one current before calling OpenAL. Voices that run out are retired
 * by update(), which therefore has to be called regularly.
 */
#include "engine/audio/OpenAlAudioBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace ah {

namespace {

// One voice and the source it has on loan from the pool. paused is the caller's wish and held
// follows from the pitch; they are kept apart because the source may run only while both are
// false.
struct Voice {
  VoiceHandle handle;
  AudioVoiceDesc desc;
  ALuint source = 0;  // 0: an empty clip, which has nothing to play and ends at the next update
  uint64_t serial = 0;
  bool paused = false;
  // Pitch 0 or below: OpenAL cannot play that, so the source waits paused where it is.
  bool held = false;
};

// The cache holds the clip weakly so that it does not keep the samples alive; an expired clip is
// the sign that the buffer can go.
struct Buffer {
  std::weak_ptr<const AudioClip> clip;
  ALuint buffer = 0;
};

const char* alErrorName(ALenum error) {
  switch (error) {
    case AL_INVALID_NAME: return "invalid name";
    case AL_INVALID_ENUM: return "invalid enum";
    case AL_INVALID_VALUE: return "invalid value";
    case AL_INVALID_OPERATION: return "invalid operation";
    case AL_OUT_OF_MEMORY: return "out of memory";
    default: return "unknown error";
  }
}

}  // namespace

struct OpenAlAudioBackend::State {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string deviceName;
  bool floatBuffers = false;

  std::vector<ALuint> sources;
  // The part of sources not lent to a voice. A source missing from here must belong to a voice, or
  // it is lost to the pool until the backend closes.
  std::vector<ALuint> freeSources;
  std::map<uint64_t, Voice> voices;
  std::unordered_map<uint64_t, Buffer> buffers;

  AudioListenerPose listener;
  bool listenerEnabled = true;
  float masterVolume = 1.0f;
  uint64_t nextHandle = 1;
  uint64_t nextSerial = 1;
  size_t errors = 0;

  void makeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  bool check(const char* what) {
    // Reading the error also clears it. It may stem from any call since the last read, so `what`
    // names the step, not the exact call.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return true;
    ++errors;
    Log::warningf("audio: OpenAL {} while {}", alErrorName(error), what);
    return false;
  }

  Voice* find(VoiceHandle handle) {
    const auto it = voices.find(handle.id);
    return it == voices.end() ? nullptr : &it->second;
  }
  const Voice* find(VoiceHandle handle) const {
    const auto it = voices.find(handle.id);
    return it == voices.end() ? nullptr : &it->second;
  }

  // Gives the clip's buffer, uploading it on first use, or 0 on failure. Failures are not cached,
  // so the next play tries again.
  ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    const auto cached = buffers.find(clip->id());
    if (cached != buffers.end()) return cached->second.buffer;

    const bool stereo = clip->channels() == 2;
    const void* data = nullptr;
    size_t bytes = 0;
    ALenum format = 0;
    std::vector<int16_t> converted;
    if (clip->format() == AudioSampleFormat::Int16) {
      data = clip->samplesInt16().data();
      bytes = clip->samplesInt16().size_bytes();
      format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    } else if (floatBuffers) {
      data = clip->samplesFloat().data();
      bytes = clip->samplesFloat().size_bytes();
      format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
    } else {
      const auto in = clip->samplesFloat();
      converted.resize(in.size());
      // Without float support the samples are scaled to 16 bits: 0.5 becomes 16383.5 and rounds to
      // 16384, while 1.5 is clamped first and gives 32767.
      for (size_t i = 0; i < in.size(); ++i)
        converted[i] = static_cast<int16_t>(std::lround(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f));
      data = converted.data();
      bytes = converted.size() * sizeof(int16_t);
      format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    }
    // OpenAL takes the size as a signed int, so a bigger clip would not survive the cast below.
    if (bytes > static_cast<size_t>(INT_MAX)) {
      Log::warningf("audio: clip '{}' is too large for one OpenAL buffer", clip->name());
      return 0;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (!check("creating a buffer")) return 0;
    // OpenAL copies the data, so `converted` may go away when this returns.
    alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), clip->sampleRate());
    if (!check("uploading a clip")) {
      alDeleteBuffers(1, &buffer);
      return 0;
    }
    buffers.emplace(clip->id(), Buffer{clip, buffer});
    return buffer;
  }

  // Buffers of clips nobody holds any more; voices hold their clip, so none is attached.
  void dropUnusedBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.clip.expired()) {
        alDeleteBuffers(1, &it->second.buffer);
        it = buffers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Gives the source back to the pool but leaves the map entry to the caller. The stop comes first
  // because a source that is playing or paused refuses a change of buffer, and an attached buffer
  // cannot be deleted later. Zeroing the source makes a second release do nothing.
  void release(Voice& voice) {
    if (voice.source == 0) return;
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    freeSources.push_back(voice.source);
    voice.source = 0;
  }

  // The voice to give up when every source is busy: oldest one-shot, else oldest voice that
  // will end anyway; looping voices are never taken.
  std::map<uint64_t, Voice>::iterator victim() {
    auto best = voices.end();
    // The first pass looks at one-shots alone, the second at anything that does not loop. With a
    // plain voice of serial 3 and one-shots 5 and 7, the one-shot 5 is taken although 3 is older.
    // Voices without a source are skipped, as taking one would free nothing.
    for (int pass = 0; pass < 2 && best == voices.end(); ++pass) {
      for (auto it = voices.begin(); it != voices.end(); ++it) {
        const Voice& v = it->second;
        if (v.source == 0 || v.desc.loop) continue;
        if (pass == 0 && !v.desc.oneShot) continue;
        if (best == voices.end() || v.serial < best->second.serial) best = it;
      }
    }
    return best;
  }

  // Gain and direction from the listener's pose; called on every change and every update.
  void applyMix(const Voice& voice) {
    if (voice.source == 0) return;
    const AudioVoiceDesc& d = voice.desc;
    const SpatialMix mix =
        spatialMix(listener, d.position, d.rolloff, d.minDistance, d.maxDistance, d.spatialBlend);
    // A muted voice keeps running at zero gain, so unmuting picks it up where it would have been.
    alSourcef(voice.source, AL_GAIN, d.mute ? 0.0f : d.volume * mix.gain);
    if (d.spatialBlend <= 0.0f) {
      // The position is relative to the listener, so the origin means centred.
      alSource3f(voice.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    } else {
      // OpenAL is right-handed with -Z ahead; our listener space has +Z ahead.
      alSource3f(voice.source, AL_POSITION, mix.direction.x, mix.direction.y, -mix.direction.z);
    }
  }

  // Sends the pitch and pauses or restarts the source as the pitch crosses 0. A pitch of 0 or
  // below is not sent, so the source keeps its last valid one.
  void applyPitch(Voice& voice) {
    if (voice.source == 0) return;
    const bool hold = voice.desc.pitch <= 0.0f;
    if (!hold) alSourcef(voice.source, AL_PITCH, voice.desc.pitch);
    // Acts on a change alone: alSourcePlay on a source that is already playing would start it
    // again from the beginning.
    if (hold == voice.held) return;
    voice.held = hold;
    // held is up to date by now, and resume() looks at it. Pitch 0 set during a pause keeps the
    // voice silent after resume, until the pitch rises again.
    if (voice.paused) return;
    if (hold) {
      alSourcePause(voice.source);
    } else {
      alSourcePlay(voice.source);
    }
  }

  // Without a listener the output is silent, but voices go on advancing and ending.
  void applyListenerGain() { alListenerf(AL_GAIN, listenerEnabled ? masterVolume : 0.0f); }

  ALint sourceState(const Voice& voice) const {
    if (voice.source == 0) return AL_STOPPED;
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    return state;
  }

  // A voice has ended once its source stopped of its own accord (not paused, not held).
  bool finished(const Voice& voice) const {
    // A paused or held voice is kept however long it waits, even one with an empty clip.
    if (voice.paused || voice.held) return false;
    return voice.source == 0 || sourceState(voice) == AL_STOPPED;
  }
};

namespace {
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void quietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound device the sound libraries print their own lines (ALSA's configuration
// errors, OpenAL's) before ours say the same plainly; keep theirs off the terminal. A set
// ALSOFT_LOGLEVEL still wins, for whoever is debugging sound.
void quietSoundLibraries() {
  static bool done = false;
  // The environment and ALSA's error hook belong to the process, so once is enough for all
  // backends.
  if (done) return;
  done = true;
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // ALSA is OpenAL's to load; loading it first (and keeping it) lets its error hook be set.
  if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
    using SetHandler = int (*)(AlsaErrorHandler);
    // If the library or the function is not there, this is skipped and sound works without it.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(quietAlsaError);
  }
}
}  // namespace

// Returns null when the device, the context or the sources cannot be had, after undoing the steps
// already taken: the context is destroyed before its device is closed.
std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open(const AudioBackendOptions& options) {
  quietSoundLibraries();
  const char* requested = options.deviceName.empty() ? nullptr : options.deviceName.c_str();
  ALCdevice* device = alcOpenDevice(requested);
  if (!device) {
    Log::infof("audio: OpenAL could not open device '{}'", requested ? requested : "default");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    Log::info("audio: OpenAL could not create a context");
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }

  auto state = std::make_unique<State>();
  state->device = device;
  state->context = context;
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  state->deviceName = name ? name : "";
  state->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  // Clears any earlier error, so the loop below reacts only to its own calls.
  alGetError();

  // Devices cap their sources; take what is granted up to the limit asked for.
  const int wanted = std::max(options.maxVoices, 1);
  for (int i = 0; i < wanted; ++i) {
    ALuint source = 0;
    // Made one at a time, so a device that refuses the 33rd still leaves 32 to use.
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) break;
    // Positions count from the listener, which is why setListenerPose remixes the voices and does
    // not move OpenAL's listener.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    state->sources.push_back(source);
  }
  if (state->sources.empty()) {
    Log::info("audio: OpenAL gave no sources");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  // Hand out low-numbered sources first; the order is otherwise irrelevant.
  state->freeSources.assign(state->sources.rbegin(), state->sources.rend());
  // Attenuation is ours (see spatialMix), so OpenAL must not add its own.
  alDistanceModel(AL_NONE);
  state->applyListenerGain();
  state->check("setting up the device");
  Log::infof("audio: OpenAL output on '{}' with {} voices", state->deviceName,
             state->sources.size());
  return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(std::move(state)));
}

OpenAlAudioBackend::OpenAlAudioBackend(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Order matters: sources let go of their buffers before these are deleted, and the context is no
// longer current when it is destroyed, with the device closed last.
OpenAlAudioBackend::~OpenAlAudioBackend() {
  State& s = *state_;
  s.makeCurrent();
  for (ALuint source : s.sources) {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
  }
  alDeleteSources(static_cast<ALsizei>(s.sources.size()), s.sources.data());
  for (auto& [id, buffer] : s.buffers) alDeleteBuffers(1, &buffer.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
}

VoiceHandle OpenAlAudioBackend::play(const AudioVoiceDesc& request) {
  State& s = *state_;
  if (!request.clip) {
    Log::warningf("audio: '{}' played no clip", request.sourceName);
    return {};
  }
  s.makeCurrent();
  Voice voice;
  // Ids count up and are not reused, so an old handle cannot reach a newer voice.
  voice.handle = VoiceHandle{s.nextHandle++};
  voice.desc = sanitizeVoiceDesc(request);
  voice.serial = s.nextSerial++;

  // An empty clip takes no source but still gets a handle, and counts as playing until the next
  // update or pause.
  if (voice.desc.clip->frameCount() > 0) {
    const ALuint buffer = s.bufferFor(voice.desc.clip);
    // Tested before a voice is stolen, so a clip that cannot be uploaded costs no other voice its
    // place.
    if (buffer == 0) return {};
    if (s.freeSources.empty()) {
      const auto taken = s.victim();
      if (taken == s.voices.end()) {
        Log::warningf("audio: all {} voices are looping; '{}' on '{}' is not played",
                      s.sources.size(), voice.desc.clip->name(), voice.desc.sourceName);
        return {};
      }
      // Puts the victim's source on the free list, where the lines below pick it up. The victim's
      // handle finds nothing from here on, and calls with it do nothing.
      s.release(taken->second);
      s.voices.erase(taken);
    }
    voice.source = s.freeSources.back();
    s.freeSources.pop_back();
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice.source, AL_LOOPING, voice.desc.loop ? AL_TRUE : AL_FALSE);
    // A reused source still has its last voice's pitch, and applyPitch sends none for a voice that
    // starts held.
    alSourcef(voice.source, AL_PITCH, 1.0f);
    // Gain and position are set before the start, so the first samples already sound right.
    s.applyMix(voice);
    s.applyPitch(voice);
    if (!voice.held) alSourcePlay(voice.source);
    // Covers the calls since the source was taken. On failure the source returns to the pool and
    // the voice is not filed.
    if (!s.check("starting a voice")) {
      s.release(voice);
      return {};
    }
  }
  const VoiceHandle handle = voice.handle;
  s.voices.emplace(handle.id, std::move(voice));
  return handle;
}

void OpenAlAudioBackend::stop(VoiceHandle handle) {
  State& s = *state_;
  const auto it = s.voices.find(handle.id);
  if (it == s.voices.end()) return;
  s.makeCurrent();
  s.release(it->second);
  s.voices.erase(it);
}

void OpenAlAudioBackend::stopSource(uint64_t sourceId) {
  State& s = *state_;
  s.makeCurrent();
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if (it->second.desc.sourceId == sourceId) {
      s.release(it->second);
      it = s.voices.erase(it);
    } else {
      ++it;
    }
  }
}

void OpenAlAudioBackend::stopAll() {
  State& s = *state_;
  s.makeCurrent();
  // Clearing the map alone would lose the sources, as their numbers are kept in the voices.
  for (auto& [id, voice] : s.voices) s.release(voice);
  s.voices.clear();
}

void OpenAlAudioBackend::pause(VoiceHandle handle) {
  State& s = *state_;
  Voice* voice = s.find(handle);
  if (!voice || voice->paused) return;
  s.makeCurrent();
  voice->paused = true;
  // A held voice's source is not running, so the flag is all that changes.
  if (voice->source != 0 && !voice->held) alSourcePause(voice->source);
}

void OpenAlAudioBackend::resume(VoiceHandle handle) {
  State& s = *state_;
  Voice* voice = s.find(handle);
  if (!voice || !voice->paused) return;
  s.makeCurrent();
  voice->paused = false;
  // A held voice stays silent here; applyPitch starts it once the pitch is above 0.
  if (voice->source != 0 && !voice->held) alSourcePlay(voice->source);
}

bool OpenAlAudioBackend::isPlaying(VoiceHandle handle) const {
  const State& s = *state_;
  const Voice* voice = s.find(handle);
  if (!voice || voice->paused) return false;
  // An empty clip has no state to ask for, and a held voice still counts as playing, though its
  // source is paused.
  if (voice->source == 0 || voice->held) return true;
  s.makeCurrent();
  return s.sourceState(*voice) != AL_STOPPED;
}

bool OpenAlAudioBackend::isPaused(VoiceHandle handle) const {
  const Voice* voice = state_->find(handle);
  return voice && voice->paused;
}

double OpenAlAudioBackend::playbackTime(VoiceHandle handle) const {
  const State& s = *state_;
  const Voice* voice = s.find(handle);
  if (!voice || voice->source == 0) return 0.0;
  s.makeCurrent();
  ALfloat seconds = 0.0f;
  // The offset is within the buffer, so a looping voice starts again from 0 on each round.
  alGetSourcef(voice->source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

size_t OpenAlAudioBackend::voiceCount() const {
  return state_->voices.size();
}

// Gives the voice's own settings for editing in place; voiceChanged then passes the edit on to
// OpenAL. The pointer holds until this voice is removed, whatever happens to others, since map
// entries do not move.
AudioVoiceDesc* OpenAlAudioBackend::voiceDesc(VoiceHandle handle) {
  Voice* voice = state_->find(handle);
  return voice ? &voice->desc : nullptr;
}

void OpenAlAudioBackend::voiceChanged(VoiceHandle handle, VoiceChange change) {
  State& s = *state_;
  Voice* voice = s.find(handle);
  if (!voice) return;
  s.makeCurrent();
  // Everything but pitch goes through the mix. The loop flag is sent in play() alone, so editing
  // it later does not reach the source.
  if (change == VoiceChange::Pitch) {
    s.applyPitch(*voice);
    s.check("changing pitch");
  } else {
    s.applyMix(*voice);
  }
}

void OpenAlAudioBackend::setListenerPose(const AudioListenerPose& pose) {
  State& s = *state_;
  s.listener = pose;
  s.makeCurrent();
  // Gain and direction depend on the listener's place, so each voice is mixed anew.
  for (const auto& [id, voice] : s.voices) s.applyMix(voice);
}

void OpenAlAudioBackend::setListenerEnabled(bool enabled) {
  State& s = *state_;
  s.listenerEnabled = enabled;
  s.makeCurrent();
  s.applyListenerGain();
}

void OpenAlAudioBackend::setMasterVolume(float volume) {
  State& s = *state_;
  // NaN and infinity count as silence and negative values as 0; values above 1 pass through.
  s.masterVolume = std::isfinite(volume) ? std::max(volume, 0.0f) : 0.0f;
  s.makeCurrent();
  s.applyListenerGain();
}

float OpenAlAudioBackend::masterVolume() const {
  return state_->masterVolume;
}

void OpenAlAudioBackend::update(float /*dt*/) {
  // The device plays in real time; this only retires finished voices and follows movement.
  State& s = *state_;
  s.makeCurrent();
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if (s.finished(it->second)) {
      s.release(it->second);
      it = s.voices.erase(it);
    } else {
      s.applyMix(it->second);
      ++it;
    }
  }
  // Comes after the loop, so a clip that was kept alive only by a voice just retired loses its
  // buffer in the same update.
  s.dropUnusedBuffers();
  s.check("updating voices");
}

const std::string& OpenAlAudioBackend::deviceName() const {
  return state_->deviceName;
}
size_t OpenAlAudioBackend::sourceCount() const {
  return state_->sources.size();
}
size_t OpenAlAudioBackend::cachedBufferCount() const {
  return state_->buffers.size();
}
size_t OpenAlAudioBackend::errorCount() const {
  return state_->errors;
}

// 0 means either an unknown handle or a voice with an empty clip.
unsigned OpenAlAudioBackend::alSourceOf(VoiceHandle handle) const {
  const Voice* voice = state_->find(handle);
  return voice ? voice->source : 0;
}

}  // namespace ah
