// The real dedicated server on a level with the Engineer allowed, a team-0
// loadout zone, a slip zone round Blue's spawn, a speed zone under Red's
// spawn, a team-1 line and a text item; two headless test clients at 20%
// loss and 100 ms of latency. Red's B, spawned on the arrow, is flung along the arrow at 3000 as
// it spawns, in its own prediction and as A sees it, and hears the push.
// Both get the line's points and the text. Blue's A speeds up a tenth as
// fast in the slip zone. The Engineer loadout both request waits until
// each ship enters the team-0 zone, and only A gets it. A picks up the
// resource item and places a teleporter entrance, which B shoots down: the
// resource lies at the origin and A hears that its teleporter got
// destroyed. A takes the resource again and builds a whole teleporter.
//
// Bounds: the server start waits at most 20 s, each join at most 20 s,
// each later step at most 20 s; the whole test takes about 25 s.
#include "game/items/LineItem.h"
#include "game/items/Teleporter.h"
#include "game/items/TextItem.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/MountableItem.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/ObjType.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "tests/server/ServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 StepLimitMs = 20000;
constexpr U32 HeldMs = 1000;
constexpr F32 StopDistance = 3; // a ship coming to a place brakes this close to it
constexpr F32 ArrivedDistance = 6;
constexpr U32 SlipThrustMs = 300;
// 3000 less what a slow tick of braking (2500 a second) takes off before
// the next look.
constexpr F32 MinSeenPush = 2500;
const Point LoadoutZoneCentre(-600, -480);
const Point ResourcePlace(-900, -400);
const Point SecondBuildPlace(-1000, -400);
// In the loadout zone, 40 off the line through the entrance A builds
// facing up: the shots meet the entrance but miss its resource item and A.
const Point ShooterPlace(-580, -459);
constexpr F32 Up = -F32(M_PI / 2);

const char *const Workshop = "LevelFormat 2\n"
                             "GameType 10 8\n"
                             "LevelName Workshop\n"
                             "Specials Engineer\n"
                             "Team Blue 0 0 1\n"
                             "Team Red 1 0 0\n"
                             "BarrierMaker 50 -1500 -1000 1500 -1000 1500 1000 -1500 1000 -1500 -1000\n"
                             "Spawn 0 400 200\n"
                             "Spawn 1 50 300\n"
                             "SlipZone 0.1 300 100 500 100 500 300 300 300\n"
                             "LoadoutZone 0 -650 -530 -550 -530 -550 -430 -650 -430\n"
                             "SpeedZone 0 0 100 0\n"
                             "LineItem 1 2 -200 600 200 600 200 700\n"
                             "TextItem 0 -200 -600 200 -600 30 Hello team\n"
                             "ResourceItem -900 -400\n";

template <class T> T *firstOf(TestClient &client)
{
    for (DatabaseObject *object : *client.getGameObjDatabase()->getObjectList())
        if (T *found = dynamic_cast<T *>(static_cast<VtObject *>(object))) return found;
    return nullptr;
}

class LevelItemsProcessTest : public ServerProcess
{
  protected:
    // The other client's ship as this one sees it.
    static Ship *ghostOf(TestClient &viewer, TestClient &pilot)
    {
        Ship *own = shipOf(viewer);
        Ship *theirs = shipOf(pilot);
        if (!theirs) return nullptr;
        for (DatabaseObject *object : *viewer.getGameObjDatabase()->getObjectList())
            if (Ship *ship = dynamic_cast<Ship *>(static_cast<VtObject *>(object)))
                if (ship != own && ship->getTeam() == theirs->getTeam()) return ship;
        return nullptr;
    }

    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(Workshop, {"-serverpassword", "pw"});
    }

    // Steers there and waits until the ship rests within a few units, facing
    // that way, and still does once the server has acknowledged the moves
    // that brought it (with any correction it sent applied): a request sent
    // now is judged where the ship stands.
    bool bringTo(TestClient &client, const Point &target, F32 facing = 0)
    {
        // Close by it stops thrusting: the brake holds it still, however long
        // a frame of a loaded machine lasts.
        client.moveScript = [&client, target, facing](U32)
        {
            const Ship *ship = shipOf(client);
            Move move = ship && ship->getActualPos().distanceTo(target) < StopDistance ? Move()
                                                                                       : steerTowards(client, target);
            move.angle = facing;
            return move;
        };
        std::optional<U8> arrivalMove;
        return pump(StepLimitMs,
                    [&]
                    {
                        const Ship *ship = shipOf(client);
                        const TestClientConnection *connection = client.getConnection();
                        const bool there = ship && ship->getActualPos().distanceTo(target) < ArrivedDistance &&
                                           ship->getActualVel().len() < 5 &&
                                           std::cos(ship->getActualAngle() - facing) > 0.999f;
                        if (!there)
                        {
                            arrivalMove.reset();
                            return false;
                        }
                        if (!arrivalMove)
                            arrivalMove = U8(connection->getFirstPendingIndex() + connection->getPendingMoveCount());
                        return TNL::S8(U8(connection->getFirstPendingIndex() - *arrivalMove)) >= 0;
                    });
    }

    void standStill(TestClient &client, F32 facing)
    {
        client.moveScript = [facing](U32)
        {
            Move move;
            move.angle = facing;
            return move;
        };
    }
};

