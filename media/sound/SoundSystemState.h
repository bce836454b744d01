// The sound system's process-wide state, shared by its effect and music
// halves; shutdown puts it back to these initial values. Private to this
// library. Main thread only.
#pragma once

#include "core/Point.h"
#include "core/Timer.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundEffect.h"
#include "media/sound/SoundSystem.h"
#include "tnl/tnlVector.h"

#include <AL/al.h>
#include <AL/alure.h>

#include <deque>
#include <string>
#include <vector>

namespace Vyn
{

struct SoundSystemState
{
    bool initialised = false;
    const SFXProfile *profiles = getSFXProfiles(true);

    ALuint sources[NumSoundSources] = {};
    ALuint effectBuffers[SFXProfileCount] = {};
    bool sourcesCreated = false;
    bool buffersCreated = false;
    std::deque<ALuint> freeVoiceBuffers; // taken from the front
    TNL::Vector<RefPtr<SoundEffect>> effects;
    Point listenerPosition;
    Point listenerVelocity;

    // Music.
    std::string musicFolder;
    std::vector<std::string> playlist;
    S32 trackIndex = 0;
    bool menuMusic = false;
    bool gameMusic = false;
    bool creditsMusic = false;
    bool musicSourceCreated = false;
    ALuint musicSource = 0;
    alureStream *musicStream = nullptr;
    F32 musicVolume = 0;
    S32 musicState = MusicStateNone;
    S32 musicRequest = MusicRequestNone;
    S32 musicLocation = MusicLocationNone;
    S32 previousMusicLocation = MusicLocationNone;
    Timer fadeTimer;

    bool recording = false; // the sample source is open

    bool anyMusic() const { return menuMusic || gameMusic || creditsMusic; }
};

SoundSystemState &getSoundState();

// 0 for a coordinate of magnitude MaxSoundCoordinate or more, and for NaN.
F32 clampSoundCoordinate(F32 value);

} // namespace Vyn
