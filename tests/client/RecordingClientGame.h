// A client game whose connection to a server of this process records, on
// the server's side, every client-to-server call as it arrives there: the
// call's name and its arguments as the network library describes them
// ("c2sSetTime 90000"). The server makes a connection of the client's
// class, so both ends are RecordingConnections; only the server's end
// records. Main thread only.
#pragma once

#include "client/ClientGame.h"
#include "game/GameConnection.h"

#include <string>
#include <vector>

namespace Vyn::TestSupport
{

class RecordingConnection : public GameConnection
{
    TNL_DECLARE_CLASS(RecordingConnection);

  public:
    RecordingConnection() = default;
    explicit RecordingConnection(ClientConnectionOwner *owner) : GameConnection(owner) {}

    void onProcessEvent(TNL::NetEvent *event) override;

    // What every server end received, oldest first, but the initial sync's
    // answers.
    static std::vector<std::string> &requests();
};

class RecordingClientGame : public ClientGame
{
  public:
    using ClientGame::ClientGame;

    // Recorded, then handed on to the play screen's help items.
    void addInlineHelpItem(U32 helpItem) override
    {
        helpItems.push_back(S32(helpItem));
        ClientGame::addInlineHelpItem(helpItem);
    }
    // Negative: removed.
    void removeInlineHelpItem(U32 helpItem, bool markAsSeen) override
    {
        helpItems.push_back(-S32(helpItem));
        ClientGame::removeInlineHelpItem(helpItem, markAsSeen);
    }
    std::vector<S32> helpItems;

  protected:
    GameConnection *createGameConnection() override { return new RecordingConnection(this); }
};

} // namespace Vyn::TestSupport
