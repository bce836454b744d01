/*
 * Draws the troubleshooting screen and handles its keys. onKeyDown advances mCurrentPage, and
 * render draws the shared frame and then hands over to the page with that number. The pages
 * collect their values anew on each frame from the settings, the connections, the input state and
 * the server game, except the folder texts, which are measured and kept on first use. The screen
 * changes none of those sources; its own state is the page number and the active flag, both set by
 * onActivate, which has to run before the first frame of a visit.
 */
#include "client/DiagnosticUserInterface.h"

#include "client/ClientGame.h"
#include "client/MainMenuUserInterface.h"
#include "client/ui/SymbolParse.h"
#include "client/ui/SymbolShape.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/ScreenInfo.h"
#include "core/SharedConstants.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/MainLoop.h"
#include "game/MasterServerConnection.h"
#include "master/MasterServerInterface.h"
#include "media/Event.h"
#include "media/Joystick.h"
#include "media/JoystickRender.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

namespace Vyn
{

namespace
{
// Indexed by mCurrentPage, so the order has to match the branches in render. A new page needs a
// name here, a higher DiagnosticPageCount and its own branch there, because the final else draws
// the hosting page for whatever number is left.
const char *const PageNames[DiagnosticPageCount] = {"PLAYING", "FOLDERS", "HOSTING"};

const Color White(1.0f), Red(1, 0, 0), Green(0, 1, 0), Cyan(0, 1, 1), Yellow(1, 1, 0), Magenta(1, 0, 1),
    LightBlue(0.8f, 0.8f, 1), HeaderGrey(0.7f);

constexpr S32 AxisCount = 32;
constexpr F32 AxisDeadZone = 0.1f;
constexpr S32 RawButtonCount = 32;
constexpr S32 InputCodeLimit = 258; // the last code with a state
// The two gaps are used differently: FolderLineGap is added to the text size, giving a step of 15
// + 7 = 22, while LevelLineGap is the whole step of 16 from one line to the next.
constexpr S32 FolderTextSize = 15, FolderLineGap = 7;
constexpr S32 LevelTextSize = 10, LevelLineGap = 16;

S32 canvasWidth()
{
    return VideoSystem::getScreenInfo().getGameCanvasWidth();
}

S32 canvasHeight()
{
    return VideoSystem::getScreenInfo().getGameCanvasHeight();
}

std::string inputModeText(const GameSettings *settings)
{
    if (settings->getInputMode() != INPUT_MODE_JOYSTICK) return "Keyboard";
    // The index counts from 0 and the text from 1, so index 0 reads "Joystick 1".
    return "Joystick " + std::to_string(InputCodeManager::getSelectedJoystickIndex() + 1);
}

using ColoredTexts = std::vector<std::pair<Color, std::string>>;

// Texts drawn one after another, each in its colour, centred as a whole on
// centreX.
void drawRunCenteredAt(S32 centreX, S32 y, S32 size, const ColoredTexts &parts)
{
    // The whole width has to be known before the first part is drawn, hence two passes over the
    // parts. Both use the same size, or the run would drift off its centre.
    S32 width = 0;
    for (const auto &part : parts)
        width += getStringWidth(size, part.second.c_str());
    // Doubling the centre first leaves a single rounding at the end: centre 400 and width 101 give
    // (800 - 101) / 2 = 349.
    S32 x = (2 * centreX - width) / 2;
    for (const auto &part : parts)
    {
        glColor(part.first);
        x += drawStringAndGetWidth(x, y, size, part.second.c_str());
    }
}

// Centred on the canvas.
void drawCenteredRun(S32 y, S32 size, const ColoredTexts &parts)
{
    drawRunCenteredAt(canvasWidth() / 2, y, size, parts);
}

// The folders of page 2, read once per process.
struct FolderBlock
{
    // Parallel lists: labels[i] belongs to values[i], and both are filled only through add in
    // folderBlock.
    std::vector<std::string> labels, values;
    // Measured at FolderTextSize, so the page has to draw the texts at that size too. blockWidth
    // is the widest label, one space and the widest value together.
    S32 labelWidth = 0, spaceWidth = 0, blockWidth = 0;
};

const FolderBlock &folderBlock()
{
    // The lambda runs on the first call only, when renderFoldersPage first draws. It measures
    // text, so the fonts must be usable by then, and a folder changed later in the process doesn't
    // show.
    static const FolderBlock block = [] {
        FolderBlock b;
        const FolderManager *folders = GameSettings::getFolderManager();
        auto add = [&](const char *label, std::string value) {
            b.labels.push_back(label);
            b.values.push_back(std::move(value));
        };
        // An empty level folder or root folder gets a text of its own; the other folders are shown
        // as they are, so an empty one leaves its value blank, as the page's introduction tells
        // the player.
        const std::string levels = folders->getLevelDir();
        add("Level Dir:", levels.empty() ? "<<Unresolvable>>" : levels);
        add("INI Dir:", folders->getIniDir());
        add("Log Dir:", folders->getLogDir());
        add("Lua Dir:", folders->getLuaDir());
        add("Robot Dir:", folders->getRobotDir());
        add("Screenshot Dir:", folders->getScreenshotDir());
        add("SFX Dir:", folders->getSfxDir());
        add("Music Dir:", folders->getMusicDir());
        add("Fonts Dir:", folders->getFontsDir());
        const std::string root = folders->getRootDataDir();
        add("Root Data Dir:", root.empty() ? "None specified" : root);
        // Needed only for the sum below: values are drawn left-aligned from one x, so no later
        // step asks for their widest width alone.
        S32 valueWidth = 0;
        for (size_t i = 0; i < b.labels.size(); i++)
        {
            b.labelWidth = std::max(b.labelWidth, getStringWidth(FolderTextSize, b.labels[i].c_str()));
            valueWidth = std::max(valueWidth, getStringWidth(FolderTextSize, b.values[i].c_str()));
        }
        b.spaceWidth = getStringWidth(FolderTextSize, " ");
        b.blockWidth = b.labelWidth + b.spaceWidth + valueWidth;
        return b;
    }();
    return block;
}
} // namespace

std::string maskedPassword(const std::string &password, const char *noneText)
{
    // The result is a string in both cases, so noneText is converted when the password is empty
    // and must not be null then.
    return password.empty() ? noneText : std::string(password.size(), '*');
}

std::vector<std::string> cutIntoLines(const std::string &text, S32 maxWidth, S32 (*width)(S32, const char *), S32 size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // Two ends: the text is used up, or the line limit is reached and the rest is dropped. An
    // empty text gives no lines at all.
    while (start < text.size() && lines.size() < DiagnosticLevelLineLimit)
    {
        // Starting at one character guarantees progress: a character wider than maxWidth still
        // gets a line of its own, where a count of 0 would add empty lines without moving on.
        size_t count = 1;
        // Measures the line with one more character before accepting it. At 10 units a character
        // and maxWidth 30, "ABCDEFG" grows to "ABC", since four would need 40, and the result is
        // "ABC", "DEF", "G". Cuts fall between bytes, with no regard to words.
        while (start + count < text.size() && width(size, text.substr(start, count + 1).c_str()) <= maxWidth)
            count++;
        lines.push_back(text.substr(start, count));
        start += count;
    }
    return lines;
}

BuildDescription describeBuild()
{
    // Chosen by the preprocessor, so these fields tell what the program was built for, not what it
    // runs on: a 32-bit x86 build reports "x86" on a 64-bit machine as well.
    BuildDescription build;
#if defined(__x86_64__)
    build.cpu = "x86-64";
#elif defined(__aarch64__)
    build.cpu = "ARM64";
#elif defined(__i386__)
    build.cpu = "x86";
#else
    build.cpu = "Unknown";
#endif
#if defined(__linux__)
    build.os = "Linux";
#elif defined(__APPLE__)
    build.os = "macOS";
#elif defined(_WIN32)
    build.os = "Windows";
#else
    build.os = "Unknown";
#endif
#if defined(__clang__)
    // Clang is tested before GCC because it defines __GNUC__ too and would otherwise be reported
    // as GCC.
    build.compiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
    build.compiler = "GCC " __VERSION__;
#else
    build.compiler = "Unknown";
#endif
    // The day this source file was compiled; a build that recompiles only other files keeps the
    // earlier date.
    build.date = __DATE__;
    return build;
}

DiagnosticUserInterface::DiagnosticUserInterface(UIClientGame *game) : UserInterface(game) {}

DiagnosticUserInterface::~DiagnosticUserInterface() = default;

void DiagnosticUserInterface::onActivate()
{
    mActive = true;
    // Each visit begins at PLAYING. This also takes back the count of 3 that is left when the
    // Diagnostics key closes the last page.
    mCurrentPage = 0;
}

void DiagnosticUserInterface::quit()
{
    // Without a manager there is no screen to go back to, but the active flag is still cleared.
    if (UIManager *manager = getUIManager()) manager->returnToPreviousScreen();
    mActive = false;
}

bool DiagnosticUserInterface::onKeyDown(InputCode code)
{
    // Tested before the base class, so the Diagnostics key turns the page here whatever
    // UserInterface would do with it.
    if (checkInputCode(BINDING_DIAG, code))
    {
        // Pages run 0, 1, 2; the press on page 2 makes the count 3, which equals
        // DiagnosticPageCount and leaves the screen.
        if (++mCurrentPage >= DiagnosticPageCount) quit();
        return true;
    }
    // The chat key is reported as handled without doing anything, which keeps it from the base
    // class and from the caller.
    if (checkInputCode(BINDING_OUTOFGAMECHAT, code)) return true;
    if (UserInterface::onKeyDown(code)) return true;
    // Reached only when the base class has not taken the key.
    if (code == KEY_ESCAPE)
    {
        quit();
        return true;
    }
    return false;
}

void DiagnosticUserInterface::render()
{
    glColor(Red);
    drawStringf(3, 3, 25, "DIAGNOSTICS - %s", PageNames[mCurrentPage]);
    // The page number is stored from 0 and shown from 1, so HOSTING reads "PAGE 3/3".
    drawStringf(625, 3, 25, "PAGE %d/%d", mCurrentPage + 1, DiagnosticPageCount);
    drawCenteredStringf(571, 20, "%s - next page  ESC exits", getInputCodeString(getSettings(), BINDING_DIAG).c_str());
    glColor(HeaderGrey);
    drawHorizLine(0, canvasWidth(), 31);
    drawHorizLine(0, canvasWidth(), 569);

    if (mCurrentPage == 0)
        renderPlayingPage();
    else if (mCurrentPage == 1)
        renderFoldersPage();
    else
        renderHostingPage();
}

void DiagnosticUserInterface::renderPlayingPage() const
{
    GameSettings *settings = getSettings();
    // Used twice on this page, in the hint at the top and in the Input Mode pair, so both show the
    // same text.
    const std::string mode = inputModeText(settings);

    glColor(Red);
    drawCenteredString(52, 18, "Is something wrong?");
    drawCenteredRun(78, 14, {{Green, "Can't control your ship? Check your input mode (Options>Primary Input) [currently "},
                             {Red, mode},
                             {Green, "]"}});
    glColor(Cyan);
    drawRect(15, 42, canvasWidth() - 15, 105, GL_LINE_LOOP);

    const BuildDescription build = describeBuild();
    drawCenteredRun(120, 12, {{White, "M/C Ver: "},
                              {Yellow, std::to_string(Master::MasterProtocolVersion)},
                              {White, " | C/S Ver: "},
                              {Yellow, std::to_string(Master::MasterGameProtocolVersion)},
                              {White, " | Build: "},
                              {Yellow, std::to_string(Master::BuildVersion)},
                              {White, "/"},
                              {Yellow, ReleaseVersionString},
                              {White, " | Date: "},
                              {Yellow, build.date},
                              {White, " | CPU: "},
                              {Yellow, build.cpu},
                              {White, " | OS: "},
                              {Yellow, build.os},
                              {White, " | Cmplr: "},
                              {Yellow, build.compiler}});
    // Top of the two-column block: the build line's y and size plus a gap, 142 in all. The rows
    // below are placed at multiples of 21 from it, and the joystick details receive it so that
    // they move along with the block.
    const S32 g = 120 + 12 + 2 * 5;

    // Null when the game is not a ClientGame. The page still draws then, with the player as not
    // verified and the master server as not connected.
    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    UIManager *manager = getUIManager();
    // The lookup key is made from the same class as the cast. Without a manager or a main menu the
    // pointer is null, and the text below falls back to "Current version".
    auto *mainMenu = manager ? static_cast<MainMenuUserInterface *>(manager->findScreen(
                                   screenKeyOf<MainMenuUserInterface>()))
                             : nullptr;
    glColor(White);
    drawCenteredString2Col(g, 16, false,
                           mainMenu && mainMenu->getNeedToUpgrade() ? "<<Update available>>" : "<<Current version>>");

    const ClientInfo *me = clientGame ? clientGame->getLocalClientInfo() : nullptr;
    // The number after "Verified" is the badges value as a plain integer; it is read only for an
    // authenticated player.
    const std::string verified =
        me && me->isAuthenticated() ? "Verified - " + std::to_string(me->getBadges()) : std::string("Not verified");
    drawCenteredStringPair2Colf(g + 21, 16, true, "Nickname:", "%s (%s)", settings->getPlayerName().c_str(),
                                verified.c_str());

    const std::vector<std::string> &masters = settings->getMasterServerList();
    // Only the first address in the list is shown, even when the client is connected through
    // another.
    drawCenteredStringPair2Colf(g + 42, 16, false, "Master Srvr Addr:", "%s",
                                masters.empty() ? "None" : masters.front().c_str());
    const MasterServerConnection *master = clientGame ? clientGame->getConnectionToMaster() : nullptr;
    // A connection object alone is not enough: one that is still connecting or has ended counts as
    // not connected.
    if (master && master->getConnectionState() == TNL::NetConnection::Connected)
    {
        glColor(LightBlue);
        // 42 + 16 + 5 is 63, so this line stands level with the Input Mode pair in the other
        // column.
        drawCenteredString2Colf(g + 42 + 16 + 5, 16, false, "Connected to [%s]", master->getMasterName().c_str());
    }
    else
    {
        glColor(Red);
        drawCenteredString2Col(g + 42 + 16 + 5, 16, false, "Not connected to Master Server");
    }

    drawCenteredStringPair2Colf(g + 63, 16, true, "Input Mode:", "%s", mode.c_str());

    const std::vector<std::string> &joysticks = Joystick::getDetectedNames();
    // Three cases follow: no joystick found, one found and in use, and one found while the input
    // mode is something else. Only the second draws the profile, the autodetect string and the
    // details further down.
    const bool joystickDetails = !joysticks.empty() && settings->getInputMode() == INPUT_MODE_JOYSTICK;
    if (joysticks.empty())
    {
        glColor(White);
        drawCenteredString2Col(g + 84, 16, true, "No joysticks detected");
    }
    else if (joystickDetails)
    {
        drawCenteredStringPair2Colf(g + 84, 16, true, "Current Profile:", "%s", Joystick::getActivePreset().name.c_str());
        const S32 index = InputCodeManager::getSelectedJoystickIndex();
        // The sign is tested before the conversion to size_t, which would turn -1 into a huge
        // number. An index outside the list and an empty name both show "<None>".
        const bool named = index >= 0 && size_t(index) < joysticks.size() && !joysticks[size_t(index)].empty();
        drawCenteredStringPair2Colf(g + 105, 16, true, Magenta, Cyan, "Autodetect String:", "%s",
                                    named ? joysticks[size_t(index)].c_str() : "<None>");
    }
    else
    {
        glColor(White);
        drawCenteredString(400, 16, "Joystick not enabled, you may set input mode to Joystick in option menu.");
    }
    if (joystickDetails) renderJoystickDetails(g);

    glColor(Yellow);
    // From here on x is a running pen position: each key cap and label starts where the last one
    // ended, so the order of the drawing calls is the order on screen.
    S32 x = 15 + drawStringAndGetWidth(15, g + 210, 16, "Keys down: ");
    // The limit itself is a valid code, hence the inclusive comparison.
    for (S32 code = 0; code <= InputCodeLimit; code++)
    {
        if (!InputCodeManager::getState(code)) continue;
        const UI::SymbolKey cap(InputCodeManager::inputCodeToString(code), nullptr);
        // Calling through SymbolShape makes the compiler look up render in that base class, where
        // the form with a position and an alignment is found.
        static_cast<const UI::SymbolShape &>(cap).render(x, g + 226, UI::AlignmentLeft);
        x += cap.getWidth() + 5;
    }
    glColor(Cyan);
    x += drawStringAndGetWidth(x, g + 210, 16, " | ");
    glColor(Yellow);
    x += drawStringAndGetWidth(x, g + 210, 16, "Input string: ");
    const std::string input = InputCodeManager::getCurrentInputString(KEY_NONE);
    // Ends the page when nothing is held, so anything that has to appear without input belongs
    // above this line.
    if (input.empty()) return;
    UI::SymbolShapePtr combination = UI::parseKeyCombination(input, nullptr);
    // A string that can't be parsed as a key combination is drawn whole on a single key cap.
    if (!combination) combination = std::make_shared<UI::SymbolKey>(input, nullptr);
    combination->render(x, g + 226, UI::AlignmentLeft);
}

void DiagnosticUserInterface::renderJoystickDetails(S32 g) const
{
    glColor(White);
    drawString(500, 290, 14, "Raw Analog Axis Values:");
    S32 x = 500;
    for (S32 axis = 0; axis < AxisCount; axis++)
    {
        const F32 value = Event::getRawAxis(axis);
        // Axes at rest are left out and take up no room, so the labels shift left or right as axes
        // come and go. A value of exactly 0.1 still counts as rest.
        if (std::fabs(value) <= AxisDeadZone) continue;
        glColor(Cyan);
        const S32 w = drawStringAndGetWidth(x, 315, 14, ("Axis " + std::to_string(axis)).c_str());
        glColor(Red);
        drawHorizLine(x, x + w, 334);
        glColor(Yellow);
        const F32 middle = F32(x) + F32(w) / 2;
        // The bar starts at the middle of the label and covers half its width at full deflection.
        // With x 500, width 40 and value -0.5 it runs from 520 to 510. It is drawn after the red
        // line, at the same height, to lie on top of it.
        drawHorizLine(middle, middle + F32(w) / 2 * value, 334.0f);
        x += w + 8;
    }

    glColor(Magenta);
    // The index is shown as stored, from 0, so the device called "Joystick 1" in the Input Mode
    // pair is [0] here.
    x = 15 + drawStringAndGetWidth(15, g + 231, 14,
                                   ("Raw Controller Input [" + std::to_string(InputCodeManager::getSelectedJoystickIndex()) +
                                    "]: ")
                                       .c_str());
    const U32 mask = Event::getJoystickButtonMask();
    for (S32 button = 0; button < RawButtonCount; button++)
        if (mask & (1u << button)) x += drawStringAndGetWidth(x, g + 231, 14, ("(" + std::to_string(button) + ")").c_str()) + 5;

    glColor(Green);
    drawCenteredString(g + 262, 16, "Hint: If you're having joystick problems, check your controller's 'mode' button.");

    // Measured up from the bottom edge and shared by the three pads and the row of pressed
    // buttons, which keeps them level.
    const F32 padY = F32(canvasHeight() - 125);
    auto down = [](S32 code) { return InputCodeManager::getState(code); };
    JoystickRender::drawDPad(100, padY, 25, down(BUTTON_DPAD_UP), down(BUTTON_DPAD_DOWN), down(BUTTON_DPAD_LEFT),
                             down(BUTTON_DPAD_RIGHT), "DPad", "(Menu Nav)");
    JoystickRender::drawDPad(175, padY, 25, down(STICK_1_UP), down(STICK_1_DOWN), down(STICK_1_LEFT),
                             down(STICK_1_RIGHT), "L Stick", "(Move)");
    JoystickRender::drawDPad(250, padY, 25, down(STICK_2_UP), down(STICK_2_DOWN), down(STICK_2_LEFT),
                             down(STICK_2_RIGHT), "R Stick", "(Fire)");

    const S32 preset = Joystick::getSelectedPresetIndex();
    F32 symbolX = F32(canvasWidth() / 2 + 100);
    // Relies on the button codes from BUTTON_1 up to BUTTON_DPAD_UP being consecutive. The loop
    // counts from 0, as isButtonMapped expects, and adds BUTTON_1 wherever a code is needed.
    for (S32 button = 0; button < BUTTON_DPAD_UP - BUTTON_1; button++)
    {
        if (!Joystick::isButtonMapped(preset, button)) continue;
        JoystickRender::drawButtonSymbol(symbolX, F32(canvasHeight() - 75), preset, BUTTON_1 + button);
        // This row shows the preset's symbols without their state, each followed by its own width
        // and a gap of 8.
        symbolX += F32(JoystickRender::getButtonSymbolWidth(preset, BUTTON_1 + button) + 8);
    }
    F32 buttonX = 305;
    // The same buttons again, now with their state: fixed steps of 40, and red for a button that
    // is held. A null colour leaves the symbol as it normally looks.
    for (S32 button = 0; button < BUTTON_DPAD_UP - BUTTON_1; button++)
    {
        if (!Joystick::isButtonMapped(preset, button)) continue;
        const Color pressed = Red;
        JoystickRender::drawButtonSymbol(buttonX, padY, preset, BUTTON_1 + button,
                                         down(BUTTON_1 + button) ? &pressed : nullptr);
        buttonX += 40;
    }
}

void DiagnosticUserInterface::renderFoldersPage() const
{
    glColor(HeaderGrey);
    drawString(15, 50, FolderTextSize,
               "Folders are either an absolute path or a path relative to the program execution folder");
    drawString(15, 70, FolderTextSize,
               "or local folder, depending on OS.  If an entry is blank, Vantrel will look for files");
    drawString(15, 90, FolderTextSize, "in the program folder or local folder, depending on OS.");
    drawString(15, 130, FolderTextSize, "See the README for the command-line parameters that set these folders.");

    glColor(Red);
    drawCenteredString(170, FolderTextSize, "Currently reading data and settings from:");

    const FolderBlock &block = folderBlock();
    // Centres labels and values as one block. With labels 110, space 4 and values 300 wide on a
    // canvas of 800, labels start at (800 - 414) / 2 = 193 and values at 193 + 114 = 307.
    const S32 labelX = (canvasWidth() - block.blockWidth) / 2;
    const S32 valueX = labelX + block.labelWidth + block.spaceWidth;
    S32 y = 195;
    for (size_t i = 0; i < block.labels.size(); i++, y += FolderTextSize + FolderLineGap)
    {
        glColor(Cyan);
        drawString(labelX, y, FolderTextSize, block.labels[i].c_str());
        glColor(White);
        drawString(valueX, y, FolderTextSize, block.values[i].c_str());
    }
}

void DiagnosticUserInterface::renderHostingPage() const
{
    GameSettings *settings = getSettings();
    drawCenteredRun(50, 16, {{White, "Server Name: "},
                             {Yellow, settings->getHostName()},
                             {White, " | Descr: "},
                             {Yellow, settings->getHostDescr()}});
    // Top of the column block, 121. The rows hang from it at fixed offsets, so changing it moves
    // the passwords, the lag pairs and the level list together.
    const S32 h = 50 + 16 + 5 + 50;

    drawCenteredStringPair2Colf(h, 16, true, "Host Addr:", "%s", settings->getHostAddress().c_str());
    drawCenteredStringPair2Colf(h, 14, false, "Lvl Change PW:", "%s",
                                maskedPassword(settings->getLevelChangePassword(), "None - anyone can change").c_str());
    drawCenteredStringPair2Colf(h + 21, 14, false, "Admin PW:", "%s",
                                maskedPassword(settings->getAdminPassword(), "None - no one can get admin").c_str());
    drawCenteredStringPair2Colf(h + 42, 16, false, "Server PW:", "%s",
                                maskedPassword(settings->getServerPassword(), "None needed to play").c_str());

    // A run takes a centre instead of a column flag, so the column's centre is looked up to line
    // this row up with the pairs above.
    drawRunCenteredAt(getTwoColumnCenterX(false), h + 84, 16,
                      {{White, "Max Players: "}, {Yellow, std::to_string(settings->getMaxPlayers())}});

    auto *clientGame = dynamic_cast<ClientGame *>(getGame());
    const GameConnection *connection = clientGame ? clientGame->getConnectionToServerGame() : nullptr;
    S32 y = h + 105;
    // The connection is null without a clientGame, so testing it first also covers the call on
    // clientGame.
    if (connection && clientGame->isConnectedToServer())
    {
        // While connected, both directions are read from the connection; otherwise one pair shows
        // the values in the settings. Loss is a fraction, so 0.05 is shown as 5%. The casts give
        // the variable arguments the types that %d and %f require.
        drawCenteredStringPair2Colf(y, 16, false, "Sim. Send Lag/Pkt. Loss:", "%dms/%2.0f%%",
                                    S32(connection->getSimulatedSendLatency()),
                                    double(connection->getSimulatedSendLoss() * 100));
        y += 21;
        drawCenteredStringPair2Colf(y, 16, false, "Sim. Rcv. Lag/Pkt. Loss:", "%dms/%2.0f%%",
                                    S32(connection->getSimulatedReceiveLatency()),
                                    double(connection->getSimulatedReceiveLoss() * 100));
    }
    else
        drawCenteredStringPair2Colf(y, 16, false, "Sim. Send Lag/Pkt. Loss:", "%dms/%2.0f%%",
                                    S32(settings->getSimulatedLag()), double(settings->getSimulatedLoss() * 100));

    // The level list starts at one place whichever lag pairs were drawn.
    y = h + 147;

    std::string levels = "Levels: ";
    // Null when no game is hosted, or when the hosted one doesn't offer the ServerConnectionOwner
    // interface; the placeholder text is used in both cases.
    const auto *host = gServerGame ? dynamic_cast<const ServerConnectionOwner *>(gServerGame) : nullptr;
    if (host)
        for (S32 i = 0; i < host->getLevelCount(); i++)
            levels += std::string(host->getLevelNameAt(i).getString()) + "; ";
    else
        levels += " >>> Level list won't be resolved until you start hosting <<<";
    glColor(White);
    // Subtracting 30 leaves a margin of 15 on both sides, matching the x of the lines. With at
    // most four lines, the last starts at 268 + 3 * 16 = 316, and levels beyond that are not
    // shown.
    for (const std::string &line : cutIntoLines(levels, canvasWidth() - 30, getStringWidth, LevelTextSize))
    {
        drawString(15, y, LevelTextSize, line.c_str());
        y += LevelLineGap;
    }
}

} // namespace Vyn
