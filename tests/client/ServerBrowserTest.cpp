// The server browser's search on a hand-driven clock, without a window or a
// master: replies matched by nonce, address and state, timeouts and their
// texts, the refresh, the master list merged and bounded, the remembered
// servers; then sorting, paging, the divider and the chat commands through
// the screen's own key and mouse handlers. Pings go to loopback ports where
// nothing listens.
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/VideoSystem.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U16 FirstQuietPort = 1; // loopback ports 1.. answer nothing
// The simulated frame length, which is also how late a timeout can be noticed.
constexpr U32 FrameMs = 50;
// A lookup of a numeric name ends at once; this bounds a broken one.
constexpr U32 LookupLimitMs = 20000;

TNL::IPAddress loopback(U16 port)
{
    return TNL::Address("IP:127.0.0.1:" + std::to_string(port)).toIPAddress();
}

// Consecutive ports starting at first: (1, 3) gives ports 1, 2 and 3. The sum is an int in C++, so
// it is cast back to the port type.
TNL::Vector<TNL::IPAddress> loopbackList(U16 first, U16 count)
{
    TNL::Vector<TNL::IPAddress> list;
    for (U16 i = 0; i < count; i++)
        list.push_back(loopback(U16(first + i)));
    return list;
}

// Holds a browser whose time moves only when a test adds to clock, so pings and timeouts have
// exact values. Replies are handed straight to the browser's handlers in place of packets from a
// server.
class ServerBrowser : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        auto settings = std::make_shared<GameSettings>();
        settings->setLoginCredentials("Me", "", false);
        // Both remembered lists are emptied so that a test starts without rows of its own settings
        // and can count exactly those it adds.
        settings->getIniSettings().alwaysPingList.clear();
        settings->getIniSettings().recentForeignServers.clear();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        browser = game->getUIManager()->getScreen<QueryServersUserInterface>();
        // The clock is replaced before the screen is activated, because activation starts the
        // search and its send times must come from the same clock as the later replies.
        browser->setClock([this] { return clock; });
        game->getUIManager()->activateScreen(browser);
        // Key and button states are shared by the whole process, so they are reset before and
        // after each test to keep a held button from leaking into the next one.
        InputCodeManager::resetStates();
    }

    void TearDown() override { InputCodeManager::resetStates(); }

    // Moves the clock before the idle call, so the browser sees the new time in that same step.
    // With 0 it does pending work, such as sending the next query, without bringing any timeout
    // closer.
    void step(U32 ms = 0)
    {
        clock += ms;
        browser->idle(ms);
    }

    // Null when no row has the port. The result points into the browser's list, so it should be
    // fetched again after a call that can add, drop or sort rows.
    const ServerRef *rowAt(U16 port) const
    {
        for (const ServerRef &row : browser->getServers())
            if (row.serverAddress == TNL::Address(loopback(port))) return &row;
        return nullptr;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> list;
        for (const ServerRef &row : browser->getServers())
            list.push_back(row.serverName);
        return list;
    }

    static void moveMouse(QueryServersUserInterface *screen, S32 x, S32 y)
    {
        VideoSystem::getScreenInfo().setMousePos(x, y, DISPLAY_MODE_WINDOWED);
        screen->onMouseMoved();
    }

    // The button handler is given no position, so the mouse has to be moved to the spot first.
    void click(S32 x, S32 y)
    {
        moveMouse(browser, x, y);
        browser->onKeyDown(MOUSE_LEFT);
    }

    // A row that answered its ping and its query.
    void answer(U16 port, const std::string &name, U32 players, U32 maxPlayers, bool dedicated = true)
    {
        const ServerRef *row = rowAt(port);
        ASSERT_NE(row, nullptr);
        const TNL::Address address(loopback(port));
        // A row whose ping is already answered skips this reply. The step after it turns a
        // received ping into a sent query, which onServerInfo needs: it ignores rows in another
        // state.
        if (row->state == ServerSentPing) browser->onPingReply(address, row->nonce, 7);
        step();
        ASSERT_EQ(rowAt(port)->state, ServerSentQuery);
        browser->onServerInfo(address, rowAt(port)->nonce, name, "about", players, maxPlayers, 0, dedicated, false,
                              false);
    }

    // Adds to whatever the line already holds, so a test must empty it first when an earlier
    // command was left there.
    void typeLine(const std::string &text)
    {
        for (char c : text)
            browser->onTextInput(c);
        browser->onKeyDown(KEY_ENTER);
    }

    // Idle steps until done, or false after the limit.
    bool waitFor(const std::function<bool()> &done)
    {
        // Real time, unlike the rest of the fixture, because a name lookup runs outside the
        // browser's frame. The steps pass 0 ms, so however long the lookup takes, no ping or
        // refresh becomes due meanwhile.
        const U32 start = TNL::getRealMilliseconds();
        while (!done())
        {
            if (TNL::getRealMilliseconds() - start > LookupLimitMs) return false;
            step();
            TNL::platformSleep(1);
        }
        return true;
    }

    // Needs at least one message, as it reads the entry at count minus one.
    std::string lastChatLine() const
    {
        return AbstractChat::getMessage(AbstractChat::getMessageCount() - 1).message;
    }

    U32 clock = 100000;
    std::unique_ptr<ClientGame> game;
    QueryServersUserInterface *browser = nullptr;
};

