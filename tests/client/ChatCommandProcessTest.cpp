// Chat commands against the real dedicated server on loopback: the owner's
// /settime reaches another player as the new time left; a plain player's
// level change, kick and server name are refused by the client, and the
// same requests sent raw, past the client's checks, by that player and by a
// test client without a role change nothing on the server; /getmap takes
// only a bare file name.
//
// Bounds: the server start waits at most 20 s, each awaited event 20 s, and
// the quiet spells after refused requests 1 s.
#include "tests/client/ClientGamesProcess.h"

#include "client/ChatCommands.h"
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 EventLimitMs = 20000;
constexpr U32 RefusalQuietMs = 1000;
const std::vector<std::pair<std::string, std::string>> Levels = {
    {"a.level", "LevelFormat 2\nGameType 10 8\nLevelName One\nTeam Blue 0 0 1\n"},
    {"b.level", "LevelFormat 2\nGameType 10 8\nLevelName Two\nTeam Blue 0 0 1\n"},
};

class ChatCommandProcess : public ClientGamesProcess
{
  protected:
    ClientGame &addGame(const std::string &name)
    {
        ClientGame &game = newClientGame(name);
        game.joinRemoteGame(mAddress, false);
        EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return game.getLocalRemoteClientInfo() && game.getGameType(); }));
        return game;
    }

    static bool shows(ClientGame &game, const std::string &text)
    {
        for (const ChatMessageDisplayer::Line &line : game.getGameUserInterface()->getMessageArea().getLines())
            if (line.text == text) return true;
        return false;
    }

    static std::string levelName(Game &game)
    {
        GameType *gameType = game.getGameType<GameType>();
        return gameType ? gameType->getLevelName().getString() : "";
    }

    std::string serverIni()
    {
        std::ifstream file(path("app/Vantrel/vantrel.ini"));
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

};

TEST_F(ChatCommandProcess, TheOwnersTimeReachesOthersAndRequestsWithoutRightsChangeNothing)
{
    startServer(Levels, {"-ownerpassword", "chief", "-levelchangepassword", "lcp"});
    ClientGame &boss = addGame("Boss");
    ClientGame &pat = addGame("Pat");
    TestClient &raw = join("Raw");
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return pat.getClientCount() == 3; }));

    dispatchChatCommand(boss, "/password chief");
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return boss.getLocalClientInfo()->isOwner(); }));

    // The time left reads less the longer it took to arrive, and never less
    // than 90 s minus that time (a second more for the clocks' sync).
    const U32 setAt = TNL::getRealMilliseconds();
    dispatchChatCommand(boss, "/settime 1.5");
    GameType *patType = pat.getGameType<GameType>();
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return patType->getRemainingGameTimeInMs() <= 90000; }));
    EXPECT_GE(patType->getRemainingGameTimeInMs() + (TNL::getRealMilliseconds() - setAt) + 1000, 90000u);

    // The plain player's client refuses at once.
    const struct
    {
        const char *line, *refusal;
    } refused[] = {
        {"/next", "!!! You don't have permission to change levels"},
        {"/kick Raw", "!!! You don't have permission to kick players"},
        {"/setservername Evil", "!!! You don't have permission to set the server name"},
    };
    for (const auto &c : refused)
    {
        dispatchChatCommand(pat, c.line);
        EXPECT_TRUE(shows(pat, c.refusal)) << c.line;
    }

    // The same requests past the client's checks: the server refuses them.
    pat.getConnectionToServerGame()->c2sRequestLevelChange(-1, false);
    raw.getConnection()->c2sRequestLevelChange(-1, false);
    raw.getConnection()->c2sSetParam("Evil", ServerName);
    raw.getConnection()->c2sSetParam("raw", AdminPassword);
    raw.getGameType<GameType>()->c2sKickPlayer(StringTableEntry("Pat"));
    raw.getGameType<GameType>()->c2sSetTime(0);
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return shows(pat, "!!! Need level change permission"); }));
    pumpAll(RefusalQuietMs, [] { return false; });

    EXPECT_GE(raw.countLines("s2cDisplayErrorMessage \"!!! Need level change permission\""), 1u);
    EXPECT_EQ(levelName(pat), "One");
    EXPECT_EQ(levelName(raw), "One");
    EXPECT_TRUE(pat.isConnectedToServer());
    EXPECT_EQ(raw.countLines("s2cSetServerName"), 1u); // the one at the join
    EXPECT_EQ(serverIni().find("Evil"), std::string::npos);
    EXPECT_LE(patType->getRemainingGameTimeInMs(), 90000u);
    EXPECT_FALSE(patType->isTimeUnlimited());

    // /getmap saves into a bare file name only; any other asks for nothing.
    for (const char *line : {"/getmap ../up.level", "/getmap /tmp/x.level", "/getmap sub/x"})
    {
        dispatchChatCommand(pat, line);
        EXPECT_TRUE(shows(pat, "!!! Invalid file name")) << line;
        EXPECT_EQ(pat.getRemoteLevelDownloadFilename(), DefaultRemoteLevelDownloadFilename) << line;
    }
    dispatchChatCommand(pat, "/getmap mine");
    EXPECT_EQ(pat.getRemoteLevelDownloadFilename(), "mine.level");

    // The owner may: the new name reaches everybody.
    dispatchChatCommand(boss, "/setservername Good Name");
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return std::string(pat.getConnectionToServerGame()->getServerName()) == "Good Name"; }));
}

} // namespace
