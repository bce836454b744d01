// The server browser and the lobby chat screens in a real window under
// Xvfb: a click on the PING header pushed as SDL events sorts the table,
// the out-of-game chat key opens the full-screen chat over the browser, and
// every screen draws its rows, its chat lines (long, private, system, with
// "%" and control bytes) and its boxes without fault.
#include "SyntheticEvents.h"
#include "VideoWindowFixture.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/QueryServersUserInterface.h"
#include "client/media/Event.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class LobbyWindow : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        VideoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        mSettings->getIniSettings().alwaysPingList.clear();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), shared, new UIManager());
        pumpEvents();
        InputCodeManager::resetStates();
        Event::resetState();
    }

    void TearDown() override
    {
        game.reset();
        InputCodeManager::resetStates();
        VideoWindowFixture::TearDown();
    }

    void pumpEvents() { pollSdlEvents(std::vector<InputClientGame *>{game.get()}); }
    static void push(SDL_Event event) { SDL_PushEvent(&event); }

    void clickAt(S32 x, S32 y)
    {
        push(makeMouseMotion(x, y));
        push(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x, y));
        push(makeMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x, y));
        pumpEvents();
    }

    void drawFrame()
    {
        game->getUIManager()->renderCurrentScreen();
        presentFrame();
    }

    std::unique_ptr<ClientGame> game;
};

TEST_F(LobbyWindow, TheBrowserSortsOnAClickAndEveryLobbyScreenDraws)
{
    UIManager *manager = game->getUIManager();
    auto *browser = manager->getScreen<QueryServersUserInterface>();
    U32 clock = 1000;
    browser->setClock([&] { return clock; });
    manager->activateScreen(browser);
    drawFrame(); // no rows: the master box

    TNL::Vector<TNL::IPAddress> list;
    for (U16 port = 1; port <= 10; port++)
        list.push_back(TNL::Address("IP:127.0.0.1:" + std::to_string(port)).toIPAddress());
    browser->gotServerListFromMaster(list);
    browser->idle(0);
    // One row answers with a long name and a password; the others time out.
    const ServerRef first = browser->getServers()[0];
    browser->onPingReply(first.serverAddress, first.nonce, 1);
    browser->idle(0);
    browser->onServerInfo(first.serverAddress, first.nonce, std::string(80, 'W') + "%s\x07", "descr %n", 6, 6, 1,
                          false, false, true);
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

} // namespace
