// The editor's menu in the client's own window under Xvfb: its items by
// login, database id and quit lock; testing through "LEVEL HAS PROBLEMS";
// quitting through "SAVE YOUR EDITS?"; and uploads to the stand-in level
// database on 127.0.0.1, whose results come back through the result queue.
//
// Bounds: each upload is awaited at most 10 s; replies stay small enough
// for the paced reading (100 kB at most).
#include "EditorWindowFixture.h"
#include "support/GoldenImage.h"
#include "support/TextDrawRecorder.h"

#include "client/ui/TextEntryUserInterface.h"
#include "core/FileUtils.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "game/gametypes/GameType.h"
#include "server/ServerGame.h"

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Works the editor's menu by key taps in the client's window and checks which screen is in front,
// what the message box says, what the level file holds and what a local server received. Tests
// begin in the editor with menu.level open. For an upload, an environment variable first points
// the editor at the local server and a reply is scripted for this path; the job then runs in the
// background while quitting is locked, and its result is awaited before the messages, the level id
// and the sent request are checked.
constexpr const char *UploadPath = "/cindral/levels/upload";
using EditorMenu = EditorWindowFixture;

// ---- Items ----

TEST_F(EditorMenu, ItemsFollowTheLoginTheDatabaseIdAndTheQuitLock)
{
    const std::vector<std::string> common = {"RETURN TO EDITOR", "DISPLAY MODE:",   "TEST LEVEL",  "SAVE LEVEL",
                                             "EDITOR SECRETS",   "LEVEL PARAMETERS", "MANAGE TEAMS"};
    // Opens the menu afresh for each state and goes back afterwards, so each call starts and ends
    // in the editor. The two varying labels follow the seven common ones, at index 7 and 8.
    const auto expect = [&](const char *upload, const std::string &last)
    {
        std::vector<std::string> labels = common;
        labels.push_back(upload);
        labels.push_back(last);
        openMenu();
        EXPECT_EQ(menuLabels(), labels);
        manager().returnToPreviousScreen();
    };
    expect(NotLoggedInUploadText, "QUIT");
    // Without a login the upload item is still listed, but in grey.
    EXPECT_EQ(menu()->getMenuItem(7)->getColor(false), Color(0.4f));
    logIn();
    expect("UPLOAD LEVEL TO DB", "QUIT");
    // An id other than zero marks the level as already in the database, which turns the upload
    // into an update.
    game->setLevelDatabaseId(7);
    expect("UPDATE LEVEL IN DB", "QUIT");
    editor()->setQuitLocked(LevelDatabaseUploadThread::QuitLockedText);
    expect("UPDATE LEVEL IN DB", LevelDatabaseUploadThread::QuitLockedText);
    // The lock text takes the place of QUIT in the same slot and is drawn in red.
    EXPECT_EQ(menu()->getMenuItem(8)->getColor(false), Color(1, 0, 0));

    // The lock lifted while the menu is open: QUIT comes back at once.
    openMenu();
    editor()->finishedUploading();
    EXPECT_EQ(menuLabels().back(), "QUIT");
    EXPECT_FALSE(editor()->isQuitLocked());
}

TEST_F(EditorMenu, EscOpensTheMenuWhichEscAndRReturnFromAndF2AndF3OpenTheTeamAndParameterScreens)
{
    tapKey(SDLK_ESCAPE);
    ASSERT_EQ(manager().getCurrentScreen(), menu());
    EXPECT_EQ(menu()->getMenuTitle(), "EDITOR MENU");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    tapKey(SDLK_ESCAPE);
    tapKey(SDLK_r);
    EXPECT_EQ(manager().getCurrentScreen(), editor());

    tapKey(SDLK_F2);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<TeamDefUserInterface>());
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    tapKey(SDLK_F3);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<GameParamUserInterface>());
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    // The menu's MANAGE TEAMS item by its second key, LEVEL PARAMETERS by its key.
    tapKey(SDLK_ESCAPE);
    tapKey(SDLK_F2);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<TeamDefUserInterface>());
    tapKey(SDLK_ESCAPE);
    // A screen opened from the menu returns to the menu, whereas the same screen opened by its key
    // in the editor returned to the editor above.
    ASSERT_EQ(manager().getCurrentScreen(), menu());
    tapKey(SDLK_l);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<GameParamUserInterface>());
}

