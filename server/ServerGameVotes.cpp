// Votes of the server game: a change that affects everybody (level, game
// time, winning score, a team change, resetting the scores) put to every
// human player, prompted once a second, counted with the INI weights and
// applied through the game type when it passes.
#include "server/ServerGame.h"

#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/items/CoreGameType.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

namespace
{

// Runs one vote at a time, from the request to the change. voteStart stores what is voted on and
// clears the old answers, and castVote overwrites a player's answer while time is left.
// processVote counts the time down, prompts through promptVoters and finally calls endVote, which
// weighs the answers with voteScore, lets applyVote make the change and announces the counts. The
// answers live on the connections, the rest in the game's vote members; a time left of 0 means no
// vote.
enum VoteAnswer : TNL::U8
{
    NotVoted = 0,
    VotedYes = 1,
    VotedNo = 2,
};

constexpr U32 SecondsPerMinute = 60;

// Seconds of an INI setting as ms; a negative setting counts as 0.
U32 settingSecondsToMs(S32 seconds)
{
    // Multiplied in 64 bits and capped: 5,000,000 seconds would be 5,000,000,000 ms, more than a
    // U32 holds, and becomes 4,294,967,295 instead of wrapping to a smaller time.
    const TNL::U64 ms = TNL::U64(std::max(seconds, 0)) * MsPerSecond;
    return U32(std::min<TNL::U64>(ms, std::numeric_limits<U32>::max()));
}

void sendMessageI(GameConnection *connection, U32 color, const char *format, const TNL::Vector<S32> &ints,
                  const TNL::Vector<StringTableEntry> &entries = {})
{
    connection->s2cDisplayMessageESI(color, SilentSoundId, StringTableEntry(format), entries,
                                     TNL::Vector<TNL::StringPtr>(), ints);
}

} // namespace

// The three products are simply added, so a no weighs against the change only with a negative
// strength. With strengths 3, -3 and -1, two yes, one no and one silent give 6 - 3 - 1 = 2 and
// pass; a sum of exactly 0 fails.
TNL::S64 voteScore(S32 yes, S32 no, S32 silent, const IniSettings &ini)
{
    // In 64 bits: hand-edited strengths must not wrap the sum.
    return TNL::S64(yes) * ini.voteYesStrength + TNL::S64(no) * ini.voteNoStrength +
           TNL::S64(silent) * ini.voteNothingStrength;
}

// With 5000 ms left, a step of 1 ms gives 4999 / 1000 = 4 against 5 and crosses; from 4999 a step
// of 9 ms gives 4 on both sides and does not.
bool crossesWholeSecond(U32 timeLeftMs, U32 elapsedMs)
{
    // By whole seconds left: a step of exactly a second (or several) crosses
    // one too.
    return (timeLeftMs - elapsedMs) / VotePromptPeriodMs != timeLeftMs / VotePromptPeriodMs;
}

