/*
 * Runs full-screen prompts that edit one line of text and act on it at Enter. The base class owns
 * the line editor, draws title, entry and instructions, and turns Enter and Escape into onAccept()
 * and onEscape(), which the subclasses supply. Password prompts mask the text and can show the
 * game behind it; the level prompt adds a list of names, with a selected index that findMatch()
 * derives from the text. Where subclasses extend drawing and key handling, the base draws last, on
 * top, and sees the keys first.
 */
#include "client/ui/TextEntryUserInterface.h"

#include "client/ui/MenuUserInterface.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr F32 PasswordDimAlpha = 0.5f;
constexpr F32 NeighbourGrey = 0.2f;
const Color InstructionColor(0, 1, 0);
} // namespace

// ---- TextEntryUserInterface ----

TextEntryUserInterface::TextEntryUserInterface(UIClientGame *game)
    : UserInterface(game), mLineEditor(TextEntryMaxLength, "", TextEntryDisplayWidth)
{
}

F32 TextEntryUserInterface::getEntrySize(const std::string &displayString)
{
    const F32 width = getStringWidth(F32(TextEntryTextSize), displayString.c_str());
    if (width <= F32(TextEntryMaxWidth)) return F32(TextEntryTextSize);
    return F32(TextEntryTextSize) * F32(TextEntryMaxWidth) / width;
}

void TextEntryUserInterface::render()
{
    const S32 canvasHeight = VideoSystem::getScreenInfo().getGameCanvasHeight();
    const F32 centreX = F32(VideoSystem::getScreenInfo().getGameCanvasWidth()) / 2;
    glColor(Color(1, 1, 1));
    drawCenteredString(TextEntryTitleY, TextEntryLabelSize, mTitle.c_str());
    glColor(InstructionColor);
    drawCenteredString(canvasHeight - 60, TextEntryLabelSize, mInstructions1.c_str());
    drawCenteredString(canvasHeight - 35, TextEntryLabelSize, mInstructions2.c_str());

    glColor(Color(1, 1, 1));
    // Pushed before the size is worked out, so that measuring, drawing and the cursor share one
    // font context. The pop at the end must match it.
    FontManager::pushFontContext(InputContext);
    const std::string shown = mLineEditor.getDisplayString();
    const F32 size = getEntrySize(shown);
    const F32 left = drawCenteredString(centreX, F32(TextEntryLineY), size, shown.c_str());
    // The cursor takes whole numbers, so a size of 22.5 is cut to 22 here while the text keeps the
    // fraction.
    mLineEditor.drawCursor(S32(left), TextEntryLineY, S32(size));
    FontManager::popFontContext();
}

void TextEntryUserInterface::onActivate()
{
    UserInterface::onActivate();
    // Clears the text left from the last visit, unless a subclass has turned the flag off.
    if (mResetOnActivate) mLineEditor.clear();
}

bool TextEntryUserInterface::onKeyDown(InputCode code)
{
    // The general screen keys come first; a key they use doesn't reach the text.
    if (UserInterface::onKeyDown(code)) return true;
    switch (code)
    {
    case KEY_DELETE:
        mLineEditor.deletePressed();
        return true;
    case KEY_BACKSPACE:
        mLineEditor.backspacePressed();
        return true;
    case KEY_ENTER:
        // Passes the real text, also when the entry shows stars.
        onAccept(mLineEditor.getString());
        return true;
    case KEY_ESCAPE:
        onEscape();
        return true;
    default:
        return false;
    }
}

void TextEntryUserInterface::onTextInput(char ch)
{
    mLineEditor.addChar(ch);
}

// ---- the password prompts ----

PasswordEntryUserInterface::PasswordEntryUserInterface(UIClientGame *game) : TextEntryUserInterface(game)
{
    mLineEditor.setSecret(true);
}

