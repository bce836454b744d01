// The server game's own machinery with test clients over 127.0.0.1 and the
// server's clock fixed where time matters: votes, kicked hosts, suspension,
// and the status and level reports to the stand-in master.
#include "config/BanList.h"
#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "game/MasterServerConnection.h"
#include "game/gametypes/GameType.h"
#include "server/ServerGame.h"
#include "tests/config/CaseTitles.h"
#include "tests/server/ServerLoopback.h"

#include "StandInMaster.h"
#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vyn;

namespace
{

// An upper bound, not an expected duration: the waits that get it also get a condition and end as
// soon as that holds.
constexpr U32 DeliveryLimitMs = 20000;
// Server steps of the fixed clock: no multiple of a second, so each whole
// second of a vote is crossed inside one step.
constexpr U32 FixedStepMs = 100;
// Second bound beside the server time that stepsUntil() counts for itself in steps of FixedStepMs.
constexpr U32 RealLimitMs = 20000;
// Server time a call may take to arrive while the server's clock runs fast.
constexpr U32 DeliverySlackMs = 3000;

// Hosts two levels that differ in name alone, so a test can tell by index or name which one runs.
// Each has a single team, which makes 0 the one valid team index.
class TwoLevelLoopback : public ServerLoopback
{
  protected:
    // The order fixes the indexes the tests use: 0 is Arena, 1 is Second. The values of the
    // GameType line come back in later checks: 8 as the winning score, 10 minutes as the 600 in
    // the level report.
    std::vector<std::pair<std::string, std::string>> levels() const override
    {
        return {{"arena.level", "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\n"},
                {"second.level", "LevelFormat 2\nGameType 10 8\nLevelName Second\nTeam Blue 0 0 1\n"}};
    }

    // The server's own record of the player, as opposed to the getLocalClientInfo() a test client
    // holds about itself.
    ClientInfo *record(const std::string &name) const
    {
        return server->findClientInfo(StringTableEntry(name.c_str()));
    }

    // Looks through the lines the client has collected so far, so a matching line that came
    // earlier ends the wait at once. Pick a text that cannot have arrived before the step under
    // test.
    bool waitFor(TestClient &client, const std::string &text)
    {
        return pump(DeliveryLimitMs, [&] { return client.hasLineWith(text); });
    }

