// The ship designer of the play screen, opened by its key on a client game
// hosting its own server: which keys each stage takes, the five bytes of
// the loadout request, the Engineer row only where the level allows it,
// cancelling, and the help items around it; the loadout strip's labels and
// its transition.
#include "LocalChatGame.h"

#include "client/HelperManager.h"
#include "client/LoadoutHelper.h"
#include "client/LoadoutIndicator.h"
#include "config/GameSettings.h"
#include "game/gametypes/GameType.h"
#include "game/objects/LoadoutTracker.h"
#include "game/ship/Ship.h"
#include "tnl/tnlRPC.h"

#include <gtest/gtest.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class LoadoutHelpers : public LocalChatGame
{
  protected:
    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
    }

    HelperManager &helpers() { return game->getGameUserInterface()->getHelperManager(); }
    bool press(InputCode code) { return game->getGameUserInterface()->onKeyDown(code); }
    // The request as the server's end records it.
    std::string loadoutRequest(const char *design)
    {
        TNL::RefPtr<TNL::NetEvent> event = game->getConnectionToServerGame()->c2sRequestLoadout_newEvent(
            LoadoutTracker(std::string(design)).toU8Vector());
        return "c2sRequestLoadout" + dynamic_cast<TNL::RPCEvent *>(event.getPointer())->describeArguments();
    }
};

TEST_F(LoadoutHelpers, StagesTakeTheirKeysAndSendTheDesign)
{
    struct Case
    {
        bool engineer;
        std::vector<InputCode> keys;
        std::string taken;  // one Y or N per key
        const char *design; // nullptr: nothing is sent
    } cases[] = {
        {false, {KEY_1, KEY_2, KEY_1, KEY_2, KEY_3}, "YYYYY", "Turbo,Shield,Phaser,Bouncer,Triple"},
        // The same row twice in a stage counts once.
        {false,
         {KEY_1, KEY_1, KEY_2, KEY_3, KEY_3, KEY_4, KEY_5},
         "YYYYYYY",
         "Turbo,Shield,Triple,Burst,Mine"},
        // Engineer hidden: 7 is not taken, in either stage.
        {false,
         {KEY_7, KEY_6, KEY_5, KEY_7, KEY_6, KEY_5, KEY_4},
         "NYYNYYY",
         "Armor,Cloak,Seeker,Mine,Burst"},
        {true, {KEY_7, KEY_3, KEY_4, KEY_7, KEY_1, KEY_2}, "YYYNYY", "Engineer,Repair,Burst,Phaser,Bouncer"},
        // A module's key after both modules picks a weapon of that row.
        {false, {KEY_4, KEY_3, KEY_4, KEY_3}, "YYYY", nullptr},
        {false, {KEY_W, KEY_1}, "NY", nullptr},
    };
    settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", YesNo::No);
    for (const Case &c : cases)
    {
        // As the level information tells the play screen.
        game->getGameUserInterface()->onLevelStarting(c.engineer);
        ASSERT_TRUE(press(KEY_Z));
        ASSERT_TRUE(helpers().isHelperActive(LoadoutHelperType));
        std::string taken;
        for (InputCode key : c.keys)
            taken += helpers().processInputCode(key) ? 'Y' : 'N';
        EXPECT_EQ(taken, c.taken) << c.design;
        EXPECT_EQ(helpers().isHelperActive(), c.design == nullptr) << c.design;
        if (c.design)
            EXPECT_EQ(sent(1), std::vector<std::string>{loadoutRequest(c.design)});
        else
            EXPECT_TRUE(sent(0).empty());
        helpers().reset();
    }
}

TEST_F(LoadoutHelpers, CancellingSendsNothingAndAChangedDesignQueuesTheRespawnHint)
{
    settings->getIniSettings().settings.setVal<YesNo>("VerboseHelpMessages", YesNo::Yes);
    game->helpItems.clear();
    ASSERT_TRUE(press(KEY_Z));
    EXPECT_EQ(game->helpItems, std::vector<S32>{-S32(LoadoutMenuFoundHelpItem)});
    helpers().processInputCode(KEY_1);
    EXPECT_TRUE(press(KEY_ESCAPE));
    EXPECT_FALSE(helpers().isHelperActive());
    EXPECT_EQ(lastMessage(), "Modifications canceled -- ship design unchanged.");
    EXPECT_TRUE(sent(0).empty());

    // Reopened, it starts over with no picks.
    game->helpItems.clear();
    ASSERT_TRUE(press(KEY_Z));
    EXPECT_EQ(static_cast<LoadoutHelper *>(helpers().getCurrentHelper())->getSelectionCount(), 0);
    helpers().idle(1000); // fully out
    for (InputCode key : {KEY_2, KEY_3, KEY_6, KEY_5, KEY_4})
        helpers().processInputCode(key);
    EXPECT_EQ(sent(1).size(), 1u);
    helpers().idle(1000); // the slide out ends
    // No loadout zone on this level: the respawn hint.
    EXPECT_EQ(game->helpItems,
              (std::vector<S32>{-S32(LoadoutMenuFoundHelpItem), S32(LoadoutChangedRespawnHelpItem)}));
}

TEST_F(LoadoutHelpers, TheStripFollowsTheLocalShip)
{
    ASSERT_TRUE(pumpAll(RequestLimitMs, [&] { return game->getLocalPlayerShip() != nullptr; }));
    LoadoutIndicator &strip = game->getGameUserInterface()->getLoadoutIndicator();
    EXPECT_EQ(strip.getLoadout(), game->getLocalPlayerShip()->getLoadout());
    EXPECT_EQ(loadoutIndicatorLabels(strip.getLoadout()),
              (std::vector<std::string>{"phaser", "mine", "burst", "turbo", "shield"}));

    // A new design takes effect at the next spawn: the strip shows it then.
    ASSERT_TRUE(press(KEY_Z));
    for (InputCode key : {KEY_1, KEY_2, KEY_1, KEY_2, KEY_3})
        helpers().processInputCode(key);
    EXPECT_EQ(sent(1).size(), 1u);
    DamageInfo fatal;
    server->findClientInfo(StringTableEntry("Host"))->getShip()->onKilled(&fatal);
    const std::vector<std::string> design = {"phaser", "bouncer", "triple", "turbo", "shield"};
    EXPECT_TRUE(pumpAll(ConnectLimitMs, [&] { return loadoutIndicatorLabels(strip.getLoadout()) == design; }));
}

TEST(LoadoutStrip, LabelsAndTransitions)
{
    LoadoutIndicator strip;
    EXPECT_TRUE(loadoutIndicatorLabels(strip.getLoadout()).empty());
    EXPECT_EQ(strip.getWidth(), 0);

    const LoadoutTracker design(std::string("Turbo, Shield, Phaser, Bouncer, Triple"));
    EXPECT_EQ(loadoutIndicatorLabels(design),
              (std::vector<std::string>{"phaser", "bouncer", "triple", "turbo", "shield"}));

    strip.newLoadoutHasArrived(design);
    EXPECT_TRUE(strip.isActive());
    EXPECT_GT(strip.getWidth(), 0);
    strip.idle(LoadoutIndicatorTransitionMs - 1);
    EXPECT_TRUE(strip.isActive());
    strip.idle(1);
    EXPECT_FALSE(strip.isActive());

    // The same slots again start nothing, whatever the active flags say.
    LoadoutTracker same = design;
    same.setActiveWeaponIndex(2);
    strip.newLoadoutHasArrived(same);
    EXPECT_FALSE(strip.isActive());
    EXPECT_EQ(strip.getLoadout().getActiveWeaponIndex(), 0);
}

} // namespace
