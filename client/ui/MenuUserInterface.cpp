/*
 * Keeps a list of items with one selected index and one scroll offset, and turns keys, mouse
 * movement and timer ticks into changes of those two numbers, from which each frame is drawn. An
 * ordinary key goes to the base screen first, then to the items' shortcuts, then to the selected
 * item, and is read as navigation last. A flag recording whether the mouse or the keyboard chose
 * the row decides how the list scrolls. Drawing is not read-only: it settles the scroll offset for
 * the frame. The second class wraps the first with a one-time splash screen, a fade and a logo.
 */
#include "client/ui/MenuUserInterface.h"

#include "client/ui/SplashUserInterface.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "core/StringUtils.h"
#include "game/MainLoop.h"
#include "media/Cursor.h"
#include "media/FontManager.h"
#include "media/Joystick.h"
#include "media/JoystickRender.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/Logo.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr S32 TitleTop = 15;
constexpr S32 TitleSize = 30;
constexpr S32 SubtitleTop = 50;
constexpr S32 SubtitleSize = 18;
constexpr S32 GameParamYStart = 70;
constexpr S32 MainMenuYShift = 40;

// Both arrows hang from a reference y: the base lies 12 above it, the up arrow's apex 32 above it
// and the down arrow's apex 18 below it, so the triangles are 20 and 30 high.
constexpr S32 ArrowHalfBase = 50;
constexpr S32 ArrowBaseRise = 12;
constexpr S32 UpArrowApexRise = 32;
constexpr S32 DownArrowApexDrop = 18;
constexpr S32 DownArrowGap = 6;

constexpr S32 EditingHintsRise = 65; // from the canvas bottom
constexpr S32 HelpRise = 85;
constexpr S32 HintSize = 15;
constexpr F32 EditingHintsAlpha = 0.6f;

constexpr S32 FooterRise = 35;
constexpr S32 FooterSize = 18;
constexpr S32 FooterButtonRise = 31;
constexpr S32 FooterCentreShift = 15;
constexpr S32 FooterBackShift = 4;
inline constexpr const char *JoystickFooterText = "to choose |  to select |  exits menu";

constexpr S32 NoticeSize = 25;
constexpr S32 NoticePadding = 40; // both sides together
constexpr S32 NoticeHeight = 45;
constexpr S32 NoticeTextDrop = 10;
constexpr S32 NoticeCornerCut = 10;

constexpr Color BlackColor(0.0f);

// Shared by all menus with the introduction, so the first one activated uses it up for the others
// too.
bool gShowIntro = true;

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

// The phase after loading counts as well, so keys stay blocked until the server leaves both
// phases.
bool isLoadingLevels()
{
    return gServerGame &&
           (gServerGame->getHostingPhase() == LoadingLevels || gServerGame->getHostingPhase() == DoneLoadingLevels);
}
} // namespace

// ---- Construction and items ----

MenuUserInterface::MenuUserInterface(UIClientGame *game)
    : UserInterface(game), mScrollTimer(0), mNoticeTimer(0), mMenuSubtitleColor(Colors::white)
{
    // During construction the virtual calls inside resolve to this class, so a derived menu's own
    // initialize, getGap or getTextSize has no effect here.
    MenuUserInterface::initialize();
}

MenuUserInterface::MenuUserInterface(UIClientGame *game, const std::string &title) : MenuUserInterface(game)
{
    // Set after the delegated constructor has run, because initialize writes the default title.
    mMenuTitle = title;
}

MenuUserInterface::~MenuUserInterface() = default;

// Leaves the items, the timers, the notice and the subtitle colour as they are.
void MenuUserInterface::initialize()
{
    mMenuTitle = DefaultMenuTitle;
    mMenuSubtitle.clear();
    mSelectedIndex = 0;
    mItemSelectedWithMouse = false;
    mFirstVisibleItem = 0;
    mRenderInstructions = true;
    mRenderSpecialInstructions = true;
    mIgnoreNextMouseEvent = false;
    mAssociatedObject = nullptr;
    const S32 rowHeight = getGap(MenuItemSizeNormal) + getTextSize(MenuItemSizeNormal);
    // Whole rows only. With the base sizes a row takes 18 + 23 = 41, so a canvas 600 high gives
    // (600 - 150) / 41 = 10 rows. The figure is stored, so it does not follow later changes of
    // canvas or row size by itself.
    mMaxMenuItemsShown = (screenInfo().getGameCanvasHeight() - MenuReservedHeight) / rowHeight;
}

