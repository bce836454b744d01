// The real client program in the test's own Xvfb, driven with xdotool as a
// player drives it: the first screens, the screenshot key and leaving with
// the INI saved; a whole game against a dedicated server process found
// in the server browser: joining, flying, the commander map, the game menu;
// and a level drawn in the editor with the mouse and saved with Ctrl+S.
//
// Bounds: the window and the server appear within 20 s, each awaited file,
// log line or exit 20 s.
#include "VantrelProcess.h"

#include "tests/core/TempFolder.h"
#include "tests/media/support/GoldenImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Vyn;
using TNL::S32;
using TNL::U8;

namespace
{

constexpr int WindowWaitMs = 20000;

// run-in-xvfb.sh preloads the sanitizer runtime and the GL driver into this
// program; the client under test needs the same, xdotool must not get it.
const std::string PreloadForClient = [] {
    const char *preload = std::getenv("LD_PRELOAD");
    std::string value = preload ? preload : "";
    unsetenv("LD_PRELOAD");
    return value;
}();

std::string run(const std::string &command)
{
    std::string text;
    if (FILE *pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

class ClientProgram : public TempFolder
{
  protected:
    void TearDown() override
    {
        client.reset();
        if (server)
        {
            server->signal(SIGTERM);
            EXPECT_EQ(server->wait(), 0);
        }
        TempFolder::TearDown();
    }

    void startClient(const std::vector<std::string> &args)
    {
        if (!PreloadForClient.empty()) setenv("LD_PRELOAD", PreloadForClient.c_str(), 1);
        client = std::make_unique<VantrelProcess>(args, path("app"), path("output.txt"));
        unsetenv("LD_PRELOAD");
    }

    // Waits for the window and gives it the keyboard.
    bool focusWindow()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowWaitMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            window = run("xdotool search --name '^Vantrel' 2>/dev/null | head -n 1");
            if (!window.empty())
            {
                window.pop_back();
                run("xdotool windowfocus --sync " + window);
                // The first frames are drawn before keys count.
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void keys(const std::string &names) { run("xdotool key --delay 60 " + names); }
    void type(const std::string &text) { run("xdotool type --delay 60 '" + text + "'"); }

    std::string userFile(const std::string &name) const { return path("app/Vantrel/" + name); }

    // The newest screenshot after one more Ctrl+Q, once its file is whole.
    bool screenshot(TestSupport::Image &image, int index)
    {
        keys("ctrl+q");
        const std::string file = userFile("screenshots/screenshot_" + std::to_string(index) + ".png");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowWaitMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (std::filesystem::exists(file) && TestSupport::readPng(file, image)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Screenshots, numbered on from index, until one shows what the test
    // waits for: the screen gets there in frames of its own.
    bool screenshotUntil(TestSupport::Image &image, int &index,
                         const std::function<bool(const TestSupport::Image &)> &shows)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowWaitMs);
        while (std::chrono::steady_clock::now() < deadline)
            if (screenshot(image, index++) && shows(image)) return true;
        return false;
    }

    // A dedicated server on the one level; its address.
    std::string startServer(const std::string &levelText)
    {
        makeFolder("server");
        makeFolder("serverlevels");
        writeText("serverlevels/only.level", levelText);
        const std::string address = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
        server = std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-dedicated", "-leveldir", path("serverlevels"), "-hostaddr", address},
            path("server"), path("server/output.txt"));
        EXPECT_TRUE(VantrelProcess::waitForText(serverLog(), "Done. [", WindowWaitMs));
        return address;
    }
    std::string serverLog() const { return path("server/Vantrel/vantrel_server.log"); }

    // The window's size as xdotool reports it.
    void windowSize(int &width, int &height)
    {
        std::istringstream shell(run("xdotool getwindowgeometry --shell " + window));
        for (std::string line; std::getline(shell, line);)
        {
            if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
            if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
        }
    }

    std::unique_ptr<VantrelProcess> client;
    std::unique_ptr<VantrelProcess> server;
    std::string window;
};

// Lit pixels (any channel above 64) in the image.
size_t litPixels(const TestSupport::Image &image)
{
    size_t lit = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[0] > 64 || p[1] > 64 || p[2] > 64) lit++;
        }
    return lit;
}

TEST_F(ClientProgram, NameEntryThenMainMenuThenQEndsTheProgram)
{
    makeFolder("app");
    makeFolder("app/Vantrel");
    // A saved INI without a nickname: the name entry comes first, empty.
    writeText("app/Vantrel/vantrel.ini", "[Settings]\nLastName=\n");
    makeFolder("levels");
    ASSERT_TRUE(VantrelProcess::copySampleLevel(path("levels")));
    startClient({"-leveldir", path("levels"), "-master", "IP:127.0.0.1:9"});
    ASSERT_TRUE(focusWindow()) << client->output();

    TestSupport::Image nameEntry;
    ASSERT_TRUE(screenshot(nameEntry, 0)) << client->output();
    EXPECT_GT(litPixels(nameEntry), 500u);

    // Past the splash animation.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    keys("Down");
    type("Flyer");
    keys("Up Return");
    TestSupport::Image mainMenu;
    ASSERT_TRUE(screenshot(mainMenu, 1)) << client->output();
    EXPECT_GT(litPixels(mainMenu), 500u);
    EXPECT_GT(TestSupport::countDifferingPixels(nameEntry, mainMenu), 500);

    keys("q");
    EXPECT_EQ(client->wait(), 0) << client->output();
    // The shutdown wrote the whole settings file over the two lines given.
    const std::string ini = VantrelProcess::readAll(userFile("vantrel.ini"));
    EXPECT_NE(ini.find("[Settings]"), std::string::npos);
    EXPECT_NE(ini.find("ControlMode="), std::string::npos) << ini;
}

// The left- and rightmost columns holding the walls' dark blue fill, and
// how many such pixels there are, above the energy gauge and the time box.
struct WallSpan
{
    S32 left = -1;
    S32 right = -1;
    size_t pixels = 0;
};

WallSpan wallSpan(const TestSupport::Image &image)
{
    WallSpan span;
    for (S32 y = 0; y < image.height * 17 / 20; y++)
        for (S32 x = 0; x < image.width; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[2] > 30 && p[0] < 20 && p[1] < 20)
            {
                if (span.left < 0 || x < span.left) span.left = x;
                span.right = std::max(span.right, x);
                span.pixels++;
            }
        }
    return span;
}

