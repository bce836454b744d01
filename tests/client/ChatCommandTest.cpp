// The chat commands of a client game hosting its own server game: the
// table itself, and command lines against what reaches the server (each
// call as the server's end of the connection receives it) or the one line
// the client shows; the simulated lag of /lag; the not-connected line.
//
// Bounds: the join at most 5 s; each command waits at most 2 s for its
// requests, and 60 ms when none is expected.
#include "LocalChatGame.h"

#include "client/ChatCommands.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{


// One pass over the rows in table order checks three things: the set drops repeats, so its final
// size counts distinct names; the running category may rise or stay but not fall; and each row's
// argument slots must agree with its argCount.
TEST(ChatCommandTable, HoldsFiftySixUniqueNamesInCategoryOrder)
{
    std::set<std::string> names;
    S32 category = 0;
    for (const ChatCommandInfo &row : chatCommands)
    {
        names.insert(row.name);
        // Table names are kept in lower case, while a typed name may be in any case: "/NEXT" and a
        // completion for "PM" both find their rows in the tests below.
        EXPECT_EQ(lcase(row.name), row.name);
        EXPECT_GE(row.helpCategory, category) << row.name;
        category = row.helpCategory;
        ASSERT_LE(row.argCount, S32(MaxCommandArgs)) << row.name;
        // The loop covers the slots past argCount too. With an argCount of 2, slots 0 and 1 must
        // have a help text that is not empty, and every later slot must have a null or empty one.
        for (S32 i = 0; i < S32(MaxCommandArgs); i++)
        {
            const bool used = i < row.argCount;
            EXPECT_EQ(row.argHelp[size_t(i)] != nullptr && row.argHelp[size_t(i)][0] != '\0', used) << row.name << i;
            if (!used)
            {
                // An unused slot still reads as PlayerNameArg, so a slot's kind means nothing
                // until its index has been checked against argCount.
                EXPECT_EQ(row.argKinds[size_t(i)], PlayerNameArg) << row.name << i;
            }
        }
    }
    EXPECT_EQ(names.size(), 56u);
    // After the loop this is the last row's category. As the categories never fall, it is also the
    // highest one in the table.
    EXPECT_EQ(category, DebugCommands);
    // Picks a row by its position, counted from zero: adding, removing or moving a row before it
    // means changing this index as well.
    EXPECT_STREQ(chatCommands[50].helpText, "Pause all bots.  Reissue to start again.");

    const std::vector<std::string> &sorted = sortedCommandNames();
    ASSERT_EQ(sorted.size(), 56u);
    EXPECT_EQ(sorted.front(), "add");
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
}

TEST(ChatCommandTable, GetmapTakesOnlyABareFileName)
{
    // An extension is not required, and a single dot inside the name is fine.
    for (const char *name : {"mine.level", "a", "x_y.level"})
        EXPECT_TRUE(isBareFileName(name)) << name;
    // Refused are the empty name, either kind of slash, a colon, and two dots in a row wherever
    // they stand: "a..b" fails although it names no other folder.
    for (const char *name : {"", "../up.level", "..", "dir/x.level", "/etc/passwd", "a\\b", "C:x", "a..b"})
        EXPECT_FALSE(isBareFileName(name)) << name;
}

// One typed line and its whole expected outcome. Requests and shown text are independent: "/add
// 300" has both, "/settime 0" only a request, "/kick Nobody" only a text, and the blank line
// neither.
struct CommandCase
{
    std::string line;
    S32 role; // the client's own view of its rights
    // The calls in the order they arrive, each written as its name followed by its arguments;
    // empty when the client must send nothing.
    std::vector<std::string> requests;
    // Empty when the command must show no line.
    std::string shown;
};

