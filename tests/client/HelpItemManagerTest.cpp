// The in-game help items: the table, the seen list in the settings, and the
// manager's queues and timings on a fake clock (its idle deltas), against a
// client game hosting its own 10-minute game; the client game's scan of the
// objects near its ship; robots holding back the suggestion to add some.
//
// Bounds: each join at most 20 s; each awaited change at most 20 s.
#include "LocalChatGame.h"

#include "tests/server/ProbeRobots.h"

#include "client/ChatCommands.h"
#include "client/GameUserInterface.h"
#include "client/HelpItemManager.h"
#include "config/IniSettings.h"
#include "config/InputCodeManager.h"
#include "game/gametypes/GameType.h"
#include "game/objects/ObjType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::UI;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 WaitMs = 20000;
constexpr U32 FrameMs = 50;
const char *const SeenList = "HelpItemsAlreadySeenList";

std::string seenListOf(GameSettings &settings)
{
    return settings.getIniSettings().settings.getStrVal(SeenList);
}

void setSeenList(GameSettings &settings, const std::string &text)
{
    settings.getIniSettings().settings.setVal<std::string>(SeenList, text);
}

// Every item seen but those given.
std::string allSeenBut(const std::vector<U32> &unseen)
{
    std::string text(HelpItemCount, 'Y');
    for (U32 item : unseen)
        text[item] = 'N';
    return text;
}

TEST(HelpItemTable, RowsHoldTheirTextsTiesAndPriorities)
{
    EXPECT_STREQ(HelpItemTable[0].lines[0], "Wecome to Vantrel.  I'll help you get");
    EXPECT_EQ(helpItemLineCount(0), 3u);
    EXPECT_EQ(helpItemLineCount(19), 4u);
    EXPECT_STREQ(HelpItemTable[19].lines[3], "they are just bouncy objects.");
    EXPECT_EQ(helpItemLineCount(50), 3u);
    EXPECT_STREQ(HelpItemTable[53].lines[0], "Another player grabbed the flag (carrot)!  KILL THEM!");
    EXPECT_EQ(helpItemLineCount(HelpItemCount), 0u);

    EXPECT_EQ(HelpItemManager::getAssociatedObjectType(22), TypeNumber::Turret);
    EXPECT_EQ(HelpItemManager::getAssociatedObjectType(34), TypeNumber::SpyBug);
    // The loadout-zone hint names the zone but is about no object near the ship.
    EXPECT_EQ(HelpItemManager::getAssociatedObjectType(35), HelpItemNoObject);
    EXPECT_EQ(HelpItemManager::getAssociatedObjectType(0), HelpItemNoObject);
    EXPECT_EQ(HelpItemManager::getAssociatedObjectType(HelpItemCount), HelpItemNoObject);

    S32 counts[6] = {};
    for (const HelpItemRow &row : HelpItemTable)
    {
        ASSERT_GE(row.priority, 0);
        ASSERT_LE(row.priority, 5);
        counts[row.priority]++;
        EXPECT_FALSE(row.highlight);
    }
    EXPECT_EQ(counts[HelpGameTypeIntro], 11); // items 41 to 51
    EXPECT_EQ(counts[HelpAlways], 4);         // 0, 35, 36, 37
}

struct FilterCase
{
    S32 filter;
    S32 objectTeam;
    bool accepted;
};

TEST(HelpItemTable, TeamFiltersAgainstShipTeamZero)
{
    const FilterCase cases[] = {
        {HelpAnyTeam, -2, true},           {HelpFriendly, 0, true},           {HelpFriendly, -1, false},
        {HelpFriendlyOrNeutral, -1, true}, {HelpFriendlyOrNeutral, 1, false}, {HelpEnemy, 1, true},
        {HelpEnemy, -2, false},            {HelpEnemy, -1, false},            {HelpHostile, -2, true},
        {HelpHostile, 1, false},           {HelpEnemyOrHostile, -2, true},    {HelpEnemyOrHostile, -1, false},
        {HelpEnemyHostileOrNeutral, -1, true}, {HelpEnemyHostileOrNeutral, 0, false}, {HelpNeutral, -1, true},
        {HelpNeutral, 0, false},           {8, 0, false},
    };
    for (const FilterCase &c : cases)
        EXPECT_EQ(helpTeamFilterAccepts(c.filter, c.objectTeam, 0), c.accepted) << c.filter << " " << c.objectTeam;
}

