/*
 * Shows the level's teams as a list and turns keys, typed text and mouse movement into changes of
 * the game's own team list. onActivate has the editor record the teams, then replaces any that are
 * not EditorTeam objects, which the cast in selectedTeam relies on. Almost every action works on
 * mSelectedIndex, while mEditing decides whether keys go to the team's line editor or act as
 * commands. Refused actions leave a message that idle clears and render fades out. leave hands the
 * result to the editor before the screen closes.
 */
#include "editor/TeamDefUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/SymbolParse.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "editor/EditorTeam.h"
#include "editor/EditorUserInterface.h"
#include "media/Cursor.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{

constexpr S32 InstructionGap = 8;
constexpr S32 TopInstructionSize = 18;
constexpr S32 BottomInstructionSize = 16;
constexpr S32 TitleSize = 30;
constexpr S32 TitleTop = 15;
constexpr S32 TopInstructionsY = 80;
constexpr S32 BottomInstructionsFromBottom = 130;
constexpr S32 FooterFromBottom = 35;
constexpr S32 FooterSize = 18;
constexpr S32 NeutralLineY = 105;
constexpr S32 HostileLineY = 136;
constexpr S32 MessageFromBottom = 156;
constexpr S32 MouseRowOrigin = 99; // the mouse's row count starts here, two rows above the first team
constexpr S32 MouseRowsAboveTeams = 2;

const char *const TopInstructionLines[] = {
    "For quick configuration, press [[Alt+1]] - [[Alt+9]] to specify number of teams",
};
const char *const BottomInstructionLines[] = {
    "[[1]] - [[9]] selects a team preset for current slot",
    "[[Enter]] edits team name",
    "[[R]] [[G]] [[B]] to change preset color (with or without [[Shift]])",
    "[[Insert]] or [[+]] to insert team | [[Del]] or [[-]] to remove selected team",
};

// The name the team being edited had when its editing began.
std::string gNameBeforeEdit;

bool isDigitKey(InputCode code)
{
    // Relies on the codes for 1 to 9 being consecutive; onKeyDown subtracts from them to get
    // counts and preset indexes. Zero is not included.
    return code >= KEY_1 && code <= KEY_9;
}

template <size_t N>
void addLines(UI::SymbolStringSet &set, const InputCodeManager *keys, const char *const (&lines)[N], S32 size)
{
    for (const char *line : lines)
    {
        UI::SymbolList symbols;
        UI::symbolParse(keys, line, symbols, MenuContext, size, &Colors::green);
        set.add(UI::SymbolString(symbols, UI::AlignmentCenter));
    }
}

} // namespace

TeamDefUserInterface::TeamDefUserInterface(UIClientGame *game)
    : UserInterface(game), mTopInstructions(InstructionGap), mBottomInstructions(InstructionGap)
{
    const InputCodeManager *keys = &getSettings()->getInputCodeManager();
    addLines(mTopInstructions, keys, TopInstructionLines, TopInstructionSize);
    addLines(mBottomInstructions, keys, BottomInstructionLines, BottomInstructionSize);
}

TeamDefUserInterface::~TeamDefUserInterface() = default;

EditorUserInterface *TeamDefUserInterface::editor() const
{
    return getUIManager()->getScreen<EditorUserInterface>();
}

EditorTeam *TeamDefUserInterface::selectedTeam() const
{
    ClientGame *game = toClientGame(getGame());
    // The index can lie outside the list, for example after the team count has shrunk and before
    // the next render, so callers must expect null.
    if (mSelectedIndex < 0 || mSelectedIndex >= game->getTeamCount()) return nullptr;
    // Unchecked cast: it holds because makeEditorTeams has converted the list and this screen adds
    // only EditorTeam objects.
    return static_cast<EditorTeam *>(game->getTeam(mSelectedIndex));
}

std::string TeamDefUserInterface::teamLine(S32 index, const std::string &name, const Color &color)
{
    // Adding a half before floor rounds to the nearest hundredth: 0.254 gives 25 and 0.256 gives
    // 26.
    const auto hundredths = [](F32 value) { return S32(std::floor(value * 100 + 0.5f)); };
    return "Team " + std::to_string(index + 1) + ": " + name + "  (" + std::to_string(hundredths(color.r)) + ", " +
           std::to_string(hundredths(color.g)) + ", " + std::to_string(hundredths(color.b)) + ")";
}

// ---- Activation and idle ----

void TeamDefUserInterface::makeEditorTeams()
{
    ClientGame *game = toClientGame(getGame());
    for (S32 i = 0; i < game->getTeamCount(); i++)
    {
        AbstractTeam *team = game->getTeam(i);
        // Teams converted on an earlier visit stay as they are.
        if (dynamic_cast<EditorTeam *>(team)) continue;
        auto *editorTeam = new EditorTeam();
        // Name and colour are copied before replaceTeam takes the old team out of its slot.
        editorTeam->setName(team->getName().getString());
        editorTeam->setColor(team->getColor());
        game->replaceTeam(editorTeam, i);
    }
}

