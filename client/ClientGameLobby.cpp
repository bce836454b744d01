// The client game's lobby: the screens it makes for the screen manager, and
// what the master's list, chat, message of the day and high scores and the
// servers' ping and status replies hand on to the server browser, the lobby
// chat, the main menu and the high-score tables.
#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/DiagnosticUserInterface.h"
#include "client/HighScoresUserInterface.h"
#include "client/InstructionsUserInterface.h"
#include "client/KeyDefMenuUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"

namespace Vyn
{

namespace
{
// Copies the network strings into plain ones for the screens, keeping their order and any
// duplicates.
std::vector<std::string> toNames(const TNL::Vector<TNL::StringTableEntry> &names)
{
    std::vector<std::string> list;
    for (const TNL::StringTableEntry &name : names)
        list.push_back(name.getString());
    return list;
}
} // namespace

// Hands the manager a way to make each screen rather than the screen itself; no screen is built
// here. The lambdas capture nothing and get their game as an argument, so they hold no pointer
// that could go stale.
void ClientGame::registerLobbyScreens()
{
    mUIManager->setScreenFactory(screenKeyOf<ChatUserInterface>(),
                                 [](UIClientGame *game) { return new ChatUserInterface(game); });
    mUIManager->setScreenFactory(screenKeyOf<QueryServersUserInterface>(),
                                 [](UIClientGame *game) { return new QueryServersUserInterface(game); });
}

// Works like registerLobbyScreens, for the menus. The main menu and the name entry screen are
// among them, one of which createClientGame opens first.
void ClientGame::registerMenuScreens()
{
    mUIManager->setScreenFactory(screenKeyOf<MainMenuUserInterface>(),
                                 [](UIClientGame *game) { return new MainMenuUserInterface(game); });
    mUIManager->setScreenFactory(screenKeyOf<NameEntryUserInterface>(),
                                 [](UIClientGame *game) { return new NameEntryUserInterface(game); });
    mUIManager->setScreenFactory(screenKeyOf<DiagnosticUserInterface>(),
                                 [](UIClientGame *game) { return new DiagnosticUserInterface(game); });
    mUIManager->setScreenFactory(screenKeyOf<InstructionsUserInterface>(),
                                 [](UIClientGame *game) { return new InstructionsUserInterface(game); });
    mUIManager->setScreenFactory(screenKeyOf<KeyDefMenuUserInterface>(),
                                 [](UIClientGame *game) { return new KeyDefMenuUserInterface(game); });
}

void ClientGame::setMOTD(const char *message)
{
    // A null message becomes an empty string, so the main menu gets a real text in either case.
    mUIManager->getScreen<MainMenuUserInterface>()->setMOTD(message ? message : "");
}

void ClientGame::setNeedToUpgrade(bool needToUpgrade)
{
    mUIManager->getScreen<MainMenuUserInterface>()->setNeedToUpgrade(needToUpgrade);
}

// The groups arrive as string table entries and need toNames, while names and scores already hold
// std::string and are copied by range. Each list keeps its order, so positions within it still
// mean the same to the screen.
void ClientGame::gotHighScores(const TNL::Vector<TNL::StringTableEntry> &groups, const TNL::Vector<std::string> &names,
                               const TNL::Vector<std::string> &scores)
{
    mUIManager->getScreen<HighScoresUserInterface>()->setHighScores(
        toNames(groups), std::vector<std::string>(names.begin(), names.end()),
        std::vector<std::string>(scores.begin(), scores.end()));
}

// Goes through the options menu's own method, so the switch is the same whether it starts there or
// elsewhere.
void ClientGame::toggleDisplayMode()
{
    mUIManager->getScreen<OptionsMenuUserInterface>()->toggleDisplayMode();
}

void ClientGame::gotServerListFromMaster(const TNL::Vector<TNL::IPAddress> &servers)
{
    mUIManager->getScreen<QueryServersUserInterface>()->gotServerListFromMaster(servers);
}

void ClientGame::gotGlobalChatMessage(const char *sender, const char *message, bool isPrivate)
{
    // Null sender or message texts become empty strings. Only the private flag varies; the two
    // flags after it are always false for messages that come this way.
    mUIManager->getScreen<ChatUserInterface>()->newMessage(sender ? sender : "", message ? message : "", isPrivate,
                                                           false, false);
}

void ClientGame::playerJoinedGlobalChat(const TNL::StringTableEntry &name)
{
    mUIManager->getScreen<ChatUserInterface>()->playerJoinedGlobalChat(name.getString());
}

void ClientGame::playerLeftGlobalChat(const TNL::StringTableEntry &name)
{
    mUIManager->getScreen<ChatUserInterface>()->playerLeftGlobalChat(name.getString());
}

// Joins and leaves go to the chat screen one by one, but this list goes to AbstractChat directly,
// without asking the manager for a screen.
void ClientGame::setPlayersInGlobalChat(const TNL::Vector<TNL::StringTableEntry> &names)
{
    AbstractChat::setPlayersInGlobalChat(toNames(names));
}

// Address, nonce and token are passed on unchanged, so matching the reply to a request is left to
// the server browser.
void ClientGame::gotPingResponse(const TNL::Address &address, const TNL::Nonce &nonce, U32 token)
{
    mUIManager->getScreen<QueryServersUserInterface>()->onPingReply(address, nonce, token);
}

void ClientGame::gotQueryResponse(const TNL::Address &address, const TNL::Nonce &nonce, const char *name,
                                  const char *description, U32 playerCount, U32 maxPlayers, U32 botCount,
                                  bool dedicated, bool test, bool passwordRequired)
{
    // Name and description may be null and are then passed as empty strings; the counts and flags
    // go through as they came.
    mUIManager->getScreen<QueryServersUserInterface>()->onServerInfo(address, nonce, name ? name : "",
                                                                     description ? description : "", playerCount,
                                                                     maxPlayers, botCount, dedicated, test,
                                                                     passwordRequired);
}

std::string ClientGame::getLastSelectedServerName() const
{
    // findScreen can come back null, in which case the answer below is an empty name. The cast
    // relies on the key: the factory registered under it makes a QueryServersUserInterface.
    auto *browser = static_cast<QueryServersUserInterface *>(
        mUIManager->findScreen(screenKeyOf<QueryServersUserInterface>()));
    return browser ? browser->getLastSelectedServer().serverName : "";
}

} // namespace Vyn
