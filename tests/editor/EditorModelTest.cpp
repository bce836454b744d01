// The editor's level model: loading a level into its own database, team
// repair, the undo ring's counters and saved state, and the view.
#include "editor/EditorTeam.h"
#include "game/Team.h"
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"

#include <sstream>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Plays edits on a level loaded from a short text and checks what the level, the undo counters and
// the view look like afterwards. The undo cases are small step scripts that runScript plays on the
// marker, the one ResourceItem, whose x tells which state the level is in. Other tests cover file
// names, the repairs made while loading, a missing file and the limits of the zoom. The last test
// loads extreme values and checks that teams and scale stay in range and that undo and redo keep
// the object count.
constexpr const char *MarkerLevel = "GameType 10 8\n"
                                    "Team Blue 0 0 1\n"
                                    "Spawn 0 -100 -100\n"
                                    "ResourceItem 0 0\n";

// Runs a script of counted steps ("200c 125u"): c a change that moves the
// marker item to x = the number of changes made so far, u undo, r redo,
// s save. Returns the marker's x.
F32 runScript(EditorFixture &editor, const std::string &script)
{
    std::istringstream words(script);
    std::string word;
    // Undo leaves this counter alone, so a change made after an undo gets a fresh x: "c u c" ends
    // at 2, which tells the second change from the first.
    S32 changes = 0;
    while (words >> word)
    {
        // "200c" splits into stoi("200") and the letter 'c', while a bare "c" counts as 1. A
        // longer word that does not start with a number makes stoi throw.
        const S32 count = word.size() > 1 ? std::stoi(word.substr(0, word.size() - 1)) : 1;
        for (S32 i = 0; i < count; i++)
            switch (word.back())
            {
            case 'c':
                // The state is saved before the move, so that an undo finds the old position. The
                // marker is looked up again for each change, as no pointer is relied on to outlive
                // an undo or redo.
                editor.model.saveUndoState(false);
                editor.first(TypeNumber::ResourceItem)->setPos(Point(F32(++changes), 0));
                editor.model.setNeedsSave(true);
                break;
            case 'u':
                editor.model.undoLastChange();
                break;
            case 'r':
                editor.model.redoLastChange();
                break;
            case 's':
                editor.model.markSaved();
                break;
            default:
                ADD_FAILURE() << "unknown step " << word;
            }
    }
    return editor.first(TypeNumber::ResourceItem)->getPos().x;
}

// A script and what it must leave behind. markerX identifies the level state reached, and the
// flags say whether the ring has states on either side of it and whether it differs from the saved
// one.
struct UndoCase
{
    const char *script;
    F32 markerX;
    bool canUndo, canRedo, needsSave;
};

TEST(EditorUndo, ScriptsLeaveTheLevelAndCountersAsExpected)
{
    // needsSave is false where the current state is the last saved one, and loading counts as a
    // save. "130c s c 3u 2r" goes to 130, saves, moves on to 131, back to 128 and forward to 130,
    // so nothing needs saving. "200c 125u" stops at 200 - 125 = 75, the oldest state the ring
    // still holds.
    const std::vector<UndoCase> cases = {
        {"", 0, false, false, false}, // nothing to undo or redo after loading
        {"u r", 0, false, false, false},
        {"c u r", 1, true, false, true},   // redo returns to the changed state
        {"c u c", 2, true, false, true},   // a change after undo drops the redo states
        {"c s c u", 1, true, true, false}, // back at the saved state
        {"c s c c u", 2, true, true, true},
        {"5c 5u", 0, false, true, false},     // all the way back to the file
        {"200c 125u", 75, false, true, true}, // the saved state left the ring
        {"200c 126u", 75, false, true, true}, // the 126th undo does nothing
        {"200c 125u 125r", 200, true, false, true},
        {"130c s c u", 130, true, true, false}, // saved after the ring wrapped
        {"130c s c 3u", 128, true, true, true}, // two changes older than the file
        {"130c s c 3u 2r", 130, true, true, false},
    };
    for (const UndoCase &entry : cases)
    {
        SCOPED_TRACE(entry.script);
        // A fresh fixture for each script, so that the counters start from a newly loaded level.
        EditorFixture editor(MarkerLevel);
        EXPECT_EQ(runScript(editor, entry.script), entry.markerX);
        EXPECT_EQ(editor.model.canUndo(), entry.canUndo);
        EXPECT_EQ(editor.model.canRedo(), entry.canRedo);
        EXPECT_EQ(editor.model.getNeedsSave(), entry.needsSave);
    }
}