void TeamDefUserInterface::onActivate()
{
    mSelectedIndex = 0;
    mEditing = false;
    // Must come before makeEditorTeams and any edit, so that the editor records the teams as they
    // were on opening.
    editor()->recordTeamsBeforeEdit();
    makeEditorTeams();
    mMessage.clear();
    mMessageTimer.reset(MessageMs);
    Cursor::hideCursor();
}

void TeamDefUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    if (mMessageTimer.update(timeDelta)) mMessage.clear();
}

void TeamDefUserInterface::setMessage(const std::string &text)
{
    mMessage = text;
    mMessageTimer.reset(MessageMs);
}

// ---- Drawing ----

void TeamDefUserInterface::render()
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    ClientGame *game = toClientGame(getGame());

    glColor(Colors::white);
    drawCenteredString(TitleTop, TitleSize, TeamDefTitle);
    mTopInstructions.render(width / 2, TopInstructionsY, UI::AlignmentCenter);
    mBottomInstructions.render(width / 2, height - BottomInstructionsFromBottom, UI::AlignmentCenter);
    glColor(Colors::white);
    drawCenteredString(height - FooterFromBottom, FooterSize, "Arrow Keys to choose | ESC to exit");

    const S32 teamCount = game->getTeamCount();
    // Choosing a smaller number of teams can leave the selection past the end; it then returns to
    // the first team.
    if (mSelectedIndex >= teamCount) mSelectedIndex = 0;

    glColor(Colors::gray80);
    drawCenteredString(NeutralLineY, TeamTextSize, "Neutral Team (can't change)");
    glColor(Colors::gray50);
    drawCenteredString(HostileLineY, TeamTextSize, "Hostile Team (can't change)");

    for (S32 i = 0; i < teamCount; i++)
    {
        const S32 y = FirstTeamY + TeamRowHeight * i;
        if (i == mSelectedIndex) drawMenuItemHighlight(0, y - 2, width, y + 26, false);
        const AbstractTeam *team = game->getTeam(i);
        const std::string line = teamLine(i, team->getName().getString(), team->getColor());
        glColor(team->getColor());
        drawCenteredString(y, TeamTextSize, line.c_str());
        if (mEditing && i == mSelectedIndex)
        {
            const std::string prefix = "Team " + std::to_string(i + 1) + ": ";
            // The line is centred, so its left edge is half its width left of the middle. On a
            // canvas 800 wide, a line of 300 starts at 250, and a prefix of 70 puts the name, and
            // the cursor's origin, at 320.
            const S32 left = width / 2 - getStringWidth(TeamTextSize, line.c_str()) / 2;
            // selectedTeam cannot be null here, because i equals the selected index and is below
            // the team count.
            selectedTeam()->getLineEditor().drawCursor(
                left + getStringWidth(TeamTextSize, prefix.c_str()), y, TeamTextSize);
        }
    }

    if (mMessageTimer.getCurrent() == 0 || mMessage.empty()) return;
    // Opaque until the last MessageFadeMs, then fading in step with the time left: 500 ms
    // remaining gives an alpha of 0.5.
    const F32 alpha = mMessageTimer.getCurrent() < MessageFadeMs ? F32(mMessageTimer.getCurrent()) / MessageFadeMs : 1;
    glColor(Colors::red, alpha);
    drawCenteredString(height - MessageFromBottom, TeamTextSize, mMessage.c_str());
}

// ---- Input ----

void TeamDefUserInterface::selectPreset(S32 preset)
{
    EditorTeam *team = selectedTeam();
    if (!team) return;
    // The index is not checked; onKeyDown passes 0 to 8 for the keys 1 to 9.
    const TeamPreset &chosen = TeamPresets[size_t(preset)];
    team->setName(chosen.name);
    team->setColor(chosen.red, chosen.green, chosen.blue);
}

void TeamDefUserInterface::setTeamsFromPresets(S32 count)
{
    ClientGame *game = toClientGame(getGame());
    // The whole list is replaced, so existing names and colours are dropped. The selection is left
    // alone here, and render corrects it if it is now too high.
    game->clearTeams();
    for (S32 i = 0; i < count; i++)
        game->addTeam(new EditorTeam(TeamPresets[size_t(i)]));
}

void TeamDefUserInterface::alterColor(InputCode code)
{
    EditorTeam *team = selectedTeam();
    if (!team) return;
    // Shift reverses the direction, so the same three keys both raise and lower a channel, one
    // hundredth per key press.
    const F32 delta = InputCodeManager::checkModifier(KEY_SHIFT) ? -ColorStep : ColorStep;
    if (code == KEY_R) team->alterRed(delta);
    if (code == KEY_G) team->alterGreen(delta);
    if (code == KEY_B) team->alterBlue(delta);
}

