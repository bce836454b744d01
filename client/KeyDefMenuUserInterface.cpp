/*
 * Lets the player rebind actions by choosing a row and pressing a new key. Activation copies one
 * of two fixed tables, chosen by input mode, into mItems, and key, mouse and drawing code then
 * work on indexes into that list. mChangingItem decides where a key press goes: at -1 it moves or
 * picks the selection, otherwise the press goes to the capture for that row. A captured code goes
 * into the settings at once, while the settings are saved only when Escape or Back leaves the
 * screen. onActivate has to run before the rest is useful, since until then the list is empty.
 */
#include "client/KeyDefMenuUserInterface.h"

#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/ScreenInfo.h"
#include "media/Cursor.h"
#include "media/Joystick.h"
#include "media/JoystickRender.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{

constexpr S32 TitleTop = 15;
constexpr S32 TitleSize = 30;
constexpr S32 SubTitleTop = 50;
constexpr S32 SubTitleSize = 18;
constexpr S32 ModeNoteTop = 78;
constexpr S32 ModeNoteSize = 14;
// Measured upwards from the bottom of the canvas, unlike the other vertical positions here.
constexpr S32 FooterRise = 35;
constexpr S32 FooterSize = 18;
constexpr S32 ColumnInset = 15;
constexpr S32 LabelInset = 30;
constexpr S32 LabelSize = 15;
constexpr S32 CaptureTextSize = 13;
// One more than KeyDefTextOffset because the capture text is two units smaller than the label: 6 +
// 13/2 and 5 + 15/2 both put the middle 12.5 below the row's top.
constexpr S32 CaptureTextOffset = 6;
constexpr S32 HelpGap = 10;
constexpr S32 HintSize = 15;
// Above this many milliseconds left, the error message is drawn at full opacity; from here down it
// fades.
constexpr U32 FadeMs = 999;

const char *const ModeNote = "You can define different keys for keyboard or joystick mode.  Switch in Options menu.";
const char *const JoystickHint = "HINT: You will be using the left joystick to steer, the right to fire";
const char *const KeyboardHint = "HINT: You will be using the mouse to aim, so make good use of your mouse buttons";
const char *const CaptureText = "Press Key or Button";

const char *const WeaponHelp = "Use as an alternative to Advance Weapon";
const char *const AdvanceHelp = "Toggles your weapons, use as an alternative to Select Weapon commands";
const char *const Module1Help = "Module 1 will be active while this key/button is held down";
const char *const Module2Help = "Module 2 will be active while this key/button is held down";
const char *const ScoreboardHelp = "Scoreboard will be visible while this key/button is held down";

const Color Cyan(0, 1, 1);
const Color Red(1, 0, 0);
const Color Green(0, 1, 0);
const Color Yellow(1, 1, 0);
const Color White(1, 1, 1);
const Color SelectedFill(0, 0, 0.4f);
const Color SelectedOutline(0, 0, 1);