    // Server steps of FixedStepMs until done(); how many it took, or -1
    // when serverLimitMs of server time went by first.
    S32 stepsUntil(U32 serverLimitMs, const std::function<bool()> &done)
    {
        // Counts the checks that did not end the run. With a limit of 1000 the first ten checks
        // see 0 to 900 ms; the eleventh sees 10 * 100 >= 1000 and reports the timeout. A condition
        // that already holds at the first check gives 0.
        S32 steps = 0;
        bool timedOut = false;
        pumpFast(RealLimitMs, FixedStepMs,
                 [&]
                 {
                     // Tested before the limit, so a condition met exactly at the last check
                     // counts as reached and not as timed out.
                     if (done()) return true;
                     timedOut = U32(steps) * FixedStepMs >= serverLimitMs;
                     steps++;
                     return timedOut;
                 });
        return timedOut ? -1 : steps;
    }
};

// ---- votes ----

class VoteLoopback : public TwoLevelLoopback
{
  protected:
    void SetUp() override
    {
        TwoLevelLoopback::SetUp();
        // Set before any vote test calls host(). The fixtures without this line leave the setting
        // as ServerLoopback has it.
        settings->getIniSettings().voteEnable = true;
    }
};

// Takes the whole path of a voted level change: the client's request, the prompts, the weighted
// count, the end of the game and the delayed switch. The other vote tests call voteStart() and
// castVote() on the server directly.
TEST_F(VoteLoopback, ALevelChangeBecomesAVoteThatPassesAgainstOneSilentPlayer)
{
    host();
    TestClient &starter = join("Starter");
    TestClient &silent = join("Silent");
    // The starter may change levels on its own right, so it is the vote, not a missing right, that
    // holds the change back.
    ASSERT_TRUE(record("Starter")->isLevelChanger());
    // Players who never moved would be sent away when the game ends.
    for (const char *name : {"Starter", "Silent"})
        serverConnectionOf(name)->setObjectMovedThisGame(true);

    starter.getConnection()->c2sRequestLevelChange(1, false);
    EXPECT_TRUE(waitFor(starter, "Vote started, waiting for others to vote."));
    ASSERT_TRUE(server->isVoteRunning());
    // Prompts once a second to the one who has not voted, never to the starter.
    ASSERT_GE(stepsUntil(20000, [&] { return silent.hasLineWith("/YES or /NO : 11 : Change Level to Second"); }), 0)
        << testing::PrintToString(silent.lines);
    // The prompt for 12 comes before the one for 11 awaited above, so finding both shows a
    // countdown and not a single message.
    EXPECT_TRUE(silent.hasLineWith("/YES or /NO : 12 : Change Level to Second"));
    EXPECT_FALSE(starter.hasLineWith("/YES or /NO"));
    // The level asked for must not start while the vote is still open.
    EXPECT_EQ(server->getCurrentLevelIndex(), 0);

    // 3 for the starter's yes, -1 for the silent one: passes, and the game ends.
    ASSERT_GE(stepsUntil(20000, [&] { return !server->isVoteRunning(); }), 0);
    EXPECT_TRUE(server->getGameType<GameType>()->isGameOver());
    // A passed vote does not switch at once: it ends the game and leaves the chosen index as the
    // next level code, which the normal end-of-game switch then uses.
    EXPECT_EQ(server->getNextLevelCode(), 1);
    EXPECT_TRUE(waitFor(silent, "Vote Pass - 1 yes, 0 no, 1 did not vote"));

    // The level switches 5 s of game time later.
    const S32 steps = stepsUntil(20000, [&] { return server->getCurrentLevelIndex() == 1; });
    // Two steps of slack on either side turn 5000 ms into 4800 to 5200, or 48 to 52 steps. A
    // timeout gives -1, so -100 ms, and fails here.
    EXPECT_GE(steps * S32(FixedStepMs), S32(LevelSwitchDelayMs) - 2 * S32(FixedStepMs));
    EXPECT_LE(steps * S32(FixedStepMs), S32(LevelSwitchDelayMs) + 2 * S32(FixedStepMs));
    // The voted index is used up by the switch; left in place, it would send the following game to
    // the same level again.
    EXPECT_EQ(server->getNextLevelCode(), NextLevel);
}

// Walks two players through the messages castVote() and voteStart() can answer with. The order
// matters: each step relies on the vote state the previous one left behind.
TEST_F(VoteLoopback, VotesAreCountedChangedRefusedAndAFailureLocksItsStarter)
{
    host();
    TestClient &starter = join("Starter");
    TestClient &voter = join("Voter");
    ClientInfo *starterRecord = record("Starter");
    ClientInfo *voterRecord = record("Voter");

    // No vote has been started yet, so there is nothing this yes could be counted for.
    server->castVote(voterRecord, true);
    EXPECT_TRUE(waitFor(voter, "error !!! Nothing to vote on"));

    ASSERT_TRUE(server->voteStart(starterRecord, Game::VoteWinningScore, 20));
    server->castVote(starterRecord, true); // the starter's yes is counted already
    EXPECT_TRUE(waitFor(starter, "error !!! Already voted"));
    server->castVote(voterRecord, true);
    EXPECT_TRUE(waitFor(voter, "Voted Yes"));
    // A second, different vote replaces the first. The tally below therefore reads 1 yes, 1 no,
    // and not 2 yes, 1 no.
    server->castVote(voterRecord, false);
    EXPECT_TRUE(waitFor(voter, "Changed vote to No"));
    // True does not mean that a vote has started. It means the request has been dealt with, here
    // by a refusal; false tells the caller to apply the change without a vote.
    ASSERT_TRUE(server->voteStart(voterRecord, Game::VoteResetScore, 0));
    EXPECT_TRUE(waitFor(voter, "error Can't start a new vote when there is one pending."));

    // Everyone has voted: the vote ends at the next whole second, not after 12.
    const S32 steps = stepsUntil(20000, [&] { return !server->isVoteRunning(); });
    EXPECT_LE(steps * S32(FixedStepMs), 2000);
    // 3 - 3 = 0 does not pass.
    EXPECT_TRUE(waitFor(starter, "Vote Fail - 1 yes, 1 no, 0 did not vote"));
    // The failed vote leaves the 8 from the level file in place of the 20 voted on.
    EXPECT_EQ(server->getGameType<GameType>()->getWinningScore(), 8);

    // Returns true again, although the lock refuses the vote: the starter must not get the change
    // applied directly because its last vote failed.
    ASSERT_TRUE(server->voteStart(starterRecord, Game::VoteWinningScore, 20));
    EXPECT_TRUE(waitFor(starter, "Can't start vote, try again 29 seconds later."));
    EXPECT_FALSE(server->isVoteRunning());
    // The lock is the starter's alone.
    ASSERT_TRUE(server->voteStart(voterRecord, Game::VoteWinningScore, 20));
    EXPECT_TRUE(server->isVoteRunning());
}

// Compares the time left in the game with the length of the vote. The votes on game time depend on
// it, while a level change does not.
TEST_F(VoteLoopback, TimeVotesNeedTimeLeftUnlessTheGameHasNoLimit)
{
    host();
    TestClient &starter = join("Starter");
    TestClient &other = join("Other");
    GameType *gameType = server->getGameType<GameType>();

    // A negative length in a hand-edited INI is no length: no vote.
    settings->getIniSettings().voteLength = -5;
    // False hands the change back to be applied without a vote, the same answer as for a length of
    // 0 or with voting turned off.
    EXPECT_FALSE(server->voteStart(record("Starter"), Game::VoteChangeLevel, 1));
    EXPECT_FALSE(server->isVoteRunning());
    // Back to 12 s, so that the 5 s of game time set next are too few for a vote to finish.
    settings->getIniSettings().voteLength = 12;

    gameType->setTimeRemaining(5000, false); // shorter than the 12 s vote
    EXPECT_TRUE(server->voteStart(record("Starter"), Game::VoteAddTime, 60000));
    EXPECT_TRUE(waitFor(starter, "error Not enough time"));
    EXPECT_FALSE(server->isVoteRunning());
    // A level change is voted on whatever the time.
    EXPECT_TRUE(server->voteStart(record("Starter"), Game::VoteChangeLevel, 1));
    EXPECT_TRUE(server->isVoteRunning());
    // With both votes in, the count is 3 - 3 = 0. The vote fails, so the game goes on for the
    // checks below, and it ends early because nobody is left to wait for.
    server->castVote(record("Other"), false);
    ASSERT_GE(stepsUntil(20000, [&] { return !server->isVoteRunning(); }), 0);

    // The second argument takes the time limit away. From here on Other starts the votes, since
    // the failed vote has locked Starter out and that refusal would mask the one being tested.
    gameType->setTimeRemaining(0, true);
    // Passed, a set-time vote of 0 would end the game at once: refused.
    EXPECT_TRUE(server->voteStart(record("Other"), Game::VoteSetTime, 0));
    EXPECT_TRUE(waitFor(other, std::string("error ") + InvalidGameTimeMessage));
    EXPECT_FALSE(server->isVoteRunning());
    // With no limit there is no remaining time to fall short of, so a usable length does start a
    // vote.
    EXPECT_TRUE(server->voteStart(record("Other"), Game::VoteSetTime, 90000));
    EXPECT_TRUE(server->isVoteRunning());
}

// The team index is stored when the vote starts and used when it ends, and the level can have
// changed in between. It therefore has to be checked against the teams present at the end.
TEST_F(VoteLoopback, ATeamVoteEndingOnALevelWithFewerTeamsChangesNothing)
{
    host();
    join("Starter");
    join("Other");
    ASSERT_EQ(server->getTeamCount(), 1);
    // Started for team 1 of a two-team level; the level now has one team.
    ASSERT_TRUE(server->voteStart(record("Starter"), Game::VoteChangeTeam, 1));
    // Other stays silent, so the count is 3 - 1 = 2 and the vote passes. The change is then
    // dropped when it is applied, not by losing the vote.
    ASSERT_GE(stepsUntil(20000, [&] { return !server->isVoteRunning(); }), 0);
    EXPECT_EQ(record("Starter")->getTeamIndex(), 0);
}

// Needs no clients or hosted level: the answer is false before anything would be sent, so a player
// record without a connection is enough. The first part relies on voting being off in fresh
// settings.
TEST(VoteRules, WithVotingOffEveryRequestAppliesAtOnce)
{
    auto settings = std::make_shared<GameSettings>();
    ServerGame server(TNL::Address("IP:127.0.0.1:0"), settings, std::make_shared<StringLevelSource>(""), false,
                      true);
    RefPtr<ClientInfo> player = new FullClientInfo(&server, nullptr, StringTableEntry("P"), false);
    // Counts through the kinds by number, from the first to VoteResetScore. A kind added after
    // that one is covered only once this bound is moved.
    for (S32 kind = Game::VoteChangeLevel; kind <= Game::VoteResetScore; kind++)
        EXPECT_FALSE(server.voteStart(player, kind, 0));
    settings->getIniSettings().voteEnable = true;
    // Voting is on now, so the length of 0 alone is what rules the vote out.
    settings->getIniSettings().voteLength = 0;
    EXPECT_FALSE(server.voteStart(player, Game::VoteChangeLevel, 0));
}

// One tally with its weights. A score above 0 passes, so a tie such as 3 - 3 = 0 fails.
struct VoteScoreCase
{
    const char *title;
    S32 yes, no, silent;
    // Signed factors for the three counts: a no lowers the score by being negative, and silence
    // can count either way. Two yes, one no and one silent with 3, -3 and -1 give 6 - 3 - 1 = 2,
    // which passes.
    S32 yesStrength, noStrength, nothingStrength;
    bool passes;
};

// Three silent players cancel one yes, 3 - 3 = 0, while two silent ones with a strength of 1 raise
// it to 3 + 2 = 5.
const VoteScoreCase VoteScoreCases[] = {
    {"starter against one silent", 1, 0, 1, 3, -3, -1, true},
    {"starter against one no", 1, 1, 0, 3, -3, -1, false},
    {"starter against three silent", 1, 0, 3, 3, -3, -1, false},
    {"two yes against one no and one silent", 2, 1, 1, 3, -3, -1, true},
    {"silence counted for", 1, 0, 2, 3, -3, 1, true},
    {"huge strengths do not wrap", 3, 0, 0, 2000000000, -3, -1, true},
    {"huge negative strengths do not wrap", 0, 3, 0, 3, -2000000000, -1, false},
};

class VoteScoreTest : public ::testing::TestWithParam<VoteScoreCase>
{
};

// Sets all three strengths, so the defaults of the INI settings have no part in the result. Only
// the sign of the score is compared, not its value.
TEST_P(VoteScoreTest, CountsTheWeightedVotes)
{
    const VoteScoreCase &c = GetParam();
    IniSettings ini;
    ini.voteYesStrength = c.yesStrength;
    ini.voteNoStrength = c.noStrength;
    ini.voteNothingStrength = c.nothingStrength;
    EXPECT_EQ(voteScore(c.yes, c.no, c.silent, ini) > 0, c.passes);
}

INSTANTIATE_TEST_SUITE_P(VoteRules, VoteScoreTest, ::testing::ValuesIn(VoteScoreCases), CaseTitleName());

// The cases fit comparing the whole seconds contained in the time left before and after a step.
// 12000 to 11999 goes from 12 to 11 and is due; 11999 to 11000 stays at 11 and is not, as the
// prompt falls to the step that leaves 11000. A step over several seconds is due once.
TEST(VoteRules, APromptIsDueWhereAWholeSecondIsCrossed)
{
    const struct
    {
        U32 left, elapsed;
        bool due;
    } cases[] = {{12000, 1, true},    {11999, 1, false},   {11001, 2, true},    {11500, 400, false},
                 {11500, 600, true},  {12000, 1000, true}, {11500, 1000, true}, {12000, 3000, true},
                 {11999, 999, false}, {1, 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(crossesWholeSecond(c.left, c.elapsed), c.due) << c.left << " - " << c.elapsed;
}

// ---- kicks ----

TEST_F(TwoLevelLoopback, AKickedHostIsRefusedWithThreeUntilThirtySecondsOfIdleTimeHavePassed)
{
    host();
    settings->getBanList().addToKickList(TNL::Address("IP:127.0.0.1:1"));
    TestClient &first = addClient("Kicked");
    EXPECT_FALSE(connect(first, "pw"));
    ASSERT_TRUE(first.connectionEnd.has_value());
    EXPECT_EQ(first.connectionEnd->reason, U32(ReasonKicked));
    // A refused client must not leave a record among the server's players.
    EXPECT_TRUE(serverNames().empty());

    // The server's clock, fixed (the connect attempts above and below add
    // a little real time too): 28 s are not enough, 30 s are.
    for (S32 i = 0; i < 28; i++)
        server->idle(1000);
    TestClient &second = addClient("Again");
    EXPECT_FALSE(connect(second, "pw"));
    EXPECT_EQ(second.connectionEnd->reason, U32(ReasonKicked));
    // 28 + 1 + 1 = 30 s, and the last millisecond takes the total past the limit. The time runs
    // down through idle() although no player is on the server.
    server->idle(1000);
    server->idle(1000);
    server->idle(1);
    EXPECT_TRUE(connect(addClient("Later"), "pw"));
}

TEST_F(TwoLevelLoopback, AClaimToBeLoggedInCountsForNothingWithoutAMasterToCheckIt)
{
    host();
    // In the name field *NonAuthenticated stands for players whose login is not verified, not for
    // a nickname.
    ASSERT_TRUE(settings->getBanList().parseBanLine("127.0.0.1|*NonAuthenticated|20110131T123000|99999999"));
    TestClient &claimant = addClient("Claimant");
    // The client marks itself as logged in. This server has no master to ask, so it must treat the
    // player as unverified, and the ban applies at connect.
    claimant.getLocalClientInfo()->setAuthenticated(true, 0, 0);
    EXPECT_FALSE(connect(claimant, "pw"));
    ASSERT_TRUE(claimant.connectionEnd.has_value());
    EXPECT_EQ(claimant.connectionEnd->reason, U32(ReasonBanned));
}

// A second Eve would be renamed because the name is taken, and the ban on Eve would not match the
// new name. The ban has to be checked against the name as the client asked for it.
TEST_F(TwoLevelLoopback, ABannedNameCannotComeBackAsItsUniqueVariant)
{
    host();
    join("Eve");
    settings->getBanList().addToBanList("Eve", 10); // banned while playing
    TestClient &again = addClient("Eve");             // would be "Eve.0"
    EXPECT_FALSE(connect(again, "pw"));
    ASSERT_TRUE(again.connectionEnd.has_value());
    EXPECT_EQ(again.connectionEnd->reason, U32(ReasonBanned));
    // Admitted from the same address, which shows that the ban goes by name.
    EXPECT_TRUE(connect(addClient("Adam"), "pw"));
}

// ---- suspension ----

TEST_F(TwoLevelLoopback, TheOnlyPlayerWaitingSuspendsTheGameTwoSecondsLaterAndReturningResumesIt)
{
    host();
    TestClient &player = join("Solo");
    ASSERT_FALSE(server->isSuspended());

    // Returning inside the delay cancels it.
    player.getConnection()->c2sPlayerRequestSpawnDelayed(false);
    // The server knows two stages: isSuspendedOrSuspending() turns true when the request arrives,
    // isSuspended() only once the delay has run out.
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->isSuspendedOrSuspending(); }));
    EXPECT_FALSE(server->isSuspended());
    // A condition that is never true makes stepsUntil() run its full time. 1000 ms is half the
    // delay, so the countdown is still running when the player returns.
    stepsUntil(1000, [] { return false; });
    player.getConnection()->c2sPlayerSpawnUndelayed();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return !server->isSuspendedOrSuspending(); }));
    // Runs past the 2 s at which the cancelled countdown would have ended, so one that was left
    // running would show up here.
    stepsUntil(3000, [] { return false; });
    EXPECT_FALSE(server->isSuspended());

    player.getConnection()->c2sPlayerRequestSpawnDelayed(false);
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->isSuspendedOrSuspending(); }));
    const S32 steps = stepsUntil(10000, [&] { return server->isSuspended(); });
    EXPECT_GE(steps * S32(FixedStepMs), S32(SuspendDelayMs) - 2 * S32(FixedStepMs));
    EXPECT_LE(steps * S32(FixedStepMs), S32(SuspendDelayMs) + 2 * S32(FixedStepMs));
    EXPECT_TRUE(waitFor(player, "suspended"));

    player.getConnection()->c2sPlayerSpawnUndelayed();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return !server->isSuspended(); }));
    EXPECT_TRUE(waitFor(player, "resumed"));
}