void MenuUserInterface::addMenuItem(MenuItem *item)
{
    addMenuItem(MenuItemPtr(item));
}

void MenuUserInterface::addMenuItem(const MenuItemPtr &item)
{
    // The item must not be null, as it is used at once.
    item->setMenu(this);
    mMenuItems.push_back(item);
}

MenuItem *MenuUserInterface::getMenuItem(S32 index) const
{
    // There is no range check, and a negative index would become a huge unsigned one. The pointer
    // is borrowed and may dangle once the list drops the item.
    return mMenuItems[size_t(index)].get();
}

void MenuUserInterface::clearMenuItems()
{
    // Selection and scroll keep their numbers. On the empty list the selection simply names
    // nothing, and after a refill it names whatever item then has that index.
    mMenuItems.clear();
}

void MenuUserInterface::sortMenuItems()
{
    // The selected index is not moved along with its item, so after sorting it may name a
    // different one.
    std::sort(mMenuItems.begin(), mMenuItems.end(), [](const MenuItemPtr &a, const MenuItemPtr &b) {
        return lcase(a->getLabel()) < lcase(b->getLabel());
    });
}

S32 MenuUserInterface::selectFirstItemStartingWith(const std::string &prefix) const
{
    const S32 count = getMenuItemCount();
    if (count == 0) return mSelectedIndex;
    // A single letter looks from the next item on, so that typing it again steps.
    const S32 start = prefix.size() < 2 ? 1 : 0;
    // With five items and item 3 selected, "a" tests 4, 0, 1, 2 and finally 3 itself, while "ab"
    // starts at 3, so a longer prefix can stay where it is. An empty prefix matches at once and
    // gives the next item. The modulo also brings a selection beyond the end back into range.
    const S32 from = (mSelectedIndex < 0 ? 0 : mSelectedIndex % count) + start;
    for (S32 i = 0; i < count; i++)
    {
        const S32 index = (from + i) % count;
        if (lcase(mMenuItems[size_t(index)]->getValue()).starts_with(prefix)) return index;
    }
    return mSelectedIndex;
}

void MenuUserInterface::getMenuResponses(std::vector<std::string> &responses) const
{
    for (const MenuItemPtr &item : mMenuItems)
        responses.push_back(item->getValue());
}

S32 MenuUserInterface::getTotalMenuItemHeight() const
{
    S32 height = 0;
    // Uses each item's own size and counts the gap after the last row too, whereas getYStart
    // reckons with normal rows throughout.
    for (const MenuItemPtr &item : mMenuItems)
        height += getTextSize(item->getSize()) + getGap(item->getSize());
    return height;
}

void MenuUserInterface::showFadingNotice(U32 ms, S32 top, const std::string &text)
{
    // A new notice replaces the one showing and restarts its time. A duration under NoticeFadeMs
    // starts partly transparent, and zero shows nothing.
    mNoticeTimer.reset(ms);
    mNoticeTop = top;
    mNoticeText = text;
}

// ---- Geometry ----

S32 MenuUserInterface::getTextSize(S32 size) const
{
    return size == MenuItemSizeNormal ? NormalMenuTextSize : SmallMenuTextSize;
}

S32 MenuUserInterface::getGap(S32) const
{
    return MenuItemGap;
}

bool MenuUserInterface::isScrolling() const
{
    // A list that fits exactly does not scroll.
    return getMenuItemCount() > mMaxMenuItemsShown;
}

S32 MenuUserInterface::getRowCount() const
{
    return isScrolling() ? mMaxMenuItemsShown : getMenuItemCount();
}

S32 MenuUserInterface::getMaxFirstItem() const
{
    // With 25 items and 10 rows the last page starts at 15 and shows 15 to 24. A list that fits
    // gives 0.
    const S32 first = getMenuItemCount() - mMaxMenuItemsShown;
    return first < 1 ? 0 : first;
}

S32 MenuUserInterface::clampFirstItem(S32 first) const
{
    return first < 0 ? 0 : std::min(first, getMaxFirstItem());
}

