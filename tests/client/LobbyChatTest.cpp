// The lobby through the stand-in master on loopback: the browser joins the
// global chat and asks for the list, a typed line goes out as c2mSendChat
// and shows in white, the master's lines, join and leave notices reach the
// shared ring that both chat screens show, a private line brings its notice
// to the play screen unless the browser is current, a master row without a
// status reply is joined through the master, and the chat screen tells
// when there is no master. Then the ring and the colours on their own.
//
// Bounds: the master connection and each awaited call at most 20 s.
#include "StandInMaster.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "game/MasterServerConnection.h"
#include "tests/config/IniTestFiles.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 EventLimitMs = 20000;
const TNL::Address AbsentServer("IP:127.0.0.1:9");

class LobbyChat : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        auto settings = std::make_shared<GameSettings>();
        settings->setLoginCredentials("Me", "", false);
        settings->readCmdLineParams({"-master", master.getAddressText()});
        settings->onFinishedLoading();
        settings->getIniSettings().alwaysPingList.clear();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        manager = game->getUIManager();
        browser = manager->getScreen<QueryServersUserInterface>();
    }

    void TearDown() override
    {
        game.reset();
        IniTestFolder::TearDown();
    }

    bool pump(const std::function<bool()> &done)
    {
        const U32 start = TNL::getRealMilliseconds();
        U32 last = start;
        while (!done())
        {
            const U32 now = TNL::getRealMilliseconds();
            if (now - start > EventLimitMs) return false;
            game->idle(now - last);
            last = now;
            master.tick();
            TNL::platformSleep(1);
        }
        return true;
    }

    StandInMasterConnection *clientEnd() { return master.findConnection(MasterLinkClient); }

    bool masterHeard(const std::string &line)
    {
        return pump([&] { return clientEnd() && clientEnd()->hasLine(line); });
    }

    bool ringEndsWith(const std::string &text)
    {
        const U32 count = AbstractChat::getMessageCount();
        return count > 0 && AbstractChat::getMessage(count - 1).message == text;
    }

    bool playScreenHolds(const std::string &text)
    {
        for (const ChatMessageDisplayer::Line &line : game->getGameUserInterface()->getMessageArea().getLines())
            if (line.text == text) return true;
        return false;
    }

    StandInMaster master;
    std::unique_ptr<ClientGame> game;
    UIManager *manager = nullptr;
    QueryServersUserInterface *browser = nullptr;
};

