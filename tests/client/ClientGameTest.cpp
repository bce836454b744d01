// The client game without a server: the texts of ended connections, the
// message and chat lists, the level-name prompt's browsing, the level lines
// that are not objects, and the merging of short frames into one move.
#include "client/ClientGame.h"
#include "client/ChatMessageDisplayer.h"
#include "client/GameMenuUserInterface.h"
#include "client/GameUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/GridDatabase.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "game/GameTypeFace.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "tests/game/support/VantrelProcess.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlNetBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Drives a ClientGame from inside the process: tests call the methods that a connection, the
// keyboard or the main loop would call, then read back a screen, a list or a counter. The text
// functions need no game and are checked against tables, while the lists are built directly over
// plain settings. Each test that needs a game makes its own, so mutes, moves and screens do not
// leak between tests. Names and messages often carry "%s" or "%d" to show that outside text is
// never used as a format string.
std::unique_ptr<ClientGame> makeClientGame(const std::string &name)
{
    // The login name is stored before the game is constructed from these settings, so the
    // constructor already finds it there.
    auto settings = std::make_shared<GameSettings>();
    settings->setLoginCredentials(name, "", false);
    return std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
}

// Copies the held lines in list order, so a test can compare the whole list with one literal. A
// wrapped message gives one entry for each of its lines.
std::vector<std::string> texts(const ChatMessageDisplayer &list)
{
    std::vector<std::string> lines;
    for (const ChatMessageDisplayer::Line &line : list.getLines())
        lines.push_back(line.text);
    return lines;
}

// ---- connection-ended texts ----

struct ReasonCase
{
    // A plain number rather than an enum value, so a table can also hold codes that have no text
    // of their own, such as 12 and 31.
    U32 code;
    const char *reasonText;
    // An empty optional is not the same as an optional holding an empty text, so a case that must
    // show nothing cannot pass by returning a blank message.
    std::optional<std::string> expected; // nullopt: nothing is shown
};

// Holds no state. It is a separate type from the master's suite because the same code can mean
// different results: code 0 gives a timeout text here and nothing there.
class ServerReasonTexts : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(ServerReasonTexts, EachCodeShowsItsOwnTextOrTheServersOrItsNumber)
{
    const ReasonCase &c = GetParam();
    EXPECT_EQ(getServerConnectionEndedText(c.code, c.reasonText), c.expected);
}

// The rows fix the order of choice. Code 7 has its own text, which wins over the passed "ignored";
// code 6 has none, so the server's text follows a heading; code 12 comes with no text either, so
// its number is shown.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerReasonTexts,
    ::testing::Values(
        ReasonCase{0, "", "Your connection timed out.  Please try again later."},
        ReasonCase{2, "bye", std::nullopt}, ReasonCase{15, "", std::nullopt},
        ReasonCase{7, "ignored", "Remote server shut down.\n\nPlease try a different server, or host a game of "
                                 "your own!"},
        ReasonCase{14, "", "Could not connect to server because server is full.\n\nPlease try a different "
                           "server, or try again later."},
        ReasonCase{17, "", "You are banned from playing on this server.\n\nContact the server administrator if "
                           "you think this was in error."},
        ReasonCase{12, "", "Disconnected for unknown reason:\n\nError number: 12"},
        // A server's text is shown as it came, "%s" and all.
        ReasonCase{6, "50%s %d", "Disconnected for this reason:\n\n50%s %d"},
        ReasonCase{31, "", "Disconnected for unknown reason:\n\nError number: 31"}));

class MasterReasonTexts : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(MasterReasonTexts, EachCodeShowsItsOwnTextOrTheMastersOrItsNumber)
{
    const ReasonCase &c = GetParam();
    EXPECT_EQ(getMasterConnectionEndedText(c.code, c.reasonText), c.expected);
}