TEST_F(TwoLevelLoopback, AnAdminsSuspensionHoldsUntilThatAdminLeaves)
{
    host();
    TestClient &admin = join("Admin");
    TestClient &other = join("Other");
    // The role is set straight on the server's record, so the test needs no admin login.
    record("Admin")->setRole(RoleAdmin);

    admin.getConnection()->s2rSetSuspendGame(true);
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->isSuspended(); }));
    // The server remembers the connection that asked for the suspension. This is what ties the
    // hold to one admin and lets that admin's leaving end it.
    EXPECT_EQ(server->getSuspensionRequester(), serverConnectionOf("Admin"));
    // Another active player coming back does not end the admin's hold.
    other.getConnection()->c2sPlayerRequestSpawnDelayed(false);
    // Nothing visible is expected to change, so there is no condition to wait for; settle() gives
    // the call time to arrive before the next one is sent.
    settle();
    other.getConnection()->c2sPlayerSpawnUndelayed();
    settle();
    EXPECT_TRUE(server->isSuspended());

    admin.disconnect();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return !server->isSuspended(); }));
    EXPECT_TRUE(waitFor(other, "resumed"));
}

TEST_F(TwoLevelLoopback, TheLastHumanLeavingSwitchesTheLevelAndLeavesTheGameSuspended)
{
    host();
    TestClient &player = join("Solo");
    ASSERT_FALSE(server->isSuspended());
    player.disconnect();
    // The switch comes from the disconnect itself: no vote was held and no game was played to its
    // end.
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->getCurrentLevelIndex() == 1; }));
    EXPECT_TRUE(server->isSuspended());
}

