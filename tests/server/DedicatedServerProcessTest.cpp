// Drives the real executable: help, a bad option, hosting without levels,
// hosting a sample level until SIGTERM, and a damaged INI file.
#include "VantrelProcess.h"
#include "config/CmdLineParams.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlSocket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Vyn;

namespace
{

const char *const IniSections[] = {"[Settings]",
                                   "[Host]",
                                   "[Levels]",
                                   "[Diagnostics]",
                                   "[Updater]",
                                   "[Testing]",
                                   "[KeyboardKeyBindings]",
                                   "[QuickChatMessages]"};

class DedicatedServerProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("levels");
    }

    std::string userFile(const std::string &name) const { return path("app/Vantrel/" + name); }

    VantrelProcess run(const std::vector<std::string> &args)
    {
        return VantrelProcess(args, path("app"), path("output.txt"));
    }

    std::vector<std::string> hostArgs()
    {
        return {"-dedicated", "-leveldir", path("levels"), "-hostaddr", "IP:127.0.0.1:0"};
    }

    void copySampleLevel() { VantrelProcess::copySampleLevel(path("levels")); }

    void expectCompleteIni() const
    {
        const std::string ini = VantrelProcess::readAll(userFile("vantrel.ini"));
        for (const char *section : IniSections)
            EXPECT_NE(ini.find(section), std::string::npos) << section;
    }
};

TEST_F(DedicatedServerProcessTest, HelpPrintsTheHelpAndExits)
{
    VantrelProcess vantrel = run({"-help"});
    EXPECT_EQ(vantrel.wait(), 0);
    EXPECT_NE(vantrel.output().find(formatCmdLineHelp()), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, UnknownOptionExitsWithOne)
{
    VantrelProcess vantrel = run({"-dedicated", "-nosuchoption"});
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Unknown cmd line parameter found: -nosuchoption"), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, EmptyLevelFolderEndsTheServer)
{
    VantrelProcess vantrel = run(hostArgs());
    EXPECT_EQ(vantrel.wait(), 0);

    const std::string line = "No levels found in folder " + path("levels") + ".  Cannot host a game.";
    EXPECT_NE(vantrel.output().find(line + "\n"), std::string::npos);
    const std::string serverLog = VantrelProcess::readAll(userFile("vantrel_server.log"));
    EXPECT_NE(serverLog.find(line + "\n" + line + "\n"), std::string::npos);
    EXPECT_NE(serverLog.find("Loaded 0 levels:"), std::string::npos);
    expectCompleteIni();
}

TEST_F(DedicatedServerProcessTest, UnwritableLogFolderEndsWithTheAlert)
{
    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-logdir", path("no/such/folder")});
    VantrelProcess vantrel = run(args);
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Can't open log file for writing!"), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, UnwritableIniFolderIsNoObstacle)
{
    std::vector<std::string> args = hostArgs();
    args.insert(args.end(), {"-inidir", path("no/such/folder")});
    VantrelProcess vantrel = run(args);
    EXPECT_EQ(vantrel.wait(), 0);
    EXPECT_NE(vantrel.output().find("No levels found in folder"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("no/such/folder/vantrel.ini")));
}

TEST_F(DedicatedServerProcessTest, HostsASampleLevelUntilTerminated)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());

    VantrelProcess vantrel = run(hostArgs());
    ASSERT_TRUE(VantrelProcess::waitForText(userFile("vantrel_server.log"), "Done. ["));
    expectCompleteIni();

    // Whatever is on disk now, shutting down writes the settings again.
    std::filesystem::remove(userFile("vantrel.ini"));
    vantrel.signal(SIGTERM);
    EXPECT_EQ(vantrel.wait(), 0);
    expectCompleteIni();

    const std::string serverLog = VantrelProcess::readAll(userFile("vantrel_server.log"));
    for (const char *line :
         {"----------\nVantrel server started [", "hostname=[Vantrel host], hostdescr=[]\n",
          "Loaded 1 levels:\n", "\tSquare Arena [arena.level]\n",
          "Loading Square Arena [levelfile \"arena.level\"]... ", "Bye!\n"})
        EXPECT_NE(serverLog.find(line), std::string::npos) << line;

    const std::string mainLog = VantrelProcess::readAll(userFile("vantrel.log"));
    EXPECT_EQ(mainLog.rfind("------ Vantrel Log File ------\n", 0), 0u);
    EXPECT_NE(mainLog.find("Bye!\n"), std::string::npos);
    EXPECT_NE(vantrel.output().find("Welcome to Vantrel!\n"), std::string::npos);
}

TEST_F(DedicatedServerProcessTest, PortInUseEndsTheServerWithAnError)
{
    ASSERT_NO_FATAL_FAILURE(copySampleLevel());

    // Hold a loopback port so the server's bind fails.
    TNL::Socket holder(TNL::Address(TNL::IPProtocol, TNL::Address::Localhost, 0), 4096, 4096, false, true);
    ASSERT_TRUE(holder.isValid());
    const std::string taken = std::string("IP:127.0.0.1:") + std::to_string(holder.getBoundAddress().port);

    VantrelProcess vantrel = run({"-dedicated", "-leveldir", path("levels"), "-hostaddr", taken});
    EXPECT_EQ(vantrel.wait(), 1);
    EXPECT_NE(vantrel.output().find("Could not open the game port at " + taken + ".  Cannot host a game."),
              std::string::npos);
}

TEST_F(DedicatedServerProcessTest, DamagedIniIsReadAsFarAsItGoesAndWrittenBackComplete)
{
    makeFolder("app");
    makeFolder("app/Vantrel");
    writeText("app/Vantrel/vantrel.ini",
              std::string("[Host]\nServerName=Kept Name\n\x01\x02\xff garbage\n[Sett") +
                  std::string("\0\0", 2) + "ings\nMaxFPS=abc\n");

    VantrelProcess vantrel = run(hostArgs());
    EXPECT_EQ(vantrel.wait(), 0);
    expectCompleteIni();
    EXPECT_NE(VantrelProcess::readAll(userFile("vantrel.ini")).find("ServerName=Kept Name"),
              std::string::npos);
    EXPECT_NE(VantrelProcess::readAll(userFile("vantrel_server.log")).find("hostname=[Kept Name]"),
              std::string::npos);
}

} // namespace