TEST_F(EditorMenu, SaveLevelSavesEvenUnchangedAndReturnsToTheEditor)
{
    // The level is unchanged, so without this removal the old file would satisfy the comparison
    // even if nothing had been saved.
    std::filesystem::remove(levelDir + "/menu.level");
    openMenu();
    tapKey(SDLK_s);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(readFile(levelDir + "/menu.level"), editor()->getLevelText());
    EXPECT_EQ(editor()->getSaveMessage(), "Saved menu.level");
}

// ---- Testing ----

TEST_F(EditorMenu, TestLevelOnAProblemLevelAsksFirstAndYPlaysIt)
{
    openMenu();
    tapKey(SDLK_t);
    ASSERT_EQ(manager().getCurrentScreen(), box());
    EXPECT_EQ(boxTitle(), "LEVEL HAS PROBLEMS");
    EXPECT_NE(boxText().find("ERROR: Need spawn point for team 1"), std::string::npos) << boxText();
    // The game type is valid here, so the box must list the missing spawn point alone and not this
    // error.
    EXPECT_EQ(boxText().find("GameType is invalid"), std::string::npos);
    // No server game exists until the player agrees, so a null pointer shows that the test has not
    // started.
    EXPECT_EQ(gServerGame, nullptr);

    tapKey(SDLK_ESCAPE); // cancels
    EXPECT_EQ(manager().getCurrentScreen(), menu());
    EXPECT_EQ(gServerGame, nullptr);

    tapKey(SDLK_t);
    tapKey(SDLK_y);
    ASSERT_NE(gServerGame, nullptr);
    EXPECT_TRUE(editor()->isTesting());
    // The test plays a temporary file and not menu.level, so unsaved edits can be tried without
    // touching the level's own file.
    EXPECT_EQ(static_cast<ServerGame *>(gServerGame)->getLevelSource().getLevelFileName(0), "editor.tmp");
}

TEST_F(EditorMenu, ALevelWithoutProblemsTestsAtOnceAndOneWithoutGameTypeSaysSo)
{
    // The one added spawn line is all that NoSpawnLevel lacks to be free of problems.
    std::ofstream(levelDir + "/spawn.level") << NoSpawnLevel << "Spawn 0 0 100\n";
    manager().returnToPreviousScreen();
    openEditorFromMainMenu("spawn");
    ASSERT_EQ(manager().getCurrentScreen(), editor());

    // Keeps the game type while the game goes without it. The pointer is handed back before the
    // second attempt, which needs a valid type to start at once.
    GameTypeFace *gameType = game->getGameType<GameTypeFace>();
    game->setGameType(nullptr);
    openMenu();
    tapKey(SDLK_t);
    ASSERT_EQ(manager().getCurrentScreen(), box());
    // Searching backwards from position 0 matches at the very start or not at all, so this tests
    // how the text begins and leaves the rest open.
    EXPECT_EQ(boxText().rfind("ERROR: GameType is invalid.\n(Fix in Level Parameters screen", 0), 0u) << boxText();
    game->setGameType(gameType);

    // Closes the box and lands in the menu, where T is pressed again.
    tapKey(SDLK_ESCAPE);
    tapKey(SDLK_t);
    EXPECT_NE(gServerGame, nullptr);
    EXPECT_TRUE(editor()->isTesting());
}

// ---- Quitting ----

