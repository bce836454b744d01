// The client game and the stand-in master on loopback: the master-failure
// text shown once until a connection succeeds, the level rating cycling
// with what the master is told, the high-score tables asked for and
// grouped, and a fresh identity after a duplicate id.
//
// Bounds: the master connection is awaited at most 20 s.
#include "LevelDatabaseStandIn.h"
#include "StandInMaster.h"

#include "client/ChatCommandHandlers.h"

#include "client/AbstractChat.h"
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/HighScoresUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "game/ClientInfo.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 ConnectLimitMs = 20000;
// The rating paths scripted further down spell this number out, so they must change along with it.
constexpr U32 LevelId = 7;

class ClientGameMaster : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        auto settings = std::make_shared<GameSettings>();
        settings->setLoginCredentials("Rater", "", false);
        settings->readCmdLineParams({"-master", master.getAddressText()});
        settings->onFinishedLoading();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    }

    void TearDown() override
    {
        // The rating toggle starts rating jobs.
        EXPECT_TRUE(waitForLevelDatabaseJobs());
        game.reset();
        IniTestFolder::TearDown();
    }

    // Drives the game and the master in turn on this thread, giving the game the real time that
    // has passed since the last round. The condition is tested before the limit, so one that
    // already holds succeeds without any idling.
    bool pump(U32 limitMs, const std::function<bool()> &done)
    {
        const U32 start = TNL::getRealMilliseconds();
        U32 last = start;
        while (!done())
        {
            const U32 now = TNL::getRealMilliseconds();
            // The unsigned difference stays right when the millisecond clock wraps: from
            // 4294967290 to 10 it gives 16.
            if (now - start > limitMs) return false;
            game->idle(now - last);
            last = now;
            master.tick();
            TNL::platformSleep(1);
        }
        return true;
    }

    StandInMasterConnection *clientEnd() { return master.findConnection(MasterLinkClient); }

    // Waits for an exact line among those kept so far. A line from earlier counts as well, so a
    // test that expects a repeated request must clear the list first. The connection is looked up
    // anew each round because it may not exist yet.
    bool masterHeard(const std::string &line)
    {
        return pump(ConnectLimitMs, [&] {
            StandInMasterConnection *end = clientEnd();
            return end && std::find(end->lines.begin(), end->lines.end(), line) != end->lines.end();
        });
    }

    bool showsBox() { return dynamic_cast<ErrorMessageUserInterface *>(game->getUIManager()->getCurrentScreen()); }

    void closeBox() { game->getUIManager()->returnToPreviousScreen(); }

    StandInMaster master;
    std::unique_ptr<ClientGame> game;
};

TEST_F(ClientGameMaster, TheTimeoutTextShowsOnceUntilTheMasterAnswers)
{
    // Gives the error box a screen to return to when it is closed.
    game->getUIManager()->activate<GameUserInterface>();
    game->onMasterConnectionEnded(TNL::NetConnection::CodeTimeout, "", false);
    EXPECT_TRUE(showsBox());
    closeBox();
    // The same failure again stays silent, because the text has been shown and no connection has
    // succeeded since.
    game->onMasterConnectionEnded(TNL::NetConnection::CodeTimeout, "", false);
    EXPECT_FALSE(showsBox());

    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return game->isConnectedToMaster(); }));
    // An established connection that times out says nothing; a failed attempt does again.
    game->onMasterConnectionEnded(TNL::NetConnection::CodeTimeout, "", true);
    EXPECT_FALSE(showsBox());
    game->onMasterConnectionEnded(TNL::NetConnection::CodeTimeout, "", false);
    EXPECT_TRUE(showsBox());
}

TEST_F(ClientGameMaster, EachConnectionStartsTheLobbyWithAnEmptyPlayerList)
{
    // The list is static and outlives a connection, so names planted here would still show in the
    // lobby if connecting did not empty it.
    AbstractChat::setPlayersInGlobalChat({"Stale", "Gone"}); // from a connection before
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return game->isConnectedToMaster(); }));
    EXPECT_TRUE(AbstractChat::getPlayersInGlobalChat().empty());
}