TEST_F(LevelItemsProcessTest, ZonesLinesTextAndAnEngineersTeleporter)
{
    TestClient &a = join("A", "pw");
    TestClient &b = join("B", "pw");
    // B creeps up to the arrow from the side: it leaves at 3000 along it.
    a.moveScript = [](U32) { return Move(); };
    b.moveScript = [&b](U32) { return steerTowards(b, Point(50, 0)); };
    F32 predicted = 0, seen = 0;
    ASSERT_TRUE(pump(StepLimitMs,
                     [&]
                     {
                         if (Ship *ship = shipOf(b)) predicted = std::max(predicted, ship->getActualVel().x);
                         if (Ship *ghost = ghostOf(a, b)) seen = std::max(seen, ghost->getActualVel().x);
                         return shipOf(a) && predicted > MinSeenPush && seen > MinSeenPush && b.hasLine("sound 40");
                     }))
        << "B flung at " << predicted << " in its prediction, " << seen << " as A sees it";
    b.moveScript = [](U32) { return Move(); };
    ASSERT_EQ(shipOf(a)->getTeam(), 0);
    ASSERT_EQ(shipOf(b)->getTeam(), 1);
    EXPECT_LE(predicted, 3000 + Ship::MaxSpeed);
    EXPECT_LE(seen, 3000 + Ship::MaxSpeed);

    // The line's points and the text reach every client.
    ASSERT_TRUE(pump(StepLimitMs,
                     [&]
                     {
                         const LineItem *line = firstOf<LineItem>(b);
                         const TextItem *text = firstOf<TextItem>(b);
                         return line && line->getOutline()->size() == 3 && text && text->getText() == "Hello team";
                     }));
    EXPECT_EQ((*firstOf<LineItem>(b)->getOutline())[2], Point(200, 700));
    EXPECT_FALSE(firstOf<LineItem>(b)->isGlobal());

    // In the slip zone A gains speed a tenth as fast: 250 a second each
    // second of its thrust.
    a.moveScript = [](U32) { return Move(1, 0, 0); };
    const U32 thrustFrom = a.moveTimeMs;
    settle(SlipThrustMs);
    const F32 seconds = F32(a.moveTimeMs - thrustFrom) / 1000;
    const F32 speed = shipOf(a)->getActualVel().len();
    EXPECT_GT(speed, 0.3f * Ship::Acceleration * 0.1f * seconds * 0.5f);
    EXPECT_LT(speed, 2 * Ship::Acceleration * 0.1f * seconds) << "after " << seconds << " s";

    // The loadout waits on deck until a ship enters its team's zone.
    const TNL::Vector<U8> engineer = LoadoutTracker("Engineer, Shield, Phaser, Bouncer, Triple").toU8Vector();
    a.getConnection()->c2sRequestLoadout(engineer);
    b.getConnection()->c2sRequestLoadout(engineer);
    settle(HeldMs);
    EXPECT_FALSE(shipOf(a)->hasModule(ModuleEngineer));
    ASSERT_TRUE(bringTo(a, LoadoutZoneCentre));
    EXPECT_TRUE(pump(StepLimitMs, [&] { return shipOf(a)->hasModule(ModuleEngineer); }));
    ASSERT_TRUE(bringTo(a, ResourcePlace, Up));
    ASSERT_TRUE(pump(StepLimitMs, [&] { return shipOf(a)->isCarryingItem(TypeNumber::ResourceItem); }));

    ASSERT_TRUE(bringTo(b, ShooterPlace, F32(M_PI)));
    settle(HeldMs);
    EXPECT_FALSE(shipOf(b)->hasModule(ModuleEngineer)) << "a team-0 zone serves no team-1 ship";

    // The entrance, 99 ahead of A; B shoots it down while its exit is
    // pending, out of line with A.
    standStill(a, Up);
    a.getConnection()->c2sEngineerDeployObject(EngineerTeleporterEntrance);
    ASSERT_TRUE(pump(StepLimitMs, [&] {
        return firstOf<Teleporter>(a) && firstOf<Teleporter>(b) && !shipOf(a)->isCarryingItem(TypeNumber::ResourceItem);
    })) << "entrance seen " << (firstOf<Teleporter>(a) != nullptr) << (firstOf<Teleporter>(b) != nullptr)
        << ", still carrying " << shipOf(a)->isCarryingItem(TypeNumber::ResourceItem);
    const Point origin = firstOf<Teleporter>(a)->getVert(0);
    EXPECT_LT(origin.distanceTo(ResourcePlace + Point(0, -EngineerTeleporterDistance)), 8);
    // Its resource item comes back at the origin.
    F32 lowest = 1;
    bool sawResourceAtOrigin = false;
    const auto watch = [&]
    {
        if (const Teleporter *seenByB = firstOf<Teleporter>(b)) lowest = std::min(lowest, seenByB->getHealth());
        const ResourceItem *resource = firstOf<ResourceItem>(a);
        if (resource && !resource->isMounted() && resource->getActualPos().distanceTo(origin) < 5)
            sawResourceAtOrigin = true;
    };
    b.moveScript = [](U32)
    {
        Move move;
        move.angle = F32(M_PI);
        move.fire = true;
        return move;
    };
    EXPECT_TRUE(pump(StepLimitMs,
                     [&]
                     {
                         watch();
                         return a.hasLineWith("Your teleporter got destroyed") &&
                                a.hasLine("s2cEngineerResponseEvent 3");
                     }));
    EXPECT_LT(lowest, 1);
    standStill(b, F32(M_PI));
    EXPECT_TRUE(pump(StepLimitMs,
                     [&]
                     {
                         watch();
                         return sawResourceAtOrigin && !firstOf<Teleporter>(a);
                     }))
        << "the resource item lies at the origin " << origin.x << "," << origin.y << "; A sees it at "
        << (firstOf<ResourceItem>(a) ? firstOf<ResourceItem>(a)->getActualPos().x : 0.0f) << ","
        << (firstOf<ResourceItem>(a) ? firstOf<ResourceItem>(a)->getActualPos().y : 0.0f) << " mounted "
        << (firstOf<ResourceItem>(a) && firstOf<ResourceItem>(a)->isMounted()) << ", teleporter left "
        << (firstOf<Teleporter>(a) != nullptr);

    // Again, whole: the entrance facing right, the exit facing up.
    // A fetches it where it lies.
    Point lastSeen = origin;
    a.moveScript = [&a, &lastSeen](U32)
    {
        if (const ResourceItem *resource = firstOf<ResourceItem>(a)) lastSeen = resource->getActualPos();
        return steerTowards(a, lastSeen);
    };
    ASSERT_TRUE(pump(StepLimitMs, [&] { return shipOf(a)->isCarryingItem(TypeNumber::ResourceItem); }));
    ASSERT_TRUE(bringTo(a, SecondBuildPlace));
    a.getConnection()->c2sEngineerDeployObject(EngineerTeleporterEntrance);
    ASSERT_TRUE(pump(StepLimitMs, [&] { return firstOf<Teleporter>(a) != nullptr; }));
    ASSERT_TRUE(bringTo(a, SecondBuildPlace, -F32(M_PI / 2)));
    Point exitAt = shipOf(a)->getActualPos();
    exitAt.y -= EngineerTeleporterDistance;
    a.getConnection()->c2sEngineerDeployObject(EngineerTeleporterExit);
    EXPECT_TRUE(pump(StepLimitMs,
                     [&]
                     {
                         for (DatabaseObject *object : *b.getGameObjDatabase()->getObjectList())
                             if (auto *built = dynamic_cast<Teleporter *>(static_cast<VtObject *>(object)))
                                 if (built->getDestinations().getDestCount() == 1 &&
                                     built->getDestinations().getDest(0).distanceTo(exitAt) < 10)
                                     return true;
                         return false;
                     }))
        << "A's last line " << (a.lines.empty() ? std::string() : a.lines.back());
}

} // namespace
