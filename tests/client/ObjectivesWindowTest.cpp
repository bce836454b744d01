// What the play screen shows of the game and its players, in a real window
// under Xvfb on a level hosted by a server game of this process: the game
// types' objective arrows at the edge of the view, the Nexus timer line
// above the time box, the view widened by the Sensor module, the names of
// talking players, a scrolling chat list cut at its band, the dim behind an
// open helper menu and a test server's navigation zones and robot paths.
//
// The arrows are probed on the canvas where an arrow to a point due east
// of the ship has its body: the ellipse's east end is the tip, the fill
// lies behind it. The reticle is off (joystick mode) so that no line
// crosses that spot, and the help items too.
//
// Bounds: each join and each awaited change at most 20 s.
#include "ClientWindowFixture.h"
#include "LoopbackOutput.h"

#include "client/ChatCommands.h"
#include "client/GameUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/SlideOutWidget.h"
#include "config/FolderManager.h"
#include "game/MainLoop.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "media/VideoSystem.h"
#include "media/sound/SoundSystem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "support/TextDrawRecorder.h"
#include "tests/game/support/TestClient.h"
#include "tests/server/ProbeRobots.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <optional>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 JoinLimitMs = 20000;
// Where an arrow to a target due east of the ship lies on the 800 by 600
// canvas: its tip on the ellipse, its fill 8 to 18 units behind.
constexpr S32 ArrowFillLeft = 732, ArrowFillRight = 742, ArrowRowTop = 298, ArrowRowBottom = 302;
constexpr U8 ColorTolerance = 28;

const char *const TwoTeams = "Team Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n";

// A level around a spawn at the origin: the game-type line, the teams and
// the lines of the objective far east.
std::string level(const std::string &gameType, const std::string &teams, const std::string &objective)
{
    return "LevelFormat 2\n" + gameType + "\nLevelName Far\n" + teams + objective;
}

class ObjectivesWindow : public ClientWindowFixture
{
  protected:
    LoopbackOutput speakers; // the sound a test starts goes nowhere
    void prepareSettings() override
    {
        mSettings->setLoginCredentials("Host", "", false);
        mSettings->setShowingInGameHelp(false);
        mSettings->getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        clients.clear();
        game.reset();
        if (gServerGame == server.get()) gServerGame = nullptr;
        server.reset();
        SoundSystem::shutdown();
        ClientWindowFixture::TearDown();
    }