S32 MenuUserInterface::getYStart() const
{
    // By what this screen is, not by which is current: a menu drawn beneath
    // a message box keeps its place.
    const UIManager *manager = getUIManager();
    // Without a manager neither comparison holds, and the menu gets the plain centred position.
    const auto isThis = [this, manager](const ScreenKey &key)
    { return manager && manager->findScreen(key) == this; };
    if (isThis(screenKeyOf<GameParamUserInterface>())) return GameParamYStart;
    const S32 rowHeight = getGap(MenuItemSizeNormal) + getTextSize(MenuItemSizeNormal);
    const S32 rows = std::min(getMenuItemCount(), mMaxMenuItemsShown);
    // Four normal rows on a canvas 600 high start at (600 - 164) / 2 = 218, and the main menu at
    // 258. Limiting the rows to those shown keeps a long list from starting above the canvas.
    S32 y = (screenInfo().getGameCanvasHeight() - rows * rowHeight) / 2;
    if (isThis(screenKeyOf<MainMenuUserInterface>())) y += MainMenuYShift;
    return y;
}

bool MenuUserInterface::hasSelection() const
{
    // One unsigned comparison covers both ends: -1 turns into the largest U32 and fails, as does
    // any index on an empty list.
    return U32(mSelectedIndex) < U32(mMenuItems.size());
}

MenuItemPtr MenuUserInterface::getSelectedItem() const
{
    // Returned as an owning pointer, so a caller can go on using the item even if a callback
    // empties the list.
    return hasSelection() ? mMenuItems[size_t(mSelectedIndex)] : nullptr;
}

S32 MenuUserInterface::updateFirstVisibleItem()
{
    S32 first = 0;
    if (isScrolling())
    {
        // The keyboard keeps a neighbouring row in sight; the mouse does not, or pointing at an
        // edge row would shift the list on the next frame, past the timer that paces trackMouse.
        const S32 context = mItemSelectedWithMouse ? 0 : 1;
        first = mFirstVisibleItem;
        if (mSelectedIndex - mFirstVisibleItem < context)
            first = mSelectedIndex - context;
        else if (mSelectedIndex - mFirstVisibleItem > mMaxMenuItemsShown - context - 1)
            first = mSelectedIndex - mMaxMenuItemsShown + context + 1;
    }
    // With 25 items, 10 rows and the top at 0, moving down to item 9 by keyboard gives 9 - 10 + 2
    // = 1, so item 10 shows below it. At item 24 the sum is 16, which the clamp brings back to 15.
    mFirstVisibleItem = clampFirstItem(first);
    return mFirstVisibleItem;
}

// ---- Drawing ----

void MenuUserInterface::render()
{
    // Must be matched by the pop at the end, so an early return added between them would leave the
    // context pushed.
    FontManager::pushFontContext(MenuContext);
    UIClientGame *game = getGame();
    if (game && game->hasConnectionToServer()) getUIManager()->renderGameScreenDimmed();

    glColor(Colors::white);
    drawCenteredString(TitleTop, TitleSize, mMenuTitle.c_str());
    glColor(mMenuSubtitleColor);
    drawCenteredString(SubtitleTop, SubtitleSize, mMenuSubtitle.c_str());

    if (mRenderInstructions) renderFooter();
    // Has to come before the arrows, since it updates the first visible item they read.
    renderRows();
    renderScrollArrows();
    renderItemHelp();
    renderNotice();
    renderExtras();
    FontManager::popFontContext();
}

void MenuUserInterface::renderRows()
{
    const S32 rows = getRowCount();
    const S32 first = updateFirstVisibleItem();
    const S32 canvasWidth = screenInfo().getGameCanvasWidth();
    S32 y = getYStart();
    // The count is read again on each pass because drawing an item may shorten the list.
    for (S32 i = 0; i < rows && first + i < getMenuItemCount(); i++)
    {
        // A copy: drawing an item may rebuild the list.
        const MenuItemPtr item = mMenuItems[size_t(first + i)];
        const S32 textSize = getTextSize(item->getSize());
        const S32 gap = getGap(item->getSize());
        const bool selected = first + i == mSelectedIndex;
        // Drawn before the item so that its text lies on top. The bar reaches almost half a gap
        // each way: a normal row at y 218 gets 210 to 249, and the next row's bar would begin at
        // 251.
        if (selected) drawMenuItemHighlight(0, y - gap / 2 + 1, canvasWidth, y + textSize + gap / 2 - 1, false);
        item->render(y, textSize, selected);
        y += textSize + gap;
    }
}

