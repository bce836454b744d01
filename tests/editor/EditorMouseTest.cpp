// The editor's mouse model: what the mouse hits, snapping, dragging, the
// rubber band and deleting over the dock. The view is 1:1 with the level
// unless a case says otherwise, so canvas and level points agree.
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Exercises the mouse handling on a small level by setting the mouse position, looking for a hit
// and then dragging, clicking or banding as the user would. The fixture's hitAt and drag hold the
// order of calls the model needs: the position comes before the search, and the selection and drag
// origin before the move. Most results are read back from the level database, often after an undo,
// which must take back a whole gesture at once. The level holds a spawn, two items on the same
// point and a triangular zone.
constexpr const char *MouseLevel = "GameType 10 8\n"
                                   "GridSize 1\n"
                                   "Team Blue 0 0 1\n"
                                   "Spawn 0 -300 -300\n"
                                   "ResourceItem 100 100\n"
                                   "ResourceItem 100 100\n"
                                   "Zone 0 200 400 200 400 500\n";

class EditorMouse : public testing::Test
{
  protected:
    EditorMouse() { editor.model.setView(1, Point(0, 0)); }

    // The position has to be set first, as the search works from it. The hit item, vertex and edge
    // that the tests read afterwards come from this search.
    void hitAt(const Point &canvas)
    {
        editor.model.setMousePos(canvas);
        editor.model.findHitItemAndEdge();
    }

    // A left drag from one level point to another: the press selects what
    // it hits, the drag moves the selection, the release ends it.
    void drag(const Point &from, const Point &to)
    {
        // The hit is found at the press point, before the mouse moves on. A press on nothing
        // selects nothing new, and objects already selected stay so and take part in the drag.
        hitAt(from);
        if (editor.model.getHitItem()) editor.model.getHitItem()->setSelected(true);
        editor.model.setDragSelectOrigin(from);
        editor.model.setMousePos(to);
        editor.model.dragSelection(true);
        editor.model.onFinishedDragging();
    }

    // Returns the objects in database order. Ask again after a drag, undo or redo instead of
    // keeping the pointers, as these steps can delete or replace objects.
    std::vector<VtObject *> objectsOf(U8 typeNumber) const
    {
        std::vector<VtObject *> found;
        for (DatabaseObject *object : *editor.model.getLevelDatabase()->getObjectList())
            if (object->getObjectTypeNumber() == typeNumber) found.push_back(static_cast<VtObject *>(object));
        return found;
    }

    // Built before the constructor's body runs, so the level is loaded by the time the view is
    // set.
    EditorFixture editor{MouseLevel};
};

TEST_F(EditorMouse, SelectedObjectUnderAnUnselectedOneIsHitFirst)
{
    const std::vector<VtObject *> items = objectsOf(TypeNumber::ResourceItem);
    ASSERT_EQ(items.size(), 2u);
    hitAt(Point(100, 100));
    // Which of the two items wins while neither is selected is left open. The test takes the
    // winner and selects the other one, which must then come first.
    VtObject *onTop = editor.model.getHitItem();
    ASSERT_NE(onTop, nullptr);
    VtObject *below = onTop == items[0] ? items[1] : items[0];
    below->setSelected(true);
    hitAt(Point(100, 100));
    EXPECT_EQ(editor.model.getHitItem(), below);
}