TEST_F(ServerBrowser, TwentySilentMasterRowsKeepFifteenPingsInFlightAndTimeOutOnTheFourthAttempt)
{
    browser->gotServerListFromMaster(loopbackList(FirstQuietPort, 20));
    ASSERT_EQ(browser->getServers().size(), 20u);
    for (const ServerRef &row : browser->getServers())
        EXPECT_EQ(row.serverName, "Internet Server");

    U32 elapsed = 0;
    // An unanswered row ends in the same state as an answered one, so this state means finished
    // and pingTimedOut below tells the two apart. The second condition ends the loop if the row
    // never gets there.
    while (rowAt(FirstQuietPort)->state != ServerReceivedQuery && elapsed < 20000)
    {
        step(FrameMs);
        elapsed += FrameMs;
        EXPECT_LE(browser->getPendingPings(), MaxPendingPings);
    }
    const ServerRef &row = *rowAt(FirstQuietPort);
    EXPECT_EQ(row.serverName, "Ping Timed Out");
    EXPECT_EQ(row.serverDescr, "No information: Server not responding to pings");
    EXPECT_EQ(row.pingTime, TimedOutPingTime);
    EXPECT_EQ(row.msgColor, Colors::red);
    // The count goes one past the limit: three pings are sent, and the fourth attempt finds the
    // limit used up and gives up instead of sending.
    EXPECT_EQ(row.sendCount, ServerSendAttempts + 1);
    EXPECT_TRUE(row.pingTimedOut);
    // Three sends, each waiting out the timeout: about 4.5 s.
    EXPECT_GT(elapsed, 3 * ServerReplyTimeoutMs);
    // Allows 200 ms over the three timeouts: one 50 ms frame to send the first ping, and up to one
    // more frame for each timeout to be noticed.
    EXPECT_LE(elapsed, FrameMs + 3 * (ServerReplyTimeoutMs + FrameMs));

    // Ten seconds on, a timed-out row is pinged afresh.
    step(ServerRefreshMs + 1);
    // The step before makes the refresh due, and this one lets the row go out again. Since it
    // never answered, it starts over with a ping rather than a query.
    step();
    EXPECT_EQ(rowAt(FirstQuietPort)->state, ServerSentPing);
}

