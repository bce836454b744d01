// Robots for tests that need some in the game: a robots folder under a test
// folder holding probe.bot, a robot that does nothing, with the folders
// pointed there and Lua started over the given scripts folder.
#pragma once

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "scripting/LuaState.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace Vyn
{

// root ends with "/"; false when Lua does not start.
inline bool startProbeRobots(const std::string &root, const std::string &scriptsDir)
{
    std::filesystem::create_directories(root + "robots");
    std::ofstream(root + "robots/probe.bot") << "function getName() return 'Probe' end\nfunction main() end\n";
    *GameSettings::getFolderManager() =
        FolderManager(root, root + "robots", "", "", root, root, "", scriptsDir, root, "", "");
    setScriptsFolder(scriptsDir);
    return startLua();
}

inline void stopProbeRobots()
{
    shutdownLua();
    *GameSettings::getFolderManager() = FolderManager();
}

} // namespace Vyn
