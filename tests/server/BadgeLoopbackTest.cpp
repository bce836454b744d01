// Badges earned in real server games on 127.0.0.1 with four headless test
// clients (two of them authenticated) and a stand-in master: each game
// type's badge reaches the master and every client and sets the player's
// badge bit, which the other clients learn too. Without an established
// master connection, or for a player who left, nothing goes out.
//
// Bounds: every wait has its own limit of at most 20 s, a safety net only.
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/items/CTFGameType.h"
#include "game/items/FlagItem.h"
#include "game/items/NexusFlagItem.h"
#include "game/items/NexusGameType.h"
#include "game/items/NexusZone.h"
#include "game/items/RabbitGameType.h"
#include "game/items/SoccerGameType.h"
#include "game/items/ZoneControlGameType.h"
#include "game/objects/ObjType.h"
#include "game/ship/Projectile.h"
#include "game/ship/Ship.h"
#include "tests/config/CaseTitles.h"
#include "tests/server/ServerLoopback.h"

#include "StandInMaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 WaitLimitMs = 20000;

class BadgeLoopback;

struct BadgeCase
{
    const char *title;
    const char *level; // after the format line
    U32 badge;
    // Makes Alice earn the badge on the running server.
    std::function<void(BadgeLoopback &)> earn;
};

