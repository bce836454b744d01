/*
 * Gives the helpers their shared panel: sliding, cancelling, and drawing the option list with its
 * key symbols. Two animations run side by side, the slide of the whole panel from SlideOutWidget
 * and the change from one option list to another from AToBScroller. A cancel key leads from
 * processInputCode to exitHelper, which starts the slide and then has the manager take the helper
 * off its stack; onWidgetClosed later releases it for good. drawItemMenu lays out a frame from the
 * current options, and mLastBottom and mLastItemCount carry the settled layout between frames as
 * the starting point of the next transition.
 */
#include "client/HelperMenu.h"
#include "client/InstructionsUserInterface.h"

#include "client/ClientGame.h"
#include "client/HelperManager.h"
#include "client/MenuSupport.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "media/FontManager.h"
#include "media/Joystick.h"
#include "media/JoystickRender.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{


namespace
{
const Color PanelBorderColor(0.35f, 0, 0);
const Color TitleColor(1, 0, 0);
const Color SeparatorColor(0.2f, 0.2f, 0.2f);
const Color CancelMessageColor(1, 0.5f, 0.5f);
// The spaces before and after the Back symbol in the controller's cancel line. They count both in
// the measured width and in the drawing positions, which keeps the line centred if they change.
constexpr S32 CancelSymbolGap = 8;
constexpr S32 CancelTextGap = 4;
} // namespace

HelperMenu::HelperMenu() = default;
HelperMenu::~HelperMenu() = default;

void HelperMenu::initialize(ClientGame *game, HelperManager *manager)
{
    // Neither pointer is owned. The methods here test both for null, so a helper can also run
    // without a game or a manager.
    mGame = game;
    mManager = manager;
}

void HelperMenu::idle(U32 timeDelta)
{
    // Both base classes have an idle of their own, so each must be called by name. Without the
    // second call the change between option lists would stand still.
    SlideOutWidget::idle(timeDelta);
    AToBScroller::idle(timeDelta);
}

void HelperMenu::onActivated()
{
    SlideOutWidget::onActivated();
    AToBScroller::onActivated();
}

void HelperMenu::onWidgetClosed()
{
    if (mManager) mManager->doneClosingHelper();
}

void HelperMenu::exitHelper()
{
    // The slide starts before the manager is told, because removeHelper looks at the animation
    // state to decide whether the helper still has to be drawn while closing.
    onDeactivated();
    if (mManager) mManager->exitHelper(this);
}

bool HelperMenu::isKeyboardMode() const
{
    // Without a game there are no settings to ask, and the keyboard is assumed.
    return !mGame || mGame->getSettings()->getInputMode() == INPUT_MODE_KEYBOARD;
}

bool HelperMenu::processInputCode(InputCode code)
{
    const bool cancel = code == KEY_ESCAPE || code == BUTTON_BACK || code == BUTTON_DPAD_LEFT;
    // The activation key toggles the helper in keyboard mode only; the three cancel codes work in
    // both modes. False leaves the code for the calling code to handle.
    if (!cancel && !(isKeyboardMode() && code == getActivationKey())) return false;
    // Before the exit: a helper may change what it would say once closed.
    const std::string message = getCancelMessage();
    exitHelper();
    // The message goes through "%s" so that a percent sign in it is shown as text and not read as
    // a format.
    if (mGame && mGame->getSettings()->getIniSettings().settings.getVal<YesNo>("VerboseHelpMessages") == YesNo::Yes)
        mGame->displayMessage(CancelMessageColor, "%s", message.c_str());
    return true;
}

void HelperMenu::activateHelp(UIManager *uiManager)
{
    activateInstructionsPage(uiManager, 0);
}

// ---- drawing ----

S32 HelperMenu::getMaxItemWidth(const OverlayMenuItem *items, S32 count) const
{
    // Hidden options are measured too, unlike in getButtonWidth, so a column sized by this doesn't
    // change when an option is shown or hidden. A null help text counts as empty, but names must
    // not be null.
    S32 widest = -1;
    for (S32 i = 0; i < count; i++)
    {
        const S32 name = getStringWidth(HelperMenuContext, HelperItemTextSize, items[i].name);
        const S32 help = getStringWidth(HelperMenuContext, HelperItemTextSize, items[i].help ? items[i].help : "");
        widest = std::max(widest, name + help);
    }
    return widest;
}