TEST_F(ServerBrowser, RepliesMatchNonceAddressAndState)
{
    browser->gotServerListFromMaster(loopbackList(FirstQuietPort, 2));
    step();
    const TNL::Address address(loopback(FirstQuietPort));
    const TNL::Address other(loopback(FirstQuietPort + 1));
    // Copied, because the same nonce must still be at hand after the row has moved on to its
    // query.
    const TNL::Nonce nonce = rowAt(FirstQuietPort)->nonce;
    TNL::Nonce stranger;
    stranger.getRandom();
    ASSERT_EQ(browser->getPendingPings(), 2u);

    // Each case breaks one part of the match. The second uses a nonce that is valid, but belongs
    // to the first row, so looking up the nonce without the address would wrongly accept it.
    struct Case
    {
        const char *what;
        TNL::Address from;
        TNL::Nonce nonce;
    } ignored[] = {{"a stranger's nonce", address, stranger},
                   {"another row's address", other, nonce},
                   {"an invalid nonce", address, TNL::Nonce()}};
    for (const Case &c : ignored)
    {
        // The pending count is checked along with the state: a rejected reply that still lowered
        // it would let too many pings out later.
        browser->onPingReply(c.from, c.nonce, 1);
        EXPECT_EQ(rowAt(FirstQuietPort)->state, ServerSentPing) << c.what;
        EXPECT_EQ(browser->getPendingPings(), 2u) << c.what;
    }

    clock += 40;
    browser->onPingReply(address, nonce, 1234);
    EXPECT_EQ(rowAt(FirstQuietPort)->state, ServerReceivedPing);
    // The ping was sent at the current clock before the 40 ms were added, so the round trip is
    // exactly 40.
    EXPECT_EQ(rowAt(FirstQuietPort)->pingTime, 40u);
    EXPECT_EQ(rowAt(FirstQuietPort)->identityToken, 1234u);
    EXPECT_EQ(browser->getPendingPings(), 1u);
    // The same reply again finds the row in another state.
    browser->onPingReply(address, nonce, 99);
    EXPECT_EQ(rowAt(FirstQuietPort)->identityToken, 1234u);
    EXPECT_EQ(browser->getPendingPings(), 1u);

    step();
    ASSERT_EQ(rowAt(FirstQuietPort)->state, ServerSentQuery);
    // The address is right and a query is pending, so the nonce alone makes this reply fail.
    browser->onServerInfo(address, stranger, "Wrong", "", 1, 2, 0, true, false, false);
    EXPECT_EQ(rowAt(FirstQuietPort)->state, ServerSentQuery);

    // The name has 65 characters: four that look like format directives, a control character and
    // 60 letters. It must come back unchanged up to the kept length, which shows that it is stored
    // as plain text and only cut.
    const std::string longName = "%s%n\x01" + std::string(60, 'N');
    const std::string longDescr(400, 'D');
    clock += 25;
    browser->onServerInfo(address, nonce, longName, longDescr, 3, 8, 2, true, false, true);
    const ServerRef &row = *rowAt(FirstQuietPort);
    EXPECT_EQ(row.state, ServerReceivedQuery);
    EXPECT_EQ(row.serverName, longName.substr(0, ServerNameKept));
    EXPECT_EQ(row.serverDescr.size(), ServerDescrKept);
    EXPECT_EQ(row.msgColor, Colors::yellow);
    // The query's round trip replaces the ping's: 25 ms passed since the query was sent, so the
    // earlier 40 is gone.
    EXPECT_EQ(row.pingTime, 25u);
    EXPECT_EQ(row.playerCount, 3);
    EXPECT_EQ(row.maxPlayers, 8);
    EXPECT_EQ(row.botCount, 2);
    EXPECT_TRUE(row.passwordRequired);
    EXPECT_EQ(browser->getPendingQueries(), 0u);

    // Refreshed ten seconds after its reply: queried again, not pinged.
    step(ServerRefreshMs + 1);
    // A row that has answered before keeps its standing, so its refresh goes straight to the
    // query. Compare the timed-out row in the previous test, which is pinged again.
    step();
    EXPECT_EQ(rowAt(FirstQuietPort)->state, ServerSentQuery);
}