TEST_F(ClientGameMaster, RatingsCycleUpDownAndBackAndTheMasterIsTold)
{
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return game->isConnectedToMaster(); }));
    // Without a known level, both ratings are unknown and not zero, which would read as a neutral
    // vote.
    EXPECT_EQ(game->getPlayerLevelRating(), UnknownLevelRating);
    EXPECT_EQ(game->getTotalLevelRating(), UnknownLevelRating);

    game->setLevelDatabaseId(LevelId);
    game->setPlayerLevelRating(0);
    game->setTotalLevelRating(5);
    // The total swaps the player's old vote for the new one: from 5 with a vote of 0, up gives 6,
    // down takes away 2 and gives 4, and back to neutral gives 5 again.
    const S32 ratings[] = {1, -1, 0};
    const S32 totals[] = {6, 4, 5};
    for (size_t i = 0; i < std::size(ratings); i++)
    {
        EXPECT_EQ(game->toggleLevelRating(), ratings[i]);
        EXPECT_EQ(game->getTotalLevelRating(), totals[i]);
        // The master is sent the rating plus one, so -1, 0 and 1 travel as 0, 1 and 2.
        EXPECT_TRUE(masterHeard("c2mSetLevelRating " + std::to_string(LevelId) + " " +
                                std::to_string(ratings[i] + 1)));
    }
}

TEST_F(ClientGameMaster, RatingsPostToTheLevelDatabaseWithTheUserFields)
{
    LevelDatabaseStandIn standIn;
    ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
    // The space in the password shows that the form field carries it unchanged.
    game->getSettings()->setLoginCredentials("Rater", "pass word", false);
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return game->isConnectedToMaster(); }));
    game->setLevelDatabaseId(LevelId);
    game->setPlayerLevelRating(0);
    game->getLocalClientInfo()->setAuthenticated(true, 0, 0);
    const auto &messages = game->getGameUserInterface()->getMessageArea();
    // Reads the list afresh on each call, so it can serve as a wait condition, and gives an empty
    // string while there are no lines.
    const auto lastLine = [&] { return messages.getLines().empty() ? "" : messages.getLines().back().text; };

    const std::string up = "/cindral/levels/rate/7/up";
    standIn.script(up, StandInReply::answer(302));
    standIn.script("/cindral/levels/rate/7/down", StandInReply::answer(500));
    // The /rate handler itself: this game joins no server.
    ChatHandlers::rateHandler(*game, {"rate", "up"}, "/rate up");
    // Waiting for the first post before giving the second command fixes the order, so the first
    // recorded request is the up vote.
    ASSERT_TRUE(standIn.waitForRequests(1)) << lastLine();
    ChatHandlers::rateHandler(*game, {"rate", "down"}, "/rate down");
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return lastLine() == "!!! Error rating level: 500"; }));
    EXPECT_EQ(messages.getLines().size(), 1u); // 302 is silent

    // The result is 1, the step that follows 0 in the cycle, so the player's own rating was still
    // 0 after the two commands.
    EXPECT_EQ(game->toggleLevelRating(), 1); // the toggle rates too
    ASSERT_TRUE(standIn.waitForRequests(3));
    ::unsetenv("VANTREL_LEVEL_DATABASE");
    const std::vector<std::string> requests = standIn.requests();
    EXPECT_EQ(LevelDatabaseStandIn::pathOf(requests[0]), up);
    EXPECT_EQ(requests[0].substr(0, 5), "POST ");
    EXPECT_EQ(LevelDatabaseStandIn::multipartParts(requests[0]),
              (std::map<std::string, std::string>{{"data[User][user_password]", "pass word"},
                                                  {"data[User][username]", "Rater"}}));
    EXPECT_EQ(LevelDatabaseStandIn::pathOf(requests[2]), up);
}