TEST_F(EditorMouse, VerticesBeatEdgesAndEdgesHitWithinSixCanvasUnitsAtAnyZoom)
{
    VtObject *zone = objectsOf(TypeNumber::Zone).at(0);
    // (400, 200) is vertex 1 and also the end of edge 0. The vertex wins, so the edge index stays
    // -1.
    hitAt(Point(400, 200));
    EXPECT_EQ(editor.model.getHitItem(), zone);
    EXPECT_EQ(editor.model.getHitVertexIndex(), 1);
    EXPECT_EQ(editor.model.getHitEdgeIndex(), -1);

    struct EdgeCase
    {
        F32 scale;
        F32 canvasDistance; // above the edge from (0, 200) to (400, 200)
        bool hit;
    };
    for (const EdgeCase &entry : std::vector<EdgeCase>{{0.2f, 5, true},
                                                       {0.2f, 7, false},
                                                       {1, 5, true},
                                                       {1, 7, false},
                                                       {2.5f, 5, true},
                                                       {2.5f, 7, false}})
    {
        SCOPED_TRACE(testing::Message()
                     << "scale " << entry.scale << ", " << entry.canvasDistance << " units");
        editor.model.setView(entry.scale, Point(0, 0));
        const Point onEdge = editor.model.levelToCanvas(Point(200, 200));
        // The distance is taken off in canvas units after the conversion. At scale 0.2 the point
        // (200, 200) lands on (40, 40), so 5 units up is 25 level units, while at 2.5 it is 2.
        // Smaller y lies outside the triangle, so the zone's inside can't be hit instead.
        hitAt(onEdge - Point(0, entry.canvasDistance));
        EXPECT_EQ(editor.model.getHitItem() == zone, entry.hit);
        EXPECT_EQ(editor.model.getHitEdgeIndex(), entry.hit ? 0 : -1);
    }
}

TEST_F(EditorMouse, SnappingByMode)
{
    struct SnapCase
    {
        S32 mode;
        F32 scale;
        Point p;
        Point expected;
    };
    // Each coordinate goes to the nearest multiple of the grid step: 30 / 25.5 is about 1.2 and
    // gives 25.5, 40 / 25.5 is about 1.6 and gives 51. From (105, 103) the grid point (102, 102)
    // is about 3.2 away and the item at (100, 100) about 5.8, so the vertex wins only in mode 1.
    const std::vector<SnapCase> cases = {
        {0, 1, Point(30, 40), Point(25.5f, 51)},       // grid step 25.5 at 0.5 and above
        {0, 0.4f, Point(-140, 40), Point(-127.5f, 0)}, // 127.5 below
        {0, 1, Point(105, 103), Point(102, 102)},      // the grid point is nearer than the vertex
        {1, 1, Point(105, 103), Point(100, 100)},      // vertices only
        {1, 1, Point(150, 150), Point(150, 150)},      // too far from every vertex
        {2, 1, Point(105, 103), Point(105, 103)},      // no snapping
    };
    for (const SnapCase &entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << entry.mode << " at " << entry.p.x << ", " << entry.p.y);
        editor.model.setView(entry.scale, Point(0, 0));
        editor.model.setSnappingMode(entry.mode);
        // Keeps the mouse off the dock, because snapPoint looks at the mouse as well as at the
        // point it is given. The check after the loop moves just the mouse and gets its point back
        // unchanged.
        editor.model.setMousePos(Point(10, 10));
        const Point snapped = editor.model.snapPoint(editor.model.getLevelDatabase(), entry.p, false);
        EXPECT_NEAR(snapped.x, entry.expected.x, 1e-3);
        EXPECT_NEAR(snapped.y, entry.expected.y, 1e-3);
    }
    // Over the dock nothing snaps.
    editor.model.setSnappingMode(0);
    editor.model.setMousePos(Point(760, 300));
    EXPECT_EQ(editor.model.snapPoint(editor.model.getLevelDatabase(), Point(30, 40), false), Point(30, 40));
}

TEST_F(EditorMouse, DragMovesTheSelectionAndOneUndoTakesItBack)
{
    VtObject *spawn = objectsOf(TypeNumber::ShipSpawn).at(0);
    // The target x of -250 is nearest to -10 steps of 25.5, and y of -240 to -9 steps, which gives
    // (-255, -229.5).
    drag(Point(-300, -300), Point(-250, -240));
    spawn = objectsOf(TypeNumber::ShipSpawn).at(0);
    EXPECT_EQ(spawn->getPos(), Point(-255, -229.5f)); // the nearest grid point, 25.5 apart
    EXPECT_TRUE(editor.model.getNeedsSave());
    editor.model.undoLastChange();
    EXPECT_EQ(objectsOf(TypeNumber::ShipSpawn).at(0)->getPos(), Point(-300, -300));
    EXPECT_FALSE(editor.model.canUndo());
}

