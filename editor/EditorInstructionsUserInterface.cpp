/*
 * Shows the editor's help as a set of pages: two of key commands, one on walls with an animated
 * example, one on the console and, if plugins are bound, one that lists them. The constructor lays
 * out the text once, and render then picks what to draw from the page number. The idle calls
 * advance a frame counter, from which the vertices of the example wall are worked out afresh at
 * each drawing. The wall's solid geometry costs more, so it is kept and rebuilt only when the
 * frame has changed. Activating the screen or turning a page starts the animation again from frame
 * 0.
 */
#include "editor/EditorInstructionsUserInterface.h"

#include "client/ui/SymbolParse.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/PolygonOps.h"
#include "core/ScreenInfo.h"
#include "editor/EditorPlugins.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallSegmentManager.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/render/EditorRenderers.h"
#include "media/render/WallRenderers.h"

#include <GL/gl.h>

#include <iterator>

namespace Vyn
{

using namespace UI;

namespace
{
constexpr S32 HeadingSize = 20;
constexpr S32 TextSize = 18;
constexpr S32 TablesTop = 60;
constexpr S32 SpecialKeysLineTop = 486;
constexpr S32 SpecialKeysTop = 531;
constexpr F32 WallAnimationWidth = 25;
// The first frame with the finished wall. Before it the page shows just the line and the vertex
// being placed.
constexpr S32 WallShownFrame = 7;

const Color Yellow(1, 1, 0);
const Color Green(0, 1, 0);
const Color Cyan(0, 1, 1);
const Color White(1, 1, 1);
const Color Grey7(0.7f);
const Color Grey8(0.8f);
const Color WallFill(0.5f, 0.5f, 1);

// In the order of the page numbers that render switches on. The last title is reached only when
// the constructor has added the plugin page.
const char *const PageTitles[] = {"BASIC COMMANDS", "ADVANCED COMMANDS", "WALLS AND LINES", "SCRIPTING CONSOLE",
                                  "PLUGINS"};

const ControlString BasicLeft[] = {
    {"HEADER", "Navigation"},
    {"Pan Map", "[[W]]/[[A]]/[[S]]/[[D]] or"},
    {" ", "Arrow Keys"},
    {"Zoom In", "[[E]] or [[Ctrl+Up Arrow]]"},
    {"Zoom Out", "[[C]] or [[Ctrl+Down Arrow]]"},
    {"Center Display", "[[Z]]"},
    {"Toggle Script Results", "[[Ctrl+K]]"},
    {"Copy Results Into Editor", "[[Ctrl+I]]"},
    {"Show/Hide Plugins Pane", "[[F9]]"},
    {"-", ""},
    {"HEADER", "Editing"},
    {"Cut/Copy/Paste", "[[Ctrl+X]]/[[C]]/[[V]]"},
    {"Delete Selection", "[[Del]]"},
    {"Undo", "[[Ctrl+Z]]"},
    {"Redo", "[[Ctrl+Shift+Z]]"},
};

const ControlString BasicRight[] = {
    {"HEADER", "Object Shortcuts"},
    {"Insert Teleporter", "[[T]]"},
    {"Insert Spawn Point", "[[G]]"},
    {"Insert Repair", "[[B]]"},
    {"Insert Turret", "[[Y]]"},
    {"Insert Force Field", "[[F]]"},
    {"Insert Mine", "[[M]]"},
    {"-", ""},
    {"HEADER", "Assigning Teams"},
    {"Set object's team", "[[1]]-[[9]]"},
    {"Set object to neutral", "[[0]]"},
    {"Set object to hostile", "[[Shift+0]]"},
    {"-", ""},
    {"Save", "[[Ctrl+S]]"},
    {"Reload from file", "[[Ctrl+Shift+L]]"},
};

const ControlString AdvancedLeft[] = {
    {"HEADER", "Size & Rotation"},
    {"Flip horizontal/vertical", "[[H]],  [[V]]"},
    {"Rotate object in place", "[[R]],  [[Shift+R]]"},
    {"Rotate about (0,0)", "[[Ctrl+R]],  [[Ctrl+Shift+R]]"},
    {"Free rotate in place", "[[Alt+R]]"},
    {"Free rotate about (0,0)", "[[Ctrl+Alt+R]]"},
    {"Scale selection", "[[Ctrl+Shift+X]]"},
    {"-", ""},
    {"Hold [[Space]] to suspend grid snapping", ""},
    {"[[Shift+Space]] to suspend vertex snapping", ""},
    {"Hold [[Tab]] to view a reference ship", ""},
};

const ControlString SpecialKeysLeft[] = {{"Help", "[[Help]]"}, {"Team Editor", "[[TeamEditor]]"}};
const ControlString SpecialKeysRight[] = {{"Game Params Editor", "[[GameParameterEditor]]"},
                                          {"Universal Chat", "[[OutOfGameChat]]"}};

// The keys in double brackets are turned into symbols by parsedLine when the constructor builds
// the list.
const char *const WallBullets[] = {
    "[[BULLET]] Create walls with right mouse button; hold [[~]] to create line",
    "[[BULLET]] Finish wall by left-clicking mouse",
    "[[BULLET]] Drag and drop individual vertices or an entire wall",
    "[[BULLET]] Split wall at selected vertex with [[\\]]",
    "[[BULLET]] Join contiguous wall segments, polywalls, or zones with [[J]]",
    "[[BULLET]] Change wall thickness with [[+]] & [[-]] (use [[Shift]] for smaller changes)",
};

const char *const ConsoleCommands[] = {"Coming soon...", "Coming soon...", "", ""};

// The text becomes a single symbol and is not parsed, so double brackets would show as they are.
// The colour goes on by address, and callers pass the constants above, which live as long as the
// program.
SymbolString textLine(const std::string &text, S32 size, const Color &color)
{
    return SymbolString(SymbolList{std::make_shared<SymbolText>(text, size, HelpContext, &color)}, AlignmentNone);
}

// Splits the text into symbols, with separate colours for the words and for the bracketed parts.
// As in textLine, the colours are passed by address and must outlive the line.
SymbolString parsedLine(const InputCodeManager *codes, const std::string &text, const Color &textColor,
                        const Color &symbolColor)
{
    SymbolList symbols;
    symbolParse(codes, text, symbols, HelpContext, TextSize, &textColor, &symbolColor);
    return SymbolString(symbols, AlignmentLeft);
}

// The headings, then a 735-pixel rule under the left table's or a spacer.
SymbolStringSet headingSet(bool action, bool ruled)
{
    // Each set starts with two rows, the heading and then either the rule or the spacer, before
    // pack adds the commands.
    SymbolStringSet set(InstructionsSetGap);
    set.add(textLine(action ? "Action" : "Control", HeadingSize, Yellow));
    if (ruled)
        set.add(SymbolString(SymbolList{std::make_shared<SymbolHorizLine>(735, -14, 8, &Grey7)}, AlignmentNone));
    else
        set.add(SymbolString(SymbolList{std::make_shared<SymbolBlank>(0, 5)}, AlignmentNone));
    return set;
}

S32 canvasWidth()
{
    return VideoSystem::getScreenInfo().getGameCanvasWidth();
}
} // namespace

EditorInstructionsUserInterface::EditorInstructionsUserInterface(UIClientGame *game)
    : AbstractInstructionsUserInterface(game), wallBullets(InstructionsSetGap), consoleIntro(InstructionsSetGap),
      pluginSet(InstructionsSetGap)
{
    GameSettings *settings = getSettings();
    const InputCodeManager *codes = &settings->getInputCodeManager();
    // The plugin page exists only if the settings hold plugin bindings. Without them pageCount
    // keeps its starting value and the page cannot be reached.
    if (!settings->getPluginBindings().empty()) pageCount = BasePageCount + 1;

    const S32 w = canvasWidth();
    // The left edges of the action and control columns in both halves of the canvas. A width of
    // 800 gives 15, 260, 415 and 660.
    const S32 columns[] = {15, 60 + w / 4, 15 + w / 2, 60 + 3 * w / 4};
    controlWidth = getStringWidth(HelpContext, HeadingSize, "Control");
    // Each table goes with its length from std::size, so a row can be added to it without changing
    // a count here. The advanced page has no right table, hence the null pointer and the test
    // before the second pack.
    const struct
    {
        const ControlString *left;
        S32 leftCount;
        const ControlString *right;
        S32 rightCount;
    } pages[] = {{BasicLeft, S32(std::size(BasicLeft)), BasicRight, S32(std::size(BasicRight))},
                 {AdvancedLeft, S32(std::size(AdvancedLeft)), nullptr, 0}};
    for (size_t i = 0; i < std::size(pages); i++)
    {
        SymbolStringSet sets[] = {headingSet(true, true), headingSet(false, false), headingSet(true, false),
                                  headingSet(false, false)};
        pack(sets[0], sets[1], pages[i].left, pages[i].leftCount, settings);
        if (pages[i].right) pack(sets[2], sets[3], pages[i].right, pages[i].rightCount, settings);
        // Even columns hold actions and are left-aligned. Odd ones hold keys and are centred half
        // the width of "Control" further right, so that heading starts at the column's edge: with
        // a width of 60, the column at 260 is centred on 290.
        for (S32 column = 0; column < 4; column++)
            commandTables[i].addSymbolStringSet(sets[column], column % 2 ? AlignmentCenter : AlignmentLeft,
                                                columns[column] + (column % 2 ? controlWidth / 2 : 0));
    }
    // Sets 0 and 1 are the actions and keys of the left half, 2 and 3 those of the right.
    // renderCommandPage relies on this order.
    pack(mSymbolSets[0], mSymbolSets[1], SpecialKeysLeft, S32(std::size(SpecialKeysLeft)), settings);
    pack(mSymbolSets[2], mSymbolSets[3], SpecialKeysRight, S32(std::size(SpecialKeysRight)), settings);

    for (const char *bullet : WallBullets)
        wallBullets.add(parsedLine(codes, bullet, Cyan, White));
    consoleIntro.add(parsedLine(codes, "Open the console by pressing [[/]]", Green, White));

    pluginSet.add(textLine("Plugins are scripts that can manipuate items in the editor.", TextSize, Green));
    pluginSet.add(textLine("See the Vantrel wiki for info on creating your own.", TextSize, Green));
    pluginSet.add(SymbolString(SymbolList{std::make_shared<SymbolHorizLine>(735, 0, 8, &Grey7)}, AlignmentNone));
    // The tab stops at 0 and 200 match those of the plugin rows below, which keeps the
    // descriptions under their heading.
    pluginSet.add(parsedLine(codes, "[[TAB_STOP:0]]Key[[TAB_STOP:200]]Description", Yellow, Yellow));
    // There may be no UI manager or no editor screen yet. The plugin page then has only its
    // introduction and headings. The list is read once, so later changes to the plugins do not
    // show in this object.
    auto *editor = static_cast<EditorUserInterface *>(
        getUIManager() ? getUIManager()->findScreen(screenKeyOf<EditorUserInterface>()) : nullptr);
    if (editor)
        for (const PluginInfo &info : editor->getPlugins().getPluginInfos())
        {
            // A plugin bound to no key has no cap to show.
            const std::string cap = info.key.empty() ? "" : "[[" + info.key + "]]";
            pluginSet.add(parsedLine(codes, cap + "[[TAB_STOP:200]]" + info.description, White, Cyan));
        }
}

// Defined here, where WallSegmentManager is a complete type, as a unique_ptr needs in order to
// delete what it owns.
EditorInstructionsUserInterface::~EditorInstructionsUserInterface() = default;

// An index outside the table gives an empty title instead of reading past its end.
const char *EditorInstructionsUserInterface::getPageTitle(S32 index)
{
    return index >= 0 && index < S32(std::size(PageTitles)) ? PageTitles[index] : "";
}

// Works out the line from the frame alone, so the same frame gives the same points. Frames 0 to 4
// go from two vertices to six, adding one each time.
std::vector<Point> EditorInstructionsUserInterface::getWallVertices(S32 frame)
{
    std::vector<Point> vertices = {Point(150, 120), Point(220, 210)};
    // The third vertex stays at y = 100 up to frame 9, is at 170 in frame 10 and at 220 from frame
    // 11 on, which shows a vertex being dragged.
    if (frame >= 1) vertices.push_back(frame <= 9 ? Point(350, 100) : frame == 10 ? Point(350, 170) : Point(350, 220));
    if (frame >= 2) vertices.push_back(Point(470, 160));
    if (frame >= 3) vertices.push_back(Point(550, 140));
    // The last vertex moves from (650, 120) in frame 4 over (690, 150) in frame 5 to its final
    // place at (650, 190), like a mouse looking for the spot.
    if (frame >= 4) vertices.push_back(frame == 4 ? Point(650, 120) : frame == 5 ? Point(690, 150) : Point(650, 190));
    return vertices;
}

// The kept wall can stay, because its shape depends only on the frame number it was built for.
void EditorInstructionsUserInterface::restartAnimation()
{
    animationFrame = 0;
    animationTimer.reset();
}

void EditorInstructionsUserInterface::onActivate()
{
    page = 0;
    restartAnimation();
}

// Advances one frame whenever the timer runs out and wraps to 0 after the last. This goes on
// whatever page is showing, which is why the page keys restart the animation.
void EditorInstructionsUserInterface::idle(U32 timeDelta)
{
    AbstractInstructionsUserInterface::idle(timeDelta);
    if (animationTimer.update(timeDelta))
    {
        animationFrame = (animationFrame + 1) % AnimationFrames;
        animationTimer.reset();
    }
}

// Wraps round: with five pages, page 4 is followed by 0, and prevPage goes from 0 back to 4.
void EditorInstructionsUserInterface::nextPage()
{
    page = page + 1 >= pageCount ? 0 : page + 1;
    restartAnimation();
}

void EditorInstructionsUserInterface::prevPage()
{
    page = page <= 0 ? pageCount - 1 : page - 1;
    restartAnimation();
}

// The base class sees the key first, and the page keys are tried only if it did not take it.
bool EditorInstructionsUserInterface::onKeyDown(InputCode code)
{
    return AbstractInstructionsUserInterface::onKeyDown(code) || handlePageKeys(code);
}

// The font context pushed here must be popped on every path, so the cases break and do not return.
// Pages count from 0 inside but from 1 in the header.
void EditorInstructionsUserInterface::render()
{
    FontManager::pushFontContext(HelpContext);
    renderHeader(getPageTitle(page), page + 1, pageCount);
    switch (page)
    {
    case 0:
    case 1:
        renderCommandPage(page);
        break;
    case 2:
        renderWallsPage();
        break;
    case 3:
        renderConsoleCommands(consoleIntro, ConsoleCommands);
        break;
    // The page after the four fixed ones, which is the plugin list.
    default:
        pluginSet.render(15, 60, AlignmentLeft);
        break;
    }
    FontManager::popFontContext();
}

// The index must be 0 or 1, the two tables that the constructor fills.
void EditorInstructionsUserInterface::renderCommandPage(S32 index)
{
    commandTables[size_t(index)].render(TablesTop);
    glColor(Yellow);
    drawCenteredString(SpecialKeysLineTop, HeadingSize, "These special keys are also usually active:");
    // These positions repeat the column formulas of the constructor. A change to one needs the
    // same change in the other, or the special keys no longer line up with the table above.
    const S32 w = canvasWidth();
    mSymbolSets[0].render(15, SpecialKeysTop, AlignmentLeft);
    mSymbolSets[1].render(60 + w / 4 + controlWidth / 2, SpecialKeysTop, AlignmentCenter);
    mSymbolSets[2].render(15 + w / 2, SpecialKeysTop, AlignmentLeft);
    mSymbolSets[3].render(60 + 3 * w / 4 + controlWidth / 2, SpecialKeysTop, AlignmentCenter);
}

// Builds the solid wall for the current frame. The vertices must belong to animationFrame, because
// that number is recorded as the frame of the stored wall.
void EditorInstructionsUserInterface::buildWall(const std::vector<Point> &vertices)
{
    // A new manager replaces the old one together with its segments, so nothing of the previous
    // frame's wall remains.
    wallSegments = std::make_unique<WallSegmentManager>();
    Vector<Point> centreLine, ends;
    for (const Point &p : vertices)
        centreLine.push_back(p);
    computeWallSegmentEndPoints(centreLine, WallAnimationWidth, ends);
    GridDatabase *database = wallSegments->getWallSegmentDatabase();
    // The end points are read in pairs: 0 and 1 make the first segment, 2 and 3 the second.
    // Testing i + 1 keeps a leftover point from being read as a pair.
    for (S32 i = 0; i + 1 < ends.size(); i += 2)
        new WallSegment(database, ends[i], ends[i + 1], WallAnimationWidth, 0); // the database owns it
    // The edges come from the segments, so they are rebuilt after the last one has been added.
    wallSegments->rebuildEdges();
    wallFrame = animationFrame;
}

void EditorInstructionsUserInterface::renderWallsPage()
{
    const std::vector<Point> vertices = getWallVertices(animationFrame);
    if (animationFrame >= WallShownFrame)
    {
        // Several renders usually fall within one frame, and only the first of them builds the
        // wall. Until that first build wallFrame must differ from the frame shown, since
        // wallSegments is used right after this test.
        if (wallFrame != animationFrame) buildWall(vertices);
        for (DatabaseObject *object : *wallSegments->getWallSegmentDatabase()->getObjectList())
            renderWallFill(static_cast<WallSegment *>(object)->getTriangulatedFillPoints(), WallFill, true);
        drawLineSegments(wallSegments->getWallEdgePoints(), getSettings()->getWallOutlineColor(), 1);
    }
    // Drawn after the wall, so the centre line and its vertices lie on top of the fill. The line
    // turns from yellow to grey from frame 12, once the drag is over.
    glColor(animationFrame >= 12 ? Grey8 : Yellow);
    glLineWidth(3);
    Vector<Point> line;
    for (const Point &p : vertices)
        line.push_back(p);
    drawLineStrip(line);
    restoreDefaultLineWidth();
    for (size_t i = 0; i < vertices.size(); i++)
    {
        // Until the wall is shown, the last vertex is the one still on the mouse, so it is drawn
        // plain and without a number.
        const bool placing = animationFrame < WallShownFrame && i + 1 == vertices.size();
        // Vertex 2 is lit in frames 9 to 11, the same frames in which getWallVertices takes it
        // from y = 100 over 170 to 220. The two ranges must change together.
        const bool moving = i == 2 && animationFrame >= 9 && animationFrame <= 11;
        if (placing)
            renderVertex(VertexStylePlain, vertices[i], UnnumberedVertex, 1);
        else
            renderVertex(moving ? VertexStyleLit : VertexStyleSelected, vertices[i], S32(i), 1);
    }
    wallBullets.render(50, 300, AlignmentLeft);
}

} // namespace Vyn