TEST_F(EditorMenu, QuittingAnUnchangedLevelGoesStraightToTheMainMenu)
{
    openMenu();
    tapKey(SDLK_q);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<MainMenuUserInterface>());
    // Quitting also empties the model and drops the game type, so nothing of this level carries
    // over to the next one.
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), 0);
    EXPECT_EQ(game->getGameType<GameTypeFace>(), nullptr);
}

TEST_F(EditorMenu, QuittingAChangedLevelAsksAndAFailedSaveStaysInTheEditor)
{
    changeLevel();
    openMenu();
    tapKey(SDLK_q);
    ASSERT_EQ(manager().getCurrentScreen(), box());
    EXPECT_EQ(boxTitle(), "SAVE YOUR EDITS?");
    tapKey(SDLK_ESCAPE);
    // Escape cancels the question and leaves the menu in front, which is why the next Q needs no
    // openMenu().
    EXPECT_EQ(manager().getCurrentScreen(), menu());

    // The level folder replaced by a plain file: the save fails.
    std::filesystem::remove_all(levelDir);
    // A path below a plain file cannot be opened, whatever the permissions of the user who runs
    // the test.
    std::ofstream(levelDir) << "not a folder";
    tapKey(SDLK_q);
    tapKey(SDLK_y);
    // A failed save calls off the quitting. It returns to the editor, not to the menu, with the
    // objects and the need to save intact, so no edit is lost.
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(editor()->getSaveMessage(), "Error Saving: Could not open file for writing");
    EXPECT_TRUE(model().getNeedsSave());
    EXPECT_GT(model().getLevelDatabase()->getObjectCount(), 0);

    // N quits without saving.
    openMenu();
    tapKey(SDLK_q);
    tapKey(SDLK_n);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<MainMenuUserInterface>());
    // The plain file still holds its text, so quitting with N did not try to write over it.
    EXPECT_EQ(readFile(levelDir), "not a folder");
}

TEST_F(EditorMenu, YSavesTheChangedLevelAndQuits)
{
    changeLevel();
    // Must be taken before quitting, because quitting empties the level.
    const std::string text = editor()->getLevelText();
    openMenu();
    tapKey(SDLK_q);
    tapKey(SDLK_y);
    EXPECT_EQ(manager().getCurrentScreen(), manager().getScreen<MainMenuUserInterface>());
    EXPECT_EQ(readFile(levelDir + "/menu.level"), text);
}

TEST_F(EditorMenu, AfterQuitTheLevelEditorAsksForTheLevelAgain)
{
    // Each letter of the name inserts an item when the editor takes it as a key.
    std::ofstream(levelDir + "/bygtm.level") << NoSpawnLevel;
    // Compared at the end with the count of bygtm.level, so the test relies on both levels having
    // equally many objects.
    const S32 objects = model().getLevelDatabase()->getObjectCount();
    openMenu();
    tapKey(SDLK_q); // unchanged: no question
    ASSERT_EQ(manager().getCurrentScreen(), manager().getScreen<MainMenuUserInterface>());

    tapKey(SDLK_e);
    auto *entry = manager().getScreen<LevelNameEntryUserInterface>();
    ASSERT_EQ(manager().getCurrentScreen(), entry);
    TextDrawRecorder recorder;
    drawFrame();
    EXPECT_NE(recorder.find("ENTER LEVEL TO EDIT:"), nullptr);

    EXPECT_EQ(entry->getText(), "menu") << "the last name, for Enter to reopen";
    // The count is read once at the start, as the text shrinks with each Backspace. The field must
    // be emptied, or the typed name would be added to the old one.
    for (size_t left = entry->getText().size(); left > 0; left--)
        tapKey(SDLK_BACKSPACE);
    type("bygtm");
    tapKey(SDLK_RETURN);
    ASSERT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(model().getLevelFileName(), "bygtm.level");
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), objects) << "no item came from the typed name";
    EXPECT_FALSE(model().getNeedsSave());
}

// ---- Uploading ----