S32 HelperMenu::getButtonWidth(const OverlayMenuItem *items, S32 count) const
{
    const S32 preset = Joystick::getSelectedPresetIndex();
    S32 widest = 0;
    // Measures the symbols that the current input mode will draw, so the column changes width when
    // the player switches between keyboard and controller.
    for (S32 i = 0; i < count; i++)
        if (items[i].shown)
            widest = std::max(widest, JoystickRender::getButtonSymbolWidth(
                                          preset, isKeyboardMode() ? items[i].key : items[i].button));
    return widest;
}

// Must be called with a current GL context. The matrix and both font contexts pushed on the way
// are popped again before it returns.
void HelperMenu::drawItemMenu(const char *title, const OverlayMenuItem *items, S32 count,
                              const OverlayMenuItem *prevItems, S32 prevCount, const char **legendTexts,
                              const Color **legendColors, S32 legendCount)
{
    glPushMatrix();
    // Shifts everything drawn below, frame and text alike, so the coordinates in the rest of the
    // method can ignore the slide.
    glTranslatef(getSlideOffset(), 0, 0);

    const S32 shown = S32(std::count_if(items, items + count, [](const OverlayMenuItem &item) { return item.shown; }));
    // Three shown options without a legend give 271 + 22 * 3 - 18 = 319; with a legend the bottom
    // is at 337.
    const S32 target = HelperBottomBase + HelperRowHeight * shown - (legendCount > 0 ? 0 : HelperNoLegendSaving);
    const S32 bottom = getTransitionPos(mLastBottom, target);
    // Copied before the block below overwrites the member, as the list transition further down
    // still needs the old count.
    const S32 lastCount = mLastItemCount;
    // The remembered layout is updated only while no transition runs. Updating it during one would
    // move the starting point along with the animation.
    if (!AToBScroller::isActive())
    {
        mLastBottom = bottom;
        mLastItemCount = shown;
    }

    FontManager::pushFontContext(HelperMenuContext);
    const S32 buttonWidth = getButtonWidth(items, count);
    // The two gaps are those between symbol and name and between name and help. An item column of
    // 200 with symbols 20 wide gives 200 + 20 + 8 + 18 = 246.
    const S32 width = mItemColumnWidth + buttonWidth + HelperLeftMargin + 2 * HelperGap;
    renderSlideoutWidgetFrame(0, HelperPanelTop, width, bottom - HelperPanelTop, PanelBorderColor);

    FontManager::pushFontContext(HelperMenuHeadlineContext);
    glColor(TitleColor);
    drawCenteredString(width / 2, HelperTitleY, HelperTitleSize, title);
    FontManager::popFontContext();

    glColor(SeparatorColor);
    drawHorizLine(F32(HelperSeparatorInset), F32(width - HelperSeparatorInset), F32(HelperSeparatorY));

    const DisplayMode mode = mGame ? mGame->getSettings()->getIniSettings().displayMode : DISPLAY_MODE_WINDOWED;
    const S32 fromHeight = HelperRowHeight * lastCount, toHeight = HelperRowHeight * shown;
    // The old and new list heights go to both prepare calls, so that the outgoing and incoming
    // lists move together.
    const S32 fromY = prepareToRenderFromDisplay(mode, HelperPreviousItemsY, fromHeight, toHeight);
    // The old list is skipped if the helper passes none or there is no transition to show.
    // doneRendering still follows, to match the prepare call before the next one begins.
    if (prevItems && fromY != UI::NoTransitionY) drawMenuItems(prevItems, prevCount, fromY, buttonWidth);
    doneRendering();
    const S32 toY = prepareToRenderToDisplay(mode, HelperItemsY, fromHeight, toHeight);
    drawMenuItems(items, count, toY, buttonWidth);
    doneRendering();

    // Legend and cancel line are placed from the moving bottom edge, so they travel with it. At a
    // bottom of 337 the legend is at 288 and the cancel line at 327.
    if (legendCount > 0) renderLegend(width / 2, bottom - HelperLegendFromBottom, legendTexts, legendColors, legendCount);
    renderPressEscToCancel(width / 2, bottom - HelperCancelFromBottom, TitleColor);

    FontManager::popFontContext();
    glPopMatrix();
}

