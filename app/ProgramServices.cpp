#include "app/ProgramServices.h"

#include "client/media/sound/SoundSystem.h"

namespace Vyn
{

void ProgramServices::initSound(SfxSet sfxSet, const std::string &sfxDir, const std::string &musicDir,
                                TNL::F32 musicVolume)
{
    SoundSystem::init(sfxSet != SfxClassic, sfxDir, musicDir, musicVolume);
}

void ProgramServices::shutdownSound()
{
    SoundSystem::shutdown();
}

} // namespace Vyn