// The request's part names in the order they were sent.
std::vector<std::string> partNamesInOrder(const std::string &request)
{
    std::vector<std::string> names;
    const std::string key = "Content-Disposition: form-data; name=\"";
    // Each search resumes one character past the last match and ends when no further header is
    // found.
    for (size_t at = request.find(key); at != std::string::npos; at = request.find(key, at + 1))
    {
        const size_t start = at + key.size();
        // Takes what stands between the key and the next quote, so a header with
        // name="data[User][username]" yields data[User][username].
        names.push_back(request.substr(start, request.find('"', start) - start));
    }
    return names;
}

TEST_F(EditorMenu, UploadSendsTheLevelAndItsPictureAndSavesTheNewId)
{
    ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
    standIn.script(UploadPath, StandInReply::answer(200, "123"));
    game->getSettings()->setLoginCredentials("Builder", "secret word", false);
    logIn();
    // Taken before the upload, because the new id changes the level text afterwards. The server
    // must have been sent this earlier state.
    const std::string levelText = editor()->getLevelText();

    // Puts a message on the editor's screen on purpose, so that the check below can tell whether
    // the screenshot leaves it out.
    editor()->setSaveMessage("Before the upload", true);
    openMenu();
    {
        TextDrawRecorder recorder; // what the screenshot drew
        // The screenshot is drawn while this key is handled, so the recorder needs to live no
        // longer than this block.
        tapKey(SDLK_u);
        EXPECT_EQ(recorder.find("Before the upload"), nullptr) << "the screenshot shows the editor's messages";
    }
    // The job runs: the editor is back, quitting is locked, the status line spins.
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_TRUE(editor()->isQuitLocked());
    editor()->idle(1);
    EXPECT_EQ(textOf(editor()->getLingeringMessage()).rfind("Uploading New Level to Cindral", 0), 0u);
    // Opened while the job is still running, so that the lifting of the lock is seen in a menu
    // that is already in front.
    openMenu();
    EXPECT_EQ(menuLabels().back(), LevelDatabaseUploadThread::QuitLockedText);

    ASSERT_TRUE(waitForUploadResult());
    EXPECT_EQ(menuLabels().back(), "QUIT"); // back while the menu is open
    EXPECT_TRUE(textOf(editor()->getLingeringMessage()).empty());
    EXPECT_EQ(editor()->getSaveMessage(), "Uploaded successfully");
    EXPECT_TRUE(editor()->isSaveMessageShown());
    EXPECT_EQ(game->getLevelDatabaseId(), 123u);
    // The new id reaches the file without a save by the user, so the next session will know that
    // the level is in the database.
    EXPECT_NE(readFile(levelDir + "/menu.level").find("LevelDatabaseId 123\n"), std::string::npos);

    ASSERT_EQ(standIn.requests().size(), 1u);
    const std::string request = standIn.requests()[0];
    EXPECT_EQ(request.rfind("POST /cindral/levels/upload HTTP/1.0\r\n", 0), 0u);
    // The order is read from the raw request, since the map built below sorts the parts by name
    // and loses it.
    EXPECT_EQ(partNamesInOrder(request),
              (std::vector<std::string>{"data[Level][content]", "data[User][user_password]", "data[User][username]",
                                        "data[Level][screenshot]"}));
    std::map<std::string, std::string> parts = LevelDatabaseStandIn::multipartParts(request);
    EXPECT_EQ(parts["data[Level][content]"], levelText);
    EXPECT_EQ(parts["data[User][username]"], "Builder");
    EXPECT_EQ(parts["data[User][user_password]"], "secret word");
    EXPECT_NE(request.find("filename=\"upload_screenshot.png\""), std::string::npos);

    // The picture is the level alone, centred: the wall across the middle,
    // no dock at the right edge.
    const std::string png = scratchDir() + "/uploaded.png";
    // readPng() takes a path, so the picture is first written to a file, in binary mode to keep
    // its bytes unchanged.
    std::ofstream(png, std::ios::binary) << parts["data[Level][screenshot]"];
    Image image;
    ASSERT_TRUE(readPng(png, image));
    ASSERT_EQ(image.width, getDrawableWidth());
    ASSERT_EQ(image.height, getDrawableHeight());
    // Adds up the three colour channels, so that places can be compared by light without regard to
    // their colour.
    const auto brightness = [&](S32 x, S32 y) { return image.pixel(x, y)[0] + image.pixel(x, y)[1] + image.pixel(x, y)[2]; };
    const Point wallMiddle = model().levelToCanvas(Point(0, 0));
    const Point aboveWall = model().levelToCanvas(Point(0, -200));
    // The margin of 20 keeps a faint difference in the background from passing as the wall's fill.
    EXPECT_GT(brightness(S32(wallMiddle.x), S32(wallMiddle.y)), brightness(S32(aboveWall.x), S32(aboveWall.y)) + 20)
        << "no wall fill at the level's centre";
    S32 dockPixels = 0;
    // Scans a strip 40 pixels wide where the dock would be, x 755 to 794 in a picture 800 wide,
    // leaving out 20 rows at the top and bottom. A single pixel brighter than 60 is enough to
    // fail.
    for (S32 y = 20; y < image.height - 20; y++)
        for (S32 x = image.width - 45; x < image.width - 5; x++)
            dockPixels += brightness(x, y) > 60;
    EXPECT_EQ(dockPixels, 0);

    // Next time it is an update.
    openMenu();
    EXPECT_EQ(menuLabels()[7], "UPDATE LEVEL IN DB");
}

