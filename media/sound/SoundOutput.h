// Where the mix goes: the default playback device, which mixes in real time
// on its own, or a stand-in that a test or a tool installs in the sound
// system (a device that mixes only the frame time it is given). Main thread
// only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::U32;

class SoundOutput
{
  public:
    virtual ~SoundOutput() = default;

    // Opens a device and makes a context on it current; false when none
    // opens. The sound system closes it through ALURE, which ends the
    // current context and its device.
    virtual bool open() = 0;
    // Called once a frame, after the frame's changes, with its length.
    virtual void advance(U32 elapsedMs) {}
};

// The default OpenAL device through ALURE.
class DefaultSoundOutput : public SoundOutput
{
  public:
    bool open() override;
};

} // namespace Vyn