TEST_F(LobbyChat, ThroughTheMasterChatListsAndArrangedJoins)
{
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump([&] { return game->isConnectedToMaster(); }));
    manager->activateScreen(browser);
    ASSERT_TRUE(masterHeard("c2mJoinGlobalChat"));
    ASSERT_TRUE(pump([&] { return clientEnd()->countLines("c2mQueryServers") > 0; }));

    // A typed line goes to the master and shows in white.
    for (char c : std::string("hello %s"))
        browser->onTextInput(c);
    browser->onKeyDown(KEY_ENTER);
    EXPECT_TRUE(masterHeard("c2mSendChat hello %s"));
    ASSERT_TRUE(ringEndsWith("hello %s"));
    const ChatMessage &own = AbstractChat::getMessage(AbstractChat::getMessageCount() - 1);
    EXPECT_EQ(own.color, Colors::white);
    EXPECT_EQ(own.from, game->getPlayerName());

    // The master's lines and notices land in the ring both screens draw.
    StandInMasterConnection *end = clientEnd();
    end->m2cPlayerJoinedGlobalChat(StringTableEntry("Eve"));
    ASSERT_TRUE(pump([&] { return ringEndsWith("----- Player Eve joined the conversation -----"); }));
    EXPECT_TRUE(AbstractChat::isPlayerInGlobalChat("Eve"));
    end->m2cSendChat(StringTableEntry("Eve"), false, "hi %n all");
    ASSERT_TRUE(pump([&] { return ringEndsWith("hi %n all"); }));
    const ChatMessage &line = AbstractChat::getMessage(AbstractChat::getMessageCount() - 1);
    EXPECT_EQ(line.from, "Eve");
    EXPECT_EQ(line.color, AbstractChat::getColor("Eve"));
    EXPECT_FALSE(line.isSystem);

    // The full-screen chat opened from the browser and left with Escape
    // keeps the player in the chat: the master hears no leave before the marker.
    manager->activate<ChatUserInterface>();
    manager->getCurrentScreen()->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(manager->getCurrentScreen(), browser);
    for (char c : std::string("marker"))
        browser->onTextInput(c);
    browser->onKeyDown(KEY_ENTER);
    ASSERT_TRUE(masterHeard("c2mSendChat marker"));
    EXPECT_EQ(clientEnd()->countLines("c2mLeaveGlobalChat"), 0u);

    // A private line while the browser is current adds no notice.
    end->m2cSendChat(StringTableEntry("Eve"), true, "psst");
    ASSERT_TRUE(pump([&] { return ringEndsWith("psst"); }));
    EXPECT_TRUE(AbstractChat::getMessage(AbstractChat::getMessageCount() - 1).isPrivate);
    EXPECT_FALSE(playScreenHolds("> psst"));

    // The master lists a server that never answers: joined through the master.
    MasterServerConnection *link = game->getConnectionToMaster();
    TNL::Vector<TNL::IPAddress> list;
    list.push_back(AbsentServer.toIPAddress());
    end->m2cQueryServersResponse(link->getQueryId(), list);
    end->m2cQueryServersResponse(link->getQueryId(), {});
    ASSERT_TRUE(pump([&] { return browser->getServers().size() == 1; }));
    EXPECT_TRUE(browser->getServers()[0].isFromMaster);
    EXPECT_EQ(game->getSettings()->getIniSettings().recentForeignServers,
              std::vector<std::string>{AbsentServer.toString()});
    browser->onKeyDown(KEY_DOWN);
    browser->onKeyDown(KEY_ENTER);
    EXPECT_TRUE(masterHeard("c2mLeaveGlobalChat"));
    EXPECT_TRUE(pump([&] { return clientEnd()->countLines("c2mRequestArrangedConnection") == 1; }));
    EXPECT_EQ(browser->getLastSelectedServer().serverAddress, AbsentServer);
    EXPECT_EQ(game->getLastSelectedServerName(), "Internet Server");
    EXPECT_TRUE(browser->getServers().empty());

    // On the play screen a private line brings up its notice; a leave notice follows.
    ASSERT_NE(dynamic_cast<GameUserInterface *>(manager->getCurrentScreen()), nullptr);
    end->m2cSendChat(StringTableEntry("Eve"), true, "over here");
    ASSERT_TRUE(pump([&] { return playScreenHolds("> over here"); }));
    EXPECT_TRUE(playScreenHolds("Private message from Eve: Press [" +
                                UserInterface::getInputCodeString(game->getSettings(), BINDING_OUTOFGAMECHAT) +
                                "] to enter chat mode"));
    end->m2cPlayerLeftGlobalChat(StringTableEntry("Eve"));
    ASSERT_TRUE(pump([&] { return ringEndsWith("----- Player Eve left the conversation -----"); }));
    EXPECT_FALSE(AbstractChat::isPlayerInGlobalChat("Eve"));

    // The full-screen chat over the play screen joins the chat, and leaving it leaves.
    auto *chat = manager->getScreen<ChatUserInterface>();
    manager->activateScreen(chat);
    EXPECT_FALSE(chat->showsNoMasterBox());
    EXPECT_TRUE(pump([&] { return clientEnd()->countLines("c2mJoinGlobalChat") == 3; }));
    chat->onKeyDown(KEY_ESCAPE);
    EXPECT_TRUE(pump([&] { return clientEnd()->countLines("c2mLeaveGlobalChat") == 2; }));
}

