/*
 * Opens ALURE's default playback device with default context attributes.
 */
#include "media/sound/SoundOutput.h"

#include <AL/alure.h>

namespace Vyn
{

bool DefaultSoundOutput::open()
{
    return alureInitDevice(nullptr, nullptr);
}

} // namespace Vyn
