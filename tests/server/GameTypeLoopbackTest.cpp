// The game type between a real server game and headless test clients over
// 127.0.0.1: players joining and leaving, renames and roles, the joining
// client's sync and its confirmation, what each client may see around its
// ship (the test gives the ships), the commander's map and spy bugs, the
// clock resend, events aimed at one client, events of the wrong direction, a
// peer that knows only the first class version, and random arguments to
// every event.
//
// Its own program: the scope probes are a network class of this program
// alone, which a real server process would not know.
//
// Bounds: every wait has its own limit of at most 20 s; the clock test runs
// the server 500 ms per step for at most 40 simulated seconds.
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/objects/TestItem.h"
#include "game/ship/Ship.h"
#include "game/ship/SpyBug.h"
#include "tests/config/CaseTitles.h"
#include "tests/server/ServerLoopback.h"
#include "tnl/tnlBitStream.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace Vyn
{

// A small ghosted object that passes for an object of any type number on
// the server, so that scope rules by type can be seen on a client.
class ScopeProbe : public TestItem
{
    TNL_DECLARE_CLASS(ScopeProbe);

  public:
    explicit ScopeProbe(U8 typeNumber = TypeNumber::TestItem)
    {
        setRadius(1);
        setObjectTypeNumber(typeNumber);
    }
};
TNL_IMPLEMENT_NETOBJECT(ScopeProbe);

} // namespace Vyn

using namespace Vyn;

