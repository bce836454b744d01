// The editing commands on fixture levels: the level text after each one,
// and one undo bringing the text back.
#include "core/FileUtils.h"
#include "game/objects/ObjType.h"
#include "game/objects/WallItem.h"
#include "tests/editor/EditorFixture.h"

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Only one team is configured, which the team test depends on: team 0 exists and team 1 doesn't.
constexpr const char *Header = "GameType 10 8\n"
                               "LevelName Cmds\n"
                               "Team Blue 0 0 1\n";

// Two lines meeting at (1, 0), two overlapping zones and a far one. Walls
// need the client game: the wall commands run in the window tests.
constexpr const char *Body = "LineItem 0 2 0 0 1 0\n"
                             "LineItem 0 2 1 0 1 1 2 1\n"
                             "LoadoutZone 0 0 0 1 0 1 1 0 1\n"
                             "LoadoutZone 0 0.5 0.5 1.5 0.5 1.5 1.5 0.5 1.5\n"
                             "LoadoutZone 0 5 5 6 5 6 6 5 6\n";

// The level text as written, one grid unit being 255 level units.
constexpr const char *LineA = "LineItem 0 2 0 0 255 0\n";
constexpr const char *LineB = "LineItem 0 2 255 0 255 255 510 255\n";
constexpr const char *ZoneP = "LoadoutZone 0 0 0 255 0 255 255 0 255\n";
constexpr const char *ZoneQ = "LoadoutZone 0 127.5 127.5 382.5 127.5 382.5 382.5 127.5 382.5\n";
constexpr const char *ZoneR = "LoadoutZone 0 1275 1275 1530 1275 1530 1530 1275 1530\n";

// The index isn't checked. On a freshly loaded level it follows the order of the lines in the
// text, but an undo regroups objects by geometry kind, so an index taken before one may name
// another object afterwards.
VtObject *objectAt(EditorModel &model, S32 index)
{
    return static_cast<VtObject *>((*model.getLevelDatabase()->getObjectList())[index]);
}

// Adds to the selection and doesn't clear what was selected before.
void select(EditorModel &model, std::initializer_list<S32> indices)
{
    for (S32 i : indices)
        objectAt(model, i)->setSelected(true);
}

// The objects' lines after the header, in the order written.
std::string objectLines(const EditorModel &model)
{
    const std::string text = model.getLevelText();
    const size_t end = text.find("MaxPlayers\n");
    // The marker is 11 characters long, ten letters and the line break. Without it the whole text
    // is returned, so a comparison fails and shows what was written.
    return end == std::string::npos ? text : text.substr(end + 11);
}