// Code 11 appears twice because the passed text changes the line with the number: without text it
// reads "MasterServer Error #11", with "odd" it reads "11 odd". Code 6 instead puts the passed
// text between two fixed parts.
INSTANTIATE_TEST_SUITE_P(
    Table, MasterReasonTexts,
    ::testing::Values(ReasonCase{0, "", std::nullopt}, ReasonCase{2, "", std::nullopt},
                      ReasonCase{18, "", std::nullopt},
                      ReasonCase{6, "%s", "Unable to connect to the server.  Received message:\n\n%s\n\nPlease try "
                                          "a different game server, or try again later."},
                      ReasonCase{11, "", "Unable to connect to the master server, with error code:\n\n"
                                         "MasterServer Error #11\n\nCheck your Internet Connection and firewall "
                                         "settings.\n\nPlease report this error code to the Vantrel developers."},
                      ReasonCase{11, "odd", "Unable to connect to the master server, with error code:\n\n11 odd\n\n"
                                            "Check your Internet Connection and firewall settings.\n\nPlease report "
                                            "this error code to the Vantrel developers."}));

TEST(ConnectionTexts, PunchThroughFailureAddsTheMastersTextOnlyWhenThereIsOne)
{
    const std::string base = "Error when trying to punch through firewall.\n\nServer did not respond or rejected "
                             "you.\n\nUnable to join game.  Please try a different server.";
    // With no text from the master the result must end at the base sentence, without a trailing
    // blank line; the separator comes only together with a text.
    EXPECT_EQ(getPunchThroughFailedText(""), base);
    EXPECT_EQ(getPunchThroughFailedText("no"), base + "\n\nno");
}

// ---- the chat and message lists ----

class ChatDisplay : public ::testing::Test
{
  protected:
    // The lists under test are given the address of these settings. As a fixture member the
    // settings outlive every list made inside a test body.
    GameSettings settings;
    void SetUp() override { settings.setLoginCredentials("Pilot", "", false); }
};

