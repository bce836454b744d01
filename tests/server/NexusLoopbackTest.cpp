// The Nexus between a real server game and headless clients over
// 127.0.0.1, all on one fast fixed game clock: the server and every client
// open and close the Nexus on the schedule at the same clock values with no
// event sent; a dead ship's flags are spilled and collected, a yard sale
// and a death with 300 flags leave their loose flags, a late joiner gets
// the schedule, and a ship waiting in the Nexus delivers as it opens, the
// winning delivery announced before the winner.
//
// Bounds: each wait has its own limit of at most 60 s.
#include "game/items/FlagItem.h"
#include "game/items/FlagRules.h"
#include "game/items/NexusGameType.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 WaitLimitMs = 20000;
// Generous: some 1500 rounds of the fast clock, each with its sleep.
constexpr U32 FastLimitMs = 60000;
// Game ms per round of the fast clock.
constexpr U32 FastStepMs = 50;

const char *const OpenLine = "The Nexus is now OPEN!";
const char *const ClosedLine = "The Nexus is now CLOSED!";
const char *const DeliveryLine = "A returned 4 flags to the Nexus for 100 points!";

class NexusLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        // Closed 45 s, open 20 s: no change falls near the game type's clock
        // resynchronisation every 30 s, which can set a client's clock a
        // round ahead (or several behind) as the packet happens to arrive.
        return "LevelFormat 2\nNexusGameType 10 0.75 20 100\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
               "Spawn 0 -600 0\nSpawn 1 600 -600\nNexusZone -100 -100 100 -100 100 100 -100 100\n";
    }

    // Joins, turning on the spot (a player who never moves is held back),
    // and waits for the player's ship with its counter.
    Ship *joinTurning(TestClient &client)
    {
        client.moveScript = [](U32 index) {
            Move move;
            move.set(0, 0, F32(index % 100) * 0.01f);
            return move;
        };
        EXPECT_TRUE(connect(client, "pw"));
        Ship *ship = nullptr;
        EXPECT_TRUE(pump(WaitLimitMs, [&] {
            ship = shipOf(client.getLocalClientInfo()->getName().getString());
            return ship && carriedFlag(ship) && client.getConnection()->getControlObject();
        }));
        return ship;
    }

    Ship *shipOf(const std::string &name) const
    {
        ClientInfo *player = server->findClientInfo(StringTableEntry(name.c_str()));
        return player ? player->getShip<Ship>() : nullptr;
    }

    // The ship's next life, once it has respawned.
    Ship *respawned(const std::string &name, Ship *dead)
    {
        Ship *ship = nullptr;
        EXPECT_TRUE(pump(WaitLimitMs, [&] {
            ship = shipOf(name);
            return ship && ship != dead && carriedFlag(ship);
        }));
        return ship;
    }

    static void killWith(Ship *ship, S32 flags)
    {
        carriedFlag(ship)->setFlagCount(flags);
        DamageInfo fatal;
        ship->onKilled(&fatal);
    }

    // The server's loose flags, live ones only.
    std::vector<FlagItem *> looseFlags() const
    {
        std::vector<FlagItem *> loose;
        for (DatabaseObject *object : flagsOf(server.get()))
            if (FlagItem *flag = asFlag(object); flag && !flag->isDeleted() && !flag->isMounted())
                loose.push_back(flag);
        return loose;
    }

    void clearLooseFlags() const
    {
        for (FlagItem *flag : looseFlags())
            flag->deleteObject();
    }

    // Each round: the server's open and close changes, and each client's
    // lines of the Nexus, with the clock of the game that saw them; and the
    // first glow of each client.
    void watch()
    {
        const NexusGameType *nexus = server->getGameType<NexusGameType>();
        if (nexus->isNexusOpen() != mServerOpen)
        {
            mServerOpen = !mServerOpen;
            seen["server"].push_back({mServerOpen ? OpenLine : ClosedLine, nexus->getElapsedGameTimeInMs()});
        }
        for (const std::unique_ptr<TestClient> &client : clients)
        {
            const std::string name = client->getLocalClientInfo()->getName().getString();
            NexusGameType *type = client->getGameType<NexusGameType>();
            if (!type) continue;
            if (type->getTouchdownTimer().getCurrent() > 0) glowed[name] = true;
            for (size_t &next = mScanned[name]; next < client->lines.size(); next++)
                for (const char *text : {OpenLine, ClosedLine, DeliveryLine})
                    if (client->lines[next].find(text) != std::string::npos)
                        seen[name].push_back({text, type->getElapsedGameTimeInMs()});
        }
    }

    // Every name has seen the line count times.
    bool allSaw(const std::vector<std::string> &names, const std::string &line, size_t count)
    {
        for (const std::string &name : names)
        {
            size_t n = 0;
            for (const Seen &s : seen[name])
                n += s.line == line;
            if (n < count) return false;
        }
        return true;
    }

    // Each name's sighting of the line number index (0 first) came at the
    // clock value, within one fast step.
    void expectSeenAt(const std::vector<std::string> &names, const std::string &line, size_t index, U32 atMs)
    {
        for (const std::string &name : names)
        {
            std::vector<U32> clocks;
            for (const Seen &s : seen[name])
                if (s.line == line) clocks.push_back(s.clockMs);
            ASSERT_GT(clocks.size(), index) << name << " " << line;
            EXPECT_GE(clocks[index], atMs) << name << " " << line;
            EXPECT_LT(clocks[index], atMs + FastStepMs) << name << " " << line;
        }
    }

    // What each game saw, for a failure's message.
    std::string describeSeen()
    {
        std::string text;
        for (const auto &[name, lines] : seen)
            for (const Seen &s : lines)
                text += name + " " + s.line + " at " + std::to_string(s.clockMs) + "\n";
        for (const auto &[name, glow] : glowed)
            text += name + " glowed\n";
        return text;
    }

    struct Seen
    {
        std::string line;
        U32 clockMs;
    };
    std::map<std::string, std::vector<Seen>> seen;
    std::map<std::string, bool> glowed;

  private:
    bool mServerOpen = false;
    std::map<std::string, size_t> mScanned;
};

