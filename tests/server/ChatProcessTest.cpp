// Talk between players through the real dedicated server: three headless
// test clients at 20% loss and 100 ms of latency, two of them on team 0 and
// one on team 1, send team, global and private chat, floods and repeats,
// voice, announcements and the administrator's mute; each line and frame
// must reach exactly the players it is meant for. A second server with
// server voice chat switched off relays no voice at all.
//
// Bounds: each server start waits at most 20 s, each join and each awaited
// delivery at most 20 s; voice goes in at most 40 frames per step.
#include "tests/server/ServerProcess.h"

#include "game/gametypes/GameType.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 20000;
// Long enough for anything in flight to arrive, at the fixture's latency.
constexpr U32 QuietMs = 800;
// A flood check's penalty of one line has drained after this long.
constexpr U32 OneLineDrainMs = ChatCheck::LinePenaltyMs + 200;
constexpr U32 VoiceGapMs = 50;
constexpr int MaxVoiceFrames = 40;
// A voice buffer of a good size: an event must fit one packet's payload.
constexpr U32 VoiceFrameBytes = 400;

const char *const TwoTeams = "LevelFormat 2\nGameType 10 8\nLevelName Parley\n"
                             "Team Blue 0 0 1\nTeam Red 1 0 0\n";
const char *const OneTeam = "LevelFormat 2\nGameType 10 8\nLevelName Solo\nTeam Blue 0 0 1\n";

GameType &gameTypeOf(TestClient &client)
{
    return *client.getGameType<GameType>();
}

// The lines of the client that begin with the prefix, in order.
std::vector<std::string> linesStarting(const TestClient &client, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : client.lines)
        if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
}

// A voice frame whose bytes tell its tag and number, so that a relayed frame
// can be checked byte for byte.
std::vector<U8> voiceBytes(U8 tag, U8 number)
{
    std::vector<U8> bytes(VoiceFrameBytes);
    for (U32 i = 0; i < VoiceFrameBytes; i++)
        bytes[i] = U8(i * 31 + number);
    bytes[0] = tag;
    bytes[1] = number;
    return bytes;
}

class ChatProcessTest : public ServerProcess
{
  protected:
    // Numbered frames from the client every VoiceGapMs until done() holds or
    // count frames went out.
    void sendVoice(TestClient &from, bool echo, U8 tag, int count, const std::function<bool()> &done)
    {
        for (int n = 0; n < count && !done(); n++)
        {
            std::vector<U8> bytes = voiceBytes(tag, U8(n));
            TNL::RefPtr<TNL::ByteBuffer> frame = new TNL::ByteBuffer(bytes.data(), U32(bytes.size()));
            frame->takeOwnership(); // the event outlives the vector
            gameTypeOf(from).c2sVoiceChat(echo, frame);
            pump(VoiceGapMs, done);
        }
    }

    // The frames of the tag from the sender that reached the client; each
    // must have come through unchanged.
    static size_t framesOf(const TestClient &client, const std::string &sender, U8 tag)
    {
        size_t count = 0;
        for (const TestClient::VoiceFrame &frame : client.voiceFrames)
            if (frame.sender == sender && frame.bytes.size() > 1 && frame.bytes[0] == tag)
            {
                EXPECT_EQ(frame.bytes, voiceBytes(tag, frame.bytes[1])) << "frame changed on its way";
                count++;
            }
        return count;
    }

    bool allHave(const std::string &line)
    {
        return std::all_of(clients.begin(), clients.end(), [&](const auto &client) { return client->hasLine(line); });
    }

    size_t countEverywhere(const std::string &prefix) const
    {
        size_t count = 0;
        for (const auto &client : clients)
            count += client->countLines(prefix);
        return count;
    }

    // Becomes administrator with the server's administrator password.
    void becomeAdmin(TestClient &client)
    {
        client.getConnection()->submitPassword("pw");
        ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return client.hasLine("s2cSetRole 2 1"); }));
    }
};

