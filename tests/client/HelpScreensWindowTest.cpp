// The help pages and the key definition screen in the client's window under
// Xvfb, driven by pushed SDL events: every page against its golden image,
// the controls table in joystick mode with a virtual controller, the page
// wrap, the empty sixth cell of the last object page and the ways in; key
// capture with the reserved keys, duplicates in red, the two-column moves
// and the INI written on leaving.
#include "ClientWindowFixture.h"
#include "GoldenImage.h"
#include "TextDrawRecorder.h"

#include "client/ChatHelper.h"
#include "client/InstructionsUserInterface.h"
#include "client/KeyDefMenuUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/OptionsMenuUserInterface.h"
#include "config/GameSettings.h"
#include "media/Joystick.h"
#include "media/render/TeleporterRenderer.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Drives the client's screens the way a player would: a test opens a screen through the UI
// manager, pushes keys or mouse moves, then checks the screen's own state or the texts and pixels
// of one drawn frame. The two open helpers set up what a screen depends on before it is shown,
// such as the input mode, and go through the main menu so that Esc has a screen to return to.
// Frames are read through a text recorder that lives for one draw, and found texts point into the
// returned list, so a test keeps that list as long as it uses them.
class HelpScreensWindow : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        // Done after the base set-up and before any test activates the main menu, so that no
        // introductory animation is pending when the pushed keys arrive.
        MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(false);
    }

    UIManager &manager() { return *game->getUIManager(); }
    InstructionsUserInterface *help() { return manager().getScreen<InstructionsUserInterface>(); }
    KeyDefMenuUserInterface *keyDef() { return manager().getScreen<KeyDefMenuUserInterface>(); }
    template <class Screen> bool isCurrent() { return manager().getCurrentScreen() == manager().getScreen<Screen>(); }

    void openHelp()
    {
        // The main menu comes first because Esc on the help screen goes back to it, which several
        // tests check.
        manager().activate<MainMenuUserInterface>();
        help()->activatePage(0);
        // A clock that stands still keeps anything timed on the page the same in each run, as the
        // golden images require.
        help()->setRealClock([] { return 0u; });
        // The teleporter's swirl comes from the random generator; a fixed one repeats.
        TeleporterParticle particles[TeleporterParticleCount];
        // Values follow from the index alone. Particle 8 gets 2.96, 1 + 1 * 0.3 = 1.3, 0.8 and 1 +
        // 3 * 0.2 = 1.6; the last modulo keeps the palette index in range.
        for (S32 i = 0; i < TeleporterParticleCount; i++)
            particles[i] = {F32(i) * 0.37f, 1 + F32(i % 7) * 0.3f, F32(i % 11) * 0.1f, 1 + F32(i % 5) * 0.2f,
                            i % TeleporterPaletteSize};
        setTeleporterParticles(particles);
    }

    // The texts of one frame.
    std::vector<DrawnText> drawRecorded()
    {
        // Created before the draw so that it sees the whole frame. The list is copied out on
        // return and so outlives the recorder.
        TextDrawRecorder recorder;
        glClearColor(0, 0, 0, 1);
        // Pixels the screen leaves untouched must be black, for the golden images and for the
        // count of lit pixels in the empty cell.
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame();
        return recorder.drawn;
    }

    // Returns the first text that matches exactly, or null. The pointer leads into the given
    // vector, so with a temporary list it may only be compared within the same expression.
    static const DrawnText *findIn(const std::vector<DrawnText> &texts, const std::string &text)
    {
        for (const DrawnText &drawn : texts)
            if (drawn.text == text) return &drawn;
        return nullptr;
    }

    void openKeyDef(InputMode mode)
    {
        // The mode is set before the screen opens, since the title and the keys shown depend on
        // it.
        settings().getInputCodeManager().setInputMode(mode);
        manager().activate<MainMenuUserInterface>();
        manager().activate<InputOptionsMenuUserInterface>();
        tapKey(SDLK_k); // the DEFINE KEYS item
        ASSERT_TRUE(isCurrent<KeyDefMenuUserInterface>());
    }
};