// Compares texts without regard to line order. A multiset keeps repeated lines, so a lost or
// doubled object still shows.
std::multiset<std::string> sortedLines(const std::string &text)
{
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// A line along one height with vertices at x = 0, 1, 2 and so on, in grid units. to_string writes
// the height with six decimals, which the replace in the 64-vertex case has to allow for.
std::string longLine(S32 vertices, F32 y)
{
    std::string line = "LineItem 0 2";
    for (S32 i = 0; i < vertices; i++)
        line += " " + std::to_string(i) + " " + std::to_string(y);
    return line + "\n";
}

void pasteAt(EditorModel &model, const Point &level)
{
    // The model takes the mouse in canvas coordinates, so the level point is converted first. The
    // paste then uses that position.
    model.setMousePos(model.levelToCanvas(level));
    model.pasteSelection();
}

struct Case
{
    const char *name;
    std::function<void(EditorModel &)> run;
    std::string expected; // empty: the level stays as it was and no undo state is taken
    std::string body = Body;
    S32 steps = 1; // commands run, each one undo state
};

TEST(EditorCommands, EachCommandGivesItsLevelTextAndOneUndoRestoresIt)
{
    const std::string rest = std::string(ZoneP) + ZoneQ + ZoneR;
    const std::vector<Case> cases = {
        {"join lines end to start keeps the shared point once",
         [](EditorModel &m)
         {
             // Object 0 ends at (255, 0), where object 1 starts, so 2 + 3 vertices become 4.
             select(m, {0, 1});
             m.joinSelection();
         },
         std::string("LineItem 0 2 0 0 255 0 255 255 510 255\n") + rest},
        {"join lines start to start puts the other reversed in front",
         [](EditorModel &m)
         {
             // Both lines start at (255, 0). Reversing object 1 gives (255, 255), (255, 0), and
             // object 0 then adds (0, 0).
             select(m, {0, 1});
             m.joinSelection();
         },
         "LineItem 0 2 255 255 255 0 0 0\n", "LineItem 0 2 1 0 0 0\nLineItem 0 2 1 0 1 1\n"},
        {"join lines end to end appends the other reversed",
         [](EditorModel &m)
         {
             // Both lines end at (255, 0), so object 1 is walked backwards and only its (255, 255)
             // is added.
             select(m, {0, 1});
             m.joinSelection();
         },
         "LineItem 0 2 0 0 255 0 255 255\n", "LineItem 0 2 0 0 1 0\nLineItem 0 2 1 1 1 0\n"},
        {"join past 64 vertices does nothing",
         [](EditorModel &m)
         {
             // The second line's first 16 characters are replaced, which moves its start from x =
             // 0 to x = 39, the end of the first line. The ends therefore meet, and only the count
             // stands in the way: 40 + 30 - 1 = 69 vertices.
             select(m, {0, 1});
             m.joinSelection();
         },
         "", longLine(40, 0) + longLine(30, 0).replace(0, 16, "LineItem 0 2 39 0")},
        {"join of separate zones does nothing",
         [](EditorModel &m)
         {
             select(m, {2, 4});
             m.joinSelection();
         },
         ""},
        {"horizontal flip",
         [](EditorModel &m)
         {
             // The line spans x from 255 to 510, so x becomes 765 - x: 255 and 510 change places
             // and y stays. The vertex order is kept.
             select(m, {1});
             m.flipSelectionHorizontal();
         },
         std::string(LineA) + "LineItem 0 2 510 0 510 255 255 255\n" + rest},
        {"vertical flip",
         [](EditorModel &m)
         {
             // Here y becomes 255 - y over the span from 0 to 255, and x stays.
             select(m, {1});
             m.flipSelectionVertical();
         },
         std::string(LineA) + "LineItem 0 2 255 255 255 0 510 0\n" + rest},
        {"scale by 2 about the selection's centre",
         [](EditorModel &m)
         {
             // The centre of the bounds is (382.5, 127.5). The corner (255, 0) lies (-127.5,
             // -127.5) from it, and doubling that offset gives (127.5, -127.5).
             select(m, {1});
             m.scaleSelection(2);
         },
         std::string(LineA) + "LineItem 0 2 127.5 -127.5 127.5 382.5 637.5 382.5\n" + rest},
        {"scale refused: 1, 0.005, negative, NaN, past 50 grid sizes",
         [](EditorModel &m)
         {
             // All factors go to the same model, so the check that text and undo state are
             // unchanged covers every one of them.
             select(m, {1});
             for (F32 f : {1.0f, 0.005f, -2.0f, std::nanf(""), 40.0f})
                 m.scaleSelection(f);
         },
         ""},
        {"delete a selected object",
         [](EditorModel &m)
         {
             select(m, {0});
             m.deleteSelection(false);
         },
         std::string(LineB) + rest},
        {"delete one vertex of a zone",
         [](EditorModel &m)
         {
             // Three of the four corners remain, which is still a polygon, so the zone stays as a
             // triangle.
             objectAt(m, 2)->selectVert(0);
             m.deleteSelection(false);
         },
         std::string(LineA) + LineB + "LoadoutZone 0 255 0 255 255 0 255\n" + ZoneQ + ZoneR},
        {"deleting two adjacent vertices leaves too few: the zone goes",
         [](EditorModel &m)
         {
             // addVertToSelection keeps vertex 0 selected next to vertex 1. Deleting both leaves
             // two corners, too few for a zone.
             objectAt(m, 2)->selectVert(0);
             objectAt(m, 2)->addVertToSelection(1);
             m.deleteSelection(false);
         },
         std::string(LineA) + LineB + ZoneQ + ZoneR},
        {"cut with only vertices selected does nothing",
         [](EditorModel &m)
         {
             // The same selection as in the vertex deletion above, but passing true makes it a
             // cut, which leaves vertices alone. Nothing reaches the clipboard either, as no whole
             // object is selected.
             objectAt(m, 2)->selectVert(0);
             m.copySelection();
             m.deleteSelection(true);
             EXPECT_TRUE(m.getClipboard().empty());
         },
         ""},
        {"cut copies and deletes the object",
         [](EditorModel &m)
         {
             select(m, {0});
             // Copying comes first, as the cut then removes the objects it copies from.
             m.copySelection();
             m.deleteSelection(true);
             EXPECT_EQ(m.getClipboard().size(), 1u);
         },
         std::string(LineB) + rest},
        {"split a line at its selected inner vertex",
         [](EditorModel &m)
         {
             // Vertex 1, (255, 255), ends the first half and starts the second. The second half is
             // a new object, so its line comes after the zones.
             objectAt(m, 1)->selectVert(1);
             m.splitLine();
         },
         std::string(LineA) + "LineItem 0 2 255 0 255 255\n" + rest + "LineItem 0 2 255 255 510 255\n"},
        {"split at an end vertex does nothing",
         [](EditorModel &m)
         {
             // Vertex 2 is the last of three, so there is nothing behind it to split off.
             objectAt(m, 1)->selectVert(2);
             m.splitLine();
         },
         ""},
        {"paste twice keeps the copies' layout",
         [](EditorModel &m)
         {
             m.setSnappingMode(2);
             select(m, {0, 1});
             m.copySelection();
             // The first copied vertex, (0, 0), lands on the mouse point, and the other line moves
             // by the same offset: its (255, 0) goes to (1275, 510). Copying takes no undo state,
             // so the two pastes make two steps.
             pasteAt(m, Point(1020, 510));
             pasteAt(m, Point(0, 1020));
         },
         std::string(LineA) + LineB + rest + "LineItem 0 2 1020 510 1275 510\n" +
             "LineItem 0 2 1275 510 1275 765 1530 765\n" + "LineItem 0 2 0 1020 255 1020\n" +
             "LineItem 0 2 255 1020 255 1275 510 1275\n",
         Body, 2},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps selection, clipboard and undo states from carrying over.
        EditorFixture editor((std::string(Header) + c.body).c_str());
        ASSERT_TRUE(editor.fileRead);
        const std::string before = editor.model.getLevelText();
        // Compared as a difference, so the test doesn't depend on how many states loading the
        // level takes.
        const S32 undoBefore = editor.model.getUndoCurrent();
        c.run(editor.model);
        if (c.expected.empty())
        {
            EXPECT_EQ(editor.model.getLevelText(), before);
            EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore);
            EXPECT_FALSE(editor.model.getNeedsSave());
            continue;
        }
        EXPECT_EQ(objectLines(editor.model), c.expected);
        EXPECT_TRUE(editor.model.getNeedsSave());
        // The command's auto-save holds what the level now is.
        EXPECT_EQ(readFile(joinPath(editor.folder, "auto.save")), editor.model.getLevelText());
        EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore + c.steps) << "one undo state per command";
        // Undo states keep the objects sorted by geometry kind: the same
        // lines come back, polygons first.
        for (S32 i = 0; i < c.steps; i++)
            editor.model.undoLastChange();
        EXPECT_EQ(sortedLines(editor.model.getLevelText()), sortedLines(before));
    }
}

} // namespace