TEST(EditorUndo, RedoKeepsTheOneSelectedObjectSelected)
{
    EditorFixture editor(MarkerLevel);
    // Selected before the script's first saveUndoState, so the selection is part of the states
    // that undo and redo bring back. The serial number, not the pointer, then shows that it is the
    // same object.
    editor.first(TypeNumber::ResourceItem)->setSelected(true);
    const S32 serial = editor.first(TypeNumber::ResourceItem)->getSerialNumber();
    runScript(editor, "c u r");
    EXPECT_EQ(editor.model.countSelected(), 1);
    EXPECT_TRUE(editor.first(TypeNumber::ResourceItem)->isSelected());
    EXPECT_EQ(editor.first(TypeNumber::ResourceItem)->getSerialNumber(), serial);
}

TEST(EditorUndo, ChangeThatDidNothingIsDropped)
{
    EditorFixture editor(MarkerLevel);
    // Saving a state already marks the level as changed, before anything has moved. Dropping that
    // state has to take back both the undo step and the mark.
    editor.model.saveUndoState(false);
    EXPECT_TRUE(editor.model.getNeedsSave());
    editor.model.dropLastUndoState();
    EXPECT_FALSE(editor.model.canUndo());
    EXPECT_FALSE(editor.model.getNeedsSave());
}

TEST(EditorLevel, FileNamesGetTheLevelExtensionUnlessTheyHaveIt)
{
    TestGame game(false);
    EditorModel model(game);
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"", "unnamed_file"},
        {"castle", "castle.level"},
        {"castle.level", "castle.level"},
        {"castle.v2", "castle.v2.level"}, // a dot is part of the name
    };
    for (const auto &[given, stored] : cases)
    {
        model.setLevelFileName(given);
        EXPECT_EQ(model.getLevelFileName(), stored) << given;
    }
}

TEST(EditorLevel, LoadingRepairsTeamsAndAddsBlueToLevelsWithout)
{
    // The level has no Team line and its spawn names team 5, so loading must add a team and bring
    // the spawn's index down to 0. The flag's team of -2 must not cost the level its flag. The
    // repairs do not count as edits: there is nothing to undo or save afterwards.
    EditorFixture editor("GameType 10 8\nSpawn 5 0 0\nResourceItem 0 0\nFlagItem -2 10 10\n");
    ASSERT_TRUE(editor.fileRead);
    ASSERT_EQ(editor.game.getTeamCount(), 1);
    EXPECT_STREQ(editor.game.getTeam(0)->getName().getString(), "Blue");
    EXPECT_EQ(editor.game.getTeam(0)->getColor(), Color(0, 0, 1));
    EXPECT_EQ(editor.first(TypeNumber::ShipSpawn)->getTeam(), 0); // team 5 of one
    EXPECT_NE(editor.first(TypeNumber::Flag), nullptr);
    EXPECT_FALSE(editor.model.canUndo());
    EXPECT_FALSE(editor.model.getNeedsSave());
}

TEST(EditorLevel, MissingFileGivesAnEmptyLevelWithAGameType)
{
    // Even without a file the model must end up with a game type and one team, since the editor
    // goes on working with that level.
    EditorFixture editor(nullptr, "nowhere");
    EXPECT_FALSE(editor.fileRead);
    EXPECT_EQ(editor.model.getLevelDatabase()->getObjectCount(), 0);
    EXPECT_NE(editor.game.getGameType<GameTypeFace>(), nullptr);
    EXPECT_EQ(editor.game.getTeamCount(), 1);
}