bool ServerGame::voteStart(ClientInfo *player, S32 kind, S32 value)
{
    const IniSettings &ini = getSettings()->getIniSettings();
    if (!ini.voteEnable) return false;
    const U32 length = settingSecondsToMs(kind == VoteChangeTeam ? ini.voteLengthToChangeTeam : ini.voteLength);
    GameConnection *connection = player->getConnection();
    // A length of 0, which a negative setting also yields, means no vote for this kind, and
    // without a connection the player could not be answered: the caller makes the change at once.
    if (length == 0 || !connection) return false;
    // Set to 0, a passed vote would end the game at once (0 means no limit
    // only when set without a vote).
    if (kind == VoteSetTime && value == 0)
    {
        connection->s2cDisplayErrorMessage(InvalidGameTimeMessage);
        return true;
    }

    // Such a vote has to end before the game does: for a length of 30000 ms, 30000 ms left is
    // refused (29999 < 30000) and 30001 is enough. A level change skips this test.
    if (kind != VoteChangeLevel)
    {
        const GameType *gameType = getGameType<GameType>();
        if (!gameType || gameType->isGameOver()) return true;
        // A game without a time limit has 0 ms left, which wraps to the most.
        if (gameType->getRemainingGameTimeInMs() - 1 < length)
        {
            connection->s2cDisplayErrorMessage("Not enough time");
            return true;
        }
    }

    if (mVoteTimeLeft > 0)
    {
        connection->s2cDisplayErrorMessage("Can't start a new vote when there is one pending.");
        return true;
    }
    if (connection->getVoteWaitMs() > 0)
    {
        TNL::Vector<S32> seconds;
        seconds.push_back(S32(connection->getVoteWaitMs() / MsPerSecond));
        sendMessageI(connection, MessageRed, "Can't start vote, try again %i0 seconds later.", seconds);
        return true;
    }

    mVoteType = kind;
    mVoteTimeLeft = length;
    mVoteNumber = value;
    mVoteStarterName = player->getName();
    // Old answers are wiped first and the starter's yes is set afterwards; the other way round the
    // loop would erase it.
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *voter = clientInfo->getConnection()) voter->setVote(NotVoted);
    connection->setVote(VotedYes);
    connection->s2cDisplayMessage(MessageCyan, SilentSoundId,
                                  StringTableEntry("Vote started, waiting for others to vote."));
    return true;
}

void ServerGame::castVote(ClientInfo *voter, bool yes)
{
    GameConnection *connection = voter->getConnection();
    if (!connection) return;
    if (mVoteTimeLeft == 0)
    {
        connection->s2cDisplayErrorMessage("!!! Nothing to vote on");
        return;
    }
    const TNL::U8 answer = yes ? VotedYes : VotedNo;
    if (connection->getVote() == answer)
    {
        connection->s2cDisplayErrorMessage("!!! Already voted");
        return;
    }
    // Answers are counted only when the vote ends, so changing one just replaces the stored value
    // and there is no tally to correct.
    const bool changing = connection->getVote() != NotVoted;
    const char *text = changing ? (yes ? "Changed vote to Yes" : "Changed vote to No") : (yes ? "Voted Yes" : "Voted No");
    connection->s2cDisplayMessage(MessageGreen, SilentSoundId, StringTableEntry(text));
    connection->setVote(answer);
}

void ServerGame::processVote(U32 timeDelta)
{
    if (mVoteTimeLeft == 0) return;
    // Tested first because crossesWholeSecond and the subtraction below need a step shorter than
    // the time left; otherwise the unsigned result would wrap.
    if (timeDelta >= mVoteTimeLeft)
    {
        endVote();
        return;
    }
    // A vote of 12000 ms prompts on its first 30 ms step, since 11970 / 1000 is 11, not 12. With
    // nobody left to prompt, the subtraction leaves 1 ms for the next step to use up, so a
    // complete set of answers is noticed only when a second is crossed.
    if (crossesWholeSecond(mVoteTimeLeft, timeDelta) && promptVoters() == 0)
        mVoteTimeLeft = timeDelta + 1; // everyone has voted: the vote ends next step
    mVoteTimeLeft -= timeDelta;
}

S32 ServerGame::promptVoters()
{
    TNL::Vector<StringTableEntry> entries;
    TNL::Vector<S32> ints;
    // processVote subtracts the step after this call, so a crossing from 12000 ms shows 12 rather
    // than 11.
    ints.push_back(S32(mVoteTimeLeft / MsPerSecond));
    const char *format = "";
    switch (mVoteType)
    {
    case VoteChangeLevel:
        format = "/YES or /NO : %i0 : Change Level to %e0";
        entries.push_back(getLevelNameFromIndex(mVoteNumber));
        break;
    case VoteAddTime:
        format = "/YES or /NO : %i0 : Add time %i1 minutes";
        ints.push_back(S32(U32(mVoteNumber) / MsPerMinute));
        break;
    case VoteSetTime:
        format = "/YES or /NO : %i0 : Set time %i1 minutes %i2 seconds";
        // The number is in ms: 90000 reads as 1 minute 30 seconds.
        ints.push_back(S32(U32(mVoteNumber) / MsPerMinute));
        ints.push_back(S32(U32(mVoteNumber) / MsPerSecond % SecondsPerMinute));
        break;
    case VoteWinningScore:
        format = "/YES or /NO : %i0 : Set score %i1";
        ints.push_back(mVoteNumber);
        break;
    case VoteChangeTeam:
        format = "/YES or /NO : %i0 : Change team %e0 to %e1";
        entries.push_back(mVoteStarterName);
        entries.push_back(getTeamName(mVoteNumber));
        break;
    case VoteResetScore:
        format = "/YES or /NO : %i0 : Reset All Scores";
        break;
    default:
        break;
    }

    S32 prompted = 0;
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
    {
        GameConnection *connection = clientInfo->getConnection();
        if (!connection || clientInfo->isRobot() || connection->getVote() != NotVoted) continue;
        sendMessageI(connection, MessageCyan, format, ints, entries);
        prompted++;
    }
    return prompted;
}

