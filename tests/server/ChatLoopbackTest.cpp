// Talk through a real server game in this process, without loss: who may
// mute whom, private messages to robots and to nobody, the talk that scripts
// send through the game, and the messages the rules broadcast, which stop
// once the game is over.
//
// Bounds: every wait has its own limit of at most 5 s.
#include "game/ClientInfo.h"
#include "game/gametypes/GameType.h"
#include "tests/server/ServerLoopback.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vyn;
using STE = StringTableEntry;

namespace
{

class ChatLoopback : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
    }

    void SetUp() override
    {
        ServerLoopback::SetUp();
        host();
    }

    GameType &serverGameType() const { return *server->getGameType<GameType>(); }
    static GameType &gameTypeOf(TestClient &client) { return *client.getGameType<GameType>(); }
    ClientInfo *record(const char *name) const { return server->findClientInfo(STE(name)); }

    // A robot's record: in the player list, without a connection.
    void addRobot(const char *name, S32 team)
    {
        ClientInfo *robot = new FullClientInfo(server.get(), nullptr, STE(name), true);
        robot->setTeamIndex(team);
        server->addToClientList(robot);
    }
};

TEST_F(ChatLoopback, OnlyAnOwnerMutesAnAdministratorAndOthersAreNotHeard)
{
    TestClient &owner = join("Owner");
    TestClient &admin = join("Admin");
    TestClient &other = join("Other");
    record("Owner")->setRole(RoleOwner);
    record("Admin")->setRole(RoleAdmin);
    record("Other")->setRole(RoleLevelChanger);

    // Refused without a word: a level changer muting, an administrator
    // muting an administrator, a name nobody has.
    gameTypeOf(other).c2sGlobalMutePlayer("Owner");
    gameTypeOf(admin).c2sGlobalMutePlayer("Admin");
    gameTypeOf(admin).c2sGlobalMutePlayer("Nobody");
    // The owner's mute of the administrator is judged after those.
    gameTypeOf(owner).c2sGlobalMutePlayer("Admin");
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return owner.hasLine("message (1 0 0) Player is muted"); }));
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return admin.hasLine("s2rVoiceChatEnable 0"); }));
    settle();
    EXPECT_TRUE(serverConnectionOf("Admin")->isMuted());
    EXPECT_FALSE(serverConnectionOf("Owner")->isMuted());
    EXPECT_EQ(other.countLines("s2cDisplayMessage"), 0u);
    EXPECT_EQ(admin.countLines("s2cDisplayMessage"), 0u);
    EXPECT_EQ(owner.countLines("s2rVoiceChatEnable"), 0u);

    // A muted administrator still administers, but is not heard.
    gameTypeOf(admin).c2sSendChatPM("Other", "psst");
    gameTypeOf(admin).c2sSendChat(false, "team line");
    gameTypeOf(admin).c2sSendAnnouncement("still in charge");
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return other.hasLine("announcement still in charge"); }));
    settle();
    EXPECT_EQ(other.countLines("private chat"), 0u);
    EXPECT_EQ(admin.countLines("private chat"), 0u);
    EXPECT_EQ(admin.countLines("team chat"), 0u);
}

TEST_F(ChatLoopback, RobotsTakeNoPrivateMessages)
{
    TestClient &a = join("A");
    addRobot("Robo", 0);

    gameTypeOf(a).c2sSendChatPM("Robo", "beep?");
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return a.hasLine("error !!! Player not found"); }));

    // A script's private message finds robots too, but they have nobody to
    // show it; an unknown name gets nothing either.
    server->sendPrivateChat(STE("Script"), "Robo", "for the robot");
    server->sendPrivateChat(STE("Script"), "Nobody", "for nobody");
    server->sendPrivateChat(STE("Script"), "A", "for A");
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return a.hasLine("private chat Script to A: for A"); }));
    settle();
    EXPECT_EQ(a.countLines("private chat"), 1u);
}

TEST_F(ChatLoopback, ScriptsTalkThroughTheGame)
{
    TestClient &blue = join("Blue1");
    TestClient &red = join("Red1");
    addRobot("Robo", 1);
    ASSERT_EQ(record("Blue1")->getTeamIndex(), 0);
    ASSERT_EQ(record("Red1")->getTeamIndex(), 1);

    server->sendChat(STE("Levelgen"), nullptr, "to the red team", false, 1);
    server->sendChat(STE("Robo"), record("Robo"), "to everybody", true, 1);
    server->sendAnnouncement("Arena closes");
    ASSERT_TRUE(pump(ConnectLimitMs, [&]
                     { return blue.hasLine("announcement Arena closes") && red.hasLine("announcement Arena closes"); }));
    EXPECT_TRUE(red.hasLine("team chat Levelgen: to the red team"));
    EXPECT_FALSE(blue.hasLine("team chat Levelgen: to the red team"));
    EXPECT_TRUE(blue.hasLine("chat Robo: to everybody"));
    EXPECT_TRUE(red.hasLine("chat Robo: to everybody"));
}

TEST_F(ChatLoopback, BroadcastsReachEveryHumanUntilTheGameIsOver)
{
    TestClient &a = join("A");
    TestClient &b = join("B");
    addRobot("Robo", 0);

    TNL::Vector<STE> args;
    args.push_back(STE("A"));
    serverGameType().broadcastMessage(5, 1, STE("%e0 has changed the game time"), args);
    serverGameType().broadcastPlainMessage(6, 40, STE("Plain words"));
    ASSERT_TRUE(pump(ConnectLimitMs, [&] { return a.hasLine("sound 40") && b.hasLine("sound 40"); }));
    for (TestClient *client : {&a, &b})
    {
        EXPECT_TRUE(client->hasLine("message (1 1 0) A has changed the game time"));
        EXPECT_TRUE(client->hasLine("message (0.6 1 0.8) Plain words"));
    }

    // Stands in for the end of the game: the receiver sets the flag that
    // the server's rules set.
    serverGameType().s2cSetGameOver_handler(true);
    serverGameType().broadcastMessage(5, 1, STE("%e0 after the end"), args);
    serverGameType().broadcastPlainMessage(6, 1, STE("Too late"));
    settle();
    EXPECT_EQ(a.countLines("message (1 1 0) A after the end") + b.countLines("message (0.6 1 0.8) Too late"), 0u);
}

} // namespace
