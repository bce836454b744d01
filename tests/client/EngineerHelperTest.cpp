// The engineer's build menu on a client game hosting its own server: which
// keys the menu takes, a turret deployed at a wall (the request, then the
// turret's ghost and the menu closing on the answer), a refusal in open
// space, cancelling while placing a turret and while placing a teleporter's
// exit, and answers that arrive once the menu is gone.
//
// Bounds: the ship's arrival and each awaited change at most 5 s.
#include "LocalChatGame.h"

#include "client/ChatHelper.h"
#include "client/EngineerHelper.h"
#include "client/HelperManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/ScreenInfo.h"
#include "game/objects/ObjType.h"
#include "game/objects/ResourceItem.h"
#include "game/ship/EngineerDeployer.h"
#include "game/ship/Ship.h"
#include "media/VideoSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// The mouse this far right of or left of the canvas centre aims the ship that way.
constexpr S32 AimOffset = 200;

class EngineerHelpers : public LocalChatGame
{
  protected:
    // Both teams spawn 75 units left of a wall's face, with open space on their left.
    std::string levelText() const override
    {
        return "LevelFormat 2\nGameType 10 8\nLevelName Workshop\nSpecials Engineer\n"
               "Team Blue 0 0 1\nTeam Red 1 0 0\n"
               "BarrierMaker 50 100 -600 100 600\nSpawn 0 0 0\nSpawn 1 0 -400\n";
    }

    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
        settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", YesNo::Yes);
    }

    HelperManager &helpers() { return game->getGameUserInterface()->getHelperManager(); }
    EngineerHelper &engineer() { return *static_cast<EngineerHelper *>(helpers().getHelper(EngineerHelperType)); }
    InputCode key(S32 binding) const { return settings->getInputCodeManager().getBinding(binding); }
    bool press(InputCode code) { return game->getGameUserInterface()->onKeyDown(code); }

    // The host's ship with the Engineer in the slot and a resource item, as its client sees it.
    Ship *makeEngineer(S32 slot = 0)
    {
        if (!pumpAll(ConnectLimitMs, [&] { return game->getLocalPlayerShip() != nullptr; })) return nullptr;
        Ship *serverShip = server->findClientInfo(StringTableEntry("Host"))->getShip();
        serverShip->setLoadout(LoadoutTracker(slot == 0 ? "Engineer, Shield, Phaser, Bouncer, Triple"
                                                        : "Shield, Engineer, Phaser, Bouncer, Triple"),
                               true);
        giveResource();
        Ship *ship = game->getLocalPlayerShip();
        const bool ready = pumpAll(ConnectLimitMs, [&] {
            return ship->getLoadout().getModule(slot) == ModuleEngineer && checkEngineerResources(ship).empty();
        });
        return ready ? ship : nullptr;
    }

    void giveResource()
    {
        Ship *serverShip = server->findClientInfo(StringTableEntry("Host"))->getShip();
        auto *resource = new ResourceItem();
        resource->addToGame(server.get(), server->getGameObjDatabase());
        resource->mountToShip(serverShip);
    }

    // The mouse right (+1) or left (-1) of the centre; true once the ship faces
    // that way in the client's prediction and on the server, which judges
    // the requests by its own.
    bool aim(S32 side)
    {
        ScreenInfo &screen = VideoSystem::getScreenInfo();
        screen.setMousePos(screen.getGameCanvasWidth() / 2 + side * AimOffset, screen.getGameCanvasHeight() / 2,
                           DISPLAY_MODE_WINDOWED);
        game->getGameUserInterface()->onMouseMoved();
        const auto facing = [side](const Ship *ship) {
            return ship && std::cos(ship->getActualAngle()) * F32(side) > 0.999f;
        };
        return pumpAll(ConnectLimitMs, [&] {
            return facing(game->getLocalPlayerShip()) &&
                   facing(server->findClientInfo(StringTableEntry("Host"))->getShip());
        });
    }

    size_t clientObjects(U8 type)
    {
        Vector<DatabaseObject *> found;
        game->getGameObjDatabase()->findObjects(type, found);
        return size_t(found.size());
    }
};

TEST_F(EngineerHelpers, TheMenuTakesItsRowsAndTheEngineerKeyCloses)
{
    // Engineer in slot 1: only the second module's key is its key.
    ASSERT_NE(makeEngineer(1), nullptr);
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE2)));
    ASSERT_TRUE(helpers().isHelperActive(EngineerHelperType));
    EXPECT_TRUE(engineer().isMenuBeingDisplayed());
    EXPECT_FALSE(helpers().isChatAllowed());
    EXPECT_FALSE(helpers().processInputCode(KEY_4)); // the exit row is never offered
    EXPECT_FALSE(helpers().processInputCode(key(BINDING_ACTIVATEMODULE1)));
    EXPECT_TRUE(helpers().isHelperActive(EngineerHelperType));
    EXPECT_TRUE(helpers().processInputCode(key(BINDING_ACTIVATEMODULE2)));
    EXPECT_FALSE(helpers().isHelperActive());

    // A row picked: placing, with chat allowed; reopening starts at the menu again.
    for (InputCode row : {KEY_1, KEY_2, KEY_3})
    {
        ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE2)));
        EXPECT_TRUE(helpers().processInputCode(row));
        EXPECT_FALSE(engineer().isMenuBeingDisplayed());
        EXPECT_TRUE(helpers().isChatAllowed());
        EXPECT_EQ(engineer().getSelectedObject(), S32(row - KEY_1));
        // Placing, a key that is not the module's is not taken.
        EXPECT_FALSE(helpers().processInputCode(KEY_1));
        EXPECT_TRUE(helpers().processInputCode(KEY_ESCAPE));
        // Gone at once: nothing slides out of a placing helper.
        EXPECT_EQ(helpers().getClosingHelper(), nullptr);
    }
    EXPECT_TRUE(sent(0).empty());

    // The ship losing its Engineer module closes the menu.
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE2)));
    server->findClientInfo(StringTableEntry("Host"))
        ->getShip()
        ->setLoadout(LoadoutTracker("Shield, Turbo, Phaser, Bouncer, Triple"), true);
    EXPECT_TRUE(pumpAll(RequestLimitMs, [&] { return !helpers().isHelperActive(); }));
}