TEST_F(ServerBrowser, LanRowsComeFromBroadcastRepliesOnceAndGoWhenQueriesFail)
{
    const TNL::Address lan(loopback(FirstQuietPort + 5));
    TNL::Nonce stranger;
    stranger.getRandom();
    // An unknown address creates a row only if it returns the broadcast's nonce, so a reply to
    // nobody's question leaves the list empty.
    browser->onPingReply(lan, stranger, 5);
    EXPECT_TRUE(browser->getServers().empty());

    clock += 30;
    // Measured from the broadcast sent at activation, hence a ping of 30. The second, identical
    // reply must find the existing row instead of adding another.
    browser->onPingReply(lan, browser->getBroadcastNonce(), 5);
    browser->onPingReply(lan, browser->getBroadcastNonce(), 5);
    ASSERT_EQ(browser->getServers().size(), 1u);
    EXPECT_EQ(browser->getServers()[0].serverName, "LAN Server");
    EXPECT_EQ(browser->getServers()[0].pingTime, 30u);
    // The master listing it adds no second row.
    TNL::Vector<TNL::IPAddress> list;
    list.push_back(lan.toIPAddress());
    browser->gotServerListFromMaster(list);
    EXPECT_EQ(browser->getServers().size(), 1u);

    // Three queries without an answer, and the row is gone.
    for (int i = 0; i < 4 && !browser->getServers().empty(); i++)
    {
        // The first step sends the query and the second passes its timeout. Four rounds bound the
        // loop, one more than the three queries a row gets. Unlike a silent row from the master,
        // this one is removed and not shown as timed out.
        step();
        step(ServerReplyTimeoutMs + 1);
    }
    EXPECT_TRUE(browser->getServers().empty());
    EXPECT_EQ(browser->getPendingQueries(), 0u);
}

TEST_F(ServerBrowser, TheMasterListMergesBoundedAndRemembered)
{
    browser->gotServerListFromMaster(loopbackList(FirstQuietPort, 3));
    ASSERT_EQ(browser->getServers().size(), 3u);
    EXPECT_TRUE(browser->hasListFromMaster());
    // The remembered list is filled from the master's list at once, not when the game ends.
    EXPECT_EQ(game->getSettings()->getIniSettings().recentForeignServers.size(), 3u);

    // A list that drops the second address removes its row only.
    TNL::Vector<TNL::IPAddress> shorter;
    shorter.push_back(loopback(FirstQuietPort));
    shorter.push_back(loopback(FirstQuietPort + 2));
    shorter.push_back(loopback(FirstQuietPort)); // repeated
    browser->gotServerListFromMaster(shorter);
    // Two rows from three entries: the repeated address is merged with its first occurrence.
    EXPECT_EQ(browser->getServers().size(), 2u);
    EXPECT_EQ(rowAt(FirstQuietPort + 1), nullptr);

    // An empty list removes every master row and keeps the remembered list.
    browser->gotServerListFromMaster({});
    EXPECT_TRUE(browser->getServers().empty());
    // Keeping it matters for a later start without a master, which falls back on these addresses.
    EXPECT_EQ(game->getSettings()->getIniSettings().recentForeignServers.size(), 3u);

    // Thousands of addresses, many repeated, stop at the row limit.
    TNL::Vector<TNL::IPAddress> huge = loopbackList(FirstQuietPort, 3000);
    // These repeats follow 3000 different ports, so both the row limit and the merging of
    // duplicates are put to work by one list.
    for (U16 i = 0; i < 500; i++)
        huge.push_back(loopback(FirstQuietPort));
    browser->gotServerListFromMaster(huge);
    EXPECT_EQ(browser->getServers().size(), MaxServerRows);
    EXPECT_LE(game->getSettings()->getIniSettings().recentForeignServers.size(), MaxServerRows);
    // The first list used ids 1 to 3 and its repeated entry took none, so the new rows count on
    // from 4: index 0 has id 4, index 1 has id 5. A gap or a jump would mean that a duplicate had
    // used up an id or that the order had changed.
    for (size_t i = 0; i < MaxServerRows; i++)
        EXPECT_EQ(browser->getServers()[i].id, U32(i + 4)) << "each address once, in order";
}

