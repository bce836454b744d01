// OpenAL Soft's loopback device in place of the speakers: it mixes exactly
// the frame time the sound system is given, so what the mix holds is a
// function of the frames run, never of the machine's speed. While one
// lives it is the sound system's output, and the process's default devices
// are the null back end, which reaches no sound card and has no capture.
#pragma once

#include "WaveOutput.h"
#include "media/sound/SoundOutput.h"

namespace Vyn
{

class LoopbackOutput : public SoundOutput
{
  public:
    static constexpr int SampleRate = 44100;

    LoopbackOutput();
    ~LoopbackOutput() override;
    LoopbackOutput(const LoopbackOutput &) = delete;
    LoopbackOutput &operator=(const LoopbackOutput &) = delete;

    // A new device starts a new mix.
    bool open() override;
    void advance(U32 elapsedMs) override;

    // The mix since the device opened; it stays once the device has closed.
    const WaveData &mix() const { return mMix; }
    double seconds() const { return mMix.seconds(); }

  private:
    void *mDevice = nullptr; // ALCdevice, kept out of this header
    U32 mMixedMs = 0;
    WaveData mMix;
};

} // namespace Vyn