TEST_F(LocalChatGame, LinesSendTheirRequestsOrShowOneLine)
{
    hostAndJoin();
    // The quote is never closed, so the name runs to the end of the line. All 193 characters must
    // come back in the refusal, neither cut short nor dropped.
    const std::string longQuote = "/kick \"" + std::string(193, 'q');
    // The cases share one game and run in order. Minutes of /add wrap at 256: 300 becomes 44, sent
    // as 44 * 60000 = 2640000 ms, and 256 becomes 0, which is refused. /settime takes fractions,
    // 1.5 giving 90000 ms, and stops at 4294967295, the largest 32-bit value, for 1e30.
    const CommandCase cases[] = {
        {"/add 300", RoleOwner, {"c2sAddTime 2640000"}, "Extended game by 44 minutes"},
        {"/add 1", RoleOwner, {"c2sAddTime 60000"}, "Extended game by 1 minute"},
        {"/add 256", RoleOwner, {}, "!!! Invalid value... game time not changed"},
        {"/add -5", RoleOwner, {}, "!!! Invalid value... game time not changed"},
        {"/add", RoleOwner, {}, "!!! Need to supply a time (in minutes)"},
        {"/settime 1.5", RoleOwner, {"c2sSetTime 90000"}, ""},
        {"/settime unlim", RoleOwner, {"c2sSetTime 0"}, ""},
        {"/settime 0", RoleOwner, {"c2sSetTime 0"}, ""},
        {"/settime abc", RoleOwner, {}, "!!! Invalid value... game time not changed"},
        {"/settime -2", RoleOwner, {}, "!!! Invalid value... game time not changed"},
        {"/settime 1e30", RoleOwner, {"c2sSetTime 4294967295"}, ""},
        {"/settime 8", RoleNone, {}, "!!! Need level change permission"},
        {"/svol 15", RoleNone, {}, "SFX volume changed to 10 "},
        {"/svol 0", RoleNone, {}, "SFX volume changed to 0 [MUTE]"},
        {"/svol -3", RoleNone, {}, "!!! Invalid value... volume not changed"},
        {"/servvol 4", RoleNone, {"c2sSetServerAlertVolume 4"}, "Server alerts chat volume changed to 4 "},
        {"/addbot robot.bot Blue x y", RoleLevelChanger, {"c2sAddBot [\"0\",\"robot.bot\",\"x\",\"y\"]"}, ""},
        {"/addbot robot.bot red", RoleLevelChanger, {"c2sAddBot [\"1\",\"robot.bot\"]"}, ""},
        {"/addbot robot.bot", RoleLevelChanger, {"c2sAddBot [\"-3\",\"robot.bot\"]"}, ""},
        {"/addbot robot.bot Nowhere", RoleLevelChanger, {}, "!!! Invalid team specified"},
        {"/addbot robot.bot", RoleNone, {}, "!!! Need level change permissions to add a bot"},
        {"/addbots 0", RoleOwner, {}, "!!! Invalid number of bots to add"},
        {"/addbots 1001", RoleOwner, {}, "!!! Invalid number of bots to add"},
        {"/addbots 1000 r.bot", RoleOwner, {"c2sAddBots 1000 [\"-3\",\"r.bot\"]"}, ""},
        {"/pm \"Jo Ann\" see you", RoleNone, {"c2sSendChatPM \"Jo Ann\" \"see you\""}, ""},
        {"/pm \"Jo Ann\"   two  spaces", RoleNone, {"c2sSendChatPM \"Jo Ann\" \"  two  spaces\""}, ""},
        {"   /pm Host hi", RoleNone, {"c2sSendChatPM \"Host\" \"hi\""}, ""},
        {"/pm\tHost\thi", RoleNone, {}, "!!! Usage: /pm <player name> <message>"},
        {"/pm Host", RoleNone, {}, "!!! Usage: /pm <player name> <message>"},
        {"/pm Nobody hi", RoleNone, {}, "!!! Unknown name: Nobody"},
        {"/setadminpass", RoleOwner, {}, "!!! Need to supply a password"},
        {"/setadminpass x", RoleAdmin, {}, "!!! You don't have permission to set the admin password"},
        {"/next", RoleNone, {}, "!!! You don't have permission to change levels"},
        {"/kick Host", RoleLevelChanger, {}, "!!! You don't have permission to kick players"},
        {"/kick Nobody", RoleAdmin, {}, "!!! Could not find player: Nobody"},
        {longQuote, RoleAdmin, {}, "!!! Could not find player: " + std::string(193, 'q')},
        {"/setservername x", RoleLevelChanger, {}, "!!! You don't have permission to set the server name"},
        {"/setservername", RoleAdmin, {}, "!!! Need to supply a name"},
        {"/ban Host", RoleAdmin, {}, "!!! Cannot ban a server owner"},
        {"/ban Nobody", RoleAdmin, {}, "!!! Player name not found"},
        {"/banip nonsense", RoleAdmin, {}, "!!! Invalid IP address to ban"},
        // A host name is never looked up: the lookup would stall the frame.
        {"/banip host.example", RoleAdmin, {}, "!!! Invalid IP address to ban"},
        {"/banip 10.1.2.3 5", RoleAdmin, {"c2sBanIp \"10.1.2.3\" 5"}, ""},
        {"/maxbots 99999999999", RoleAdmin, {"c2sSetMaxBots 2147483647"}, ""},
        {"/maxbots 0", RoleAdmin, {}, "!!! Invalid number of bots"},
        {"/setscore 0", RoleOwner, {}, "!!! Invalid score... winning score not changed"},
        {"/showzones", RoleOwner, {}, "!!! Zones can only be displayed on a test server"},
        {"/maxfps -1", RoleNone, {}, "!!! Usage: /maxfps <frame rate>, default = 100"},
        {"/foo bar", RoleNone, {"c2sSendCommand \"foo\" [\"bar\"]"}, ""},
        {"/say 100%s %n", RoleNone, {"c2sSendCommand \"say\" [\"100%s\",\"%n\"]"}, ""},
        {"/", RoleNone, {"c2sSendCommand \"\" []"}, ""},
        {"   ", RoleNone, {}, ""},
        // A negative duration means the default, never a ban of 136 years.
        {"/ban \"Jo Ann\" -5", RoleAdmin, {"c2sBanPlayer \"Jo Ann\" 0"}, ""},
        {"/shutdown", RoleOwner, {"c2sRequestShutdown 10 \"\""}, ""},
        {"/shutdown 30 back soon", RoleOwner, {"c2sRequestShutdown 30 \"back soon\""}, ""},
        {"/shutdown now please", RoleOwner, {"c2sRequestShutdown 10 \"now please\""}, ""},
        {"/shutdown", RoleAdmin, {}, "!!! You don't have permission to shut the server down"},
        // Last: the level starts again.
        {"/NEXT", RoleLevelChanger, {"c2sRequestLevelChange -1 0"}, ""},
    };
    for (const CommandCase &c : cases)
    {
        // Set again for every case, because the role of the case before would otherwise remain. It
        // is set on the client's own info, so the refusals expected here are the client's.
        game->getLocalClientInfo()->setRole(c.role);
        std::string shown;
        // The expected count tells run what to wait for. The whole lists are then compared, so a
        // missing, extra or reordered request fails the case.
        const std::vector<std::string> requests = run(c.line, c.requests.size(), shown);
        EXPECT_EQ(requests, c.requests) << c.line;
        EXPECT_EQ(shown, c.shown) << c.line;
        // An accepted shutdown would go on counting down, from 10 or 30 seconds, while the later
        // cases still need the server. The refused /shutdown expects no request and so has nothing
        // to cancel.
        if (c.line.starts_with("/shutdown") && !c.requests.empty())
        {
            game->getConnectionToServerGame()->c2sRequestCancelShutdown();
            // Two requests are the shutdown and its cancel. Waiting for the second keeps it from
            // arriving during the next case and being counted there.
            pumpAll(RequestLimitMs, [] { return RecordingConnection::requests().size() == 2; });
        }
    }
}

