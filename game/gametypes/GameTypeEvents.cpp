// The game type's remote events, in registration order, with their
// guarantee classes, directions and class versions; those of chat, voice
// and announcements live in GameTypeChat.cpp, the players' commands in
// GameTypeCommands.cpp. Receivers whose rules belong to a later topic
// (robots) do nothing yet.
#include "game/gametypes/GameType.h"
#include "game/gametypes/GameTypeEvent.h"

#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/Team.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::Int;
using TNL::SignedFloat;

// Every event of the game type: RPCEV_GameType_<name> in the game class group.
#define GAMETYPE_EVENT(name, args, argNames, guarantee, direction, version)                                  \
    TNL_IMPLEMENT_NETOBJECT_RPC(GameType, name, args, argNames, TNL::NetClassGroupGameMask, guarantee,       \
                                direction, version)

// Server to client: the receivers run on the client's ghost.
#define S2C ObjectCallToGhosts
// Client to server: the receivers run on the server's object.
#define C2S ObjectCallToServer

GAMETYPE_EVENT(s2cSetGameOver, (bool gameOver), (gameOver), OrderedGuaranteed, S2C, 0)
{
    mBetweenLevels = gameOver;
    mGameOver = gameOver;
    if (ClientGameHooks *hooks = clientHooks(); hooks && gameOver) hooks->onGameOver();
}

GAMETYPE_EVENT(s2cCanSwitchTeams, (bool allowed), (allowed), OrderedGuaranteed, S2C, 0)
{
    mCanSwitchTeams = allowed;
}

GAMETYPE_EVENT(s2cSetLevelInfo,
               (StringTableEntry levelName, StringTableEntry levelDescription, S32 winningScore,
                StringTableEntry levelCredits, S32 levelObjectCount, bool levelHasLoadoutZone,
                bool engineerEnabled, bool engineerUnrestricted, U32 levelDatabaseId),
               (levelName, levelDescription, winningScore, levelCredits, levelObjectCount,
                levelHasLoadoutZone, engineerEnabled, engineerUnrestricted, levelDatabaseId),
               OrderedGuaranteed, S2C, 0)
{
    mLevelName = levelName;
    mLevelDescription = levelDescription;
    mWinningScore = winningScore;
    mLevelCredits = levelCredits;
    mLevelObjectCount = levelObjectCount;
    mLevelHasLoadoutZone = levelHasLoadoutZone;
    mEngineerEnabled = engineerEnabled;
    mEngineerUnrestricted = engineerUnrestricted;
    if (!mGame) return;
    if (ClientGameHooks *hooks = clientHooks()) hooks->onLevelInfoReceived(engineerEnabled);
    mGame->setLevelDatabaseId(levelDatabaseId);
}

GAMETYPE_EVENT(c2sChangeTeams, (S32 team), (team), OrderedGuaranteed, C2S, 0)
{
    GameConnection *sender = senderConnection();
    if (ClientInfo *client = senderRecord(sender)) changeTeamsRequested(client, sender, team);
}

GAMETYPE_EVENT(s2cAddClient,
               (StringTableEntry name, bool isAuthenticated, Int<32> badges, U16 gamesPlayed,
                RangedU32<0, MaxSentKillStreak> killStreak, bool isLocalClient,
                RangedU32<0, MaxSentRole> role, bool isRobot, bool isSpawnDelayed, bool isBusy,
                bool playAlert, bool showMessage),
               (name, isAuthenticated, badges, gamesPlayed, killStreak, isLocalClient, role, isRobot,
                isSpawnDelayed, isBusy, playAlert, showMessage),
               OrderedGuaranteed, S2C, 0)
{
    if (!mGame) return;
    addRemoteClient(name, isAuthenticated, badges, gamesPlayed, S32(killStreak.value), isLocalClient,
                    S32(role.value), isRobot, isSpawnDelayed, isBusy, playAlert, showMessage);
}

GAMETYPE_EVENT(s2cRenameClient, (StringTableEntry oldName, StringTableEntry newName), (oldName, newName),
               OrderedGuaranteed, S2C, 0)
{
    if (mGame) renameRemoteClient(oldName, newName);
}

GAMETYPE_EVENT(s2cRemoveClient, (StringTableEntry name), (name), OrderedGuaranteed, S2C, 0)
{
    if (!mGame) return;
    if (ClientGameHooks *hooks = clientHooks()) hooks->onPlayerQuit(name);
    updateLeadingPlayers();
}

GAMETYPE_EVENT(s2cAddTeam,
               (StringTableEntry teamName, F32 red, F32 green, F32 blue, U32 score, bool firstTeam),
               (teamName, red, green, blue, score, firstTeam), OrderedGuaranteed, S2C, 0)
{
    if (!mGame) return;
    if (firstTeam) mGame->clearTeams();
    Team *team = new Team();
    team->setName(teamName);
    team->setColor(red, green, blue);
    team->setScore(S32(score));
    mGame->addTeam(team);
}

GAMETYPE_EVENT(s2cSetTeamScore, (RangedU32<0, MaxSentTeamIndex> teamIndex, U32 score), (teamIndex, score),
               OrderedGuaranteed, S2C, 0)
{
    if (mGame) setRemoteTeamScore(teamIndex.value, S32(score));
}

GAMETYPE_EVENT(s2cSetPlayerScore, (U16 index, S32 score), (index, score), OrderedGuaranteed, S2C, 0)
{
    if (mGame) setRemotePlayerScore(index, score);
}

GAMETYPE_EVENT(s2cSetNewTimeRemaining, (U32 endTimeMs), (endTimeMs), OrderedGuaranteed, S2C, 0)
{
    setEndTime(endTimeMs);
}

