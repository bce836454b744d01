// A client game hosting its own server game on a two-team level, with a
// second player "Jo Ann" joined through a socket; what each command line
// shows at once and what reaches the server's end of the connection.
//
// Bounds: the join at most 20 s; each command waits at most 20 s for its
// requests, and 60 ms when none is expected.
#pragma once

#include "tests/server/ServerLoopback.h"

#include "RecordingClientGame.h"

#include "client/ChatCommands.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vyn::TestSupport
{

constexpr U32 RequestLimitMs = 20000;
constexpr U32 NoRequestMs = 60;

class LocalChatGame : public ServerLoopback
{
  protected:
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Arena\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        game.reset();
        ServerLoopback::TearDown();
    }

    void hostAndJoin()
    {
        host();
        settings->setLoginCredentials("Host", "", false);
        game = std::make_unique<RecordingClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->joinLocalGame(server->getNetInterface());
        join("Jo Ann");
        ASSERT_TRUE(pumpAll(ConnectLimitMs, [&] { return game->getClientCount() == 2 && game->getGameType(); }));
        settleAll(QuietMs);
        RecordingConnection::requests().clear();
    }

    bool pumpAll(U32 limitMs, const std::function<bool()> &done)
    {
        std::vector<Game *> games = {server.get(), game.get()};
        for (const std::unique_ptr<TestClient> &client : clients)
            games.push_back(client.get());
        return pumpGames(games, limitMs, done);
    }
    void settleAll(U32 ms)
    {
        pumpAll(ms, [] { return false; });
    }

    // What reached the server: at least expected requests, or a short wait when none is.
    std::vector<std::string> sent(size_t expected = 0)
    {
        if (expected > 0)
            pumpAll(RequestLimitMs, [&] { return RecordingConnection::requests().size() >= expected; });
        else
            settleAll(NoRequestMs);
        std::vector<std::string> requests = RecordingConnection::requests();
        RecordingConnection::requests().clear();
        return requests;
    }

    std::string lastMessage() const
    {
        const auto &lines = game->getGameUserInterface()->getMessageArea().getLines();
        return lines.empty() ? "" : lines.back().text;
    }

    // Runs the line; what the client showed at once, and what reached the server.
    std::vector<std::string> run(const std::string &line, size_t expected, std::string &shown)
    {
        RecordingConnection::requests().clear();
        game->getGameUserInterface()->getMessageArea().clear();
        dispatchChatCommand(*game, line);
        shown = lastMessage();
        std::vector<std::string> &requests = RecordingConnection::requests();
        if (expected > 0)
            pumpAll(RequestLimitMs, [&] { return requests.size() >= expected; });
        else
            settleAll(NoRequestMs);
        return requests;
    }

    std::unique_ptr<RecordingClientGame> game;
};

} // namespace Vyn::TestSupport
