/*
 * Records 16-bit mono sound from the default OpenAL capture device. A non-null mDevice means that
 * capture is running; open sets it only on full success, and the other methods do nothing without
 * it.
 */
#include "media/sound/SampleSource.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace Vyn
{

namespace
{

ALCdevice *asDevice(void *device)
{
    return static_cast<ALCdevice *>(device);
}

} // namespace

OpenAlSampleSource::~OpenAlSampleSource()
{
    close();
}

bool OpenAlSampleSource::open(U32 sampleRate, U32 bufferSamples)
{
    // Reopening drops the earlier device first, so it is not leaked.
    close();
    ALCdevice *device = alcCaptureOpenDevice(nullptr, sampleRate, AL_FORMAT_MONO16, ALCsizei(bufferSamples));
    if (!device) return false;

    alcCaptureStart(device);
    // alcCaptureStart returns nothing, so a failed start shows only in the device's error.
    if (alcGetError(device) != ALC_NO_ERROR)
    {
        alcCaptureCloseDevice(device);
        return false;
    }
    mDevice = device;
    return true;
}

U32 OpenAlSampleSource::getAvailableSamples()
{
    if (!mDevice) return 0;
    ALCint count = 0;
    alcGetIntegerv(asDevice(mDevice), ALC_CAPTURE_SAMPLES, 1, &count);
    return count > 0 ? U32(count) : 0;
}

void OpenAlSampleSource::readSamples(void *samples, U32 count)
{
    if (mDevice && count > 0) alcCaptureSamples(asDevice(mDevice), samples, ALCsizei(count));
}

void OpenAlSampleSource::close()
{
    if (!mDevice) return;
    alcCaptureStop(asDevice(mDevice));
    alcCaptureCloseDevice(asDevice(mDevice));
    mDevice = nullptr;
}

} // namespace Vyn
