// The editor's key table and mouse presses in the client's window under
// Xvfb, with keys and buttons sent as the window system sends them: exact
// key strings, the undo guard, drawing a wall, the left press in the level
// and the dock, the value prompts with their filters and the duplicate-id
// check, and the console taking every key while it is shown.
#include "EditorScreenFixture.h"

#include "client/ui/OglConsoleWindow.h"
#include "client/ui/TextEntryMenuItem.h"
#include "core/StringUtils.h"
#include "editor/SimpleTextEntryMenuUI.h"
#include "scripting/Console.h"

#include <set>
#include <sstream>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Sends key and mouse events through the client's window and checks what they did to the editor's
// model, its prompts and the level text. SetUp opens the fixture level and fixes the view, so that
// canvasOf() can turn level points into places to click. Many tests take the level text or its
// object lines before a key and compare afterwards, which reveals a change to whichever object it
// happened. Prompts are reached through currentPrompt(), which is null when no prompt is the
// screen in front. Undo and reload can replace the level's objects, so pointers from first() must
// be fetched again after them.
class EditorKeys : public EditorScreen
{
  protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        // A fatal failure in the base SetUp() merely returns from that function. Without this
        // check the fixture level would be opened on a screen that was never set up.
        if (HasFatalFailure()) return;
        openFixture();
        model().setView(1, Point(400, 300));
    }

    // Gives the first match in the order of the database, or null. Several tests use the result
    // unchecked, so the fixture level has to hold a turret, a resource item and a wall.
    VtObject *first(U8 typeNumber)
    {
        for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
            if (object->getObjectTypeNumber() == typeNumber) return static_cast<VtObject *>(object);
        return nullptr;
    }
    Point canvasOf(const Point &level) { return model().levelToCanvas(level); }
    // Asks for both: that the editor has a prompt and that it is the screen in front. A null
    // result therefore means that keys go elsewhere.
    SimpleTextEntryMenuUI *currentPrompt()
    {
        SimpleTextEntryMenuUI *prompt = editor()->getPrompt();
        return prompt && manager().getCurrentScreen() == prompt ? prompt : nullptr;
    }
    // Does not check for a prompt, so a test must first assert that currentPrompt() is not null.
    MenuItem *promptItem() { return editor()->getPrompt()->getMenuItem(0); }
    // A click on the object: on its point, or on the middle of a wall's
    // first edge.
    void clickOn(VtObject *object)
    {
        // The middle of the edge is clear of both ends, so the click takes the wall and not one of
        // its vertices. An edge from (0, 0) to (100, 0) is clicked at (50, 0).
        const bool wall = object->getObjectTypeNumber() == TypeNumber::WallItem;
        click(SDL_BUTTON_LEFT,
              canvasOf(wall ? (object->getVert(0) + object->getVert(1)) * 0.5f : object->getPos()));
    }

    // The level's object lines, in any order.
    std::multiset<std::string> objectLines()
    {
        // A multiset keeps equal lines apart, so two identical walls count as two, while a change
        // of order, as an undo may cause, makes no difference.
        std::multiset<std::string> lines;
        // The level text starts with the game's own lines. Cutting off as many characters as
        // toLevelCode() returns leaves the lines of the objects.
        std::istringstream text(editor()->getLevelText().substr(game->toLevelCode().size()));
        for (std::string line; std::getline(text, line);)
            lines.insert(line);
        return lines;
    }
};

TEST_F(EditorKeys, KeyStringsMatchExactly)
{
    const F32 scale = model().getCurrentScale();
    const S32 objects = model().getLevelDatabase()->getObjectCount();
    // Shift+E is no row: no zoom and no insert.
    press(SDLK_e, {SDLK_LSHIFT});
    // Lets time pass, so that a zoom wrongly started by the key would show in the scale.
    editor()->idle(100);
    EXPECT_FLOAT_EQ(model().getCurrentScale(), scale);
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), objects);

    struct Case
    {
        SDL_Keycode key;
        std::initializer_list<SDL_Keycode> modifiers;
        S32 team;
    };
    // The same key gives different teams by its modifier: 0 with Shift or Ctrl selects the hostile
    // team, while plain 0 selects -1.
    for (const Case &c : {Case{SDLK_1, {}, 0}, Case{SDLK_0, {SDLK_LSHIFT}, HostileTeamIndex},
                          Case{SDLK_0, {SDLK_LCTRL}, HostileTeamIndex}, Case{SDLK_0, {}, -1}})
    {
        SCOPED_TRACE(c.team);
        press(c.key, c.modifiers);
        EXPECT_EQ(model().getCurrentTeam(), c.team);
    }

    // Shift+1 on a selection opens the id prompt; Ctrl+Alt+R with nothing
    // selected opens nothing.
    model().unselectAll();
    press(SDLK_r, {SDLK_LCTRL, SDLK_LALT});
    EXPECT_EQ(editor()->getPrompt(), nullptr);
    clickOn(first(TypeNumber::Turret));
    press(SDLK_1, {SDLK_LSHIFT});
    ASSERT_NE(currentPrompt(), nullptr);
    EXPECT_EQ(currentPrompt()->getKind(), EditorModel::IdPrompt);
    EXPECT_EQ(currentPrompt()->getMenuTitle(), "Add Item ID");
    EXPECT_EQ(promptItem()->getValue(), ""); // no id yet
    press(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
}

