// The dock of template items: its nineteen items in order and place, the
// slots that follow the game type, hovering, and pulling a copy into the
// level (one undo takes it back; released over the dock it is deleted).
#include "core/DatabaseObject.h"
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Drives an EditorModel directly, with no window, through the steps of a mouse gesture: place the
// mouse, find the hovered dock item, press, drag, finish. EditorFixture writes a short level text
// into a temporary folder and loads it into that model. Two tests read the dock's content and
// layout. The DockPull tests share one prepared editor and count turrets in the level's database
// to learn whether a pull took effect. The level text holds no turret, so a turret counted there
// came out of the dock.
constexpr S32 CanvasWidth = 800;
constexpr S32 CanvasHeight = 600;
// Comes to 760 for the 800 wide canvas. The layout test expects most items on this line and the
// mine and spy bug 10 to either side of it.
constexpr F32 X0 = CanvasWidth - 40; // the dock column's centre

// Keeps the dock's order, so one vector comparison checks which items are there and where each one
// stands in the list.
std::vector<U8> dockTypes(const EditorModel &model)
{
    std::vector<U8> types;
    for (const std::shared_ptr<VtObject> &item : model.getDockItems())
        types.push_back(item->getObjectTypeNumber());
    return types;
}

// The game type line must bring its own newline, because the next line is appended straight to it.
// The two spawns are the sole objects of the level.
std::string levelOf(const char *gameTypeLine)
{
    return std::string(gameTypeLine) + "GridSize 1\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 50 0\n";
}

TEST(EditorDock, HoldsNineteenItemsInOrderWithSlotsByGameType)
{
    struct Case
    {
        const char *gameTypeLine;
        U8 flagSlot, goalSlot;
    };
    // Two slots vary with the game type: index 7 (flag, ball or core) and index 16 (goal zone, or
    // nexus in the last case). The other seventeen entries are the same in all four cases.
    const Case cases[] = {
        {"GameType 10 8\n", TypeNumber::Flag, TypeNumber::GoalZone},
        {"SoccerGameType 10 8\n", TypeNumber::SoccerBallItem, TypeNumber::GoalZone},
        {"CoreGameType 10\n", TypeNumber::Core, TypeNumber::GoalZone},
        {"NexusGameType 10 1 15 100\n", TypeNumber::Flag, TypeNumber::Nexus},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.gameTypeLine);
        const std::string level = levelOf(c.gameTypeLine);
        EditorFixture editor(level.c_str());
        const std::vector<U8> expected = {
            TypeNumber::RepairItem, TypeNumber::ShipSpawn,  TypeNumber::ForceFieldProjector,
            TypeNumber::Turret,     TypeNumber::Teleporter, TypeNumber::SpeedZone,
            TypeNumber::TextItem,   c.flagSlot,             TypeNumber::FlagSpawn,
            TypeNumber::Mine,       TypeNumber::SpyBug,     TypeNumber::Asteroid,
            TypeNumber::AsteroidSpawn, TypeNumber::TestItem, TypeNumber::ResourceItem,
            TypeNumber::LoadoutZone, c.goalSlot,            TypeNumber::PolyWall,
            TypeNumber::Zone,
        };
        EXPECT_EQ(dockTypes(editor.model), expected);
    }
}

TEST(EditorDock, ItemsSitInTheColumnAtTheRightEdge)
{
    const std::string level = levelOf("GameType 10 8\n");
    EditorFixture editor(level.c_str());
    editor.model.setCanvasSize(CanvasWidth, CanvasHeight);
    // Loading has filled the dock already, as the test above reads it without this call. It is
    // filled again after the canvas size is set so that the places belong to 800 by 600, and the
    // size check below shows that the old items were replaced, not added to.
    editor.model.populateDock();
    const std::vector<std::shared_ptr<VtObject>> &items = editor.model.getDockItems();
    // Fatal on purpose: the fixed indexes below reach up to 18 and would run past the end of a
    // shorter list.
    ASSERT_EQ(items.size(), size_t(EditorModel::DockItemCount));
    EXPECT_EQ(items[0]->getPos(), Point(X0, 35));   // repair
    EXPECT_EQ(items[3]->getPos(), Point(X0, 140));  // turret
    EXPECT_EQ(items[9]->getPos(), Point(X0 - 10, 350));  // mine, left of the spy bug
    EXPECT_EQ(items[10]->getPos(), Point(X0 + 10, 350)); // spy bug
    // Polygons hang from their point: vertex 0 is left of it at the same height.
    EXPECT_FLOAT_EQ(items[18]->getVert(0).y, 530);
    for (const std::shared_ptr<VtObject> &item : items)
        EXPECT_EQ(item->getTeam(), 0) << item->getOnDockName();
}