    // The host joins the level, with guests as further players, and waits
    // for its ship; the level panel is put away.
    void hostAndJoin(const std::string &levelText, S32 guests = 0, bool testServer = false)
    {
        std::ofstream(scratchDir() + "/far.level") << levelText;
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"far.level"}, scratchDir());
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), shared, source, testServer, false);
        if (testServer) gServerGame = server.get();
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        ASSERT_TRUE(server->startHosting());

        game->getUIManager()->activate<MainMenuUserInterface>();
        game->joinLocalGame(server->getNetInterface());
        for (S32 i = 0; i < guests; i++)
        {
            clients.push_back(std::make_unique<TestClient>("Guest" + std::to_string(i), shared));
            clients.back()->connect(server->getNetInterface()->getLocalAddress());
        }
        ASSERT_TRUE(pump([&] {
            for (const auto &client : clients)
                if (client->countLines("s2cSyncMessagesComplete") == 0) return false;
            return game->getClientCount() == guests + 1 && game->getLocalPlayerShip() && !play()->isLevelLoading();
        }));
        play()->getLevelInfoDisplayer().close();
        play()->idle(UI::SlideAnimationMs);
    }

    bool pump(const std::function<bool()> &done, U32 limitMs = JoinLimitMs)
    {
        std::vector<Game *> games = {server.get(), game.get()};
        for (const auto &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }

    bool hasObjectOfType(U8 type) const { return game->getGameObjDatabase()->hasObjectOfType(type); }

    Image frame()
    {
        play()->clearSparks();
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        return readWindow();
    }

    std::vector<DrawnText> drawRecorded()
    {
        TextDrawRecorder recorder;
        drawFrame();
        return recorder.drawn;
    }

    // Window pixels of a canvas point.
    static std::pair<S32, S32> toPixel(const Image &image, S32 x, S32 y)
    {
        const ScreenInfo &screen = VideoSystem::getScreenInfo();
        return {x * image.width / screen.getGameCanvasWidth(), y * image.height / screen.getGameCanvasHeight()};
    }

    // The share of the arrow body's pixels that show the colour as an
    // arrow's fill does over black.
    static F32 arrowFillShare(const Image &image, const Color &color)
    {
        const auto [left, top] = toPixel(image, ArrowFillLeft, ArrowRowTop);
        const auto [right, bottom] = toPixel(image, ArrowFillRight, ArrowRowBottom);
        const F32 shade = 0.7f * 0.6f * 255; // the fill's shade at the arrow's opacity
        const F32 want[] = {color.r * shade, color.g * shade, color.b * shade};
        S32 matching = 0, total = 0;
        for (S32 y = top; y <= bottom; y++)
            for (S32 x = left; x <= right; x++, total++)
            {
                const U8 *p = image.pixel(x, y);
                bool close = true;
                for (S32 c = 0; c < 3; c++)
                    close = close && std::fabs(F32(p[c]) - want[c]) <= ColorTolerance;
                matching += close;
            }
        return F32(matching) / F32(total);
    }

    GameUserInterface *play() { return game->getGameUserInterface(); }

    std::unique_ptr<ServerGame> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

// ---- Objective arrows ----

struct ArrowCase
{
    const char *name;
    std::string levelText;
    U8 objectiveType; // on the client once it is in scope
    std::optional<Color> arrow; // none: the game type points at nothing
};

const Color Red(1, 0, 0), Blue(0, 0, 1), NeutralGrey(0.8f, 0.8f, 0.8f), NexusClosed(0.85f, 0.3f, 0);

const ArrowCase ArrowCases[] = {
    // The enemy flag at home, in its team's colour.
    {"CaptureTheFlag", level("CTFGameType 10 8", TwoTeams, "FlagItem 1 3000 0\n"), TypeNumber::Flag, Red},
    // A loose flag in the neutral colour.
    {"HoldTheFlag", level("HTFGameType 10 8", TwoTeams, "FlagItem -1 3000 0\n"), TypeNumber::Flag, NeutralGrey},
    // A loose flag of the local team, in that team's colour.
    {"Retrieve", level("RetrieveGameType 10 8", TwoTeams, "FlagItem 0 3000 0\n"), TypeNumber::Flag, Blue},
    {"ZoneControl", level("ZoneControlGameType 10 8", TwoTeams, "FlagItem -1 3000 0\n"), TypeNumber::Flag,
     NeutralGrey},
    // An enemy core.
    {"Core", level("CoreGameType 10", TwoTeams, "CoreItem 1 10 3000 0\n"), TypeNumber::Core, Red},
    // The closed Nexus, where the extent nearest the ship lies due east.
    {"Nexus", level("NexusGameType 10 1 15 100", TwoTeams, "NexusZone 2900 -200 3100 -200 3100 200 2900 200\n"),
     TypeNumber::Nexus, NexusClosed},
    // The enemy goal.
    {"Soccer", level("SoccerGameType 10 8", TwoTeams, "GoalZone 1 2900 -200 3100 -200 3100 200 2900 200\n"),
     TypeNumber::GoalZone, Red},
    // The rabbit game points at nothing: its flag is coloured, not marked.
    {"Rabbit", level("RabbitGameType 10 8", "Team Blue 0 0 1\nSpawn 0 0 0\n", "FlagItem -1 3000 0\n"),
     TypeNumber::Flag, std::nullopt},
};

void PrintTo(const ArrowCase &c, std::ostream *out)
{
    *out << c.name;
}

class ObjectiveArrows : public ObjectivesWindow, public ::testing::WithParamInterface<ArrowCase>
{
};

TEST_P(ObjectiveArrows, PointAtTheObjectiveInItsColourWhileThePlayerHasAShip)
{
    const ArrowCase &c = GetParam();
    hostAndJoin(c.levelText);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pump([&] { return hasObjectOfType(c.objectiveType); }));

    const Image withShip = frame();
    if (c.arrow)
    {
        EXPECT_GT(arrowFillShare(withShip, *c.arrow), 0.6f);
    }
    for (const Color &other : {Red, Blue, NeutralGrey, NexusClosed})
    {
        if (c.arrow && other == *c.arrow) continue;
        EXPECT_LT(arrowFillShare(withShip, other), 0.1f);
    }

    game->requestSpawnDelayed(false);
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip() == nullptr; }));
    const Image withoutShip = frame();
    for (const Color &any : {Red, Blue, NeutralGrey, NexusClosed})
        EXPECT_LT(arrowFillShare(withoutShip, any), 0.1f);
}

INSTANTIATE_TEST_SUITE_P(GameTypes, ObjectiveArrows, ::testing::ValuesIn(ArrowCases),
                         [](const ::testing::TestParamInfo<ArrowCase> &info) { return info.param.name; });