// All column 1 rows must come before the column 2 rows, since the code finds a row's place from
// its index alone. Here 12 rows on the left are followed by 11 on the right. The two "Advance
// Weapon" rows are separate bindings, so the action can have two keys.
const KeyDefMenuItem KeyboardItems[] = {
    {"Ship Up", 1, BINDING_SHIPUP, ""},
    {"Ship Down", 1, BINDING_SHIPDOWN, ""},
    {"Ship Left", 1, BINDING_SHIPLEFT, ""},
    {"Ship Right", 1, BINDING_SHIPRIGHT, ""},
    {"Fire", 1, BINDING_FIRE, "The mouse will always be used to aim your ship"},
    {"Activate Module 1", 1, BINDING_ACTIVATEMODULE1, Module1Help},
    {"Activate Module 2", 1, BINDING_ACTIVATEMODULE2, Module2Help},
    {"Drop Flag", 1, BINDING_DROPITEM, "Drop flag when this key is pressed"},
    {"Configure Ship Loadouts", 1, BINDING_SHOWLOADOUTMENU, ""},
    {"Toggle Map Mode", 1, BINDING_SHOWCMDRMAP, ""},
    {"Show Scoreboard", 1, BINDING_SHOWSCOREBOARD, ScoreboardHelp},
    {"Toggle Level Rating", 1, BINDING_TOGGLERATING, ""},
    {"Select Weapon 1", 2, BINDING_SELWEAPON1, WeaponHelp},
    {"Select Weapon 2", 2, BINDING_SELWEAPON2, WeaponHelp},
    {"Select Weapon 3", 2, BINDING_SELWEAPON3, WeaponHelp},
    {"Advance Weapon", 2, BINDING_SELNEXTWEAPON, AdvanceHelp},
    {"Advance Weapon", 2, BINDING_SELNEXTWEAPON2, AdvanceHelp},
    {"Previous Weapon", 2, BINDING_SELPREVWEAPON, AdvanceHelp},
    {"Quick Chat", 2, BINDING_QUICKCHAT, ""},
    {"Team Chat", 2, BINDING_TEAMCHAT, ""},
    {"Global Chat", 2, BINDING_GLOBALCHAT, ""},
    {"Enter Command", 2, BINDING_COMMAND, ""},
    {"Record Voice Msg", 2, BINDING_VOICECHAT, ""},
};

// The same ordering rule holds: 10 left rows, then 8 right ones. There are no rows for ship
// movement or firing in this mode.
const KeyDefMenuItem JoystickItems[] = {
    {"Advance Weapon", 1, BINDING_SELNEXTWEAPON, AdvanceHelp},
    {"Advance Weapon", 1, BINDING_SELNEXTWEAPON2, AdvanceHelp},
    {"Previous Weapon", 1, BINDING_SELPREVWEAPON, AdvanceHelp},
    {"Activate Module 1", 1, BINDING_ACTIVATEMODULE1, Module1Help},
    {"Activate Module 2", 1, BINDING_ACTIVATEMODULE2, Module2Help},
    {"Drop Flag", 1, BINDING_DROPITEM, ""},
    {"Configure Loadout", 1, BINDING_SHOWLOADOUTMENU, ""},
    {"Toggle Map Mode", 1, BINDING_SHOWCMDRMAP, ""},
    {"Show Scoreboard", 1, BINDING_SHOWSCOREBOARD, ScoreboardHelp},
    {"Toggle Level Rating", 1, BINDING_TOGGLERATING, ""},
    {"Select Weapon 1", 2, BINDING_SELWEAPON1, WeaponHelp},
    {"Select Weapon 2", 2, BINDING_SELWEAPON2, WeaponHelp},
    {"Select Weapon 3", 2, BINDING_SELWEAPON3, WeaponHelp},
    {"Quick Chat", 2, BINDING_QUICKCHAT, ""},
    {"Team Chat", 2, BINDING_TEAMCHAT, ""},
    {"Global Chat", 2, BINDING_GLOBALCHAT, ""},
    {"Enter Command", 2, BINDING_COMMAND, ""},
    {"Record Voice Msg", 2, BINDING_VOICECHAT, ""},
};

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

// Relies on the stick codes being contiguous in the InputCode enum, from STICK_1_LEFT to
// STICK_2_DOWN.
bool isStickDirection(InputCode code)
{
    return code >= STICK_1_LEFT && code <= STICK_2_DOWN;
}

// Must stay in step with the switch in onKeyDown. That switch treats any code without its own case
// as a left or right move, so a key added only here would jump between the columns.
bool isNavigationKey(InputCode code)
{
    switch (code)
    {
    case KEY_SPACE: case KEY_ENTER: case BUTTON_START: case MOUSE_LEFT:
    case KEY_LEFT: case KEY_RIGHT: case BUTTON_DPAD_LEFT: case BUTTON_DPAD_RIGHT:
    case KEY_UP: case BUTTON_DPAD_UP: case KEY_DOWN: case BUTTON_DPAD_DOWN:
    case KEY_ESCAPE: case BUTTON_BACK:
        return true;
    default:
        return false;
    }
}

} // namespace