TEST_F(HelpScreensWindow, EverySixteenPagesMatchItsGoldenImageAndTheLastWrapsToTheFirst)
{
    openHelp();
    for (S32 page = 0; page < InstructionPageCount; page++)
    {
        SCOPED_TRACE(page);
        // Stops the test at the first wrong page, because each later image would then be compared
        // with the wrong golden one.
        ASSERT_EQ(help()->getPage(), page);
        const std::vector<DrawnText> texts = drawRecorded();
        EXPECT_NE(findIn(texts, getInstructionPageTitle(page)), nullptr);
        // Pages count from 0 inside and from 1 on screen, so page 0 reads PAGE 1/16. The literal
        // 16 also pins the number of pages.
        EXPECT_NE(findIn(texts, "PAGE " + std::to_string(page + 1) + "/16"), nullptr);
        EXPECT_TRUE(matchesGolden(readWindow(), VANTREL_GOLDEN_DIR, "help_page_" + std::to_string(page)));
        // Even pages turn with Space and odd ones with Right, so both keys are covered. The last
        // page, 15, is odd, and Right takes it round to page 0.
        tapKey(page % 2 ? SDLK_RIGHT : SDLK_SPACE);
    }
    // From DEBUG COMMANDS on to CONTROLS, and back.
    EXPECT_EQ(help()->getPage(), 0);
    EXPECT_NE(findIn(drawRecorded(), "CONTROLS"), nullptr);
    // Left on page 0 wraps the other way, to the last page.
    tapKey(SDLK_LEFT);
    EXPECT_NE(findIn(drawRecorded(), "DEBUG COMMANDS"), nullptr);
    tapKey(SDLK_ESCAPE);
    EXPECT_TRUE(isCurrent<MainMenuUserInterface>());
}

TEST_F(HelpScreensWindow, TheLastObjectPageLeavesItsSixthCellEmpty)
{
    openHelp();
    // Down turns forward as well: seven presses lead from page 0 to page 7.
    for (S32 i = 0; i < 7; i++)
        tapKey(SDLK_DOWN);
    ASSERT_EQ(help()->getPage(), 7);
    const std::vector<DrawnText> texts = drawRecorded();
    for (const char *name : {"Test Item", "Resource Item", "Soccer Ball", "Core", "GoFast"})
        EXPECT_NE(findIn(texts, name), nullptr) << name;
    // Nothing drawn in the cell at the right of the third row (below the
    // description of the cell above it), above the footer rule.
    const Image image = readWindow();
    S32 lit = 0;
    // Scans 390 columns by 175 rows inside the cell's edges. A channel value up to 20 still counts
    // as black.
    for (S32 y = 390; y < 565; y++)
        for (S32 x = 405; x < 795; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[0] > 20 || p[1] > 20 || p[2] > 20) lit++;
        }
    EXPECT_EQ(lit, 0);
    // The pixel count cannot say what was drawn, so this names any text that starts inside the
    // cell.
    for (const DrawnText &text : texts)
        EXPECT_FALSE(text.x > 400 && text.y > 390 && text.y < 565) << text.text;
}

TEST_F(HelpScreensWindow, InJoystickModeTheControlsStartWithTheSticks)
{
    SDL_VirtualJoystickDesc desc = {};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.name = "Help Test Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    // The virtual pad is attached before the subsystem starts, so it is already there to be found.
    ASSERT_TRUE(Joystick::startJoystickSubsystem());
    // Must come before openHelp, because the controls table follows the mode in force when the
    // page is activated.
    settings().getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);

    openHelp();
    const std::vector<DrawnText> texts = drawRecorded();
    const DrawnText *move = findIn(texts, "Move Ship");
    const DrawnText *stick = findIn(texts, "Left Joystick");
    ASSERT_NE(move, nullptr);
    ASSERT_NE(stick, nullptr);
    // An equal height means that the action and its control stand in the same row.
    EXPECT_EQ(move->y, stick->y);
    // The first row under the headings.
    const DrawnText *action = findIn(texts, "Action");
    ASSERT_NE(action, nullptr);
    for (const DrawnText &text : texts)
    {
        // Left of 200 lies the action column, and below the heading its rows. None of them may
        // stand higher than Move Ship, which itself passes as equal.
        if (text.x < 200 && text.y > action->y)
        {
            EXPECT_GE(text.y, move->y) << text.text;
        }
    }
    // The search is exact and minds case, so the joystick row Aim Ship/Fire Weapon cannot be taken
    // for the mouse row.
    EXPECT_EQ(findIn(texts, "Aim ship"), nullptr);
    EXPECT_NE(findIn(texts, "Aim Ship/Fire Weapon"), nullptr);

    // Back in keyboard mode the next activation shows the mouse row again.
    tapKey(SDLK_ESCAPE);
    settings().getInputCodeManager().setInputMode(INPUT_MODE_KEYBOARD);
    help()->activatePage(0);
    EXPECT_NE(findIn(drawRecorded(), "Aim ship"), nullptr);
    // The game lets go of its joystick before the virtual device behind it is detached.
    Joystick::shutdownJoystick();
    SDL_JoystickDetachVirtual(device);
}