// ---- shutdown ----

TEST_F(TwoLevelLoopback, AShutdownAtTheSixteenBitLimitWaitsForTheOthersToLeave)
{
    host();
    join("Owner");
    TestClient &other = join("Other");
    // 65535 is the largest value sixteen bits hold. The countdown must survive it without wrapping
    // to a short time, so five seconds later the shutdown is still not due.
    server->requestShutdown(true, 65535, serverConnectionOf("Owner"), "later");
    stepsUntil(5000, [] { return false; });
    EXPECT_FALSE(server->isReadyToShutdown(FixedStepMs));

    // Of 65535 s about 65530 are left after five seconds, and the text below matches 65530 to
    // 65539. A player who joins late gets the remaining time and a standard reason instead of the
    // "later" given with the request.
    TestClient &late = join("Late");
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return late.hasLineWith("s2cInitiateShutdown 6553"); }))
        << testing::PrintToString(late.lines);
    EXPECT_TRUE(late.hasLineWith("\"Owner\" \"Sorry -- server shutting down\" 0"));
    other.disconnect();
    late.disconnect();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->getPlayerCount() == 1; }));
    // With 0 ms passed the countdown cannot be the cause: the shutdown is due because the
    // requester is the one player left.
    EXPECT_TRUE(server->isReadyToShutdown(0));
}

