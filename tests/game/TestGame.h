// A game of either side with no level objects of its own, bound to a free
// loopback port, for tests of the shared game code.
#pragma once

#include "config/GameSettings.h"
#include "game/Game.h"
#include "game/GameTypeFace.h"
#include "game/Team.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNetBase.h"

#include <memory>

namespace Vyn
{

class TestGame : public Game
{
  public:
    explicit TestGame(bool isServer = true,
                      std::shared_ptr<GameSettings> settings = std::make_shared<GameSettings>())
        : Game(TNL::Address("IP:127.0.0.1:0"), settings), mIsServer(isServer)
    {
    }

    // As the real games do: the level's objects and game type go with the game.
    ~TestGame() override { cleanUp(); }

    AbstractTeam *getNewTeam() override { return new Team(); }
    bool processPseudoItem(S32, const char **, const std::string &, GridDatabase *, S32) override
    {
        return false;
    }
    Ship *getLocalPlayerShip() const override { return localPlayerShip; }
    bool isServer() const override { return mIsServer; }
    bool isDedicated() const override { return mDedicated; }
    void idle(U32 timeDelta) override { idleCalls.push_back(timeDelta); }

    // The game type's rule unless the test refuses every hit.
    bool objectCanDamageObject(VtObject *damager, VtObject *victim) const override
    {
        return !refusesDamage && Game::objectCanDamageObject(damager, victim);
    }

    // A game type of the registered class joins the game (tests of the
    // layers below the game types link them and make one by name); null
    // when the class is missing.
    GameTypeFace *addGameType(const char *className = "GameType")
    {
        auto *gameType = dynamic_cast<GameTypeFace *>(TNL::NetClassRep::createByName(className));
        if (gameType) gameType->addToGame(this, getGameObjDatabase());
        return gameType;
    }

    void setDedicated(bool dedicated) { mDedicated = dedicated; }
    void setSuspended(bool suspended) { mIsSuspended = suspended; }
    // The game clock, as a server's or client's tick moves it.
    void advanceTime(U32 ms) { mCurrentTime += ms; }
    // Kept, and counted in scopeAlwaysCount.
    void addToScopeAlwaysList(TNL::Object *object) override
    {
        scopeAlwaysCount++;
        Game::addToScopeAlwaysList(object);
    }

    // Adds a server record with the given name.
    ClientInfo *addPlayer(const char *name, bool isRobot = false)
    {
        ClientInfo *clientInfo = new FullClientInfo(this, nullptr, StringTableEntry(name), isRobot);
        addToClientList(clientInfo);
        return clientInfo;
    }

    // Adds a team built from a Team line.
    void addTeamLine(const char *name, const char *red = "0", const char *green = "0", const char *blue = "1")
    {
        const char *words[] = {"Team", name, red, green, blue};
        onReadTeamParam(5, words);
    }

    std::vector<U32> idleCalls;
    U32 scopeAlwaysCount = 0;
    // What a client game answers as its player's ship; not owned.
    Ship *localPlayerShip = nullptr;
    bool refusesDamage = false;

  private:
    bool mIsServer;
    bool mDedicated = false;
};

} // namespace Vyn
