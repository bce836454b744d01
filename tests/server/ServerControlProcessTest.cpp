// Roles, server parameters, level changes and shutdown through the real
// dedicated server with owner, admin and level-change passwords on two
// levels; test clients at 20% loss and 100 ms of latency. A saved role
// password goes back to the server it was saved for, and only to it.
//
// Bounds: each server start waits at most 20 s, each join and each awaited
// delivery at most 20 s, the server's own shutdown at most 20 s.
#include "tests/server/ServerProcess.h"

#include "core/Md5Wrapper.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 20000;
// Long enough for anything in flight to arrive, at the fixture's latency.
constexpr U32 QuietMs = 800;

const std::vector<std::pair<std::string, std::string>> TwoLevels = {
    {"one.level", "LevelFormat 2\nGameType 10 8\nLevelName One\nTeam Blue 0 0 1\n"},
    {"two.level", "LevelFormat 2\nGameType 10 8\nLevelName Two\nTeam Blue 0 0 1\n"},
};
const std::vector<std::string> Passwords = {"-ownerpassword", "o", "-adminpassword", "a",
                                            "-levelchangepassword", "l"};

class ServerControlProcess : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        startServer(TwoLevels, Passwords);
    }

    bool waitFor(TestClient &client, const std::string &line)
    {
        return pump(DeliveryLimitMs, [&] { return client.hasLine(line); });
    }

    // The client types the password and the role it grants arrives.
    void grant(TestClient &client, const char *password, int role)
    {
        client.getConnection()->submitPassword(password);
        ASSERT_TRUE(waitFor(client, "s2cSetRole " + std::to_string(role) + " 1")) << password;
    }
};

TEST_F(ServerControlProcess, ARolePasswordIsSavedAndRegainedOnlyOnItsServerAndAdminsSetParameters)
{
    TestClient &owner = join("Olga");
    TestClient &other = join("Bert");
    grant(owner, "o", RoleOwner);
    EXPECT_TRUE(owner.hasLine("role granted 3"));
    EXPECT_TRUE(waitFor(other, "message (0 1 1) Olga is now an owner of this server."));

    const std::string serverName = owner.getConnection()->getServerName();
    EXPECT_EQ(mClientSettings->getSavedOwnerPassword(mAddress.toString(), serverName), md5.hashWithSalt("o"));

    // Back on the same server, the saved hash is submitted without a word.
    owner.disconnect();
    ASSERT_TRUE(waitFor(other, "message (0.6 0.6 0.8) Olga left the game."));
    TestClient &again = join("Olga");
    ASSERT_TRUE(waitFor(again, "s2cSetRole 3 1"));
    EXPECT_FALSE(again.hasLine("role granted 3"));
    EXPECT_EQ(again.countLines("wrong password"), 0u);

    // A server of the same name on another port never sees the hash.
    makeFolder("app2");
    const std::string address2 = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
    std::vector<std::string> args = {"-dedicated", "-leveldir", path("levels"), "-hostaddr", address2};
    args.insert(args.end(), Passwords.begin(), Passwords.end());
    VantrelProcess second(args, path("app2"), path("output2.txt"));
    ASSERT_TRUE(VantrelProcess::waitForText(path("app2/Vantrel/vantrel_server.log"), "Done. [", ServerStartLimitMs));
    clients.push_back(std::make_unique<TestClient>("Olga", mClientSettings));
    TestClient &visitor = *clients.back();
    visitor.connect(TNL::Address(address2.c_str()));
    ASSERT_TRUE(pump(JoinLimitMs, [&] { return visitor.countLines("s2cSyncMessagesComplete") == 1; }));
    EXPECT_EQ(visitor.getConnection()->getServerName(), serverName);
    settle(QuietMs);
    EXPECT_EQ(visitor.countLines("s2cSetRole"), 0u);
    visitor.disconnect();
    second.signal(SIGTERM);
    EXPECT_EQ(second.wait(), 0);

    // A non-admin is not heard; the owner renames the server for everyone
    // and in its INI file.
    other.getConnection()->changeParam("Sneaky", ServerDescriptionParam);
    again.getConnection()->changeParam("New Name", ServerNameParam);
    ASSERT_TRUE(waitFor(again, "success Server name changed"));
    EXPECT_TRUE(waitFor(other, "s2cSetServerName \"New Name\""));
    EXPECT_TRUE(waitFor(again, "s2cSetServerName \"New Name\""));
    settle(QuietMs);
    EXPECT_EQ(other.countLines("success"), 0u);
    const std::string ini = fileText("app/Vantrel/vantrel.ini");
    EXPECT_NE(ini.find("ServerName=New Name"), std::string::npos);
    EXPECT_EQ(ini.find("Sneaky"), std::string::npos);

    // Without a level-change password everyone changes levels and has the list.
    again.getConnection()->changeParam("", LevelChangePasswordParam);
    ASSERT_TRUE(waitFor(again, "success Level change password cleared -- anyone can change levels"));
    ASSERT_TRUE(waitFor(other, "s2cSetRole 1 0"));
    const TNL::Vector<ServerLevelEntry> &levels = other.getConnection()->getLevelList();
    ASSERT_EQ(levels.size(), 2);
    EXPECT_STREQ(levels[0].name.getString(), "One");
    EXPECT_STREQ(levels[1].name.getString(), "Two");
}