TEST_F(HelpScreensWindow, TheMenusAndTheChatHelperOpenTheirPages)
{
    manager().activate<MainMenuUserInterface>();
    tapKey(SDLK_i);
    ASSERT_TRUE(isCurrent<InstructionsUserInterface>());
    EXPECT_EQ(help()->getPage(), 0);
    // The Help binding turns pages without leaving.
    tapKey(SDLK_F1);
    EXPECT_EQ(help()->getPage(), 1);
    tapKey(SDLK_ESCAPE);
    ASSERT_TRUE(isCurrent<MainMenuUserInterface>());

    ChatHelper chat;
    // The chat helper goes straight to the page of chat commands instead of page 0.
    chat.activateHelp(&manager());
    EXPECT_TRUE(isCurrent<InstructionsUserInterface>());
    EXPECT_EQ(help()->getPage(), InstructionsCommandsPage);
    EXPECT_STREQ(getInstructionPageTitle(help()->getPage()), "ADVANCED COMMANDS");
}

TEST_F(HelpScreensWindow, PackedRowsPairUpAndTheCommandTableStopsAtAnEmptyText)
{
    // One row of each kind: a rule, a header whose text is in the second string, and an ordinary
    // action with its control.
    const ControlString list[] = {{"-", ""}, {"HEADER", "Group"}, {"Fire weapon", "[[Fire]]"}};
    UI::SymbolStringSet actions(InstructionsSetGap), controls(InstructionsSetGap);
    TextDrawRecorder recorder;
    AbstractInstructionsUserInterface::pack(actions, controls, list, 3, &settings());
    // Each row adds one item to both sets, even where it has no control, so that equal indices
    // stay side by side.
    ASSERT_EQ(actions.getItemCount(), 3);
    ASSERT_EQ(controls.getItemCount(), 3);
    // The rule and the blank beside it are one height, so the rows after stay paired.
    EXPECT_EQ(actions.renderLine(0, 15.0f, 100.0f, UI::AlignmentLeft), 18);
    EXPECT_EQ(controls.renderLine(0, 300.0f, 100.0f, UI::AlignmentLeft), 18);
    actions.renderLine(1, 15.0f, 130.0f, UI::AlignmentLeft);
    // The header's own text shows, red; its marker does not.
    const DrawnText *group = recorder.find("Group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->color, Color(1, 0, 0));
    EXPECT_EQ(recorder.find("HEADER"), nullptr);

    // A flat list of command and description pairs. The dash at index 2 is a rule and the table
    // goes on to /second; the empty command at index 6 ends it, so /late is never reached, nor the
    // null pair.
    const char *const pairs[] = {"/first", "shown", "-", "", "/second", "also shown", "", "", "/late", "hidden",
                                 nullptr, nullptr};
    AbstractInstructionsUserInterface::renderConsoleCommands(actions, pairs);
    EXPECT_NE(recorder.find("/second"), nullptr);
    EXPECT_EQ(recorder.find("/late"), nullptr);
    EXPECT_EQ(recorder.find("hidden"), nullptr);
}

TEST_F(HelpScreensWindow, ACapturedKeyIsBoundAndSavedOnLeaving)
{
    openKeyDef(INPUT_MODE_KEYBOARD);
    EXPECT_EQ(keyDef()->getMenuTitle(), "Define Keys: [Keyboard]");
    // Four steps down from item 0 select item 4. The check of its text guards the index used
    // below.
    for (S32 i = 0; i < 4; i++)
        tapKey(SDLK_DOWN);
    ASSERT_STREQ(keyDef()->getItems()[size_t(keyDef()->getSelectedIndex())].text, "Fire");
    tapKey(SDLK_RETURN);
    EXPECT_EQ(keyDef()->getChangingItem(), 4);
    EXPECT_NE(findIn(drawRecorded(), "Press Key or Button"), nullptr);

    // Esc while capturing keeps the old key; a second capture takes K.
    const InputCode oldFire = UserInterface::getInputCode(&settings(), BINDING_FIRE);
    // Esc has two meanings here: during a capture it only cancels, and otherwise it leaves the
    // screen. The current screen is checked for that reason.
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(keyDef()->getChangingItem(), -1);
    EXPECT_EQ(UserInterface::getInputCode(&settings(), BINDING_FIRE), oldFire);
    ASSERT_TRUE(isCurrent<KeyDefMenuUserInterface>());
    tapKey(SDLK_RETURN);
    tapKey(SDLK_k);
    // An index of -1 means that no capture is running.
    EXPECT_EQ(keyDef()->getChangingItem(), -1);
    EXPECT_EQ(UserInterface::getInputCode(&settings(), BINDING_FIRE), KEY_K);

    // With no capture running, Esc now leaves, and the INI holds the key by its name, K.
    tapKey(SDLK_ESCAPE);
    EXPECT_TRUE(isCurrent<InputOptionsMenuUserInterface>());
    EXPECT_EQ(mIni.getValue(KeyboardBindingsSection, "Fire"), "K");
}

TEST_F(HelpScreensWindow, ReservedKeysShowAFadingMessageAndTheCaptureGoesOn)
{
    openKeyDef(INPUT_MODE_KEYBOARD);
    tapKey(SDLK_RETURN);
    const InputCode oldUp = UserInterface::getInputCode(&settings(), BINDING_SHIPUP);
    // A reserved key is refused without ending the capture, so item 0 is still waiting for a key.
    tapKey(SDLK_F5);
    EXPECT_EQ(keyDef()->getChangingItem(), 0);
    EXPECT_EQ(keyDef()->getErrorMessage(), KeyDefReservedFKeysMessage);
    std::vector<DrawnText> texts = drawRecorded();
    const DrawnText *shown = findIn(texts, KeyDefReservedFKeysMessage);
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->alpha, 1);

    // The message is half faded after 5500 ms and gone after 6000 ms. The text is looked up again
    // after each draw, since the new list replaces the one the old pointer led into.
    manager().idle(5500);
    texts = drawRecorded();
    shown = findIn(texts, KeyDefReservedFKeysMessage);
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->alpha, 0.5f, 0.01f);
    manager().idle(500);
    EXPECT_EQ(findIn(drawRecorded(), KeyDefReservedFKeysMessage), nullptr);

    // Ctrl and the stick directions bind nothing either.
    keyDef()->onKeyDown(KEY_CTRL);
    EXPECT_EQ(keyDef()->getErrorMessage(), KeyDefReservedCtrlMessage);
    keyDef()->onKeyDown(STICK_1_LEFT);
    EXPECT_EQ(keyDef()->getChangingItem(), 0);
    EXPECT_EQ(UserInterface::getInputCode(&settings(), BINDING_SHIPUP), oldUp);
}