// The arguments are send lag, send loss, receive lag and receive loss. A lone lag is divided
// between the directions, and receiving gets the odd millisecond: 301 leaves 151 there. A third
// argument sets the receive lag itself, as 40 does.
TEST_F(LocalChatGame, LagSplitsBetweenTheDirectionsAndRefusesTooMuch)
{
    hostAndJoin();
    GameConnection *connection = game->getConnectionToServerGame();
    struct Case
    {
        const char *line;
        // The receive lag after the command, not the one asked for. The cases build on each other:
        // 40 has to survive all five refusals, showing that a refused line leaves it as it was,
        // until the bare /lag clears it to 0.
        U32 receiveLag;
        const char *shown;
    } cases[] = {
        {"/lag 300", 150, ""},
        {"/lag 301", 151, ""},
        {"/lag 100 0 40", 40, ""},
        {"/lag 5001", 40, "!!! Send lag too high or invalid"},
        {"/lag -1", 40, "!!! Send lag too high or invalid"},
        {"/lag 10 101", 40, "!!! Send packet loss must be between 0 and 100 percent"},
        {"/lag 10 5 20 nan", 40, "!!! Receive packet loss must be between 0 and 100 percent"},
        {"/lag 10 5 9000", 40, "!!! Receive lag too high or invalid"},
        {"/lag", 0, ""},
    };
    for (const Case &c : cases)
    {
        std::string shown;
        // Zero expected requests: the lag is set on the client's connection, and the server is
        // told nothing.
        EXPECT_TRUE(run(c.line, 0, shown).empty()) << c.line;
        EXPECT_EQ(connection->getSimulatedReceiveLatency(), c.receiveLag) << c.line;
        EXPECT_EQ(shown, c.shown) << c.line;
    }
}

