// Administrators' and players' commands through the real dedicated server
// with owner and admin passwords: kicks with the kick list behind them,
// bans written into vantrel.ini, renames, game-time changes, votes and the
// settings reload; test clients at 20% loss and 100 ms of latency.
//
// Bounds: each server start waits at most 20 s, each join and each awaited
// delivery at most 20 s.
#include "tests/server/ServerProcess.h"

#include "config/IniFile.h"
#include "game/GameConnection.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 20000;
// Long enough for anything in flight to arrive, at the fixture's latency.
constexpr U32 QuietMs = 800;

const std::string Level = "LevelFormat 2\nGameType 10 8\nLevelName Commands\nTeam Blue 0 0 1\n";
const std::vector<std::string> Passwords = {"-ownerpassword", "o", "-adminpassword", "a"};

class CommandsProcess : public ServerProcess
{
  protected:
    bool waitFor(TestClient &client, const std::string &line)
    {
        return pump(DeliveryLimitMs, [&] { return client.hasLine(line); });
    }

    bool waitForEnd(TestClient &client)
    {
        return pump(DeliveryLimitMs, [&] { return client.connectionEnd.has_value(); });
    }

    void grant(TestClient &client, const char *password, int role)
    {
        client.getConnection()->submitPassword(password);
        ASSERT_TRUE(waitFor(client, "s2cSetRole " + std::to_string(role) + " 1")) << password;
    }

    static GameType &gameTypeOf(TestClient &client) { return *client.getGameType<GameType>(); }

    // A new client's attempt ends with a refusal; its reason.
    U32 refusalOnRejoin(const std::string &name)
    {
        clients.push_back(std::make_unique<TestClient>(name, mClientSettings));
        TestClient &client = *clients.back();
        client.connect(mAddress, "");
        EXPECT_TRUE(waitForEnd(client)) << name << " was let in";
        return client.connectionEnd ? client.connectionEnd->reason : 0;
    }

    struct Players
    {
        TestClient &pat;
        TestClient &quinn;
        TestClient &admin;
    };
    // Two plain players, then an administrator, in that list order.
    Players startWithTwoPlayersAndAnAdmin()
    {
        startServer(Level, Passwords);
        TestClient &pat = join("Pat");
        TestClient &quinn = join("Quinn");
        TestClient &admin = join("Ada");
        grant(admin, "a", RoleAdmin);
        return {pat, quinn, admin};
    }

    std::string iniText() { return fileText("app/Vantrel/vantrel.ini"); }

    static void sendCommand(TestClient &client, const char *word)
    {
        gameTypeOf(client).c2sSendCommand(StringTableEntry(word), TNL::Vector<StringPtr>());
    }
};

TEST_F(CommandsProcess, KicksSpareAdministratorsButFromAnOwnerAndTheKickedCannotComeStraightBack)
{
    startServer(Level, Passwords);
    TestClient &pat = join("Pat");
    TestClient &quinn = join("Quinn");
    TestClient &owner = join("Olga");
    TestClient &admin = join("Ada");
    grant(owner, "o", RoleOwner);
    grant(admin, "a", RoleAdmin);

    gameTypeOf(admin).c2sKickPlayer(StringTableEntry("Olga"));
    EXPECT_TRUE(waitFor(admin, "error Can't kick an administrator!"));
    gameTypeOf(admin).c2sKickPlayer(StringTableEntry("Nobody"));

    gameTypeOf(admin).c2sKickPlayer(StringTableEntry("Pat"));
    ASSERT_TRUE(waitForEnd(pat));
    EXPECT_EQ(pat.connectionEnd->reason, U32(ReasonKicked));
    for (TestClient *client : {&owner, &quinn})
        EXPECT_TRUE(waitFor(*client, "message (0 1 1) Pat was kicked from the game by Ada."));

    gameTypeOf(owner).c2sKickPlayer(StringTableEntry("Ada"));
    ASSERT_TRUE(waitForEnd(admin));
    EXPECT_EQ(admin.connectionEnd->reason, U32(ReasonKicked));
    EXPECT_FALSE(owner.connectionEnd.has_value());
    EXPECT_FALSE(quinn.connectionEnd.has_value());

    EXPECT_EQ(refusalOnRejoin("Pat"), U32(ReasonKicked));
}

TEST_F(CommandsProcess, BansGoIntoTheIniFileButNobodyBansTheirOwnAddress)
{
    auto [pat, quinn, admin] = startWithTwoPlayersAndAnAdmin();

    // Everyone shares the address: Pat and Quinn come first in the list and
    // must stay connected when the request is refused.
    gameTypeOf(admin).c2sBanIp(StringTableEntry("127.0.0.1"), 0);
    EXPECT_TRUE(waitFor(admin, "message (1 0 0) Can't ban yourself"));
    // A host name is refused with a message, never looked up on the loop.
    size_t refusals = 0;
    for (const char *text : {"not an address", "host.example"})
    {
        gameTypeOf(admin).c2sBanIp(StringTableEntry(text), 0);
        refusals++;
        EXPECT_TRUE(pump(DeliveryLimitMs,
                         [&] { return admin.countLines("error !!! Invalid IP address to ban") == refusals; }))
            << text;
    }
    gameTypeOf(quinn).c2sBanPlayer(StringTableEntry("Pat"), 0); // no role: ignored
    settle(QuietMs);
    EXPECT_FALSE(pat.connectionEnd.has_value());
    EXPECT_FALSE(quinn.connectionEnd.has_value());
    EXPECT_EQ(iniText().find("\nBanItem0="), std::string::npos);

    gameTypeOf(admin).c2sBanPlayer(StringTableEntry("Pat"), 0);
    ASSERT_TRUE(waitForEnd(pat));
    EXPECT_EQ(pat.connectionEnd->reason, U32(ReasonBanned));
    EXPECT_TRUE(waitFor(admin, "message (1 0 0) Player was banned"));
    const std::string ini = iniText();
    const size_t item = ini.find("\nBanItem0=127.0.0.1|*NonAuthenticated|");
    ASSERT_NE(item, std::string::npos) << ini;
    EXPECT_EQ(ini.substr(ini.find('\n', item + 1) - 3, 3), "|60") << ini.substr(item, 60);
    EXPECT_EQ(refusalOnRejoin("Pat"), U32(ReasonBanned));
}