void MenuUserInterface::renderScrollArrows() const
{
    if (!isScrolling()) return;
    const F32 center = F32(screenInfo().getGameCanvasWidth() / 2);
    const auto drawArrow = [center](S32 y, S32 apexY) {
        const F32 vertices[] = {center - ArrowHalfBase, F32(y - ArrowBaseRise), center + ArrowHalfBase,
                                F32(y - ArrowBaseRise), center, F32(apexY)};
        glColor(BlackColor);
        drawVertexArray(vertices, 3, GL_TRIANGLES);
        glColor(Colors::blue);
        drawVertexArray(vertices, 3, GL_LINE_LOOP);
    };
    const S32 yStart = getYStart();
    if (mFirstVisibleItem > 0) drawArrow(yStart, yStart - UpArrowApexRise);
    if (mFirstVisibleItem < getMaxFirstItem())
    {
        const S32 rowHeight = getGap(MenuItemSizeNormal) + getTextSize(MenuItemSizeNormal);
        // Below the last full row: with ten rows starting at 95, y is 95 + 410 + 6 = 511, so the
        // base lies at 499, inside the last gap, and the apex at 529.
        const S32 y = yStart + mMaxMenuItemsShown * rowHeight + DownArrowGap;
        drawArrow(y, y + DownArrowApexDrop);
    }
}

void MenuUserInterface::renderItemHelp() const
{
    const MenuItemPtr item = getSelectedItem();
    if (!item) return;
    const S32 canvasHeight = screenInfo().getGameCanvasHeight();
    if (mRenderSpecialInstructions)
    {
        glColor(Colors::green, EditingHintsAlpha);
        drawCenteredString(canvasHeight - EditingHintsRise, HintSize, item->getSpecialEditingInstructions().c_str());
    }
    glColor(Colors::yellow);
    drawCenteredString(canvasHeight - HelpRise, HintSize, item->getHelp().c_str());
}

void MenuUserInterface::renderFooter() const
{
    GameSettings *settings = getSettings();
    // Without settings the keyboard text is used.
    if (settings && settings->getInputMode() == INPUT_MODE_JOYSTICK)
    {
        renderJoystickFooter();
        return;
    }
    glColor(Colors::white);
    drawCenteredString(screenInfo().getGameCanvasHeight() - FooterRise, FooterSize, KeyboardMenuFooter);
}

void MenuUserInterface::renderJoystickFooter() const
{
    const S32 preset = Joystick::getSelectedPresetIndex();
    const S32 canvasHeight = screenInfo().getGameCanvasHeight();
    const F32 textY = F32(canvasHeight - FooterRise);
    const F32 buttonY = F32(canvasHeight - FooterButtonRise);
    // The whole line is measured first so that it can be centred. The measured text has the same
    // characters as the pieces drawn below, with two of the spaces in other places, so a change to
    // either must be made in both.
    const S32 total = JoystickRender::getButtonSymbolWidth(preset, BUTTON_DPAD_UP) +
                      JoystickRender::getButtonSymbolWidth(preset, BUTTON_DPAD_DOWN) +
                      JoystickRender::getButtonSymbolWidth(preset, BUTTON_START) +
                      JoystickRender::getButtonSymbolWidth(preset, BUTTON_BACK) +
                      getStringWidth(FooterSize, JoystickFooterText);

    F32 x = F32(screenInfo().getGameCanvasWidth() / 2 - total / 2 - FooterCentreShift);
    // Both helpers advance the same x, so the order of the calls below is the order on screen.
    const auto symbol = [&](InputCode code, F32 y, F32 shift) {
        JoystickRender::drawButtonSymbol(x + shift, y, preset, code);
        x += shift + F32(JoystickRender::getButtonSymbolWidth(preset, code));
    };
    const auto text = [&](const char *words) {
        // Set for each piece, so the words are white whatever colour the symbol before them left
        // behind.
        glColor(Colors::white);
        x += F32(drawStringAndGetWidth(x, textY, F32(FooterSize), words));
    };
    symbol(BUTTON_DPAD_UP, textY, 0);
    text(" ");
    symbol(BUTTON_DPAD_DOWN, textY, 0);
    text(" ");
    text("to choose | ");
    symbol(BUTTON_START, buttonY, 0);
    text("to select | ");
    symbol(BUTTON_BACK, buttonY, FooterBackShift);
    text("exits menu");
}