TEST_F(EditorKeys, RightClicksDrawAWallTheLeftClickFinishesAndUndoWaitsForIt)
{
    const std::multiset<std::string> before = objectLines();
    click(SDL_BUTTON_RIGHT, Point(100, 100));
    click(SDL_BUTTON_RIGHT, Point(200, 100));
    // The wall being drawn is held apart from the level. This pointer stays set until the left
    // click finishes the wall.
    ASSERT_NE(model().getNewWallOrLine(), nullptr);
    // Undo and redo while drawing do nothing, and the keys are spent.
    press(SDLK_z, {SDLK_LCTRL});
    press(SDLK_z, {SDLK_LCTRL, SDLK_LSHIFT});
    EXPECT_NE(model().getNewWallOrLine(), nullptr);
    // Holds for two reasons: undo did nothing, and the unfinished wall is not yet among the
    // level's lines.
    EXPECT_EQ(objectLines(), before);

    click(SDL_BUTTON_RIGHT, Point(200, 150));
    click(SDL_BUTTON_LEFT, Point(300, 300));
    EXPECT_EQ(model().getNewWallOrLine(), nullptr);
    EXPECT_EQ(objectLines().size(), before.size() + 1);
    // Finishing the wall also writes the automatic save, which has to match the level text
    // exactly.
    EXPECT_EQ(readFile(scratchDir() + "/auto.save"), editor()->getLevelText());
    // The same key that was ignored during drawing works again now that no wall is open, and
    // removes the wall in one step.
    press(SDLK_z, {SDLK_LCTRL});
    EXPECT_EQ(objectLines(), before);

    // A wall of one point is dropped with its undo state.
    const S32 undoCurrent = model().getUndoCurrent();
    // Two clicks on the same spot give a wall of a single point. The undo index recorded above
    // shows that no undo state of the attempt stays behind.
    click(SDL_BUTTON_RIGHT, Point(100, 100));
    click(SDL_BUTTON_LEFT, Point(100, 100));
    EXPECT_EQ(objectLines(), before);
    EXPECT_EQ(model().getUndoCurrent(), undoCurrent);
}