TEST_F(ChatDisplay, MarkersOfBindingsAndThePlayerNameAreFilledInOnce)
{
    const InputCodeManager &codes = settings.getInputCodeManager();
    // The expected key name is built from the current binding instead of being written out, so the
    // cases hold whatever key fires by default.
    const std::string key = "[" + InputCodeManager::inputCodeToString(codes.getBinding(BINDING_FIRE)) + "]";
    // Marker names match without regard to case, as "%fire%" shows, and unknown markers or single
    // percent signs stay as they are. In "%playerName%Fire%" the first marker uses up the second
    // percent sign, so "Fire%" has no opening sign left and the result is "PilotFire%".
    struct Case
    {
        std::string in, out;
    } cases[] = {
        {"press %Fire% now", "press " + key + " now"},
        {"press %fire%", "press " + key},
        {"hi %playerName%!", "hi Pilot!"},
        {"%nothing% stays", "%nothing% stays"},
        {"50% off", "50% off"},
        {"%d and %s", "%d and %s"},
        // A name holding markers is not read again.
        {"%playerName%Fire%", "PilotFire%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(substituteChatTokens(c.in, codes, "Pilot"), c.out) << c.in;
    // Here the player's name is itself a valid marker. A second pass over the result would turn it
    // into the key's name, so getting "%Fire%" back proves there is only one pass.
    EXPECT_EQ(substituteChatTokens("%playerName%", codes, "%Fire%"), "%Fire%");
}

TEST_F(ChatDisplay, AFullListDropsItsOldestLineAndScrolls)
{
    ChatMessageDisplayer chat(&settings, 5, true, false, 700, 12, 3);
    for (int i = 1; i <= 6; i++)
        chat.addMessage(Color(1, 1, 1), "line " + std::to_string(i));
    EXPECT_EQ(texts(chat), (std::vector<std::string>{"line 2", "line 3", "line 4", "line 5", "line 6"}));
    EXPECT_TRUE(chat.hasOverflowed());
    EXPECT_TRUE(chat.isScrolling());
    // The scroll started by the overflow must be over after one idle step of the full scroll time;
    // the lines themselves are not affected by it.
    chat.idle(ChatScrollMs);
    EXPECT_FALSE(chat.isScrolling());
}

TEST_F(ChatDisplay, AWrappedMessageTakesSeveralLinesAndExpiresAsOne)
{
    ChatMessageDisplayer chat(&settings, 5, true, false, 700, 12, 3);
    chat.addMessage(Color(1, 1, 1), "short");
    // The line breaks are written into the message, so it splits into at least three lines
    // whatever width the font gives.
    chat.addMessage(Color(1, 1, 1), "one\ntwo\nthree");
    const std::vector<std::string> held = texts(chat);
    ASSERT_GE(held.size(), 3u);
    // Index 0 is "short" and index 1 is the unindented first line of the long message, so the
    // check for the indent starts at 2. Calling rfind with position 0 tests only for a prefix.
    for (size_t i = 2; i < held.size(); i++)
        EXPECT_EQ(held[i].rfind(ChatWrapIndent, 0), 0u) << held[i];

    // Both messages were added before any time passed, yet one millisecond short of the expiry
    // time nothing is gone, and the next millisecond removes only the older message.
    chat.idle(ChatExpiryMs - 1);
    EXPECT_EQ(texts(chat).size(), held.size());
    chat.idle(1); // "short" goes
    EXPECT_EQ(texts(chat).size(), held.size() - 1);
    // A single idle call has to empty the list. If the lines of a wrapped message expired one by
    // one, some of them would still be held here.
    chat.idle(ChatExpiryMs); // every line of the long one goes together
    EXPECT_TRUE(texts(chat).empty());
}

TEST_F(ChatDisplay, ALongListNeverExpires)
{
    // Differs from the lists above in its length and in the flag after it, which is false here;
    // with that flag false, even three expiry times remove nothing.
    ChatMessageDisplayer chat(&settings, 24, false, false, 700, 12, 3);
    chat.addMessage(Color(1, 1, 1), "stays");
    chat.idle(ChatExpiryMs * 3);
    EXPECT_EQ(texts(chat), std::vector<std::string>{"stays"});
}

TEST(PlayScreenMessages, EveryChatLineReachesAllThreeChatListsAndEmptyLinesNone)
{
    std::unique_ptr<ClientGame> game = makeClientGame("A");
    GameUserInterface *play = game->getGameUserInterface();
    // The "%s" must come out unchanged. The comparison below is with a list of exactly one line,
    // so it also fails if the empty message that follows adds an entry.
    play->displayChatMessage(Color(1, 1, 1), "B: x %s");
    play->displayChatMessage(Color(1, 1, 1), "");
    for (size_t mode = 0; mode < ChatModeCount; mode++)
        EXPECT_EQ(texts(play->getChatArea(mode)), std::vector<std::string>{"B: x %s"});
    // A run of 400 characters without a space still makes a single entry in the message area.
    play->displayErrorMessage(std::string(400, 'e'));
    EXPECT_EQ(texts(play->getMessageArea()).size(), 1u);

    // The server never announces a joining player to itself; when it does,
    // the welcome line shows.
    RefPtr<ClientInfo> me = new RemoteClientInfo(game.get(), StringTableEntry("A"), false, 0, 0, 0, false, 0,
                                                 false, false);
    // The second argument marks the joining player as the local one. It selects the welcome text
    // and makes the game remember this info as its own.
    game->onPlayerJoined(me, true, false, true);
    EXPECT_EQ(texts(play->getMessageArea()).back(), "Welcome to the game!");
    EXPECT_EQ(game->getLocalRemoteClientInfo(), me.getPointer());
    RefPtr<ClientInfo> other = new RemoteClientInfo(game.get(), StringTableEntry("50%d"), false, 0, 0, 0, false,
                                                    0, false, false);
    // The same call with the second argument false announces another player by name. The name
    // holds "%d", which has to survive in both the join and the quit text.
    game->onPlayerJoined(other, false, false, true);
    EXPECT_EQ(texts(play->getMessageArea()).back(), "50%d joined the game.");
    // A player leaves by name alone, with no info object passed. Two joined and one quit, so the
    // count afterwards is 1.
    game->onPlayerQuit(StringTableEntry("50%d"));
    EXPECT_EQ(texts(play->getMessageArea()).back(), "50%d left the game.");
    EXPECT_EQ(game->getClientCount(), 1);
}

TEST(LoadedLevels, KeepsTheLastFifteenAndFadesAfterHiding)
{
    LoadedLevelList list;
    list.setVisible(true, false);
    // Twenty levels, L0 to L19, go into a list that holds fifteen. The first five are pushed out,
    // which leaves L5 at the front.
    for (int i = 0; i < 20; i++)
        list.addLevel("L" + std::to_string(i));
    ASSERT_EQ(list.getLines().size(), MaxLoadedLevelLines);
    EXPECT_EQ(list.getLines().front(), "Loaded level L5...");
    // Hiding does not clear the list at once. All lines stay until the whole fade time has passed,
    // then they go together.
    list.setVisible(false, true);
    list.idle(LoadedLevelFadeMs - 1);
    EXPECT_EQ(list.getLines().size(), MaxLoadedLevelLines);
    list.idle(1);
    EXPECT_TRUE(list.getLines().empty());
}

// ---- the level-name prompt ----

class LevelNameEntry : public ::testing::Test
{
  protected:
    std::unique_ptr<ClientGame> game = makeClientGame("Editor");
    // Returns the manager's own screen, so the reference is good only while the game lives. The
    // three names are set on each call, which makes the results independent of any level files on
    // disk.
    LevelNameEntryUserInterface &prompt()
    {
        auto *screen = game->getUIManager()->getScreen<LevelNameEntryUserInterface>();
        screen->setLevelNames({"alpha", "beta", "gamma"});
        return *screen;
    }
};

TEST_F(LevelNameEntry, DownCompletesThenStepsAndWraps)
{
    LevelNameEntryUserInterface &entry = prompt();
    // "b" is no full name, so the first Down completes it to the match "beta". After that each
    // press moves one name on, and from "gamma", the last, it wraps to "alpha".
    entry.setString("b");
    const char *expected[] = {"beta", "gamma", "alpha"};
    for (const char *name : expected)
    {
        EXPECT_TRUE(entry.onKeyDown(KEY_DOWN));
        EXPECT_EQ(entry.getText(), name);
    }
}

TEST_F(LevelNameEntry, UpCompletesThenStepsBack)
{
    LevelNameEntryUserInterface &entry = prompt();
    entry.setString("b");
    // One Up already lands on "alpha", the name before the match "beta", whereas one Down from the
    // same text stops at the match itself.
    EXPECT_TRUE(entry.onKeyDown(KEY_UP));
    EXPECT_EQ(entry.getText(), "alpha");
}

TEST_F(LevelNameEntry, OnlyFileNameCharactersUpTo128AreTaken)
{
    LevelNameEntryUserInterface &entry = prompt();
    // The space and the dot are dropped without ending the input, and the characters after them
    // are still taken, which leaves "abc_1".
    for (char c : std::string("a b.c_1"))
        entry.onTextInput(c);
    EXPECT_EQ(entry.getText(), "abc_1");
    // Five characters are already there, so only 123 of these 200 fit before the limit of 128; the
    // rest are ignored.
    for (int i = 0; i < 200; i++)
        entry.onTextInput('x');
    EXPECT_EQ(entry.getText().size(), size_t(LevelNameMaxLength));

    // The password prompt has a limit of its own, TextEntryMaxLength, so the longer limit for
    // level names must not carry over to other text entries.
    auto *password = game->getUIManager()->getScreen<ServerPasswordEntryUserInterface>();
    for (int i = 0; i < 40; i++)
        password->onTextInput('p');
    EXPECT_EQ(password->getText().size(), size_t(TextEntryMaxLength));
}

// ---- the game menu's team rows ----

TEST(GameMenuTeamRows, NoTeamSwitchBeforeTheInitialSyncOrWithoutAConnection)
{
    std::unique_ptr<ClientGame> game = makeClientGame("A");
    // Two teams are needed so that the game type counts as a team game and allows switching, as
    // asserted below.
    for (const char *name : {"Blue", "Red"})
    {
        Team *team = new Team();
        team->setName(name);
        game->addTeam(team);
    }
    auto *gameType = dynamic_cast<GameType *>(TNL::NetClassRep::createByName("GameType"));
    ASSERT_NE(gameType, nullptr);
    gameType->addToGame(game.get(), game->getGameObjDatabase());
    // These assertions rule out other causes for an empty menu. If the game type did not allow a
    // team switch at all, finding no rows would prove nothing about the missing sync or
    // connection.
    ASSERT_TRUE(gameType->isTeamGame());
    ASSERT_TRUE(gameType->canSwitchTeams());
    ASSERT_TRUE(gameType->isBetweenLevels());

    MenuUserInterface menu(game.get(), "GAME MENU:");
    addClientGameMenuOptions(game.get(), gameType, &menu);
    EXPECT_EQ(menu.getMenuItemCount(), 0);
}

// ---- level lines that are not objects ----

struct PseudoItemCase
{
    const char *line;
    // The expected return value. False means the line was not taken as a pseudo item, as with
    // "FlagItem".
    bool handled;
    // Kept apart from the return value because a line can be handled and still add nothing.
    bool addsWall;
};

class PseudoItems : public ::testing::TestWithParam<PseudoItemCase>
{
};

TEST_P(PseudoItems, WallsWithTooFewVerticesAreDroppedButCountAsHandled)
{
    const PseudoItemCase &c = GetParam();
    std::unique_ptr<ClientGame> game = makeClientGame("Editor");
    auto *gameType = dynamic_cast<GameTypeFace *>(TNL::NetClassRep::createByName("GameType"));
    ASSERT_NE(gameType, nullptr);
    gameType->addToGame(game.get(), game->getGameObjDatabase());
    // Counted after the game type has been added, so anything that step puts into the database is
    // not mistaken for a wall.
    const S32 before = game->getGameObjDatabase()->getObjectCount();

    std::vector<std::string> words;
    std::string word;
    // The loop also visits the terminating zero, because the last word has no space after it and
    // would otherwise never be stored.
    for (const char *p = c.line;; p++)
    {
        if (*p == ' ' || *p == '\0')
        {
            // Skipping empty words keeps repeated or leading spaces from producing empty
            // arguments.
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == '\0') break;
        }
        else
            word += *p;
    }
    // The pointers are collected only once the word list is complete. Adding to the list can move
    // its strings, and pointers taken earlier would then dangle.
    std::vector<const char *> argv;
    for (const std::string &w : words)
        argv.push_back(w.c_str());
    EXPECT_EQ(game->processPseudoItem(S32(argv.size()), argv.data(), "test.level", game->getGameObjDatabase(), 0),
              c.handled);
    // Only growth is checked, not an exact number, so the test does not depend on how many objects
    // one wall line makes.
    EXPECT_EQ(game->getGameObjDatabase()->getObjectCount() > before, c.addsWall) << c.line;
}

// After the keyword and the 50, "0 0 100 0" gives two points and a wall, while "0 0" gives one
// point and none. A bare keyword is not handled at all. PolyWall has no leading number: three
// points make a wall, one point does not.
INSTANTIATE_TEST_SUITE_P(Table, PseudoItems,
                         ::testing::Values(PseudoItemCase{"BarrierMaker 50 0 0 100 0", true, true},
                                           PseudoItemCase{"barriermaker 50 0 0 100 0", true, true},
                                           PseudoItemCase{"BarrierMaker 50 0 0", true, false},
                                           PseudoItemCase{"BarrierMaker", false, false},
                                           PseudoItemCase{"PolyWall", false, false},
                                           PseudoItemCase{"PolyWall 0 0 100 0 100 100", true, true},
                                           PseudoItemCase{"PolyWall 0 0", true, false},
                                           PseudoItemCase{"Robot r.bot 1", true, false},
                                           PseudoItemCase{"FlagItem 0 0 0", false, false}));

TEST(PseudoItemLog, TheOldPolygonWallKeywordIsCalledDeprecatedOnce)
{
    // The capture has to exist before the line is processed, since the message is logged during
    // that call.
    LogCapture log(TNL::LogAllTypes);
    std::unique_ptr<ClientGame> game = makeClientGame("Editor");
    auto *gameType = dynamic_cast<GameTypeFace *>(TNL::NetClassRep::createByName("GameType"));
    ASSERT_NE(gameType, nullptr);
    gameType->addToGame(game.get(), game->getGameObjDatabase());
    const char *argv[] = {"BarrierMakerS", "50", "0", "0", "100", "0", "100", "100"};
    EXPECT_TRUE(game->processPseudoItem(S32(std::size(argv)), argv, "test.level", game->getGameObjDatabase(), 0));
    // Counting whole equal lines, rather than searching for one, also catches a message that is
    // logged twice.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "BarrierMakerS has been deprecated.  Please use PolyWall instead."),
              1);
}

