/*
 * Gives screens their default behaviour and draws the pieces they share. A key press first resets
 * the input timer, then may open the diagnostics or chat screen through the screen manager; when
 * the base returns false, the key is left to the screen itself. Message boxes are drawn in two
 * steps: a geometry function computes the box from style, line count and widest line, then
 * renderMessageBox places frame and texts with the same constants, so both sides must change
 * together. Screen manager and settings are reached through the game pointer, which may be null.
 */
#include "client/ui/UserInterface.h"

#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/Event.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/sound/SoundSystem.h"
#include "scripting/Console.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr S32 MasterStatusX = 10;
constexpr S32 MasterStatusY = 550;
constexpr S32 MasterStatusSize = 15;

constexpr S32 DumpKeysX = 15;
constexpr S32 DumpKeysSize = 18;
constexpr S32 DumpKeysButtonRowDrop = 23;
constexpr S32 DumpKeysButtonGap = 5;
constexpr S32 RawButtonBits = 32;

constexpr S32 ErrorBoxTextSize = 18;
constexpr S32 NoticeBoxTextSize = 30;
constexpr S32 TextTitleSpace = 40;
constexpr S32 TextBoxPadding = 45;
constexpr S32 TextBoxBottomMargin = 15; // of the instruction line
constexpr S32 TextBoxTopMargin = 15;
constexpr S32 RichTitleGap = 10;
constexpr S32 RichInstructionsGap = 20;
constexpr S32 RichBoxPadding = 30;
constexpr S32 RichTitleDrop = 45;
constexpr S32 RichInstructionsRise = 20;
constexpr F32 NoticeFillAlpha = 0.7f;
constexpr Color NoticeFillColor(0.0f);
constexpr Color BlackColor(0.0f);

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

// The text size plus a third, in whole numbers: 18 gives 24 and 30 gives 40.
S32 getLineStep(S32 textSize)
{
    return textSize + textSize / 3;
}

// A widest line of 300 gives 320 and is raised to the minimum of 500; one of 600 gives 620.
S32 getBoxWidth(S32 widestLine)
{
    const S32 widest = std::max(widestLine + MessageBoxLinePadding, 0);
    return widest >= MessageBoxMinWidth ? widest : MessageBoxMinWidth;
}

// Centres the box on the canvas, then shifts it down by vertOffset. On an 800 by 600 canvas a box
// 500 wide and 200 high gets xInset 150 and, with no offset, top 200. A box wider than the canvas
// gets a negative xInset.
MessageBoxGeometry placeBox(S32 height, S32 widestLine, S32 vertOffset)
{
    MessageBoxGeometry box;
    box.height = height;
    box.top = vertOffset + (screenInfo().getGameCanvasHeight() - height) / 2;
    box.width = getBoxWidth(widestLine);
    box.xInset = (screenInfo().getGameCanvasWidth() - box.width) / 2;
    return box;
}

// The frame of the style; the text colour that was current before it comes back.
void drawMessageBoxFrameOfStyle(const MessageBoxGeometry &box, S32 style)
{
    // Drawing the frame changes the current GL colour, while the texts that follow rely on the one
    // the caller had set, so it is saved here and put back at the end.
    GLfloat color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    if (style == MessageBoxStyleNotice)
        drawMessageBoxFrame(box.top, box.height, box.xInset, MessageBoxCornerInset, NoticeFillColor,
                            NoticeFillAlpha, Colors::blue);
    else
        drawMessageBoxFrame(box.top, box.height, box.xInset, MessageBoxCornerInset, Colors::red30, 1,
                            Colors::white);
    glColor4f(color[0], color[1], color[2], color[3]);
}

S32 widestText(const std::string *lines, S32 count, S32 textSize)
{
    S32 widest = 0;
    for (S32 i = 0; i < count; i++)
        widest = std::max(widest, getStringWidth(textSize, lines[i].c_str()));
    return widest;
}