// Lit pixels within radius of the image's centre.
size_t litNearCentre(const TestSupport::Image &image, S32 radius)
{
    size_t lit = 0;
    for (S32 y = image.height / 2 - radius; y < image.height / 2 + radius; y++)
        for (S32 x = image.width / 2 - radius; x < image.width / 2 + radius; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[0] > 64 || p[1] > 64 || p[2] > 64) lit++;
        }
    return lit;
}

// Pale pixels away from the centre: the stars (walls are dark blue).
size_t starPixels(const TestSupport::Image &image)
{
    size_t stars = 0;
    for (S32 y = 0; y < image.height; y++)
        for (S32 x = 0; x < image.width / 3; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[0] > 100 && p[1] > 100 && p[2] > 100) stars++;
        }
    return stars;
}

// The spawn in the middle, a wall 400 units to its right and one far to the
// left that only the commander map shows.
const char *const FlightLevel = "LevelFormat 2\nGameType 10 8\nLevelName Flight\nTeam Red 1 0 0\n"
                                "BarrierMaker 50 400 -300 400 300\nBarrierMaker 50 -1600 -300 -1600 300\n"
                                "Spawn 0 0 0\n";

TEST_F(ClientProgram, JoinsFromTheBrowserFliesAndLeavesThroughTheGameMenu)
{
    const std::string address = startServer(FlightLevel);
    ASSERT_FALSE(HasFailure()) << server->output();
    makeFolder("app");
    makeFolder("app/Vantrel");
    writeText("app/Vantrel/vantrel.ini", "[Settings]\nLastName=\nControlMode=Absolute\n[Connections]\n"
                                         "AlwaysPingList=" + address + "\n");
    startClient({"-master", "IP:127.0.0.1:9"});
    ASSERT_TRUE(focusWindow()) << client->output();
    // Past the splash animation, then the name entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    keys("Down");
    type("Flyer");
    keys("Up Return");
    // The browser pings the listed server; Enter joins its row once it is
    // listed (on a busy machine the answer may take a while).
    keys("j");
    bool joined = false;
    const auto joinDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * WindowWaitMs);
    while (!joined && std::chrono::steady_clock::now() < joinDeadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        keys("Return");
        joined = VantrelProcess::waitForText(serverLog(), "Flyer [", 3000);
    }
    ASSERT_TRUE(joined) << client->output();
    // The ship arrives and the level's walls with it; the level's panel
    // comes out, and the level-information key puts it away.
    int shot = 0;
    TestSupport::Image normal;
    ASSERT_TRUE(screenshotUntil(normal, shot, [](const TestSupport::Image &image) {
        return litNearCentre(image, 30) > 40;
    })) << "no ship in the middle; " << client->output();
    keys("F2");
    const auto flying = [](const TestSupport::Image &image) {
        const WallSpan span = wallSpan(image);
        return litNearCentre(image, 30) > 40 && starPixels(image) > 10 && span.pixels > 2000 &&
               span.left > image.width / 2;
    };
    EXPECT_TRUE(screenshotUntil(normal, shot, flying)) << "no ship in the middle, no stars or the near wall "
                                                          "not right of the ship";
    const WallSpan before = wallSpan(normal);

    // ShipRight held: the ship flies right, so the wall comes closer.
    run("xdotool keydown d");
    TestSupport::Image moved;
    EXPECT_TRUE(screenshotUntil(moved, shot, [&](const TestSupport::Image &image) {
        return wallSpan(image).left < before.left - 50;
    })) << client->output();
    run("xdotool keyup d");

    // The commander map: the far wall on the left comes into view too.
    keys("c");
    TestSupport::Image map;
    EXPECT_TRUE(screenshotUntil(map, shot, [](const TestSupport::Image &image) {
        const WallSpan whole = wallSpan(image);
        return whole.left < image.width / 8 && whole.right > image.width / 2;
    })) << client->output();
    keys("c");

    // Esc: the game menu over the game; QUIT GAME leaves the server.
    keys("Escape");
    TestSupport::Image menu;
    EXPECT_TRUE(screenshotUntil(menu, shot, [&](const TestSupport::Image &image) {
        return TestSupport::countDifferingPixels(map, image) > 500;
    })) << client->output();
    keys("q");
    EXPECT_TRUE(VantrelProcess::waitForText(serverLog(), "] quit [", WindowWaitMs)) << client->output();
    // Only the main menu ends the program on Q.
    keys("q");
    EXPECT_EQ(client->wait(), 0) << client->output();
    EXPECT_NE(VantrelProcess::readAll(userFile("vantrel.ini")).find("VerboseHelpMessages="), std::string::npos);
}

