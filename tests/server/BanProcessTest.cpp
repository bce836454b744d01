// The real dedicated server reading its ban list from vantrel.ini: a banned
// address is refused at the connect request, with the refusal's text on the
// client, and a host name in a ban line is never looked up.
//
// Bounds: the server start waits at most 20 s, the refusal at most 20 s.
#include "tests/server/ServerProcess.h"

#include "game/GameConnection.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 RefusalLimitMs = 20000;

std::string localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%dT%H%M%S", &local);
    return text;
}

class BanProcess : public ServerProcess
{
};

TEST_F(BanProcess, ABannedAddressIsRefusedWithTheBanReason)
{
    const std::string ban = "127.0.0.1|*|" + localNow() + "|10";
    const std::string byName = "localhost|*|" + localNow() + "|10";
    startServer("LevelFormat 2\nGameType 10 8\nLevelName Banned\nTeam Blue 0 0 1\n", {},
                "[ServerBanList]\nBanItem0=" + ban + "\nBanItem1=" + byName + "\n");

    clients.push_back(std::make_unique<TestClient>("Exile", mClientSettings));
    TestClient &client = *clients.back();
    client.connect(mAddress, "");
    ASSERT_TRUE(pump(RefusalLimitMs, [&] { return client.connectionEnd.has_value(); }));
    EXPECT_EQ(client.connectionEnd->reason, U32(ReasonBanned));
    EXPECT_FALSE(client.connectionEnd->established);
    EXPECT_EQ(getConnectionEndMessage(client.connectionEnd->reason, client.connectionEnd->text.c_str()),
              "You are banned from playing on this server.\n\n"
              "Contact the server administrator if you think this was in error.");

    const std::string log = fileText("app/Vantrel/vantrel.log") + mServer->output();
    EXPECT_NE(log.find("Loading ban: " + ban), std::string::npos) << log;
    EXPECT_NE(log.find("Ban list item on line 2 is malformed: " + byName), std::string::npos) << log;
}

} // namespace