void PrintTo(const BadgeCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Public: the case table's lambdas drive the game through it.
class BadgeLoopback : public ServerLoopback
{
  public:
    std::string levelText() const override { return std::string("LevelFormat 2\n") + mLevel; }

    // Alice and Carol on team 0, Bob and Dave on team 1, each with a ship;
    // Alice and Bob authenticated; every client through its initial sync.
    void playFour(const char *level)
    {
        mLevel = level;
        writeText("arena.level", levelText());
        host();
        const char *names[] = {"Alice", "Bob", "Carol", "Dave"};
        for (S32 i = 0; i < 4; i++)
            join(names[i]);
        for (S32 i = 0; i < 4; i++)
        {
            // The spawned ships, moved apart and clear of the level's items.
            ships[i] = record(names[i])->getShip<Ship>();
            ASSERT_NE(ships[i], nullptr) << names[i];
            record(names[i])->setTeamIndex(i % 2);
            ships[i]->setTeam(i % 2);
            ships[i]->setPosVelAng(Point(-600 + 400 * i, 900), Point(0, 0), 0);
            // As players who flew: the game over keeps them.
            serverConnectionOf(names[i])->setObjectMovedThisGame(true);
        }
        record("Alice")->setAuthenticated(true, 0, 0);
        record("Bob")->setAuthenticated(true, 0, 0);
    }

    void connectMaster()
    {
        settings->readCmdLineParams({"-master", master.getAddressText()});
        settings->onFinishedLoading();
        server->setReadyToConnectToMaster(true);
        ASSERT_TRUE(
            pumpWithMaster([&] { return server->isConnectedToMaster() && master.findConnection(1); }));
    }

    bool pumpWithMaster(const std::function<bool()> &done, U32 limitMs = WaitLimitMs)
    {
        return pump(limitMs,
                    [&]
                    {
                        master.tick();
                        return done();
                    });
    }

    bool everyClientHas(const std::string &line) const
    {
        for (const std::unique_ptr<TestClient> &client : clients)
            if (!client->hasLine(line)) return false;
        return true;
    }

    // What the client knows of the player.
    static ClientInfo *seenBy(TestClient &client, const char *name)
    {
        return client.findClientInfo(StringTableEntry(name));
    }

    ClientInfo *record(const char *name) const { return server->findClientInfo(StringTableEntry(name)); }
    ServerGame &game() const { return *server; }
    template <class T> T *gameType() const { return server->getGameType<T>(); }

    static constexpr S32 AnyTeam = std::numeric_limits<S32>::max();
    // The first object of the type (and team) on the server.
    template <class T> T *findFirst(U8 type, S32 team = AnyTeam) const
    {
        Vector<DatabaseObject *> found;
        server->getGameObjDatabase()->findObjects(type, found);
        for (DatabaseObject *object : found)
            if (team == AnyTeam || static_cast<VtObject *>(object)->getTeam() == team)
                return static_cast<T *>(object);
        return nullptr;
    }

    void setTeamScore(S32 team, S32 score) const
    {
        static_cast<Team *>(server->getTeam(team))->setScore(score);
        gameType<GameType>()->updateLeadingTeam();
    }

    Ship *ships[4] = {};
    StandInMaster master;

  private:
    const char *mLevel = "";
};

const BadgeCase BadgeCases[] = {
    {"capture the flag: the last-second win",
     "CTFGameType 0 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nFlagItem 0 -300 0\nFlagItem 1 300 0\n",
     CTFGameType::LastSecondWinBadge,
     [](BadgeLoopback &t)
     {
         // Without a time limit every capture is in the final second.
         t.findFirst<FlagItem>(TypeNumber::Flag, 1)->collide(t.ships[0]);
         t.findFirst<FlagItem>(TypeNumber::Flag, 0)->collide(t.ships[0]);
         t.gameType<GameType>()->endGame(); // won 1 to 0
     }},
    {"zone control: every zone of every touchdown",
     "ZoneControlGameType 0 9\nTeam Blue 0 0 1\nTeam Red 1 0 0\nFlagItem -1 0 0\n"
     "GoalZone -1 -1000 -100 -900 -100 -900 0 -1000 0\nGoalZone -1 900 -100 1000 -100 1000 0 900 0\n"
     "GoalZone -1 -50 -700 50 -700 50 -600 -50 -600\n",
     ZoneControlGameType::ZoneControllerBadge,
     [](BadgeLoopback &t)
     {
         t.findFirst<FlagItem>(TypeNumber::Flag)->collide(t.ships[0]);
         Vector<DatabaseObject *> zones;
         t.game().getGameObjDatabase()->findObjects(TypeNumber::GoalZone, zones);
         for (DatabaseObject *zone : zones)
             t.gameType<ZoneControlGameType>()->shipTouchZone(t.ships[0], static_cast<VtObject *>(zone));
         t.setTeamScore(0, 9); // the winning score
         t.gameType<GameType>()->endGame();
     }},
    {"rabbit: the raging rabid rabbit", "RabbitGameType 0 100 30 1\nTeam Hunters 0 0 1\nFlagItem -1 0 0\n",
     RabbitGameType::RagingRabidRabbitBadge,
     [](BadgeLoopback &t)
     {
         t.findFirst<FlagItem>(TypeNumber::Flag)->collide(t.ships[0]); // Alice is the rabbit
         for (S32 kill = 0; kill < 7; kill++)
             t.record("Alice")->addKill();
         TNL::RefPtr<Projectile> shot = new Projectile(WeaponPhaser, Point(0, 0), Point(600, 0), t.ships[0]);
         t.gameType<RabbitGameType>()->onShipKilled(t.record("Bob"), t.ships[1], shot);
     }},
    {"soccer: the hat trick", "SoccerGameType 0 100\nTeam Blue 0 0 1\nTeam Red 1 0 0\n",
     SoccerGameType::HatTrickBadge,
     [](BadgeLoopback &t)
     {
         for (S32 goal = 0; goal < SoccerGameType::HatTrickGoals; goal++)
             t.gameType<SoccerGameType>()->scoreGoal(t.ships[0], StringTableEntry("Alice"), 0, Point(0, 0), 1,
                                                     1);
     }},
    {"nexus: twenty-five flags at once",
     "NexusGameType 0 1 15 10000\nTeam Blue 0 0 1\nTeam Red 1 0 0\nNexusZone -100 -100 100 -100 100 100 -100 "
     "100\n",
     NexusGameType::TwentyFiveFlagsBadge,
     [](BadgeLoopback &t)
     {
         // The flag counter every Nexus ship carries from its spawn.
         NexusFlagItem *counter = nullptr;
         for (S32 i = 0; i < t.ships[0]->getMountedItemCount() && !counter; i++)
             counter = dynamic_cast<NexusFlagItem *>(t.ships[0]->getMountedItem(i));
         ASSERT_NE(counter, nullptr);
         counter->setFlagCount(25);
         t.gameType<NexusGameType>()->returnFlagsToNexus(t.ships[0],
                                                         t.findFirst<NexusZone>(TypeNumber::Nexus));
     }},
};

class BadgeAward : public BadgeLoopback, public ::testing::WithParamInterface<BadgeCase>
{
};

TEST_P(BadgeAward, ReachesTheMasterAndEveryClientAndSetsTheBit)
{
    const BadgeCase &entry = GetParam();
    playFour(entry.level);
    ASSERT_FALSE(HasFatalFailure());
    connectMaster();
    ASSERT_FALSE(HasFatalFailure());
    StandInMasterConnection *end = master.findConnection(1);

    entry.earn(*this);
    const std::string badge = std::to_string(entry.badge);
    ASSERT_TRUE(pumpWithMaster(
        [&]
        {
            return end->hasLine("s2mAcheivementAchieved " + badge + " Alice") &&
                   everyClientHas("s2cAchievementMessage " + badge + " \"Alice\"") &&
                   seenBy(*clients[3], "Alice") && seenBy(*clients[3], "Alice")->hasBadge(S32(entry.badge));
        }))
        << "master: " << end->countLines("s2mAcheivementAchieved");
    EXPECT_EQ(end->countLines("s2mAcheivementAchieved"), 1u);
    EXPECT_TRUE(record("Alice")->hasBadge(S32(entry.badge)));
    EXPECT_TRUE(record("Alice")->isAuthenticated());
    EXPECT_FALSE(record("Bob")->hasBadge(S32(entry.badge)));
}

INSTANTIATE_TEST_SUITE_P(GameTypes, BadgeAward, ::testing::ValuesIn(BadgeCases), CaseTitleName());

TEST_F(BadgeLoopback, WithoutAMasterOrForAPlayerWhoLeftNothingGoesOut)
{
    playFour(BadgeCases[3].level);
    ASSERT_FALSE(HasFatalFailure());
    GameType *type = gameType<GameType>();

    // No master connection yet: nothing to tell, nothing set.
    type->awardBadge(SoccerGameType::HatTrickBadge, StringTableEntry("Alice"));
    connectMaster();
    ASSERT_FALSE(HasFatalFailure());
    StandInMasterConnection *end = master.findConnection(1);

    // A name nobody has (a player who left), and a bit past the badge set.
    type->awardBadge(SoccerGameType::HatTrickBadge, StringTableEntry("Gone"));
    type->awardBadge(40, StringTableEntry("Alice"));
    // The marker award comes after them: once it is in, they would be too.
    type->awardBadge(CTFGameType::LastSecondWinBadge, StringTableEntry("Bob"));
    ASSERT_TRUE(pumpWithMaster([&] { return everyClientHas("s2cAchievementMessage 11 \"Bob\""); }));
    ASSERT_TRUE(pumpWithMaster([&] { return end->countLines("s2mAcheivementAchieved") == 1; }));
    EXPECT_TRUE(end->hasLine("s2mAcheivementAchieved 11 Bob"));
    for (const std::unique_ptr<TestClient> &client : clients)
        EXPECT_EQ(client->countLines("s2cAchievementMessage"), 1u);
    EXPECT_EQ(record("Alice")->getBadges(), 0u);
}

} // namespace