// ---- The Nexus timer line ----

const DrawnText *findPrefixed(const std::vector<DrawnText> &drawn, const std::string &prefix)
{
    for (const DrawnText &text : drawn)
        if (text.text.rfind(prefix, 0) == 0) return &text;
    return nullptr;
}

TEST_F(ObjectivesWindow, TheNexusTimerLineCountsDownAboveTheClock)
{
    // Closed for 3 s, then open for 2 s.
    hostAndJoin(level("NexusGameType 10 0.05 2 100", TwoTeams, "NexusZone 200 200 300 200 300 300 200 300\n"));
    if (HasFatalFailure()) return;
    std::vector<DrawnText> drawn = drawRecorded();
    const DrawnText *line = findPrefixed(drawn, "Nexus opens: 00:0");
    ASSERT_NE(line, nullptr);
    const std::string first = line->text;
    EXPECT_FLOAT_EQ(line->color.r, 0.85f);
    EXPECT_FLOAT_EQ(line->color.g, 0.3f);
    const DrawnText *clock = findPrefixed(drawn, "09:");
    ASSERT_NE(clock, nullptr);
    EXPECT_LT(line->y, clock->y); // on top of the time box
    EXPECT_LT(line->x, clock->x + 2 * clock->size);

    // The line counts down, then tells when the open Nexus closes.
    std::string shown;
    EXPECT_TRUE(pump([&] {
        const std::vector<DrawnText> texts = drawRecorded();
        const DrawnText *now = findPrefixed(texts, "Nexus opens: ");
        shown = now ? now->text : "";
        return now && now->text < first;
    })) << shown;
    std::optional<DrawnText> closes;
    EXPECT_TRUE(pump([&] {
        const std::vector<DrawnText> texts = drawRecorded();
        if (const DrawnText *now = findPrefixed(texts, "Nexus closes: 00:0")) closes = *now;
        return closes.has_value();
    }));
    ASSERT_TRUE(closes.has_value());
    EXPECT_FLOAT_EQ(closes->color.g, 0.7f);
}

TEST_F(ObjectivesWindow, ANexusThatNeverOpensSaysSo)
{
    hostAndJoin(level("NexusGameType 10 0 15 100", TwoTeams, "NexusZone 200 200 300 200 300 300 200 300\n"));
    if (HasFatalFailure()) return;
    const std::vector<DrawnText> drawn = drawRecorded();
    EXPECT_NE(findPrefixed(drawn, "Nexus never opens"), nullptr);
    EXPECT_EQ(findPrefixed(drawn, "Nexus opens"), nullptr);
}

// ---- The view ----

// A wall 800 units long, 200 right of the spawn, and a loadout zone there.
const char *const WallLevel = "LevelFormat 2\nGameType 10 8\nLevelName Box\nTeam Blue 0 0 1\n"
                              "BarrierMaker 50 200 -400 200 400\nSpawn 0 0 0\n";

// The walls' dark blue fill.
bool isWallFill(const U8 *p)
{
    return p[2] > 30 && p[2] < 60 && p[0] < 20 && p[1] < 20;
}

// Rows from the wall's top to its bottom on the screen, right of the centre.
S32 wallRowSpan(const Image &image)
{
    S32 top = image.height, bottom = -1;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = image.width / 2; x < image.width; x++)
            if (isWallFill(image.pixel(x, y)))
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom - top;
}

