// The server browser and the lobby chat screens in a real window under
// Xvfb: a click on the PING header pushed as SDL events sorts the table,
// the out-of-game chat key opens the full-screen chat over the browser, and
// every screen draws its rows, its chat lines (long, private, system, with
// "%" and control bytes) and its boxes without fault; the drawn strings show
// where and in which colour the table's cells and the chat's prefixes go.
#include "ClientWindowFixture.h"
#include "TextDrawRecorder.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "media/Event.h"
#include "media/TextLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

const std::string LongName = std::string(80, 'W') + "%s\x07";

// The string drawn with the text at the x, or null.
const DrawnText *drawnAt(const TextDrawRecorder &recorder, const std::string &text, F32 x)
{
    for (const DrawnText &item : recorder.drawn)
        if (item.text == text && item.x == x) return &item;
    return nullptr;
}

class LobbyWindow : public ClientWindowFixture
{
  protected:
    void prepareSettings() override { mSettings->getIniSettings().alwaysPingList.clear(); }

    void clickAt(S32 x, S32 y)
    {
        push(makeMouseMotion(x, y));
        push(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
        push(makeMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y));
        pumpEvents();
    }

    // Six master rows (one page): the first answers with a long name and a password on
    // a full server, the others time out; chat lines of every kind.
    QueryServersUserInterface *fillBrowser()
    {
        UIManager *manager = game->getUIManager();
        auto *browser = manager->getScreen<QueryServersUserInterface>();
        browser->setClock([this] { return clock; });
        manager->activateScreen(browser);
        drawFrame(); // no rows: the master box

        TNL::Vector<TNL::IPAddress> list;
        for (U16 port = 1; port <= 6; port++)
            list.push_back(TNL::Address("IP:127.0.0.1:" + std::to_string(port)).toIPAddress());
        browser->gotServerListFromMaster(list);
        browser->idle(0);
        const ServerRef first = browser->getServers()[0];
        browser->onPingReply(first.serverAddress, first.nonce, 1);
        browser->idle(0);
        browser->onServerInfo(first.serverAddress, first.nonce, LongName, "descr %n", 6, 6, 1, false, false, true);
        for (int i = 0; i < 4; i++)
        {
            clock += ServerReplyTimeoutMs + 1;
            browser->idle(ServerReplyTimeoutMs + 1);
        }

        AbstractChat::setPlayersInGlobalChat({"Eve", "Bo"});
        browser->newMessage("Eve", std::string(300, 'x') + " %s %n", false, false, false);
        browser->newMessage("Eve", "secret\x01", true, false, false);
        browser->playerJoinedGlobalChat("Zed");
        for (char c : std::string("typing %d"))
            browser->onTextInput(c);
        return browser;
    }

    U32 clock = 1000;
};

TEST_F(LobbyWindow, TheBrowserSortsOnAClickAndEveryLobbyScreenDraws)
{
    UIManager *manager = game->getUIManager();
    QueryServersUserInterface *browser = fillBrowser();
    drawFrame();

    clickAt(QueryServersUserInterface::getColumns()[ColumnPing].xStart + 5, HeaderTop + 5);
    EXPECT_EQ(browser->getSortColumn(), ColumnPing);
    const bool ascending = browser->isSortAscending();
    clickAt(QueryServersUserInterface::getColumns()[ColumnPing].xStart + 5, HeaderTop + 5);
    EXPECT_NE(browser->isSortAscending(), ascending);
    drawFrame();

    // The chat key hides the pane and, pressed again, opens the full-screen chat.
    const InputCode chatKey = UserInterface::getInputCode(game->getSettings(), BINDING_OUTOFGAMECHAT);
    browser->onKeyDown(chatKey);
    EXPECT_FALSE(browser->isShowingChat());
    drawFrame();
    browser->onKeyDown(chatKey);
    EXPECT_TRUE(browser->isShowingChat());
    auto *chat = dynamic_cast<ChatUserInterface *>(manager->getCurrentScreen());
    ASSERT_NE(chat, nullptr);
    EXPECT_TRUE(chat->showsNoMasterBox());
    drawFrame();

    auto *suspended = manager->getScreen<SuspendedUserInterface>();
    manager->activateScreen(suspended);
    drawFrame();
    suspended->onKeyDown(KEY_ESCAPE); // a suspended game cannot be left from here
    EXPECT_EQ(manager->getCurrentScreen(), suspended);
}

TEST_F(LobbyWindow, CellsAndChatPrefixesAreDrawnInPlaceAndColour)
{
    fillBrowser();
    TextDrawRecorder recorder;
    drawFrame();

    const DrawnText *timedOut = drawnAt(recorder, "Ping Timed Out", 3);
    ASSERT_NE(timedOut, nullptr);
    EXPECT_EQ(timedOut->color, Colors::white);
    const DrawnText *slowPing = drawnAt(recorder, "999", 449);
    ASSERT_NE(slowPing, nullptr);
    EXPECT_EQ(slowPing->color, Colors::red);
    const DrawnText *fastPing = drawnAt(recorder, "0", 449);
    ASSERT_NE(fastPing, nullptr);
    EXPECT_EQ(fastPing->color, Colors::green);
    const DrawnText *full = drawnAt(recorder, "/6", 523);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->color, Colors::red * 0.5f);
    EXPECT_NE(drawnAt(recorder, "?", 405), nullptr); // the timed-out rows' status

    // The long name is cut to a prefix narrower than the name column.
    const DrawnText *name = nullptr;
    for (const DrawnText &item : recorder.drawn)
        if (item.x == 3 && !item.text.empty() && LongName.rfind(item.text, 0) == 0) name = &item;
    ASSERT_NE(name, nullptr);
    EXPECT_LT(name->text.size(), LongName.size());
    EXPECT_LT(getStringWidth(14, name->text.c_str()), 397);

    // A system line starts right after its time stamp; a private one shows
    // "*" between the sender and ">".
    const DrawnText *joined = recorder.find("----- Player Zed joined the conversation -----");
    ASSERT_NE(joined, nullptr);
    const std::string stamp = "[" + AbstractChat::getMessage(AbstractChat::getMessageCount() - 1).time + "] ";
    EXPECT_EQ(joined->x, F32(getStringWidth(8, stamp.c_str()) + 7));
    const DrawnText *star = recorder.find("*");
    ASSERT_NE(star, nullptr);
    const DrawnText *secret = recorder.find("secret\x01");
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(star->y, secret->y);
    const DrawnText *sender = nullptr;
    const DrawnText *arrow = nullptr;
    for (const DrawnText &item : recorder.drawn)
    {
        if (item.y != star->y) continue;
        if (item.text == "Eve") sender = &item;
        if (item.text == ">") arrow = &item;
    }
    ASSERT_NE(sender, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_LT(sender->x, star->x);
    EXPECT_LT(star->x, arrow->x);
    EXPECT_EQ(sender->color, AbstractChat::getColor("Eve"));

    // The full-screen chat without a master shows its box.
    recorder.drawn.clear();
    game->getUIManager()->activate<ChatUserInterface>();
    drawFrame();
    EXPECT_NE(recorder.find("Not connected to Master Server"), nullptr);
    EXPECT_NE(recorder.find("GAME LOBBY / GLOBAL CHAT"), nullptr);
}

} // namespace