TEST_F(TwoLevelLoopback, AShutdownWhoseRequesterLeftIsDueOnceTheOthersHaveLeftToo)
{
    host();
    TestClient &owner = join("Owner");
    TestClient &other = join("Other");
    server->requestShutdown(true, 65535, serverConnectionOf("Owner"), "later");
    owner.disconnect();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->getPlayerCount() == 1; }));
    // One player is left, as at the end of the test above, but it is not the requester. The count
    // alone must not decide.
    EXPECT_FALSE(server->isReadyToShutdown(0));
    other.disconnect();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return server->getPlayerCount() == 0; }));
    EXPECT_TRUE(server->isReadyToShutdown(0));
}

TEST_F(TwoLevelLoopback, ALevelStartsWithThePlayersWhoDidNotMoveFirst)
{
    host();
    join("Mover");
    join("Newcomer");
    // Mover joined first, so an unsorted list would still begin with Mover after the switch.
    serverConnectionOf("Mover")->setObjectMovedThisGame(true);
    server->switchLevel(1);
    EXPECT_EQ(serverNames(), (std::vector<std::string>{"Newcomer", "Mover"}));
    // Handed to the new game type and flagged anew.
    EXPECT_FALSE(serverConnectionOf("Mover")->getObjectMovedThisGame());
    EXPECT_EQ(record("Mover")->getTeamIndex(), 0);
}