TEST_F(ObjectivesWindow, TheSensorWidensTheViewOverItsZoomAndItsLossNarrowsIt)
{
    hostAndJoin(WallLevel);
    if (HasFatalFailure()) return;
    const S32 height = getDrawableHeight();
    // 800 of the 900 units shown without the Sensor.
    EXPECT_NEAR(wallRowSpan(frame()), height * 800 / 900, height / 50);

    Ship *serverShip = server->getClientInfo(0)->getShip<Ship>();
    ASSERT_NE(serverShip, nullptr);
    LoadoutTracker sensor = serverShip->getLoadout();
    sensor.setModule(0, ModuleSensor);
    serverShip->setLoadout(sensor, true);
    ASSERT_TRUE(pump([&] { return game->getLocalPlayerShip()->hasModule(ModuleSensor); }));
    // The zoom starts as the loadout arrives; here it is held at its start.
    Ship *ship = game->getLocalPlayerShip();
    ship->getSensorZoomTimer().reset();
    EXPECT_NEAR(wallRowSpan(frame()), height * 800 / 900, height / 50);
    ship->getSensorZoomTimer().update(Ship::SensorZoomMs / 2);
    const S32 halfway = wallRowSpan(frame());
    EXPECT_LT(halfway, height * 800 / 900 - height / 50);
    EXPECT_GT(halfway, height * 800 / 1200 + height / 50);
    ship->getSensorZoomTimer().update(Ship::SensorZoomMs / 2);
    // 800 of 1200.
    EXPECT_NEAR(wallRowSpan(frame()), height * 800 / 1200, height / 50);

    LoadoutTracker plain = sensor;
    plain.setModule(0, ModuleTurbo);
    serverShip->setLoadout(plain, true);
    ASSERT_TRUE(pump([&] { return !game->getLocalPlayerShip()->hasModule(ModuleSensor); }));
    ship = game->getLocalPlayerShip();
    ship->getSensorZoomTimer().reset();
    EXPECT_NEAR(wallRowSpan(frame()), height * 800 / 1200, height / 50);
    ship->getSensorZoomTimer().update(Ship::SensorZoomMs);
    EXPECT_NEAR(wallRowSpan(frame()), height * 800 / 900, height / 50);
}

TEST_F(ObjectivesWindow, AnOpenHelperDimsTheSceneBehindIt)
{
    hostAndJoin(WallLevel);
    if (HasFatalFailure()) return;
    // The brightest pixel of the wall's edge, right of the helper menus.
    const Image before = frame();
    S32 bestX = 0, bestY = 0, best = 0;
    for (S32 y = 0; y < before.height; y++)
        for (S32 x = before.width * 3 / 5; x < before.width * 4 / 5; x++)
            if (const U8 *p = before.pixel(x, y); p[2] > best && p[0] < p[2] / 2)
            {
                best = p[2];
                bestX = x;
                bestY = y;
            }
    ASSERT_GT(best, 150);

    play()->getHelperManager().activateHelper(LoadoutHelperType);
    play()->idle(UI::SlideAnimationMs);
    ASSERT_FLOAT_EQ(play()->getHelperManager().getDimFactor(), HelperDimmedBrightness);
    const Image dimmed = frame();
    EXPECT_NEAR(dimmed.pixel(bestX, bestY)[2], best * HelperDimmedBrightness, 4);
}

// ---- Players ----

TEST_F(ObjectivesWindow, ATalkingPlayersNameShowsInTheTeamColour)
{
    SoundSystem::init(true, VANTREL_SFX_DIR, scratchDir(), 1.0f);
    hostAndJoin(level("GameType 10 8", "Team Blue 0 0 1\nSpawn 0 0 0\n", ""), 1);
    if (HasFatalFailure()) return;
    // The ships' labels and the time box's leaders show the name too: the
    // talking list's is at the left edge, in its own size.
    const auto nameDrawn = [&]() -> std::optional<DrawnText> {
        for (const DrawnText &text : drawRecorded())
            if (text.text == "Guest0" && text.x == 10 && text.size == 20) return text;
        return std::nullopt;
    };
    EXPECT_FALSE(nameDrawn().has_value());

    // Frames of voice until the host plays them.
    std::vector<U8> bytes(33 * 10);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = U8(i * 37 + 11);
    std::optional<DrawnText> name;
    EXPECT_TRUE(pump([&] {
        TNL::RefPtr<TNL::ByteBuffer> voice = new TNL::ByteBuffer(bytes.data(), U32(bytes.size()));
        voice->takeOwnership();
        clients[0]->getGameType<GameType>()->c2sVoiceChat(false, voice);
        SoundSystem::processAudio(10, 1, 1, 1, MusicLocationNone);
        name = nameDrawn();
        return name.has_value();
    }));
    ASSERT_TRUE(name.has_value());
    EXPECT_FLOAT_EQ(name->color.b, 1); // the Blue team's
    EXPECT_FLOAT_EQ(name->color.r, 0);
}