namespace
{

void expectNear(const Point &actual, const Point &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
}

TEST(EditorCommands, OverlappingZonesJoinIntoOneSelectedOutline)
{
    EditorFixture editor((std::string(Header) + Body).c_str());
    select(editor.model, {2, 3});
    editor.model.joinSelection();
    // Zones P and Q became one, and the far zone R is the second.
    ASSERT_EQ(editor.count(TypeNumber::LoadoutZone), 2);
    VtObject *joined = editor.first(TypeNumber::LoadoutZone);
    EXPECT_TRUE(joined->isSelected());
    // The union of the two squares: eight corners, area 1.75 grid squares.
    EXPECT_EQ(joined->getVertCount(), 8);
    F64 twiceArea = 0;
    for (S32 i = 0; i < joined->getVertCount(); i++)
    {
        const Point a = joined->getVert(i), b = joined->getVert((i + 1) % joined->getVertCount());
        // The shoelace formula: the cross products of neighbouring corners add up to twice the
        // area. The modulo above closes the outline from the last corner to the first.
        twiceArea += F64(a.x) * b.y - F64(b.x) * a.y;
    }
    // The sign of the sum depends on the direction of the corners, hence fabs. The squares overlap
    // in a quarter, so 1 + 1 - 0.25 = 1.75 grid squares of 255 by 255.
    EXPECT_NEAR(std::fabs(twiceArea) / 2, 1.75 * 255 * 255, 1);
    editor.model.undoLastChange();
    EXPECT_EQ(editor.count(TypeNumber::LoadoutZone), 3);
}

TEST(EditorCommands, RotationCentres)
{
    struct RotateCase
    {
        const char *name;
        std::initializer_list<S32> selected;
        bool aboutOrigin;
        // About its own centroid (127.5, 0), vertex 0 has the offset (-127.5, 0), which turns to
        // (0, 127.5) and gives (127.5, 127.5). With zone R, centred on (1402.5, 1402.5), the
        // midpoint is (765, 701.25): the offset (-765, -701.25) turns to (-701.25, 765) and gives
        // (63.75, 1466.25).
        Point vertex0After; // of object 0, rotated by 90 degrees
    };
    // Object 0 runs from (0, 0) to (255, 0); 90 degrees takes an offset (x, y) to (y, -x).
    const RotateCase cases[] = {
        {"about the origin", {0}, true, Point(0, 0)},
        {"about its own centroid", {0}, false, Point(127.5f, 127.5f)},
        {"about the midpoint of two centroids", {0, 4}, false, Point(63.75f, 1466.25f)},
        // Three centroids on one line enclose no area: their mean.
        {"collinear centroids use their mean", {0, 5, 6}, false, Point(382.5f, 382.5f)},
    };
    // Adds objects 5 and 6, which continue object 0 along y = 0. The three centroids lie at x =
    // 127.5, 382.5 and 637.5, with the mean 382.5.
    const std::string body = std::string(Body) + "LineItem 0 2 1 0 2 0\nLineItem 0 2 2 0 3 0\n";
    for (const RotateCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        EditorFixture editor((std::string(Header) + body).c_str());
        select(editor.model, c.selected);
        VtObject *line = objectAt(editor.model, 0);
        editor.model.rotateSelection(90, c.aboutOrigin);
        expectNear(line->getVert(0), c.vertex0After);
        // Dividing by the zero area of collinear centroids would give values that aren't finite,
        // so the other end of the line is checked as well.
        EXPECT_TRUE(std::isfinite(line->getVert(1).x));
    }
}

TEST(EditorCommands, WidthKeysInARunAreOneUndoStep)
{
    // The test game reads no walls from a file: the wall is made here.
    EditorFixture editor(Header);
    // Built in the order a loaded object needs here: vertices and width first, then into the
    // level's database, then the geometry update, and only then the selection.
    auto *wall = new WallItem();
    wall->addVert(Point(0, 0));
    wall->addVert(Point(255, 0));
    wall->setWidth(40);
    wall->addToGame(&editor.game, editor.model.getLevelDatabase());
    wall->onGeomChanged();
    wall->setSelected(true);
    const S32 undoBefore = editor.model.getUndoCurrent();
    // Five steps of 5 take the width from 40 to 65 but share the undo state taken by the first.
    for (S32 i = 0; i < 5; i++)
        editor.model.changeWallWidth(5);
    EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore + 1);
    // The space after the number keeps a longer one, such as 650, from matching.
    EXPECT_NE(objectLines(editor.model).find("BarrierMaker 65 "), std::string::npos)
        << objectLines(editor.model);
    // Another command ends the run: the next width key takes its own state.
    editor.model.flipSelectionVertical();
    editor.model.changeWallWidth(5);
    // One state each for the first run, the flip and the new run.
    EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore + 3);
    // The three undos go back past the width 70, the flip and the whole first run, ending at 40.
    editor.model.undoLastChange();
    editor.model.undoLastChange();
    editor.model.undoLastChange();
    EXPECT_NE(objectLines(editor.model).find("BarrierMaker 40 "), std::string::npos)
        << objectLines(editor.model);
}

} // namespace