// ---- the level's object count ----

class ObjectCountLoopback : public TwoLevelLoopback
{
  protected:
    // Both levels must hold the same number of objects, as the last test step compares the second
    // level with the count of the first.
    std::vector<std::pair<std::string, std::string>> levels() const override { return twoLevelsOfTheSameObjects(); }

    // -1 stands for a client that has no game type yet. No level has that count, so the comparison
    // fails with a readable value instead of using a null pointer.
    static S32 announcedCount(TestClient &client)
    {
        auto *gameType = client.getGameType<GameType>();
        return gameType ? gameType->getLevelObjectCount() : -1;
    }
};

TEST_F(ObjectCountLoopback, ClientsAreToldTheCountOfTheLevelsOwnObjects)
{
    host();
    const S32 levelCount = S32(server->getLevelObjectCount());
    // A lower bound, because a count stuck at 0 on both sides would satisfy all the equalities
    // that follow.
    EXPECT_GE(levelCount, 7); // the game type, the wall twice, the spawn, the items
    TestClient &first = join("First");
    EXPECT_EQ(announcedCount(first), levelCount);

    // What the game makes later (ships, shots, drops) is no part of it.
    ASSERT_GT(server->getObjectsAdded(), U32(levelCount)); // the first player's ship at least
    TestClient &late = join("Late");
    EXPECT_EQ(announcedCount(late), levelCount);

    // The next level of the same objects counts as many, not the sum.
    server->switchLevel(1);
    // The client sends off one of these lines for the join and a second for the new level. Before
    // the second it may still hold the old game type with its old count.
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return first.countLines("s2cSyncMessagesComplete") == 2; }));
    EXPECT_EQ(S32(server->getLevelObjectCount()), levelCount);
    EXPECT_EQ(announcedCount(first), levelCount);
}

