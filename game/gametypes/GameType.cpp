#include "game/gametypes/GameType.h"

#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/Team.h"

#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(GameType);

namespace
{
constexpr U32 MsPerSecond = 1000;
} // namespace

GameType::GameType(S32 winningScore) : mWinningScore(winningScore)
{
    mNetFlags |= Ghostable;
}

GameType::~GameType() = default;

bool GameType::isTeamGame() const
{
    return mGame && mGame->getTeamCount() > 1;
}

void GameType::addToGame(Game *game, GridDatabase *database)
{
    mGame = game;
    game->setGameType(this);
}

bool GameType::addDefaultTeamIfNone()
{
    if (mGame->getTeamCount() > 0) return false;
    Team *team = new Team();
    team->setName("Missing Team");
    team->setColor(0, 0, 1);
    mGame->addTeam(team);
    return true;
}

bool GameType::processArguments(S32 argc, const char **argv, Game *game)
{
    if (argc > 0) setGameTime(Vyn::stof(argv[0]) * 60);
    if (argc > 1) mWinningScore = Vyn::stoi(argv[1]);
    return true;
}

std::string GameType::toLevelCode() const
{
    return std::string(getNetClassRep()->getClassName()) + " " + getRemainingGameTimeInMinutesString() + " " +
           itos(mWinningScore);
}

bool GameType::processSpecialsWord(const char *word)
{
    if (strcasecmp(word, "Engineer") == 0)
        mEngineerEnabled = true;
    else if (strcasecmp(word, "EngineerUnrestricted") == 0)
        mEngineerEnabled = mEngineerUnrestricted = true;
    else if (strcasecmp(word, "NoBots") == 0)
        mBotsAllowed = false;
    else
        return false;
    return true;
}

std::string GameType::toSpecialsLine() const
{
    std::string line = "Specials";
    if (mEngineerEnabled && mEngineerUnrestricted)
        line += " EngineerUnrestricted";
    else if (mEngineerEnabled)
        line += " Engineer";
    if (!mBotsAllowed) line += " NoBots";
    return line;
}

void GameType::addWall(const WallRec &wallRec, Game *game)
{
    mWalls.push_back(wallRec);
    wallRec.constructWalls(game);
}

void GameType::setTimeRemaining(U32 timeLeftMs, bool isUnlimited)
{
    mEndTime = isUnlimited ? 0 : mElapsedGameTime + timeLeftMs;
}

void GameType::setGameTime(F32 seconds)
{
    const U32 ms = U32(seconds * F32(MsPerSecond));
    setTimeRemaining(ms, ms == 0);
}

U32 GameType::getRemainingGameTimeInMs() const
{
    if (mEndTime == 0) return 0;
    const S32 remaining = S32(mEndTime - mElapsedGameTime);
    return remaining < 1 ? 0 : U32(remaining);
}

S32 GameType::getRemainingGameTime() const
{
    return S32(getRemainingGameTimeInMs() / MsPerSecond);
}

std::string GameType::getRemainingGameTimeInMinutesString() const
{
    return ftos(F32(getRemainingGameTimeInMs()) * (1.0f / F32(MsPerMinute)));
}

void GameType::setScript(const TNL::Vector<std::string> &words)
{
    mScriptName = words.empty() ? "" : words[0];
    mScriptArgs.clear();
    for (S32 i = 1; i < words.size(); i++)
        mScriptArgs.push_back(words[i]);
}

std::string GameType::getScriptLine() const
{
    if (mScriptName.empty()) return "";
    std::string line = mScriptName;
    for (const std::string &arg : mScriptArgs)
        line += " " + arg;
    return line;
}

std::string GameType::getGameTypeName() const
{
    return getGameTypeNameFromId(getGameTypeId());
}

} // namespace Vyn
