/*
 * Mixes sound into memory instead of a speaker. Opening makes a stereo float context on the
 * loopback device current and clears the mix; each advance then asks that device for the frames
 * the elapsed time calls for and appends their mono average. The format requested when opening is
 * the one advance relies on to size and read its buffer, so the two must change together.
 */
#include "LoopbackOutput.h"

#include "media/sound/SoundSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>

namespace Vyn
{

namespace
{
constexpr int Channels = 2;
}

LoopbackOutput::LoopbackOutput()
{
    // Read once, at OpenAL's first call.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    SoundSystem::setSoundOutput(this);
}

LoopbackOutput::~LoopbackOutput()
{
    SoundSystem::setSoundOutput(nullptr);
}

bool LoopbackOutput::open()
{
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice *device = openLoopback ? openLoopback(nullptr) : nullptr;
    if (!device) return false;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, SampleRate, 0};
    ALCcontext *context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context))
    {
        // The context goes before its device, because a device that still holds one cannot be
        // closed.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    mDevice = device;
    mMixedMs = 0;
    mMix = WaveData();
    mMix.sampleRate = SampleRate;
    mMix.channels = Channels;
    return true;
}

void LoopbackOutput::advance(U32 elapsedMs)
{
    // The sound system runs frames only while its device is open.
    ALCdevice *device = static_cast<ALCdevice *>(mDevice);
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    if (!render) return;
    mMixedMs += elapsedMs;
    // Whole samples up to the time mixed so far: no drift from rounding.
    const size_t due = size_t(TNL::U64(mMixedMs) * SampleRate / 1000);
    // After 15 ms due is 661, cut from 661.5; another 15 ms makes it 1323, so the lost half sample
    // returns.
    if (due <= mMix.mono.size()) return;
    std::vector<float> frames((due - mMix.mono.size()) * Channels);
    render(device, frames.data(), ALCsizei(frames.size() / Channels));
    for (size_t i = 0; i < frames.size(); i += Channels)
        mMix.mono.push_back((frames[i] + frames[i + 1]) / Channels);
}

} // namespace Vyn
