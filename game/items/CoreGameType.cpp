/*
 * Keeps each team's score equal to the cores it still has and ends the game when at most one team
 * has a score left. Cores enter through addCore, change sides through moveCoreScore and are lost
 * through coreDestroyed, which leads to scoreEvent; these score changes go through setTeamScore,
 * which also informs the clients. Players' own points are separate and come from getEventPoints.
 * The list of weak core pointers serves the arrows and the under-attack marker.
 */
#include "game/items/CoreGameType.h"

#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/Team.h"
#include "game/items/CoreItem.h"
#include "game/ship/Ship.h"
#include "media/RenderUtils.h"
#include "media/render/ItemRenderers.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(CoreGameType);

namespace
{
// Does no range check; the methods below test the team index before they get here.
Team *teamAt(Game *game, S32 team)
{
    return static_cast<Team *>(game->getTeam(team));
}
} // namespace

TNL::Vector<std::string> CoreGameType::getInstructionLines() const
{
    TNL::Vector<std::string> lines;
    lines.push_back("Destroy enemy Cores");
    return lines;
}

S32 CoreGameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    // Team scores count cores, so no event has team points; scoreEvent changes the team's score
    // itself.
    if (group == TeamScore) return NotApplicablePoints;
    switch (event)
    {
    case KillEnemy:
    case KillEnemyTurret:
        return 1;
    case KillSelf:
    case KillOwnTurret:
    case KilledByAsteroid:
    case KilledByTurret:
        return -1;
    case KillTeammate:
        return 0;
    case EnemyCoreDestroyed:
        // The data value is a number of cores, so 2 cores give twice PointsPerCore, or cost as
        // much when they were the team's own.
        return PointsPerCore * data;
    case OwnCoreDestroyed:
        return -PointsPerCore * data;
    default:
        return NotApplicablePoints;
    }
}

bool CoreGameType::processArguments(S32 argc, const char **argv, Game *game)
{
    // The first argument is in minutes and the game time is set in seconds: "10" gives 600.
    // Without an argument the time stays as it was, and further arguments are not read.
    if (argc > 0) setGameTime(Vyn::stof(argv[0]) * 60);
    return true;
}

std::string CoreGameType::toLevelCode() const
{
    // Converts milliseconds back to the minutes that processArguments reads, so 600000 ms is
    // written as 10 minutes.
    return std::string(getNetClassRep()->getClassName()) + " " + ftos(F32(getEndTime()) / F32(MsPerMinute));
}

// ---- Cores ----

void CoreGameType::setTeamScore(S32 team, S32 score)
{
    // The new score must be stored before updateLeadingTeam runs, as the leader follows from the
    // scores.
    teamAt(mGame, team)->setScore(score);
    s2cSetTeamScore(U32(team), U32(score));
    updateLeadingTeam();
}

void CoreGameType::addCore(CoreItem *core, S32 team)
{
    // The list is filled on clients too, since the arrows and the marker are drawn from it. Only
    // the server goes on to change the score, and a core without a valid team adds to nobody's.
    mCores.push_back(core);
    if (isGhost() || !mGame || team < 0 || team >= mGame->getTeamCount()) return;
    setTeamScore(team, teamAt(mGame, team)->getScore() + 1);
}

// The sides are checked separately, so a core that joins from or leaves to no valid team changes
// just one score. Moving a core from team 0 to team 1 turns scores of 3 and 2 into 2 and 3.
void CoreGameType::moveCoreScore(S32 oldTeam, S32 newTeam)
{
    if (isGhost() || !mGame) return;
    const auto valid = [this](S32 team) { return team >= 0 && team < mGame->getTeamCount(); };
    if (valid(oldTeam)) setTeamScore(oldTeam, teamAt(mGame, oldTeam)->getScore() - 1);
    if (valid(newTeam)) setTeamScore(newTeam, teamAt(mGame, newTeam)->getScore() + 1);
}

void CoreGameType::removeCore(CoreItem *core)
{
    // Runs backwards so that erasing an entry does not make the loop skip the one after it.
    // Entries whose core has already been deleted are cleared out on the way. The team's score is
    // left alone.
    for (S32 i = mCores.size() - 1; i >= 0; i--)
        if (mCores[i].getPointer() == core || mCores[i].isNull()) mCores.erase(i);
}