TEST_F(HelpScreensWindow, OneKeyOnFireAndDropFlagDrawsBothCapsRed)
{
    // Setting a binding does not take the key away from another one, so both hold J when the
    // screen opens.
    UserInterface::setInputCode(&settings(), BINDING_FIRE, KEY_J);
    UserInterface::setInputCode(&settings(), BINDING_DROPITEM, KEY_J);
    openKeyDef(INPUT_MODE_KEYBOARD);
    EXPECT_TRUE(keyDef()->isDuplicate(4));
    EXPECT_TRUE(keyDef()->isDuplicate(7));
    EXPECT_FALSE(keyDef()->isDuplicate(0));
    S32 redCaps = 0;
    for (const DrawnText &text : drawRecorded())
        if (text.text == "J")
        {
            EXPECT_EQ(text.color, Color(1, 0, 0));
            redCaps++;
        }
    // The count keeps the loop from passing when no J is drawn, and shows that no third item has
    // the key.
    EXPECT_EQ(redCaps, 2);
}

TEST_F(HelpScreensWindow, TheColumnsAreCrossedByLeftRightAndTheMouse)
{
    openKeyDef(INPUT_MODE_JOYSTICK);
    EXPECT_EQ(keyDef()->getMenuTitle(), "Define Keys: [Joystick]");
    ASSERT_EQ(keyDef()->getItems().size(), 18u);
    // Items 0 to 9 fill the left column and 10 to 17 the right, which is two rows shorter.
    EXPECT_EQ(KeyDefMenuUserInterface::getFirstItemInCol2(), 10);
    for (S32 i = 0; i < 9; i++)
        tapKey(SDLK_DOWN);
    ASSERT_EQ(keyDef()->getSelectedIndex(), 9);
    // Item 9 has no partner on the right: 9 + 10 = 19 lies beyond the last index 17, and the
    // selection goes to 0. From there Right and Left move between 0 and 10, and Up wraps to 17.
    tapKey(SDLK_RIGHT);
    EXPECT_EQ(keyDef()->getSelectedIndex(), 0);
    tapKey(SDLK_RIGHT);
    EXPECT_EQ(keyDef()->getSelectedIndex(), 10);
    tapKey(SDLK_LEFT);
    EXPECT_EQ(keyDef()->getSelectedIndex(), 0);
    tapKey(SDLK_UP);
    EXPECT_EQ(keyDef()->getSelectedIndex(), 17);

    // The third row of the right half; a point below the rows takes the last.
    push(makeMouseMotion(600, 130 + 2 * 30 + 10));
    pumpEvents();
    // Rows are 30 high from 130 on: (200 - 130) / 30 gives row 2, and 10 + 2 = 12.
    EXPECT_EQ(keyDef()->getSelectedIndex(), 12);
    push(makeMouseMotion(100, 590));
    pumpEvents();
    // By the same sum 590 would be row 15, so it is held to the last row of the left column, item
    // 9.
    EXPECT_EQ(keyDef()->getSelectedIndex(), 9);
    drawFrame();
}

} // namespace