struct SeenCase
{
    std::string stored;
    std::vector<U32> seen;
};

// Missing, lower-case and other characters read as not seen; past the 54th
// nothing is read. The praise for a new loadout follows its hint.
TEST(HelpSeenList, ReadsYAsSeenAndAnythingElseAsNot)
{
    const SeenCase cases[] = {
        {"YYN", {0, 1}},
        {"", {}},
        {"yXY?N", {2}},
        {std::string(60, 'Y'), {}}, // filled in below: every item
        {std::string(35, 'N') + "YN", {35, 37}},
        {std::string(37, 'N') + "Y", {}},
    };
    for (const SeenCase &c : cases)
    {
        GameSettings settings;
        setSeenList(settings, c.stored);
        HelpItemManager help(&settings);
        std::vector<U32> expected = c.seen;
        if (c.stored.size() == 60)
            for (U32 item = 0; item < HelpItemCount; item++)
                expected.push_back(item);
        std::vector<U32> seen;
        for (U32 item = 0; item < HelpItemCount; item++)
            if (help.isSeen(item)) seen.push_back(item);
        EXPECT_EQ(seen, expected) << '"' << c.stored << '"';
    }
}

TEST(HelpSeenList, ResettingWritesFiftyFourUnseenFlags)
{
    GameSettings settings;
    setSeenList(settings, std::string(60, 'Y'));
    HelpItemManager help(&settings);
    help.resetInGameHelpMessages();
    EXPECT_EQ(seenListOf(settings), std::string(HelpItemCount, 'N'));
    EXPECT_FALSE(help.isSeen(0));
}

// A fresh manager on the hosted game's settings, driven by its own clock.
class HelpItemsOnAFakeClock : public LocalChatGame
{
  protected:
    void SetUp() override
    {
        LocalChatGame::SetUp();
        hostAndJoin();
    }

    void advance(HelpItemManager &help, U32 ms)
    {
        for (U32 done = 0; done < ms; done += FrameMs)
            help.idle(std::min(FrameMs, ms - done), *game);
    }

    // Past the start delay, with nothing seen but the welcome.
    HelpItemManager &ready(const std::string &seen = "Y")
    {
        setSeenList(*settings, seen);
        manager = std::make_unique<HelpItemManager>(settings.get());
        advance(*manager, HelpStartDelayMs);
        return *manager;
    }

    std::unique_ptr<HelpItemManager> manager;
};

TEST_F(HelpItemsOnAFakeClock, NothingShowsForFourSecondsAfterAResetButTheWelcome)
{
    setSeenList(*settings, "");
    HelpItemManager help(settings.get());
    help.addInlineHelpItem(WelcomeHelpItem);
    help.addInlineHelpItem(KeyboardMoveHelpItem);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{WelcomeHelpItem});
    EXPECT_EQ(seenListOf(*settings).substr(0, 3), "YNN");

    advance(help, HelpStartDelayMs - FrameMs);
    help.addInlineHelpItemForObject(TypeNumber::RepairItem, NeutralTeamIndex, 0);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{WelcomeHelpItem});
    advance(help, FrameMs);

    // The welcome's 7 s start only now; then it fades over 3 x 120 + 75 ms.
    advance(help, HelpItemShownMs - FrameMs);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{WelcomeHelpItem});
    advance(help, FrameMs);
    advance(help, 3 * HelpFadeMsPerLine + HelpFadeExtraMs - 10);
    EXPECT_EQ(help.getDisplayedItems().size(), 1u);
    advance(help, 10);
    EXPECT_TRUE(help.getDisplayedItems().empty());

    // The queue's first item waits out the welcome's quiet period.
    advance(help, HelpQuietPeriodMs - HelpItemShownMs);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{KeyboardMoveHelpItem});
    EXPECT_TRUE(help.isSeen(KeyboardMoveHelpItem));
    EXPECT_EQ(seenListOf(*settings).substr(0, 3), "YYN");
}

struct TurretCase
{
    S32 turretTeam;
    U32 item;
};