TEST_F(EditorKeys, LeftPressSelectsByTheClickRules)
{
    VtObject *turret = first(TypeNumber::Turret);
    VtObject *item = first(TypeNumber::ResourceItem);
    VtObject *wall = first(TypeNumber::WallItem);
    // Plain clicks select one object; Shift-clicks toggle; an empty click clears.
    clickOn(item);
    EXPECT_TRUE(item->isSelected());
    clickOn(turret);
    EXPECT_TRUE(turret->isSelected() && !item->isSelected());
    // Shift is sent as an event of its own and stays down over the next two clicks. The events are
    // pumped first so that the editor knows of it before the click arrives.
    push(makeKey(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
    pumpEvents();
    clickOn(item);
    EXPECT_TRUE(turret->isSelected() && item->isSelected());
    clickOn(item);
    EXPECT_FALSE(item->isSelected());
    // Without this release the click on the empty spot would still be a Shift-click and not test
    // the plain one.
    keyUp(SDLK_LSHIFT);
    click(SDL_BUTTON_LEFT, canvasOf(Point(300, -300)));
    EXPECT_EQ(model().countSelected(), 0);

    // A click on a selected wall's end picks that vertex alone.
    clickOn(wall);
    ASSERT_TRUE(wall->isSelected());
    click(SDL_BUTTON_LEFT, canvasOf(wall->getVert(1)));
    // Picking the vertex ends the selection of the wall as a whole; from here on vertex 1 alone is
    // selected.
    EXPECT_FALSE(wall->isSelected());
    EXPECT_TRUE(wall->isVertSelected(1));
    EXPECT_FALSE(wall->isVertSelected(0));
}

TEST_F(EditorKeys, DockPressDragsAnItemIntoTheLevelAndKeysWhileDraggingChangeNothing)
{
    const Point dockTurret = model().getDockItems()[3]->getPos();
    // Despite the name this counts all objects of the level. The pull has to raise it by exactly
    // one.
    const S32 turrets = model().getLevelDatabase()->getObjectCount();
    moveMouse(dockTurret);
    mouseButton(SDL_BUTTON_LEFT, true, dockTurret);
    // The press only notes the template. The drag itself starts with the mouse move that follows.
    EXPECT_EQ(model().getDraggingDockItem(), model().getDockItems()[3].get());
    moveMouse(Point(300, 150));
    ASSERT_TRUE(model().isDragging());
    // Taken once the drag is running, so the comparison below shows the effect of the keys alone.
    const std::string during = editor()->getLevelText();
    for (SDL_Keycode key : {SDLK_z, SDLK_y, SDLK_m})
        press(key, {SDLK_LCTRL});
    press(SDLK_y);
    press(SDLK_z, {SDLK_LCTRL, SDLK_LSHIFT});
    EXPECT_EQ(editor()->getLevelText(), during);
    mouseButton(SDL_BUTTON_LEFT, false, Point(300, 150));
    EXPECT_EQ(model().getLevelDatabase()->getObjectCount(), turrets + 1);
}

TEST_F(EditorKeys, IdPromptRefusesAnotherObjectsIdAndTakesItsOwn)
{
    // Both ids have one digit, so that a single Backspace empties the prompt's field further down.
    first(TypeNumber::Turret)->setUserAssignedId(5, false);
    VtObject *item = first(TypeNumber::ResourceItem);
    item->setUserAssignedId(7, false);
    clickOn(first(TypeNumber::Turret));
    push(makeKey(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
    pumpEvents();
    clickOn(item); // two selected: the prompt keeps the first only
    keyUp(SDLK_LSHIFT);
    ASSERT_EQ(model().countSelected(), 2);
    press(SDLK_3, {SDLK_LSHIFT});
    ASSERT_NE(currentPrompt(), nullptr);
    EXPECT_EQ(model().countSelected(), 1);
    // Which of the two objects the prompt keeps depends on their order in the level, so the test
    // asks the prompt and takes the remaining object as the other one.
    VtObject *edited = static_cast<VtObject *>(currentPrompt()->getAssociatedObject());
    VtObject *other = edited == item ? first(TypeNumber::Turret) : item;
    const std::string otherId = itos(other->getUserAssignedId());
    EXPECT_EQ(promptItem()->getValue(), itos(edited->getUserAssignedId()));

    press(SDLK_BACKSPACE);
    // If the other id is 7, the test types x7 and the field holds 7.
    type("x" + otherId); // letters are filtered out
    EXPECT_EQ(promptItem()->getValue(), otherId);
    EXPECT_EQ(promptItem()->getHelp(), DuplicateIdMessage);
    {
        // Records the text drawn while it exists; the block limits it to this one frame.
        TextDrawRecorder recorder;
        drawFrame();
        EXPECT_NE(recorder.find(DuplicateIdMessage), nullptr);
    }
    press(SDLK_RETURN);
    EXPECT_NE(currentPrompt(), nullptr) << "Enter is refused";
    // The refused Enter keeps the prompt open and leaves the object's id as it was.
    EXPECT_NE(edited->getUserAssignedId(), other->getUserAssignedId());

    press(SDLK_BACKSPACE);
    // The tenth character, the 0, is dropped, which leaves 123456789.
    type("1234567890"); // nine characters at most
    EXPECT_EQ(promptItem()->getValue(), "123456789");
    EXPECT_EQ(promptItem()->getHelp(), "");
    press(SDLK_RETURN);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(edited->getUserAssignedId(), 123456789);

    // Its own id is no duplicate.
    press(SDLK_1, {SDLK_LSHIFT});
    ASSERT_NE(currentPrompt(), nullptr);
    // Backspace shortens 123456789 to 12345678 and the typed 9 completes it again, so the object's
    // own id is entered as an edit and not just left standing.
    press(SDLK_BACKSPACE);
    type("9");
    EXPECT_EQ(promptItem()->getHelp(), "");
    press(SDLK_RETURN);
    EXPECT_EQ(edited->getUserAssignedId(), 123456789);
}

TEST_F(EditorKeys, ResizePromptIgnoresFactorsThatAreTooSmallOneHugeOrNegative)
{
    // Selects the whole level once. The selection has to outlast each round, since the loop opens
    // the prompt again without selecting anew.
    press(SDLK_a, {SDLK_LCTRL});
    struct Case
    {
        const char *typed;
        bool changes;
    };
    // Five inputs must leave the level text alone: 1 because it changes no size, the others
    // because they are refused. 1.5 proves that the prompt does work on this selection.
    for (const Case &c : {Case{"0.005", false}, Case{"1", false}, Case{"999999999", false}, Case{"-2", false},
                          Case{"-", false}, Case{"1.5", true}})
    {
        SCOPED_TRACE(c.typed);
        const std::string before = editor()->getLevelText();
        press(SDLK_x, {SDLK_LCTRL, SDLK_LSHIFT});
        ASSERT_NE(currentPrompt(), nullptr);
        EXPECT_EQ(currentPrompt()->getMenuTitle(), "Resize");
        type(c.typed);
        press(SDLK_RETURN);
        // An ignored factor still closes the prompt, unlike the id prompt, which stays open when
        // it refuses a value.
        EXPECT_EQ(manager().getCurrentScreen(), editor());
        EXPECT_EQ(editor()->getLevelText() != before, c.changes);
    }
}

TEST_F(EditorKeys, SpinPromptTurnsAsRDoesAndEscAppliesNothing)
{
    VtObject *wall = first(TypeNumber::WallItem);
    clickOn(wall);
    press(SDLK_r);
    // Serves as the yardstick for the prompt below. Comparing whole texts also catches a different
    // centre or a different rounding.
    const std::string turnedByR = editor()->getLevelText();
    press(SDLK_z, {SDLK_LCTRL}); // the level's objects are new ones now
    clickOn(first(TypeNumber::WallItem));
    press(SDLK_r, {SDLK_LALT});
    ASSERT_NE(currentPrompt(), nullptr);
    EXPECT_EQ(currentPrompt()->getMenuTitle(), "Spin object(s)");
    // Typing 15 must give the same text as one press of R, so R turns by 15 degrees.
    type("15");
    press(SDLK_RETURN);
    EXPECT_EQ(editor()->getLevelText(), turnedByR);

    const std::string before = editor()->getLevelText();
    press(SDLK_r, {SDLK_LCTRL, SDLK_LALT});
    ASSERT_NE(currentPrompt(), nullptr);
    type("90");
    // Leaves with a valid angle in the field, so unchanged text can come only from Escape and not
    // from an empty entry.
    press(SDLK_ESCAPE);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(editor()->getLevelText(), before);
}

TEST_F(EditorKeys, SaveKeyWritesTheLevelAndReloadKeyReadsItBack)
{
    clickOn(first(TypeNumber::ResourceItem));
    // Gives the save something to write; the assertion below makes sure that the level really
    // counts as changed.
    press(SDLK_DELETE);
    ASSERT_TRUE(model().getNeedsSave());
    press(SDLK_s, {SDLK_LCTRL});
    EXPECT_EQ(editor()->getSaveMessage(), "Saved fixture.level");
    EXPECT_FALSE(model().getNeedsSave());
    EXPECT_EQ(readFile(scratchDir() + "/fixture.level"), editor()->getLevelText());
    EXPECT_FALSE(editor()->getHeldKeys().panDown); // Ctrl+S is no pan

    // Inserts an item that is not in the saved file. A reload that did nothing would leave it in
    // the text, and the comparison with the file would fail.
    press(SDLK_y);
    press(SDLK_l, {SDLK_LCTRL, SDLK_LSHIFT});
    EXPECT_EQ(editor()->getSaveMessage(), "Reloaded fixture.level");
    EXPECT_EQ(editor()->getLevelText(), readFile(scratchDir() + "/fixture.level"));
}

TEST_F(EditorKeys, WithTheConsoleShownNoKeyReachesTheEditor)
{
    // A console window without a script state: shown, it takes the keys.
    gConsole.setWindowFactory(makeOglConsoleWindow);
    gConsole.initialize();
    clickOn(first(TypeNumber::ResourceItem));
    // Leaves a change that can be undone. Otherwise Ctrl+Z would have no effect even if it got
    // through to the editor.
    press(SDLK_DELETE);
    const std::string afterDelete = editor()->getLevelText();

    gConsole.show();
    ASSERT_TRUE(gConsole.isVisible());
    // Calls the editor's handler directly, which must itself report the key as not taken; the
    // presses that follow go through the window.
    EXPECT_FALSE(editor()->onKeyDown(KEY_Z));
    press(SDLK_z, {SDLK_LCTRL});
    press(SDLK_y);
    // E would start a zoom, which does not show in the level text, so the held keys are checked as
    // well.
    press(SDLK_e);
    EXPECT_EQ(editor()->getLevelText(), afterDelete);
    EXPECT_FALSE(editor()->getHeldKeys().zoomingIn);

    gConsole.hide();
    // The same key now undoes the deletion, which shows that it was the console that held it back
    // before.
    press(SDLK_z, {SDLK_LCTRL});
    EXPECT_NE(editor()->getLevelText(), afterDelete);
    // The console is a global object that outlives the test, so it is shut down here.
    gConsole.quit();
}

} // namespace