void ServerGame::endVote()
{
    // Cleared before the change is applied, so no vote counts as running during applyVote; the
    // kind, number and starter's name stay because they are still read below.
    mVoteTimeLeft = 0;
    S32 yes = 0, no = 0, silent = 0;
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
    {
        const GameConnection *connection = clientInfo->getConnection();
        if (!connection) continue;
        if (connection->getVote() == VotedYes)
            yes++;
        else if (connection->getVote() == VotedNo)
            no++;
        else if (!clientInfo->isRobot())
            silent++;
    }
    const IniSettings &ini = getSettings()->getIniSettings();
    const bool passed = voteScore(yes, no, silent, ini) > 0;
    if (passed) applyVote();

    TNL::Vector<StringTableEntry> outcome;
    outcome.push_back(StringTableEntry(passed ? "Pass" : "Fail"));
    TNL::Vector<S32> counts;
    counts.push_back(yes);
    counts.push_back(no);
    counts.push_back(silent);
    for (const RefPtr<ClientInfo> &clientInfo : getClientInfos())
        if (GameConnection *connection = clientInfo->getConnection())
        {
            sendMessageI(connection, MessageCyan, "Vote %e0 - %i0 yes, %i1 no, %i2 did not vote", counts, outcome);
            if (!passed && clientInfo->getName() == mVoteStarterName)
                connection->setVoteWaitMs(settingSecondsToMs(ini.voteRetryLength));
        }
}

void ServerGame::applyVote()
{
    // Stored before the game type check and before endGame, so the chosen code is already in place
    // when the game ends.
    if (mVoteType == VoteChangeLevel) mNextLevelCode = mVoteNumber;
    GameType *gameType = getGameType<GameType>();
    if (!gameType) return;

    switch (mVoteType)
    {
    case VoteChangeLevel:
        gameType->endGame(); // the level switches LevelSwitchDelayMs later
        break;
    case VoteAddTime:
        gameType->extendGameTime(U32(mVoteNumber));
        gameType->sendEndTime();
        break;
    case VoteSetTime:
        gameType->setTimeRemaining(U32(mVoteNumber), false);
        gameType->sendEndTime();
        break;
    case VoteWinningScore:
        gameType->setWinningScore(mVoteNumber);
        gameType->s2cChangeScoreToWin(U32(mVoteNumber), mVoteStarterName);
        break;
    case VoteChangeTeam:
        // The vote may have outlived the level it was started on: a team
        // the new level lacks changes nothing.
        if (mVoteNumber >= getTeamCount()) break;
        // Runs over a copy, so changes to the player list during a move cannot disturb the loop.
        for (const RefPtr<ClientInfo> &clientInfo : TNL::Vector<RefPtr<ClientInfo>>(getClientInfos()))
            if (clientInfo->getName() == mVoteStarterName) gameType->moveClientToTeam(clientInfo, mVoteNumber);
        break;
    case VoteResetScore:
        if (gameType->getGameTypeId() != CoreGameType::GameTypeId) gameType->resetScores();
        break;
    default:
        break;
    }
}

} // namespace Vyn