void MenuUserInterface::renderNotice() const
{
    const U32 remaining = mNoticeTimer.getCurrent();
    if (remaining == 0) return;
    // Full strength until the last second, then proportional: 250 ms left gives 0.25. The division
    // must be in floating point, as integers would give 0.
    const F32 alpha = remaining < NoticeFadeMs ? F32(remaining) / F32(NoticeFadeMs) : 1;
    const S32 canvasWidth = screenInfo().getGameCanvasWidth();
    const S32 width = getStringWidth(NoticeSize, mNoticeText.c_str());
    // Text 200 wide on a canvas 800 wide gives left 280 and right 520, which is the text plus 20
    // of padding on each side.
    const S32 left = (canvasWidth - width - NoticePadding) / 2;
    const F32 right = F32(canvasWidth - left), top = F32(mNoticeTop), bottom = F32(mNoticeTop + NoticeHeight);

    glColor(Colors::red40, alpha);
    drawCutCornerBox(F32(left), top, right, bottom, F32(NoticeCornerCut), GL_TRIANGLE_FAN);
    glColor(Colors::red, alpha);
    drawCutCornerBox(F32(left), top, right, bottom, F32(NoticeCornerCut), GL_LINE_LOOP);
    glColor(Colors::white, alpha);
    drawCenteredString(mNoticeTop + NoticeTextDrop, NoticeSize, mNoticeText.c_str());
}

void MenuUserInterface::renderExtras() {}

// ---- Idle and mouse ----

void MenuUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    mScrollTimer.update(timeDelta);
    mNoticeTimer.update(timeDelta);
    // A resting pointer sends no movement events, so edge scrolling is also driven from here. The
    // timers are updated first, so a wait that ends in this tick counts at once.
    if (mItemSelectedWithMouse) trackMouse();
}

// Pins the selection to the rows in view and scrolls at the edges by at most one row per
// MenuScrollStepMs. Away from the edges the wait is cancelled, so the next touch of an edge
// scrolls without delay.
void MenuUserInterface::trackMouse()
{
    if (isScrolling())
    {
        // Pointing at the top row already counts as the edge. With the top at 5, the list moves to
        // 4 and the selection follows, so the condition holds again on the next tick until the top
        // is 0.
        if (mFirstVisibleItem >= mSelectedIndex)
        {
            if (mScrollTimer.getCurrent() == 0 && mFirstVisibleItem > 0)
            {
                mFirstVisibleItem--;
                mScrollTimer.reset(MenuScrollStepMs);
            }
            mSelectedIndex = mFirstVisibleItem;
        }
        else if (mSelectedIndex > mFirstVisibleItem + mMaxMenuItemsShown - 1)
        {
            // The pointer can give an index below the window. With the top at 0 and ten rows,
            // index 14 moves the top to 1 and pins the selection to 10.
            if (mScrollTimer.getCurrent() == 0)
            {
                mFirstVisibleItem++;
                mScrollTimer.reset(MenuScrollStepMs);
            }
            mSelectedIndex = mFirstVisibleItem + mMaxMenuItemsShown - 1;
        }
        else
            mScrollTimer.clear();
    }

    if (mSelectedIndex < 0)
    {
        mSelectedIndex = 0;
        mFirstVisibleItem = 0;
    }
    else if (mSelectedIndex >= getMenuItemCount())
    {
        // Also undoes a step past the last page: with 25 items and ten rows, a top of 16 and
        // selection of 25 become 15 and 24.
        mSelectedIndex = getMenuItemCount() - 1;
        mFirstVisibleItem = getMaxFirstItem();
    }
}

// Takes the middle of each gap as the border between rows, and a pointer above the list as the
// first visible row. The result is raw and may lie beyond the window or the list, so onMouseMoved
// passes it through trackMouse.
S32 MenuUserInterface::getSelectedMenuItem()
{
    const F32 mouseY = screenInfo().getMousePos().y;
    S32 y = getYStart();
    if (F32(y) >= mouseY) return mFirstVisibleItem;

    const S32 count = getMenuItemCount();
    for (S32 i = 0; i < count - 1; i++)
    {
        const S32 index = mFirstVisibleItem + i;
        // The walk covers as many rows as there are items, counted from the first visible one, so
        // on a scrolled list it runs past the end, where normal rows are assumed.
        const S32 size = index < count ? mMenuItems[size_t(index)]->getSize() : MenuItemSizeNormal;
        y += getGap(size) / 2 + getTextSize(size);
        if (mouseY < F32(y)) return index;
        y += getGap(size) / 2;
    }
    return mFirstVisibleItem + count - 1;
}