TEST(EditorView, ZoomKeepsThePointUnderTheMouseWithinTheScaleLimits)
{
    EditorFixture editor(nullptr);
    editor.model.setCanvasSize(800, 600);
    editor.model.centerView();
    EXPECT_EQ(editor.model.getCurrentScale(), 0.5f); // empty level
    // Half of 800 by 600: the level's origin sits in the middle of the canvas.
    EXPECT_EQ(editor.model.getViewOffset(), Point(400, 300));
    editor.model.setMousePos(Point(123, 456));
    // Taken once, before the loop, so that drift over the five zooms adds up and has to stay
    // within 0.01 in total.
    const Point underMouse = editor.model.getMouseLevelPos();
    // The large factor and the repeated -0.99 push towards the two ends of the scale range, where
    // the offset has to follow the limited scale and not the one asked for.
    for (F32 factor : {0.5f, 100.0f, -0.99f, -0.99f, -0.99f})
    {
        editor.model.zoom(factor);
        const F32 scale = editor.model.getCurrentScale();
        EXPECT_GE(scale, EditorModel::MinScale);
        EXPECT_LE(scale, EditorModel::MaxScale);
        EXPECT_NEAR(editor.model.getMouseLevelPos().x, underMouse.x, 1e-2);
        EXPECT_NEAR(editor.model.getMouseLevelPos().y, underMouse.y, 1e-2);
    }
}

} // namespace

namespace
{

// Downloaded levels: what the reader lets through must not break the editor.
TEST(EditorLevel, HostileLevelLoadsAndKeepsTheViewInRange)
{
    // Mixes coordinates that are not finite or are huge, team numbers outside the one team given,
    // lines with too few values and an unknown item name.
    std::string level = "GameType 10 8\nGridSize 1\nTeam Blue 0 0 1\n"
                        "Spawn 7 nan nan\nSpawn -9 1e30 -1e30\nResourceItem inf 5\n"
                        "BarrierMaker 40 0 0\nPolyWall 0 0 1 1\nFlummox 1 2 3\nTeam\n";
    level += "Zone";
    // The x values swap sides while y grows: (0, 0), (1, 3), (-2, 6), (3, 9) and so on, a long
    // outline that zigzags ever wider.
    for (S32 i = 0; i < 400; i++)
        level += " " + std::to_string(i % 2 ? i : -i) + " " + std::to_string(i * 3);
    level += "\nLineItem 0 2";
    // 1e38 still fits an F32, but its square does not, so a length computed from such points can
    // overflow to infinity.
    for (S32 i = 0; i < 200; i++)
        level += " " + std::to_string(i) + " 1e38";
    level += "\n";
    EditorFixture editor(level.c_str());
    ASSERT_TRUE(editor.fileRead);
    // The count is read here and not fixed, because what matters is that undo and redo at the end
    // arrive at the same number.
    const S32 objectCount = editor.model.getLevelDatabase()->getObjectCount();
    for (DatabaseObject *object : *editor.model.getLevelDatabase()->getObjectList())
    {
        const S32 team = static_cast<VtObject *>(object)->getTeam();
        // Besides the indices of existing teams, -1 and -2 are accepted.
        EXPECT_TRUE(team >= -2 && team < editor.game.getTeamCount()) << team;
    }
    // The second canvas is a single unit wide and high, so fitting this huge level into it presses
    // the scale towards its lower limit.
    for (const Point &canvasSize : {Point(800, 600), Point(1, 1)})
    {
        editor.model.setCanvasSize(S32(canvasSize.x), S32(canvasSize.y));
        editor.model.centerView();
        EXPECT_GE(editor.model.getCurrentScale(), EditorModel::MinScale);
        EXPECT_LE(editor.model.getCurrentScale(), EditorModel::MaxScale);
    }
    // Nothing is expected of the hits themselves: these calls just have to return for a mouse far
    // outside the canvas too.
    for (const Point &mouse : {Point(0, 0), Point(400, 300), Point(-1e30f, 1e30f)})
    {
        editor.model.setMousePos(mouse);
        editor.model.findHitItemAndEdge();
        editor.model.zoom(0.5f);
    }
    editor.model.selectAll();
    editor.model.saveUndoState(false);
    editor.model.undoLastChange();
    editor.model.redoLastChange();
    EXPECT_EQ(editor.model.getLevelDatabase()->getObjectCount(), objectCount);
}

} // namespace