namespace
{

constexpr U32 WaitMs = 20000;
constexpr U32 FastStepMs = 500;

class GameTypeLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
    }

    GameType *gameType() const { return server->getGameType<GameType>(); }

    // Connected, with its initial sync confirmed.
    TestClient &join(const std::string &name)
    {
        TestClient &client = addClient(name);
        EXPECT_TRUE(connect(client, "pw"));
        EXPECT_TRUE(pump(WaitMs, [&] { return synced(name); })) << name << " never confirmed its sync";
        return client;
    }

    bool synced(const std::string &name) const
    {
        GameConnection *connection = serverConnectionOf(name);
        return connection && connection->isReadyForGhosts();
    }

    // A ship for the player on its team, controlled by its connection.
    Ship *giveShip(const std::string &name, const Point &pos,
                   const char *loadout = LoadoutTracker::DefaultLoadoutText)
    {
        ClientInfo *player = server->findClientInfo(StringTableEntry(name.c_str()));
        removeSpawnedShip(player);
        Ship *ship = new Ship(player, player->getTeamIndex(), pos, false);
        ship->setLoadout(LoadoutTracker(loadout), true);
        ship->addToGame(server.get(), server->getGameObjDatabase());
        if (GameConnection *connection = player->getConnection()) connection->setControlObject(ship);
        return ship;
    }

    // A player record of the server without a client: a team mate whose
    // ship the commander's map shows.
    ClientInfo *addMate(const char *name, S32 team)
    {
        ClientInfo *mate = new FullClientInfo(server.get(), nullptr, StringTableEntry(name), false);
        server->addToClientList(mate);
        mate->setTeamIndex(team);
        return mate;
    }

    ScopeProbe *addProbe(const Point &pos, U8 typeNumber = TypeNumber::TestItem)
    {
        ScopeProbe *probe = new ScopeProbe(typeNumber);
        probe->setPos(pos);
        probe->addToGame(server.get(), server->getGameObjDatabase());
        return probe;
    }

    // The client's ghost of the probe at the position, or null.
    static ScopeProbe *probeAt(const TestClient &client, const Point &pos)
    {
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        {
            auto *probe = dynamic_cast<ScopeProbe *>(static_cast<VtObject *>(object));
            if (probe && probe->getPos() == pos) return probe;
        }
        return nullptr;
    }

    // The positions of the probes the client holds.
    static std::vector<Point> probesOf(const TestClient &client)
    {
        std::vector<Point> found;
        for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
            if (auto *probe = dynamic_cast<ScopeProbe *>(static_cast<VtObject *>(object)))
                found.push_back(probe->getPos());
        return found;
    }

    static bool holds(const TestClient &client, const Point &pos)
    {
        const std::vector<Point> found = probesOf(client);
        return std::find(found.begin(), found.end(), pos) != found.end();
    }

    // Waits until every probe that should show does; then a while more, so
    // that one that should not has had its chance.
    void expectProbes(const TestClient &client, const std::vector<std::pair<Point, bool>> &expected)
    {
        const auto allShown = [&]
        {
            return std::all_of(expected.begin(), expected.end(),
                               [&](const auto &entry)
                               { return !entry.second || holds(client, entry.first); });
        };
        EXPECT_TRUE(pump(WaitMs, allShown));
        settle();
        for (const auto &[pos, shown] : expected)
            EXPECT_EQ(holds(client, pos), shown) << "probe at " << pos.x << "," << pos.y;
    }

    static size_t countEvents(const TestClient &client, const std::string &prefix)
    {
        return size_t(std::count_if(client.gameTypeEvents.begin(), client.gameTypeEvents.end(),
                                    [&](const std::string &line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(GameTypeLoopback, JoiningPlayersGoToTheSmallerTeamAndTheOthersAreTold)
{
    host();
    TestClient &a = join("A");
    TestClient &b = join("B");
    EXPECT_TRUE(pump(WaitMs, [&] { return a.countLines("message (0.6 0.6 0.8) B joined the game.") == 1; }));

    EXPECT_EQ(server->findClientInfo(StringTableEntry("A"))->getTeamIndex(), 0);
    EXPECT_EQ(server->findClientInfo(StringTableEntry("B"))->getTeamIndex(), 1);
    // A hears of B with the alert and the message; B's own sync announces nobody.
    EXPECT_TRUE(a.hasLine("s2cAddClient \"B\" 0 0 0 0 0 0 0 0 0 1 1"));
    EXPECT_TRUE(a.hasLine("s2cClientJoinedTeam \"B\" 1 1"));
    EXPECT_EQ(b.countLines("message"), 0u);
    EXPECT_EQ(countEvents(b, "s2cAddClient"), 2u);
    // A level without walls still clears the client's walls.
    EXPECT_EQ(countEvents(b, "s2cAddWalls"), 1u);
    EXPECT_EQ(b.getClientCount(), 2);
    EXPECT_EQ(b.getLocalRemoteClientInfo(), b.findClientInfo(StringTableEntry("B")));
    EXPECT_EQ(b.getTeamCount(), 2);
    EXPECT_FALSE(b.getGameType<GameType>()->isBetweenLevels());

    b.disconnect();
    EXPECT_TRUE(pump(WaitMs, [&] { return a.hasLine("message (0.6 0.6 0.8) B left the game."); }));
    EXPECT_TRUE(a.hasLine("s2cRemoveClient \"B\""));
    EXPECT_EQ(a.getClientCount(), 1);
}

TEST_F(GameTypeLoopback, RenamesAndRolesReachTheOtherClients)
{
    host();
    TestClient &a = join("A");
    TestClient &b = join("B");
    ClientInfo *record = server->findClientInfo(StringTableEntry("B"));
    gameType()->updateClientChangedName(record, StringTableEntry("Bee"));
    record->setRole(RoleAdmin);
    gameType()->announceRoleChange(record);
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(b, "s2cClientChangedRoles") == 1; }));
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(a, "s2cClientChangedRoles") == 1; }));

    // Who renamed whom is not told: the line says what changed.
    EXPECT_TRUE(a.hasLine("message (0.6 0.6 0.8) B is now known as Bee"));
    EXPECT_TRUE(b.hasLine("message (0.6 0.6 0.8) B is now known as Bee"));
    ClientInfo *seenByA = a.findClientInfo(StringTableEntry("Bee"));
    ASSERT_NE(seenByA, nullptr);
    EXPECT_EQ(seenByA->getRole(), RoleAdmin);
    EXPECT_TRUE(a.hasLine("message (0 1 1) Bee has been granted administrator access."));
    // The player's own client does not tell it of itself.
    EXPECT_EQ(b.countLines("message (0 1 1)"), 0u);
}