void HelperMenu::drawMenuItems(const OverlayMenuItem *items, S32 count, S32 top, S32 buttonWidth) const
{
    const S32 preset = Joystick::getSelectedPresetIndex();
    S32 y = top + 2;
    for (S32 i = 0; i < count; i++)
    {
        const OverlayMenuItem &item = items[i];
        // A hidden option is skipped before y advances, so it leaves no empty row.
        if (!item.shown) continue;
        // Each symbol is placed at the middle of a column as wide as the widest one, so the names
        // line up however wide the single symbols are.
        JoystickRender::drawButtonSymbol(F32(HelperLeftMargin + buttonWidth / 2), F32(y - 1), preset,
                                         isKeyboardMode() ? item.key : item.button, item.keyColor);
        glColor(item.nameColor);
        // With symbols 20 wide the names start at 8 + 9 + 20 = 37. Help then starts one HelperGap
        // after the end of its own name, so help texts don't form a column.
        const S32 nameX = HelperLeftMargin + HelperGap + buttonWidth;
        const S32 nameWidth = drawStringAndGetWidth(nameX, y, HelperItemTextSize, item.name);
        if (item.help && item.help[0])
        {
            glColor(item.helpColor);
            drawString(HelperLeftMargin + 2 * HelperGap + buttonWidth + nameWidth, y, HelperItemTextSize, item.help);
        }
        y += HelperRowHeight;
    }
}

void HelperMenu::renderLegend(S32 centreX, S32 y, const char **texts, const Color **colors, S32 count) const
{
    // A gap is counted after each text, the last included. Widths of 40 and 30 make 40 + 7 + 30 +
    // 7 = 84, so drawing starts 42 left of the centre.
    S32 total = 0;
    for (S32 i = 0; i < count; i++)
        total += getStringWidth(HelperLegendTextSize, texts[i]) + HelperLegendGap;
    S32 x = centreX - total / 2;
    for (S32 i = 0; i < count; i++)
    {
        glColor(colors[i]);
        // HelperLegendGap serves twice here, as the drop below y and as the space to the next
        // text.
        x += drawStringAndGetWidth(x, y + HelperLegendGap, HelperLegendTextSize, texts[i]) + HelperLegendGap;
    }
}

void HelperMenu::renderPressEscToCancel(S32 centreX, S32 y, const Color &color) const
{
    glColor(color);
    if (isKeyboardMode())
    {
        const std::string text = "Press [" + InputCodeManager::inputCodeToString(KEY_ESCAPE) + "] to cancel";
        drawCenteredString(centreX, y, HelperLegendTextSize, text.c_str());
        return;
    }
    // The controller's line is made of text, symbol and text, so its width has to be added up
    // before the first piece can be placed.
    const S32 preset = Joystick::getSelectedPresetIndex();
    const S32 pressWidth = getStringWidth(HelperLegendTextSize, "Press ");
    const S32 symbolWidth = JoystickRender::getButtonSymbolWidth(preset, BUTTON_BACK);
    const S32 total = pressWidth + CancelSymbolGap + symbolWidth + CancelTextGap +
                      getStringWidth(HelperLegendTextSize, "to cancel");
    // With "Press " 40 wide, the symbol 20 and "to cancel" 50, the total is 40 + 8 + 20 + 4 + 50 =
    // 122, and the line starts 61 left of the centre.
    S32 x = centreX - total / 2;
    x += drawStringAndGetWidth(x, y, HelperLegendTextSize, "Press ") + CancelSymbolGap;
    JoystickRender::drawButtonSymbol(F32(x + symbolWidth / 2), F32(y), preset, BUTTON_BACK);
    // Set again because drawing the symbol can leave another GL colour behind, which the rest of
    // the text would take on.
    glColor(color);
    drawString(x + symbolWidth + CancelTextGap, y, HelperLegendTextSize, "to cancel");
}

} // namespace Vyn