TEST_F(ServerControlProcess, LevelChangesAreAnnouncedAndAShutdownReachesEveryoneUnlessCancelled)
{
    TestClient &owner = join("Olga");
    TestClient &changer = join("Bert");
    TestClient &admin = join("Ada");
    grant(owner, "o", RoleOwner);
    grant(changer, "l", RoleLevelChanger);
    grant(admin, "a", RoleAdmin);

    changer.getConnection()->c2sRequestLevelChange(1, false);
    for (TestClient *client : {&owner, &changer, &admin})
        EXPECT_TRUE(waitFor(*client, "message (1 1 0) Bert changed the level to Two."));
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return owner.countLines("s2cSetLevelInfo \"Two\"") == 1; }));

    owner.getConnection()->c2sRequestLevelChange(-2, false);
    EXPECT_TRUE(waitFor(admin, "message (1 1 0) Olga restarted the current level."));

    owner.getConnection()->c2sRequestShutdown(2, "maintenance");
    EXPECT_TRUE(waitFor(owner, "s2cInitiateShutdown 2 \"Olga\" \"maintenance\" 1"));
    EXPECT_TRUE(waitFor(changer, "s2cInitiateShutdown 2 \"Olga\" \"maintenance\" 0"));
    admin.getConnection()->c2sRequestCancelShutdown();
    EXPECT_TRUE(waitFor(owner, "s2cCancelShutdown"));
    EXPECT_TRUE(waitFor(changer, "s2cCancelShutdown"));
    settle(3000); // past the first shutdown's time
    EXPECT_FALSE(admin.hasLine("s2cCancelShutdown"));
    EXPECT_EQ(waitpid(mServer->pid(), nullptr, WNOHANG), 0) << "the cancelled shutdown ended the server";

    owner.getConnection()->c2sRequestShutdown(2, "for good");
    EXPECT_TRUE(waitFor(admin, "s2cInitiateShutdown 2 \"Olga\" \"for good\" 0"));
    pump(4000, [&] { return admin.connectionEnd.has_value(); });
    EXPECT_EQ(mServer->wait(), 0);
    mServer.reset();
    const std::string log = fileText("app/Vantrel/vantrel.log");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.substr(log.size() - 5), "Bye!\n");
}

TEST_F(ServerControlProcess, AShutdownAskedByTheOnlyHumanEndsTheServerOnTheNextFrame)
{
    TestClient &owner = join("Olga");
    grant(owner, "o", RoleOwner);
    const U32 asked = TNL::getRealMilliseconds();
    owner.getConnection()->c2sRequestShutdown(600, "alone");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return owner.connectionEnd.has_value(); }));
    EXPECT_EQ(mServer->wait(), 0);
    // Not the 600 s asked for: nobody else is there to warn.
    EXPECT_LT(TNL::getRealMilliseconds() - asked, DeliveryLimitMs);
    mServer.reset();
    const std::string serverLog = fileText("app/Vantrel/vantrel_server.log");
    EXPECT_NE(serverLog.find("Server shutdown requested by Olga.  No other players, so shutting down now."),
              std::string::npos)
        << serverLog;
    const std::string log = fileText("app/Vantrel/vantrel.log");
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.substr(log.size() - 5), "Bye!\n");
}

} // namespace