// Static, so it is shared by all instances and holds the value of the latest buildItems call; 0
// before the first.
S32 KeyDefMenuUserInterface::mFirstItemInCol2 = 0;

// Keeps the pointers without copying the text, so the strings must outlive the item. The tables
// pass string literals, which last for the whole program.
KeyDefMenuItem::KeyDefMenuItem(const char *text, S32 column, BindingName binding, const char *helpString)
    : text(text), column(column), binding(binding), helpString(helpString)
{
}

KeyDefMenuItem::~KeyDefMenuItem() = default;

KeyDefMenuUserInterface::KeyDefMenuUserInterface(UIClientGame *game)
    : UserInterface(game), mErrorMsgTimer(KeyDefErrorMessageMs), mMenuTitle("Define Keys"),
      mMenuFooter("UP, DOWN, LEFT, RIGHT to choose | ENTER to select | ESC exits menu")
{
    mErrorMsgTimer.clear();
}

KeyDefMenuUserInterface::~KeyDefMenuUserInterface() = default;

void KeyDefMenuUserInterface::onActivate()
{
    // Going back to the first row also keeps the index valid when the mode has changed: row 20
    // exists in the keyboard list of 23 but not in the joystick list of 18.
    mSelectedIndex = 0;
    mChangingItem = -1;
    mErrorMsgTimer.clear();
    mErrorMessage.clear();
    const bool joystick = getSettings()->getInputMode() == INPUT_MODE_JOYSTICK;
    mMenuTitle = joystick ? "Define Keys: [Joystick]" : "Define Keys: [Keyboard]";
    buildItems();
}

void KeyDefMenuUserInterface::buildItems()
{
    const bool joystick = getSettings()->getInputMode() == INPUT_MODE_JOYSTICK;
    if (joystick)
        mItems.assign(std::begin(JoystickItems), std::end(JoystickItems));
    else
        mItems.assign(std::begin(KeyboardItems), std::end(KeyboardItems));
    // The number of column 1 rows equals the index of the first column 2 row only because the
    // tables list column 1 first. The keyboard list gives 12, the joystick list 10.
    mFirstItemInCol2 = S32(std::count_if(mItems.begin(), mItems.end(), [](const auto &i) { return i.column == 1; }));
    mMaxMenuItemsInAnyCol = std::max(mFirstItemInCol2, S32(mItems.size()) - mFirstItemInCol2);
}

void KeyDefMenuUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    mErrorMsgTimer.update(timeDelta);
}

// The scan includes the row itself, which accounts for the first match, so a second match means
// another row shares the code. Only rows of the current list are compared.
bool KeyDefMenuUserInterface::isDuplicate(S32 index) const
{
    if (index < 0 || index >= S32(mItems.size())) return false;
    GameSettings *settings = getSettings();
    const InputCode code = getInputCode(settings, mItems[size_t(index)].binding);
    S32 count = 0;
    for (const KeyDefMenuItem &item : mItems)
        if (getInputCode(settings, item.binding) == code && ++count >= 2) return true;
    return false;
}

void KeyDefMenuUserInterface::showError(const char *message)
{
    mErrorMessage = message;
    // Restarts the full six seconds even if an earlier message is still showing.
    mErrorMsgTimer.reset(KeyDefErrorMessageMs, KeyDefErrorMessageMs);
}

// True when the code was used by the capture (it always is).
bool KeyDefMenuUserInterface::captureKey(InputCode code)
{
    playBoop();
    // Cancelling leaves the old binding as it was. The refused keys below leave mChangingItem set,
    // so the capture goes on waiting for another key.
    if (code == KEY_ESCAPE || code == BUTTON_BACK)
        mChangingItem = -1;
    else if (code >= KEY_F1 && code <= KEY_F12)
        showError(KeyDefReservedFKeysMessage);
    else if (code == KEY_CTRL)
        showError(KeyDefReservedCtrlMessage);
    else if (isStickDirection(code))
        ; // the sticks steer and aim; they are never bound
    else
    {
        // The index is in range because onKeyDown checks it before calling. Enter, Space and the
        // left mouse button get here too, and are bound rather than treated as navigation.
        setInputCode(getSettings(), mItems[size_t(mChangingItem)].binding, code);
        mChangingItem = -1;
    }
    return true;
}

