// The editor's attribute menus in the client's window under Xvfb: which
// kinds open which menu and what it shows, saving into the selected
// objects of the same kind, Esc, the title, and the box kept on the canvas.
#include "EditorScreenFixture.h"

#include "client/ui/CounterMenuItem.h"
#include "client/ui/TextEntryMenuItem.h"
#include "core/ScreenInfo.h"
#include "editor/QuickMenuUI.h"
#include "editor/SimpleTextEntryMenuUI.h"
#include "game/items/CoreItem.h"
#include "game/items/LineItem.h"
#include "game/items/PickupItem.h"
#include "game/items/Spawn.h"
#include "game/items/SpeedZone.h"
#include "game/items/TextItem.h"
#include "game/objects/ObjType.h"
#include "media/VideoSystem.h"

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// The values here are the ones the tests expect. The two repair items differ in their last number,
// none and 20, so a test can tell which of them a menu was filled from.
constexpr const char *KindsLevel = "GameType 10 8\n"
                                   "GridSize 1\n"
                                   "Team Blue 0 0 1\n"
                                   "RepairItem -300 0 0\n"
                                   "RepairItem -200 0 20\n"
                                   "EnergyItem -100 0 15\n"
                                   "CoreItem 0 500 0 0\n"
                                   "Spawn 0 100 0\n"
                                   "FlagSpawn 0 200 0 45\n"
                                   "LineItem 0 2 Global -50 100 50 100\n"
                                   "SpeedZone -50 200 50 200 1500 SnapEnabled\n"
                                   "TextItem 0 -50 300 50 300 20 hello there\n";

class AttributeMenus : public EditorScreen
{
  protected:
    void SetUp() override
    {
        EditorScreen::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before a level is opened on a half-built screen.
        if (HasFatalFailure()) return;
        openLevel("kinds", KindsLevel);
    }

    // The objects of the type in level order.
    std::vector<VtObject *> all(U8 typeNumber)
    {
        // The cast below is unchecked, so the type number must belong to a VtObject class. With no
        // match the result is empty, and callers that index it rely on the level holding such an
        // object.
        std::vector<VtObject *> found;
        for (DatabaseObject *object : *model().getLevelDatabase()->getObjectList())
            if (object->getObjectTypeNumber() == typeNumber) found.push_back(static_cast<VtObject *>(object));
        return found;
    }

    // Selects exactly these objects and presses Enter.
    EditorAttributeMenuUI *open(const std::vector<VtObject *> &objects)
    {
        model().unselectAll();
        for (VtObject *object : objects)
            object->setSelected(true);
        tapKey(SDLK_RETURN);
        // Null when Enter left something other than an attribute menu on top. Tests use this both
        // to check that a menu opened and to check that none did.
        return dynamic_cast<EditorAttributeMenuUI *>(manager().getCurrentScreen());
    }

    // Enter on the last item, "Save and quit".
    void saveAndQuit()
    {
        auto *menu = static_cast<MenuUserInterface *>(manager().getCurrentScreen());
        menu->setSelectedIndex(menu->getMenuItemCount() - 1);
        tapKey(SDLK_RETURN);
    }

    // Item 0 must be a counter item, as the cast is unchecked. The result is the text on screen,
    // which can be words instead of a number, such as "No regen".
    static std::string shown(EditorAttributeMenuUI *menu)
    {
        return static_cast<CounterMenuItem *>(menu->getMenuItem(0))->getDisplayText();
    }
};

TEST_F(AttributeMenus, EachKindOpensItsMenuFilledFromTheObject)
{
    struct Case
    {
        U8 type;
        // Position among the objects of this type, in level order.
        S32 index;
        const char *label;
        const char *value; // as the item shows it
        S32 items;         // with the save item
    };
    const Case cases[] = {
        {TypeNumber::RepairItem, 0, "Regen Time:", "No regen", 2},
        {TypeNumber::RepairItem, 1, "Regen Time:", "20", 2},
        {TypeNumber::Core, 0, "Hit points:", "500", 2},
        {TypeNumber::FlagSpawn, 0, "Spawn Timer:", "45", 2},
        {TypeNumber::Line, 0, "Global:", "Yes", 2},
        {TypeNumber::SpeedZone, 0, "Speed:", "1500", 3},
        {TypeNumber::TextItem, 0, "Text: ", "hello there", 2},
    };
    // The cases share one editor, so each ends with Esc back on the editor screen. Otherwise the
    // next Enter would go to the menu still open.
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.label);
        EditorAttributeMenuUI *menu = open({all(c.type)[size_t(c.index)]});
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getMenuItemCount(), c.items);
        EXPECT_EQ(menu->getMenuItem(0)->getLabel(), c.label);
        // A counter is read through its display text, the other item types through their value.
        const std::string value = menu->getMenuItem(0)->getItemType() == MenuItemTypeCounter
                                      ? shown(menu)
                                      : menu->getMenuItem(0)->getValue();
        // Only the start is compared, so the item may show more text after the expected value.
        EXPECT_EQ(value.substr(0, std::string(c.value).size()), c.value);
        EXPECT_EQ(menu->getMenuItem(c.items - 1)->getLabel(), SaveAndQuitLabel);
        EXPECT_EQ(menu->getMenuItem(c.items - 1)->getHelp(), SaveAndQuitHelp);
        tapKey(SDLK_ESCAPE);
        EXPECT_EQ(manager().getCurrentScreen(), editor());
    }
}