TEST_F(NexusLoopback, TheScheduleRunsEverywhereAndSpilledFlagsAreCollectedAndDelivered)
{
    host();
    TestClient &a = addClient("A");
    TestClient &b = addClient("B");
    Ship *shipA = joinTurning(a);
    Ship *shipB = joinTurning(b);
    ASSERT_TRUE(shipA && shipB);
    const std::vector<std::string> first = {"server", "A", "B"};

    // Opens at 45 s and closes at 65 s on the server and on both clients.
    ASSERT_TRUE(pumpTogether(FastLimitMs, FastStepMs, [&] {
        watch();
        return allSaw(first, ClosedLine, 1);
    })) << describeSeen();
    expectSeenAt(first, OpenLine, 0, 45000);
    expectSeenAt(first, ClosedLine, 0, 65000);

    // B dies holding 3 flags: 4 loose flags, which A collects.
    killWith(shipB, 3);
    const std::vector<FlagItem *> spilled = looseFlags();
    ASSERT_EQ(spilled.size(), 4u);
    for (FlagItem *flag : spilled)
        EXPECT_EQ(flag->getFlagCount(), 1);
    ASSERT_TRUE(pump(WaitLimitMs, [&] {
        const std::vector<FlagItem *> left = looseFlags();
        if (!left.empty()) shipA->setPosVelAng(left[0]->getActualPos(), Point(0, 0), 0);
        return carriedFlag(shipA)->getFlagCount() == 4;
    }));
    EXPECT_TRUE(looseFlags().empty());

    // A death with 8 flags is a yard sale at every client.
    shipB = respawned("B", shipB);
    ASSERT_NE(shipB, nullptr);
    killWith(shipB, 8);
    EXPECT_EQ(looseFlags().size(), 9u);
    ASSERT_TRUE(pump(WaitLimitMs, [&] {
        return a.hasLineWith("B is having a YARD SALE!") && b.hasLineWith("B is having a YARD SALE!");
    }));
    EXPECT_EQ(a.getGameType<NexusGameType>()->getYardSaleWaypoints().size(), 1);
    clearLooseFlags();

    // 300 flags make 200 items of 301 flags in all.
    shipB = respawned("B", shipB);
    ASSERT_NE(shipB, nullptr);
    killWith(shipB, 300);
    std::map<S32, S32> counts;
    for (FlagItem *flag : looseFlags())
        counts[flag->getFlagCount()]++;
    EXPECT_EQ(counts, (std::map<S32, S32>{{1, 99}, {2, 101}}));
    clearLooseFlags();

    // A late joiner gets the schedule: the periods and the next change.
    TestClient &c = addClient("C");
    ASSERT_NE(joinTurning(c), nullptr);
    ASSERT_TRUE(pump(WaitLimitMs, [&] { return c.hasLineWith("s2cSetNexusTimer"); }));
    EXPECT_TRUE(c.hasLine("s2cSendNexusTimes 45000 20000"));
    EXPECT_TRUE(c.hasLine("s2cSetNexusTimer 110000 0"));

    // A waits in the closed Nexus; at 110 s every client hears of the
    // delivery and its Nexus glows.
    shipA->setPosVelAng(Point(0, 0), Point(0, 0), 0);
    ASSERT_TRUE(pumpTogether(FastLimitMs, FastStepMs, [&] {
        watch();
        return allSaw(first, OpenLine, 2) && allSaw({"C"}, OpenLine, 1) && allSaw({"A", "B", "C"}, DeliveryLine, 1) &&
               glowed["A"] && glowed["B"] && glowed["C"];
    })) << describeSeen() << server->getGameType<NexusGameType>()->getElapsedGameTimeInMs();
    expectSeenAt({"server", "A", "B"}, OpenLine, 1, 110000);
    expectSeenAt({"C"}, OpenLine, 0, 110000);
    EXPECT_EQ(shipA->getClientInfo()->getScore(), 100);
    EXPECT_EQ(carriedFlag(shipA)->getFlagCount(), 0);

    // The regular changes sent nothing: only the schedule of each join.
    for (TestClient *client : {&a, &b, &c})
    {
        EXPECT_EQ(client->countLines("s2cSetNexusTimer"), 1u);
        EXPECT_EQ(client->countLines("s2cSendNexusTimes"), 1u);
    }

    // Those 100 points won the game: every client hears of the delivery
    // before the winner.
    const char *const winnerLine = "wins the game!";
    const auto firstLineWith = [](const TestClient &client, const std::string &text) {
        for (size_t i = 0; i < client.lines.size(); i++)
            if (client.lines[i].find(text) != std::string::npos) return i;
        return client.lines.size();
    };
    ASSERT_TRUE(pump(WaitLimitMs, [&] {
        return a.hasLineWith(winnerLine) && b.hasLineWith(winnerLine) && c.hasLineWith(winnerLine);
    }));
    for (TestClient *client : {&a, &b, &c})
        EXPECT_LT(firstLineWith(*client, DeliveryLine), firstLineWith(*client, winnerLine))
            << client->getLocalClientInfo()->getName().getString();
}

} // namespace