// Keeps the same row where it can: keyboard index 3 goes to 3 + 12 = 15, and back to 3. The left
// column's last row has no partner, as 11 + 12 = 23 is past the end, so it goes to index 0.
void KeyDefMenuUserInterface::moveAcross()
{
    const S32 count = S32(mItems.size());
    if (mItems[size_t(mSelectedIndex)].column == 1)
    {
        mSelectedIndex += mFirstItemInCol2;
        if (mSelectedIndex >= count) mSelectedIndex = 0;
        return;
    }
    mSelectedIndex -= mFirstItemInCol2;
    while (mSelectedIndex > 0 && mItems[size_t(mSelectedIndex)].column == 2)
        mSelectedIndex--;
}

bool KeyDefMenuUserInterface::onKeyDown(InputCode code)
{
    // A capture sees every key first: the base's screen keys (F5, F7) are
    // among the reserved ones it must refuse with its message.
    if (mChangingItem >= 0 && mChangingItem < S32(mItems.size()))
    {
        // The base handler is bypassed during a capture, so the input idle time is reset here.
        mTimeSinceLastInput = 0;
        return captureKey(code);
    }
    const bool handledByBase = UserInterface::onKeyDown(code);
    // The base sees the key first, but a navigation key is handled below whatever the base
    // returned. The empty check protects the indexing and the count - 1 wrap that follow.
    if (!isNavigationKey(code) || mItems.empty()) return handledByBase;

    playBoop();
    const S32 count = S32(mItems.size());
    if (mSelectedIndex >= count) mSelectedIndex = 0;
    switch (code)
    {
    case KEY_SPACE: case KEY_ENTER: case BUTTON_START: case MOUSE_LEFT:
        mChangingItem = mSelectedIndex;
        return true;
    case KEY_ESCAPE: case BUTTON_BACK:
        getSettings()->save();
        getUIManager()->returnToPreviousScreen();
        return true;
    case KEY_UP: case BUTTON_DPAD_UP:
        // Up and down run through both columns as one list: down from keyboard index 11 reaches
        // 12, the top of the right column, and up from 0 wraps to 22.
        mSelectedIndex = mSelectedIndex == 0 ? count - 1 : mSelectedIndex - 1;
        break;
    case KEY_DOWN: case BUTTON_DPAD_DOWN:
        mSelectedIndex = mSelectedIndex == count - 1 ? 0 : mSelectedIndex + 1;
        break;
    default:
        moveAcross();
        break;
    }
    Cursor::hideCursor();
    return true;
}

void KeyDefMenuUserInterface::onMouseMoved()
{
    UserInterface::onMouseMoved();
    Cursor::showCursor();
    const S32 count = S32(mItems.size());
    if (count == 0) return;
    const Point &mouse = screenInfo().getMousePos();
    const bool rightHalf = mouse.x >= F32(screenInfo().getGameCanvasWidth() - ColumnInset) / 2;
    // With rows starting at 130 and 30 high, a mouse y of 200 gives floor(70 / 30) = 2; in the
    // right half of the keyboard list that becomes 2 + 12 = 14. Positions above the rows clamp to
    // the first one.
    S32 row = S32(std::floor((mouse.y - F32(KeyDefFirstRowY)) / F32(KeyDefRowHeight)));
    row = std::clamp(row, 0, count - 1);
    if (rightHalf) row = std::clamp(row + mFirstItemInCol2, 0, count - 1);
    mSelectedIndex = row;
    if (rightHalf)
        while (mSelectedIndex < count - 1 && mItems[size_t(mSelectedIndex)].column == 1)
            mSelectedIndex++;
    else
        while (mSelectedIndex > 0 && mItems[size_t(mSelectedIndex)].column == 2)
            mSelectedIndex--;
}