TEST_F(EditorMenu, UploadFailuresShowTheirMessagesAndReleaseTheQuitLock)
{
    ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
    logIn();
    const std::string bigBody(100 * 1024, 'x');
    // Statuses 200 and 302 count as success here, 403 and 500 as errors, and a reply without a
    // status line as a failed connection. A successful reply whose text is no usable id gives 0:
    // "done" is no number, and 99999999999 is larger than a 32-bit id can hold.
    const struct
    {
        const char *title;
        StandInReply reply;
        const char *saveMessage;
        std::string boxMessage; // empty: no message box
        U32 levelId;
    } cases[] = {
        {"error with a body", StandInReply::answer(500, "Bad level"), "Error uploading... see Console or Log",
         "Error uploading level.\n\nServer responded with error code 500.\n\n\"Bad level\"", 0},
        {"error without a body", StandInReply::answer(403), "Error uploading... see Console or Log",
         "Error uploading level.\n\nServer responded with error code 403.", 0},
        {"error with a huge body", StandInReply::answer(500, bigBody), "Error uploading... see Console or Log",
         "Error uploading level.\n\nServer responded with error code 500.", 0},
        {"no number", StandInReply::answer(302, "done"), "Uploaded successfully", "", 0},
        {"a number past any id", StandInReply::answer(200, "99999999999"), "Uploaded successfully", "", 0},
        {"no status line", StandInReply::raw("garbage"), "Error connecting to server", "", 0},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.title);
        standIn.script(UploadPath, c.reply);
        // Starting from 5 tells the outcomes apart: a success without a usable id sets 0, while a
        // failure leaves the 5.
        game->setLevelDatabaseId(5);
        // True means that a result came back, not that the upload succeeded; the failing cases
        // pass this line too.
        ASSERT_TRUE(upload());
        const bool success = std::string(c.saveMessage) == "Uploaded successfully";
        EXPECT_EQ(editor()->getSaveMessage(), c.saveMessage);
        EXPECT_EQ(editor()->isSaveMessageShown(), success); // failures leave only the box
        EXPECT_EQ(game->getLevelDatabaseId(), success ? c.levelId : 5u);
        EXPECT_TRUE(textOf(editor()->getLingeringMessage()).empty());
        editor()->idle(1); // shows a queued box
        if (c.boxMessage.empty())
        {
            EXPECT_EQ(manager().getCurrentScreen(), editor());
            continue;
        }
        ASSERT_EQ(manager().getCurrentScreen(), box());
        EXPECT_EQ(boxTitle(), "Error Uploading Level");
        // Compares the beginning only, so the box may go on after the expected text.
        EXPECT_EQ(boxText().rfind(c.boxMessage, 0), 0u) << boxText();
        // Brings the editor back to the front, where the next round has to start.
        tapKey(SDLK_ESCAPE);
        EXPECT_EQ(manager().getCurrentScreen(), editor());
    }
}