// ---- the level list ----

TEST_F(TwoLevelLoopback, LevelChangersHearOfLevelsAddedAndRemoved)
{
    host();
    TestClient &changer = join("Changer");
    ASSERT_TRUE(record("Changer")->isLevelChanger());
    // Reads the client's own copy anew on each call, since messages from the server change it
    // while the test pumps.
    auto listed = [&] { return changer.getConnection()->getLevelList().size(); };
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return listed() == 2; }));

    LevelInfo info("third.level", "");
    info.levelName = "Third";
    EXPECT_EQ(server->addLevel(info), 2);
    EXPECT_EQ(server->addLevel(info), 2); // known: nobody is told again
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return listed() == 3; }));
    // Gives a second announcement time to arrive; it would make the list 4 long.
    settle();
    EXPECT_EQ(listed(), 3);
    EXPECT_STREQ(changer.getConnection()->getLevelList()[2].name.getString(), "Third");
    server->removeLevel(2);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return listed() == 2; }));
    server->resendLevelList("Level Third added to server");
    EXPECT_TRUE(waitFor(changer, "Level Third added to server"));
    EXPECT_STREQ(server->getLevelNameFromIndex(NextLevel).getString(), "Second");

    // An index of -1 removes all the levels, at the server and in the clients' lists.
    server->removeLevel(-1);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return listed() == 0; }));
    EXPECT_EQ(server->getLevelCount(), 0);
    EXPECT_STREQ(server->getLevelNameFromIndex(NextLevel).getString(), "");
}

TEST_F(TwoLevelLoopback, AHostileServerCannotGrowAClientsLevelListWithoutBound)
{
    host();
    TestClient &changer = join("Changer");
    auto listed = [&] { return changer.getConnection()->getLevelList().size(); };
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return listed() == 2; }));

    // The server's end of the connection sends more levels than a list holds.
    GameConnection *hostile = record("Changer")->getConnection();
    // Sent on the connection directly, past the server's own level list. The client already lists
    // 2 levels, so this goes 2 over the limit.
    for (S32 i = 0; i < MaxServerLevelListEntries; i++)
        hostile->s2cAddLevel(StringTableEntry(("Flood " + std::to_string(i)).c_str()), 1);
    // Sent after the flood and delivered in order: once the marker shows, the client has handled
    // all the levels before it.
    hostile->s2cDisplayErrorMessage(StringTableEntry("!!! marker"));
    ASSERT_TRUE(waitFor(changer, "error !!! marker"));
    // The list stops at the limit and keeps what came first: the two real levels, then Flood 0 at
    // index 2.
    EXPECT_EQ(listed(), MaxServerLevelListEntries);
    EXPECT_STREQ(changer.getConnection()->getLevelList()[2].name.getString(), "Flood 0");
}

// ---- master reports ----

class ReportLoopback : public TwoLevelLoopback
{
  protected:
    // The master's address has to be known when the server starts, and the server tries to connect
    // only after being told it is ready. Waiting for both ends lets a test fetch the master's
    // connection right afterwards.
    bool hostLinked()
    {
        host({"-master", master.getAddressText()});
        server->setReadyToConnectToMaster(true);
        return pumpWithMaster(
            DeliveryLimitMs, [&] { return server->isConnectedToMaster() && master.findConnection(MasterLinkServer); });
    }

    bool pumpWithMaster(U32 limitMs, const std::function<bool()> &done)
    {
        return pump(limitMs,
                    [&]
                    {
                        master.tick();
                        return done();
                    });
    }

    // Server steps of FixedStepMs with the master running; how many until done().
    S32 masterStepsUntil(U32 limitMs, const std::function<bool()> &done)
    {
        // Passes on the -1 of stepsUntil() when the time runs out.
        return stepsUntil(limitMs,
                          [&]
                          {
                              master.tick();
                              return done();
                          });
    }

    StandInMaster master;
};