namespace
{

TEST(EditorCommands, TeamKeysChangeSelectedObjectsOnlyWithinTheTeams)
{
    EditorFixture editor((std::string(Header) + Body).c_str());
    select(editor.model, {4});
    const std::string before = editor.model.getLevelText();
    const S32 undoBefore = editor.model.getUndoCurrent();
    // One team configured: team 1 is refused, changes nothing and needs no save.
    EXPECT_EQ(editor.model.setTeamOfSelection(1), EditorModel::TeamChange::BeyondTeams);
    // The refused call still makes team 1 the current team. Only the selected objects are left as
    // they were.
    EXPECT_EQ(editor.model.getCurrentTeam(), 1);
    EXPECT_EQ(editor.model.getLevelText(), before);
    EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore);
    EXPECT_FALSE(editor.model.getNeedsSave());

    // Team -1 is accepted although only team 0 is configured, so the limit applies to the upper
    // end.
    EXPECT_EQ(editor.model.setTeamOfSelection(-1), EditorModel::TeamChange::Changed);
    EXPECT_EQ(objectAt(editor.model, 4)->getTeam(), -1);
    EXPECT_EQ(objectAt(editor.model, 3)->getTeam(), 0) << "unselected objects keep their team";
    EXPECT_EQ(editor.model.getUndoCurrent(), undoBefore + 1);
    editor.model.undoLastChange();
    EXPECT_EQ(sortedLines(editor.model.getLevelText()), sortedLines(before));
}