TEST_F(ClientGameMaster, RatingRefusalsNameTheFirstMissingCondition)
{
    // Neither condition holds at this point, and the missing database id is named first. Once the
    // id is set below, the same call gets as far as the missing master connection.
    EXPECT_FALSE(game->canRateLevel());
    EXPECT_EQ(game->getGameUserInterface()->getMessageArea().getLines().back().text,
              "!!! Level is not in database, so it cannot be rated (upload via editor)");
    game->setLevelDatabaseId(LevelId);
    EXPECT_FALSE(game->canRateLevel());
    EXPECT_EQ(game->getGameUserInterface()->getMessageArea().getLines().back().text,
              "!!! You can't rate levels until we've connected to the master server");
}

TEST_F(ClientGameMaster, HighScoresAreAskedForOnEachVisitAndGroupedAsTheyArrive)
{
    auto *scores = game->getUIManager()->getScreen<HighScoresUserInterface>();
    game->getUIManager()->activateScreen(scores); // no master yet: nothing asked
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return game->isConnectedToMaster(); }));
    // The screen was opened before there was a connection, and connecting later does not make up
    // for it. A request goes out on a visit, not on connecting.
    EXPECT_EQ(std::count(clientEnd()->lines.begin(), clientEnd()->lines.end(), "c2mRequestHighScores"), 0);

    // Plays one visit: leave the screen, open it again, see the old scores gone, wait for the
    // request and answer it. The names run p0, p1 and so on, so a group's content shows which part
    // of the list it received.
    const auto reply = [&](std::vector<const char *> groups, S32 nameCount) {
        TNL::Vector<StringTableEntry> groupNames;
        for (const char *group : groups)
            groupNames.push_back(StringTableEntry(group));
        TNL::Vector<std::string> names, points;
        for (S32 i = 0; i < nameCount; i++)
        {
            names.push_back("p" + std::to_string(i));
            points.push_back(std::to_string(1000 - i));
        }
        game->getUIManager()->returnToPreviousScreen();
        game->getUIManager()->activateScreen(scores);
        EXPECT_FALSE(scores->hasScores());
        EXPECT_TRUE(masterHeard("c2mRequestHighScores"));
        // Removes the request just heard; otherwise the next visit would find this old line and
        // pass without having asked.
        clientEnd()->lines.clear();
        clientEnd()->m2cSendHighScores(groupNames, names, points);
        return pump(ConnectLimitMs, [&] { return scores->hasScores(); });
    };
    // Twelve names over three groups make four each, so the second group starts at p4 and ends at
    // p7.
    ASSERT_TRUE(reply({"Kills", "Goals", "Flags"}, 12));
    ASSERT_EQ(scores->getScoreGroups().size(), 3u);
    EXPECT_EQ(scores->getScoreGroups()[1].names, (std::vector<std::string>{"p4", "p5", "p6", "p7"}));
    // Five names over two groups give 5 / 2 = 2 each, so the second group holds p2 and p3, and the
    // odd p4 is not added to it.
    ASSERT_TRUE(reply({"Kills", "Goals"}, 5));
    ASSERT_EQ(scores->getScoreGroups().size(), 2u);
    EXPECT_EQ(scores->getScoreGroups()[1].names, (std::vector<std::string>{"p2", "p3"}));
}

TEST_F(ClientGameMaster, ADuplicateIdGetsAFreshIdentity)
{
    // Copies the value and not the pointer, since the id could be changed in place and would then
    // always equal itself.
    const TNL::Nonce before = *game->getLocalClientInfo()->getId();
    game->onMasterConnectionEnded(TNL::NetConnection::CodeDuplicateId, "", false);
    EXPECT_NE(*game->getLocalClientInfo()->getId(), before);
    EXPECT_TRUE(showsBox());
}

} // namespace