TEST_F(EditorMouse, RedoFindsWhatLiesUnderTheMouse)
{
    drag(Point(-300, -300), Point(100, -300));
    // The mouse stays near (100, -300) while the undo takes the spawn back to (-300, -300), so
    // there is nothing under it. The redo brings the spawn back below the resting mouse and must
    // renew the hit without a mouse move.
    editor.model.undoLastChange();
    EXPECT_EQ(editor.model.getHitItem(), nullptr);
    editor.model.redoLastChange();
    const std::vector<VtObject *> spawns = objectsOf(TypeNumber::ShipSpawn);
    ASSERT_EQ(spawns.size(), 1u);
    ASSERT_NE(spawns[0]->getPos(), Point(-300, -300)); // moved, near the mouse (snapped)
    EXPECT_EQ(editor.model.getHitItem(), spawns[0]);
    EXPECT_TRUE(spawns[0]->isLitUp());
}

TEST_F(EditorMouse, DragEndingWhereItBeganLeavesTheCounters)
{
    const S32 current = editor.model.getUndoCurrent(), limit = editor.model.getRedoLimit();
    // With the grid on, (-300, -300) would snap to (-306, -306) and the drag would count as a
    // move.
    editor.model.setSnappingMode(2);
    drag(Point(-300, -300), Point(-300, -300));
    EXPECT_EQ(editor.model.getUndoCurrent(), current);
    EXPECT_EQ(editor.model.getRedoLimit(), limit);
    EXPECT_FALSE(editor.model.canUndo());
}

TEST_F(EditorMouse, CtrlDragCopiesAndOneUndoRemovesTheCopy)
{
    editor.model.setCtrlHeld(true);
    // -204 is -8 grid steps of 25.5, so snapping leaves the target as it is.
    drag(Point(-300, -300), Point(-204, -204));
    const std::vector<VtObject *> spawns = objectsOf(TypeNumber::ShipSpawn);
    // The source comes first in the database and the copy after it. The selection passes to the
    // copy, which is the object that moved.
    ASSERT_EQ(spawns.size(), 2u);
    EXPECT_EQ(spawns[0]->getPos(), Point(-300, -300)); // the source stays
    EXPECT_FALSE(spawns[0]->isSelected());
    EXPECT_TRUE(spawns[1]->isSelected());
    EXPECT_EQ(spawns[1]->getPos(), Point(-204, -204));
    editor.model.undoLastChange();
    EXPECT_EQ(objectsOf(TypeNumber::ShipSpawn).size(), 1u);
}

TEST_F(EditorMouse, ReleaseOverTheItemDockDeletesTheDraggedObjectsAndOverThePluginListDropsThem)
{
    using Mode = EditorModel::DockMode;
    // The undo at the end of each round puts the spawn back, so both modes start from the same
    // level.
    for (Mode mode : {Mode::Items, Mode::Plugins})
    {
        SCOPED_TRACE(mode == Mode::Items ? "items" : "plugins");
        editor.model.setDockMode(mode);
        drag(Point(-300, -300), Point(760, 300));
        const std::vector<VtObject *> spawns = objectsOf(TypeNumber::ShipSpawn);
        if (mode == Mode::Items)
        {
            EXPECT_TRUE(spawns.empty());
            // The message counts teams from 1, so this is the team with index 0. In the second
            // round the list must be empty again, as the spawn is still there.
            EXPECT_EQ(editor.model.getLevelErrors(), std::vector<std::string>{"ERROR: Need spawn point for team 1"});
        }
        else
        {
            ASSERT_EQ(spawns.size(), 1u);
            EXPECT_EQ(spawns[0]->getPos(), Point(760, 300)); // not snapped over the dock
            EXPECT_TRUE(editor.model.getLevelErrors().empty());
        }
        EXPECT_TRUE(editor.model.getNeedsSave());
        editor.model.undoLastChange();
        ASSERT_EQ(objectsOf(TypeNumber::ShipSpawn).size(), 1u);
        EXPECT_EQ(objectsOf(TypeNumber::ShipSpawn)[0]->getPos(), Point(-300, -300));
    }
}