TEST_F(HelpItemsOnAFakeClock, FriendlyEnemyHostileAndNeutralTurretsBringTheirItems)
{
    const TurretCase cases[] = {{0, 22}, {1, 23}, {HostileTeamIndex, 23}, {NeutralTeamIndex, 24}};
    for (const TurretCase &c : cases)
    {
        HelpItemManager &help = ready();
        help.addInlineHelpItemForObject(TypeNumber::Turret, c.turretTeam, 0);
        EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{c.item}) << c.turretTeam;
        ASSERT_EQ(help.getHighlightList().size(), 1u);
        EXPECT_EQ(help.getHighlightList()[0].objectType, TypeNumber::Turret);
        EXPECT_EQ(help.getHighlightList()[0].teamFilter, HelpItemTable[c.item].teamFilter);
    }
    // While one object item shows, the next is dropped, not kept for later.
    HelpItemManager &help = ready();
    help.addInlineHelpItemForObject(TypeNumber::Turret, 0, 0);
    help.addInlineHelpItemForObject(TypeNumber::Asteroid, NeutralTeamIndex, 0);
    advance(help, HelpQuietPeriodMs);
    help.addInlineHelpItemForObject(TypeNumber::Turret, 0, 0);
    EXPECT_TRUE(help.getDisplayedItems().empty());
    EXPECT_FALSE(help.isSeen(31));
    EXPECT_TRUE(help.getHighlightList().empty());
}

TEST_F(HelpItemsOnAFakeClock, WithTheHelpOffNoRequestHasAnEffect)
{
    settings->setShowingInGameHelp(false);
    HelpItemManager &help = ready("");
    EXPECT_FALSE(help.isShowingInGameHelp());
    help.addInlineHelpItem(WelcomeHelpItem);
    help.addInlineHelpItem(KeyboardMoveHelpItem);
    help.addInlineHelpItemForObject(TypeNumber::Turret, 1, 0);
    advance(help, HelpQueuePauseMs);
    EXPECT_TRUE(help.getDisplayedItems().empty());
    EXPECT_FALSE(help.isQueued(KeyboardMoveHelpItem));
    EXPECT_EQ(seenListOf(*settings), "");

    // Switching it off on the way drops the marks and stops the clock.
    help.setShowingInGameHelp(true);
    advance(help, HelpStartDelayMs);
    help.addInlineHelpItemForObject(TypeNumber::Turret, 1, 0);
    EXPECT_EQ(help.getHighlightList().size(), 1u);
    help.setShowingInGameHelp(false);
    EXPECT_TRUE(help.getHighlightList().empty());
    advance(help, HelpQuietPeriodMs);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{23});
    EXPECT_EQ(help.getObjectiveArrowHighlightAlpha(), 0);
}

TEST_F(HelpItemsOnAFakeClock, AGameTypeItemAskedForWhileTutorialsWaitIsDropped)
{
    HelpItemManager &help = ready();
    help.addInlineHelpItem(KeyboardMoveHelpItem);
    help.addInlineHelpItem(HelpItemSoloGameStart);
    EXPECT_FALSE(help.isQueued(HelpItemSoloGameStart));

    // With no tutorial waiting it queues, and a newer game's item replaces it.
    HelpItemManager &fresh = ready();
    fresh.addInlineHelpItem(HelpItemSoloGameStart);
    fresh.addInlineHelpItem(HelpItemTeamGameStart);
    EXPECT_FALSE(fresh.isQueued(HelpItemSoloGameStart));
    EXPECT_TRUE(fresh.isQueued(HelpItemTeamGameStart));
    advance(fresh, FrameMs);
    EXPECT_EQ(fresh.getDisplayedItems(), std::vector<U32>{HelpItemTeamGameStart});
}

TEST_F(HelpItemsOnAFakeClock, ConditionsMetTakeAnItemOffItsQueue)
{
    HelpItemManager &help = ready();
    help.addInlineHelpItem(KeyboardMoveHelpItem);
    help.addInlineHelpItem(5);
    help.removeInlineHelpItem(KeyboardMoveHelpItem, false, 1);
    EXPECT_TRUE(help.isQueued(KeyboardMoveHelpItem));
    help.removeInlineHelpItem(KeyboardMoveHelpItem, false, 254);
    EXPECT_FALSE(help.isQueued(KeyboardMoveHelpItem));
    EXPECT_FALSE(help.isSeen(KeyboardMoveHelpItem));

    // Marked seen, it is not saved until the next item shows.
    help.removeInlineHelpItem(5, true);
    EXPECT_TRUE(help.isSeen(5));
    EXPECT_EQ(seenListOf(*settings), "Y");
    help.addInlineHelpItem(HelpItemCount); // past the table: ignored
    help.addInlineHelpItem(37);
    EXPECT_EQ(seenListOf(*settings).substr(0, 6), "YNNNNY");
}