TEST_F(LobbyChat, AHostileMasterCannotGrowTheListedNamesOrTheColoursWithoutBound)
{
    game->setReadyToConnectToMaster(true);
    ASSERT_TRUE(pump([&] { return game->isConnectedToMaster(); }));
    manager->activateScreen(browser);
    ASSERT_TRUE(masterHeard("c2mJoinGlobalChat"));
    StandInMasterConnection *end = clientEnd();

    // More joins, and more speakers, than any room holds.
    constexpr size_t Flood = MaxLobbyPlayers + MaxColoredNames + 100;
    AbstractChat::setPlayersInGlobalChat({});
    for (size_t i = 0; i < Flood; i++)
    {
        const StringTableEntry name(("Flood" + std::to_string(i)).c_str());
        end->m2cPlayerJoinedGlobalChat(name);
        end->m2cSendChat(name, false, "hi");
    }
    end->m2cSendChat(StringTableEntry("Last"), false, "marker");
    ASSERT_TRUE(pump([&] { return ringEndsWith("marker"); }));
    EXPECT_EQ(AbstractChat::getPlayersInGlobalChat().size(), MaxLobbyPlayers);
    EXPECT_TRUE(AbstractChat::isPlayerInGlobalChat("Flood0"));
    EXPECT_LE(AbstractChat::getColoredNameCount(), MaxColoredNames);
    // The newest speaker still has its colour, and keeps it.
    const Color last = AbstractChat::getColor("Last");
    EXPECT_EQ(AbstractChat::getColor("Last"), last);

    // A list longer than the room is cut to it.
    std::vector<std::string> many;
    for (size_t i = 0; i < 2 * MaxLobbyPlayers; i++)
        many.push_back("Listed" + std::to_string(i));
    AbstractChat::setPlayersInGlobalChat(many);
    EXPECT_EQ(AbstractChat::getPlayersInGlobalChat(),
              std::vector<std::string>(many.begin(), many.begin() + MaxLobbyPlayers));
}

TEST_F(LobbyChat, WithoutAMasterTheChatSaysSoAndLinesStayLocal)
{
    auto *chat = manager->getScreen<ChatUserInterface>();
    manager->activateScreen(browser);
    manager->activateScreen(chat);
    EXPECT_TRUE(chat->showsNoMasterBox());
    const U32 count = AbstractChat::getMessageCount();
    for (char c : std::string("alone"))
        chat->onTextInput(c);
    chat->onKeyDown(KEY_ENTER);
    EXPECT_TRUE(ringEndsWith("alone"));
    // An empty line sends nothing.
    chat->onKeyDown(KEY_ENTER);
    EXPECT_EQ(AbstractChat::getMessageCount(), count + 1);
    // Escape goes back to the browser beneath.
    chat->onKeyDown(KEY_ESCAPE);
    EXPECT_EQ(manager->getCurrentScreen(), browser);
}

TEST_F(LobbyChat, TheRingKeepsEightyLinesAndColoursRepeatAfterNineteenNames)
{
    const bool fresh = AbstractChat::getColoredNameCount() == 0;
    Color first;
    for (int i = 0; i < 20; i++)
    {
        const Color color = AbstractChat::getColor("colour" + std::to_string(i));
        if (i == 0) first = color;
        if (i == 19)
        {
            EXPECT_EQ(color, first);
        }
    }
    if (fresh)
    {
        EXPECT_EQ(first, Color(1, 0.55f, 0.55f));
    }
    EXPECT_EQ(AbstractChat::getColor("colour0"), first); // a name keeps its colour

    const U32 start = AbstractChat::getMessageCount();
    for (U32 i = 0; i <= ChatMessagesRetained; i++)
        browser->newMessage("Ann", "line " + std::to_string(i), false, false, false);
    EXPECT_EQ(AbstractChat::getMessageCount(), start + ChatMessagesRetained + 1);
    // The 81st took the first one's slot.
    EXPECT_EQ(AbstractChat::getMessage(start).message, "line " + std::to_string(ChatMessagesRetained));

    // A muted sender's lines are dropped.
    game->muteChat("Ann");
    browser->newMessage("Ann", "quiet", false, false, false);
    EXPECT_EQ(AbstractChat::getMessageCount(), start + ChatMessagesRetained + 1);

    // A second join notice adds the name again; a leave removes only the first.
    AbstractChat::setPlayersInGlobalChat({});
    browser->playerJoinedGlobalChat("Bo");
    browser->playerJoinedGlobalChat("Bo");
    browser->playerLeftGlobalChat("Bo");
    EXPECT_EQ(AbstractChat::getPlayersInGlobalChat(), std::vector<std::string>{"Bo"});
    const U32 before = AbstractChat::getMessageCount();
    browser->playerLeftGlobalChat("Nobody");
    EXPECT_EQ(AbstractChat::getMessageCount(), before);
}

} // namespace
