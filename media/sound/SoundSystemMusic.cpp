// The music half of the sound system: the playlist, the requests and the
// state machine that streams one file at a time on the music source.
#include "core/FileUtils.h"
#include "media/sound/SoundSystem.h"
#include "media/sound/SoundSystemState.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <iterator>

namespace Vyn
{

namespace
{

// The call in initMusic takes the count from std::size, so an entry can be added or dropped here
// alone.
const std::string MusicExtensions[] = {".669", ".ABC", ".AMF", ".AMS", ".DBM", ".DMF", ".DSM", ".FAR", ".IT",
                                       ".MDL", ".Med", ".MID", ".MOD", ".MT2", ".MTM", ".OKT", ".OGG", ".PAT",
                                       ".PSM", ".PTM", ".S3M", ".STM", ".Ult", ".UMX", ".Wav", ".XM"};
constexpr S32 LoopForever = -1;
constexpr S32 PlayOnce = 0;

// Takes the name off the list (the last entry fills its place); true when
// it was there.
bool takeFromList(TNL::Vector<std::string> &names, const char *name)
{
    // The match is exact, including case. Filling the gap changes the order: {a, menu.ogg, b, c}
    // becomes {a, c, b}, and initMusic copies that order into the playlist.
    for (S32 i = 0; i < names.size(); i++)
        if (names[i] == name)
        {
            names[i] = names.last();
            names.pop_back();
            return true;
        }
    return false;
}

bool differInFirstDecimal(F32 a, F32 b)
{
    // Truncates to tenths, so 0.71 and 0.79 both give 7 and count as equal, while 0.79 and 0.80
    // differ.
    return S32(a * 10) != S32(b * 10);
}

// The file for the location, or "" when it has none.
std::string chooseMusicFile(const SoundSystemState &sound)
{
    switch (sound.musicLocation)
    {
        case MusicLocationMenus:
            return sound.menuMusic ? MenuMusicFile : "";
        case MusicLocationGame:
            // The index is in range because gameMusic implies a playlist with entries, and both
            // places that change trackIndex wrap it by the playlist's size.
            return sound.gameMusic ? sound.playlist[size_t(sound.trackIndex)] : "";
        case MusicLocationCredits:
            return sound.creditsMusic ? CreditsMusicFile : "";
        // Startup and the editor have no file; startMusic answers the empty name by going to
        // MusicStopped.
        default:
            return "";
    }
}

} // namespace

void SoundSystem::initMusic(const std::string &musicFolder, F32 musicVolume)
{
    SoundSystemState &sound = getSoundState();
    TNL::Vector<std::string> names;
    if (!getFilesFromFolder(musicFolder, names, MusicExtensions, S32(std::size(MusicExtensions))))
    {
        TNL::logTyped(TNL::LogWarning,
                      "Could not read music files from folder \"%s\".  Game will proceed without music",
                      musicFolder.c_str());
        // All three music flags are still false here, so processMusic returns early and never
        // touches a music source that was not created.
        return;
    }
    if (names.empty())
    {
        TNL::logTyped(TNL::LogWarning, "No music files found in folder \"%s\".  Game will proceed without music",
                      musicFolder.c_str());
        return;
    }

    // The menu and credits files come off the list before the playlist is copied from it, so
    // neither turns up among the game tracks.
    sound.menuMusic = takeFromList(names, MenuMusicFile);
    sound.creditsMusic = takeFromList(names, CreditsMusicFile);
    sound.playlist.assign(names.begin(), names.end());
    sound.gameMusic = !sound.playlist.empty();
    if (!sound.anyMusic()) return;

    sound.musicVolume = musicVolume;
    sound.fadeTimer.reset(0, 0);
    alGenSources(1, &sound.musicSource);
    sound.musicSourceCreated = true;
    sound.musicState = MusicStateNone;
    // With no location yet, processMusic does not take its first location for a change, and the
    // Play request set below survives to start the music.
    sound.musicLocation = sound.previousMusicLocation = MusicLocationNone;
    alSourcef(sound.musicSource, AL_GAIN, musicVolume);
    // The position is taken relative to the listener, so neither the listener's movement nor its
    // height above the level changes how loud the music is.
    alSourcei(sound.musicSource, AL_SOURCE_RELATIVE, AL_TRUE);
    sound.musicRequest = MusicRequestPlay;
}

void SoundSystem::shutdownMusic()
{
    SoundSystemState &sound = getSoundState();
    if (!sound.musicSourceCreated) return;
    // AL_FALSE keeps musicStreamEnded from running, so no new Play is queued during shutdown. The
    // stream is therefore destroyed here, after the source has let go of it and before the source
    // itself is deleted.
    alureStopSource(sound.musicSource, AL_FALSE);
    if (sound.musicStream) alureDestroyStream(sound.musicStream, 0, nullptr);
    sound.musicStream = nullptr;
    alDeleteSources(1, &sound.musicSource);
    sound.musicSourceCreated = false;
}

// ---- Requests ----

void SoundSystem::setMusicRequest(S32 request)
{
    // There is a single slot: of several requests made between two updates the last one wins, and
    // a change of location in processMusic overrides that one too.
    if (getSoundState().initialised) getSoundState().musicRequest = request;
}

void SoundSystem::playMusic()
{
    setMusicRequest(MusicRequestPlay);
}

void SoundSystem::stopMusic()
{
    setMusicRequest(MusicRequestStop);
}

void SoundSystem::pauseMusic()
{
    setMusicRequest(MusicRequestPause);
}

void SoundSystem::resumeMusic()
{
    // The same request as playMusic; applyMusicRequest resumes instead of starting when the state
    // is MusicPaused.
    setMusicRequest(MusicRequestPlay);
}

void SoundSystem::playMusicFadeIn()
{
    setMusicRequest(MusicRequestPlayFadeIn);
}

void SoundSystem::fadeOutMusic()
{
    setMusicRequest(MusicRequestFadeOut);
}

// The end of the faded-out stream steps the playlist on by one.
void SoundSystem::playNextTrack()
{
    if (getSoundState().gameMusic) setMusicRequest(MusicRequestFadeOut);
}

// Two back here and one on at the end of the stream: the previous track.
void SoundSystem::playPrevTrack()
{
    SoundSystemState &sound = getSoundState();
    if (!sound.initialised || !sound.gameMusic) return;
    const S32 count = S32(sound.playlist.size());
    // The remainder of a negative number is negative in C++, hence the added count. With 5 tracks
    // and index 0: -2 % 5 is -2, plus 5 is 3, and the end of the stream steps it to 4, the last
    // track.
    sound.trackIndex = ((sound.trackIndex - 2) % count + count) % count;
    setMusicRequest(MusicRequestFadeOut);
}

bool SoundSystem::isMusicPlaying()
{
    const S32 state = getSoundState().musicState;
    return state == MusicPlaying || state == MusicFadingIn;
}

bool SoundSystem::hasMusic()
{
    return getSoundState().anyMusic();
}

// ---- Per frame ----

void SoundSystem::processMusic(U32 elapsedMs, F32 musicVolume, S32 location)
{
    SoundSystemState &sound = getSoundState();
    if (!sound.anyMusic()) return;

    // The comparison is with the last volume applied, not last frame's, so a slow slide still
    // registers once it crosses a tenth. During a fade, runMusicState replaces this gain later in
    // the same call.
    if (differInFirstDecimal(musicVolume, sound.musicVolume))
    {
        sound.musicVolume = musicVolume;
        alSourcef(sound.musicSource, AL_GAIN, musicVolume);
    }
    // Advanced before requests are applied, so a fade that begins in this call starts with its
    // full duration.
    sound.fadeTimer.update(elapsedMs);

    sound.previousMusicLocation = sound.musicLocation;
    sound.musicLocation = location;
    // A stopped source has nothing to fade and can start at once. Otherwise the old music fades
    // out first, and the end of its stream queues the Play that picks the new location's file.
    if (sound.musicLocation != sound.previousMusicLocation && sound.previousMusicLocation != MusicLocationNone)
        sound.musicRequest = sound.musicState == MusicStopped ? MusicRequestPlay : MusicRequestFadeOut;

    // The editor is silent: its request waits for another location.
    if (location == MusicLocationEditor && sound.musicState == MusicStopped) return;

    // Applying comes before running, so a request takes effect in the same call: Play becomes
    // MusicStarting, and startMusic runs straight away.
    applyMusicRequest();
    runMusicState();
}

void SoundSystem::applyMusicRequest()
{
    SoundSystemState &sound = getSoundState();
    S32 &state = sound.musicState;
    const bool sounding = state == MusicPlaying || state == MusicFadingIn;
    switch (sound.musicRequest)
    {
        case MusicRequestStop:
            state = MusicStopping;
            break;
        case MusicRequestPlay:
            state = state == MusicPaused ? MusicResuming : MusicStarting;
            break;
        case MusicRequestPause:
            // A pause that arrives during a fade-out or while stopped is dropped, not kept for
            // later.
            if (sounding) state = MusicPausing;
            break;
        case MusicRequestPlayFadeIn:
            if (!sounding)
            {
                state = MusicStarting;
                // The running timer is what tells startMusic to enter MusicFadingIn instead of
                // MusicPlaying.
                sound.fadeTimer.reset(MusicFadeInMs);
            }
            break;
        case MusicRequestFadeOut:
            if (state != MusicStopped)
            {
                state = MusicFadingOut;
                sound.fadeTimer.reset(MusicFadeOutMs);
            }
            break;
        default:
            break;
    }
    // Cleared before runMusicState, not after it: stopping a stream there queues a new Play
    // through musicStreamEnded, which a later clear would lose.
    sound.musicRequest = MusicRequestNone;
}

void SoundSystem::runMusicState()
{
    SoundSystemState &sound = getSoundState();
    const U32 remaining = sound.fadeTimer.getCurrent();
    switch (sound.musicState)
    {
        case MusicFadingIn:
            // At volume 0.8 with 250 ms left the gain is 0.8 * 750 / 1000 = 0.6. The unsigned
            // subtraction relies on the timer never holding more than MusicFadeInMs.
            if (remaining > 0)
                alSourcef(sound.musicSource, AL_GAIN, sound.musicVolume * F32(MusicFadeInMs - remaining) / MusicFadeInMs);
            else
            {
                alSourcef(sound.musicSource, AL_GAIN, sound.musicVolume);
                sound.musicState = MusicPlaying;
            }
            break;
        case MusicFadingOut:
            // At volume 0.8 with 125 ms left the gain is 0.8 * 125 / 500 = 0.2. Once the time is
            // up, the stream itself is stopped on the next call.
            if (remaining > 0)
                alSourcef(sound.musicSource, AL_GAIN, sound.musicVolume * F32(remaining) / MusicFadeOutMs);
            else
                sound.musicState = MusicStopping;
            break;
        case MusicStarting:
            startMusic();
            break;
        case MusicStopping:
            // AL_TRUE runs musicStreamEnded inside this call. It destroys the stream and queues
            // the Play that a later processMusic turns into the current location's music.
            alureStopSource(sound.musicSource, AL_TRUE);
            sound.musicState = MusicStopped;
            break;
        case MusicPausing:
            alurePauseSource(sound.musicSource);
            sound.musicState = MusicPaused;
            break;
        case MusicResuming:
            alureResumeSource(sound.musicSource);
            // The pause may have cut a fade-in short; the fade is not continued, and the music
            // returns at full volume.
            alSourcef(sound.musicSource, AL_GAIN, sound.musicVolume);
            sound.musicState = MusicPlaying;
            break;
        default:
            break;
    }
}

void SoundSystem::startMusic()
{
    SoundSystemState &sound = getSoundState();
    const std::string file = chooseMusicFile(sound);
    if (file.empty())
    {
        TNL::logTyped(TNL::LogError, "Music is invalid for this location");
        // The request has already been cleared, so a failed start is logged once and not retried
        // every frame. The two failures below rely on the same.
        sound.musicState = MusicStopped;
        return;
    }

    const std::string path = joinPath(sound.musicFolder, file);
    // Three chunks of 250000 bytes are queued at a time, which for 16-bit stereo at 44100 Hz is
    // about 4 seconds of sound between refills.
    sound.musicStream = alureCreateStreamFromFile(path.c_str(), MusicChunkBytes, 0, nullptr);
    if (!sound.musicStream)
    {
        TNL::logTyped(TNL::LogError, "Failed to create music stream for: %s", path.c_str());
        sound.musicState = MusicStopped;
        return;
    }

    // Menu music loops inside ALURE. Credits music plays once and begins again through the Play
    // that musicStreamEnded queues.
    const S32 loops = sound.musicLocation == MusicLocationMenus ? LoopForever : PlayOnce;
    if (!alurePlaySourceStream(sound.musicSource, sound.musicStream, MusicStreamBuffers, loops,
                               &SoundSystem::musicStreamEnded, nullptr))
    {
        TNL::logTyped(TNL::LogError, "Failed to play music file: %s", file.c_str());
        alureDestroyStream(sound.musicStream, 0, nullptr);
        // A null pointer means there is no stream to destroy; musicStreamEnded and shutdownMusic
        // both test it.
        sound.musicStream = nullptr;
        sound.musicState = MusicStopped;
        return;
    }

    if (sound.fadeTimer.getCurrent() > 0)
        sound.musicState = MusicFadingIn;
    else
    {
        alSourcef(sound.musicSource, AL_GAIN, sound.musicVolume);
        sound.musicState = MusicPlaying;
    }
}

// ALURE calls this from alureUpdate or alureStopSource when a stream ends or
// is stopped. A game track that ends gives way to the next one.
void SoundSystem::musicStreamEnded(void *userData, unsigned int source)
{
    SoundSystemState &sound = getSoundState();
    if (sound.musicStream) alureDestroyStream(sound.musicStream, 0, nullptr);
    sound.musicStream = nullptr;
    sound.musicState = MusicStopped;
    // Only queued here; the new stream is created by a later processMusic, outside ALURE's
    // callback.
    sound.musicRequest = MusicRequestPlay;
    if (sound.musicLocation == MusicLocationGame && !sound.playlist.empty())
        sound.trackIndex = (sound.trackIndex + 1) % S32(sound.playlist.size());
}

// ---- Read-only views ----

S32 SoundSystem::getMusicState()
{
    return getSoundState().musicState;
}

S32 SoundSystem::getMusicRequest()
{
    return getSoundState().musicRequest;
}

S32 SoundSystem::getCurrentTrackIndex()
{
    return getSoundState().trackIndex;
}

const std::vector<std::string> &SoundSystem::getPlaylist()
{
    return getSoundState().playlist;
}

} // namespace Vyn
