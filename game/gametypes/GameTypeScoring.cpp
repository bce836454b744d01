// Score events and their points, the leaders, game over with its winner,
// kill messages and streaks on clients, the scoreboard, badges on clients,
// and the players' requests to change the winning score or reset scores.
#include "game/gametypes/GameType.h"

#include "config/GameSettings.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/ScriptEvents.h"
#include "game/Team.h"
#include "game/ship/Ship.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace Vyn
{

namespace
{
// Turns game events into points, keeps the leading team up to date and ends the game when the
// winning score is reached. Events enter through scorePlayerEvent, scoreTeamEvent or updateScore
// and meet in scoreEvent, which asks getEventPoints for both groups, changes the scores, sends
// them to clients and may call endGame. Once mGameOver is set, scoreEvent ignores further events.
// The client side applies received scores, pings and ratings by index and shows kill, streak and
// badge texts through the client hooks, doing without the display when there are none.
constexpr S32 SmallestScore = std::numeric_limits<S32>::min();
constexpr S32 StreakStep = 5;
// The two offsets have opposite signs, so a streak text and a badge text for the same ship start
// 300 units apart and do not cover each other.
constexpr F32 StreakTextRise = -150;
constexpr F32 BadgeTextRise = 150;
constexpr S32 CoreGameTypeId = 4;

// Indexed by the ScoringEvent value, so the order must follow that enum. A missing entry would
// leave a null pointer at the end; one too many does not compile.
const std::array<const char *, ScoringEventCount> EventNames = {
    "Kill enemy player",
    "Kill self",
    "Kill teammate",
    "Kill enemy turret",
    "Kill own turret",
    "Killed by asteroid",
    "Killed by turret",
    "Touch enemy flag to your flag",
    "Capture zone",
    "Lose captured zone to other team",
    "Hold flag in zone for time",
    "Remove flag from enemy zone",
    "Hold flag, per second",
    "Kill the rabbit",
    "Kill other player if you are rabbit",
    "Return flags to Nexus",
    "Return flags to own zone",
    "Lose captured flag to other team",
    "Return own flag to goal",
    "Score a goal against other team",
    "Score a goal against Hostile team",
    "Score a goal against own team",
    "Destroyed a Core on enemy team",
    "Destroyed a Core on own team",
};

// The texts for one badge: announcement is a message line with a single %s for the player's name,
// effect is the text that floats at the ship.
struct BadgeText
{
    U32 badge;
    const char *announcement;
    const char *effect;
};

// A badge number without an entry here shows nothing on clients, though awardBadge still records
// it.
const std::array<BadgeText, 5> BadgeTexts = {{
    {2, "%s has earned the TWENTY FIVE FLAGS badge!", "25 FLAGS BADGE"},
    {8, "%s has earned the ZONE CONTROLLER badge!", "ZONE CONTROLLER"},
    {9, "%s has earned the RAGING RABID RABBIT badge!", "RAGING RABID RABBIT"},
    {10, "%s has earned the HAT TRICK badge!", "HAT TRICK"},
    {11, "%s has earned the LAST-SECOND WIN badge!", "LAST-SECOND WIN"},
}};

// The index must already be within the team count; callers check it or loop up to the count.
Team *teamAt(const Game *game, S32 index)
{
    return static_cast<Team *>(game->getTeam(index)); // a game's teams are Teams
}

// Gives the position in the client list, by which clients find the player in setRemotePlayerScore,
// or -1 when the player is not in it.
S32 clientIndexOf(const Game *game, const ClientInfo *player)
{
    const TNL::Vector<RefPtr<ClientInfo>> &clients = game->getClientInfos();
    for (S32 i = 0; i < clients.size(); i++)
        if (clients[i] == player) return i;
    return -1;
}
} // namespace

const char *getScoringEventName(S32 event)
{
    return event >= 0 && event < ScoringEventCount ? EventNames[size_t(event)] : "Unknown event!";
}

// ---- Points ----

S32 GameType::getEventPoints(ScoringGroup group, ScoringEvent event, S32 data) const
{
    // These are the points for both groups alike, and data plays no part in them. An event that
    // falls to the default neither scores nor shows up in the rules summary.
    switch (event)
    {
    case KillEnemy:
        return 1;
    case KillSelf:
    case KillTeammate:
    case KilledByAsteroid:
    case KilledByTurret:
        return -1;
    case KillEnemyTurret:
    case KillOwnTurret:
        return 0;
    default:
        return NotApplicablePoints;
    }
}

void GameType::scorePlayerEvent(ClientInfo *player, ScoringEvent event, S32 data)
{
    // Without a player the whole event is dropped, team points included; scoreTeamEvent is the way
    // to score for a team alone.
    if (player) scoreEvent(player, player->getTeamIndex(), event, data);
}

void GameType::onTurretDisabled(ClientInfo *player, bool ownTurret)
{
    scorePlayerEvent(player, ownTurret ? KillOwnTurret : KillEnemyTurret, 0);
}

void GameType::scoreTeamEvent(S32 team, ScoringEvent event, S32 data)
{
    scoreEvent(nullptr, team, event, data);
}

// Takes the team from the ship and not from the player, so a ship without a player record can
// still score for its team.
void GameType::updateScore(Ship *ship, ScoringEvent event, S32 data)
{
    scoreEvent(ship->getClientInfo(), ship->getTeam(), event, data);
}

void GameType::scoreEvent(ClientInfo *player, S32 team, ScoringEvent event, S32 data)
{
    if (mGameOver) return;
    const S32 individual = getEventPoints(IndividualScore, event, data);
    const S32 teamPoints = getEventPoints(TeamScore, event, data);
    // Starts at the lowest possible value so that an event that changes no score does not pass for
    // a winning one at the end.
    S32 newScore = SmallestScore;

    // Not-applicable points score nothing, whichever game type asks.
    const bool applicable = individual != NotApplicablePoints;
    // The player's own score is counted in team games too, but it is sent to clients and compared
    // with the winning score only in games without teams.
    if (player && individual != 0 && applicable)
    {
        player->addScore(individual);
        newScore = player->getScore();
        if (!isTeamGame()) s2cSetPlayerScore(U16(clientIndexOf(mGame, player)), newScore);
    }
    // Without teams scripts hear of every event, points or none.
    if (!isTeamGame() && applicable)
        mGame->raiseScriptEvent([&](ScriptEventSink &sink)
                                { sink.fireScoreEvent(individual, team, player); });

    if (isTeamGame())
    {
        // Team indexes outside the list cannot score. Returning here also skips the winning-score
        // test, since no team score has changed.
        if (team < 0 || team >= mGame->getTeamCount() || teamPoints == 0 || teamPoints == NotApplicablePoints)
            return;
        // An own goal is credited to the opponents instead of being taken from the scoring side:
        // with teamPoints of -1, each other team gets +1 and this team keeps its score.
        if (event == ScoreGoalOwnTeam)
        {
            for (S32 other = 0; other < mGame->getTeamCount(); other++)
                if (other != team) addTeamScore(other, -teamPoints, player);
        }
        else
            addTeamScore(team, teamPoints, player);
        // Must follow the score changes above, because the test below uses the leading team's new
        // score, whichever team that is.
        updateLeadingTeam();
        newScore = mLeadingTeamScore;
    }

    if (newScore >= mWinningScore) endGame();
}

void GameType::addTeamScore(S32 team, S32 points, ClientInfo *player)
{
    // Handlers hear of the change before it is made: the event carries the
    // points, the team still reads its score before them.
    mGame->raiseScriptEvent([&](ScriptEventSink &sink) { sink.fireScoreEvent(points, team, player); });
    Team *entry = teamAt(mGame, team);
    entry->addScore(points);
    // Sends the new total and not the difference, so a client simply overwrites its value.
    s2cSetTeamScore(U32(team), U32(entry->getScore()));
}

// ---- Leaders ----

void GameType::updateLeadingTeam()
{
    // Starting from the lowest value lets teams with negative scores lead: with -3 and -1 the
    // second team is chosen.
    mLeadingTeamScore = SmallestScore;
    for (S32 i = 0; i < mGame->getTeamCount(); i++)
    {
        const S32 score = teamAt(mGame, i)->getScore();
        // The strict comparison keeps the lowest index among equal scores, so mLeadingTeam alone
        // does not tell whether there is a tie.
        if (score > mLeadingTeamScore)
        {
            mLeadingTeam = i;
            mLeadingTeamScore = score;
        }
    }
}

// Appends to the caller's list and sorts only the new part, so entries already there keep their
// places. The highest score comes first and equal scores keep the client list's order. Without
// teams the team argument is ignored.
void GameType::getSortedPlayers(S32 team, TNL::Vector<ClientInfo *> &players) const
{
    const bool teamGame = isTeamGame();
    const size_t first = size_t(players.size());
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
        if (!teamGame || client->getTeamIndex() == team) players.push_back(client);
    std::stable_sort(players.begin() + first, players.end(),
                     [](const ClientInfo *a, const ClientInfo *b) { return a->getScore() > b->getScore(); });
}

// ---- Game over ----

void GameType::endGame()
{
    // Keeps the announcement, the level switch timer and the saved statistics from happening twice
    // for one game.
    if (mGameOver) return;
    announceWinner(); // before game over: nothing is broadcast after it
    mGameOver = true;
    mBetweenLevels = true;
    s2cSetGameOver(true);
    mGame->startLevelSwitchTimer();
    saveGameStats();
    disconnectIdlePlayers();
}

void GameType::disconnectIdlePlayers()
{
    // A copy: a disconnection takes the record out of the list.
    const TNL::Vector<RefPtr<ClientInfo>> clients = mGame->getClientInfos();
    for (const RefPtr<ClientInfo> &client : clients)
    {
        GameConnection *connection = client->getConnection();
        // Robots, players without a connection and the local player are never dropped for idling.
        if (client->isRobot() || !connection || connection->isLocal()) continue;
        if (!connection->getObjectMovedThisGame()) connection->disconnect(ReasonIdle, "");
    }
}

void GameType::announceWinner()
{
    S32 winner = 0;
    bool tied = false;
    const TNL::Vector<RefPtr<ClientInfo>> &clients = mGame->getClientInfos();
    const bool teamGame = isTeamGame();
    const S32 count = teamGame ? mGame->getTeamCount() : clients.size();
    // The search below takes entry 0 as its first candidate, so an empty list must leave here.
    if (count == 0) return;
    const auto scoreOf = [&](S32 i) { return teamGame ? teamAt(mGame, i)->getScore() : clients[i]->getScore(); };

    for (S32 i = 1; i < count; i++)
    {
        // A tie counts only at the top: scores 5, 5, 7 set tied at the second entry and clear it
        // at the third, so the third wins, while 7, 5, 5 never sets it.
        if (scoreOf(i) == scoreOf(winner))
            tied = true;
        else if (scoreOf(i) > scoreOf(winner))
        {
            winner = i;
            tied = false;
        }
    }

    if (tied)
    {
        static const StringTableEntry tie("The game ended in a tie.");
        broadcastPlainMessage(MessageColorLightGreen, SoundFlagDrop, tie);
        return;
    }
    static const StringTableEntry wins("%e0%e1 wins the game!");
    TNL::Vector<StringTableEntry> args;
    // %e0 is the word before the name, empty for a single player, so one message serves both kinds
    // of game.
    args.push_back(StringTableEntry(teamGame ? "Team " : ""));
    args.push_back(teamGame ? teamAt(mGame, winner)->getName() : clients[winner]->getName());
    broadcastMessage(MessageColorLightGreen, SoundFlagCapture, wins, args);
}

// ---- Scoreboard ----

void GameType::sendScoreboardUpdate(ClientInfo *player)
{
    GameConnection *connection = player->getConnection();
    if (!connection) return;
    TNL::Vector<RangedU32<0, MaxSentPing>> pings;
    TNL::Vector<TNL::SignedFloat<8>> ratings;
    for (const RefPtr<ClientInfo> &client : mGame->getClientInfos())
    {
        // The value must fit the ranged type that is sent: a negative ping becomes 0 and a very
        // long one MaxSentPing.
        pings.push_back(U32(std::clamp<S32>(client->getPing(), 0, MaxSentPing)));
        ratings.push_back(std::clamp(client->getCalculatedRating(), -1.0f, 1.0f));
    }
    // Limits the following call to this player's connection. The target is shared state, so it
    // must be set back to null afterwards, or later calls would go to this player alone.
    TNL::NetObject::setRpcTargetConnection(connection);
    s2cScoreboardUpdate(pings, ratings);
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

void GameType::applyScoreboard(const TNL::Vector<RangedU32<0, MaxSentPing>> &pings,
                               const TNL::Vector<TNL::SignedFloat<8>> &ratings)
{
    // Entries are matched by position alone, in the client list order used by
    // sendScoreboardUpdate. The three bounds stop at the shortest list when the client's player
    // list differs in length.
    for (S32 i = 0; i < pings.size() && i < ratings.size() && i < mGame->getClientCount(); i++)
    {
        mGame->getClientInfo(i)->setPing(S32(pings[i].value));
        mGame->getClientInfo(i)->setRating(ratings[i].value);
    }
}

// ---- Scores on clients ----

void GameType::setRemoteTeamScore(U32 team, S32 score)
{
    if (S32(team) >= mGame->getTeamCount()) return;
    teamAt(mGame, S32(team))->setScore(score);
    // The leader is worked out again from the stored scores, since clients do not run scoreEvent
    // for a received score.
    updateLeadingTeam();
}

// An index beyond the client list changes no score; the leaders are still recomputed.
void GameType::setRemotePlayerScore(U32 index, S32 score)
{
    if (S32(index) < mGame->getClientCount()) mGame->getClientInfo(S32(index))->setScore(score);
    updateLeadingPlayers();
}

// ---- Kill messages and streaks on clients ----

void GameType::showKillMessage(const StringTableEntry &victim, const StringTableEntry &killer,
                               const StringTableEntry &description)
{
    static const StringTableEntry mine("mine");
    ClientGameHooks *hooks = clientHooks();
    const char *victimName = victim.getString();
    const bool byMine = description == mine;
    // A null killer means no player did it, and a killer equal to the victim means a suicide;
    // neither counts as a kill by someone else.
    const bool byOther = !killer.isNull() && killer != victim;
    if (hooks)
    {
        // The order matters: cases with another killer go first, so the later tests for a non-null
        // killer can only mean the victim itself. The description is shown as text only when no
        // killer is named and it is not a mine.
        if (byOther && byMine)
            hooks->displayMessage(KillMessageColor, "%s was destroyed by mine laid by %s", victimName,
                                  killer.getString());
        else if (byOther)
            hooks->displayMessage(KillMessageColor, "%s zapped %s", killer.getString(), victimName);
        else if (!killer.isNull() && byMine)
            hooks->displayMessage(KillMessageColor, "%s was destroyed by own mine", victimName);
        else if (!killer.isNull())
            hooks->displayMessage(KillMessageColor, "%s zapped self", victimName);
        else if (byMine)
            hooks->displayMessage(KillMessageColor, "%s got blown up by a mine", victimName);
        else if (!description.isNull() && description.getString()[0])
            hooks->displayMessage(KillMessageColor, "%s %s", victimName, description.getString());
        else
            hooks->displayMessage(KillMessageColor, "%s got zapped", victimName);
    }

    // Streaks are counted even without hooks to show them. A suicide adds nothing, because byOther
    // is false, and then ends the victim's own streak below.
    if (byOther)
        if (ClientInfo *record = mGame->findClientInfo(killer))
        {
            record->incrementKillStreak();
            showKillStreakMessage(record);
        }
    if (ClientInfo *record = mGame->findClientInfo(victim)) record->clearKillStreak();
}

// Gives an empty text for a streak that is not to be announced. Multiples of five beyond the fixed
// texts get the general one: 30 gives "30! Hang in there!", 31 gives nothing.
std::string getKillStreakText(S32 streak)
{
    switch (streak)
    {
    case 5:
        return "5 in a row!";
    case 10:
        return "10! Wow, Swell!";
    case 15:
        return "15! Great job!";
    case 20:
        return "20! Neat!";
    case 25:
        return "25! Hooray!";
    default:
        return streak > 0 && streak % StreakStep == 0 ? std::to_string(streak) + "! Hang in there!" : "";
    }
}

void GameType::showKillStreakMessage(ClientInfo *player)
{
    const std::string text = getKillStreakText(player->getKillStreak());
    Ship *ship = player->getShip<Ship>();
    ClientGameHooks *hooks = clientHooks();
    // Without a ship there is no position for the text, so the message is skipped while the streak
    // itself stays counted.
    if (text.empty() || !ship || !hooks) return;
    hooks->emitTextEffect(text, StreakColor, ship->getRenderPos() + Point(0, StreakTextRise));
}

// ---- Badges ----

void GameType::awardBadge(U32 badge, const StringTableEntry &name)
{
    constexpr U32 BadgeBits = 32;
    MasterServerConnection *master = mGame->getConnectionToMaster();
    ClientInfo *player = mGame->findClientInfo(name);
    // The award needs a connected master server and a known player. The badge limit keeps the
    // shift below within the 32 bits of the mask, where a larger shift would be undefined.
    if (!master || !master->isConnected() || !player || badge >= BadgeBits) return;
    master->s2mAcheivementAchieved(U8(badge), name);
    s2cAchievementMessage(badge, name);
    // Adds one bit and keeps the badges already held: badge 8 sets the value 256. Awarding it
    // again changes nothing in the mask.
    player->setAuthenticated(player->isAuthenticated(), player->getBadges() | (U32(1) << badge),
                             player->getGamesPlayed());
}

void GameType::showBadge(U32 badge, const StringTableEntry &name)
{
    ClientGameHooks *hooks = clientHooks();
    if (!hooks) return;
    for (const BadgeText &text : BadgeTexts)
    {
        if (text.badge != badge) continue;
        // The announcement holds one %s: the name goes in as text.
        std::string line = text.announcement;
        // The replacement relies on each announcement containing %s; without it find would give
        // npos and replace would throw.
        line.replace(line.find("%s"), 2, name.getString());
        // The finished line is passed as an argument and not as the format, so a percent sign in a
        // player's name is printed as it is.
        hooks->displayMessage(StreakColor, "%s", line.c_str());
        playClientSound(SoundBadge);
        if (Ship *ship = mGame->findShip(name))
            hooks->emitTextEffect(text.effect, StreakColor, ship->getRenderPos() + Point(0, BadgeTextRise));
    }
}

void GameType::playClientSound(U32 sound) const
{
    // The cast gives null when there is no owning connection or it is of another kind, and then no
    // sound is played.
    GameConnection *connection = dynamic_cast<GameConnection *>(getOwningConnection());
    if (ClientConnectionOwner *clientGame = connection ? connection->getClientGame() : nullptr)
        clientGame->playSoundEffect(sound, 1.0f);
}

// ---- Score requests ----

void GameType::setWinningScoreRequested(ClientInfo *sender, U32 score)
{
    if (!sender->isLevelChanger() || score == 0 || getGameTypeId() == CoreGameTypeId) return;
    // A score that does not fit the signed score would be negative and end
    // the game at the next point.
    if (score > U32(std::numeric_limits<S32>::max())) return;
    // A vote is wanted only when the sender is no admin, no level change password is set and more
    // than one player is present. Otherwise the change is made at once.
    const bool vote = !sender->isAdmin() && mGame->getSettings()->getLevelChangePassword().empty() &&
                      mGame->getPlayerCount() > 1;
    // When voteStart returns true the score is left as it is here; when it returns false the
    // change goes ahead directly.
    if (vote && mGame->voteStart(sender, Game::VoteWinningScore, S32(score))) return;
    setWinningScore(S32(score));
    s2cChangeScoreToWin(score, sender->getName());
}

void GameType::resetScores()
{
    const TNL::Vector<RefPtr<ClientInfo>> &clients = mGame->getClientInfos();
    for (S32 i = 0; i < clients.size(); i++)
    {
        // The old score decides whether a message is needed, so this test must come before the
        // score is cleared. Scores already at zero send nothing.
        if (clients[i]->getScore() != 0) s2cSetPlayerScore(U16(i), 0);
        clients[i]->setScore(0);
    }
    for (S32 i = 0; i < mGame->getTeamCount(); i++)
    {
        if (teamAt(mGame, i)->getScore() != 0) s2cSetTeamScore(U32(i), 0);
        teamAt(mGame, i)->setScore(0);
    }
}

void GameType::resetScoreRequested(ClientInfo *sender)
{
    if (!sender->isLevelChanger() || getGameTypeId() == CoreGameTypeId) return;
    // When voteStart returns true, nothing is reset or announced here.
    if (mGame->voteStart(sender, Game::VoteResetScore, 0)) return;
    resetScores();
    static const StringTableEntry reset("%e0 has reset the score of the game");
    TNL::Vector<StringTableEntry> args;
    args.push_back(sender->getName());
    broadcastMessage(MessageColorLightGreen, NoSound, reset, args);
}

} // namespace Vyn
