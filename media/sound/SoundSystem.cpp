/*
 * Plays sound effects, voice and recordings over a fixed set of OpenAL sources shared by a longer
 * list of effects. Starting an effect only lists it; the next processAudio drops finished effects,
 * ranks the rest by closeness to the listener and gives sources to the best ones. Voice samples
 * travel in a separate pool of buffers that moves between the free list and the sources' queues.
 * All of this lives in one state object, which init fills and shutdown resets, and most calls do
 * nothing while it is not initialised.
 */
#include "media/sound/SoundSystem.h"

#include "core/FileUtils.h"
#include "media/sound/SampleSource.h"
#include "media/sound/SoundOutput.h"
#include "media/sound/SoundSystemState.h"
#include "tnl/tnlLog.h"

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vyn
{

namespace
{

SoundSystemState gSound;
// Outlive a shutdown: the installed source stays installed.
OpenAlSampleSource gOpenAlSampleSource;
SampleSource *gSampleSource = &gOpenAlSampleSource;
DefaultSoundOutput gDefaultSoundOutput;
SoundOutput *gSoundOutput = &gDefaultSoundOutput;

// Tells the fixed effect buffers from the pooled voice buffers, since a source may hand back
// either kind.
bool isEffectBuffer(ALuint buffer)
{
    return std::find(std::begin(gSound.effectBuffers), std::end(gSound.effectBuffers), buffer) !=
           std::end(gSound.effectBuffers);
}

// Unqueues the source's processed buffers and returns the voice buffers
// among them to the free list.
void recycleVoiceBuffers(ALuint source)
{
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    // Clears any older error, so that the check in the loop sees only the result of the unqueue.
    alGetError();
    for (ALint i = 0; i < processed; i++)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) break;
        // An effect buffer must not enter the free list: voice samples would overwrite its sound,
        // and shutdown would delete it twice.
        if (!isEffectBuffer(buffer)) gSound.freeVoiceBuffers.push_back(buffer);
    }
}

bool isSourceBusy(ALuint source)
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// Sorting needs a total order: a NaN priority (from a NaN position) ranks last.
F32 computePriority(const SoundEffect &effect, const Point &listener)
{
    // 1 is the highest priority there is. A positional effect reaches it only at the listener,
    // falls to 0 at PriorityRange and to -1 at twice that distance, so relative effects are the
    // last to lose their sources.
    if (effect.getProfile()->isRelative) return 1;
    const F32 dx = effect.getPosition().x - listener.x;
    const F32 dy = effect.getPosition().y - listener.y;
    const F32 priority = (PriorityRange - std::sqrt(dx * dx + dy * dy)) / PriorityRange;
    return std::isnan(priority) ? -std::numeric_limits<F32>::infinity() : priority;
}

// Undoes a start-up that stopped part-way, so that sound is simply off.
void abandonStart()
{
    // The flags record which of the two sets was generated, so only those are deleted. The device
    // goes last because the deletions need its context.
    if (gSound.buffersCreated) alDeleteBuffers(SFXProfileCount, gSound.effectBuffers);
    if (gSound.sourcesCreated) alDeleteSources(NumSoundSources, gSound.sources);
    gSound.buffersCreated = gSound.sourcesCreated = false;
    alureShutdownDevice();
}

// Logs the error line; always false.
bool logStartFailure(const char *line)
{
    TNL::logTyped(TNL::LogError, "%s", line);
    return false;
}

bool createSourcesAndBuffers()
{
    alGetError();
    alGenSources(NumSoundSources, gSound.sources);
    // Set before the early return, because abandonStart reads it to decide what to delete.
    gSound.sourcesCreated = alGetError() == AL_NO_ERROR;
    if (!gSound.sourcesCreated) return logStartFailure("Failed to create OpenAL sources!");

    alGenBuffers(SFXProfileCount, gSound.effectBuffers);
    gSound.buffersCreated = alGetError() == AL_NO_ERROR;
    if (!gSound.buffersCreated) return logStartFailure("Failed to create OpenAL buffers!");

    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    if (alGetError() != AL_NO_ERROR)
        TNL::logTyped(TNL::LogWarning, "Failed to set proper sound gain distance model!  Sounds will be off..");
    return true;
}

