// Where recorded voice samples come from: the default capture device, or a
// stand-in that a test or a tool installs in the sound system. Samples are
// 16-bit signed mono in machine order. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::U32;

class SampleSource
{
  public:
    virtual ~SampleSource() = default;

    // Opens the device with a ring buffer of bufferSamples and starts
    // capturing; false when no device opens or the device reports an error.
    virtual bool open(U32 sampleRate, U32 bufferSamples) = 0;
    // Samples captured and not yet read.
    virtual U32 getAvailableSamples() = 0;
    // Copies count samples (at most the available ones) to samples, which
    // need not be aligned.
    virtual void readSamples(void *samples, U32 count) = 0;
    // Stops capturing and closes the device; nothing when it is not open.
    virtual void close() = 0;
};

// The default OpenAL capture device.
class OpenAlSampleSource : public SampleSource
{
  public:
    ~OpenAlSampleSource() override;

    bool open(U32 sampleRate, U32 bufferSamples) override;
    U32 getAvailableSamples() override;
    void readSamples(void *samples, U32 count) override;
    void close() override;

  private:
    void *mDevice = nullptr; // ALCdevice, kept out of this header
};

} // namespace Vyn