TEST_F(GameTypeLoopback, OnlyTheGameTypeIsInScopeUntilTheCurrentSequenceIsConfirmed)
{
    host();
    TestClient &a = join("A");
    GameConnection *connection = serverConnectionOf("A");
    // As for a client that has not yet answered its sync.
    connection->setReadyForGhosts(false);
    giveShip("A", Point(0, 0));
    addProbe(Point(100, 0));
    settle();
    EXPECT_EQ(a.getGameObjDatabase()->getObjectCount(), 0);
    ASSERT_NE(a.getGameType(), nullptr);

    gameType()->confirmInitialSync(connection, connection->getGhostingSequence() - 1);
    EXPECT_FALSE(connection->isReadyForGhosts());
    settle();
    EXPECT_TRUE(probesOf(a).empty());

    gameType()->confirmInitialSync(connection, connection->getGhostingSequence());
    EXPECT_TRUE(pump(WaitMs, [&] { return holds(a, Point(100, 0)) && a.getLocalPlayerShip(); }));
}

struct RangeCase
{
    const char *title;
    const char *loadout;
    F32 halfWidth;
    F32 halfHeight;
};

void PrintTo(const RangeCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class GameTypeRangeTest : public GameTypeLoopback, public ::testing::WithParamInterface<RangeCase>
{
};

TEST_P(GameTypeRangeTest, ObjectsWithinTheShipsBoxAreGhosted)
{
    const RangeCase &c = GetParam();
    host();
    TestClient &a = join("A");
    giveShip("A", Point(0, 0), c.loadout);
    // The probes' extents reach 11 units past their positions.
    const F32 inside = -20, outside = 20;
    std::vector<std::pair<Point, bool>> expected = {
        {Point(c.halfWidth + inside, 0), true},
        {Point(c.halfWidth + outside, 0), false},
        {Point(0, -c.halfHeight - inside), true},
        {Point(0, -c.halfHeight - outside), false},
        {Point(-c.halfWidth - inside, c.halfHeight + inside), true},
    };
    for (const auto &[pos, shown] : expected)
        addProbe(pos);
    expectProbes(a, expected);
}

const RangeCase RangeCases[] = {
    {"without the Sensor 750 by 600", LoadoutTracker::DefaultLoadoutText, 750, 600},
    {"with the Sensor 950 by 750", "Sensor, Shield, Phaser, Mine, Burst", 950, 750},
};
INSTANTIATE_TEST_SUITE_P(GameType, GameTypeRangeTest, ::testing::ValuesIn(RangeCases), CaseTitleName());

struct CommanderCase
{
    const char *title;
    bool commanderMap;
    bool oneTeamGame;
    bool mateHasSensor;
    // Shown: a test item, a bullet and a plain zone beside the mate.
    bool item;
    bool bullet;
    bool zone;
};

void PrintTo(const CommanderCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class GameTypeCommanderTest : public GameTypeLoopback, public ::testing::WithParamInterface<CommanderCase>
{
  protected:
    std::string levelText() const override
    {
        return GetParam().oneTeamGame ? "LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\n"
                                      : GameTypeLoopback::levelText();
    }
};

TEST_P(GameTypeCommanderTest, TeamMatesShowTheirSurroundingsByTheirSensor)
{
    const CommanderCase &c = GetParam();
    host();
    TestClient &a = join("A");
    giveShip("A", Point(0, 0));
    // The player's own surroundings show every kind.
    const Point ownBullet(100, 0);
    addProbe(ownBullet, TypeNumber::Bullet);

    ClientInfo *mate = addMate("Mate", 0);
    const Point matePos(5000, 0);
    giveShip("Mate", matePos,
             c.mateHasSensor ? "Sensor, Shield, Phaser, Mine, Burst" : LoadoutTracker::DefaultLoadoutText);
    ClientInfo *enemy = addMate("Enemy", c.oneTeamGame ? 0 : 1);
    giveShip("Enemy", Point(0, 5000));
    const Point item = matePos + Point(100, 0), bullet = matePos + Point(0, 100),
                zone = matePos + Point(-100, 0);
    addProbe(item, TypeNumber::TestItem);
    addProbe(bullet, TypeNumber::Bullet);
    addProbe(zone, TypeNumber::Zone);
    // Nothing of another team's ship is shown.
    const Point enemyItem(100, 5000);
    addProbe(enemyItem);
    ASSERT_NE(mate->getShip(), nullptr);
    ASSERT_NE(enemy->getShip(), nullptr);

    if (c.commanderMap) a.getConnection()->c2sRequestCommanderMap();
    expectProbes(a,
                 {{ownBullet, true}, {item, c.item}, {bullet, c.bullet}, {zone, c.zone}, {enemyItem, false}});
}

const CommanderCase CommanderCases[] = {
    {"without the map only the own surroundings", false, false, true, false, false, false},
    {"a mate without the Sensor shows no shots", true, false, false, true, false, false},
    {"a mate with the Sensor shows shots but no zones", true, false, true, true, true, false},
    {"a game of one team shows only the own surroundings", true, true, true, false, false, false},
};
INSTANTIATE_TEST_SUITE_P(GameType, GameTypeCommanderTest, ::testing::ValuesIn(CommanderCases),
                         CaseTitleName());

// Two players of one team on the commander's map: each sees its own
// surroundings whole and the other's as team mates show them, and what the
// team shows follows a ship that gains the Sensor where it stands and one
// that moves. A probe left behind goes once it changes (until then its
// ghost has nothing to send and is not looked at again), and one the team
// still shows keeps its ghost through changes.
TEST_F(GameTypeLoopback, CommanderMapsOfOneTeamFollowTheirShipsChanges)
{
    host();
    TestClient &a = join("A");
    join("B");
    TestClient &c = join("C");
    ASSERT_EQ(server->findClientInfo(StringTableEntry("A"))->getTeamIndex(),
              server->findClientInfo(StringTableEntry("C"))->getTeamIndex());
    Ship *shipA = giveShip("A", Point(0, 0));
    Ship *shipC = giveShip("C", Point(5000, 0));
    const Point bulletByA(100, 0), itemByA(0, 100), bulletByC(5100, 0), itemFar(-20000, 100);
    ScopeProbe *bulletProbeA = addProbe(bulletByA, TypeNumber::Bullet);
    addProbe(itemByA, TypeNumber::TestItem);
    ScopeProbe *bulletProbeC = addProbe(bulletByC, TypeNumber::Bullet);
    addProbe(itemFar, TypeNumber::TestItem);
    a.getConnection()->c2sRequestCommanderMap();
    c.getConnection()->c2sRequestCommanderMap();
    expectProbes(a, {{bulletByA, true}, {itemByA, true}, {bulletByC, false}, {itemFar, false}});
    expectProbes(c, {{bulletByA, false}, {itemByA, true}, {bulletByC, true}, {itemFar, false}});

    shipA->setLoadout(LoadoutTracker("Sensor, Shield, Phaser, Mine, Burst"), true);
    expectProbes(c, {{bulletByA, true}, {itemByA, true}});

    shipC->setPos(Point(-20000, 0));
    expectProbes(a, {{bulletByC, false}, {itemFar, true}});
    expectProbes(c, {{itemFar, true}, {bulletByA, true}});

    const ScopeProbe *ghostOfBulletByA = probeAt(c, bulletByA);
    bulletProbeC->markDirty(MoveItem::PositionMask);
    bulletProbeA->markDirty(MoveItem::PositionMask);
    EXPECT_TRUE(pump(WaitMs, [&] { return !holds(c, bulletByC); }));
    settle();
    EXPECT_EQ(probeAt(c, bulletByA), ghostOfBulletByA);
}

struct SpyBugCase
{
    const char *title;
    const char *team; // the spy bug's level word
    bool shown;
};

void PrintTo(const SpyBugCase &entry, std::ostream *out)
{
    *out << entry.title;
}

class GameTypeSpyBugTest : public GameTypeLoopback, public ::testing::WithParamInterface<SpyBugCase>
{
};

TEST_P(GameTypeSpyBugTest, AVisibleSpyBugShowsItsSquare)
{
    host();
    TestClient &a = join("A");
    giveShip("A", Point(0, 0));
    const Point bugPos(4000, 4000);
    SpyBug *spyBug = new SpyBug();
    const char *words[] = {GetParam().team, "4000", "4000"};
    ASSERT_TRUE(spyBug->processArguments(3, words, server.get()));
    spyBug->addToGame(server.get(), server->getGameObjDatabase());

    // Enemy ships: one inside the square, one whose extent stays outside it.
    addMate("Near", 1);
    Ship *near = giveShip("Near", bugPos + Point(290, 0));
    addMate("Far", 1);
    Ship *far = giveShip("Far", bugPos + Point(0, -400));
    const auto holdsShipAt = [&](const Point &pos)
    {
        for (DatabaseObject *object : *a.getGameObjDatabase()->getObjectList())
        {
            Ship *ghost = dynamic_cast<Ship *>(static_cast<VtObject *>(object));
            if (ghost && ghost != a.getLocalPlayerShip() && ghost->getActualPos() == pos) return true;
        }
        return false;
    };
    // Every spy bug reaches every client; the first one's update says so.
    EXPECT_TRUE(
        pump(WaitMs, [&] { return a.getGameObjDatabase()->getObjectCountOfType(TypeNumber::SpyBug) == 1; }));
    if (GetParam().shown) pump(WaitMs, [&] { return holdsShipAt(near->getActualPos()); });
    settle();
    EXPECT_EQ(holdsShipAt(near->getActualPos()), GetParam().shown);
    EXPECT_FALSE(holdsShipAt(far->getActualPos()));
}

const SpyBugCase SpyBugCases[] = {
    {"of the team", "0", true},
    {"of the other team", "1", false},
    {"neutral", "-1", true},
};
INSTANTIATE_TEST_SUITE_P(GameType, GameTypeSpyBugTest, ::testing::ValuesIn(SpyBugCases), CaseTitleName());

TEST_F(GameTypeLoopback, ASkewedClientClockIsPutRightByTheNextResend)
{
    host();
    TestClient &a = join("A");
    GameType *clientGameType = a.getGameType<GameType>();
    ASSERT_NE(clientGameType, nullptr);
    // Far more than the server's clock runs in the test.
    const U32 skewMs = 1000000;
    clientGameType->idle(IdlePathClientRemote, skewMs);
    // The resend comes when the server's clock passes 30 s: the clock of a
    // client does not follow before.
    bool stayedSkewed = true;
    const bool corrected = pumpFast(WaitMs, FastStepMs,
                                    [&]
                                    {
                                        const U32 serverClock = gameType()->getElapsedGameTimeInMs();
                                        const U32 clientClock = clientGameType->getElapsedGameTimeInMs();
                                        if (serverClock + FastStepMs < GameType::ClockSyncPeriodMs &&
                                            clientClock < serverClock + skewMs / 2)
                                            stayedSkewed = false;
                                        return clientClock < serverClock + skewMs / 2;
                                    });
    EXPECT_TRUE(corrected);
    EXPECT_TRUE(stayedSkewed);
    // The client took the server's clock as it was sent, and ran on by its own.
    const U32 clientClock = clientGameType->getElapsedGameTimeInMs();
    EXPECT_GE(clientClock, GameType::ClockSyncPeriodMs);
    EXPECT_LE(clientClock, gameType()->getElapsedGameTimeInMs());
    // The player moved nothing meanwhile: its inactivity grew with the clock.
    EXPECT_GE(serverConnectionOf("A")->getIdleTime(), GameType::ClockSyncPeriodMs);
}

TEST_F(GameTypeLoopback, AnEventAimedAtOneClientReachesOnlyIt)
{
    host();
    TestClient &a = join("A");
    TestClient &b = join("B");
    TNL::NetObject::setRpcTargetConnection(serverConnectionOf("B"));
    gameType()->s2cCanSwitchTeams(false);
    TNL::NetObject::setRpcTargetConnection(nullptr);
    gameType()->s2cSetGameOver(false);
    // Ordered: once the second event is in, the first would have been too.
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(a, "s2cSetGameOver") == 2; }));
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(b, "s2cSetGameOver") == 2; }));
    EXPECT_EQ(countEvents(a, "s2cCanSwitchTeams"), 0u);
    EXPECT_EQ(countEvents(b, "s2cCanSwitchTeams 0"), 1u);
    EXPECT_FALSE(b.getGameType<GameType>()->canSwitchTeams());
}