bool loadEffectBuffers(const std::string &sfxFolder)
{
    // Each id gets its own buffer even where rows share a file, so an effect's id directly indexes
    // effectBuffers. The first file that fails to load ends the whole start-up.
    for (U32 id = 0; id < SFXProfileCount; id++)
    {
        const std::string path = joinPath(sfxFolder, gSound.profiles[id].fileName);
        if (!alureBufferDataFromFile(path.c_str(), gSound.effectBuffers[id]))
        {
            TNL::logTyped(TNL::LogError, "Failure (1) loading sound file '%s': Game will proceed without sound.",
                          path.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

SoundSystemState &getSoundState()
{
    return gSound;
}

// A value out of range becomes 0 rather than the nearest limit. NaN fails the comparison and
// becomes 0 as well, so OpenAL is given only finite coordinates.
F32 clampSoundCoordinate(F32 value)
{
    return std::fabs(value) < MaxSoundCoordinate ? value : 0;
}

SoundSystem::~SoundSystem() = default;

// ---- Start-up and shutdown ----

void SoundSystem::init(bool modernSet, const std::string &sfxFolder, const std::string &musicFolder,
                       F32 musicVolume)
{
    // A second call changes nothing, so switching between the profile sets takes a shutdown first.
    if (gSound.initialised) return;

    if (!gSoundOutput->open())
    {
        TNL::logTyped(TNL::LogError, "Failed to open OpenAL device: %s", alureGetErrorString());
        return;
    }

    gSound.musicFolder = musicFolder;
    gSound.profiles = getSFXProfiles(modernSet);
    // The profiles must be chosen before this line, since loading reads the file names from them.
    // Loading is skipped when the sources or buffers could not be created.
    if (!createSourcesAndBuffers() || !loadEffectBuffers(sfxFolder))
    {
        abandonStart();
        return;
    }

    initMusic(musicFolder, musicVolume);

    ALuint voiceBuffers[NumVoiceBuffers];
    alGenBuffers(NumVoiceBuffers, voiceBuffers);
    gSound.freeVoiceBuffers.assign(std::begin(voiceBuffers), std::end(voiceBuffers));
    // Set only after everything above has worked, so a failed start leaves the other calls
    // returning early.
    gSound.initialised = true;

    // ALURE aborts the process when it exits with a stream still playing, so
    // every way out closes the device first.
    static bool exitHookInstalled = false;
    // Registered once per process, however often sound is restarted. The hook does nothing if
    // shutdown has already run.
    if (!exitHookInstalled) std::atexit(shutdown);
    exitHookInstalled = true;
}

// The order matters: stopping a source marks its queued buffers as processed so they can be taken
// back, sources go before the buffers they may still hold, and the device closes after all
// deletions.
void SoundSystem::shutdown()
{
    if (!gSound.initialised) return;

    stopRecording();
    shutdownMusic();

    // Every voice buffer goes back to the free list before it is deleted.
    for (ALuint source : gSound.sources)
    {
        alSourceStop(source);
        recycleVoiceBuffers(source);
    }
    // Callers may still hold these effects, so they must not keep an index into sources that are
    // about to be deleted.
    for (const RefPtr<SoundEffect> &effect : gSound.effects)
        effect->mSourceIndex = SoundEffect::NoSource;
    gSound.effects.clear();

    alDeleteSources(NumSoundSources, gSound.sources);
    alDeleteBuffers(SFXProfileCount, gSound.effectBuffers);
    for (ALuint buffer : gSound.freeVoiceBuffers)
        alDeleteBuffers(1, &buffer);
    alureShutdownDevice();
    gSound = SoundSystemState();
}

bool SoundSystem::isInitialised()
{
    return gSound.initialised;
}

// Null restores the default output. The object is not owned and must outlive its use; its open is
// called only by the next init.
void SoundSystem::setSoundOutput(SoundOutput *output)
{
    gSoundOutput = output ? output : &gDefaultSoundOutput;
}

// ---- Effects ----

RefPtr<SoundEffect> SoundSystem::makeEffect(U32 id, const Point &position, const Point &velocity, F32 gain)
{
    // The result is never null. An unknown id gives an effect without a profile, which is not
    // listed and stays silent.
    RefPtr<SoundEffect> effect = new SoundEffect(id, findSFXProfile(gSound.profiles, id), gain, position, velocity);
    if (effect->getProfile()) enqueueEffect(effect);
    return effect;
}

RefPtr<SoundEffect> SoundSystem::playSoundEffect(U32 id, F32 gain)
{
    return makeEffect(id, Point(), Point(), gain);
}

RefPtr<SoundEffect> SoundSystem::playSoundEffect(U32 id, const Point &position)
{
    return makeEffect(id, position, Point(), 1);
}

RefPtr<SoundEffect> SoundSystem::playSoundEffect(U32 id, const Point &position, const Point &velocity, F32 gain)
{
    return makeEffect(id, position, velocity, gain);
}

void SoundSystem::setMovementParams(SoundEffect *effect, const Point &position, const Point &velocity)
{
    if (!gSound.initialised || !effect) return;
    effect->mPosition = position;
    effect->mVelocity = velocity;
    // An effect still waiting needs no more than the stored values, because playOnSource applies
    // them when it starts.
    if (effect->hasSource()) updateMovementParams(effect);
}

void SoundSystem::stopSoundEffect(SoundEffect *effect)
{
    if (!gSound.initialised || !effect) return;
    if (effect->hasSource())
    {
        alSourceStop(gSound.sources[effect->mSourceIndex]);
        effect->mSourceIndex = SoundEffect::NoSource;
    }
    for (S32 i = 0; i < gSound.effects.size(); i++)
        if (gSound.effects[i].getPointer() == effect)
        {
            // The list may hold the last reference, so effect must not be used after this.
            gSound.effects.erase(i);
            break;
        }
}

void SoundSystem::setListenerParams(const Point &position, const Point &velocity)
{
    if (!gSound.initialised) return;
    gSound.listenerPosition.set(clampSoundCoordinate(position.x), clampSoundCoordinate(position.y));
    gSound.listenerVelocity = velocity;
    // Sources lie at height 0, so a positional one is never nearer to the listener than
    // ListenerHeight, even directly below it. Priorities use the flat distance instead.
    alListener3f(AL_POSITION, gSound.listenerPosition.x, gSound.listenerPosition.y, ListenerHeight);
}

// Quietly ignores an effect that is already playing or listed, and any new one once the list holds
// MaxListedEffects.
void SoundSystem::enqueueEffect(const RefPtr<SoundEffect> &effect)
{
    if (!gSound.initialised || effect.isNull() || !effect->getProfile() || effect->hasSource()) return;
    for (const RefPtr<SoundEffect> &listed : gSound.effects)
        if (listed.getPointer() == effect.getPointer()) return;
    if (gSound.effects.size() < MaxListedEffects) gSound.effects.push_back(effect);
}

// Does not keep the list's order. Callers must look at the same index again, as another entry may
// have moved there.
void SoundSystem::removeEffectAt(S32 index)
{
    // The last entry takes the removed one's place.
    gSound.effects[index] = gSound.effects.last();
    gSound.effects.pop_back();
}

// ---- Per frame ----

void SoundSystem::processAudio(U32 elapsedMs, F32 sfxVolume, F32 musicVolume, F32 voiceVolume,
                               S32 musicLocation)
{
    if (!gSound.initialised) return;
    processEffects(sfxVolume, voiceVolume);
    processMusic(elapsedMs, musicVolume, musicLocation);
    alureUpdate();
    gSoundOutput->advance(elapsedMs);
}

// Updates effects only: voice gets volume 0, music is not processed and the output is not
// advanced.
void SoundSystem::processAudio(F32 sfxVolume)
{
    if (!gSound.initialised) return;
    processEffects(sfxVolume, 0);
    alureUpdate();
}

void SoundSystem::processEffects(F32 sfxVolume, F32 voiceVolume)
{
    bool sourceBusy[NumSoundSources];
    for (S32 i = 0; i < NumSoundSources; i++)
    {
        // Recycling comes first, so that buffers played out since the last frame are free for
        // voices starting in this one.
        recycleVoiceBuffers(gSound.sources[i]);
        sourceBusy[i] = isSourceBusy(gSound.sources[i]);
    }

    dropFinishedEffects(sourceBusy);
    // The sort is stable so that equal priorities, such as those of all relative effects, keep
    // their order and do not trade sources from frame to frame.
    if (gSound.effects.size() >= 2)
        std::stable_sort(gSound.effects.begin(), gSound.effects.end(),
                         [](const RefPtr<SoundEffect> &a, const RefPtr<SoundEffect> &b) {
                             return a->mPriority > b->mPriority;
                         });
    releaseEffectsBeyondSources(sourceBusy);
    startListedEffects(sourceBusy, sfxVolume, voiceVolume);
}

// An effect whose source went quiet has finished; the others get their
// priority for this frame.
void SoundSystem::dropFinishedEffects(const bool *sourceBusy)
{
    for (S32 i = 0; i < gSound.effects.size();)
    {
        SoundEffect *effect = gSound.effects[i];
        // Must run before the sources are handed out again, while a quiet source still means that
        // its effect has ended.
        if (effect->hasSource() && !sourceBusy[effect->mSourceIndex])
        {
            effect->mSourceIndex = SoundEffect::NoSource;
            removeEffectAt(i);
            continue;
        }
        effect->mPriority = computePriority(*effect, gSound.listenerPosition);
        i++;
    }
}

// Beyond the best NumSoundSources an effect gives its source up (it plays on
// until the source is reused); a looping one stays listed to start again.
void SoundSystem::releaseEffectsBeyondSources(bool *sourceBusy)
{
    for (S32 i = NumSoundSources; i < gSound.effects.size();)
    {
        SoundEffect *effect = gSound.effects[i];
        if (effect->hasSource())
        {
            // Marks the source as free for startListedEffects in this same frame. A one-shot that
            // ranks too low before it ever got a source is dropped unheard.
            sourceBusy[effect->mSourceIndex] = false;
            effect->mSourceIndex = SoundEffect::NoSource;
        }
        if (effect->getProfile()->isLooping)
            i++;
        else
            removeEffectAt(i);
    }
}

// The last source is taken even when busy: the search never runs past it.
void SoundSystem::startListedEffects(bool *sourceBusy, F32 sfxVolume, F32 voiceVolume)
{
    const S32 count = std::min(S32(NumSoundSources), S32(gSound.effects.size()));
    S32 nextSource = 0;
    for (S32 i = 0; i < count; i++)
    {
        SoundEffect *effect = gSound.effects[i];
        if (effect->hasSource())
        {
            // Volumes may change between frames, so effects already playing get their gain again.
            updateGain(effect, sfxVolume, voiceVolume);
            continue;
        }
        // The search only moves forward, since each source handed out is marked busy. With 0 and 2
        // busy out of five, the first new effect takes 1 and the next takes 3.
        while (nextSource < NumSoundSources - 1 && sourceBusy[nextSource])
            nextSource++;
        effect->mSourceIndex = nextSource;
        sourceBusy[nextSource] = true;
        playOnSource(effect, sfxVolume, voiceVolume);
    }
}

// Expects mSourceIndex to be set. The source is stopped first because OpenAL refuses to change the
// buffer of a playing one, and stopping also releases whatever voice data was queued.
void SoundSystem::playOnSource(SoundEffect *effect, F32 sfxVolume, F32 voiceVolume)
{
    const ALuint source = gSound.sources[effect->mSourceIndex];
    alSourceStop(source);
    recycleVoiceBuffers(source);

    if (effect->isVoice())
    {
        // With no buffer to fill, the source stays stopped, so the next frame treats the effect as
        // finished and drops it.
        if (gSound.freeVoiceBuffers.empty()) return;
        // A source that holds a static buffer refuses queued ones, so it is detached first.
        alSourcei(source, AL_BUFFER, 0);
        if (!queueVoiceSamples(source, *effect->mVoiceData)) return;
    }
    else
        alSourcei(source, AL_BUFFER, ALint(gSound.effectBuffers[effect->mId]));

    const SFXProfile &profile = *effect->getProfile();
    alSourcei(source, AL_LOOPING, profile.isLooping ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, profile.fullGainDistance);
    alSourcef(source, AL_MAX_DISTANCE, profile.zeroGainDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1);
    updateMovementParams(effect);
    updateGain(effect, sfxVolume, voiceVolume);
    alSourcePlay(source);
}

// Fills the first free voice buffer and queues it on the source. A buffer
// the source refuses goes back to the free list rather than being lost.
bool SoundSystem::queueVoiceSamples(U32 source, const ByteBuffer &samples)
{
    if (gSound.freeVoiceBuffers.empty()) return false;
    const ALuint buffer = gSound.freeVoiceBuffers.front();
    gSound.freeVoiceBuffers.pop_front();

    alGetError();
    // Clearing the lowest bit drops an odd trailing byte: 321 bytes become 320, which is 160
    // samples.
    const ALsizei bytes = ALsizei(samples.getBufferSize() & ~1u); // whole 16-bit samples
    alBufferData(buffer, AL_FORMAT_MONO16, samples.getBuffer(), bytes, VoiceSampleRate);
    alSourceQueueBuffers(source, 1, &buffer);
    // OpenAL keeps the first error until it is read, so one check covers both the fill and the
    // queueing. The samples were copied, so the caller's buffer is no longer needed.
    if (alGetError() == AL_NO_ERROR) return true;
    gSound.freeVoiceBuffers.push_back(buffer);
    return false;
}

void SoundSystem::updateMovementParams(SoundEffect *effect)
{
    const ALuint source = gSound.sources[effect->mSourceIndex];
    if (effect->getProfile()->isRelative)
    {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        // With AL_SOURCE_RELATIVE set, the origin is the listener itself, so distance does not
        // weaken the sound.
        alSource3f(source, AL_POSITION, 0, 0, 0);
        return;
    }
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, clampSoundCoordinate(effect->mPosition.x),
               clampSoundCoordinate(effect->mPosition.y), 0);
}

void SoundSystem::updateGain(SoundEffect *effect, F32 sfxVolume, F32 voiceVolume)
{
    // Voice follows the voice volume alone and ignores both the row's scale and the effect's gain.
    // For other ids the three factors multiply: 0.45 at gain 1 and volume 0.5 gives 0.225.
    const F32 gain =
        effect->mId == SFXVoice ? voiceVolume : effect->getProfile()->gainScale * effect->mGain * sfxVolume;
    alSourcef(gSound.sources[effect->mSourceIndex], AL_GAIN, gain);
}

// ---- Voice ----

void SoundSystem::appendVoiceBuffer(SoundEffect *effect, const RefPtr<ByteBuffer> &samples)
{
    if (!gSound.initialised || !effect || !effect->getProfile() || samples.isNull() ||
        samples->getBufferSize() == 0)
        return;

    effect->mVoiceData = samples;
    // Without a source the samples are only kept; playOnSource queues them once the effect gets
    // one.
    if (!effect->hasSource())
    {
        enqueueEffect(effect);
        return;
    }

    const ALuint source = gSound.sources[effect->mSourceIndex];
    if (!queueVoiceSamples(source, *samples)) return;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    // A source that has run dry stops and does not resume when a buffer is added. Restarting it
    // here also keeps the next frame from dropping the effect as finished.
    if (state == AL_STOPPED || state == AL_INITIAL) alSourcePlay(source);
}

RefPtr<SoundEffect> SoundSystem::playVoiceBuffer(const RefPtr<ByteBuffer> &samples, F32 gain)
{
    RefPtr<SoundEffect> effect = new SoundEffect(SFXVoice, &gSound.profiles[SFXVoice], gain, Point(), Point());
    effect->mVoiceData = samples;
    enqueueEffect(effect);
    return effect;
}

bool SoundSystem::startRecording()
{
    if (!gSound.initialised) return false;
    if (gSound.recording) return true;
    // A failed open leaves the flag false, so a later call can try again.
    gSound.recording = gSampleSource->open(VoiceSampleRate, CaptureBufferSamples);
    return gSound.recording;
}

void SoundSystem::captureSamples(const RefPtr<ByteBuffer> &buffer)
{
    if (!gSound.recording || buffer.isNull()) return;
    // Asked once, so the growth of the buffer and the read agree: 100 samples add 200 bytes after
    // what it already holds.
    const U32 count = gSampleSource->getAvailableSamples();
    if (count == 0) return;
    const U32 oldSize = buffer->getBufferSize();
    if (!buffer->resize(oldSize + count * sizeof(S16))) return;
    // getBuffer is called after the resize, which may have moved the data.
    gSampleSource->readSamples(buffer->getBuffer() + oldSize, count);
}

void SoundSystem::stopRecording()
{
    if (!gSound.recording) return;
    gSampleSource->close();
    gSound.recording = false;
}

// Null restores the OpenAL source. Change it only while not recording, since stopRecording closes
// whichever source is installed at that moment.
void SoundSystem::setSampleSource(SampleSource *source)
{
    gSampleSource = source ? source : &gOpenAlSampleSource;
}

// ---- Read-only views ----

S32 SoundSystem::getListedEffectCount()
{
    // Includes effects still waiting for a source.
    return gSound.effects.size();
}

// Can exceed the number of listed effects, because a source given up by its effect sounds on until
// it is reused.
S32 SoundSystem::countPlayingSources()
{
    if (!gSound.initialised) return 0;
    return S32(std::count_if(std::begin(gSound.sources), std::end(gSound.sources), isSourceBusy));
}

bool SoundSystem::isRecording()
{
    return gSound.recording;
}

} // namespace Vyn
