/*
 * Opens the program's log consumers in a temporary folder and checks which message types each one
 * takes and what ends up in the files or on the console. initLogFiles opens the files and sets the
 * masks, and logTyped then reaches the consumers whose mask includes the message's type. The
 * consumers are globals shared by all tests, so each test opens them anew, and a log is closed
 * before its file is read.
 */
#include "game/LogConsumers.h"
#include "config/IniSettings.h"
#include "game/MainLoop.h"
#include "tests/config/IniTestFiles.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class LogConsumersTest : public IniTestFolder
{
  protected:
    void TearDown() override
    {
        // The logs outlive the test, so they let go of their files before the base class tears
        // down the folder.
        gMainLog.close();
        gServerLog.close();
        IniTestFolder::TearDown();
    }
};

TEST_F(LogConsumersTest, OpeningSetsTheMasks)
{
    initLogFiles(path(""));
    EXPECT_EQ(gStdoutLog.getTypeMask(), 0x63000Fu);
    EXPECT_EQ(gServerLog.getTypeMask(), 0x6C0007u);
    EXPECT_EQ(gMainLog.getTypeMask(), TNL::LogAllTypes);
    EXPECT_EQ(gConsoleLog.getTypeMask(), 0xE30007u);
}

TEST_F(LogConsumersTest, MainLogStartsAfreshServerLogKeepsEarlierRuns)
{
    initLogFiles(path(""));
    TNL::logTyped(TNL::LogError, "first run");
    // Opening again stands for a second run of the program: the main log is emptied and gets its
    // heading again, the server log is continued without one.
    initLogFiles(path(""));
    TNL::logTyped(TNL::LogError, "second run");
    gMainLog.close();
    gServerLog.close();

    EXPECT_EQ(fileText("vantrel.log"), "------ Vantrel Log File ------\nsecond run\n");
    EXPECT_EQ(fileText("vantrel_server.log"), "first run\nsecond run\n");
}

TEST_F(LogConsumersTest, BackslashJoinsTwoLines)
{
    initLogFiles(path(""));
    TNL::logTyped(TNL::ServerFilter, "Loading Arena... \\");
    TNL::logTyped(TNL::ServerFilter, "Done.");
    gServerLog.close();
    EXPECT_EQ(fileText("vantrel_server.log"), "Loading Arena... Done.\n");
}

TEST_F(LogConsumersTest, DiagnosticsSwitchTheMainLogOnly)
{
    initLogFiles(path(""));
    IniSettings ini;
    ini.logNetInterface = true;
    ini.logLevelError = false;
    // Comes after initLogFiles, which sets the masks itself and would overwrite these choices.
    applyLogMasks(ini);

    EXPECT_TRUE(gMainLog.getTypeMask() & TNL::LogNetInterface);
    EXPECT_FALSE(gMainLog.getTypeMask() & LogLevelError);
    EXPECT_FALSE(gMainLog.getTypeMask() & TNL::ServerFilter); // off by default
    EXPECT_TRUE(gMainLog.getTypeMask() & TNL::LogError);
    EXPECT_FALSE(gStdoutLog.getTypeMask() & TNL::LogNetInterface);
    EXPECT_TRUE(gServerLog.getTypeMask() & LogLevelError);
}

// Keeps what the console consumer hands over.
class ConsoleRecorder : public NeighbourServices
{
  public:
    void consoleOutput(const char *text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

TEST_F(LogConsumersTest, ConsoleTakesItsTypesOnly)
{
    ConsoleRecorder console;
    setNeighbourServices(&console);
    initLogFiles(path(""));
    TNL::logTyped(TNL::LuaBotMessage, "robot says hi");
    TNL::logTyped(TNL::LogConnection, "a connection");
    TNL::logTyped(LogScriptUsageError, "bad call");
    // The recorder is a local object, so the global pointer to it is cleared before the test ends.
    setNeighbourServices(nullptr);

    EXPECT_EQ(console.lines, (std::vector<std::string>{"robot says hi\n", "bad call\n"}));
}

TEST_F(LogConsumersTest, UnwritableLogFolderEndsTheProgram)
{
    // The exit happens in a child process, so the test program itself carries on.
    EXPECT_EXIT(initLogFiles(path("missing/folder")), ::testing::ExitedWithCode(1),
                "Can't open log file for writing!");
}

} // namespace