// Position 0 is the command name and 1 its first argument. A null result means that nothing can be
// offered there, so the pointer is asserted before the lists are compared.
TEST_F(LocalChatGame, CompletionOffersPlayersAndTeamsForTheirArguments)
{
    hostAndJoin();
    const std::vector<std::string> players = {"Host", "Jo Ann"};
    ASSERT_NE(completionCandidates(*game, "PM", 1), nullptr);
    EXPECT_EQ(*completionCandidates(*game, "PM", 1), players);
    ASSERT_NE(completionCandidates(*game, "addbot", 2), nullptr);
    EXPECT_EQ(*completionCandidates(*game, "addbot", 2), (std::vector<std::string>{"Blue", "Red"}));
    // The bot file comes first and has no list; the team is the second argument. Positions past
    // the known arguments, unknown commands and negative positions give null too.
    EXPECT_EQ(completionCandidates(*game, "addbot", 1), nullptr);
    EXPECT_EQ(completionCandidates(*game, "addbot", 4), nullptr);
    EXPECT_EQ(completionCandidates(*game, "nosuch", 1), nullptr);
    EXPECT_EQ(completionCandidates(*game, "kick", -1), nullptr);
    EXPECT_EQ(completionCandidates(*game, "", 0)->size(), 56u);
}

// The three lines are an unknown command, a volume change and a display switch. Even those that
// would need no server must be stopped before they do anything.
TEST(ChatCommandsUnconnected, ShowOnlyTheNotConnectedLine)
{
    auto settings = std::make_shared<GameSettings>();
    RecordingClientGame game(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    for (const char *line : {"/foo bar", "/svol 3", "/showcoords"})
    {
        dispatchChatCommand(game, line);
        // The same game takes all three commands and its message area keeps the earlier lines, so
        // the newest one is at the back.
        const auto &lines = game.getGameUserInterface()->getMessageArea().getLines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, "!!! Not connected to server") << line;
    }
    // Three commands, three lines: none of them added a second message, such as the new volume.
    EXPECT_EQ(game.getGameUserInterface()->getMessageArea().getLines().size(), 3u);
    EXPECT_FALSE(game.getGameUserInterface()->isShowingCoordinates());
}

} // namespace
