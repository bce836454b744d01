// The diagnostics screen in a real window: the Diagnostics key turns its
// three pages and leaves after the last, Esc leaves, the hosting page masks
// set passwords, and the playing page tells of no joystick or shows the
// axes of SDL's virtual one. Also the level-list cut and the masks.
#include "ClientWindowFixture.h"

#include "client/DiagnosticUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/UserInterface.h"
#include "config/InputCodeManager.h"
#include "media/Joystick.h"
#include "media/TextLayout.h"
#include "support/TextDrawRecorder.h"
#include "tests/game/support/TestClient.h"

#include <SDL.h>
#include <cstring>
#include <gtest/gtest.h>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Checks the diagnostics screen at two levels: its text helpers as plain functions, and its pages
// by tapping keys in a window and reading the texts that one drawn frame produced. The plain tests
// replace font metrics with a fixed width per character, so line cuts can be counted by hand. The
// window tests start from the main menu, and a derived fixture adds a hosting server in the same
// process. That server must outlive the client's connection, which decides the order of teardown.
S32 tenPerCharacter(S32, const char *text)
{
    return S32(std::strlen(text)) * 10;
}

TEST(DiagnosticText, PasswordsAreMaskedAndTheLevelListIsCutToFourLines)
{
    // One star per character, so the mask keeps the password's length; the second argument is
    // shown only when no password is set.
    EXPECT_EQ(maskedPassword("secret", "None"), "******");
    EXPECT_EQ(maskedPassword("", "None - no one can get admin"), "None - no one can get admin");

    // At 10 units a character, a width of 100 holds ten characters. "Levels: a;" is exactly ten,
    // so it fills the first line, and the remaining " b; " keeps its leading space.
    const std::vector<std::string> few = cutIntoLines("Levels: a; b; ", 100, tenPerCharacter, 10);
    EXPECT_EQ(few, (std::vector<std::string>{"Levels: a;", " b; "}));
    // 4000 characters would need 400 lines of ten. The cut leaves only the first four, each still
    // full.
    const std::vector<std::string> many = cutIntoLines(std::string(4000, 'x'), 100, tenPerCharacter, 10);
    ASSERT_EQ(many.size(), DiagnosticLevelLineLimit);
    for (const std::string &line : many)
        EXPECT_EQ(line.size(), 10u);
    EXPECT_TRUE(cutIntoLines("", 100, tenPerCharacter, 10).empty());
}

class DiagnosticWindow : public ClientWindowFixture
{
  protected:
    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the next line could use a game that was never made.
        if (HasFatalFailure()) return;
        game->getUIManager()->activate<MainMenuUserInterface>();
    }

    SDL_Keycode diagnosticsKey() const
    {
        // Looked up from the settings' binding, so the tests follow the bound key rather than a
        // fixed one.
        return InputCodeManager::toSdlKey(UserInterface::getInputCode(mSettings.get(), BINDING_DIAG));
    }
    DiagnosticUserInterface *screen() { return game->getUIManager()->getScreen<DiagnosticUserInterface>(); }
    UserInterface *current() { return game->getUIManager()->getCurrentScreen(); }

    std::unique_ptr<TextDrawRecorder> drawPage()
    {
        // The recorder must exist before the frame is drawn, or it would miss the texts. It is
        // handed to the caller, who owns the recorded page.
        auto recorder = std::make_unique<TextDrawRecorder>();
        drawFrame();
        return recorder;
    }
};

TEST_F(DiagnosticWindow, TheKeyTurnsThreePagesAndLeavesEscapeLeavesAtOnce)
{
    UserInterface *menu = current();
    tapKey(diagnosticsKey());
    ASSERT_EQ(current(), screen());
    EXPECT_EQ(screen()->getCurrentPage(), 0);
    for (S32 page = 1; page < DiagnosticPageCount; page++)
    {
        tapKey(diagnosticsKey());
        EXPECT_EQ(screen()->getCurrentPage(), page);
        // Pages count from 0 but are labelled from 1, so page 1 reads "PAGE 2/3". The recorder is
        // a temporary that lives until the end of this statement, long enough for the comparison.
        EXPECT_NE(drawPage()->find("PAGE " + std::to_string(page + 1) + "/3"), nullptr);
    }
    tapKey(diagnosticsKey());
    EXPECT_EQ(current(), menu);
    EXPECT_FALSE(screen()->isActive());

    // The first tap opens the screen again and the second moves to the middle page, so Esc is
    // shown to leave from there rather than step back a page.
    tapKey(diagnosticsKey());
    tapKey(diagnosticsKey());
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(current(), menu);
}

TEST_F(DiagnosticWindow, HostingPageMasksSetPasswordsAndNamesMissingOnes)
{
    mSettings->setLevelChangePassword("abcdef", false);
    mSettings->setAdminPassword("", false);
    // Three taps: one opens the screen at page 0 and two move on to page 2, the hosting page.
    tapKey(diagnosticsKey());
    tapKey(diagnosticsKey());
    tapKey(diagnosticsKey());
    const auto recorder = drawPage();
    EXPECT_NE(recorder->find("******"), nullptr);
    EXPECT_EQ(recorder->find("abcdef"), nullptr);
    EXPECT_NE(recorder->find("None - no one can get admin"), nullptr);
    EXPECT_NE(recorder->find("None needed to play"), nullptr);
}