// ---- The editor ----

// The editor's canvas is 800 by 600 in a window, scaled to the window's size.
class EditorProgram : public ClientProgram
{
  protected:
    static constexpr double CanvasWidth = 800, CanvasHeight = 600;

    void openEditorOn(const std::string &levelName)
    {
        makeFolder("app");
        makeFolder("app/Vantrel");
        writeText("app/Vantrel/vantrel.ini",
                  "[Settings]\nLastName=Flyer\nNickname=Flyer\nWindowMode=Window\n");
        makeFolder("levels");
        startClient({"-leveldir", path("levels"), "-master", "IP:127.0.0.1:9"});
        ASSERT_TRUE(focusWindow()) << client->output();
        windowSize(windowWidth, windowHeight);
        ASSERT_GT(windowWidth, 0);
        // Past the splash animation; L opens the level-name screen.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        keys("l");
        type(levelName);
        TestSupport::Image named;
        ASSERT_TRUE(screenshot(named, shots++)) << client->output();
        keys("Return");
        // The editor has taken over the window.
        TestSupport::Image editor;
        ASSERT_TRUE(screenshotUntil(editor, shots, [&](const TestSupport::Image &image) {
            return TestSupport::countDifferingPixels(named, image) > 5000;
        })) << client->output();
    }

