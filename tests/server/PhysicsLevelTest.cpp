// A level file with walls and moving items, loaded into a real server game
// and stepped headless with a fixed clock: every object idles once per step
// with a 32 ms move, as the server's tick runs them.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "game/LogConsumers.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "tests/config/IniTestFiles.h"
#include "tests/game/objects/PhysicsArena.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// A square room (inner faces at +-1000), two test items on a line, one
// resource item and a small asteroid.
const char *const PhysicsLevel = "LevelFormat 2\n"
                                 "GameType 10 8\n"
                                 "LevelName \"Physics\"\n"
                                 "BarrierMaker 50 -1025 -1025 1025 -1025 1025 1025 -1025 1025 -1025 -1025\n"
                                 "TestItem -400 0\n"
                                 "TestItem!5 400 0\n"
                                 "ResourceItem 0 600\n"
                                 "Asteroid size=1 -600 -600\n";

// Each test gets a fresh temporary folder and its own server with the level already loaded. Tests
// fetch the typed objects, set velocities by hand and call step() in bounded loops, so no real
// time passes and the numbers repeat.
class PhysicsLevelTest : public IniTestFolder
{
  protected:
    // A fatal assertion in here keeps the test body from running, so tests may use mServer without
    // checking it.
    void SetUp() override
    {
        IniTestFolder::SetUp();
        writeText("physics.level", PhysicsLevel);
        auto settings = std::make_shared<GameSettings>();
        settings->readCmdLineParams({"-leveldir", path("")});
        // Needs the -leveldir parameter read just above, so the order of these two matters.
        GameSettings::getFolderManager()->resolveLevelDir(*settings);
        auto source =
            std::make_shared<FolderLevelSource>(std::vector<std::string>{"physics.level"}, path(""));
        // Port 0 lets the system pick a free port, so test processes running side by side do not
        // collide.
        mServer = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), settings, source, false, true);
        // Captures from here on, so that a level line reported as an error while loading fails the
        // setup.
        LogCapture errors(LogLevelError);
        ASSERT_TRUE(mServer->loadCurrentLevel());
        EXPECT_TRUE(errors.lines.empty());
    }

    // The cast is unchecked: T has to be the class that belongs to typeNumber.
    template <class T> std::vector<T *> objectsOfType(U8 typeNumber) const
    {
        Vector<DatabaseObject *> found;
        mServer->getGameObjDatabase()->findObjects(typeNumber, found);
        std::vector<T *> result;
        for (DatabaseObject *object : found)
            result.push_back(static_cast<T *>(object));
        return result;
    }

    void step() { idleEveryObject(*mServer->getGameObjDatabase(), StepMs, IdlePathServer); }

    static constexpr U32 StepMs = 32;
    std::unique_ptr<ServerGame> mServer;
};

} // namespace

TEST_F(PhysicsLevelTest, ItemsLoadFromTheLevelAndWriteBack)
{
    const std::vector<TestItem *> balls = objectsOfType<TestItem>(TypeNumber::TestItem);
    ASSERT_EQ(balls.size(), 2u);
    const std::vector<ResourceItem *> resources = objectsOfType<ResourceItem>(TypeNumber::ResourceItem);
    ASSERT_EQ(resources.size(), 1u);
    const std::vector<Asteroid *> asteroids = objectsOfType<Asteroid>(TypeNumber::Asteroid);
    ASSERT_EQ(asteroids.size(), 1u);

    EXPECT_EQ(resources[0]->getActualPos(), Point(0, 600));
    EXPECT_EQ(asteroids[0]->getSizeStep(), 1);
    EXPECT_EQ(asteroids[0]->getActualPos(), Point(-600, -600));
    EXPECT_EQ(asteroids[0]->toLevelCode(), "Asteroid -600 -600 Size=1");

    std::vector<std::string> lines;
    for (TestItem *ball : balls)
        lines.push_back(ball->toLevelCode());
    // The order in which the database returns objects is not relied on. A space sorts before '!',
    // so the plain TestItem comes first.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"TestItem -400 0", "TestItem!5 400 0"}));
}

TEST_F(PhysicsLevelTest, BallsMeetBounceOffTheWallsAndStayInside)
{
    std::vector<TestItem *> balls = objectsOfType<TestItem>(TypeNumber::TestItem);
    ASSERT_EQ(balls.size(), 2u);
    // Makes left the ball that starts at -400, whichever the database returned first.
    if (balls[0]->getActualPos().x > balls[1]->getActualPos().x) std::swap(balls[0], balls[1]);
    TestItem *left = balls[0];
    TestItem *right = balls[1];
    // Out of the asteroid's and the resource item's way.
    objectsOfType<Asteroid>(TypeNumber::Asteroid)[0]->setActualVel(Point(0, 0));
    left->setActualVel(Point(100, 0));
    right->setActualVel(Point(-100, 0));

    // Head on at +-100: they part at -+90.
    for (S32 i = 0; i < 200 && left->getActualVel().x > 0; i++)
        step();
    EXPECT_NEAR(left->getActualVel().x, -90, 1e-3);
    EXPECT_NEAR(right->getActualVel().x, 90, 1e-3);

    // Each meets its wall and comes back at 70 % of that.
    for (S32 i = 0; i < 400 && right->getActualVel().x > 0; i++)
        step();
    EXPECT_NEAR(right->getActualVel().x, -63, 1e-3);
    // The ball may already have moved off the wall for the rest of that step, at most 63 * 0.032,
    // about 2 units.
    EXPECT_NEAR(right->getActualPos().x, 1000 - TestItem::Radius, 3);
    // The centre may not pass the point where the ball touches the wall, beyond rounding.
    EXPECT_LT(right->getActualPos().x, 1000 - TestItem::Radius + 1e-3);
    // The run is symmetric, so the left ball turns at nearly the same step; a few more allow for a
    // small difference.
    for (S32 i = 0; i < 5 && left->getActualVel().x < 0; i++)
        step();
    EXPECT_NEAR(left->getActualVel().x, 63, 1e-3);
}