TEST_F(AttributeMenus, AShipSpawnHasNoMenuAndTakesNoUndoStep)
{
    // Opening a menu takes an undo snapshot, so an unchanged index shows that the refused Enter
    // took none.
    const S32 undo = model().getUndoCurrent();
    EXPECT_EQ(open({all(TypeNumber::ShipSpawn)[0]}), nullptr);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_EQ(model().getUndoCurrent(), undo);
}

TEST_F(AttributeMenus, SavingCoreHitPointsStoresThousandthsAndMarksTheLevelChanged)
{
    auto *core = static_cast<CoreItem *>(all(TypeNumber::Core)[0]);
    EditorAttributeMenuUI *menu = open({core});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTitle(), "Attributes for Core");
    // The menu counts in thousandths of full health: 40 is stored as 0.04, and the 500 from the
    // level file is 0.5.
    menu->getMenuItem(0)->setIntValue(40);
    saveAndQuit();
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    EXPECT_FLOAT_EQ(core->getStartingHealth(), 0.04f);
    EXPECT_TRUE(model().getNeedsSave());
    // The snapshot taken on opening takes the change back.
    model().undoLastChange();
    // The core is looked up again, so the check doesn't depend on the old pointer still naming an
    // object of the level after the undo.
    EXPECT_FLOAT_EQ(static_cast<CoreItem *>(all(TypeNumber::Core)[0])->getStartingHealth(), 0.5f);
}

TEST_F(AttributeMenus, SimilarSelectedObjectsGetTheValueAndOtherKindsAreUnselected)
{
    const std::vector<VtObject *> repairs = all(TypeNumber::RepairItem);
    VtObject *energy = all(TypeNumber::EnergyItem)[0];
    // Three objects of two kinds are selected. The menu is for the repair items, so the energy
    // item drops out of the selection and the title counts 2.
    EditorAttributeMenuUI *menu = open({repairs[0], repairs[1], energy});
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(energy->isSelected());
    EXPECT_EQ(menu->getTitle(), "Attributes for 2 Repair Items");

    tapKey(SDLK_RIGHT); // 0 -> 1
    tapKey(SDLK_RIGHT);
    saveAndQuit();
    EXPECT_EQ(static_cast<PickupItem *>(repairs[0])->getRegenTime(), 2);
    // This item started at 20, so a 2 shows that it received the menu's value, not two steps added
    // to its own.
    EXPECT_EQ(static_cast<PickupItem *>(repairs[1])->getRegenTime(), 2);
    EXPECT_EQ(static_cast<PickupItem *>(energy)->getRegenTime(), 15);
}

TEST_F(AttributeMenus, EscWritesNothingBackButTypedTextShowsAtOnce)
{
    auto *zone = static_cast<SpeedZone *>(all(TypeNumber::SpeedZone)[0]);
    EditorAttributeMenuUI *menu = open({zone});
    ASSERT_NE(menu, nullptr);
    // Raises the speed in the menu only. Esc then drops it, and the zone keeps 1500.
    tapKey(SDLK_RIGHT);
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(zone->getSpeed(), 1500);

    menu = open({zone});
    // Down moves from the speed to the snapping item. Saving afterwards also writes the speed, and
    // 1500 shows that the reopened menu was filled from the zone and not from the abandoned edit.
    tapKey(SDLK_DOWN);
    tapKey(SDLK_LEFT); // snapping off
    saveAndQuit();
    EXPECT_FALSE(zone->getSnapping());
    EXPECT_EQ(zone->getSpeed(), 1500);

    auto *text = static_cast<TextItem *>(all(TypeNumber::TextItem)[0]);
    ASSERT_NE(open({text}), nullptr);
    // Text differs from the counters: the key changes the object itself while the menu is open, so
    // Esc has nothing to hold back and the shortened text stays.
    tapKey(SDLK_BACKSPACE);
    EXPECT_EQ(text->getText(), "hello ther");
    tapKey(SDLK_ESCAPE);
    EXPECT_EQ(text->getText(), "hello ther");
}