TEST_F(EditorMouse, RubberBandSelectsWholeObjectsOnlyAndKeepsTheSelection)
{
    VtObject *spawn = objectsOf(TypeNumber::ShipSpawn).at(0);
    spawn->setSelected(true);
    // The spawn lies outside the band and must stay selected even so. The zone's corner at (400,
    // 500) lies below the band, which is enough to leave the zone out. That makes three selected
    // objects: the spawn and the two items.
    editor.model.setMousePos(Point(50, 50));
    editor.model.beginDragSelect();
    editor.model.setMousePos(Point(400, 300)); // holds both items and two of the zone's corners
    editor.model.endDragSelect();
    EXPECT_TRUE(spawn->isSelected());
    for (VtObject *item : objectsOf(TypeNumber::ResourceItem))
        EXPECT_TRUE(item->isSelected());
    EXPECT_FALSE(objectsOf(TypeNumber::Zone).at(0)->isSelected());
    EXPECT_EQ(editor.model.countSelected(), 3);
}

TEST_F(EditorMouse, RightClickOnAnEdgeInsertsAVertexThatFollowsTheDrag)
{
    editor.model.setSnappingMode(2);
    hitAt(Point(200, 199));
    // The click is one unit from edge 0, between vertices 0 and 1, so the new vertex takes index 1
    // and the old vertex 1 moves up. It comes selected, so the drag moves this vertex and not the
    // zone.
    editor.model.onRightMouseDown(false);
    VtObject *zone = objectsOf(TypeNumber::Zone).at(0);
    ASSERT_EQ(zone->getVertCount(), 4);
    EXPECT_EQ(zone->getVert(1), Point(200, 199));
    EXPECT_TRUE(zone->isVertSelected(1));
    editor.model.setMousePos(Point(200, 150));
    editor.model.dragSelection(false);
    editor.model.onFinishedDragging();
    EXPECT_EQ(zone->getVert(1), Point(200, 150));
    // Inserting and dragging make up one undo step: a single undo goes from four vertices back to
    // three.
    editor.model.undoLastChange();
    EXPECT_EQ(objectsOf(TypeNumber::Zone).at(0)->getVertCount(), 3);
}

TEST_F(EditorMouse, WallsAndLinesTakeAtMostSixtyFourPoints)
{
    for (bool line : {false, true})
    {
        SCOPED_TRACE(line ? "line" : "wall");
        // Each round needs its own editor, since the wall or line is still being drawn when the
        // round ends.
        EditorFixture fresh(MouseLevel);
        fresh.model.setView(1, Point(0, 0));
        fresh.model.setSnappingMode(2);
        for (S32 i = 0; i < 70; i++)
        {
            // The points run from x = -600 to -255 with y switching between 50 and 53, well away
            // from the level's objects. Clicks past the limit must add nothing, and vertex 0 still
            // being the first click shows that no early point was pushed out.
            fresh.model.setMousePos(Point(-600 + 5.0f * i, 50 + 3.0f * (i % 2)));
            fresh.model.onRightMouseDown(line);
        }
        VtObject *drawn = fresh.model.getNewWallOrLine();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getObjectTypeNumber(), line ? TypeNumber::Line : TypeNumber::WallItem);
        EXPECT_EQ(drawn->getVertCount(), EditorModel::MaxWallVertices);
        EXPECT_EQ(drawn->getVert(0), Point(-600, 50));
    }
}

} // namespace