TEST_F(ServerBrowser, RememberedServersArePingedAfterEightSecondsWithoutAMaster)
{
    game->getSettings()->getIniSettings().recentForeignServers = {"IP:127.0.0.1:9"};
    game->setReadyToConnectToMaster(true);
    // The argument is elapsed time and adds up over calls: the first stops 100 ms short of the
    // limit, and the next 200 ms end 100 ms past it. The browser's own clock stands still
    // throughout.
    game->checkConnectionToMaster(RecentServersAfterMs - 100);
    step();
    EXPECT_FALSE(browser->isRecentServersUsed());
    game->checkConnectionToMaster(200);
    step();
    EXPECT_TRUE(browser->isRecentServersUsed());
    // Nothing answers there, so no row appears.
    EXPECT_EQ(browser->getServers().size(), 0u);
}

TEST_F(ServerBrowser, StatusSortingStaysPutAcrossRepliesAndPingTogglesItsOrder)
{
    browser->gotServerListFromMaster(loopbackList(FirstQuietPort, 4));
    step();
    // Two rows answer and two stay unknown, so the status column has ties between the silent rows
    // as well as three different ranks.
    answer(FirstQuietPort, "Delta", 1, 8, true);
    answer(FirstQuietPort + 1, "alpha", 0, 8, false);
    step();

    // STAT descending: the order after one pass is the order after the next.
    moveMouse(browser, QueryServersUserInterface::getColumns()[ColumnStat].xStart + 5, HeaderTop + 5);
    browser->onKeyDown(MOUSE_LEFT);
    // A click on the column already sorted by flips the direction. The starting direction comes
    // from the settings, so the second click is made only when the first one left it ascending.
    if (browser->isSortAscending()) browser->onKeyDown(MOUSE_LEFT);
    ASSERT_EQ(browser->getSortColumn(), ColumnStat);
    ASSERT_FALSE(browser->isSortAscending());
    const std::vector<std::string> before = names();
    for (int i = 0; i < 3; i++)
    {
        browser->onPingReply(TNL::Address(loopback(FirstQuietPort + 3)), TNL::Nonce(), 0); // marks for sorting
        step();
        // The two silent rows have equal status. A descending sort made by reversing an ascending
        // one could swap them at every pass, and the list would flicker.
        EXPECT_EQ(names(), before);
    }
    EXPECT_EQ(before.front(), "alpha"); // "other" ranks above dedicated, above unknown

    // Two clicks on PING: ascending, then descending; the settings follow.
    const S32 pingX = QueryServersUserInterface::getColumns()[ColumnPing].xStart + 5;
    click(pingX, HeaderTop + 5);
    EXPECT_EQ(browser->getSortColumn(), ColumnPing);
    EXPECT_TRUE(browser->isSortAscending());
    // Equal neighbours are allowed, since the clock does not move in this test and both answered
    // rows have a ping of 0.
    for (size_t i = 1; i < browser->getServers().size(); i++)
        EXPECT_LE(browser->getServers()[i - 1].pingTime, browser->getServers()[i].pingTime);
    click(pingX, HeaderTop + 5);
    EXPECT_FALSE(browser->isSortAscending());
    for (size_t i = 1; i < browser->getServers().size(); i++)
        EXPECT_GE(browser->getServers()[i - 1].pingTime, browser->getServers()[i].pingTime);
    // The choice is written to the settings by the click itself, so a browser created later opens
    // with the same sorting.
    EXPECT_EQ(game->getSettings()->getQueryServerSortColumn(), ColumnPing);
    EXPECT_FALSE(game->getSettings()->getQueryServerSortAscending());
}

TEST_F(ServerBrowser, ASortColumnOutOfRangeInTheSettingsFallsOnTheTable)
{
    for (S32 column : {-3, 9})
    {
        game->getSettings()->setQueryServerSortColumn(column, true);
        // A second screen is built because the column is read from the settings at construction.
        // Values outside the table go to its nearest end: -3 becomes the first column and 9 the
        // last.
        QueryServersUserInterface fresh(game.get());
        EXPECT_EQ(fresh.getSortColumn(), column < 0 ? ColumnName : ColumnAddress);
    }
}

