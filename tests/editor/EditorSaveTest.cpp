// The editor's level writer on a test game: the save into the level folder
// that keeps the old file on failure, and the auto-save after a change. The
// file's line order and a round trip with walls run on the client game in
// EditorScreenWindowTest.cpp.
#include "core/FileUtils.h"
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

using namespace Vyn;

namespace
{

constexpr const char *ItemLevel = "GameType 10 8\n"
                                  "LevelName Items\n"
                                  "Team Blue 0 0 1\n"
                                  "ResourceItem 150 -50\n"
                                  "Spawn 0 -100 -100\n";

std::string text(const EditorFixture &editor)
{
    return editor.model.getLevelText();
}

std::string fileIn(const EditorFixture &editor, const std::string &name)
{
    return readFile(joinPath(editor.folder, name));
}

// A point item before a zone before a line: an order no sort by kind keeps.
constexpr const char *MixedLevel = "LevelFormat 2\n"
                                   "GameType 10 8\n"
                                   "LevelName Mixed\n"
                                   "Team Blue 0 0 1\n"
                                   "ResourceItem 150 -50\n"
                                   "GoalZone 0 0 0 100 0 100 100\n"
                                   "LineItem 0 3 -200 0 -100 0\n"
                                   "Spawn 0 -100 -100\n"
                                   "LoadoutZone 0 300 300 400 300 400 400\n";

TEST(EditorLevelSave, LinesKeepTheirOrderAfterUndoAndRedo)
{
    EditorFixture editor(MixedLevel);
    const std::string loaded = text(editor);
    ASSERT_LT(loaded.find("ResourceItem"), loaded.find("GoalZone"));

    editor.model.saveUndoState(false);
    editor.first(TypeNumber::ResourceItem)->setPos(Point(1, 2));
    editor.model.onDatabaseChanged(editor.model.getLevelDatabase());
    const std::string moved = text(editor);

    editor.model.undoLastChange();
    EXPECT_EQ(text(editor), loaded);
    editor.model.redoLastChange();
    EXPECT_EQ(text(editor), moved);
}

// The reader takes a line of one point only from six words or more; the
// writer gives it a form the reader takes, at the same place.
TEST(EditorLevelSave, AOnePointLineSurvivesASaveAndALoad)
{
    EditorFixture editor("LevelFormat 2\nGameType 10 8\nTeam Blue 0 0 1\nLineItem 0 3 Global 40 60 7\n");
    VtObject *line = editor.first(TypeNumber::Line);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->getVertCount(), 1);
    const Point point = line->getVert(0);

    editor.model.writeLevelFile("test.level");
    ASSERT_TRUE(editor.model.loadLevel(editor.folder));
    line = editor.first(TypeNumber::Line);
    ASSERT_NE(line, nullptr);
    for (S32 i = 0; i < line->getVertCount(); i++)
        EXPECT_EQ(line->getVert(i), point) << i;
    EXPECT_NE(text(editor).find(" Global "), std::string::npos);
}

// The temporary file cannot be made: the message the save box shows.
TEST(EditorLevelSave, UnwritableFolderThrowsTheOpenFailureAndKeepsTheOldFile)
{
    EditorFixture editor(ItemLevel);
    std::filesystem::create_directory(joinPath(editor.folder, "sub"));
    for (const char *name : {"missing/test.level", "test.level/inside", "sub"})
    {
        SCOPED_TRACE(name);
        try
        {
            editor.model.writeLevelFile(name);
            ADD_FAILURE() << "no exception";
        }
        catch (const SaveException &error)
        {
            EXPECT_STREQ(error.what(), "Could not open file for writing");
        }
    }
    EXPECT_EQ(fileIn(editor, "test.level"), ItemLevel);
    EXPECT_TRUE(std::filesystem::is_directory(joinPath(editor.folder, "sub")));
}

// A write that stops part way (the disk full) leaves the old level byte for
// byte and no temporary file behind.
TEST(EditorLevelSave, WriteFailingMidwayLeavesTheOldFile)
{
    EditorFixture editor(ItemLevel);
    for (S32 i = 0; i < 200; i++)
        editor.model.addRobotLine("Robot 0 s_bot.lua " + std::to_string(i));
    std::string message;
    {
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = 1024;
        auto *previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
        try
        {
            editor.model.writeLevelFile("test.level");
        }
        catch (const SaveException &error)
        {
            message = error.what();
        }
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(message, "Error writing file: File too large");
    EXPECT_EQ(fileIn(editor, "test.level"), ItemLevel);
    S32 files = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(editor.folder))
        files++;
    EXPECT_EQ(files, 1);
}

TEST(EditorAutoSave, ChangesAndUndoRewriteAutoSaveAndTheLevelFileStays)
{
    EditorFixture editor(ItemLevel);
    EXPECT_FALSE(std::filesystem::exists(joinPath(editor.folder, EditorModel::AutoSaveFile)));

    // A drag that moves the resource item, on a 1:1 view.
    VtObject *item = editor.first(TypeNumber::ResourceItem);
    editor.model.setView(1, Point(0, 0));
    editor.model.setMousePos(item->getPos());
    editor.model.findHitItemAndEdge();
    ASSERT_EQ(editor.model.getHitItem(), item);
    item->setSelected(true);
    editor.model.setDragSelectOrigin(item->getPos());
    editor.model.setMousePos(item->getPos() + Point(300, 0));
    editor.model.dragSelection(true);
    editor.model.onFinishedDragging();
    ASSERT_TRUE(editor.model.getNeedsSave());
    const std::string moved = text(editor);
    EXPECT_EQ(fileIn(editor, EditorModel::AutoSaveFile), moved);

    editor.model.undoLastChange();
    EXPECT_NE(text(editor), moved);
    EXPECT_EQ(fileIn(editor, EditorModel::AutoSaveFile), text(editor));
    EXPECT_EQ(fileIn(editor, "test.level"), ItemLevel);
}

TEST(EditorAutoSave, FailureIsSilentAndTheLevelStaysUnsaved)
{
    EditorFixture editor(ItemLevel);
    std::filesystem::create_directory(joinPath(editor.folder, EditorModel::AutoSaveFile));
    editor.model.saveUndoState(false);
    editor.first(TypeNumber::ResourceItem)->setPos(Point(1, 2));
    EXPECT_FALSE(editor.model.autoSave());
    editor.model.onDatabaseChanged(editor.model.getLevelDatabase());
    EXPECT_TRUE(editor.model.getNeedsSave());
}

// A model that never loaded a level has no folder to write into.
TEST(EditorAutoSave, NoLevelFolderWritesNothing)
{
    TestGame game(false);
    EditorModel model(game);
    EXPECT_FALSE(model.autoSave());
}

} // namespace
