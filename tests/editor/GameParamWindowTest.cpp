// The editor's game-parameter screen in the client's window under Xvfb:
// its items, the game-type toggle replacing the level's game type while
// typed values stay, the file name, and the change test on leaving.
#include "EditorScreenFixture.h"

#include "editor/GameParamUserInterface.h"
#include "game/gametypes/GameType.h"

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Each test starts with the fixture level open and the parameter screen active, so Esc goes back
// to the editor and runs what the screen does on leaving.
class GameParamScreen : public EditorScreen
{
  protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // tested here before the screens are used.
        if (HasFatalFailure()) return;
        openFixture();
        if (HasFatalFailure()) return;
        // Taken before the screen opens, as the value that leaving without a change has to
        // preserve.
        savedIndex = model().getSavedUndoIndex();
        manager().activate<GameParamUserInterface>();
        ASSERT_EQ(manager().getCurrentScreen(), params());
    }

    GameParamUserInterface *params() { return manager().getScreen<GameParamUserInterface>(); }
    // Fetched anew on each call, because switching the game type replaces the object. A pointer
    // kept across a switch could dangle.
    GameType *gameType() { return dynamic_cast<GameType *>(game->getGameType<GameTypeFace>()); }

    // The item with the label, or null.
    MenuItem *item(const std::string &label)
    {
        for (S32 i = 0; i < params()->getMenuItemCount(); i++)
            if (params()->getMenuItem(i)->getLabel() == label) return params()->getMenuItem(i);
        return nullptr;
    }

    // Selecting by label is needed because the rows change with the game type. An unknown label
    // leaves the selection alone, and the keys typed next would then go to another item.
    void select(const std::string &label)
    {
        for (S32 i = 0; i < params()->getMenuItemCount(); i++)
            if (params()->getMenuItem(i)->getLabel() == label) params()->setSelectedIndex(i);
    }

    S32 savedIndex = 0;
};

TEST_F(GameParamScreen, ShowsTheGameTypeTheFileNameAndTheBaseParameters)
{
    // An ASSERT, since the checks below read rows up to index 11 and a shorter menu has no such
    // row.
    ASSERT_EQ(params()->getMenuItemCount(), 12);
    EXPECT_EQ(params()->getMenuTitle(), "Game Parameters Menu");
    EXPECT_EQ(params()->getMenuItem(0)->getLabel(), "Game Type:");
    EXPECT_EQ(params()->getMenuItem(0)->getValue(), "Vanmatch");
    EXPECT_EQ(params()->getMenuItem(1)->getValue(), "fixture");
    EXPECT_EQ(params()->getMenuItem(2)->getValue(), "Fixture");
    EXPECT_EQ(params()->getMenuItem(11)->getLabel(), "Allow Robots:");
    const auto &names = GameParamUserInterface::getGameTypeNames();
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "Capture the Flag");
    EXPECT_EQ(names.back(), "Zone Control");
}

TEST_F(GameParamScreen, LeavingUnchangedMarksNothing)
{
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_FALSE(model().getNeedsSave());
    EXPECT_EQ(model().getSavedUndoIndex(), savedIndex);
    EXPECT_EQ(editor()->getLevelFileName(), "fixture.level");
}

TEST_F(GameParamScreen, SwitchingToSoccerAndBackKeepsATypedLevelName)
{
    // Typed text is appended, so "Fixture" becomes "FixtureX". On the game-type row a letter picks
    // a type instead: s for Soccer, v for Vanmatch.
    select("Level Name:");
    type("X");
    select("Game Type:");
    type("s");
    ASSERT_NE(gameType(), nullptr);
    EXPECT_EQ(gameType()->getGameTypeName(), "Soccer");
    EXPECT_EQ(item("Level Name:")->getValue(), "FixtureX");
    select("Game Type:");
    type("v");
    EXPECT_EQ(gameType()->getGameTypeName(), "Vanmatch");
    EXPECT_EQ(item("Level Name:")->getValue(), "FixtureX");

    tapKey(SDLK_ESCAPE);
    EXPECT_STREQ(gameType()->getLevelName().getString(), "FixtureX");
    EXPECT_TRUE(model().getNeedsSave());
    // The type is Vanmatch again, so the typed name is the difference left. An index of -1 matches
    // no undo position, unlike the unchanged case, which keeps the old index.
    EXPECT_EQ(model().getSavedUndoIndex(), -1);
    // The new game type's own keys come with it.
    manager().activate<GameParamUserInterface>();
    select("Game Type:");
    type("h"); // Hold the Flag
    EXPECT_NE(item("Point Earn Rate:"), nullptr);
    EXPECT_EQ(item("Score to Win:")->getIntValue(), gameType()->getWinningScore());
}

TEST_F(GameParamScreen, TheFileNameGetsItsExtensionAndAnEmptyOneClearsIt)
{
    select("Filename:");
    type("2");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(editor()->getLevelFileName(), "fixture2.level");
    EXPECT_FALSE(model().getNeedsSave()); // the header did not change

    manager().activate<GameParamUserInterface>();
    EXPECT_EQ(item("Filename:")->getValue(), "fixture2");
    // Set directly, without keys. The name "fixture2" was shown without its extension, and leaving
    // with an empty text gives the unnamed file, not a bare ".level".
    item("Filename:")->setValue("");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(editor()->getLevelFileName(), EditorModel::UnnamedFile);
}

// Every game type in turn under flags, goals, a ball, a Nexus and a core,
// drawn after each switch: the objects never reach a deleted game type.
TEST_F(GameParamScreen, SwitchingUnderLiveObjectsOfEveryKindIsSafe)
{
    tapKey(SDLK_ESCAPE);
    manager().returnToPreviousScreen(); // the main menu
    // Both teams own objects here, and the header's "10 5" has to come through all the switches
    // into the saved text.
    openLevel("live", "CTFGameType 10 5\nGridSize 1\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                      "FlagItem 0 100 100\nGoalZone 1 0 0 50 0 50 50\nSoccerBallItem 300 300\n"
                      "NexusZone -50 -50 -10 -50 -10 -10\nCoreItem 1 40 -300 0\nSpawn 0 0 0\n");
    manager().activate<GameParamUserInterface>();
    for (const std::string &name : GameParamUserInterface::getGameTypeNames())
    {
        SCOPED_TRACE(name);
        // The index is the distance of the element's address from the start of the vector, so the
        // loop must bind by reference. The third name gives 2; a copy would give a meaningless
        // number.
        params()->changeGameType(S32(&name - GameParamUserInterface::getGameTypeNames().data()));
        ASSERT_NE(gameType(), nullptr);
        EXPECT_EQ(gameType()->getGameTypeName(), name);
        drawFrame();
    }
    tapKey(SDLK_ESCAPE);
    drawFrame();
    EXPECT_EQ(gameType()->getGameTypeName(), "Zone Control");
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_NE(model().getLevelText().find("ZoneControlGameType 10 5\n"), std::string::npos) << model().getLevelText();
}

} // namespace