S32 widestSymbolString(const UI::SymbolStringPtr *lines, S32 count)
{
    S32 widest = 0;
    for (S32 i = 0; i < count; i++)
        if (lines[i]) widest = std::max(widest, lines[i]->getWidth());
    return widest;
}
} // namespace

// ---- Message-box layout ----

S32 getMessageBoxTextSize(S32 style)
{
    return style == MessageBoxStyleNotice ? NoticeBoxTextSize : ErrorBoxTextSize;
}

// The one added to lineCount leaves a step for the instruction line. An error box with two lines,
// title and instructions is 24 * 3 + 40 + 45 = 157 high; without instructions 18 + 15 comes off,
// which leaves 124.
MessageBoxGeometry getMessageBoxGeometry(S32 style, S32 lineCount, bool hasTitle, bool hasInstructions,
                                         S32 widestLine, S32 vertOffset)
{
    const S32 textSize = getMessageBoxTextSize(style);
    S32 height = getLineStep(textSize) * (lineCount + 1) + (hasTitle ? TextTitleSpace : 0) + TextBoxPadding;
    if (!hasInstructions) height -= textSize + TextBoxBottomMargin;
    return placeBox(height, widestLine, vertOffset);
}

// Title and instructions bring their own heights, and their gaps are added only when the height is
// above 0. An error box with two lines, a title of 30 and instructions of 18 is 38 + 72 + 40 + 30
// = 180 high.
MessageBoxGeometry getRichMessageBoxGeometry(S32 style, S32 lineCount, S32 titleHeight, S32 instructionsHeight,
                                             S32 widestLine, S32 vertOffset)
{
    const S32 textSize = getMessageBoxTextSize(style);
    const S32 titleH = titleHeight > 0 ? titleHeight + RichTitleGap : 0;
    const S32 instrH = instructionsHeight > 0 ? instructionsHeight + RichInstructionsGap : 0;
    const S32 height = instrH + getLineStep(textSize) * (lineCount + 1) + titleH + RichBoxPadding;
    return placeBox(height, widestLine, vertOffset);
}

// ---- UserInterface ----

UserInterface::UserInterface(UIClientGame *game) : mGame(game) {}

UserInterface::~UserInterface() = default;

void UserInterface::render() {}

// A screen that overrides this has to call it, or its time since the last input stands still.
void UserInterface::idle(U32 timeDelta)
{
    mTimeSinceLastInput += timeDelta;
}

void UserInterface::onActivate() {}

// Runs on the screen being left, which compares its own mode with the next one's; between two
// screens of the same mode the display is not touched.
void UserInterface::onDeactivate(bool nextUsesEditorScreenMode)
{
    if (nextUsesEditorScreenMode != usesEditorScreenMode())
        VideoSystem::applyDisplayMode(getSettings(), true, nextUsesEditorScreenMode);
}

void UserInterface::onReactivate() {}

void UserInterface::onDisplayModeChange() {}

bool UserInterface::usesEditorScreenMode() const
{
    return false;
}

void UserInterface::renderMasterStatus()
{
    const std::string status = mGame ? mGame->getMasterConnectionStatus() : "";
    if (status.empty()) return;
    glColor(Colors::white);
    drawStringf(MasterStatusX, MasterStatusY, MasterStatusSize, "Master Server - %s", status.c_str());
}

// The timer is reset before any return, so keys that open nothing count as input too. Diagnostics
// is tested first and wins if both bindings hold the same key. When the target screen is already
// current, the key is left to that screen.
bool UserInterface::onKeyDown(InputCode code)
{
    mTimeSinceLastInput = 0;
    UIManager *manager = getUIManager();
    if (!manager) return false;

    const ScreenKey *target = nullptr;
    if (checkInputCode(BINDING_DIAG, code))
    {
        if (manager->isCurrentScreen(screenKeyOf<DiagnosticUserInterface>())) return false;
        target = &screenKeyOf<DiagnosticUserInterface>();
    }
    else if (checkInputCode(BINDING_OUTOFGAMECHAT, code))
    {
        if (manager->isCurrentScreen(screenKeyOf<ChatUserInterface>()) ||
            manager->isCurrentScreen(screenKeyOf<NameEntryUserInterface>()))
            return false;
        target = &screenKeyOf<ChatUserInterface>();
    }
    else
        return false;

    // A screen the program has no maker for yet leaves the key to the screen.
    UserInterface *screen = manager->getScreen(*target);
    if (!screen) return false;
    manager->activateScreen(screen);
    playBoop();
    return true;
}