TEST_F(HelpItemsOnAFakeClock, NoQueuedItemWithTwentySecondsOrLessLeft)
{
    HelpItemManager &help = ready();
    help.addInlineHelpItem(KeyboardMoveHelpItem);
    game->getGameType<GameType>()->setTimeRemaining(20999, false);
    advance(help, HelpQueuePauseMs);
    EXPECT_TRUE(help.getDisplayedItems().empty());
    EXPECT_TRUE(help.isQueued(KeyboardMoveHelpItem));

    // A game without a time limit never runs short.
    game->getGameType<GameType>()->setTimeRemaining(0, true);
    advance(help, FrameMs);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{KeyboardMoveHelpItem});
    EXPECT_FALSE(help.isQueued(KeyboardMoveHelpItem));
    EXPECT_TRUE(help.isSeen(KeyboardMoveHelpItem));
}

// ---- the play screen and the client game ----

// The play screen's own manager, its clock run by the screen's idle steps.
class PlayScreenHelp : public LocalChatGame
{
  protected:
    UI::HelpItemManager &help() { return game->getGameUserInterface()->getHelpItemManager(); }

    // Past the level-information panel and the start delay.
    void passStart()
    {
        GameUserInterface *play = game->getGameUserInterface();
        for (U32 ms = 0; ms < LevelInfoDisplayMs + 2 * HelpStartDelayMs; ms += FrameMs)
            play->idle(FrameMs);
    }
};

TEST_F(PlayScreenHelp, WithAFreshIniTheWelcomeShowsAndTheTutorialWaits)
{
    hostAndJoin();
    EXPECT_EQ(help().getDisplayedItems(), std::vector<U32>{WelcomeHelpItem});
    EXPECT_EQ(seenListOf(*settings), "Y" + std::string(HelpItemCount - 1, 'N'));
    for (U32 item : {1u, 3u, 4u, 6u, 5u, 16u, 12u})
        EXPECT_TRUE(help().isQueued(item)) << item;
    EXPECT_FALSE(help().isQueued(JoystickMoveHelpItem));
    // The game type's introduction came while the tutorial waited.
    EXPECT_FALSE(help().isQueued(HelpItemTeamGameStart));
    EXPECT_FALSE(help().isSeen(HelpItemTeamGameStart));

    // /addbots takes the suggestion to add robots off the queue.
    game->getLocalClientInfo()->setRole(RoleOwner);
    std::string shown;
    run("/addbots 1", 1, shown);
    EXPECT_TRUE(help().isSeen(AddBotsHelpItem));
    EXPECT_FALSE(help().isQueued(AddBotsHelpItem));
}

TEST_F(PlayScreenHelp, PlayKeysMarkTheItemsThatTeachThem)
{
    hostAndJoin();
    GameUserInterface *play = game->getGameUserInterface();
    const auto code = [&](S32 binding) { return UserInterface::getInputCode(settings.get(), binding); };

    // Moving meets one condition of the movement item, firing the rest.
    InputCodeManager::setState(code(BINDING_SHIPRIGHT), true);
    play->getCurrentMove();
    InputCodeManager::setState(code(BINDING_SHIPRIGHT), false);
    EXPECT_TRUE(help().isSeen(KeyboardMoveHelpItem));
    EXPECT_TRUE(help().isQueued(KeyboardMoveHelpItem));
    play->onKeyDown(code(BINDING_FIRE));
    play->onKeyUp(code(BINDING_FIRE));
    EXPECT_FALSE(help().isQueued(KeyboardMoveHelpItem));

    play->onKeyDown(code(BINDING_SHOWSCOREBOARD));
    play->onKeyUp(code(BINDING_SHOWSCOREBOARD));
    EXPECT_TRUE(help().isSeen(ScoreboardHelpItem));
    EXPECT_FALSE(help().isQueued(ScoreboardHelpItem));
    play->onKeyDown(code(BINDING_HELP));
    EXPECT_TRUE(help().isSeen(HelpKeyHelpItem));
    EXPECT_FALSE(help().isQueued(HelpKeyHelpItem));
}

