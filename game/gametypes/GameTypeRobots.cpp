// Robots at the players' request: adding and kicking them, the robot limit
// and its messages, putting a robot ship back into play, starting the
// robots of a loaded level, and the automatic balancing of teams.
#include "game/gametypes/GameType.h"

#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/RobotFace.h"
#include "game/Team.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/ship/Ship.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vyn
{

namespace
{
constexpr const char *RobotClassName = "Robot";
constexpr const char *NoRobotsToKickMessage = "!!! There are no robots to kick";

void sendError(ClientInfo *sender, const std::string &text)
{
    if (GameConnection *connection = sender->getConnection()) connection->s2cDisplayErrorMessage(text.c_str());
}

bool hasFolderPart(const char *name)
{
    return std::strchr(name, '/') || std::strchr(name, '\\');
}
} // namespace

// ---- Spawning ----

void GameType::spawnRobotShip(Ship *ship)
{
    RobotFace *robot = dynamic_cast<RobotFace *>(ship);
    if (!robot)
    {
        ship->resetShip(pickSpawnPoint(ship->getTeam()));
        return;
    }
    if (!robot->spawn(pickSpawnPoint(ship->getTeam()))) ship->deleteObject(0);
}

// ---- Adding ----

std::string GameType::addRobot(const TNL::Vector<StringTableEntry> &words)
{
    TNL::NetClassRep *classRep = LevelObjectClasses::find(RobotClassName);
    TNL::Object *object = classRep ? classRep->create() : nullptr;
    VtObject *robotObject = dynamic_cast<VtObject *>(object);
    RobotFace *robot = dynamic_cast<RobotFace *>(object);
    if (!robotObject || !robot)
    {
        delete object;
        return "!!! This server cannot run robots";
    }

    std::vector<const char *> argv;
    for (S32 i = 0; i < std::min(words.size(), MaxRobotArgs); i++)
        argv.push_back(words[i].getString());
    if (!robotObject->processArguments(S32(argv.size()), argv.data(), mGame))
    {
        const std::string error = "!!! " + robot->getArgumentError();
        delete robotObject;
        return error;
    }
    robotObject->addToGame(mGame, mGame->getGameObjDatabase());
    return "";
}

void GameType::addBotFromClient(ClientInfo *sender, const TNL::Vector<StringTableEntry> &words)
{
    const IniSettings &ini = mGame->getSettings()->getIniSettings();
    if (mBotZoneCreationFailed) return sendError(sender, ZoneCreationFailedMessage);
    if (!mBotsAllowed && !sender->isAdmin()) return sendError(sender, "!!! This level does not allow robots");
    if (!sender->isAdmin() && ini.defaultRobotScript.empty() && words.size() < 2)
        return sendError(sender, "!!! This server doesn't have default robots configured");
    if (!sender->isLevelChanger()) return;

    const S32 robots = mGame->getBotCount();
    if (!((robots < ini.maxBots || sender->isAdmin()) && robots < MaxRobotCount))
        return sendError(sender, "!!! Can't add more bots -- this server is full");
    if (words.size() >= 2 && hasFolderPart(words[1].getString())) return sendError(sender, "!!! Invalid filename");

    const std::string error = addRobot(words);
    if (!error.empty()) return sendError(sender, error);
    mBotsChangedManually = true;
    TNL::Vector<StringTableEntry> args;
    args.push_back(sender->getName());
    broadcastMessage(MessageColorLightGreen, NoSound, "Robot added by %e0", args);
}

// ---- Kicking ----

S32 GameType::findTeamForBotRemoval() const
{
    mGame->countTeamPlayers();
    S32 best = -1;
    for (S32 i = 0; i < mGame->getTeamCount(); i++)
    {
        const Team *team = static_cast<Team *>(mGame->getTeam(i));
        if (team->getBotCount() == 0) continue;
        if (best < 0 || team->getPlayerBotCount() > static_cast<Team *>(mGame->getTeam(best))->getPlayerBotCount())
            best = i;
    }
    return best;
}

void GameType::addBotsRequested(ClientInfo *sender, U32 count, const TNL::Vector<StringTableEntry> &words)
{
    if (!sender->isLevelChanger()) return;
    S32 before = -1;
    for (U32 i = 0; i < count; i++)
    {
        const S32 robots = mGame->getBotCount();
        if (robots == before) return;
        before = robots;
        addBotFromClient(sender, words);
    }
}

void GameType::kickBotRequested(ClientInfo *sender, bool all)
{
    if (!sender->isLevelChanger()) return;
    if (mGame->getBotCount() == 0) return sendError(sender, NoRobotsToKickMessage);
    if (all)
        mGame->deleteAllBots();
    else
        mGame->deleteBotFromTeam(findTeamForBotRemoval());
    mBotsChangedManually = true;
    TNL::Vector<StringTableEntry> args;
    args.push_back(sender->getName());
    broadcastMessage(MessageColorLightGreen, NoSound, all ? "All robots kicked by %e0" : "Robot kicked by %e0",
                     args);
}

void GameType::setMaxBotsRequested(ClientInfo *sender, S32 count)
{
    if (!sender->isAdmin() || count <= 0) return;
    mGame->getSettings()->getIniSettings().maxBots = count;
    if (GameConnection *connection = sender->getConnection())
    {
        TNL::Vector<StringTableEntry> args;
        args.push_back(StringTableEntry(std::to_string(count).c_str()));
        connection->s2cDisplayMessageE(MessageColorRed, NoSound, "Maximum bots was changed to %e0", args);
    }
}

// ---- Level start ----

void GameType::startLevelRobots()
{
    for (S32 i = 0; i < mGame->getRobotListSize();)
    {
        RobotFace *robot = mGame->getBot(i);
        // Robots of level lines started as they joined.
        if (robot->isStarted() || robot->start())
            i++;
        else
            mGame->removeBot(robot);
    }
}

// ---- Balancing ----

void GameType::balanceRobots()
{
    const IniSettings &ini = mGame->getSettings()->getIniSettings();
    mGame->countTeamPlayers();
    const S32 teams = mGame->getTeamCount();
    if (teams <= 0) return;
    S32 target = ini.minBalancedPlayers;
    if (ini.botsAlwaysBalanceTeams && isTeamGame())
    {
        S32 mostHumans = 0;
        for (S32 i = 0; i < teams; i++)
            mostHumans = std::max(mostHumans, static_cast<Team *>(mGame->getTeam(i))->getPlayerCount());
        if (mostHumans * teams > target)
            target = mostHumans * teams;
        else if (mostHumans * teams < target)
            target = teams * ((ini.minBalancedPlayers + teams - 1) / teams);
    }
    const S32 perTeam = target / teams + (target % teams ? 1 : 0);

    for (S32 i = 0; i < teams; i++)
    {
        const Team *team = static_cast<Team *>(mGame->getTeam(i));
        const S32 robots = team->getBotCount();
        const S32 extra = std::min(robots, team->getPlayerBotCount() - perTeam);
        for (S32 j = 0; j < extra; j++)
            mGame->deleteBotFromTeam(i);
    }

    // A level that refuses robots gets none from balancing either.
    if (!mBotsAllowed) return;
    mGame->countTeamPlayers();
    const S32 players = mGame->getPlayerCount() + mGame->getBotCount();
    // Never past MaxBots or the robot cap, whatever the target.
    const S32 room = std::min(ini.maxBots, MaxRobotCount) - mGame->getBotCount();
    const S32 wanted = std::min(target - players, room);
    for (S32 i = 0; i < wanted; i++)
        addRobot({});
}

} // namespace Vyn