void KeyDefMenuUserInterface::renderRow(S32 index, S32 canvasWidth) const
{
    const KeyDefMenuItem &item = mItems[size_t(index)];
    const S32 colWidth = canvasWidth / 2 - ColumnInset;
    // Column 2 rows count from the top again: keyboard index 15 is row 3, at y = 130 + 3 * 30 =
    // 220.
    const S32 row = item.column == 2 ? index - mFirstItemInCol2 : index;
    const S32 y = KeyDefFirstRowY + KeyDefRowHeight * row;
    const S32 x0 = colWidth * (item.column - 1);

    if (index == mSelectedIndex)
        drawFilledRect(x0 + ColumnInset, y, x0 + canvasWidth / 2, y + KeyDefRowHeight + 1, SelectedFill,
                       SelectedOutline);
    glColor(Cyan);
    drawString(x0 + LabelInset, y + KeyDefTextOffset, LabelSize, item.text);

    // On a canvas 800 wide, colWidth is 385, so the bindings start at 30 + 211 = 241 on the left
    // and 385 + 241 = 626 on the right.
    const S32 x = x0 + LabelInset + colWidth * 11 / 20;
    if (index == mChangingItem)
    {
        glColor(Red);
        drawString(x, y + CaptureTextOffset, CaptureTextSize, CaptureText);
        return;
    }
    const S32 code = getInputCode(getSettings(), item.binding);
    const S32 preset = Joystick::getSelectedPresetIndex();
    // The symbol is placed by its centre, so half its width is added to make narrow and wide
    // symbols start at the same x.
    const F32 centre = F32(x) + F32(JoystickRender::getButtonSymbolWidth(preset, code)) / 2;
    JoystickRender::drawButtonSymbol(centre, F32(y + KeyDefTextOffset), preset, code,
                                     isDuplicate(index) ? &Red : nullptr);
}

void KeyDefMenuUserInterface::render()
{
    UIClientGame *game = getGame();
    if (game && game->hasConnectionToServer()) getUIManager()->renderGameScreenDimmed();

    const S32 canvasWidth = screenInfo().getGameCanvasWidth();
    const S32 canvasHeight = screenInfo().getGameCanvasHeight();
    glColor(White);
    drawCenteredString(TitleTop, TitleSize, mMenuTitle.c_str());
    drawCenteredString(SubTitleTop, SubTitleSize, mMenuSubTitle.c_str());
    glColor(Green);
    drawCenteredString(ModeNoteTop, ModeNoteSize, ModeNote);
    glColor(White);
    drawCenteredString(canvasHeight - FooterRise, FooterSize, mMenuFooter.c_str());

    if (mSelectedIndex >= S32(mItems.size())) mSelectedIndex = 0;
    for (S32 i = 0; i < S32(mItems.size()); i++)
        renderRow(i, canvasWidth);

    // Placed under the longer column so the help lines clear both: 130 + 12 * 30 + 10 = 500 for
    // the keyboard, 440 for the joystick.
    const S32 yh = KeyDefFirstRowY + mMaxMenuItemsInAnyCol * KeyDefRowHeight + HelpGap;
    if (!mItems.empty())
    {
        glColor(Green);
        drawCenteredString(yh, HintSize, mItems[size_t(mSelectedIndex)].helpString);
    }
    glColor(Yellow);
    const bool joystick = getSettings()->getInputMode() == INPUT_MODE_JOYSTICK;
    drawCenteredString(yh + 20, HintSize, joystick ? JoystickHint : KeyboardHint);

    const U32 left = mErrorMsgTimer.getCurrent();
    if (left > 0)
    {
        // Opaque for about five seconds, then fading over the last one: 500 ms left gives an alpha
        // of 0.5.
        glColor(Red, left > FadeMs ? 1.0f : F32(left) / 1000.0f);
        drawCenteredString(yh + 40, HintSize, mErrorMessage.c_str());
    }
}

} // namespace Vyn
