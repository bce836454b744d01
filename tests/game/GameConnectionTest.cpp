// The game connection's own rules that need no peer: name cleaning, speed
// classes, the texts a client shows, the password hash it sends, and the
// per-tick counters.
#include "game/GameConnection.h"
#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;

namespace
{

// One row per rule: the text a client asks for and the exact text cleanPlayerName must give back.
struct NameCase
{
    // Becomes the last part of the gtest name, so it has to be unique in the table and made of
    // letters and digits; a space or dash here would make gtest reject the name.
    const char *name;
    std::string requested;
    std::string cleaned;
};

class PlayerNameCleaning : public testing::TestWithParam<NameCase>
{
};

TEST_P(PlayerNameCleaning, KeepsWhatAServerCanShow)
{
    EXPECT_EQ(cleanPlayerName(GetParam().requested.c_str()), GetParam().cleaned);
}

// A quote, a control character and a byte outside ASCII each turn into one X. Replacement goes
// byte by byte: the two UTF-8 bytes \xc3\xb6 are a single letter on screen but give "XX". For
// CutBeforeTrim the input has 35 characters; the first 32 are 30 spaces and "Bo", so trimming
// leaves "Bo", where trimming first would have kept "Bobby".
INSTANTIATE_TEST_SUITE_P(
    Names, PlayerNameCleaning,
    testing::Values(NameCase{"Plain", "Bob", "Bob"}, NameCase{"Spaces", "  Bob  ", "Bob"},
                    NameCase{"OnlySpaces", "     ", ""}, NameCase{"Empty", "", ""},
                    NameCase{"Forty", std::string(40, 'a'), std::string(32, 'a')},
                    // Cut first, then trimmed: the 32 kept hold the spaces.
                    NameCase{"CutBeforeTrim", std::string(30, ' ') + "Bobby", "Bo"},
                    NameCase{"Quote", "Bo\"b", "BoXb"}, NameCase{"NonAscii", "Bj\xc3\xb6rn", "BjXXrn"},
                    NameCase{"Control", "a\tb\x7f", "aXbX"}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

// The outermost classes are -2 and 2. Speeds beyond them get the same rates as the nearest end, so
// -5 reads as -2 and 7 as 2.
TEST(ConnectionSpeed, ClassesClampAtBothEnds)
{
    const struct
    {
        S32 speed;
        U32 period;
        U32 bandwidth;
    } cases[] = {{-5, 80, 800},  {-2, 80, 800},  {-1, 50, 2000}, {0, 45, 8000},
                 {1, 30, 20000}, {2, 20, 65535}, {7, 20, 65535}};
    for (const auto &c : cases)
    {
        const ConnectionSpeedRates rates = getConnectionSpeedRates(c.speed);
        EXPECT_EQ(rates.periodMs, c.period) << c.speed;
        EXPECT_EQ(rates.bandwidth, c.bandwidth) << c.speed;
    }
}

// Two reasons give an empty text. For the others a text that comes with the reason is appended to
// a fixed lead-in, while reason 12 with no text falls back to its number.
TEST(ConnectionEndMessage, EachReasonHasItsText)
{
    EXPECT_EQ(getConnectionEndMessage(ReasonTimedOut, ""),
              "Your connection timed out.  Please try again later.");
    EXPECT_EQ(getConnectionEndMessage(ReasonSelfDisconnect, ""), "");
    EXPECT_EQ(getConnectionEndMessage(ReasonNeedServerPassword, ""), "");
    EXPECT_EQ(getConnectionEndMessage(ReasonServerFull, ""),
              "Could not connect to server because server is full.\n\n"
              "Please try a different server, or try again later.");
    EXPECT_EQ(getConnectionEndMessage(ReasonTooManyWrongPasswords, "Too many wrong password"),
              "Disconnected for this reason:\n\nToo many wrong password");
    EXPECT_EQ(getConnectionEndMessage(12, ""), "Disconnected for unknown reason:\n\nError number: 12");
    EXPECT_EQ(getConnectionEndMessage(ReasonAnotherLogin, "Another login was detected"),
              "Disconnected for this reason:\n\nAnother login was detected");
}

// State 10 has no text and must give an empty string, not a null pointer, which EXPECT_STREQ would
// tell apart from "".
TEST(ConnectionState, TextsByStateNumber)
{
    EXPECT_STREQ(GameConnection::getConnectionStateString(0), "Not connected...");
    EXPECT_STREQ(GameConnection::getConnectionStateString(4), "Sent connect request...");
    EXPECT_STREQ(GameConnection::getConnectionStateString(7), "Connected");
    EXPECT_STREQ(GameConnection::getConnectionStateString(9), "Connection timed out");
    EXPECT_STREQ(GameConnection::getConnectionStateString(10), "");
}

// The connection is built with a pointer to owner, so owner is declared first and destroyed last.
// SetUp runs once all three members exist, which is why it may use server although that is
// declared after the connection.
class ClientSide : public testing::Test
{
  protected:
    void SetUp() override { connection.setNetAddress(server); }

    TestClient owner{"Hasher"};
    GameConnection connection{&owner};
    TNL::Address server{"IP:127.0.0.1:28123"};
};

// The typed password stays set throughout, so the later expectations also show that a saved one
// wins over it. Its letter case does not matter: "Typed" gives the hash of "typed".
TEST_F(ClientSide, SendsTheSavedHashThenTheTypedPassword)
{
    owner.typedPassword = "Typed";
    EXPECT_EQ(connection.chooseServerPasswordHash(), md5.hashWithSalt("typed"));

    GameSettings *settings = owner.getSettings();
    settings->setSavedServerPassword(server.toString(), owner.joinTargetName, "older plain text");
    EXPECT_EQ(connection.chooseServerPasswordHash(), md5.hashWithSalt("older plain text"));

    // A saved value that already is a hash goes out unchanged; hashing it again would give a value
    // that no longer matches the password.
    const std::string hash = md5.hashWithSalt("saved");
    settings->setSavedServerPassword(server.toString(), owner.joinTargetName, hash);
    EXPECT_EQ(connection.chooseServerPasswordHash(), hash);
    settings->forgetServerPassword(server.toString(), owner.joinTargetName);
}

TEST_F(ClientSide, NoContactLostBeforeAnyPacket)
{
    EXPECT_FALSE(connection.lostContact());
}

// An unsigned 300 - 500 would wrap to 4294967096 and block votes for weeks, so the wait has to
// stop at 0. The time credit still receives the full 500.
TEST(ServerSide, VoteWaitCountsDownToZeroWithoutWrapping)
{
    GameConnection connection;
    connection.setIsConnectionToClient();
    connection.setVoteWaitMs(300);
    connection.updateTimers(500);
    EXPECT_EQ(connection.getVoteWaitMs(), 0u);
    EXPECT_EQ(connection.getTimeCredit(), 500u);
}

// The limit itself still counts as active; one millisecond more does not. The idle time is kept by
// the connection, and the player's info reads it from there.
TEST(ServerSide, APlayerIsInactiveAfterTwentySecondsWithoutASignificantMove)
{
    TestClient game("Host");
    GameConnection connection;
    // Declared after the game and the connection, so this reference is released before the two
    // objects the info was given pointers to.
    RefPtr<ClientInfo> player = new FullClientInfo(&game, &connection, StringTableEntry("Idle"), false);
    connection.addIdleTime(InactivePlayerMs);
    EXPECT_FALSE(player->isPlayerInactive());
    connection.addIdleTime(1);
    EXPECT_TRUE(player->isPlayerInactive());
    connection.resetIdleTime();
    EXPECT_FALSE(player->isPlayerInactive());
}

TEST(ServerSide, AuthenticationRetriesAreCounted)
{
    GameConnection connection;
    connection.scheduleAuthenticationRetry();
    connection.scheduleAuthenticationRetry();
    EXPECT_EQ(connection.getAuthenticationAttempts(), 2u);
}

} // namespace