TEST_F(GameTypeLoopback, AClientToServerEventSentToAClientClosesItsConnection)
{
    host();
    TestClient &a = join("A");
    gameType()->c2sSendChat(true, "wrong way");
    ASSERT_TRUE(pump(WaitMs, [&] { return a.connectionEnd.has_value(); }));
    EXPECT_EQ(a.connectionEnd->text, "Invalid Packet.");
}

TEST_F(GameTypeLoopback, APeerKnowingOnlyTheFirstVersionStaysConnectedWithoutAnnouncements)
{
    host();
    TestClient &a = join("A");
    TestClient &old = addClient("Old");
    // The announcement classes sort last: those before them are version 0.
    TNL::RefPtr<TNL::Object> announcement =
        TNL::NetClassRep::createByName("RPCEV_GameType_c2sSendAnnouncement");
    ASSERT_TRUE(announcement);
    const U32 versionZeroCount = U32(announcement->getNetClassRep()->getClassId(TNL::NetClassGroupGame));
    old.connect(serverAddress(), "pw")->declaredEventClassCount = versionZeroCount;
    ASSERT_TRUE(pump(WaitMs, [&] { return old.isConnected() && synced("Old"); }));
    EXPECT_EQ(old.getConnection()->getEventClassCount(), versionZeroCount);

    gameType()->s2cDisplayAnnouncement("hello");
    gameType()->s2cCanSwitchTeams(true);
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(old, "s2cCanSwitchTeams") == 1; }));
    EXPECT_TRUE(pump(WaitMs, [&] { return countEvents(a, "s2cCanSwitchTeams") == 1; }));
    EXPECT_TRUE(a.hasLine("s2cDisplayAnnouncement \"hello\""));
    EXPECT_EQ(countEvents(old, "s2cDisplayAnnouncement"), 0u);
    EXPECT_TRUE(old.isConnected());
}