GAMETYPE_EVENT(s2cChangeScoreToWin, (U32 winningScore, StringTableEntry changer), (winningScore, changer),
               OrderedGuaranteed, S2C, 0)
{
    mWinningScore = S32(winningScore);
    if (ClientGameHooks *hooks = clientHooks())
        hooks->displayMessage(ScoreMessageColor, "%s changed the winning score to %d.", changer.getString(),
                              mWinningScore);
}

GAMETYPE_EVENT(s2cClientJoinedTeam,
               (StringTableEntry clientName, RangedU32<0, MaxSentTeamIndex> teamIndex, bool showMessage),
               (clientName, teamIndex, showMessage), OrderedGuaranteed, S2C, 0)
{
    if (mGame) setRemoteClientTeam(clientName, S32(teamIndex.value), showMessage);
}

GAMETYPE_EVENT(s2cClientChangedRoles, (StringTableEntry name, RangedU32<0, MaxSentRole> role), (name, role),
               OrderedGuaranteed, S2C, 0)
{
    if (mGame) setRemoteClientRole(name, S32(role.value));
}

GAMETYPE_EVENT(s2cSyncMessagesComplete, (U32 sequence), (sequence), OrderedGuaranteed, S2C, 0)
{
    mBetweenLevels = false;
    c2sSyncMessagesComplete(sequence);
    if (!mGame) return;
    if (ClientGameHooks *hooks = clientHooks()) hooks->onSyncComplete();
    updateLeadingPlayers();
}

GAMETYPE_EVENT(c2sSyncMessagesComplete, (U32 sequence), (sequence), OrderedGuaranteed, C2S, 0)
{
    if (GameConnection *sender = senderConnection()) confirmInitialSync(sender, sequence);
}

GAMETYPE_EVENT(s2cAddWalls, (TNL::Vector<F32> verts, F32 width, bool solid), (verts, width, solid),
               SentInParts, S2C, 0)
{
    if (mGame) addWallsFromServer(verts, width, solid);
}

GAMETYPE_EVENT(c2sAddBot, (TNL::Vector<StringTableEntry> args), (args), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) addBotFromClient(sender, args);
}

GAMETYPE_EVENT(c2sAddBots, (U32 count, TNL::Vector<StringTableEntry> args), (count, args), OrderedGuaranteed,
               C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) addBotsRequested(sender, count, args);
}

GAMETYPE_EVENT(c2sSetWinningScore, (U32 score), (score), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) setWinningScoreRequested(sender, score);
}

GAMETYPE_EVENT(c2sResetScore, (), (), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) resetScoreRequested(sender);
}

GAMETYPE_EVENT(c2sKickBot, (), (), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) kickBotRequested(sender, false);
}

GAMETYPE_EVENT(c2sKickBots, (), (), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) kickBotRequested(sender, true);
}

GAMETYPE_EVENT(c2sShowBots, (), (), OrderedGuaranteed, C2S, 0) {}

GAMETYPE_EVENT(c2sSetMaxBots, (S32 count), (count), OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) setMaxBotsRequested(sender, count);
}

GAMETYPE_EVENT(c2sTriggerTeamChange, (StringTableEntry playerName, S32 teamIndex), (playerName, teamIndex),
               OrderedGuaranteed, C2S, 0)
{
    if (ClientInfo *sender = senderRecord(senderConnection())) triggerTeamChange(sender, playerName, teamIndex);
}

GAMETYPE_EVENT(c2sRequestScoreboardUpdates, (bool updates), (updates), OrderedGuaranteed, C2S, 0)
{
    GameConnection *sender = senderConnection();
    ClientInfo *client = senderRecord(sender);
    if (!client) return;
    sender->setWantsScoreboardUpdates(updates);
    if (updates) sendScoreboardUpdate(client);
}

GAMETYPE_EVENT(s2cAchievementMessage, (U32 achievement, StringTableEntry clientName),
               (achievement, clientName), UnorderedGuaranteed, S2C, 0)
{
    if (mGame) showBadge(achievement, clientName);
}

GAMETYPE_EVENT(s2cScoreboardUpdate,
               (TNL::Vector<RangedU32<0, MaxSentPing>> pingTimes, TNL::Vector<SignedFloat<8>> ratings),
               (pingTimes, ratings), SentInParts, S2C, 0)
{
    if (mGame) applyScoreboard(pingTimes, ratings);
}

GAMETYPE_EVENT(s2cKillMessage,
               (StringTableEntry victim, StringTableEntry killer, StringTableEntry killerDescr),
               (victim, killer, killerDescr), OrderedGuaranteed, S2C, 0)
{
    if (mGame) showKillMessage(victim, killer, killerDescr);
}

GAMETYPE_EVENT(s2cSetIsSpawnDelayed, (StringTableEntry name, bool isDelayed), (name, isDelayed),
               OrderedGuaranteed, S2C, 0)
{
    if (mGame) setRemoteSpawnDelayed(name, isDelayed);
}

GAMETYPE_EVENT(s2cSetPlayerEngineeringTeleporter, (StringTableEntry name, bool isEngineering),
               (name, isEngineering), UnorderedGuaranteed, S2C, 0)
{
    if (mGame) setRemoteEngineering(name, isEngineering);
}

GAMETYPE_EVENT(s2cSendFlagPossessionStatus, (U16 flags), (flags), OrderedGuaranteed, S2C, 0)
{
    if (!mGame) return;
    for (S32 i = 0; i < mGame->getTeamCount() && i < S32(sizeof(flags) * 8); i++)
        mGame->setTeamHasFlag(i, (flags >> i) & 1);
}

#undef S2C
#undef C2S
#undef GAMETYPE_EVENT

} // namespace Vyn