// ---- moves ----

TEST(ClientMoves, FramesOfFiveMsOrLessAreMergedIntoTheNextMoveSent)
{
    std::unique_ptr<ClientGame> game = makeClientGame("Mover");
    // A server that never answers: the queued moves stay pending.
    game->joinRemoteGame(TNL::Address("IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort())),
                         false);
    // The connection object exists as soon as joining starts, so moves can be queued on it before
    // any answer.
    GameConnection *connection = game->getConnectionToServerGame();
    ASSERT_NE(connection, nullptr);

    // Time is kept until its sum exceeds 5 ms: 3 is held, 3 + 4 = 7 sends one move and resets the
    // sum. Then 5 alone is held, as the limit itself is not enough, and 5 + 1 = 6 sends the second
    // move.
    game->idle(3);
    EXPECT_EQ(connection->getPendingMoveCount(), 0);
    EXPECT_EQ(game->getAccumulatedMoveTime(), 3u);
    game->idle(4); // 7 ms: one move
    EXPECT_EQ(connection->getPendingMoveCount(), 1);
    EXPECT_EQ(game->getAccumulatedMoveTime(), 0u);
    game->idle(5);
    EXPECT_EQ(connection->getPendingMoveCount(), 1);
    game->idle(1);
    EXPECT_EQ(connection->getPendingMoveCount(), 2);

    // A suspended game sends nothing.
    game->setGameSuspended(true);
    // 20 ms is far above the merging limit, so only the suspension can explain the unchanged
    // count.
    game->idle(20);
    EXPECT_EQ(connection->getPendingMoveCount(), 2);
}

// An object that counts its idle steps.
class IdleCounter : public VtObject
{
  public:
    IdleCounter()
    {
        setObjectTypeNumber(TypeNumber::TestItem);
        setExtent(Rect(Point(-10, -10), Point(10, 10)));
    }
    // Counts calls on any path, so the total shows whether the game stepped the object at all.
    void idle(IdlePath path) override { idles++; }
    S32 idles = 0;
};

TEST(ClientMoves, ObjectsWaitingOnTheDeleteListTakeNoStep)
{
    std::unique_ptr<ClientGame> game = makeClientGame("Mover");
    game->joinRemoteGame(TNL::Address("IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort())),
                         false);
    IdleCounter *live = new IdleCounter, *ending = new IdleCounter;
    live->addToGame(game.get(), game->getGameObjDatabase());
    ending->addToGame(game.get(), game->getGameObjDatabase());
    // The first step comes before the deletion and shows that both objects are really being
    // stepped; otherwise the later count of 1 would say nothing.
    game->idle(10);
    EXPECT_EQ(live->idles, 1);
    EXPECT_EQ(ending->idles, 1);

    ending->deleteObject(1000); // still in the database for a second
    // Only 10 of the 1000 ms pass, so the object is still on the delete list, as the size check at
    // the end confirms, yet its count must not move.
    game->idle(10);
    EXPECT_EQ(live->idles, 2);
    EXPECT_EQ(ending->idles, 1);
    EXPECT_EQ(game->getDeleteListSize(), 1);
}

} // namespace

namespace
{

// ---- connection ends and server message boxes ----

class ConnectionEnds : public ::testing::Test
{
  protected:
    std::unique_ptr<ClientGame> game = makeClientGame("A");
    UIManager &manager() { return *game->getUIManager(); }
    // Each test starts on the play screen, so a prompt or message box shows up as a change of the
    // current screen.
    void SetUp() override { manager().activate<GameUserInterface>(); }
};

TEST_F(ConnectionEnds, APasswordRequestForgetsOnlyThatServersSavedPasswordAndPrompts)
{
    GameSettings *settings = game->getSettings();
    const TNL::Address refusing("IP:127.0.0.1:5");
    settings->setSavedServerPassword(refusing.toString(), "Same Name", "stale");
    // Same server name but another port. If passwords were kept by name alone, this entry would be
    // lost along with the refused one.
    settings->setSavedServerPassword("IP:127.0.0.1:6", "Same Name", "other");
    // The name must be set before the connection ends, because connectionEnded receives only the
    // address while the saved password is stored under address and name.
    game->setRequestedServerName("Same Name");

    game->connectionEnded(refusing, ReasonNeedServerPassword, "", false);
    auto *prompt = dynamic_cast<ServerPasswordEntryUserInterface *>(manager().getCurrentScreen());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getAddressToConnectTo(), refusing);
    EXPECT_EQ(settings->getSavedServerPassword(refusing.toString(), "Same Name"), "");
    EXPECT_EQ(settings->getSavedServerPassword("IP:127.0.0.1:6", "Same Name"), "other");
}

TEST_F(ConnectionEnds, LeavingByChoiceShowsNothing)
{
    game->connectionEnded(TNL::Address("IP:127.0.0.1:5"), ReasonSelfDisconnect, "", true);
    EXPECT_NE(dynamic_cast<GameUserInterface *>(manager().getCurrentScreen()), nullptr);
}

TEST_F(ConnectionEnds, AMessageBoxOfThousandsOfLinesKeepsWhatTheBoxHolds)
{
    TNL::Vector<StringTableEntry> lines;
    for (int i = 0; i < 5000; i++)
        lines.push_back(StringTableEntry(("line %s " + std::to_string(i)).c_str()));
    // 5000 lines are far more than the box can show. The box must cut them to its own body size,
    // and the percent signs in title and lines must do no harm.
    game->showMessageBox("Title %d", "", lines);
    auto *box = dynamic_cast<ErrorMessageUserInterface *>(manager().getCurrentScreen());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getLineCount(), MessageBoxBodyLines);
}

} // namespace