TEST_F(ReportLoopback, StatusGoesToTheMasterOnlyWhenItChanges)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    ASSERT_GE(masterStepsUntil(30000, [&] { return end->countLines("s2mUpdateServerStatus") == 1; }), 0);
    // The second number is the player count: 0 here, 1 in the line after Joiner has come.
    EXPECT_TRUE(end->hasLine("s2mUpdateServerStatus Arena Vanmatch 0 0 127 0")) << end->lines.size();

    // Nothing changes: checked 20 s after the send, then every 5 s, never sent.
    masterStepsUntil(MasterStatusSentMs + 2 * MasterStatusCheckMs, [] { return false; });
    // The steps above cover the 20 s wait and two more checks of 5 s, so an unchanged status had
    // its chances to be sent again.
    EXPECT_EQ(end->countLines("s2mUpdateServerStatus"), 1u);

    // A change goes at the next 5 s check; the fast server clock lets the
    // call's delivery take some hundred ms of it too.
    join("Joiner");
    const S32 steps = masterStepsUntil(30000, [&] { return end->countLines("s2mUpdateServerStatus") == 2; });
    ASSERT_GE(steps, 0);
    // 5000 ms to the next check plus 3000 ms for delivery, so at most 80 steps.
    EXPECT_LE(steps * S32(FixedStepMs), S32(MasterStatusCheckMs + DeliverySlackMs));
    EXPECT_TRUE(end->hasLine("s2mUpdateServerStatus Arena Vanmatch 0 1 127 0"));
}

TEST_F(ReportLoopback, EachLevelIsReportedSixSecondsAfterItStartsOncePerRun)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    const S32 steps = masterStepsUntil(20000, [&] { return end->countLines("s2mSendLevelInfo") == 1; });
    EXPECT_LE(steps * S32(FixedStepMs), S32(LevelReportDelayMs) + 2 * S32(FixedStepMs));
    // One step more of slack than above, as some of the 6 s can pass while hostLinked() is still
    // waiting. That makes 5700 to 6200 ms.
    EXPECT_GE(steps * S32(FixedStepMs), S32(LevelReportDelayMs) - 3 * S32(FixedStepMs));
    // Taken while Arena runs and kept, because getLevelHash() changes with the level and the last
    // check needs the first one.
    const std::string hash = server->getLevelHash();
    EXPECT_TRUE(end->hasLine("s2mSendLevelInfo " + hash + " Arena  Vanmatch 0 1 8 600"));

    server->switchLevel(1);
    ASSERT_GE(masterStepsUntil(20000, [&] { return end->countLines("s2mSendLevelInfo") == 2; }), 0);
    server->switchLevel(0); // back on the first: reported already
    // Longer than the 6 s delay, so a repeated report of Arena would have arrived by now.
    masterStepsUntil(8000, [] { return false; });
    EXPECT_EQ(end->countLines("s2mSendLevelInfo"), 2u);
    EXPECT_EQ(end->countLines("s2mSendLevelInfo " + hash), 1u);
}

TEST_F(ReportLoopback, AClaimTheMasterTurnsDownMeetsTheBanOnUnverifiedPlayers)
{
    ASSERT_TRUE(hostLinked());
    StandInMasterConnection *end = master.findConnection(MasterLinkServer);
    ASSERT_TRUE(settings->getBanList().parseBanLine("127.0.0.1|*NonAuthenticated|20110131T123000|99999999"));
    TestClient &claimant = addClient("Claimant");
    claimant.getLocalClientInfo()->setAuthenticated(true, 0, 0);
    // The master can check the claim: admitted until it answers.
    ASSERT_TRUE(connect(claimant, "pw"));
    ASSERT_TRUE(pumpWithMaster(DeliveryLimitMs, [&] { return end->countLines("s2mRequestAuthentication") == 1; }));
    // The answer must carry the id the server asked about, which is the one the client presented
    // when it connected.
    const Vector<U8> id = claimant.getLocalClientInfo()->getId()->toBytes();
    constexpr U32 TurnedDown = 3; // any answer but success, unknown or try again
    end->m2sSetAuthenticated_019(id, StringTableEntry("Claimant"), TurnedDown, 0, 0);
    // The player is already in the game, so the ban is checked again when the answer comes, and
    // the connection ends with the same reason as a refusal at the door.
    ASSERT_TRUE(pumpWithMaster(DeliveryLimitMs, [&] { return claimant.connectionEnd.has_value(); }));
    EXPECT_EQ(claimant.connectionEnd->reason, U32(ReasonBanned));
}

} // namespace