TEST_F(ServerBrowser, PagingWrapsAndTheDividerStopsAtFourAndEighteenRows)
{
    browser->gotServerListFromMaster(loopbackList(FirstQuietPort, 9));
    step();
    ASSERT_EQ(browser->getRowsPerPage(), 8);
    // Nine rows at eight a page make pages 0 and 1, the last with a single row. That is the
    // smallest list that shows both wrapping and a short page.
    EXPECT_EQ(browser->getLastPage(), 1);

    const S32 nextX = VideoSystem::getScreenInfo().getGameCanvasWidth() - 60;
    click(nextX, 40);
    EXPECT_EQ(browser->getPage(), 1);
    // Next on the last page leads back to page 0, and Page Up from there wraps the other way.
    click(nextX, 40);
    EXPECT_EQ(browser->getPage(), 0);
    browser->onKeyDown(KEY_PAGEUP);
    EXPECT_EQ(browser->getPage(), 1);
    EXPECT_EQ(browser->getSelectedIndex(), 8); // the last row: the page is shorter

    // Up from the first row wraps to the last; Down from the last to the first.
    browser->onKeyDown(KEY_DOWN);
    // The page follows the selection, so wrapping from row 8 to row 0 also turns back to the first
    // page.
    EXPECT_EQ(browser->getSelectedIndex(), 0);
    EXPECT_EQ(browser->getPage(), 0);
    browser->onKeyDown(KEY_UP);
    EXPECT_EQ(browser->getSelectedIndex(), 8);
    EXPECT_EQ(browser->getPage(), 1);

    const S32 dividerY = browser->getDividerY();
    click(400, dividerY);
    ASSERT_TRUE(browser->isDraggingDivider());
    // The press above went straight to the screen's handler, which does not record the button as
    // held. The state is set by hand so that the following moves count as a drag.
    InputCodeManager::setState(MOUSE_LEFT, true);
    // Aimed at the first row, far above what the divider allows, and below at a point past its
    // lowest place. Both times the row count must stop at the limit instead of following the
    // mouse.
    moveMouse(browser, 400, FirstRowY);
    EXPECT_EQ(browser->getTopAreaRows(), MinTopAreaRows);
    moveMouse(browser, 400, DividerBase + ServerRowHeight * 14 + 200);
    EXPECT_EQ(browser->getTopAreaRows(), MaxTopAreaRows);
    // The chat gets what the divider leaves: the height below it less 22 pixels, in whole lines,
    // less one. The divider's position is read after the drag, so a line count kept from before
    // the move would fail here.
    EXPECT_EQ(browser->getChatLines(),
              (VideoSystem::getScreenInfo().getGameCanvasHeight() - browser->getDividerY() - 22) / ChatLineHeight -
                  1);
    InputCodeManager::setState(MOUSE_LEFT, false);
    browser->onKeyUp(MOUSE_LEFT);
    EXPECT_FALSE(browser->isDraggingDivider());
}