void MenuUserInterface::onMouseMoved()
{
    // The request lasts for one event only.
    if (mIgnoreNextMouseEvent)
    {
        mIgnoreNextMouseEvent = false;
        return;
    }
    UserInterface::onMouseMoved();
    if (gServerGame && gServerGame->getHostingPhase() == LoadingLevels) return;

    mItemSelectedWithMouse = true;
    Cursor::showCursor();
    mSelectedIndex = getSelectedMenuItem();
    trackMouse();
}

// ---- Keys ----

void MenuUserInterface::onActivate()
{
    mDisableShipKeyboardInput = true;
    mSelectedIndex = 0;
    mFirstVisibleItem = 0;
}

void MenuUserInterface::onReactivate()
{
    mDisableShipKeyboardInput = true;
}

bool MenuUserInterface::handleKeyWhileLoadingLevels(InputCode code)
{
    if (code != KEY_ESCAPE) return true;
    if (gServerGame) gServerGame->setHostingPhase(NotHosting);
    UIClientGame *game = getGame();
    if (game) game->closeConnectionToGameServer();
    // The global is cleared before the delete, so code that checks it during destruction does not
    // find a half-destroyed server. The phase change and the disconnection come first, while the
    // server still exists.
    HostingGame *serverGame = gServerGame;
    gServerGame = nullptr;
    delete serverGame;
    return true;
}

bool MenuUserInterface::onKeyDown(InputCode code)
{
    if (UserInterface::onKeyDown(code)) return true;

    if (isScrolling() && (code == MOUSE_WHEEL_DOWN || code == MOUSE_WHEEL_UP))
    {
        mFirstVisibleItem = clampFirstItem(mFirstVisibleItem + (code == MOUSE_WHEEL_DOWN ? 1 : -1));
        // The rows have moved under a pointer that has not, so the selection is worked out again.
        onMouseMoved();
        return true;
    }
    // What an unrecognised key gives, and every item's "no shortcut".
    if (code == KEY_UNMATCHED) return true;

    // A second press without a release between them is a repeat. The old value must be read before
    // it is overwritten, or a first press would count as one too.
    mKeyRepeat = mKeyDown;
    mKeyDown = true;
    if (isLoadingLevels()) return handleKeyWhileLoadingLevels(code);

    // Shortcuts come before the selected item and navigation, so an item's shortcut wins over a
    // navigation key with the same code.
    bool used = processMenuSpecificKeys(code);
    if (!used) used = processKeys(code);

    if (!InputCodeManager::isMouseCode(code) && code != KEY_ESCAPE) Cursor::hideCursor();
    return used;
}

void MenuUserInterface::onKeyUp(InputCode)
{
    // Releasing any key ends the repeat, even if another is still held.
    mKeyDown = false;
    mKeyRepeat = false;
}

void MenuUserInterface::onTextInput(char ch)
{
    if (const MenuItemPtr item = getSelectedItem()) item->handleTextInput(ch);
}

bool MenuUserInterface::processMenuSpecificKeys(InputCode code)
{
    const MenuItemPtr selected = getSelectedItem();
    // While a text field is selected, letters have to reach it as typing instead of activating
    // other items.
    if (selected && selected->hasTextInput()) return false;

    for (S32 i = 0; i < getMenuItemCount(); i++)
    {
        const MenuItemPtr item = mMenuItems[size_t(i)];
        if (item->getKey1() != code && item->getKey2() != code) continue;
        // Selected before the callback runs, so that the callback sees this item as the current
        // one. When two items share a key, the earlier one wins.
        mSelectedIndex = i;
        item->activatedWithShortcutKey();
        mItemSelectedWithMouse = false;
        return true;
    }
    return false;
}

