// Client games joining the real dedicated server on loopback: the join
// line, moves and the ship's frames, chat reaching all three chat lists until the sender is
// muted, the shutdown message, the server-password prompt that a refusal
// brings up and the hash saved once the typed password joins, and the
// replies to role passwords.
//
// Bounds: each server start waits at most 20 s, each awaited event 20 s.
#include "tests/client/ClientGamesProcess.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SymbolShape.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "core/Md5Wrapper.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr U32 EventLimitMs = 20000;
constexpr U32 QuietMs = 500;
const char *const OneTeam = "LevelFormat 2\nGameType 10 8\nLevelName Solo\nTeam Blue 0 0 1\n";
const char *const ServerName = "Test Server";

bool holds(const ChatMessageDisplayer &list, const std::string &text)
{
    for (const ChatMessageDisplayer::Line &line : list.getLines())
        if (line.text == text) return true;
    return false;
}

std::string plainText(const UI::SymbolStringPtr &line)
{
    std::string text;
    if (!line) return text;
    for (const auto &symbol : line->getSymbols())
        if (auto *piece = dynamic_cast<const UI::SymbolText *>(symbol.get())) text += piece->getText();
    return text;
}

class ClientGameProcess : public ClientGamesProcess
{
  protected:
    ClientGame &addGame(const std::string &name)
    {
        ClientGame &game = newClientGame(name);
        game.setRequestedServerName(ServerName);
        return game;
    }

    static bool showsMessage(ClientGame &game, const std::string &text)
    {
        return holds(game.getGameUserInterface()->getMessageArea(), text);
    }

    // Until the server's record of the player arrives.
    bool joinAndWait(ClientGame &game)
    {
        game.joinRemoteGame(mAddress, false);
        return pumpAll(EventLimitMs, [&] { return game.getLocalRemoteClientInfo() != nullptr; });
    }

    template <class Screen> static Screen *currentScreen(ClientGame &game)
    {
        return dynamic_cast<Screen *>(game.getUIManager()->getCurrentScreen());
    }

};

TEST_F(ClientGameProcess, JoinsChatMutingAndTheServerShuttingDown)
{
    startServer(OneTeam, {});
    ClientGame &a = addGame("A");
    ASSERT_TRUE(joinAndWait(a));
    EXPECT_NE(currentScreen<GameUserInterface>(a), nullptr);

    // Frames of 3 and 4 ms: one move of 7 ms goes with the second, and the
    // ship runs both frames.
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return a.getControlObject() != nullptr; }));
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return a.getAccumulatedMoveTime() == 0; }));
    a.idle(3);
    EXPECT_EQ(a.getAccumulatedMoveTime(), 3u);
    EXPECT_EQ(a.getControlObject()->getCurrentMove().time, 3u);
    a.idle(4);
    EXPECT_EQ(a.getAccumulatedMoveTime(), 0u);
    EXPECT_EQ(a.getControlObject()->getCurrentMove().time, 4u);

    // A built object costs the Engineer module's use; an unknown answer nothing.
    Ship *ship = a.getLocalPlayerShip();
    ASSERT_NE(ship, nullptr);
    ship->creditEnergy(Ship::EnergyMax);
    a.gotEngineerResponse(7);
    EXPECT_EQ(ship->getEnergy(), Ship::EnergyMax);
    a.gotEngineerResponse(0);
    EXPECT_EQ(ship->getEnergy(), Ship::EnergyMax - getModuleInfo(ModuleEngineer).getUseCost());

    ClientGame &b = addGame("50%d");
    ASSERT_TRUE(joinAndWait(b));
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return showsMessage(a, "50%d joined the game."); }));

    b.sendChat(true, "x %s");
    const auto allChatListsHold = [&](const std::string &text) {
        for (size_t mode = 0; mode < ChatModeCount; mode++)
            if (!holds(a.getGameUserInterface()->getChatArea(mode), text)) return false;
        return true;
    };
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return allChatListsHold("50%d: x %s"); }));

    a.muteChat("50%d");
    b.sendChat(true, "muted");
    a.sendChat(true, "marker"); // the server answers in order: once A sees its own line, B's has come too
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return allChatListsHold("A: marker"); }));
    EXPECT_FALSE(holds(a.getGameUserInterface()->getChatArea(2), "50%d: muted"));

    mServer->signal(SIGTERM);
    EXPECT_EQ(mServer->wait(), 0);
    mServer.reset();
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return currentScreen<ErrorMessageUserInterface>(a) != nullptr; }));
    ErrorMessageUserInterface *box = currentScreen<ErrorMessageUserInterface>(a);
    EXPECT_EQ(plainText(box->getTitle()), "Connection Terminated");
    EXPECT_EQ(plainText(box->getLine(0)), "Remote server shut down.");
    EXPECT_FALSE(a.hasConnectionToServer());
}

TEST_F(ClientGameProcess, ServerPasswordPromptJoinsAndSavesTheHashAndRolePasswordsAreAnswered)
{
    startServer(OneTeam, {"-serverpassword", "sesame", "-adminpassword", "boss", "-ownerpassword", "chief"});
    ClientGame &a = addGame("A");
    a.joinRemoteGame(mAddress, false);
    ASSERT_TRUE(pumpAll(EventLimitMs,
                            [&] { return currentScreen<ServerPasswordEntryUserInterface>(a) != nullptr; }));

    ServerPasswordEntryUserInterface *prompt = currentScreen<ServerPasswordEntryUserInterface>(a);
    for (char c : std::string("sesame"))
        prompt->onTextInput(c);
    EXPECT_TRUE(prompt->onKeyDown(KEY_ENTER));
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return a.getLocalRemoteClientInfo() != nullptr; }));

    const std::string saved = a.getSettings()->getSavedServerPassword(mAddress.toString(), ServerName);
    EXPECT_EQ(saved, md5.hashWithSalt("sesame"));
    EXPECT_EQ(a.getSettings()->getSavedServerPassword("IP:127.0.0.1:1", ServerName), "");

    EXPECT_TRUE(a.submitPassword("wrong"));
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return showsMessage(a, "Incorrect password"); }));
    EXPECT_TRUE(a.submitPassword("boss"));
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] {
        return showsMessage(a, "You've been granted permission to manage players and change levels");
    }));

    EXPECT_TRUE(a.submitPassword("chief"));
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] {
        return showsMessage(a, "You've been granted ownership permissions of this server");
    }));

    // With another player present the owner's shutdown is announced, then cancelled.
    ClientGame &b = addGame("B");
    b.submitServerAccessPassword(mAddress, "sesame");
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return b.getLocalRemoteClientInfo() != nullptr; }));
    a.getConnectionToServerGame()->c2sRequestShutdown(30, "maintenance %s");
    GameUserInterface *bPlay = b.getGameUserInterface();
    ASSERT_TRUE(pumpAll(EventLimitMs, [&] { return bPlay->isShutdownPending(); }));
    EXPECT_EQ(bPlay->getShutdownReason(), "maintenance %s");
    a.getConnectionToServerGame()->c2sRequestCancelShutdown();
    EXPECT_TRUE(pumpAll(EventLimitMs, [&] { return !bPlay->isShutdownPending(); }));
}

} // namespace
