// The client side of the run-and-exit resource transfer (getres, sendres):
// connect to a server's game port as a DataConnection, fetch or send one
// file, report the outcome and end the process. Also the game's answer to
// the command line's services, which main hands to start-up.
#pragma once

#include "config/CmdLineParams.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

class FolderManager;
class GameSettings;

// A transfer that did not complete (a refusal, no answer, a wrong password),
// or was never started because of a bad argument, ends the process with
// this code, so that scripts can tell; a complete one with 0.
constexpr TNL::S32 TransferFailedExitCode = 1;
// Sleep between two passes of the transfer loop.
constexpr TNL::U32 TransferPassSleepMs = 1;

// Runs one transfer to its end and returns the exit code for it. What went
// wrong is printed on standard output (nothing for a wrong password); a
// success prints nothing. The name must be a
// bare file name; it is looked for (send) or stored (fetch) in the folders
// of its kind.
TNL::S32 runResourceTransfer(const std::string &serverAddress, const std::string &password,
                             const std::string &resourceName, const std::string &kindWord, bool send,
                             const FolderManager &folders);

// runResourceTransfer with the process-wide folders, then ends the process
// with its exit code.
[[noreturn]] void transferResource(GameSettings &settings, const std::string &serverAddress,
                                   const std::string &password, const std::string &resourceName,
                                   const std::string &kindWord, bool send);

class GameCmdLineServices : public CmdLineServices
{
  public:
    void transferResource(GameSettings &settings, const std::string &serverAddress,
                          const std::string &adminPassword, const std::string &resourceName,
                          const std::string &resourceType, TNL::S32 direction) override;
    // The game types print the rules; the program's own services do.
    void printRules() override {}
};

} // namespace Vyn
