/*
 * Forwards each call from the core's service interfaces to the script, console, sound or client
 * media code, keeping no state of its own.
 */
#include "app/ProgramServices.h"

#include "client/ClientRoad.h"
#include "game/gametypes/GameType.h"
#include "media/sound/SoundSystem.h"
#include "scripting/Console.h"
#include "scripting/EventManager.h"
#include "scripting/LuaState.h"

namespace Vyn
{

void ProgramServices::setScriptingDir(const std::string &folder)
{
    setScriptsFolder(folder);
}

void ProgramServices::startLua()
{
    // The qualifier picks the namespace function; without it the name would find this member,
    // which would call itself without end.
    Vyn::startLua();
}

void ProgramServices::deleteEventManager()
{
    EventManager::shutdown();
}

void ProgramServices::shutdownLua()
{
    Vyn::shutdownLua();
}

void ProgramServices::consoleOutput(const char *text)
{
    // As an argument, the text may contain percent signs without being read as a format.
    gConsole.output("%s", text);
}

void ProgramServices::consoleDisplayRecreated()
{
    gConsole.onDisplayRecreated();
}

void ProgramServices::consoleResized()
{
    gConsole.onResize();
}

void ProgramServices::initSound(SfxSet sfxSet, const std::string &sfxDir, const std::string &musicDir,
                                TNL::F32 musicVolume)
{
    // The set is reduced to a flag, false only for SfxClassic.
    SoundSystem::init(sfxSet != SfxClassic, sfxDir, musicDir, musicVolume);
}

void ProgramServices::shutdownSound()
{
    SoundSystem::shutdown();
}

void ProgramServices::shutdownClientMedia(GameSettings &settings)
{
    Vyn::shutdownClientMedia(settings);
}

void ProgramCmdLineServices::printRules()
{
    Vyn::printRules();
}

} // namespace Vyn