namespace
{

TEST(ClientEffects, AShipExplosionThrowsSparksAndANewLevelClearsThem)
{
    std::unique_ptr<ClientGame> game = makeClientGame("A");
    FxManager &fx = game->getGameUserInterface()->getFxManager();
    // The sparks are checked to be there first, so the later count of zero proves that they were
    // cleared.
    game->emitShipExplosion(Point(10, 10));
    EXPECT_GT(fx.getSparkCount(0), 0u);
    // New level information both clears the effects and starts the loading state, which lasts
    // until the sync is complete.
    game->onLevelInfoReceived(true);
    EXPECT_EQ(fx.getSparkCount(0), 0u);
    EXPECT_TRUE(game->getGameUserInterface()->isLevelLoading());
    game->onSyncComplete();
    EXPECT_FALSE(game->getGameUserInterface()->isLevelLoading());
}

// A core's dead panel throws its debris through the client game into the
// play screen's effects.
TEST(ClientEffects, DebrisChunksReachThePlayScreen)
{
    std::unique_ptr<ClientGame> game = makeClientGame("A");
    // The call goes through the hooks interface rather than the concrete class, the way game code
    // that knows only the interface would make it.
    ClientGameHooks &hooks = *game;
    const FxManager &fx = game->getGameUserInterface()->getFxManager();
    TNL::Vector<Point> shape;
    for (const Point &p : {Point(-4, -4), Point(4, 0), Point(-4, 4)})
        shape.push_back(p);
    hooks.emitDebrisChunk(shape, Color(1, 0, 0), Point(10, 20), Point(5, 0), 800, 0.5f, 2);
    // Must hold before the first element is read below; with an empty list that access would be
    // invalid.
    ASSERT_EQ(fx.getDebrisChunks().size(), 1u);
    EXPECT_EQ(fx.getDebrisChunks()[0].color, Color(1, 0, 0));
    EXPECT_EQ(fx.getDebrisChunks()[0].points.size(), 3);
}

} // namespace

