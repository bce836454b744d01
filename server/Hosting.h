// Turning a level source into a running server game, and giving up when
// nothing can be hosted.
#pragma once

#include <memory>
#include <string>

namespace Vyn
{

class GameSettings;
class LevelSource;
class ServerGame;

inline constexpr const char *HostingErrorTitle = "HOUSTON, WE HAVE A PROBLEM";

// Creates the server game on the host address and starts reading level
// headers (one per main-loop pass). Without levels it aborts hosting, which
// ends a process without client games, and returns null.
ServerGame *initHosting(const std::shared_ptr<GameSettings> &settings,
                        const std::shared_ptr<LevelSource> &levelSource, bool testMode, bool dedicated);

// Reports that no level can be hosted: logged on a dedicated server, an
// error screen on each client game; ends the process when there is no
// client game.
void abortHosting(ServerGame *serverGame);

// The body of the client games' hosting error screen.
std::string getHostingErrorMessage(const std::string &levelFolder);

} // namespace Vyn