TEST_F(EngineerHelpers, ATurretAtAWallIsRequestedBuiltAndClosesTheMenu)
{
    ASSERT_NE(makeEngineer(), nullptr);
    ASSERT_TRUE(aim(1));
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    ASSERT_TRUE(helpers().processInputCode(KEY_1));
    EXPECT_EQ(clientObjects(TypeNumber::Turret), 0u);
    EXPECT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sEngineerDeployObject 0"});
    EXPECT_TRUE(pumpAll(RequestLimitMs, [&] { return clientObjects(TypeNumber::Turret) == 1; }));
    EXPECT_TRUE(pumpAll(RequestLimitMs, [&] { return !helpers().isHelperActive(); }));
}

TEST_F(EngineerHelpers, RefusalsAndCancellingWhilePlacing)
{
    ASSERT_NE(makeEngineer(), nullptr);
    ASSERT_TRUE(aim(-1));

    // A turret in open space: the deployer's reason, nothing sent, still placing.
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    ASSERT_TRUE(helpers().processInputCode(KEY_1));
    EXPECT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    EXPECT_EQ(lastMessage(), NoWallMessage);
    EXPECT_TRUE(helpers().isHelperActive(EngineerHelperType));
    // Cancelling a turret tells the server nothing.
    EXPECT_TRUE(press(KEY_ESCAPE));
    EXPECT_EQ(lastMessage(), "Engineered item not deployed");
    EXPECT_TRUE(sent(0).empty());

    // A teleporter's entrance in open space, then its exit is placed; cancelling that tells the server.
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    ASSERT_TRUE(helpers().processInputCode(KEY_3));
    EXPECT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sEngineerDeployObject 2"});
    ASSERT_TRUE(pumpAll(RequestLimitMs, [&] { return engineer().getSelectedObject() == EngineerTeleporterExit; }));
    EXPECT_TRUE(helpers().isHelperActive(EngineerHelperType));
    EXPECT_TRUE(press(KEY_ESCAPE));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(sent(1), std::vector<std::string>{"c2sEngineerInterrupted 3"});
}

// Closed after asking for an entrance, before the answer: the server builds
// the entrance, then hears that no exit comes and takes it down.
TEST_F(EngineerHelpers, ClosingBeforeTheEntrancesAnswerTellsTheServer)
{
    ASSERT_NE(makeEngineer(), nullptr);
    ASSERT_TRUE(aim(-1));
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    ASSERT_TRUE(helpers().processInputCode(KEY_3));
    EXPECT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    EXPECT_TRUE(press(KEY_ESCAPE));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(sent(2), (std::vector<std::string>{"c2sEngineerDeployObject 2", "c2sEngineerInterrupted 3"}));

    ClientInfo *host = server->findClientInfo(StringTableEntry("Host"));
    EXPECT_TRUE(pumpAll(RequestLimitMs,
                        [&] {
                            return !host->isEngineeringTeleporter() &&
                                   host->getShip()->getEngineeringTeleporter() == nullptr;
                        }));
    // The late answer opens nothing.
    settleAll(NoRequestMs);
    EXPECT_FALSE(helpers().isHelperActive());
}

TEST_F(EngineerHelpers, AnswersAfterTheMenuClosedChangeNothing)
{
    ASSERT_NE(makeEngineer(), nullptr);
    // Placing a turret with the chat line opened over it: the answer closes the
    // engineer's menu, not the chat line on top.
    ASSERT_TRUE(press(key(BINDING_ACTIVATEMODULE1)));
    ASSERT_TRUE(helpers().processInputCode(KEY_1));
    helpers().activateChatHelper(GlobalChatMode);
    game->gotEngineerResponse(EngineerTurret);
    EXPECT_TRUE(helpers().isHelperActive(ChatHelperType));
    EXPECT_EQ(helpers().getStack().size(), 1u);

    // With the menu gone, no answer touches the chat line, and none selects
    // an item in the closed menu.
    for (S32 kind : {0, 1, 2, 3, 4})
    {
        game->gotEngineerResponse(U32(kind));
        EXPECT_TRUE(helpers().isHelperActive(ChatHelperType)) << kind;
        EXPECT_EQ(helpers().getStack().size(), 1u) << kind;
    }
    // The entrance's answer did not turn the closed menu to placing the exit.
    EXPECT_EQ(engineer().getSelectedObject(), EngineerTurret);
    for (const std::string &request : sent(0))
        EXPECT_EQ(request.find("c2sEngineer"), std::string::npos) << request;
}

} // namespace