bool CoreGameType::isTeamCoreUnderAttack(S32 team) const
{
    // The pointers are weak, so a deleted core may still have an empty entry here.
    for (const TNL::SafePtr<CoreItem> &core : mCores)
        if (core && core->getTeam() == team && core->isUnderAttack()) return true;
    return false;
}

void CoreGameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    GameType::renderInterfaceOverlay(canvasWidth, canvasHeight);
    const Ship *ship = mGame ? mGame->getLocalPlayerShip() : nullptr;
    if (!ship) return;
    for (const TNL::SafePtr<CoreItem> &core : mCores)
        if (core && core->getTeam() != ship->getTeam()) renderObjectiveArrow(core.getPointer(), canvasWidth, canvasHeight);
}

void CoreGameType::renderTeamScoreMarker(S32 team, F32 x, F32 y) const
{
    static const Color AlertYellow(1, 1, 0), AlertRed(0.8f, 0, 0);
    const Point centre(x, y + MarkerCoreDrop);
    renderCoreSimple(centre, getTeamColor(team), MarkerCoreSize);
    if (!isTeamCoreUnderAttack(team)) return;
    // The circle is yellow in the first half of each blink period and red in the second, driven by
    // the game clock, so the markers of several teams blink in step.
    if (mGame->getCurrentTime() % MarkerAlertBlinkMs <= MarkerAlertBlinkMs / 2)
        drawCircle(centre, MarkerAlertRadius, &AlertYellow, 0.6f);
    else
        drawCircle(centre, MarkerAlertRadius, &AlertRed, 1.0f);
}

void CoreGameType::coreDestroyed(ClientInfo *destroyer, S32 coreTeam, S32 count)
{
    static const StringTableEntry own("%e0 destroyed own %e1 Core!");
    static const StringTableEntry enemy("%e0 destroyed a %e1 Core!");
    static const StringTableEntry something("Something destroyed a %e0 Core!");

    TNL::Vector<StringTableEntry> args;
    ScoringEvent event = EnemyCoreDestroyed;
    const StringTableEntry *format = &something;
    // Arguments and format have to change together: with a destroyer %e0 is the player and %e1 the
    // team, but in the format without one %e0 is the team.
    if (destroyer)
    {
        args.push_back(destroyer->getName());
        const bool ownTeam = destroyer->getTeamIndex() == coreTeam;
        event = ownTeam ? OwnCoreDestroyed : EnemyCoreDestroyed;
        format = ownTeam ? &own : &enemy;
    }
    args.push_back(mGame->getTeamName(coreTeam));
    broadcastMessage(MessageColorLightGreen, SoundCoreDestroyed, *format, args);
    scoreEvent(nullptr, coreTeam, event, count);
}

void CoreGameType::scoreEvent(ClientInfo *player, S32 team, ScoringEvent event, S32 data)
{
    // Once the game is over, further losses change neither points nor team scores.
    if (isGameOver()) return;
    if (player)
    {
        const S32 points = getEventPoints(IndividualScore, event, data);
        if (points != 0 && points != NotApplicablePoints) player->addScore(points);
    }
    // Other events end here, having given points to the player at most; the rest is about a lost
    // core.
    if (event != EnemyCoreDestroyed && event != OwnCoreDestroyed) return;
    if (team < 0 || team >= mGame->getTeamCount()) return;

    setTeamScore(team, teamAt(mGame, team)->getScore() - 1);
    S32 teamsScoring = 0;
    for (S32 i = 0; i < mGame->getTeamCount(); i++)
        if (teamAt(mGame, i)->getScore() != 0) teamsScoring++;
    // Counted after the loss is booked. If scores of 0, 1 and 2 become 0, 0 and 2, one team is
    // left and the game ends; 1, 0 and 2 would go on.
    if (teamsScoring <= 1) endGame();
}

// ---- Level parameters ----

TNL::Vector<std::string> CoreGameType::getParameterMenuKeys() const
{
    TNL::Vector<std::string> keys = GameType::getParameterMenuKeys();
    // The level line of this game type has no winning score, so its entry is taken out of the base
    // menu. A negative index means the base did not list it.
    const S32 winScore = findParameterKey(keys, "Win Score");
    if (winScore >= 0) keys.erase(winScore);
    return keys;
}

} // namespace Vyn
