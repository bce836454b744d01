// The level's generator script run into the editor: its output stays out of
// the level, teleporters come out with one destination each, a failing
// script reports its failure, and inserting moves the output into the level
// as one change.
#include "game/items/Teleporter.h"
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"
#include "tests/scripting/ScriptTestFolder.h"

#include <memory>
#include <string>

using namespace Vyn;

namespace
{

// Runs a Lua script named by the level and follows its output through two databases. load() writes
// the script and then opens the level, runLevelGenScript() fills the generator's own database, and
// insertLevelGenItems() moves the objects from there into the live level. The tests count objects
// by type on both sides, with generated() for the script's output and the fixture's count() for
// the level.
constexpr const char *LevelWithScript = "GameType 10 8\nGridSize 1\nTeam Blue 0 0 1\nScript gen.lua\n"
                                        "Spawn 0 0 0\n";

// Holds the editor by pointer because it can be built only after the test has chosen its script.
// load() must therefore come first; generated() uses the pointer unchecked.
class EditorLevelGen : public ScriptTestFolder
{
  protected:
    void load(const std::string &script)
    {
        // The name has to match the Script line of the level text above.
        writeText("levels/gen.lua", script);
        editor = std::make_unique<EditorFixture>(LevelWithScript);
    }

    S32 generated(U8 typeNumber) const
    {
        S32 n = 0;
        for (DatabaseObject *object : *editor->model.getLevelGenDatabase()->getObjectList())
            n += object->getObjectTypeNumber() == typeNumber;
        return n;
    }

    std::unique_ptr<EditorFixture> editor;
};

// The teleporter's first point is its origin and the other three are destinations, so this one
// item comes out as three teleporters.
constexpr const char *WallAndTeleporter =
    "function main()\n"
    "  vt:addItem(WallItem.new(point.new(-300, 200), point.new(300, 200), 30))\n"
    "  vt:addItem(Teleporter.new(point.new(0, 0), point.new(100, 0), point.new(200, 0), point.new(300, 0)))\n"
    "end\n";

TEST_F(EditorLevelGen, OutputStaysBesideTheLevelWithOneDestinationATeleporter)
{
    load(WallAndTeleporter);
    EXPECT_TRUE(editor->model.runLevelGenScript());
    EXPECT_EQ(generated(TypeNumber::WallItem), 1);
    ASSERT_EQ(generated(TypeNumber::Teleporter), 3);
    for (DatabaseObject *object : *editor->model.getLevelGenDatabase()->getObjectList())
    {
        if (object->getObjectTypeNumber() != TypeNumber::Teleporter) continue;
        EXPECT_EQ(static_cast<Teleporter *>(object)->getDestinations().getDestCount(), 1);
    }
    EXPECT_EQ(editor->count(TypeNumber::Teleporter), 0);
    // The output lies outside the level, so running the script is no change that would need
    // saving.
    EXPECT_FALSE(editor->model.getNeedsSave());

    // A second run replaces the first one's output.
    EXPECT_TRUE(editor->model.runLevelGenScript());
    // Would be 6 if the second run added to the output of the first.
    EXPECT_EQ(generated(TypeNumber::Teleporter), 3);
}

TEST_F(EditorLevelGen, InsertingMovesTheOutputIntoTheLevelAsOneChange)
{
    load(WallAndTeleporter);
    ASSERT_TRUE(editor->model.runLevelGenScript());
    // Empties the generator's database: the objects move and are not copied.
    editor->model.insertLevelGenItems();
    EXPECT_EQ(editor->model.getLevelGenDatabase()->getObjectCount(), 0);
    EXPECT_EQ(editor->count(TypeNumber::Teleporter), 3);
    EXPECT_EQ(editor->count(TypeNumber::WallItem), 1);
    EXPECT_TRUE(editor->model.getNeedsSave());

    // One undo takes back all four objects, three teleporters and one wall, so the insertion is a
    // single undo step.
    editor->model.undoLastChange();
    EXPECT_EQ(editor->count(TypeNumber::Teleporter), 0);
    EXPECT_EQ(editor->count(TypeNumber::WallItem), 0);
    EXPECT_FALSE(editor->model.getNeedsSave());
}

TEST_F(EditorLevelGen, FailingScriptReportsItAndMissingScriptDoesNot)
{
    load("function main()\n  vt:addItem(Teleporter.new(point.new(0, 0), point.new(50, 0)))\n"
         "  error('broken')\nend\n");
    // The script adds its teleporter before it raises the error, so a false result does not mean
    // that the database is empty.
    EXPECT_FALSE(editor->model.runLevelGenScript());
    EXPECT_EQ(generated(TypeNumber::Teleporter), 1); // what it made before failing is kept and tidied

    // Returns true for a script file that does not exist: there is nothing to run, and that does
    // not count as a failure.
    EXPECT_TRUE(editor->model.runScriptIntoDatabase(editor->model.getLevelGenDatabase(),
                                                    *GameSettings::getFolderManager(), "nowhere.lua", {}));
}

} // namespace