TEST(EditorCommands, InsertPutsAnUnselectedDockCopyAtTheMouseAndIdsChangeOnlyWhenNew)
{
    EditorFixture editor((std::string(Header) + Body).c_str());
    editor.model.setSnappingMode(2);
    editor.model.setMousePos(editor.model.levelToCanvas(Point(1020, 510)));
    const S32 zones = editor.count(TypeNumber::LoadoutZone);
    editor.model.insertObjectOfType(TypeNumber::LoadoutZone);
    ASSERT_EQ(editor.count(TypeNumber::LoadoutZone), zones + 1);
    // A new object is appended, so it is the last one in the list.
    VtObject *inserted = objectAt(editor.model, editor.model.getLevelDatabase()->getObjectCount() - 1);
    // The copy's first corner lands on the mouse, here on a grid point: 4 and 2 units of 255.
    expectNear(inserted->getVert(0), Point(1020, 510));
    EXPECT_FALSE(inserted->isSelected());
    EXPECT_TRUE(editor.model.getNeedsSave());

    // Saving ties the saved index to the current undo state, so a later -1 can only come from the
    // id calls below. The inserted zone isn't selected, so those calls reach object 4 alone.
    editor.model.markSaved();
    select(editor.model, {4});
    editor.model.setSelectedObjectId(objectAt(editor.model, 4)->getUserAssignedId());
    EXPECT_NE(editor.model.getSavedUndoIndex(), -1) << "the same id is no change";
    editor.model.setSelectedObjectId(7);
    EXPECT_EQ(objectAt(editor.model, 4)->getUserAssignedId(), 7);
    // A real change of the id gives up the saved index, so the level counts as differing from the
    // saved one.
    EXPECT_EQ(editor.model.getSavedUndoIndex(), -1);
}

} // namespace

namespace
{

TEST(EditorCommands, PromptValuesRunTheirCommandAndNonNumbersDoNothing)
{
    struct PromptCase
    {
        const char *text;
        S32 kind;
        // Whether the level text changes and needs saving. "1e999" is a well-formed number but too
        // large even for a double, and "3x" starts with a number but has text left over, so
        // neither may run its command.
        bool changes;
    };
    const PromptCase cases[] = {
        {"90", EditorModel::RotatePrompt, true},
        {"2", EditorModel::ScalePrompt, true},
        {"45", EditorModel::RotateAboutOriginPrompt, true},
        {"nan", EditorModel::RotatePrompt, false},
        {"inf", EditorModel::ScalePrompt, false},
        {"1e999", EditorModel::ScalePrompt, false},
        {"abc", EditorModel::RotatePrompt, false},
        {"", EditorModel::ScalePrompt, false},
        {"3x", EditorModel::IdPrompt, false},
    };
    for (const PromptCase &c : cases)
    {
        SCOPED_TRACE(c.text);
        EditorFixture editor((std::string(Header) + Body).c_str());
        select(editor.model, {1});
        const std::string before = editor.model.getLevelText();
        editor.model.applyPromptValue(c.text, c.kind);
        EXPECT_EQ(editor.model.getLevelText() != before, c.changes);
        EXPECT_EQ(editor.model.getNeedsSave(), c.changes);
    }
    // Rotation prompts turn the other way from the R keys.
    EditorFixture editor((std::string(Header) + Body).c_str());
    select(editor.model, {0});
    editor.model.applyPromptValue("90", EditorModel::RotatePrompt);
    // The line turns about its centroid (127.5, 0). The prompt takes an offset (x, y) to (-y, x),
    // so vertex 0 at (-127.5, 0) goes to (0, -127.5), below the centre where rotateSelection(90)
    // puts it above.
    expectNear(objectAt(editor.model, 0)->getVert(0), Point(127.5f, -127.5f));
    // The rotation keeps the line selected, so the id prompt acts on the same object.
    editor.model.applyPromptValue("12", EditorModel::IdPrompt);
    EXPECT_EQ(objectAt(editor.model, 0)->getUserAssignedId(), 12);
    editor.model.applyPromptValue("", EditorModel::IdPrompt);
    EXPECT_EQ(objectAt(editor.model, 0)->getUserAssignedId(), 0) << "an emptied id prompt takes the id away";
}

} // namespace