void UserInterface::onKeyUp(InputCode) {}

void UserInterface::onTextInput(char) {}

void UserInterface::onMouseMoved()
{
    mTimeSinceLastInput = 0;
}

void UserInterface::onMouseDragged() {}

// Null for a screen without a game; callers have to test it, as onKeyDown does.
UIManager *UserInterface::getUIManager() const
{
    return mGame ? mGame->getUIManager() : nullptr;
}

GameSettings *UserInterface::getSettings() const
{
    return mGame ? mGame->getSettings() : nullptr;
}

// Only runs the activation hook; which screen is current does not change here.
void UserInterface::activate()
{
    onActivate();
}

void UserInterface::reactivate()
{
    onReactivate();
}

InputCode UserInterface::getInputCode(GameSettings *settings, S32 binding)
{
    return settings->getInputCodeManager().getBinding(binding);
}

void UserInterface::setInputCode(GameSettings *settings, S32 binding, InputCode code)
{
    settings->getInputCodeManager().setBinding(binding, code);
}

std::string UserInterface::getInputCodeString(GameSettings *settings, S32 binding)
{
    return InputCodeManager::inputCodeToString(getInputCode(settings, binding));
}

bool UserInterface::checkInputCode(S32 binding, InputCode code) const
{
    GameSettings *settings = getSettings();
    if (!settings) return false;
    const InputCode bound = getInputCode(settings, binding);
    // The pressed code carries no modifier, so it is compared with the base key alone and the
    // modifier is asked for separately at this moment. The test therefore belongs in the handling
    // of the key press itself.
    if (InputCodeManager::isComboCode(bound))
        return code == InputCodeManager::comboBaseKey(bound) &&
               InputCodeManager::checkModifier(InputCodeManager::comboModifier(bound));
    // Only the pressed code goes through the filter; the binding is compared as stored.
    return bound == settings->getInputCodeManager().filterInputCode(code);
}

void UserInterface::playBoop()
{
    SoundSystem::playSoundEffect(SFXUIBoop, 1);
}

// In an error box with a title the lines start at top + 55 and follow every 24. With two lines the
// box is 157 high, so the instruction line goes at top + 124, below the second line at top + 79.
void UserInterface::renderMessageBox(const std::string &title, const std::string &instructions,
                                     const std::string *lines, S32 lineCount, S32 vertOffset, S32 style)
{
    const S32 textSize = getMessageBoxTextSize(style);
    const MessageBoxGeometry box = getMessageBoxGeometry(style, lineCount, !title.empty(), !instructions.empty(),
                                                         widestText(lines, lineCount, textSize), vertOffset);
    drawMessageBoxFrameOfStyle(box, style);

    const S32 titleSpace = title.empty() ? 0 : TextTitleSpace;
    drawCenteredString(box.top + TextBoxTopMargin, MessageBoxTitleSize, title.c_str());
    for (S32 i = 0; i < lineCount; i++)
        drawCenteredString(box.top + TextBoxTopMargin + titleSpace + i * getLineStep(textSize), textSize,
                           lines[i].c_str());
    drawCenteredString(box.top + box.height - textSize - TextBoxBottomMargin, textSize, instructions.c_str());
}