TEST_F(ChatProcessTest, TalkReachesExactlyThePlayersItIsMeantFor)
{
    startServer(TwoTeams, {"-adminpassword", "pw"});
    TestClient &a = join("A");
    TestClient &b = join("B");
    TestClient &c = join("C");
    // The fewest members first, then the lowest index: A and C fly for team 0.
    EXPECT_EQ(c.countLines("s2cClientJoinedTeam \"A\" 0"), 1u);
    EXPECT_EQ(c.countLines("s2cClientJoinedTeam \"B\" 1"), 1u);
    EXPECT_EQ(c.countLines("s2cClientJoinedTeam \"C\" 0"), 1u);

    // Team lines reach the sender's team, the sender included; global lines
    // reach everybody, in the order said.
    gameTypeOf(b).c2sSendChat(false, "red only");
    gameTypeOf(a).c2sSendChat(false, "blue team");
    gameTypeOf(c).c2sSendChat(true, "one");
    gameTypeOf(c).c2sSendChat(true, "two");
    ASSERT_TRUE(pump(DeliveryLimitMs,
                     [&]
                     {
                         return b.hasLine("team chat B: red only") && a.hasLine("team chat A: blue team") &&
                                c.hasLine("team chat A: blue team") && allHave("chat C: two");
                     }));
    settle(QuietMs);
    EXPECT_FALSE(a.hasLine("team chat B: red only"));
    EXPECT_FALSE(c.hasLine("team chat B: red only"));
    EXPECT_FALSE(b.hasLine("team chat A: blue team"));
    for (const auto &client : clients)
        EXPECT_EQ(linesStarting(*client, "chat C: "), (std::vector<std::string>{"chat C: one", "chat C: two"}));

    // Private messages: to oneself once, to another to both ends only, to
    // nobody an error line.
    gameTypeOf(a).c2sSendChatPM("A", "note to self");
    gameTypeOf(a).c2sSendChatPM("Nobody", "hello?");
    gameTypeOf(b).c2sSendChatPM("C", "psst");
    ASSERT_TRUE(pump(DeliveryLimitMs,
                     [&]
                     {
                         return a.hasLine("private chat A to A: note to self") &&
                                a.hasLine("error !!! Player not found") && b.hasLine("private chat B to C: psst") &&
                                c.hasLine("private chat B to C: psst");
                     }));
    // The server judged B's line before B heard it back: from here its
    // penalty drains.
    const U32 bLastLineMs = TNL::getRealMilliseconds();
    settle(QuietMs);
    EXPECT_EQ(a.countLines("private chat"), 1u);
    EXPECT_EQ(b.countLines("private chat"), 1u);
    EXPECT_EQ(c.countLines("private chat"), 1u);
    EXPECT_EQ(countEverywhere("error"), 1u);

    // The administrator mutes C: C's chat and voice reach nobody, and C is
    // told to stop sending voice.
    becomeAdmin(a);
    gameTypeOf(a).c2sGlobalMutePlayer("C");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&]
                     { return a.hasLine("message (1 0 0) Player is muted") && c.hasLine("s2rVoiceChatEnable 0"); }));
    EXPECT_TRUE(a.hasLine("s2cDisplayMessage 1 1 \"Player is muted\""));
    gameTypeOf(c).c2sSendChat(true, "hushed");
    sendVoice(c, true, 'm', 10, [] { return false; });
    settle(QuietMs);
    EXPECT_EQ(countEverywhere("chat C: hushed"), 0u);
    EXPECT_EQ(countEverywhere("voice"), 0u);
    EXPECT_FALSE(a.hasLine("s2rVoiceChatEnable 0"));

    gameTypeOf(a).c2sGlobalMutePlayer("C");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&]
                     { return a.hasLine("message (1 0 0) Player is unmuted") && c.hasLine("s2rVoiceChatEnable 1"); }));
    gameTypeOf(c).c2sSendChat(true, "heard");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return allHave("chat C: heard"); }));
    sendVoice(c, true, 'u', MaxVoiceFrames, [&] { return framesOf(a, "C", 'u') > 0 && framesOf(c, "C", 'u') > 0; });
    EXPECT_GT(framesOf(a, "C", 'u'), 0u);
    EXPECT_GT(framesOf(c, "C", 'u'), 0u) << "echo";

    // Voice reaches the sender's team mates only; the sender too with echo.
    sendVoice(a, false, 'q', MaxVoiceFrames, [&] { return framesOf(c, "A", 'q') > 0; });
    EXPECT_GT(framesOf(c, "A", 'q'), 0u);
    sendVoice(a, true, 'e', MaxVoiceFrames, [&] { return framesOf(a, "A", 'e') > 0 && framesOf(c, "A", 'e') > 0; });
    EXPECT_GT(framesOf(a, "A", 'e'), 0u);
    settle(QuietMs);
    EXPECT_EQ(framesOf(a, "A", 'q'), 0u) << "no echo asked for";
    EXPECT_TRUE(b.voiceFrames.empty()) << "B flies for the other team";

    // Announcements come from administrators only.
    gameTypeOf(b).c2sSendAnnouncement("fake");
    gameTypeOf(a).c2sSendAnnouncement("Server restarts soon");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return allHave("announcement Server restarts soon"); }));
    settle(QuietMs);
    EXPECT_EQ(countEverywhere("announcement fake"), 0u);

    // B's penalty has drained: a repeat at once and a burst past the flood
    // limit are dropped, and B is told nothing.
    pump(DeliveryLimitMs, [&] { return TNL::getRealMilliseconds() - bLastLineMs > OneLineDrainMs; });
    for (const char *line : {"again", "again", "b1", "b2", "b3", "b4"})
        gameTypeOf(b).c2sSendChat(true, line);
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return allHave("chat B: b2"); }));
    settle(QuietMs);
    for (const auto &client : clients)
        EXPECT_EQ(linesStarting(*client, "chat B: "),
                  (std::vector<std::string>{"chat B: again", "chat B: b1", "chat B: b2"}));
    EXPECT_EQ(b.countLines("error"), 0u);
    EXPECT_EQ(b.countLines("s2cDisplayMessage"), 0u);
}

TEST_F(ChatProcessTest, WithServerVoiceChatOffNoVoiceIsRelayedAndAMuteSendsNoVoiceSwitch)
{
    startServer(OneTeam, {"-adminpassword", "pw"}, "[Host]\nEnableServerVoiceChat=No\n");
    TestClient &a = join("A");
    TestClient &b = join("B");
    becomeAdmin(a);

    sendVoice(a, true, 'x', 10, [] { return false; });
    settle(QuietMs);
    EXPECT_TRUE(a.voiceFrames.empty());
    EXPECT_TRUE(b.voiceFrames.empty());

    gameTypeOf(a).c2sGlobalMutePlayer("B");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return a.hasLine("message (1 0 0) Player is muted"); }));
    settle(QuietMs);
    EXPECT_EQ(b.countLines("s2rVoiceChatEnable"), 0u);
}

} // namespace
