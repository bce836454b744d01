// The process's sound: effects on 16 shared OpenAL sources chosen by
// priority every frame, music streamed by location with fades and a
// playlist, incoming voice played back to back on a voice effect, and
// microphone capture for outgoing voice. Built on OpenAL and ALURE; no
// window is needed, so a dedicated server uses it too (for its join and
// leave alerts).
//
// A static facility: all state is process-wide. init runs once at program
// start; until it has succeeded every other operation does nothing (and
// playSoundEffect still returns an effect object). After any start-up
// failure sound stays off for the run; failures are logged, never thrown.
// processAudio is called once per frame; ALURE's end-of-stream callback runs
// inside it. Main thread only: there are no locks and no threads.
#pragma once

#include "core/Point.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundEffect.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

using TNL::S32;

class SampleSource;
class SoundOutput;

constexpr S32 NumSoundSources = 16;      // effects audible at once
constexpr S32 MaxListedEffects = 100;    // playing or waiting
constexpr S32 NumVoiceBuffers = 32;      // incoming voice packets in flight
constexpr F32 ListenerHeight = -250;     // the listener's z above the level plane
constexpr F32 MaxSoundCoordinate = 1e20f; // larger (or NaN) coordinates become 0
constexpr F32 PriorityRange = 500;       // level units: priority 0 at this distance
constexpr U32 VoiceSampleRate = 8000;    // Hz, 16-bit mono
constexpr U32 CaptureBufferSamples = 2048;
constexpr S32 MusicChunkBytes = 250000;
constexpr S32 MusicStreamBuffers = 3;
constexpr U32 MusicFadeInMs = 1000;
constexpr U32 MusicFadeOutMs = 500;

inline constexpr const char *MenuMusicFile = "menu.ogg";
inline constexpr const char *CreditsMusicFile = "credits.ogg";

enum MusicLocation : S32
{
    MusicLocationNone = 0, // before the first update
    MusicLocationMenus = 1,
    MusicLocationGame = 2,
    MusicLocationCredits = 3,
    MusicLocationEditor = 4, // silence
};

enum MusicState : S32
{
    MusicStateNone = 0,
    MusicFadingIn = 1,
    MusicFadingOut = 2,
    MusicPlaying = 3,
    MusicStopped = 4,
    MusicPaused = 5,
    MusicStarting = 6,
    MusicStopping = 7,
    MusicPausing = 8,
    MusicResuming = 9,
};

enum MusicRequest : S32
{
    MusicRequestNone = 0,
    MusicRequestStop = 1,
    MusicRequestPlay = 2,
    MusicRequestPause = 3,
    MusicRequestPlayFadeIn = 4,
    MusicRequestFadeOut = 5,
};

class SoundSystem
{
  public:
    virtual ~SoundSystem();

    // ---- Start-up and shutdown ----
    // Opens the output's device, loads the effects of the chosen set from
    // sfxFolder and lists the music in musicFolder. Nothing when already
    // initialised.
    static void init(bool modernSet, const std::string &sfxFolder, const std::string &musicFolder,
                     F32 musicVolume);
    // Releases every source, buffer and stream and closes the device; init
    // may run again afterwards.
    static void shutdown();
    static bool isInitialised();
    // The output init opens; null restores the default device. Not owned;
    // replace it only while sound is off.
    static void setSoundOutput(SoundOutput *output);

    // ---- Effects ----
    // Each returns the new effect, queued unless sound is off, the id is
    // outside the table or the effect list is full.
    static RefPtr<SoundEffect> playSoundEffect(U32 id, F32 gain); // at the origin
    static RefPtr<SoundEffect> playSoundEffect(U32 id, const Point &position);
    static RefPtr<SoundEffect> playSoundEffect(U32 id, const Point &position, const Point &velocity, F32 gain);
    // Moves the effect; its source, if any, follows at once.
    static void setMovementParams(SoundEffect *effect, const Point &position, const Point &velocity);
    // Silences the effect and takes it off the effect list.
    static void stopSoundEffect(SoundEffect *effect);
    static void setListenerParams(const Point &position, const Point &velocity);
    // Lists an effect that holds no source; nothing when it is listed already
    // or MaxListedEffects are.
    static void enqueueEffect(const RefPtr<SoundEffect> &effect);

    // ---- Voice ----
    // Plays decoded voice samples on the player's voice effect, behind the
    // packet it is playing; dropped while all voice buffers are in use.
    static void appendVoiceBuffer(SoundEffect *effect, const RefPtr<ByteBuffer> &samples);
    // A new voice effect holding the samples, queued.
    static RefPtr<SoundEffect> playVoiceBuffer(const RefPtr<ByteBuffer> &samples, F32 gain);
    // Opens the sample source at VoiceSampleRate; false without a device.
    static bool startRecording();
    // Appends every waiting sample to the buffer (which must own its memory).
    static void captureSamples(const RefPtr<ByteBuffer> &buffer);
    static void stopRecording();
    // The source startRecording opens; null restores the OpenAL capture
    // device. Not owned; replace it only while not recording.
    static void setSampleSource(SampleSource *source);

    // ---- Music ----
    static void playMusic();
    static void stopMusic();
    static void pauseMusic();
    static void resumeMusic();
    static void playMusicFadeIn();
    static void fadeOutMusic();
    // Game music only: the track after / before the current one, through a
    // fade-out.
    static void playNextTrack();
    static void playPrevTrack();
    static bool isMusicPlaying();
    static bool hasMusic();

    // ---- Per frame ----
    // The client's update: effects, music at the location, then streaming.
    static void processAudio(U32 elapsedMs, F32 sfxVolume, F32 musicVolume, F32 voiceVolume, S32 musicLocation);
    // A dedicated server's update: effects (no voice), then streaming.
    static void processAudio(F32 sfxVolume);

    // ---- Read-only views, for diagnostics and tests ----
    static S32 getListedEffectCount();
    static S32 countPlayingSources(); // sources playing or paused
    static S32 getMusicState();
    static S32 getMusicRequest();
    // Index into getPlaylist() of the current game track.
    static S32 getCurrentTrackIndex();
    static const std::vector<std::string> &getPlaylist();
    static bool isRecording();

  private:
    static RefPtr<SoundEffect> makeEffect(U32 id, const Point &position, const Point &velocity, F32 gain);
    static void processEffects(F32 sfxVolume, F32 voiceVolume);
    static void dropFinishedEffects(const bool *sourceBusy);
    static void releaseEffectsBeyondSources(bool *sourceBusy);
    static void startListedEffects(bool *sourceBusy, F32 sfxVolume, F32 voiceVolume);
    static void playOnSource(SoundEffect *effect, F32 sfxVolume, F32 voiceVolume);
    static bool queueVoiceSamples(U32 source, const ByteBuffer &samples);
    static void updateMovementParams(SoundEffect *effect);
    static void updateGain(SoundEffect *effect, F32 sfxVolume, F32 voiceVolume);
    static void removeEffectAt(S32 index);

    static void initMusic(const std::string &musicFolder, F32 musicVolume);
    static void processMusic(U32 elapsedMs, F32 musicVolume, S32 location);
    static void applyMusicRequest();
    static void runMusicState();
    static void startMusic();
    static void musicStreamEnded(void *userData, unsigned int source);
    static void shutdownMusic();
    static void setMusicRequest(S32 request);
};

} // namespace Vyn