TEST_F(DiagnosticWindow, PlayingPageTellsOfNoJoystickThenShowsAVirtualOnesAxes)
{
    tapKey(diagnosticsKey());
    // A precondition on the machine: with a real joystick attached, the text for none could not
    // appear.
    ASSERT_TRUE(Joystick::getDetectedNames().empty());
    EXPECT_NE(drawPage()->find("No joysticks detected"), nullptr);

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 32, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    ASSERT_TRUE(Joystick::startJoystickSubsystem());
    InputCodeManager::setSelectedJoystickIndex(device);
    mSettings->getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    // SDL sets virtual axis values through an open joystick handle, so the test opens one of its
    // own.
    SDL_Joystick *joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);
    // A pad of 32 axes: the last one is shown too.
    SDL_JoystickSetVirtualAxis(joystick, 2, 24000);
    SDL_JoystickSetVirtualAxis(joystick, 31, -24000);
    // Makes SDL take over the new axis values; pumpEvents then passes the resulting events to the
    // game before the page is drawn.
    SDL_JoystickUpdate();
    pumpEvents();

    const auto recorder = drawPage();
    EXPECT_EQ(recorder->find("No joysticks detected"), nullptr);
    EXPECT_NE(recorder->find("Raw Analog Axis Values:"), nullptr);
    EXPECT_NE(recorder->find("Axis 2"), nullptr);
    EXPECT_NE(recorder->find("Axis 31"), nullptr);
    // Axis 1 was left at rest, so the page must list only axes that have moved.
    EXPECT_EQ(recorder->find("Axis 1"), nullptr);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    Joystick::shutdownJoystick();
}

// Page 3 while this client plays on a server of this process: the lag
// pairs of the connection take two rows, and the level list still starts
// where it does with one; "Max Players:" is centred in the right half.
class DiagnosticHostingWindow : public DiagnosticWindow
{
  protected:
    void SetUp() override
    {
        DiagnosticWindow::SetUp();
        if (HasFatalFailure()) return;
        server = hostLevel("box.level", "LevelFormat 2\nGameType 10 8\nLevelName Box\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
        ASSERT_NE(server, nullptr);
    }

    void TearDown() override
    {
        // The connection is closed while both ends still exist, then the client goes before the
        // server. The check covers a setup that failed before the game was made, and the base
        // TearDown may reset the empty pointer again.
        if (game) game->closeConnectionToGameServer();
        game.reset();
        server.reset();
        DiagnosticWindow::TearDown();
    }

    // The hosting page's texts: the screen opened over the current one, then
    // two pages on.
    std::unique_ptr<TextDrawRecorder> drawHostingPage()
    {
        game->getUIManager()->activate<DiagnosticUserInterface>();
        for (S32 page = 1; page < DiagnosticPageCount; page++)
            tapKey(diagnosticsKey());
        EXPECT_EQ(screen()->getCurrentPage(), DiagnosticPageCount - 1);
        return drawPage();
    }

    // The result points into the recorder's own list, so it is valid only while that recorder
    // lives; null means no text starts with the prefix.
    static const DrawnText *startingWith(const TextDrawRecorder &recorder, const std::string &prefix)
    {
        for (const DrawnText &text : recorder.drawn)
            if (text.text.rfind(prefix, 0) == 0) return &text;
        return nullptr;
    }

    std::unique_ptr<ServerGame> server;
};

TEST_F(DiagnosticHostingWindow, TheLevelListKeepsItsPlaceWhenConnectedAndMaxPlayersSitsInTheRightHalf)
{
    auto recorder = drawHostingPage();
    const DrawnText *alone = startingWith(*recorder, "Levels: ");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(recorder->find("Sim. Rcv. Lag/Pkt. Loss:"), nullptr);
    // Copied out because the recorder is replaced further down, which destroys the text that the
    // pointer refers to.
    const F32 aloneY = alone->y;

    const DrawnText *label = recorder->find("Max Players: ");
    ASSERT_NE(label, nullptr);
    const std::string count = std::to_string(mSettings->getMaxPlayers());
    // The label and the number are drawn as one centred pair, and the label's x is the pair's left
    // edge. Half the joint width added to it therefore gives the centre.
    const F32 width = getStringWidth(16.0f, "Max Players: ") + getStringWidth(16.0f, count.c_str());
    EXPECT_NEAR(label->x + width / 2, getTwoColumnCenterX(false), 1);

    game->joinLocalGame(server->getNetInterface());
    // Server and client run in the same thread of the test, so both must be pumped together for
    // the join to finish.
    ASSERT_TRUE(pumpGames({server.get(), game.get()}, 20000, [&] { return game->isConnectedToServer(); }));
    recorder = drawHostingPage();
    EXPECT_NE(recorder->find("Sim. Rcv. Lag/Pkt. Loss:"), nullptr);
    const DrawnText *connected = startingWith(*recorder, "Levels: ");
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->y, aloneY);
}

} // namespace