void UserInterface::renderMessageBox(const UI::SymbolString *title, const UI::SymbolString *instructions,
                                     const UI::SymbolStringPtr *lines, S32 lineCount, S32 vertOffset, S32 style)
{
    const S32 textSize = getMessageBoxTextSize(style);
    const S32 titleHeight = title ? title->getHeight() : 0;
    const S32 instructionsHeight = instructions ? instructions->getHeight() : 0;
    const MessageBoxGeometry box = getRichMessageBoxGeometry(style, lineCount, titleHeight, instructionsHeight,
                                                             widestSymbolString(lines, lineCount), vertOffset);
    drawMessageBoxFrameOfStyle(box, style);

    const F32 centerX = F32(screenInfo().getGameCanvasWidth() / 2);
    if (title) title->render(centerX, F32(box.top + RichTitleDrop), UI::AlignmentCenter, -1);
    const S32 titleH = titleHeight > 0 ? titleHeight + RichTitleGap : 0;
    S32 y = box.top + titleH + textSize + RichBoxPadding;
    for (S32 i = 0; i < lineCount; i++)
    {
        // A null line takes no room here, although lineCount still counted it in the height of the
        // box.
        if (!lines[i]) continue;
        lines[i]->render(centerX, F32(y), UI::AlignmentCenter, -1);
        y += textSize / 3 + lines[i]->getHeight();
    }
    if (instructions)
        instructions->render(centerX, F32(box.top + box.height - RichInstructionsRise), UI::AlignmentCenter, -1);
}

// ---- Shared drawings ----

void dimScreen(F32 alpha)
{
    // The rectangle is drawn in the current colour, which stays black at this alpha afterwards; a
    // caller has to set its own before drawing on.
    glColor(BlackColor, alpha);
    drawFilledRect(0.0f, 0.0f, F32(screenInfo().getGameCanvasWidth()), F32(screenInfo().getGameCanvasHeight()));
}

void drawMenuItemHighlight(S32 x1, S32 y1, S32 x2, S32 y2, bool isSelected)
{
    if (isSelected)
        drawFilledRect(x1, y1, x2, y2, Colors::gray40, Colors::gray80);
    else
        drawFilledRect(x1, y1, x2, y2, Colors::blue40, Colors::blue);
}

void drawMessageBoxFrame(S32 y, S32 height, S32 xInset, S32 cornerInset, const Color &fillColor, F32 fillAlpha,
                         const Color &borderColor)
{
    drawFilledCutCornerBox(xInset, y, screenInfo().getGameCanvasWidth() - xInset, y + height, cornerInset, fillColor,
                           fillAlpha, borderColor);
}

void renderConsole()
{
    // The console spans the whole window, whatever box a screen clips to.
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    // Scissoring is turned back on only if it was on before, so the caller's clip state is
    // unchanged.
    if (scissored) glDisable(GL_SCISSOR_TEST);
    gConsole.render();
    if (scissored) glEnable(GL_SCISSOR_TEST);
}

void renderDumpKeys(GameSettings *settings)
{
    if (!settings->getIniSettings().dumpKeys) return;

    S32 y = screenInfo().getGameCanvasHeight() / 2;
    S32 x = DumpKeysX;
    glColor(Colors::white);
    for (S32 code = 0; code < KEY_STATE_COUNT; code++)
        if (InputCodeManager::getState(code))
            x += drawStringAndGetWidth(x, y, DumpKeysSize, InputCodeManager::inputCodeToString(code).c_str());

    y += DumpKeysButtonRowDrop;
    x = DumpKeysX;
    glColor(Colors::magenta);
    const U32 mask = Event::getJoystickButtonMask();
    // A mask of 5 has bits 0 and 2 set and prints RawBut [0] and RawBut [2]. The shifted one is
    // unsigned so that bit 31 can be tested without overflowing a signed int.
    for (S32 bit = 0; bit < RawButtonBits; bit++)
        if (mask & (1u << bit)) x += drawStringAndGetWidthf(x, y, DumpKeysSize, "RawBut [%d]", bit) + DumpKeysButtonGap;
}

} // namespace Vyn
