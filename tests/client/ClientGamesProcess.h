// Real client games (beside the fixture's test clients) against a real
// dedicated server: made with a login name, pumped together, destroyed
// before the server stops.
#pragma once

#include "tests/server/ServerProcess.h"

#include "client/ClientGame.h"
#include "client/ui/UIManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class ClientGamesProcess : public ServerProcess
{
  protected:
    void TearDown() override
    {
        games.clear();
        ServerProcess::TearDown();
    }

    // A client game logged in as name, not yet joined.
    ClientGame &newClientGame(const std::string &name)
    {
        auto settings = std::make_shared<GameSettings>();
        settings->setLoginCredentials(name, "", false);
        games.push_back(std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager()));
        return *games.back();
    }

    // Runs every client game and test client until done() or the limit.
    bool pumpAll(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> list;
        for (const std::unique_ptr<ClientGame> &game : games)
            list.push_back(game.get());
        for (const std::unique_ptr<TestClient> &client : clients)
            list.push_back(client.get());
        return pumpGames(list, limitMs, done);
    }

    std::vector<std::unique_ptr<ClientGame>> games;
};

} // namespace Vyn