TEST_F(ServerBrowser, ChatCommandsConnectAndMute)
{
    // The order matters for Eve, since the second /mute undoes the first. A missing port and port
    // 0 both end up as 28000, while a given port is kept, and the "IP:" prefix is optional.
    struct Case
    {
        const char *line;
        const char *reply; // the system line, or "" when a connection starts
        const char *target;
    } cases[] = {
        {"/connect", "INVALID ADDRESS", ""},
        {"/connect :::", "INVALID ADDRESS", ""},
        {"/connect any", "INVALID ADDRESS", ""},
        {"/mute", "USAGE: /mute <player name>", ""},
        {"/mute Bob", "PLAYER NOT FOUND", ""},
        {"/mute Eve", "PLAYER Eve MUTED", ""},
        {"/mute Eve", "PLAYER Eve UN-MUTED", ""},
        {"/connect 127.0.0.1", "", "IP:127.0.0.1:28000"},
        {"/connect 127.0.0.1:0", "", "IP:127.0.0.1:28000"},
        {"/connect IP:127.0.0.1:4321", "", "IP:127.0.0.1:4321"},
        {"/connect localhost:4321", "", "IP:127.0.0.1:4321"},
        // Not a dotted address: the system's resolver reads it, off the frame.
        {"/connect 127.1:4321", "", "IP:127.0.0.1:4321"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.line);
        game->getUIManager()->activateScreen(browser);
        AbstractChat::setPlayersInGlobalChat({"Eve"}); // activation empties the room
        // Taken after activation and before typing, so any later growth comes from this command.
        const U32 count = AbstractChat::getMessageCount();
        typeLine(c.line);
        // "/mute" empties the line; "/connect" leaves it for another try.
        const bool connect = std::string(c.line).rfind("/connect", 0) == 0;
        EXPECT_EQ(browser->hasTextToSend(), connect);
        if (connect)
        {
            EXPECT_EQ(browser->getLineEditor().getString(), c.line);
        }
        // /connect leaves its text in the line, and the next case would otherwise be typed behind
        // it.
        browser->clearChat();
        // A lookup answers in a later idle step.
        EXPECT_TRUE(waitFor([&] {
            return AbstractChat::getMessageCount() > count || game->getConnectionToServerGame() != nullptr;
        }));
        // A case expects either one system line or a connection. For a failed command the count
        // must rise by exactly one, so a second message about the same error would be caught.
        if (*c.reply)
        {
            ASSERT_EQ(AbstractChat::getMessageCount(), count + 1);
            EXPECT_EQ(lastChatLine(), c.reply);
            EXPECT_TRUE(AbstractChat::getMessage(count).isSystem);
            continue;
        }
        EXPECT_EQ(AbstractChat::getMessageCount(), count);
        ASSERT_NE(game->getConnectionToServerGame(), nullptr);
        EXPECT_EQ(std::string(game->getConnectionToServerGame()->getRemoteAddress().toString()), c.target);
        // The next case waits for a connection to appear, so one left open here would end that
        // wait at once and be compared with the wrong target.
        game->closeConnectionToGameServer();
    }
    // Eve was muted and then unmuted above, so no mute may remain.
    EXPECT_FALSE(game->isChatMuted("Eve"));
}

TEST_F(ServerBrowser, AConnectLookupIsDroppedWhenTheScreenIsLeftAndTheLatestOneIsJoined)
{
    // Left while the lookup runs: nothing is joined when it ends.
    typeLine("/connect 127.1:4321");
    browser->clearChat();
    // Activating the screen again drops the running lookup, although the browser is the active
    // screen both before and after.
    game->getUIManager()->activateScreen(browser); // as a return to the lobby does
    const U32 count = AbstractChat::getMessageCount();
    // Waits for the lookup to end rather than for a result, because the point is that none comes:
    // neither a connection nor an error line in the chat.
    ASSERT_TRUE(waitFor([&] { return !browser->isLookingUpAddress(); }));
    EXPECT_EQ(game->getConnectionToServerGame(), nullptr);
    EXPECT_EQ(AbstractChat::getMessageCount(), count);

    // Two in a row: the second is the one joined.
    typeLine("/connect 127.1:4321");
    browser->clearChat();
    typeLine("/connect 127.2:4322");
    ASSERT_TRUE(waitFor([&] { return game->getConnectionToServerGame() != nullptr; }));
    // In this short form the last number fills the remaining bytes, so 127.2 means 127.0.0.2. The
    // two commands differ in address and port, which shows which of them was joined.
    EXPECT_EQ(std::string(game->getConnectionToServerGame()->getRemoteAddress().toString()), "IP:127.0.0.2:4322");
    EXPECT_FALSE(browser->isLookingUpAddress()); // the first one joins nothing later
    game->closeConnectionToGameServer();
}

} // namespace
