// A client game joining the server game of its own process, as a hosting
// player does: no socket, the play screen at once, the host its owner.
#include "tests/server/ServerLoopback.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

class ClientGameLocal : public ServerLoopback
{
  protected:
    void TearDown() override
    {
        game.reset();
        ServerLoopback::TearDown();
    }

    bool pumpWithGame(const std::function<bool()> &done)
    {
        return pumpGames({server.get(), game.get()}, ConnectLimitMs, done);
    }

    std::unique_ptr<ClientGame> game;
};

TEST_F(ClientGameLocal, TheHostJoinsItsOwnServerAsOwner)
{
    host();
    settings->setLoginCredentials("Host", "", false);
    game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
    game->joinLocalGame(server->getNetInterface());
    EXPECT_NE(dynamic_cast<GameUserInterface *>(game->getUIManager()->getCurrentScreen()), nullptr);
    EXPECT_EQ(game->getLocalClientInfo()->getRole(), RoleOwner);

    ASSERT_TRUE(pumpWithGame([&] { return game->getLocalRemoteClientInfo() != nullptr; }));
    ASSERT_EQ(server->getClientCount(), 1);
    EXPECT_TRUE(server->getClientInfo(0)->isOwner());
    EXPECT_TRUE(game->isConnectedToServer());

    game->closeConnectionToGameServer();
    EXPECT_TRUE(pumpWithGame([&] { return server->getClientCount() == 0; }));
    EXPECT_EQ(game->getClientCount(), 0);
}

} // namespace