// The server echoes the player's own chat lines: only another player's line
// brings the item that says someone is chatting.
TEST_F(PlayScreenHelp, OnlyAnotherPlayersChatLineBringsTheChatItem)
{
    hostAndJoin();
    // The tutorial taken off its queue and the quiet time over: nothing
    // holds an item back.
    for (U32 item = 0; item < HelpItemCount; item++)
        if (help().isQueued(item)) help().removeInlineHelpItem(item, true);
    passStart();
    for (U32 ms = 0; ms < HelpQuietPeriodMs; ms += FrameMs)
        game->getGameUserInterface()->idle(FrameMs);
    const auto chatItemAsked = [&]
    {
        const std::vector<U32> shown = help().getDisplayedItems();
        return help().isQueued(ChatHelpItem) ||
               std::find(shown.begin(), shown.end(), ChatHelpItem) != shown.end();
    };
    game->displayChat(game->getLocalClientInfo()->getName(), "my own line", true);
    EXPECT_FALSE(chatItemAsked());
    game->displayChat(StringTableEntry("Someone"), "a line to answer", true);
    EXPECT_TRUE(chatItemAsked());
}

struct NearbyCase
{
    const char *turretTeam;
    U32 item;
};

class NearbyTurret : public PlayScreenHelp, public ::testing::WithParamInterface<NearbyCase>
{
  protected:
    // The ship of team 0 spawns 125 units from a turret on a wall.
    std::string levelText() const override
    {
        return std::string("LevelFormat 2\nGameType 10 8\nLevelName Turret\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                           "Spawn 0 0 0\nBarrierMaker 50 150 -100 150 100\nTurret ") +
               GetParam().turretTeam + " 125 0\n";
    }
};

TEST_P(NearbyTurret, TheClientGamesScanBringsTheTurretsItem)
{
    setSeenList(*settings, allSeenBut({22, 23, 24}));
    hostAndJoin();
    ASSERT_TRUE(pumpAll(WaitMs, [&] { return game->getLocalPlayerShip() != nullptr; }));
    settleAll(QuietMs);
    EXPECT_TRUE(help().getDisplayedItems().empty());
    passStart();
    ASSERT_TRUE(pumpAll(WaitMs, [&] { return !help().getDisplayedItems().empty(); }));
    EXPECT_EQ(help().getDisplayedItems(), std::vector<U32>{GetParam().item});
}

INSTANTIATE_TEST_SUITE_P(HelpItems, NearbyTurret,
                         ::testing::Values(NearbyCase{"0", 22}, NearbyCase{"1", 23}, NearbyCase{"-1", 24}));

// A client game with a robot of the server in its game.
class RobotsAndHelp : public PlayScreenHelp
{
  protected:
    void SetUp() override
    {
        PlayScreenHelp::SetUp();
        ASSERT_TRUE(startProbeRobots(path(""), VANTREL_TEST_SCRIPTS_DIR));
    }

    void TearDown() override
    {
        PlayScreenHelp::TearDown();
        stopProbeRobots();
    }
};

TEST_F(RobotsAndHelp, TheRobotSuggestionWaitsWhileRobotsPlay)
{
    setSeenList(*settings, "Y");
    hostAndJoin();
    game->getLocalClientInfo()->setRole(RoleOwner);
    dispatchChatCommand(*game, "/addbots 1 probe.bot");
    ASSERT_TRUE(pumpAll(WaitMs, [&] { return game->getBotCount() == 1; }));

    // Queued again as a hint of its own, behind nothing.
    setSeenList(*settings, allSeenBut({AddBotsHelpItem}));
    HelpItemManager help(settings.get());
    help.addInlineHelpItem(AddBotsHelpItem);
    for (U32 ms = 0; ms < HelpStartDelayMs + HelpQueuePauseMs; ms += FrameMs)
        help.idle(FrameMs, *game);
    EXPECT_TRUE(help.isQueued(AddBotsHelpItem));
    EXPECT_TRUE(help.getDisplayedItems().empty());

    dispatchChatCommand(*game, "/kickbots");
    ASSERT_TRUE(pumpAll(WaitMs, [&] { return game->getBotCount() == 0; }));
    for (U32 ms = 0; ms < HelpQueuePauseMs && help.getDisplayedItems().empty(); ms += FrameMs)
        help.idle(FrameMs, *game);
    EXPECT_EQ(help.getDisplayedItems(), std::vector<U32>{AddBotsHelpItem});
}

} // namespace