    std::string at(double canvasX, double canvasY) const
    {
        return std::to_string(std::lround(canvasX * windowWidth / CanvasWidth)) + " " +
               std::to_string(std::lround(canvasY * windowHeight / CanvasHeight));
    }
    // Moves there in a few steps, each seen in its own frame.
    void moveTo(double canvasX, double canvasY)
    {
        run("xdotool mousemove --window " + window + " " + at(canvasX, canvasY));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    void clickAt(double canvasX, double canvasY, int button)
    {
        moveTo(canvasX, canvasY);
        run("xdotool click " + std::to_string(button));
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }

    // Pixels of the message box's text line that are mostly the colour's
    // channel (0 red, 1 green).
    size_t messagePixels(const TestSupport::Image &image, int channel) const
    {
        size_t count = 0;
        const S32 top = S32(518 * image.height / CanvasHeight),
                  bottom = S32(545 * image.height / CanvasHeight);
        for (S32 y = top; y < bottom; y++)
            for (S32 x = image.width / 4; x < image.width * 3 / 4; x++)
            {
                const U8 *p = image.pixel(x, y);
                if (p[channel] > 150 && p[1 - channel] < 100 && p[2] < 100) count++;
            }
        return count;
    }

    int windowWidth = 0, windowHeight = 0;
    int shots = 0; // screenshots taken
};

TEST_F(EditorProgram, WallAndTurretDrawnWithTheMouseAreSavedWithCtrlS)
{
    openEditorOn("t1");
    if (HasFatalFailure()) return;
    // An empty level shows its origin at the canvas centre at half size.
    // Three right clicks and a left click: a wall of three points.
    clickAt(250, 400, 3);
    clickAt(550, 400, 3);
    clickAt(550, 250, 3);
    clickAt(300, 200, 1);
    // The turret from the dock (its fourth item) onto the wall's top edge.
    moveTo(760, 140);
    run("xdotool mousedown 1");
    for (int step = 1; step <= 6; step++)
        moveTo(760 - step * (760 - 400) / 6.0, 140 + step * (388 - 140) / 6.0);
    run("xdotool mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    keys("ctrl+s");
    const std::string file = path("levels/t1.level");
    ASSERT_TRUE(VantrelProcess::waitForText(file, "Turret", WindowWaitMs)) << client->output();
    const std::string text = VantrelProcess::readAll(file);
    EXPECT_EQ(text.rfind("LevelFormat ", 0), 0u) << text;
    EXPECT_NE(text.find("\nLevelName "), std::string::npos) << text;
    const size_t wall = text.find("\nBarrierMaker "), turret = text.find("\nTurret ");
    ASSERT_NE(wall, std::string::npos) << text;
    EXPECT_LT(wall, turret) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 0);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    TestSupport::Image saved;
    EXPECT_TRUE(screenshotUntil(saved, shots, [&](const TestSupport::Image &image) {
        return messagePixels(image, 1) > 30;
    })) << "no green save message";
    EXPECT_EQ(messagePixels(saved, 0), 0u);

    // The level folder replaced by a plain file: the save fails in red.
    std::filesystem::rename(path("levels"), path("levels.saved"));
    writeText("levels", "not a folder");
    keys("ctrl+s");
    TestSupport::Image failed;
    EXPECT_TRUE(screenshotUntil(failed, shots, [&](const TestSupport::Image &image) {
        return messagePixels(image, 0) > 30;
    })) << "no red failure message";
    EXPECT_EQ(VantrelProcess::readAll(path("levels.saved/t1.level")), text);
}

} // namespace