namespace
{

TEST(ClientChat, OutsideTextIsShownPlainlyAndMutedOrStrayLinesAreDropped)
{
    std::unique_ptr<ClientGame> game = makeClientGame("Me");
    const ChatMessageDisplayer &chat = game->getGameUserInterface()->getChatArea(2);
    // The search below runs over lines joined with "|", so finding this name proves that its 255
    // characters were kept together on one line.
    const std::string longName(255, 'n');
    const char controlText[] = "\x01\x1b%n%s";
    game->displayChat(StringTableEntry(longName.c_str()), controlText, true);
    game->displayChat(StringTableEntry(""), "%d", false);
    game->displayPrivateChat(StringTableEntry("X"), StringTableEntry("Me"), "psst %s");
    // The local player is "Me", so a message from "Me" is shown as "to X" and one to "Me" as "from
    // X". The next message has "Me" on neither side and is dropped.
    game->displayPrivateChat(StringTableEntry("Me"), StringTableEntry("X"), "back");
    game->displayPrivateChat(StringTableEntry("X"), StringTableEntry("Y"), "not for me");
    // Muting compares names exactly, case included: "Loud" is silenced while "loud" still gets
    // through.
    game->muteChat("Loud");
    game->displayChat(StringTableEntry("Loud"), "dropped", true);
    game->displayChat(StringTableEntry("loud"), "other case is not muted", true);

    // The "|" after each line marks where it ends, so searches such as ": %d|" also prove that
    // nothing follows the text.
    std::string all;
    for (const ChatMessageDisplayer::Line &line : chat.getLines())
        all += line.text + "|";
    EXPECT_NE(all.find(longName), std::string::npos);
    EXPECT_NE(all.find("\x01\x1b%n%s"), std::string::npos);
    EXPECT_NE(all.find(": %d|"), std::string::npos);
    EXPECT_NE(all.find("from X: psst %s|"), std::string::npos);
    EXPECT_NE(all.find("to X: back|"), std::string::npos);
    EXPECT_EQ(all.find("not for me"), std::string::npos);
    EXPECT_EQ(all.find("dropped"), std::string::npos);
    EXPECT_NE(all.find("loud: other case is not muted|"), std::string::npos);

    game->unmuteChat("Loud");
    EXPECT_FALSE(game->isChatMuted("Loud"));
}

} // namespace
