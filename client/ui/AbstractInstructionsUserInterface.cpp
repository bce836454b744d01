/*
 * Draws the frame of a help page, fills its action and control columns and turns keys into page
 * changes. Pairs of text go through pack, which parses them into two symbol sets with the bindings
 * of that moment, so a changed binding shows after packing again. Console commands skip the sets
 * and are parsed anew at each draw. Which page is shown is left to the subclass, reached through
 * nextPage and prevPage.
 */
#include "client/ui/AbstractInstructionsUserInterface.h"

#include "client/ui/SymbolParse.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <cstring>

namespace Vyn
{

using namespace UI;

namespace
{

constexpr S32 HeaderTop = 3;
constexpr S32 HeaderInset = 3;
constexpr S32 PageNumberX = 625;
constexpr S32 FooterTop = 571;
constexpr S32 FooterSize = 20;
constexpr S32 UpperRuleY = 32;
constexpr S32 LowerRuleY = 569;
constexpr S32 RuleHeight = 18;
constexpr S32 CommandsX = 15;
constexpr S32 CommandsIntroY = 60;
constexpr S32 CommandsTitleSize = 20;
constexpr S32 CommandsTextSize = 16;
constexpr S32 CommandsRowHeight = 26;

const char *const HeaderPrefix = "INSTRUCTIONS - ";
const char *const Footer = "LEFT - previous page   |   RIGHT, SPACE - next page   |   ESC exits";

const Color Cyan(0, 1, 1);
const Color White(1, 1, 1);
const Color Yellow(1, 1, 0);
const Color Red(1, 0, 0);
const Color Grey4(0.4f);
const Color Grey7(0.7f);

SymbolString parsedLine(const std::string &text, const InputCodeManager *codes, S32 size, const Color &textColor)
{
    SymbolList symbols;
    symbolParse(codes, text, symbols, HelpContext, size, &textColor, &White);
    return SymbolString(symbols, AlignmentNone);
}

SymbolString lineOf(const SymbolShapePtr &symbol)
{
    return SymbolString(SymbolList{symbol}, AlignmentNone);
}

} // namespace

AbstractInstructionsUserInterface::AbstractInstructionsUserInterface(UIClientGame *game)
    : UserInterface(game),
      mSymbolSets{SymbolStringSet(InstructionsSetGap), SymbolStringSet(InstructionsSetGap),
                  SymbolStringSet(InstructionsSetGap), SymbolStringSet(InstructionsSetGap),
                  SymbolStringSet(InstructionsSetGap), SymbolStringSet(InstructionsSetGap)}
{
}

AbstractInstructionsUserInterface::~AbstractInstructionsUserInterface() = default;

void AbstractInstructionsUserInterface::renderHeader(const char *title, S32 page, S32 pageCount)
{
    // Measured at the first draw and then kept; -1 marks it as not yet measured. Prefix and title
    // share the same inset, so the title starts exactly where the prefix ends.
    if (mHeaderWidth < 0) mHeaderWidth = getStringWidth(InstructionsHeaderSize, HeaderPrefix);
    glColor(Cyan);
    drawString(mHeaderWidth + HeaderInset, HeaderTop, InstructionsHeaderSize, title);
    glColor(Red);
    drawString(HeaderInset, HeaderTop, InstructionsHeaderSize, HeaderPrefix);
    drawStringf(PageNumberX, HeaderTop, InstructionsHeaderSize, "PAGE %d/%d", page, pageCount);
    drawCenteredString(FooterTop, FooterSize, Footer);
    glColor(Grey7);
    const S32 width = VideoSystem::getScreenInfo().getGameCanvasWidth();
    drawHorizLine(0, width, UpperRuleY);
    drawHorizLine(0, width, LowerRuleY);
}

void AbstractInstructionsUserInterface::pack(SymbolStringSet &actions, SymbolStringSet &controls,
                                             const ControlString *list, S32 count, GameSettings *settings)
{
    // Without settings the parser gets a null binding table, as the console commands also do.
    const InputCodeManager *codes = settings ? &settings->getInputCodeManager() : nullptr;
    for (S32 i = 0; i < count; i++)
    {
        const ControlString &pair = list[i];
        // Each branch adds one line to both sets. A branch that filled just one would shift all
        // later controls against their actions. The first text must not be null, since strcmp
        // reads it.
        if (std::strcmp(pair.first, InstructionsRuleMarker) == 0)
        {
            // The blank is as high as the rule, 18, so the rows after it stay level in both
            // columns.
            actions.add(lineOf(std::make_shared<SymbolHorizLine>(InstructionsRuleWidth, RuleHeight, &Grey4)));
            controls.add(lineOf(std::make_shared<SymbolBlank>(0, RuleHeight)));
        }
        else if (std::strcmp(pair.first, InstructionsHeaderMarker) == 0)
        {
            actions.add(lineOf(std::make_shared<SymbolText>(pair.second, InstructionsPackSize, HelpContext, &Red)));
            controls.add(lineOf(std::make_shared<SymbolBlank>(0, RuleHeight)));
        }
        else
        {
            // Both texts become std::string here, so an ordinary pair needs a second text that is
            // not null.
            actions.add(parsedLine(pair.first, codes, InstructionsPackSize, Cyan));
            controls.add(parsedLine(pair.second, codes, InstructionsPackSize, White));
        }
    }
}

bool AbstractInstructionsUserInterface::handlePageKeys(InputCode code)
{
    switch (code)
    {
    case KEY_LEFT: case KEY_UP: case BUTTON_DPAD_UP: case BUTTON_DPAD_LEFT:
        playBoop();
        prevPage();
        return true;
    case KEY_RIGHT: case KEY_DOWN: case KEY_ENTER: case KEY_SPACE: case BUTTON_DPAD_DOWN: case BUTTON_DPAD_RIGHT:
        playBoop();
        nextPage();
        return true;
    default:
        break;
    }
    // Comes after the fixed keys, so a Help binding on one of them does not change that key: with
    // Help on Left, Left still goes back.
    if (checkInputCode(BINDING_HELP, code))
    {
        nextPage();
        return true;
    }
    if (code == KEY_ESCAPE || code == BUTTON_BACK)
    {
        playBoop();
        getUIManager()->returnToPreviousScreen();
        return true;
    }
    return false;
}

void AbstractInstructionsUserInterface::renderConsoleCommands(const SymbolStringSet &intro, const char *const *pairs)
{
    const S32 width = VideoSystem::getScreenInfo().getGameCanvasWidth();
    const S32 descriptionX = 70 + width / 4;
    // The value returned by the intro places the whole table, so a longer intro can push it down.
    // With h = 100 the titles are at 144, the rule at 170 and the first row at 196.
    const S32 h = intro.render(CommandsX, CommandsIntroY, AlignmentLeft);

    glColor(Yellow);
    drawString(CommandsX, h + 44, CommandsTitleSize, "Code Example");
    drawString(descriptionX, h + 44, CommandsTitleSize, "Description");
    glColor(Grey7);
    drawHorizLine(CommandsX, 750, h + 70);

    S32 y = h + 96;
    // The null test must come before the look at the first character. The array needs a null or
    // empty first text as its end, or the loop runs past it. The step is in the loop header, so a
    // rule row also uses up two entries and 26 pixels.
    for (; pairs[0] && pairs[0][0] != '\0'; pairs += 2, y += CommandsRowHeight)
    {
        // Looks at the first character alone, unlike pack, which compares the whole text; a code
        // example beginning with a dash becomes a rule.
        if (pairs[0][0] == '-')
        {
            glColor(Grey4);
            drawHorizLine(CommandsX, 350, y + 6);
            continue;
        }
        parsedLine(pairs[0], nullptr, CommandsTextSize, Cyan).render(CommandsX, y, AlignmentLeft, -1);
        // A null description leaves its column empty, and the row keeps its height.
        if (pairs[1]) parsedLine(pairs[1], nullptr, CommandsTextSize, White).render(descriptionX, y, AlignmentLeft, -1);
    }
}

} // namespace Vyn