void PasswordEntryUserInterface::render()
{
    // The order matters: the game is drawn, then dimmed, then the prompt goes on top at full
    // brightness. If the play screen isn't found, the dimming and the prompt still follow.
    if (getGame()->hasConnectionToServer())
    {
        UserInterface *play = getUIManager()->findScreen(screenKeyOf<GameUserInterface>());
        if (play) play->render();
        dimScreen(PasswordDimAlpha);
    }
    TextEntryUserInterface::render();
}

ServerAccessPasswordEntryUserInterface::ServerAccessPasswordEntryUserInterface(UIClientGame *game)
    : PasswordEntryUserInterface(game)
{
}

// Uses the stored address, so setAddressToConnectTo() must be called before the player can press
// Enter.
void ServerAccessPasswordEntryUserInterface::onAccept(const std::string &text)
{
    getGame()->submitServerAccessPassword(mConnectAddress, text);
}

void ServerAccessPasswordEntryUserInterface::onEscape()
{
    if (UserInterface *mainMenu = getUIManager()->getScreen(screenKeyOf<MainMenuUserInterface>()))
        getUIManager()->activateScreen(mainMenu);
}

ServerPasswordEntryUserInterface::ServerPasswordEntryUserInterface(UIClientGame *game)
    : ServerAccessPasswordEntryUserInterface(game)
{
    mTitle = "ENTER SERVER PASSWORD:";
    mInstructions2 = "Enter the password required for access to the server";
}

LevelChangeOrAdminPasswordEntryUserInterface::LevelChangeOrAdminPasswordEntryUserInterface(UIClientGame *game)
    : PasswordEntryUserInterface(game)
{
    mTitle = "ENTER PASSWORD:";
    mInstructions2 = "Enter level change or admin password to change levels on this server";
}

void LevelChangeOrAdminPasswordEntryUserInterface::onAccept(const std::string &text)
{
    const bool submitted = getGame()->submitPassword(text);
    UIManager *manager = getUIManager();
    // The prompt closes whether or not the password was submitted; the menu's subtitle changes
    // only if it was and the menu screen exists.
    manager->returnToPreviousScreen();
    // The game menu's status line tells the player the answer is awaited.
    if (UserInterface *gameMenu = manager->findScreen(screenKeyOf<GameMenuUserInterface>()); submitted && gameMenu)
        static_cast<MenuUserInterface *>(gameMenu)->setMenuSubtitle(CheckingPasswordText);
}

void LevelChangeOrAdminPasswordEntryUserInterface::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

// ---- LevelNameEntryUserInterface ----

LevelNameEntryUserInterface::LevelNameEntryUserInterface(UIClientGame *game) : TextEntryUserInterface(game)
{
    mTitle = "ENTER LEVEL TO EDIT:";
    mInstructions1 = "Enter an existing level, or create your own!";
    mInstructions2 = "Arrows / wheel cycle existing levels | Tab completes partial name";
    // Keeps the typed name when the player comes back to this prompt.
    mResetOnActivate = false;
    // Replaces the base class's editor to allow 128 characters instead of 32. The filter has to be
    // set after this, since the assignment replaces the whole editor.
    mLineEditor = LineEditor(LevelNameMaxLength, "", TextEntryDisplayWidth);
    mLineEditor.setFilter(FilterFileName);
}

void LevelNameEntryUserInterface::onActivate()
{
    TextEntryUserInterface::onActivate();
    mSelectedIndex = 0;
    mLevelNames.clear();
    for (const std::string &name : getSettings()->getLevelList())
        mLevelNames.push_back(stripExtension(name));
    // Needs the new list in place, because the index refers to it. The text has survived
    // activation, so it may match a name at once.
    mFoundExactMatch = findMatch();
}