TEST_F(CommandsProcess, RenamesAndGameTimeChangesReachEveryClient)
{
    // A client's clock trails the server's by the time its sync took, and an
    // end time reads less the longer it took to arrive: neither exceeds the
    // time since the joins began.
    const U32 joinsFrom = TNL::getRealMilliseconds();
    const auto clockSlack = [&] { return F64(TNL::getRealMilliseconds() - joinsFrom); };
    auto [pat, quinn, admin] = startWithTwoPlayersAndAnAdmin();

    gameTypeOf(admin).c2sRenamePlayer(StringTableEntry("Quinn"), StringTableEntry("Pat"));
    EXPECT_TRUE(waitFor(admin, "message (1 0 0) Player has been renamed"));
    for (TestClient *client : {&pat, &quinn, &admin})
        EXPECT_TRUE(waitFor(*client, "s2cRenameClient \"Quinn\" \"Pat.0\""));

    // The initial sync brought one end time already.
    const size_t synced = pat.countLines("s2cSetNewTimeRemaining");
    auto endTimesArrived = [&](TestClient &client, size_t count) {
        return pump(DeliveryLimitMs, [&] { return client.countLines("s2cSetNewTimeRemaining") == synced + count; });
    };
    const U32 fiveMinutes = 5 * MsPerMinute;
    gameTypeOf(admin).c2sSetTime(fiveMinutes);
    for (TestClient *client : {&pat, &quinn, &admin})
    {
        ASSERT_TRUE(endTimesArrived(*client, 1));
        EXPECT_TRUE(waitFor(*client, "message (0.6 1 0.8) Ada has changed the game time"));
        EXPECT_NEAR(F64(gameTypeOf(*client).getRemainingGameTimeInMs()), F64(fiveMinutes), clockSlack());
    }

    gameTypeOf(admin).c2sAddTime(2 * MsPerMinute);
    EXPECT_TRUE(endTimesArrived(pat, 2));
    EXPECT_NEAR(F64(gameTypeOf(pat).getRemainingGameTimeInMs()), F64(7 * MsPerMinute), clockSlack());

    // Time 0 lifts the limit; then adding changes nothing and says nothing.
    gameTypeOf(admin).c2sSetTime(0);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return pat.hasLine("s2cSetNewTimeRemaining 0"); }));
    EXPECT_TRUE(gameTypeOf(pat).isTimeUnlimited());
    gameTypeOf(admin).c2sAddTime(0xFFFFFFFFu);
    gameTypeOf(pat).c2sAddTime(MsPerMinute); // not a level changer
    settle(QuietMs);
    EXPECT_EQ(pat.countLines("s2cSetNewTimeRemaining"), synced + 3);
    EXPECT_TRUE(gameTypeOf(pat).isTimeUnlimited());
}

TEST_F(CommandsProcess, VotesAnswerTheRunningVoteAndTheReloadTellsEveryoneOfVoiceChat)
{
    // No level-change password: everybody may change the time, by a vote.
    startServer(Level, {"-adminpassword", "a"}, "[Host]\nVoteEnable=Yes\nVoteLength=30\n");
    TestClient &pat = join("Pat");
    TestClient &quinn = join("Quinn");

    sendCommand(quinn, "YES");
    EXPECT_TRUE(waitFor(quinn, "error !!! Nothing to vote on"));
    gameTypeOf(pat).c2sSetTime(3 * MsPerMinute);
    EXPECT_TRUE(waitFor(pat, "message (0 1 1) Vote started, waiting for others to vote."));
    // The starter voted yes; once everyone has voted the vote ends.
    sendCommand(pat, "No");
    EXPECT_TRUE(waitFor(pat, "message (0 1 0) Changed vote to No"));
    sendCommand(quinn, "yes");
    EXPECT_TRUE(waitFor(quinn, "message (0 1 0) Voted Yes"));

    sendCommand(quinn, "dance");
    EXPECT_TRUE(waitFor(quinn, "error !!! Invalid Command"));
    sendCommand(quinn, "loadini");
    EXPECT_TRUE(waitFor(quinn, "error !!! Need admin"));

    TestClient &admin = join("Ada");
    grant(admin, "a", RoleAdmin);
    CIniFile ini(path("app/Vantrel/vantrel.ini"));
    ini.readFile();
    ini.setValue("Host", "EnableServerVoiceChat", "No");
    ASSERT_TRUE(ini.writeFile());
    sendCommand(admin, "LoadIni");
    EXPECT_TRUE(waitFor(admin, "message (1 1 1) Configuration settings loaded"));
    for (TestClient *client : {&pat, &quinn, &admin})
        EXPECT_TRUE(waitFor(*client, "s2rVoiceChatEnable 0"));
}

} // namespace