TEST_F(ObjectivesWindow, AScrollingChatListIsCutAtItsBand)
{
    hostAndJoin(WallLevel);
    if (HasFatalFailure()) return;
    // A sixth line pushes the first out of the five-line list; half-way
    // through the scroll the leaving line stands half above the band, which
    // ends one line (15 units) below the list's anchor at 500.
    for (S32 i = 0; i < 6; i++)
        play()->displayChatMessage(Red, "RED LINE " + std::to_string(i));
    play()->getChatArea(play()->getChatDisplayMode()).idle(ChatScrollMs / 2);
    ASSERT_TRUE(play()->getChatArea(play()->getChatDisplayMode()).isScrolling());
    const Image image = frame();
    const auto redRows = [&](S32 fromY, S32 toY) {
        S32 count = 0;
        for (S32 y = fromY; y <= toY; y++)
            for (S32 x = toPixel(image, 15, 0).first; x < toPixel(image, 300, 0).first; x++)
                if (const U8 *p = image.pixel(x, toPixel(image, 0, y).second); p[0] > 100 && p[1] < 40 && p[2] < 40)
                    count++;
        return count;
    };
    const S32 bandTop = 500 + 15 - 5 * 15;
    EXPECT_EQ(redRows(bandTop - 12, bandTop - 1), 0);
    EXPECT_GT(redRows(bandTop, bandTop + 12), 0);
}

// ---- A test server's debugging views ----

TEST_F(ObjectivesWindow, ShowZonesOnATestServerDrawsTheNavigationZones)
{
    hostAndJoin(WallLevel, 0, true);
    if (HasFatalFailure()) return;
    const auto zoneIdsDrawn = [&] {
        size_t ids = 0;
        for (const DrawnText &text : drawRecorded())
            ids += text.size == 25 && !text.text.empty() &&
                   std::all_of(text.text.begin(), text.text.end(), [](char c) { return std::isdigit(c); });
        return ids;
    };
    EXPECT_EQ(zoneIdsDrawn(), 0u);
    const Image plain = frame();

    dispatchChatCommand(*game, "/showzones");
    EXPECT_TRUE(play()->isShowingZones());
    EXPECT_GT(zoneIdsDrawn(), 1u);
    // The zones' green shows where the plain view is black.
    const Image zones = frame();
    const auto greenPixels = [](const Image &image) {
        S32 count = 0;
        for (S32 y = 0; y < image.height; y++)
            for (S32 x = 0; x < image.width; x++)
                if (const U8 *p = image.pixel(x, y); p[1] > 40 && p[0] < 20 && p[2] < 20) count++;
        return count;
    };
    EXPECT_GT(greenPixels(zones), greenPixels(plain) + 1000);

    dispatchChatCommand(*game, "/showzones");
    EXPECT_EQ(zoneIdsDrawn(), 0u);
}

// Flies by waypoints to the point of its two arguments.
const char *const RunnerBot = "function getName() return 'Runner' end\n"
                              "function main() goal = point.new(tonumber(arg[1]), tonumber(arg[2])) end\n"
                              "function onTick()\n"
                              "    local waypoint = bot:getWaypoint(goal)\n"
                              "    if waypoint then bot:setThrustToPt(waypoint) end\n"
                              "end\n";

TEST_F(ObjectivesWindow, ShowPathsOnATestServerDrawsTheRobotsFlightPlans)
{
    ASSERT_TRUE(startProbeRobots(scratchDir() + "/", VANTREL_TEST_SCRIPTS_DIR));
    std::ofstream(scratchDir() + "/robots/runner.bot") << RunnerBot;
    hostAndJoin(WallLevel, 0, true);
    if (HasFatalFailure())
    {
        stopProbeRobots();
        return;
    }
    // Behind the wall: the way there goes round one of its ends.
    TNL::Vector<StringTableEntry> words;
    for (const char *word : {"0", "runner.bot", "250", "0"})
        words.push_back(StringTableEntry(word));
    EXPECT_EQ(server->getGameType<GameType>()->addRobot(words), "");
    ASSERT_TRUE(pump([&] { return game->getClientCount() == 2 && server->getRobotListSize() == 1; }));
    pump([] { return false; }, 200); // a few of the robot's ticks

    // The plan's red ends at the goal, right of the wall.
    const auto redNearGoal = [&] {
        const Image image = frame();
        const auto [left, top] = toPixel(image, 556, 297);
        const auto [right, bottom] = toPixel(image, 566, 303);
        S32 count = 0;
        for (S32 y = top; y <= bottom; y++)
            for (S32 x = left; x <= right; x++)
                if (const U8 *p = image.pixel(x, y); p[0] > 150 && p[1] < 60 && p[2] < 60) count++;
        return count;
    };
    EXPECT_EQ(redNearGoal(), 0);
    dispatchChatCommand(*game, "/showpaths");
    EXPECT_TRUE(play()->isShowingPaths());
    EXPECT_GT(redNearGoal(), 0);
    dispatchChatCommand(*game, "/showpaths");
    EXPECT_EQ(redNearGoal(), 0);

    clients.clear();
    game->closeConnectionToGameServer();
    game.reset();
    server.reset();
    stopProbeRobots();
}

} // namespace