TEST_F(EditorMenu, NoServerOrNoLevelNameUploadsNothing)
{
    logIn();
    // A port nothing listens on.
    ::setenv("VANTREL_LEVEL_DATABASE", "127.0.0.1:1", 1);
    ASSERT_TRUE(upload());
    EXPECT_EQ(editor()->getSaveMessage(), "Error connecting to server");
    EXPECT_FALSE(editor()->isSaveMessageShown());

    ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
    // An empty level name stops the upload before a job is started, which is why quitting is not
    // locked below.
    game->getGameType<GameType>()->setLevelName(StringTableEntry(""));
    openMenu();
    tapKey(SDLK_u);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_FALSE(editor()->isQuitLocked());
    EXPECT_EQ(editor()->getSaveMessage(), UnnamedUploadText);
    // A job started by mistake would send from the background, so it gets a moment to reach the
    // server before the list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(standIn.requests().empty());
}

TEST_F(EditorMenu, UploadSendsTheLevelGeneratorOnlyWhenTheLevelNamesOne)
{
    ::setenv("VANTREL_LEVEL_DATABASE", standIn.host().c_str(), 1);
    standIn.script(UploadPath, StandInReply::answer(200, "9"));
    logIn();
    std::ofstream(levelDir + "/maze.levelgen") << "-- maze\n";
    std::filesystem::remove_all(screenshotDir());
    // With a plain file in place of the folder the screenshot cannot be written, yet the upload
    // has to go ahead.
    std::ofstream(screenshotDir()) << "a file: no screenshot can be written";
    // A bare name is looked up as a levelgen file in the level folder. A missing file and a name
    // with a path in it both send the field empty, while a level without a script sends no field
    // at all.
    const struct
    {
        const char *script;
        const char *levelGen; // null: no field
    } cases[] = {{"", nullptr}, {"maze", "-- maze\n"}, {"missing", ""}, {"../levels/maze.levelgen", ""}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.script);
        TNL::Vector<std::string> words;
        // For the empty case the list stays without words. An empty word would be a script name of
        // its own and not the absence of one.
        if (*c.script) words.push_back(c.script);
        game->getGameType<GameType>()->setScript(words);
        // The server keeps the requests of earlier rounds, so each round checks that one was added
        // and reads the last.
        const size_t before = standIn.requests().size();
        ASSERT_TRUE(upload());
        ASSERT_EQ(standIn.requests().size(), before + 1);
        std::map<std::string, std::string> parts = LevelDatabaseStandIn::multipartParts(standIn.requests().back());
        // Uses count() because indexing the map would create the missing entry and make it look as
        // if it had been sent.
        EXPECT_EQ(parts.count("data[Level][levelgen]"), c.levelGen ? 1u : 0u);
        if (c.levelGen) { EXPECT_EQ(parts["data[Level][levelgen]"], c.levelGen); }
        // The screenshot could not be written: the part goes empty.
        ASSERT_EQ(parts.count("data[Level][screenshot]"), 1u);
        // Indexing gives an empty string for a missing part as well, so this says something only
        // after the count above has shown that the part was sent.
        EXPECT_EQ(parts["data[Level][screenshot]"], "");
    }
}

} // namespace