class DockPull : public testing::Test
{
  protected:
    DockPull()
    {
        editor.model.setCanvasSize(CanvasWidth, CanvasHeight);
        editor.model.populateDock();
        editor.model.setView(1, Point(0, 0));
    }

    // Index 3 is the turret in the order checked by the first test. The dock's shared pointer owns
    // the object; the raw pointer serves for comparing and for reading its place.
    VtObject *turretTemplate() const { return editor.model.getDockItems()[3].get(); }

    // Press on the turret in the dock, drag to the canvas point, release.
    void pullTurretTo(const Point &canvas)
    {
        editor.model.setMousePos(turretTemplate()->getPos());
        editor.model.findHoverDockItem();
        // A fatal assertion in a helper leaves just the helper, not the test that called it, so
        // the tests check the turret count themselves afterwards.
        ASSERT_EQ(editor.model.getHoverDockItem(), turretTemplate());
        editor.model.beginLeftPress();
        ASSERT_TRUE(editor.model.pressDockItem());
        editor.model.setMousePos(canvas);
        // This step puts the copy into the level. With a press and a release alone nothing is
        // pulled, as the last test shows.
        editor.model.onMouseDragged(false);
        editor.model.onFinishedDragging();
    }

    S32 turretCount() const { return editor.count(TypeNumber::Turret); }

    // Must stay declared before the editor: members are built in the order of declaration, and the
    // editor's initializer reads this string.
    const std::string level = levelOf("GameType 10 8\n");
    EditorFixture editor{level.c_str()};
};

TEST_F(DockPull, HoverFindsAnItemWithinNineUnitsOnBothAxes)
{
    const Point turret = turretTemplate()->getPos();
    // The reach is a square, not a circle. With the turret at (760, 140), the offset (9, -9) gives
    // (769, 131), almost 13 units away, and still hits, while 9.5 along a single axis misses.
    const struct
    {
        Point offset;
        bool hovered;
    } cases[] = {{{0, 0}, true}, {{9, -9}, true}, {{9.5f, 0}, false}, {{0, 9.5f}, false}};
    for (const auto &c : cases)
    {
        editor.model.setMousePos(turret + c.offset);
        editor.model.findHoverDockItem();
        EXPECT_EQ(editor.model.getHoverDockItem() == turretTemplate(), c.hovered)
            << c.offset.x << "," << c.offset.y;
    }
    // Inside a polygon item's outline, away from its point.
    VtObject *zone = editor.model.getDockItems()[18].get();
    editor.model.setMousePos(zone->getCentroid());
    editor.model.findHoverDockItem();
    EXPECT_EQ(editor.model.getHoverDockItem(), zone);
}

TEST_F(DockPull, PulledCopyIsSelectedInTheLevelAndOneUndoRemovesIt)
{
    pullTurretTo(Point(300, 200));
    ASSERT_EQ(turretCount(), 1);
    VtObject *copy = editor.first(TypeNumber::Turret);
    EXPECT_TRUE(copy->isSelected());
    // The level gets an object of its own; the template in the dock is never the one selected
    // here.
    EXPECT_NE(copy, turretTemplate());
    EXPECT_TRUE(editor.model.getNeedsSave());
    EXPECT_EQ(editor.model.getDockItems().size(), size_t(EditorModel::DockItemCount)); // the template stays

    // Adding the copy and placing it count as one change, so a single undo empties the level of
    // turrets and clears the need to save as well.
    editor.model.undoLastChange();
    EXPECT_EQ(turretCount(), 0);
    EXPECT_FALSE(editor.model.getNeedsSave());
}

TEST_F(DockPull, CopyReleasedOverTheDockIsDeleted)
{
    // Releases at (760, 160), still within the dock column, so the copy that the drag made has to
    // go again.
    pullTurretTo(turretTemplate()->getPos() + Point(0, 20));
    EXPECT_EQ(turretCount(), 0);
    EXPECT_EQ(editor.model.getDraggingDockItem(), nullptr);
}

TEST_F(DockPull, PressWithoutDragPullsNothing)
{
    editor.model.setMousePos(turretTemplate()->getPos());
    editor.model.beginLeftPress();
    ASSERT_TRUE(editor.model.pressDockItem());
    EXPECT_EQ(editor.model.getDraggingDockItem(), turretTemplate());
    // Taken after the press, so the comparison below shows that a release without a drag leaves no
    // undo state behind.
    const S32 undoCurrent = editor.model.getUndoCurrent();
    editor.model.onFinishedDragging();
    EXPECT_EQ(turretCount(), 0);
    EXPECT_EQ(editor.model.getUndoCurrent(), undoCurrent);
    EXPECT_EQ(editor.model.getDraggingDockItem(), nullptr);
}

} // namespace