void TeamDefUserInterface::removeSelectedTeam()
{
    ClientGame *game = toClientGame(getGame());
    // The count is checked first, so the list never becomes empty through this key.
    if (game->getTeamCount() <= 1) return setMessage(OneTeamLeftText);
    game->removeTeam(mSelectedIndex);
    // The index stays put, which selects the team that moved up into the gap. Removing the last of
    // three teams turns index 2 into 1.
    mSelectedIndex = std::min(mSelectedIndex, game->getTeamCount() - 1);
}

void TeamDefUserInterface::insertTeam()
{
    ClientGame *game = toClientGame(getGame());
    const S32 count = game->getTeamCount();
    if (count >= MaxTeamsShown) return setMessage(TooManyTeamsText);
    // The preset follows from the number of teams: with three present, the new one takes the
    // preset at index 3. The remainder keeps the index inside the table.
    game->addTeam(new EditorTeam(TeamPresets[size_t(count % TeamPresetCount)]));
    mSelectedIndex = std::max(mSelectedIndex - 1, 0);
}

void TeamDefUserInterface::moveSelection(S32 delta)
{
    const S32 count = toClientGame(getGame())->getTeamCount();
    // Adding count before the remainder keeps the result from going negative, so the selection
    // wraps: with three teams, up from 0 gives (0 - 1 + 3) % 3 = 2. An empty list would divide by
    // zero and is handled apart.
    mSelectedIndex = count > 0 ? (mSelectedIndex + delta + count) % count : 0;
    playBoop();
    Cursor::hideCursor();
}

void TeamDefUserInterface::leave()
{
    playBoop();
    // The default team is added before the editor is told of the change, so the editor sees the
    // final list.
    editor()->getModel().addDefaultTeamIfNone();
    editor()->onTeamsChanged();
    getUIManager()->returnToPreviousScreen();
}

bool TeamDefUserInterface::onKeyDown(InputCode code)
{
    // The base class gets each key first; one it handles goes no further.
    if (UserInterface::onKeyDown(code)) return true;
    EditorTeam *team = selectedTeam();

    if (code == KEY_ENTER || code == KEY_KEYPAD_ENTER)
    {
        // Enter both starts and ends editing. It is tested before the line editor sees any key, so
        // ending this way keeps the typed name; without a selected team, editing stays off.
        mEditing = !mEditing && team;
        if (mEditing) gNameBeforeEdit = team->getName().getString();
        return true;
    }
    if (mEditing && team)
    {
        // While editing, the other keys go only to the line editor, so typing an R or a digit does
        // not recolour the team or apply a preset. Escape restores the old name and stays on the
        // screen.
        if (code != KEY_ESCAPE) return team->getLineEditor().handleKey(code);
        team->setName(gNameBeforeEdit.c_str());
        mEditing = false;
        return true;
    }

    // The Alt case has to come before the plain digit. Alt+3 gives a count of 3, while 3 alone
    // gives preset index 2.
    if (isDigitKey(code) && InputCodeManager::checkModifier(KEY_ALT))
        setTeamsFromPresets(code - KEY_0);
    else if (isDigitKey(code))
        selectPreset(code - KEY_1);
    else if (code == KEY_R || code == KEY_G || code == KEY_B)
        alterColor(code);
    else if (code == KEY_DELETE || code == KEY_MINUS)
        removeSelectedTeam();
    else if (code == KEY_INSERT || code == KEY_EQUALS)
        insertTeam();
    else if (code == KEY_UP || code == BUTTON_DPAD_UP)
        moveSelection(-1);
    else if (code == KEY_DOWN || code == BUTTON_DPAD_DOWN)
        moveSelection(1);
    else if (code == KEY_ESCAPE || code == BUTTON_BACK)
        leave();
    else
        return false;
    return true;
}

void TeamDefUserInterface::onTextInput(char ch)
{
    EditorTeam *team = selectedTeam();
    // Only printable ASCII, from space to tilde, enters a name.
    if (mEditing && team && ch >= ' ' && ch <= '~') team->getLineEditor().addChar(ch);
}

void TeamDefUserInterface::onMouseMoved()
{
    UserInterface::onMouseMoved();
    Cursor::showCursor();
    const S32 count = toClientGame(getGame())->getTeamCount();
    const F32 mouseY = VideoSystem::getScreenInfo().getMousePos().y;
    // Row 0 begins at 99 + 2 * 31 = 161, just above the first team's text at 167. A mouse y of 200
    // gives 101 / 31, cut to 3, less 2, so the second team.
    const S32 row = S32((mouseY - MouseRowOrigin) / TeamRowHeight) - MouseRowsAboveTeams;
    // Positions above or below the list select the nearest team. The inner max keeps the upper
    // bound from falling below 0, which clamp requires, when there are no teams.
    mSelectedIndex = std::clamp(row, 0, std::max(count - 1, 0));
}

} // namespace Vyn