TEST_F(AttributeMenus, AMenuNearTheCanvasEdgesIsShiftedOntoIt)
{
    EditorAttributeMenuUI *menu = open({all(TypeNumber::SpeedZone)[0]});
    ASSERT_NE(menu, nullptr);
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const F32 width = F32(screen.getGameCanvasWidth()), height = F32(screen.getGameCanvasHeight());
    // Each anchor is 2 units from the middle of one edge, so a box around it would stick out on
    // that side unless it is shifted.
    const Point anchors[] = {Point(width - 2, height / 2), Point(2, height / 2), Point(width / 2, 2),
                             Point(width / 2, height - 2)};
    for (const Point &anchor : anchors)
    {
        menu->setAnchor(anchor);
        const QuickMenuUI::Layout box = menu->computeLayout();
        EXPECT_GE(box.left, 0);
        EXPECT_LE(box.right, width);
        EXPECT_GE(box.top, 0);
        EXPECT_LE(box.bottom, height);
        EXPECT_FLOAT_EQ(box.right - box.left, menu->computeLayout().right - menu->computeLayout().left);
    }

    // Drawn at the right edge: the title lies wholly on the canvas.
    menu->setAnchor(Point(width - 2, height / 2));
    // The recorder must exist before the frame is drawn, so that the title is among the texts it
    // can find.
    TextDrawRecorder recorder;
    drawFrame();
    const DrawnText *title = recorder.find("Attributes for GoFast");
    ASSERT_NE(title, nullptr);
    EXPECT_GE(title->x, 0);
    // The right end is the left end plus the width of the string at the title's size.
    EXPECT_LE(title->x + F32(getStringWidth(QuickMenuUI::TitleSize, title->text.c_str())), width);
}

TEST_F(AttributeMenus, ADisplayModeChangeMovesTheEditorViewThenScalesTheAnchor)
{
    EditorAttributeMenuUI *menu = open({all(TypeNumber::Core)[0]});
    ASSERT_NE(menu, nullptr);
    ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    editor()->onDisplayModeChange(); // the size the editor starts from
    const Point offset = model().getViewOffset();
    menu->setAnchor(Point(100, 200));

    // Only the width doubles, so the anchor's x scales from 100 to 200 and its y stays 200.
    screen.setGameCanvasSize(width * 2, height);
    menu->onDisplayModeChange();
    EXPECT_EQ(menu->getAnchor(), Point(200, 200));
    // The canvas grew by one old width, and the view moves by half of that. The editor isn't
    // called directly here, so the menu's handler has to pass the change on.
    EXPECT_FLOAT_EQ(model().getViewOffset().x, offset.x + F32(width / 2));
    // The screen info is shared, so the size is put back for the tests that follow.
    screen.resetGameCanvasSize();
}

TEST_F(AttributeMenus, APromptAtTheCanvasCentreAppliesItsValueThroughTheEditor)
{
    auto *repair = static_cast<PickupItem *>(all(TypeNumber::RepairItem)[0]);
    model().unselectAll();
    repair->setSelected(true);
    const Point before = repair->getVert(0);

    // The prompt lives on the stack and its entry's callback refers to it, so it has to leave the
    // screen before the test ends. Enter does that through doneEditingAndReturn.
    SimpleTextEntryMenuUI prompt(game.get(), "Rotate object(s) about (0,0)", EditorModel::RotateAboutOriginPrompt);
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    // No anchor was set, so this is the one the prompt gives itself.
    EXPECT_EQ(prompt.getAnchor(), Point(F32(screen.getGameCanvasWidth()) / 2, F32(screen.getGameCanvasHeight()) / 2));
    auto entry = std::make_shared<SimpleTextEntryMenuItem>("Angle:", 9,
                                                           [&prompt](UIClientGame *, S32) { prompt.doneEditingAndReturn(); });
    prompt.addMenuItem(entry);
    manager().activateScreen(&prompt);
    type("180");
    tapKey(SDLK_RETURN);
    EXPECT_EQ(manager().getCurrentScreen(), editor());
    // Half a turn about the origin takes (x, y) to (-x, -y) whichever way it turns. The tolerance
    // covers rounding in the rotation.
    EXPECT_NEAR(repair->getVert(0).x, -before.x, 0.01);
}

} // namespace
