// The real client program in the test's own Xvfb, driven with xdotool as a
// player drives it: the first screens, the screenshot key and leaving with
// the INI saved.
//
// Bounds: the window appears within 20 s, each awaited file or exit 20 s.
#include "VantrelProcess.h"

#include "tests/client/media/support/GoldenImage.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

    // The newest screenshot after one more Ctrl+Q.
    bool screenshot(TestSupport::Image &image, int index)
    {
        keys("ctrl+q");
        const std::string file = userFile("screenshots/screenshot_" + std::to_string(index) + ".png");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WindowWaitMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (std::filesystem::exists(file))
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return TestSupport::readPng(file, image);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<VantrelProcess> client;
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

} // namespace
