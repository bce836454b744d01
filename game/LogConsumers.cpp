/*
 * Defines the program's log sinks and connects them to their outputs. initLogFiles opens the two
 * log files and sets the masks of the other three sinks, while the main file's types are switched
 * separately by applyLogMasks from the INI settings. Both openings go through openOrQuit, so the
 * steps after each one run only with an open file.
 */
#include "game/LogConsumers.h"

#include "config/IniSettings.h"
#include "core/FileUtils.h"
#include "game/MainLoop.h"
#include "tnl/tnlPlatform.h"

#include <cstdio>

namespace Vyn
{

TNL::StdoutLogConsumer gStdoutLog;
OglConsoleLogConsumer gConsoleLog;
TNL::FileLogConsumer gMainLog;
TNL::FileLogConsumer gServerLog;
VynJournal gJournal;

namespace
{
constexpr const char *LogFileOpenFailure = "Can't open log file for writing!";

void openOrQuit(TNL::FileLogConsumer &consumer, const std::string &path, const char *mode)
{
    if (consumer.open(path, mode)) return;
    TNL::showAlert("Fatal Error", LogFileOpenFailure);
    // Standard output may be buffered, so it is pushed out before the process ends.
    std::fflush(stdout);
    TNL::quitProcess();
}
} // namespace

void OglConsoleLogConsumer::writeText(const char *text)
{
    // The services are looked up again for each line, so a set installed later through
    // setNeighbourServices receives the lines that follow.
    getNeighbourServices().consoleOutput(text);
}

void initLogFiles(const std::string &logFolder)
{
    openOrQuit(gMainLog, joinPath(logFolder, MainLogFileName), "w");
    TNL::logToConsumer(&gMainLog, "%s", MainLogBanner);

    gStdoutLog.setTypeMask(StdoutLogMask);
    gConsoleLog.setTypeMask(ConsoleLogMask);

    openOrQuit(gServerLog, joinPath(logFolder, ServerLogFileName), "a");
    gServerLog.setTypeMask(ServerLogMask);

    TNL::logToConsumer(&gStdoutLog, "Welcome to Vantrel!");
}

void applyLogMasks(const IniSettings &ini)
{
    struct Switch
    {
        U32 type;
        bool on;
    };
    const Switch switches[] = {
        {TNL::LogConnectionProtocol, ini.logConnectionProtocol},
        {TNL::LogNetConnection, ini.logNetConnection},
        {TNL::LogEventConnection, ini.logEventConnection},
        {TNL::LogGhostConnection, ini.logGhostConnection},
        {TNL::LogNetInterface, ini.logNetInterface},
        {TNL::LogPlatform, ini.logPlatform},
        {TNL::LogNetBase, ini.logNetBase},
        {TNL::LogUDP, ini.logUDP},
        {TNL::LogFatalError, ini.logFatalError},
        {TNL::LogError, ini.logError},
        {TNL::LogWarning, ini.logWarning},
        {TNL::LogConfigurationError, ini.logConfigurationError},
        {TNL::LogConnection, ini.logConnection},
        {TNL::LogLevelLoaded, ini.logLevelLoaded},
        {LogLevelError, ini.logLevelError},
        {TNL::LogLuaObjectLifecycle, ini.logLuaObjectLifecycle},
        {TNL::LuaLevelGenerator, ini.luaLevelGenerator},
        {TNL::LuaBotMessage, ini.luaBotMessage},
        {TNL::ServerFilter, ini.serverFilter},
    };
    // Each listed type is either set or cleared, so a later call with changed settings also turns
    // types off. With logUDP false, for example, TNL::LogUDP is cleared; types missing from the
    // table are not touched.
    for (const Switch &s : switches)
        gMainLog.setType(s.type, s.on);
}

} // namespace Vyn
