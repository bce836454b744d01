// A real dedicated server against what a hostile player, a careless script
// writer or a careless admin sends it: overlong names and messages by level,
// upload and script. After each the server answers a ping, admits a new
// player and stays within its memory bound.
//
// Bounds: the server start waits at most 20 s, each join and each awaited
// line at most 10 s.
#include "tests/server/ServerProcess.h"

#include "game/Team.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 10000;
constexpr size_t HugeTextLength = 20000;

std::string arenaWithTeam(const std::string &teamName)
{
    return "LevelFormat 2\nGameType 10 8\nLevelName Hostile\nTeam " + teamName +
           " 0 0 1\n"
           "BarrierMaker 50 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
           "Spawn 0 -600 -600\nSpawn 0 600 600\n";
}

class HostileInputProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
    }

    static bool hasTeamOfNameLength(const TestClient &client, size_t length)
    {
        const std::string prefix = "s2cAddTeam \"" + std::string(length, 'T') + "\"";
        for (const std::string &event : client.gameTypeEvents)
            if (event.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(HostileInputProcessTest, OverlongTeamNameByUploadIsCutAndLoadsAgainAfterARestart)
{
    const std::string hostile = arenaWithTeam(std::string(17000, 'T'));
    startServer(arenaWithTeam("Blue"), {}, "[Host]\nAllowMapUpload=Yes\n");
    TestClient &uploader = join("Uploader");
    writeText("hostile.level", hostile);
    ASSERT_TRUE(uploader.getConnection()->transferLevelFile(path("hostile.level"), path("")));

    // Every player is a level changer with no password set: the upload plays.
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return hasTeamOfNameLength(uploader, MaxTeamNameLength); }))
        << serverLog();
    EXPECT_NE(serverLog().find("Team name of 17000 characters is longer than 255; cut"), std::string::npos);
    expectServerWell("AfterUpload");

    // The saved upload is in the rotation after a restart.
    restartServer();
    TestClient &changer = join("Changer");
    changer.getConnection()->c2sRequestLevelChange(1, false);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return hasTeamOfNameLength(changer, MaxTeamNameLength); }))
        << serverLog();
    expectServerWell("AfterRestart");
}

// Its name and every message are 20,000 characters long; the private
// message goes to a name no player can have, then to the one who joined.
const char *const LoudBot = R"(
function getName() return ("B"):rep(20000) end
function main() vt:subscribe(Event.PlayerJoined) end
function onPlayerJoined(p)
    local long = ("m"):rep(20000)
    bot:globalMsg(long)
    bot:teamMsg(long)
    bot:privateMsg(long, ("n"):rep(20000))
    bot:privateMsg(long, "Listener")
end
)";

TEST_F(HostileInputProcessTest, OverlongRobotNameAndMessagesAreCut)
{
    makeFolder("robots");
    writeText("robots/loud.bot", LoudBot);
    startServer(arenaWithTeam("Blue") + "Robot 0 loud.bot\n",
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", path("robots")});
    TestClient &listener = join("Listener");
    // A joining player's own messages race its first ghosts: those already in hear them.
    join("Trigger");

    const std::string robot(MaxPlayerNameLength, 'B');
    const std::string line(TNL::MaxWireStringLength, 'm');
    EXPECT_TRUE(pump(DeliveryLimitMs,
                     [&] { return listener.hasLine("private chat " + robot + " to Listener: " + line); }))
        << serverLog() << testing::PrintToString(listener.lines).substr(0, 3000);
    EXPECT_TRUE(listener.hasLine("chat " + robot + ": " + line));
    EXPECT_TRUE(listener.hasLine("team chat " + robot + ": " + line));
    EXPECT_NE(serverLog().find("Robot name of 20000 characters is longer than 32; cut"), std::string::npos);
    expectServerWell("Newcomer");
}

// A level of about 400 KB: the old sender queued all of it per request.
std::string bulkyLevel()
{
    std::string level = arenaWithTeam("Blue");
    const std::string comment = "# " + std::string(998, 'c') + "\n";
    for (int i = 0; i < 400; i++)
        level += comment;
    return level;
}

TEST_F(HostileInputProcessTest, GetmapFloodSendsOneTransferAtATimeInAWindow)
{
    constexpr int Requests = 2000;
    startServer(bulkyLevel(), {}, "[Host]\nAllowGetMap=Yes\n");
    const U32 before = residentMb();
    TestClient &getter = join("Getter");
    for (int i = 0; i < Requests; i++)
        getter.getConnection()->c2sRequestCurrentLevel();
    // Calls are handled in order: this answer comes after every request.
    getter.getConnection()->c2sSubmitPassword("not a password");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return getter.hasLine("s2cWrongPassword"); }));
    EXPECT_EQ(getter.countLines("s2rTransferFileSize"), 1u);
    // 2,000 transfers of 400 KB queued at once would be 800 MB.
    EXPECT_LE(residentMb(), before + 100) << "before: " << before;
    expectServerWell("Newcomer");
}

} // namespace