bool MenuUserInterface::processKeys(InputCode code)
{
    // The base screen saw the untranslated code in onKeyDown, so it is offered the translated one
    // here.
    code = InputCodeManager::joystickToNavigationKey(code);
    if (UserInterface::onKeyDown(code)) return true;

    // A copy: the item's callback may rebuild the list.
    const MenuItemPtr item = getSelectedItem();
    if (!item)
    {
        onEscape(); // any key leaves an empty menu
        return true;
    }
    if (item->handleKey(code)) return true;

    // Reported as unused, since a space in a text field is a character and not an activation.
    if (code == KEY_SPACE && item->hasTextInput()) return false;
    if (code == KEY_ENTER || code == KEY_SPACE)
    {
        playBoop();
        mItemSelectedWithMouse = false;
        item->handleKey(code);
        if (item->enterAdvancesItem()) selectNextItem();
        return true;
    }
    if (code == KEY_ESCAPE)
    {
        playBoop();
        onEscape();
        return true;
    }
    // Must be tested before plain Tab, because the branch below accepts Tab whatever the
    // modifiers.
    if (code == KEY_UP || (code == KEY_TAB && InputCodeManager::checkModifier(KEY_SHIFT)))
    {
        selectPreviousItem();
        return true;
    }
    if (code == KEY_DOWN || code == KEY_TAB)
    {
        selectNextItem();
        return true;
    }
    return false;
}

void MenuUserInterface::selectNextItem()
{
    mSelectedIndex++;
    mItemSelectedWithMouse = false;
    // A fresh press at the end wraps to the first item, and on a list that fits a held key wraps
    // as well.
    if (mSelectedIndex >= getMenuItemCount())
    {
        // A held key on a long list stops at the end without a sound.
        if (isScrolling() && mKeyRepeat)
        {
            mSelectedIndex = getMenuItemCount() - 1;
            return;
        }
        mSelectedIndex = 0;
    }
    playBoop();
}

void MenuUserInterface::selectPreviousItem()
{
    mSelectedIndex--;
    mItemSelectedWithMouse = false;
    if (mSelectedIndex < 0)
    {
        if (isScrolling() && mKeyRepeat)
        {
            mSelectedIndex = 0;
            return;
        }
        // On an empty list this gives -1, which hasSelection treats as no selection.
        mSelectedIndex = getMenuItemCount() - 1;
    }
    playBoop();
}

void MenuUserInterface::onEscape() {}

// ---- MenuUserInterfaceWithIntroductoryAnimation ----

MenuUserInterfaceWithIntroductoryAnimation::MenuUserInterfaceWithIntroductoryAnimation(UIClientGame *game)
    : MenuUserInterface(game), mFadeInTimer(0)
{
}

bool MenuUserInterfaceWithIntroductoryAnimation::isIntroductionPending()
{
    return gShowIntro;
}

void MenuUserInterfaceWithIntroductoryAnimation::setIntroductionPending(bool pending)
{
    gShowIntro = pending;
}

void MenuUserInterfaceWithIntroductoryAnimation::onActivate()
{
    if (!gShowIntro) return;
    mFadeInTimer.reset(IntroFadeInMs);
    if (UIManager *manager = getUIManager())
    {
        // A layer above may stand in its own splash screen.
        UserInterface *splash = manager->getScreen(screenKeyOf<SplashUserInterface>());
        manager->activateScreen(splash ? splash : manager->getScreen<SplashUserInterface>());
    }
    // Set after the splash has been activated. The first key, the first idle or a key handed on
    // clears it, whichever comes first.
    mSkipFirstKey = true;
    // Cleared even when there is no manager to show the splash, so the introduction is not tried
    // again.
    gShowIntro = false;
}

bool MenuUserInterfaceWithIntroductoryAnimation::onKeyHandedOn(InputCode code)
{
    // Cleared first, or onKeyDown would swallow the key.
    mSkipFirstKey = false;
    return onKeyDown(code);
}

void MenuUserInterfaceWithIntroductoryAnimation::idle(U32 timeDelta)
{
    MenuUserInterface::idle(timeDelta);
    mFadeInTimer.update(timeDelta);
    // Limits the swallowing to a key that arrives before this menu's first idle.
    mSkipFirstKey = false;
}

bool MenuUserInterfaceWithIntroductoryAnimation::onKeyDown(InputCode code)
{
    if (mSkipFirstKey)
    {
        mSkipFirstKey = false;
        // The base class is not told of the swallowed key, so it is not recorded as held and the
        // next press is not taken for a repeat.
        return true;
    }
    return MenuUserInterface::onKeyDown(code);
}

void MenuUserInterfaceWithIntroductoryAnimation::render()
{
    MenuUserInterface::render();
    if (mFadeInTimer.getCurrent() > 0) dimScreen(mFadeInTimer.getFraction());
    // Drawn after the dimming, so the logo stays at full brightness while the menu fades in.
    renderMenuLogo();
}

} // namespace Vyn
