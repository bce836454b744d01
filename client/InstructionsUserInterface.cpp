/*
 * Runs the help screen: it keeps the current page number, builds the symbol text of the pages and
 * draws the page that the number selects. Activation returns to the first page and rebuilds the
 * controls, loadout and command introduction, so they follow the current key bindings and input
 * mode. The special keys are laid out once in the constructor, and the game types when their page
 * is first drawn. Drawing goes from render through renderPage, which maps ranges of page numbers
 * to drawing methods, and the titles and command tips are indexed to match those ranges.
 */
#include "client/InstructionsUserInterface.h"

#include "client/ChatCommands.h"
#include "client/ui/SymbolParse.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "game/GameTypeDescriptions.h"
#include "game/objects/ResourceItem.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/HudRenderers.h"

#include <cmath>
#include <iterator>

namespace Vyn
{

using namespace UI;

namespace
{

constexpr S32 HeadingSize = 20;
constexpr S32 ControlsTop = 65;
constexpr S32 TextSize = 18;
constexpr S32 CommandSize = 16;
constexpr S32 BadgeTextSize = 17;

const Color HeaderColor(1, 1, 0);
const Color TextColor(0, 1, 0);
const Color CommandColor(0, 1, 1);
const Color DescriptionColor(1, 1, 1);
const Color TipColor(1, 0.5f, 1);
const Color ArgColor(0, 0.5f, 0.5f);
const Color White(1, 1, 1);
const Color Grey4(0.4f);
const Color Grey7(0.7f);

// Indexed by mPage, so the order must follow the branches of renderPage. A missing entry at the
// end would be a null pointer, as the array size is fixed.
const char *const PageTitles[InstructionPageCount] = {
    "CONTROLS",        "LOADOUT SELECTION", "MODULES",         "WEAPON PROJECTILES", "MINES & SPY BUGS",
    "GAME OBJECTS",    "MORE GAME OBJECTS", "MORE GAME OBJECTS", "GAME TYPES",       "ACHIEVEMENTS",
    "ADVANCED COMMANDS", "SOUND AND MUSIC", "LEVEL COMMANDS",  "ADMIN COMMANDS",     "OWNER COMMANDS",
    "DEBUG COMMANDS",
};

// One per command category.
const char *const CommandTips[] = {
    "Tip: Define QuickChat items to quickly enter commands (see INI for details)",
    "",
    "Level change permissions are required to use these commands",
    "Admin permissions are required to use these commands",
    "Owner permissions are required to use these commands",
    "",
};

// Packed into the left pair of columns unless the input mode is joystick. The first text of a row
// goes to the label column, the second to the control column.
const ControlString KeyboardControls[] = {
    {"Move ship", "[[ShipUp]]"},
    {" ", "[[MOVEMENT_LDR]]"},
    {"Aim ship", "[[Mouse]]"},
    {"Fire weapon", "[[Fire]]"},
    {"Activate module 1", "[[ActivateModule1]]"},
    {"Activate module 2", "[[ActivateModule2]]"},
    {"-", ""},
    {"Open ship config menu", "[[ShowLoadoutMenu]]"},
    {"Toggle map view", "[[ShowCmdrMap]]"},
    {"Drop flag", "[[DropItem]]"},
    {"Show scoreboard", "[[ShowScoreboard]]"},
    {"Rate level", "[[ToggleRating]]"},
};

// Takes the place of KeyboardControls in joystick mode. The two stick entries are plain words; the
// others name bindings in double brackets, as in the keyboard table.
const ControlString JoystickControls[] = {
    {"Move Ship", "Left Joystick"},
    {"Aim Ship/Fire Weapon", "Right Joystick"},
    {"Activate module 1", "[[ActivateModule1]]"},
    {"Activate module 2", "[[ActivateModule2]]"},
    {"-", ""},
    {"Open ship config menu", "[[ShowLoadoutMenu]]"},
    {"Toggle map view", "[[ShowCmdrMap]]"},
    {"Drop flag", "[[DropItem]]"},
    {"Show scoreboard", "[[ShowScoreboard]]"},
    {"Rate level", "[[ToggleRating]]"},
};

// Shown in the right pair of columns in both input modes.
const ControlString RightControls[] = {
    {"Cycle current weapon", "[[SelNextWeapon]]"},
    {"Select weapon 1", "[[SelWeapon1]]"},
    {"Select weapon 2", "[[SelWeapon2]]"},
    {"Select weapon 3", "[[SelWeapon3]]"},
    {"-", ""},
    {"Chat to everyone", "[[GlobalChat]]"},
    {"Chat to team", "[[TeamChat]]"},
    {"Open QuickChat menu", "[[QuickChat]]"},
    {"Record voice chat", "[[VoiceChat]]"},
    {"Message display mode", "[[Ctrl+M]]"},
    {"Save screenshot", "[[Ctrl+Q]]"},
};

// These two tables are packed in the constructor and not in buildControls, so activating the
// screen does not lay them out again.
const ControlString SpecialKeysLeft[] = {{"Help", "[[Help]]"}, {"Mission", "[[Mission]]"}};
const ControlString SpecialKeysRight[] = {
    {"Universal Chat", "[[OutOfGameChat]]"},
    {"Display FPS / Lag", "[[FPS]]"},
    {"Diagnostics", "[[Diagnostics]]"},
};

// addTextBlock takes the first line as the centred header and parses the rest for symbols in
// double brackets, so a header must stay first and cannot hold such a symbol.
const char *const LoadoutBlock1[] = {
    "LOADOUTS",
    "Outfit your ship with 3 weapons and 2 modules.  Press [[ShowLoadoutMenu]] to",
    "choose a new loadout for your ship.",
    "",
    "This loadout will become active when you enter a Loadout Zone ([[LOADOUT_ICON]]),",
    "or respawn on a level that has no Loadout Zones.",
};

const char *const LoadoutBlock2[] = {
    "PRESETS",
    "You can save your Loadout in a Preset for easy recall later.",
    "To save your loadout, press [[SaveLoadoutPreset1]], [[SaveLoadoutPreset2]], or [[SaveLoadoutPreset3]].",
    "To recall the preset, press [[LoadLoadoutPreset1]], [[LoadLoadoutPreset2]], or [[LoadLoadoutPreset3]].",
    "",
    "Loadout Presets will be saved when you quit the game, and",
    "will be available the next time you play.",
};

const char *const CommandIntro[] = {
    "Use [[Tab]] to expand a partially typed command",
    "Enter a cmd by pressing [[Command]], or by typing one at the chat prompt",
};

// One line of the achievements page; type is the number handed to renderBadge.
struct BadgeRow
{
    S32 type;
    const char *name;
    const char *description;
};

// The type numbers have gaps, so they are stored and cannot be derived from the position in the
// table.
const BadgeRow Badges[] = {
    {0, "Developer", "Have code accepted into the codebase"},
    {2, "25 Flags", "Return 25 flags to the Nexus"},
    {4, "BVB Medal", "Earn gold, silver, or bronze in a Big Vantrel Battle"},
    {7, "Level Design", "Win a level design contest"},
    {8, "Zone Controller", "Capture all zones to win a Zone Control game"},
    {9, "Raging Rabid Rabbit", "Vyn several ships in a row with the carrot in a Rabbit game"},
    {10, "Hat Trick", "Score 3 goals in a row in a Soccer game"},
    {11, "Last-Second Win", "Win a CTF match by scoring within the last second"},
};

// Asked anew at each call, whereas the four column positions are computed from it once, in the
// constructor.
S32 canvasWidth()
{
    return VideoSystem::getScreenInfo().getGameCanvasWidth();
}

// Passes on the address of the colour. The callers use constants of this file, which last as long
// as the program, so the address stays valid however long the line is kept; do not pass a
// temporary.
SymbolString textLine(const std::string &text, S32 size, const Color &color)
{
    return SymbolString(SymbolList{std::make_shared<SymbolText>(text, size, HelpContext, &color)}, AlignmentNone);
}

SymbolString blankLine(S32 width, S32 height)
{
    return SymbolString(SymbolList{std::make_shared<SymbolBlank>(width, height)}, AlignmentNone);
}

// Starts one column of the controls page with its heading and a second entry. That entry is the
// rule in one column and an empty line in the others, so all four columns have the same number of
// entries before their first control and the rows stay level.
SymbolStringSet headingSet(bool action, bool ruled)
{
    SymbolStringSet set(InstructionsSetGap);
    set.add(textLine(action ? "Action" : "Control", HeadingSize, HeaderColor));
    if (ruled)
        set.add(SymbolString(SymbolList{std::make_shared<SymbolHorizLine>(735, -14, 8, &Grey7)}, AlignmentNone));
    else
        set.add(blankLine(0, 0));
    return set;
}

} // namespace

// A page outside the range gives an empty title, never a null pointer.
const char *getInstructionPageTitle(S32 page)
{
    return page >= 0 && page < InstructionPageCount ? PageTitles[page] : "";
}

InstructionsUserInterface::InstructionsUserInterface(UIClientGame *game)
    : AbstractInstructionsUserInterface(game),
      mControlSets{SymbolStringSet(InstructionsSetGap), SymbolStringSet(InstructionsSetGap),
                   SymbolStringSet(InstructionsSetGap), SymbolStringSet(InstructionsSetGap)},
      mLoadoutSet(InstructionsSetGap), mCommandsIntroSet(InstructionsSetGap), mGameTypesSet(5)
{
    // Two pairs of columns, each a label column and a control column. A canvas 800 wide gives 15,
    // 260, 415 and 660.
    const S32 w = canvasWidth();
    mCol1 = 15;
    mCol2 = w / 4 + 60;
    mCol3 = w / 2 + 15;
    mCol4 = 3 * w / 4 + 60;

    // The test item's outline is a regular polygon of seven corners at radius 60, starting at (60,
    // 0). It is computed once and reused by each drawing of the objects page.
    for (S32 i = 0; i < 7; i++)
    {
        const F32 angle = F32(i) * 2 * F32(M_PI) / 7;
        mTestItemOutline.push_back(Point(60 * std::cos(angle), 60 * std::sin(angle)));
    }
    ResourceItem::buildOutline(Point(0, 0), 1, mResourceItemOutline);

    // Sets 0 and 1 hold the labels and controls of the left table, 2 and 3 those of the right one;
    // renderControls relies on this numbering.
    pack(mSymbolSets[0], mSymbolSets[1], SpecialKeysLeft, S32(std::size(SpecialKeysLeft)), getSettings());
    pack(mSymbolSets[2], mSymbolSets[3], SpecialKeysRight, S32(std::size(SpecialKeysRight)), getSettings());
}

InstructionsUserInterface::~InstructionsUserInterface() = default;

// The page is stored after the screen is activated because onActivate puts mPage back to 0; in the
// other order the request could be lost. A page outside the range is ignored.
void InstructionsUserInterface::activatePage(S32 page)
{
    getUIManager()->activateScreen(this);
    if (page >= 0 && page < InstructionPageCount) mPage = page;
}

// Wraps from the last page to the first, as prevPage wraps the other way, so mPage stays a valid
// index for PageTitles.
void InstructionsUserInterface::nextPage()
{
    mPage = mPage + 1 >= InstructionPageCount ? 0 : mPage + 1;
}

void InstructionsUserInterface::prevPage()
{
    mPage = mPage <= 0 ? InstructionPageCount - 1 : mPage - 1;
}

// Rebuilds what shows key bindings, since these and the input mode may have changed since the last
// visit. The game types page has no bindings and is left as it is.
void InstructionsUserInterface::onActivate()
{
    mPage = 0;
    buildControls();
    buildLoadoutPage();
    buildCommandIntro();
}

// The base class sees the key first; the page keys are tried only when it did not handle it.
bool InstructionsUserInterface::onKeyDown(InputCode code)
{
    return AbstractInstructionsUserInterface::onKeyDown(code) || handlePageKeys(code);
}

// Replaces the four column sets, fills them from the tables for the current input mode and then
// places them in mControls. The headings must go in before the rows, and mControls is emptied
// first so that a second activation does not add the columns twice.
void InstructionsUserInterface::buildControls()
{
    const bool joystick = getSettings()->getInputMode() == INPUT_MODE_JOYSTICK;
    // Only the first column carries the rule, which at 735 is long enough to run under the other
    // headings as well.
    mControlSets = {headingSet(true, true), headingSet(false, false), headingSet(true, false),
                    headingSet(false, false)};
    if (joystick)
        pack(mControlSets[0], mControlSets[1], JoystickControls, S32(std::size(JoystickControls)), getSettings());
    else
        pack(mControlSets[0], mControlSets[1], KeyboardControls, S32(std::size(KeyboardControls)), getSettings());
    pack(mControlSets[2], mControlSets[3], RightControls, S32(std::size(RightControls)), getSettings());

    // Measured with the font and size of the heading itself. renderControls uses the same width to
    // centre the special keys under these columns, so buildControls must have run before it.
    mControlWidth = getStringWidth(HelpContext, HeadingSize, "Control");
    mControls.clear();
    mControls.addSymbolStringSet(mControlSets[0], AlignmentLeft, mCol1);
    // Centres on the middle of the heading: with a width of 70 and mCol2 at 260 the centre is 295,
    // so the word "Control" itself starts at 260.
    mControls.addSymbolStringSet(mControlSets[1], AlignmentCenter, mCol2 + mControlWidth / 2);
    mControls.addSymbolStringSet(mControlSets[2], AlignmentLeft, mCol3);
    mControls.addSymbolStringSet(mControlSets[3], AlignmentCenter, mCol4 + mControlWidth / 2);
}

// Appends a centred header, a blank line and the remaining lines, left-aligned, to the set without
// clearing it, which lets the loadout page stack two blocks in one set.
void InstructionsUserInterface::addTextBlock(SymbolStringSet &set, const Color &headerColor, const Color &textColor,
                                             const char *const *lines, S32 count, S32 size) const
{
    // An empty block has no lines[0] to read.
    if (count <= 0) return;
    set.add(SymbolString(SymbolList{std::make_shared<SymbolText>(lines[0], size, HelpContext, &headerColor)},
                         AlignmentCenter));
    set.add(blankLine(-1, -1));
    const InputCodeManager *codes = &getSettings()->getInputCodeManager();
    for (S32 i = 1; i < count; i++)
    {
        SymbolList symbols;
        symbolParse(codes, lines[i], symbols, HelpContext, size, &textColor, &White);
        set.add(SymbolString(symbols, AlignmentLeft));
    }
}

// The set is cleared first because addTextBlock only appends; otherwise each activation would
// repeat both blocks.
void InstructionsUserInterface::buildLoadoutPage()
{
    mLoadoutSet.clear();
    addTextBlock(mLoadoutSet, HeaderColor, TextColor, LoadoutBlock1, S32(std::size(LoadoutBlock1)), HeadingSize);
    mLoadoutSet.add(blankLine(0, 30));
    addTextBlock(mLoadoutSet, HeaderColor, CommandColor, LoadoutBlock2, S32(std::size(LoadoutBlock2)), HeadingSize);
}

void InstructionsUserInterface::buildCommandIntro()
{
    mCommandsIntroSet.clear();
    const InputCodeManager *codes = &getSettings()->getInputCodeManager();
    for (const char *line : CommandIntro)
    {
        SymbolList symbols;
        symbolParse(codes, line, symbols, HelpContext, TextSize, &TextColor, &White);
        mCommandsIntroSet.add(SymbolString(symbols, AlignmentLeft));
    }
}

// Appends to mGameTypesSet without clearing it, so a second run would double the text;
// mGameTypesBuilt is there to prevent that.
void InstructionsUserInterface::buildGameTypesPage()
{
    mGameTypesBuilt = true;
    mGameTypesSet.add(textLine("Vantrel has " + std::to_string(GameTypeCount) + " primary game types.", HeadingSize,
                               TextColor));
    auto sectionLine = [this](const char *text) {
        mGameTypesSet.add(SymbolString(SymbolList{std::make_shared<SymbolText>(text, HeadingSize, HelpContext,
                                                                                &HeaderColor),
                                                  std::make_shared<SymbolBlank>(0, 10)},
                                       AlignmentNone));
    };
    sectionLine("The following games are usually played without teams:");
    // The team heading is added once, before the first team-based row. The table must therefore
    // list the games without teams first, or a later one would end up under the wrong heading.
    bool teamSection = false;
    for (const GameTypeDescription &row : gameTypeDescriptions)
    {
        if (row.teamBased && !teamSection)
        {
            sectionLine("The following games are team based:");
            teamSection = true;
        }
        std::vector<std::string> lines = wrapString(row.description, 600, TextSize, "");
        // The name and the blank after it together fill 160, so the descriptions line up: a name
        // 70 wide gets a blank of 90. Wrapped lines start with a blank of the full 160. Names have
        // to be narrower than that.
        const S32 nameWidth = getStringWidth(HelpContext, TextSize, row.name);
        for (size_t i = 0; i < lines.size(); i++)
        {
            SymbolList symbols;
            if (i == 0)
            {
                symbols.push_back(std::make_shared<SymbolText>(row.name, TextSize, HelpContext, &CommandColor));
                symbols.push_back(std::make_shared<SymbolBlank>(160 - nameWidth, -1));
            }
            else
                symbols.push_back(std::make_shared<SymbolBlank>(160, -1));
            symbols.push_back(std::make_shared<SymbolText>(lines[i], TextSize, HelpContext, &DescriptionColor));
            mGameTypesSet.add(SymbolString(symbols, AlignmentNone));
        }
        mGameTypesSet.add(blankLine(0, 2));
    }
}

// The push and pop of the font context must stay paired, so a page method must not leave by
// another way than returning. Pages count from 0 inside and from 1 in the header.
void InstructionsUserInterface::render()
{
    FontManager::pushFontContext(HelpContext);
    renderHeader(getInstructionPageTitle(mPage), mPage + 1, InstructionPageCount);
    renderPage();
    FontManager::popFontContext();
}

// The tests run in rising page order and each relies on those before it: the object pages are what
// remains between the modules and the game types, and whatever follows the badges is a command
// page.
void InstructionsUserInterface::renderPage()
{
    if (mPage == 0)
        renderControls();
    else if (mPage == 1)
        mLoadoutSet.render(canvasWidth() / 2, ControlsTop, AlignmentCenter);
    else if (mPage == 2)
        renderModules();
    else if (mPage < InstructionGameTypesPage)
        renderObjects(InstructionObjectsPerPage * (mPage - InstructionFirstObjectPage));
    else if (mPage == InstructionGameTypesPage)
    {
        // Built on first view, within the font context pushed by render; wrapString is given a
        // size but no context of its own.
        if (!mGameTypesBuilt) buildGameTypesPage();
        mGameTypesSet.render(15, 60, AlignmentLeft);
    }
    else if (mPage == InstructionGameTypesPage + 1)
        renderBadges();
    else
        renderCommands(mPage - InstructionFirstCommandPage);
}

// Everything below the columns is placed from the value their drawing returns, so the longer
// keyboard table pushes the special keys down. A value of 300 puts the sentence at 400 and the
// keys at 436.
void InstructionsUserInterface::renderControls() const
{
    const S32 h = mControls.render(ControlsTop);
    glColor(HeaderColor);
    drawCenteredStringBaseline(F32(h + 100), F32(HeadingSize), "These special keys are also usually active:");
    const S32 y = h + 136;
    mSymbolSets[0].render(mCol1, y, AlignmentLeft);
    mSymbolSets[2].render(mCol3, y, AlignmentLeft);
    mSymbolSets[1].render(mCol2 + mControlWidth / 2, y, AlignmentCenter);
    mSymbolSets[3].render(mCol4 + mControlWidth / 2, y, AlignmentCenter);
}

// Each badge takes 26 in height, with its picture centred 10 below the top of the text.
void InstructionsUserInterface::renderBadges() const
{
    glColor(CommandColor);
    drawCenteredString(40, HeadingSize, "BADGES / ACHIEVEMENTS");
    glColor(TextColor);
    drawCenteredString(66, BadgeTextSize, "Badges may appear next to player names on the scoreboard");
    S32 y = 106;
    for (const BadgeRow &badge : Badges)
    {
        renderBadge(50, F32(y + 10), 10, badge.type);
        // Name, dash and description have different colours and so are drawn separately; x
        // advances by the width of each piece to keep them on one line.
        S32 x = 70;
        glColor(HeaderColor);
        x += drawStringAndGetWidth(x, y, BadgeTextSize, badge.name);
        glColor(CommandColor);
        x += drawStringAndGetWidth(x, y, BadgeTextSize, " - ");
        glColor(DescriptionColor);
        drawString(x, y, BadgeTextSize, badge.description);
        y += 26;
    }
}

// The category serves both as the index into CommandTips and as the value compared with
// helpCategory, so the two numberings must agree and it must lie within the tips table.
void InstructionsUserInterface::renderCommands(S32 category) const
{
    const S32 d = 70 + canvasWidth() / 4;
    const S32 h = mCommandsIntroSet.render(15, 65, AlignmentLeft);
    S32 y = h + 47;
    const char *tip = CommandTips[category];
    // An empty tip takes no room, and the table then starts 28 higher.
    if (tip[0] != '\0')
    {
        glColor(TipColor);
        drawString(15, y, TextSize, tip);
        y += 28;
    }
    glColor(HeaderColor);
    drawString(15, y, HeadingSize, "Command");
    drawString(d, y, HeadingSize, "Description");
    y += 24;
    drawHorizLine(15, 750, y);
    y += 5;

    // -1 means that no command has been drawn yet. The first match sets the group, so no divider
    // appears above it.
    S32 group = -1;
    for (const ChatCommandInfo &row : chatCommands)
    {
        // Relies on chatCommands being sorted by rising helpCategory: earlier categories are
        // skipped and the first later one ends the loop. A command out of order would be left out
        // of its page.
        if (row.helpCategory < category) continue;
        if (row.helpCategory > category) break;
        if (group < 0) group = row.helpGroup;
        // A divider is drawn only when the group number rises, so the groups within a category
        // must be in rising order too.
        if (row.helpGroup > group)
        {
            glColor(Grey4);
            drawHorizLine(15, 350, y + 8);
            group = row.helpGroup;
            y += 24;
        }
        glColor(CommandColor);
        S32 x = 15 + drawStringAndGetWidthf(15, y, CommandSize, "/%s", row.name);
        glColor(ArgColor);
        // Arguments follow the name on the same line, each moving x on by its width. The loop
        // stops at MaxCommandArgs even if argCount is larger, and null entries are skipped.
        for (S32 i = 0; i < row.argCount && i < S32(MaxCommandArgs); i++)
            if (row.argHelp[size_t(i)]) x += drawStringAndGetWidthf(x, y, CommandSize, " %s", row.argHelp[size_t(i)]);
        glColor(DescriptionColor);
        // A single-line help text stands in the description column beside the command. Any other
        // count puts the text on a line of its own, indented to 65, so the command takes 48 in
        // height instead of 24.
        if (row.helpLines == 1)
            drawString(d, y, CommandSize, row.helpText);
        else
        {
            y += 24;
            drawString(65, y, CommandSize, row.helpText);
        }
        y += 24;
    }
}

// Does nothing without a manager; activatePage checks the page number.
void activateInstructionsPage(UIManager *manager, S32 page)
{
    if (manager) manager->getScreen<InstructionsUserInterface>()->activatePage(page);
}

// Opens at the first page whatever number is passed, and does nothing without a game.
void openInstructions(UIClientGame *game, S32)
{
    if (game) activateInstructionsPage(game->getUIManager(), 0);
}

} // namespace Vyn
