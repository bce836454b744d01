// The program's log sinks and its journal. Standard output, the in-game
// console, the main log file (vantrel.log, new at every start) and the server
// log file (vantrel_server.log, appended to) are process-wide consumers that
// exist before main runs; a file consumer drops lines until initLogFiles
// opens its file. The INI file's Diagnostics switches pick the main file's types.
// Main thread only.
#pragma once

#include "tnl/tnlJournal.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{
using TNL::U32;

struct IniSettings;

// Log types of the game beyond those the network library names.
constexpr U32 ServerLogExtra = TNL::BIT(19);      // reaches the server log only
constexpr U32 LogScriptUsageError = TNL::BIT(23); // reaches the in-game console only

// Types each sink takes once the log files are open.
constexpr U32 StdoutLogMask = TNL::LogFatalError | TNL::LogError | TNL::LogWarning | TNL::LogConnection |
                              TNL::LuaLevelGenerator | TNL::LuaBotMessage | TNL::LogConfigurationError |
                              TNL::LogLevelError;
constexpr U32 ConsoleLogMask = TNL::LogFatalError | TNL::LogError | TNL::LogWarning | TNL::LuaLevelGenerator |
                               TNL::LuaBotMessage | TNL::LogConfigurationError | TNL::LogLevelError |
                               LogScriptUsageError;
constexpr U32 ServerLogMask = TNL::LogFatalError | TNL::LogError | TNL::LogWarning | TNL::ServerFilter |
                              ServerLogExtra | TNL::LogConfigurationError | TNL::LogLevelError;

inline constexpr const char *MainLogFileName = "vantrel.log";
inline constexpr const char *ServerLogFileName = "vantrel_server.log";
inline constexpr const char *MainLogBanner = "------ Vantrel Log File ------";

// Hands each line to the in-game console of the neighbour services.
class OglConsoleLogConsumer : public TNL::LogConsumer
{
  protected:
    void writeText(const char *text) override;
};

extern TNL::StdoutLogConsumer gStdoutLog;
extern OglConsoleLogConsumer gConsoleLog;
extern TNL::FileLogConsumer gMainLog;
extern TNL::FileLogConsumer gServerLog;

// The game's journal: nothing beyond the network library's; it stays off.
class VynJournal : public TNL::Journal
{
};
extern VynJournal gJournal;

// Opens both log files in logFolder and sets the sinks' masks. A file that
// cannot be opened prints "Can't open log file for writing!" and ends the
// process with exit code 1.
void initLogFiles(const std::string &logFolder);

// Sets or clears each Diagnostics type of the main log file.
void applyLogMasks(const IniSettings &iniSettings);

} // namespace Vyn