// Random arguments reach every receiver of the game type: each event aimed
// at the client's ghost, and at the server's object, with random bytes after
// the ghost index.
TEST_F(GameTypeLoopback, RandomArgumentsToEveryEventRunClean)
{
    constexpr U32 SeedsPerEvent = 12;
    constexpr U32 MaxArgumentBytes = 96;
    constexpr std::string_view Prefix = "RPCEV_GameType_";
    host();
    TestClient &a = join("A");
    TestClient *client = &a;
    GameConnection *toServer = a.getConnection();
    GameConnection *toClient = serverConnectionOf("A");
    const S32 ghostIndex = toServer->getGhostIndex(a.getGameType());
    ASSERT_GE(ghostIndex, 0);

    const U32 count = TNL::NetClassRep::getNetClassCount(TNL::NetClassGroupGame, TNL::NetClassTypeEvent);
    U32 events = 0;
    for (U32 id = 0; id < count; id++)
    {
        for (U32 seed = 1; seed <= SeedsPerEvent; seed++)
        {
            TNL::RefPtr<TNL::NetEvent> event = dynamic_cast<TNL::NetEvent *>(
                TNL::NetClassRep::createById(TNL::NetClassGroupGame, TNL::NetClassTypeEvent, id));
            if (!event || std::string_view(event->getDebugName()).substr(0, Prefix.size()) != Prefix) break;
            std::mt19937 rng(seed * 977 + id);
            TNL::BitStream stream;
            stream.writeFlag(true);
            stream.writeInt(U32(ghostIndex), TNL::GhostConnection::GhostIdBitSize);
            const U32 bytes = rng() % MaxArgumentBytes;
            for (U32 i = 0; i < bytes; i++)
                stream.writeInt(rng() & 0xFF, 8);
            const U32 written = stream.getBitPosition();
            // s2c events run on the client's ghost, c2s events on the server's
            // object; the direction check turns the others away.
            for (GameConnection *receiver : {toServer, toClient})
            {
                TNL::BitStream in(stream.getBuffer(), (written + 7) / 8);
                in.setStringTable(receiver->getStringTable());
                event->unpack(receiver, &in);
                if (in.isValid() && !TNL::NetConnection::getErrorText()[0]) event->process(receiver);
                TNL::NetConnection::clearErrorText();
            }
            events++;
        }
    }
    EXPECT_EQ(events, 56 * SeedsPerEvent);
    // The game goes on.
    settle();
    EXPECT_TRUE(client->isConnected());
}

} // namespace