// The comparison is case-sensitive. With the names alpha, delta and gamma, "delta" gives index 1
// and true, "beta" gives index 1 and false, and "zeta" gives 0 and false. The second search stops
// at the first greater name in list order, so it finds the nearest one only in a sorted list.
bool LevelNameEntryUserInterface::findMatch()
{
    const std::string text = mLineEditor.getString();
    for (size_t i = 0; i < mLevelNames.size(); i++)
        if (mLevelNames[i] == text)
        {
            mSelectedIndex = S32(i);
            return true;
        }
    mSelectedIndex = 0;
    for (size_t i = 0; i < mLevelNames.size(); i++)
        if (mLevelNames[i] > text)
        {
            mSelectedIndex = S32(i);
            break;
        }
    return false;
}

// The flag records whether the text matched before the completion. The second findMatch() moves
// the index to fit the completed text, and its result is left out so that stepSelection() can
// still tell that the player had typed a partial name.
void LevelNameEntryUserInterface::completePartial()
{
    mFoundExactMatch = findMatch();
    mLineEditor.completePartial(mLevelNames, mLineEditor.getString(), 0, "");
    findMatch();
}

bool LevelNameEntryUserInterface::stepSelection(bool up)
{
    // Counts the key as used although there is nothing to select; it also keeps the remainder
    // below from dividing by zero.
    if (mLevelNames.empty()) return true;
    const S32 count = S32(mLevelNames.size());
    if (!mFoundExactMatch)
    {
        completePartial();
        // Lands the step below on the first name after the text.
        if (!up && !mFoundExactMatch) mSelectedIndex--;
    }
    // Adding the count before the second remainder keeps the index from going negative. With three
    // names, Up from 0 gives (-1 + 3) % 3 = 2, and Down from 2 gives 0.
    mSelectedIndex = ((up ? mSelectedIndex - 1 : mSelectedIndex + 1) % count + count) % count;
    mLineEditor.setString(mLevelNames[size_t(mSelectedIndex)]);
    return true;
}

bool LevelNameEntryUserInterface::onKeyDown(InputCode code)
{
    // Delete, Backspace, Enter and Escape are used up here, so the cases below deal with what
    // remains.
    if (TextEntryUserInterface::onKeyDown(code)) return true;
    switch (code)
    {
    case KEY_UP:
    case MOUSE_WHEEL_UP:
        return stepSelection(true);
    case KEY_DOWN:
    case MOUSE_WHEEL_DOWN:
        return stepSelection(false);
    case KEY_TAB:
        completePartial();
        return true;
    default:
        mFoundExactMatch = findMatch();
        return mLineEditor.handleKey(code);
    }
}

void LevelNameEntryUserInterface::render()
{
    const F32 centreX = F32(VideoSystem::getScreenInfo().getGameCanvasWidth()) / 2;
    const F32 size = getEntrySize(mLineEditor.getDisplayString());
    glColor(NeighbourGrey);
    // Clips the window to the list. With the selection at 2 of 10 names, rows 0 to 5 are in range.
    // An empty list makes last -1, and the loop doesn't run.
    const S32 first = std::max(0, mSelectedIndex - LevelNamesAbove);
    const S32 last = std::min(S32(mLevelNames.size()) - 1, mSelectedIndex + LevelNamesBelow);
    for (S32 i = first; i <= last; i++)
        if (i != mSelectedIndex)
            drawCenteredString(centreX, F32(TextEntryLineY + (i - mSelectedIndex) * LevelNameRowStep), size,
                               mLevelNames[size_t(i)].c_str());
    TextEntryUserInterface::render();
}

void LevelNameEntryUserInterface::onAccept(const std::string &text)
{
    UserInterface *editor = getUIManager()->getScreen(screenKeyOf<EditorUserInterface>());
    // The name is handed over before activation, so the editor has it when its screen opens. A
    // null screen gives a null target, and the name is still saved in the settings below.
    if (auto *target = dynamic_cast<EditorLevelNameTarget *>(editor)) target->setLevelFileName(text);
    playBoop();
    if (editor) getUIManager()->activateScreen(editor, false);
    getSettings()->getIniSettings().lastEditorName = text;
    getSettings()->save();
}

void LevelNameEntryUserInterface::onEscape()
{
    playBoop();
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
