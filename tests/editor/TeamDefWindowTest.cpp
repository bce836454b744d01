// The editor's team screen in the client's own window under Xvfb, driven
// with pushed SDL keys: presets by Alt+digit and digit, colour steps and
// their limits, inserting and removing with their refusals, name editing
// with its restore and length limit, the listed colour numbers, and what
// leaving does to the level.
#include "EditorWindowFixture.h"
#include "support/TextDrawRecorder.h"

#include "core/FileUtils.h"
#include "editor/EditorTeam.h"
#include "editor/TeamDefUserInterface.h"

#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class TeamScreen : public EditorWindowFixture
{
  protected:
    void SetUp() override
    {
        EditorWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        manager().activate<TeamDefUserInterface>();
        ASSERT_EQ(manager().getCurrentScreen(), teams());
    }

    TeamDefUserInterface *teams() { return manager().getScreen<TeamDefUserInterface>(); }

    std::vector<std::string> teamNames()
    {
        std::vector<std::string> names;
        for (S32 i = 0; i < game->getTeamCount(); i++)
            names.push_back(game->getTeamName(i).getString());
        return names;
    }

    Color colorOf(S32 team) { return game->getTeam(team)->getColor(); }
    // The key tapped while the modifier key is held down.
    void tapHolding(SDL_Keycode modifier, Uint16 mod, SDL_Keycode key, S32 times = 1)
    {
        push(makeKey(SDL_KEYDOWN, modifier, mod));
        tapTimes(key, times, mod);
        push(makeKey(SDL_KEYUP, modifier, KMOD_NONE));
        pumpEvents();
    }
    void tapTimes(SDL_Keycode key, S32 times, Uint16 mod = KMOD_NONE)
    {
        for (S32 i = 0; i < times; i++)
            tapKey(key, mod);
    }
};

TEST_F(TeamScreen, AltDigitSetsThatManyPresetTeamsAndLeavingSavesThemInTheHeader)
{
    tapHolding(SDLK_LALT, KMOD_LALT, SDLK_5);
    EXPECT_EQ(teamNames(), (std::vector<std::string>{"Blue", "Red", "Yellow", "Green", "Pink"}));
    tapHolding(SDLK_LALT, KMOD_LALT, SDLK_3);
    EXPECT_EQ(teamNames(), (std::vector<std::string>{"Blue", "Red", "Yellow"}));

    tapKey(SDLK_ESCAPE);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_TRUE(model().getNeedsSave());
    ASSERT_TRUE(editor()->saveLevel(true, true));
    const std::string saved = readFile(levelDir + "/menu.level");
    EXPECT_NE(saved.find("Team Blue 0 0 1\nTeam Red 1 0 0\nTeam Yellow 1 1 0\n"), std::string::npos) << saved;
}

TEST_F(TeamScreen, LeavingWithTheSameTeamsLeavesTheLevelUnchanged)
{
    tapKey(SDLK_2); // Red on team 1...
    tapKey(SDLK_1); // ...and back to Blue
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_FALSE(model().getNeedsSave());
}

TEST_F(TeamScreen, DigitsPickPresetsAndColourKeysStepByHundredthsWithinZeroAndOne)
{
    tapKey(SDLK_8); // LightBlue (0.45, 0.875, 1)
    EXPECT_EQ(teamNames(), (std::vector<std::string>{"LightBlue"}));
    {
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find("Team 1: LightBlue  (45, 88, 100)"), nullptr);
        EXPECT_NE(recorder.find("Neutral Team (can't change)"), nullptr);
    }
    tapKey(SDLK_b);
    EXPECT_FLOAT_EQ(colorOf(0).b, 1);
    tapHolding(SDLK_LSHIFT, KMOD_LSHIFT, SDLK_b, 2);
    EXPECT_NEAR(colorOf(0).b, 0.98f, 1e-5f);

    game->getTeam(0)->setColor(0.9f, 0, 0);
    tapTimes(SDLK_r, 30);
    EXPECT_FLOAT_EQ(colorOf(0).r, 1);
    tapHolding(SDLK_LSHIFT, KMOD_LSHIFT, SDLK_g, 2);
    EXPECT_FLOAT_EQ(colorOf(0).g, 0);
    tapKey(SDLK_g);
    EXPECT_NEAR(colorOf(0).g, 0.01f, 1e-5f);
}

TEST_F(TeamScreen, InsertAndDeleteKeepOneToNineTeams)
{
    tapKey(SDLK_DELETE);
    EXPECT_EQ(game->getTeamCount(), 1);
    EXPECT_EQ(teams()->getMessage(), OneTeamLeftText);

    tapKey(SDLK_INSERT);
    tapKey(SDLK_EQUALS);
    EXPECT_EQ(teamNames(), (std::vector<std::string>{"Blue", "Red", "Yellow"}));
    tapTimes(SDLK_INSERT, 6);
    EXPECT_EQ(game->getTeamCount(), 9);
    EXPECT_EQ(teamNames().back(), "Ruby");
    tapKey(SDLK_INSERT);
    EXPECT_EQ(game->getTeamCount(), 9);
    EXPECT_EQ(teams()->getMessage(), TooManyTeamsText);

    // Removing the last team moves the selection up to the new last one.
    tapKey(SDLK_UP); // from the first to the last
    EXPECT_EQ(teams()->getSelectedIndex(), 8);
    tapKey(SDLK_MINUS);
    EXPECT_EQ(game->getTeamCount(), 8);
    EXPECT_EQ(teams()->getSelectedIndex(), 7);
    tapKey(SDLK_DOWN); // from the last to the first
    EXPECT_EQ(teams()->getSelectedIndex(), 0);
    tapKey(SDLK_DELETE);
    EXPECT_EQ(teamNames().front(), "Red");
    EXPECT_EQ(game->getTeam(0)->getTeamIndex(), 0);

    // The message fades with its timer.
    teams()->idle(TeamDefUserInterface::MessageMs);
    EXPECT_TRUE(teams()->getMessage().empty());
}

TEST_F(TeamScreen, NamesAreTypedInPlaceCutAt32AndEscRestoresTheOldName)
{
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(teams()->isEditing());
    for (S32 i = 0; i < 4; i++)
        tapKey(SDLK_BACKSPACE);
    type("Crimson Tide of the Northern Ring Worlds"); // 40 characters
    EXPECT_EQ(teamNames()[0], "Crimson Tide of the Northern Rin");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(teams()->isEditing());

    tapKey(SDLK_RETURN);
    type("zz");
    tapKey(SDLK_ESCAPE); // gives the old name back and stays
    EXPECT_EQ(manager().getCurrentScreen(), teams());
    EXPECT_FALSE(teams()->isEditing());
    EXPECT_EQ(teamNames()[0], "Crimson Tide of the Northern Rin");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_TRUE(model().getNeedsSave());
}

TEST_F(TeamScreen, TheMouseSelectsTheRowUnderIt)
{
    tapHolding(SDLK_LALT, KMOD_LALT, SDLK_4);
    const struct
    {
        S32 y;
        S32 selected;
    } cases[] = {{100, 0}, {167 + 31 * 2 + 5, 2}, {167 + 31 * 3 + 5, 3}, {590, 3}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.y);
        drawFrame();
        push(makeMouseMotion(400, c.y));
        pumpEvents();
        EXPECT_EQ(teams()->getSelectedIndex(), c.selected);
    }
}

} // namespace
