// The editor's key-down handler: every key, key combination and mouse
// button pressed in the editor, tested against one table in order; the
// left press; and the one-value prompts with the duplicate-id check.
#include "editor/EditorUserInterface.h"

#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"
#include "core/SharedConstants.h"
#include "core/StringUtils.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorMenuUserInterface.h"
#include "editor/EditorPlugins.h"
#include "editor/GameParamUserInterface.h"
#include "editor/SimpleTextEntryMenuUI.h"
#include "editor/TeamDefUserInterface.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "media/Cursor.h"
#include "scripting/Console.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Vyn
{

// One press in the forms the rows test. onKeyDown builds it once and runKeyTable hands the same
// value to the matcher and the action.
struct EditorUserInterface::KeyPress
{
    InputCode code;
    std::string keys; // the modifiers held, each with "+", then the key's name
    bool help;        // the code is the Help binding's
};

// A row matches the press by its input code or by the exact key string.
struct EditorUserInterface::KeyRow
{
    // Most rows test only the press, but the digit rows also ask InputCodeManager which modifiers
    // are down at that moment.
    std::function<bool(const KeyPress &)> matches;
    // The editor comes in as an argument because the table is static: an action that captured an
    // editor would stay tied to the one that first built the table.
    std::function<void(EditorUserInterface &, const KeyPress &)> act;
};

namespace
{
constexpr F32 WheelZoomStep = 0.2f;
constexpr S32 MaxPromptLength = 9; // characters
// The sign is chosen by the row: R passes -15 and Shift+R passes +15, and the Ctrl forms pass the
// same angles with aboutOrigin set.
constexpr F32 RotationStepDegrees = 15;

bool keyHeld(InputCode code)
{
    return InputCodeManager::getState(code);
}

// A null cursor leaves the current one in place.
void setCursor(SDL_Cursor *cursor)
{
    if (cursor) SDL_SetCursor(cursor);
}

// Copies the names into the closure, since the array behind an initializer_list is gone once the
// row has been built. The comparison is exact, modifiers included: "D" does not match "Ctrl+D", so
// every wanted combination must be listed.
auto anyKey(std::initializer_list<const char *> names)
{
    return [list = std::vector<std::string>(names.begin(), names.end())](const auto &press)
    { return std::find(list.begin(), list.end(), press.keys) != list.end(); };
}

// Compares the code alone and so ignores modifiers: Ctrl+Enter opens the attribute menu just as
// Enter does. Use anyKey where a modifier should select another command.
auto anyCode(std::initializer_list<InputCode> codes)
{
    return [list = std::vector<InputCode>(codes)](const auto &press)
    { return std::find(list.begin(), list.end(), press.code) != list.end(); };
}

// The text and character filter of one prompt. openPrompt indexes the table below with the prompt
// kind, so its rows must stay in the order of EditorModel's prompt constants.
struct PromptForm
{
    const char *title;
    const char *label;
    S32 filter;
};

// By prompt kind.
constexpr PromptForm Prompts[] = {
    {"Add Item ID", "ID:", FilterDigits},
    {"Rotate object(s) about (0,0)", "Angle:", FilterNumeric},
    {"Spin object(s)", "Angle:", FilterNumeric},
    {"Resize", "Resize Factor:", FilterNumeric},
};
} // namespace

// Offers the press to the base screen, then to the console, and only then to the editor's own
// table. The result says whether one of them took it.
bool EditorUserInterface::onKeyDown(InputCode code)
{
    if (UserInterface::onKeyDown(code)) return true;
    if (gConsole.onKeyDown(code)) return true;
    // With the console open, a key that it declined stops here as unhandled, so typing there
    // cannot also pan the view or insert objects.
    if (gConsole.isVisible()) return false;
    // Help is resolved here through the user's binding, so its row can test a flag instead of a
    // fixed key name.
    const KeyPress press{code, InputCodeManager::getCurrentInputString(code), checkInputCode(BINDING_HELP, code)};
    return runKeyTable(press);
}

// Runs the first matching row and reports the press as handled even when the action then does
// nothing, as openPrompt does without a selection.
bool EditorUserInterface::runKeyTable(const KeyPress &press)
{
    for (const KeyRow &row : keyTable())
        if (row.matches(press))
        {
            row.act(*this, press);
            return true;
        }
    // Plugins see only the combinations no row matched, so a plugin bound to "Ctrl+Z" would not be
    // reached from here.
    return plugins->checkPluginKeyBindings(press.keys);
}

// Tested top to bottom: where two rows could match, the first one acts.
const std::vector<EditorUserInterface::KeyRow> &EditorUserInterface::keyTable()
{
    using Ui = EditorUserInterface;
    auto keys = [](std::initializer_list<const char *> names) { return anyKey(names); };
    // This helper and those below return actions that capture their arguments by value. The
    // actions live on in the static table after the first call has ended, so a reference to a
    // local would dangle.
    auto insert = [](U8 typeNumber)
    { return [typeNumber](Ui &ui, const KeyPress &) { ui.model.insertObjectOfType(typeNumber); }; };
    auto prompt = [](S32 kind) { return [kind](Ui &ui, const KeyPress &) { ui.openPrompt(kind); }; };
    auto rotate = [](F32 angle, bool aboutOrigin) {
        return [angle, aboutOrigin](Ui &ui, const KeyPress &)
        { ui.model.rotateSelection(angle, aboutOrigin); };
    };
    // Shift selects the fine step: "Shift+=" widens by 1 and "=" by 5, and the minus keys do the
    // same downwards.
    auto width = [](S32 delta)
    { return [delta](Ui &ui, const KeyPress &) { ui.model.changeWallWidth(delta); }; };
    // Takes a pointer to the flag, so one helper serves panning and zooming in all directions. It
    // only raises the flag, so a repeated press while the key is down changes nothing more.
    auto hold = [](bool HeldKeys::*flag)
    { return [flag](Ui &ui, const KeyPress &) { ui.heldKeys.*flag = true; }; };

    // Built on the first call and shared from then on. The digit rows rely on consecutive key
    // codes: 1 without modifiers selects team index 0 and 0 selects -1, while Shift+0 is caught
    // one row earlier for HostileTeamIndex. Shift+1 and Shift+3 fail both digit tests and so reach
    // the id prompt further down. A new row placed below one that matches the same press would not
    // run.
    static const std::vector<KeyRow> rows = {
        {anyCode({KEY_ENTER, KEY_KEYPAD_ENTER}), [](Ui &ui, const KeyPress &) { ui.openAttributeMenu(); }},
        {anyCode({MOUSE_MIDDLE}), [](Ui &ui, const KeyPress &) { ui.onMiddleMouseDown(); }},
        {anyCode({MOUSE_WHEEL_UP}), [](Ui &ui, const KeyPress &) { ui.onMouseWheel(true); }},
        {anyCode({MOUSE_WHEEL_DOWN}), [](Ui &ui, const KeyPress &) { ui.onMouseWheel(false); }},
        {[](const KeyPress &p) { return p.code == KEY_0 && InputCodeManager::checkModifier(KEY_SHIFT); },
         [](Ui &ui, const KeyPress &) { ui.setCurrentTeam(HostileTeamIndex); }},
        {[](const KeyPress &p)
         { return p.code >= KEY_0 && p.code <= KEY_9 && InputCodeManager::checkModifier(KEY_NONE); },
         [](Ui &ui, const KeyPress &p) { ui.setCurrentTeam(S32(p.code - KEY_0) - 1); }},
        {anyCode({MOUSE_RIGHT}), [](Ui &ui, const KeyPress &) { ui.onRightMouseDown(); }},
        {anyCode({MOUSE_LEFT}), [](Ui &ui, const KeyPress &) { ui.onLeftMouseDown(); }},
        {keys({"D", "Shift+D", "Right Arrow"}), hold(&HeldKeys::panRight)},
        {keys({"H"}), [](Ui &ui, const KeyPress &) { ui.model.flipSelectionHorizontal(); }},
        {keys({"Ctrl+V"}), [](Ui &ui, const KeyPress &) { ui.model.pasteSelection(); }},
        {keys({"V"}), [](Ui &ui, const KeyPress &) { ui.model.flipSelectionVertical(); }},
        {keys({"/", "Keypad /"}), [](Ui &ui, const KeyPress &) { ui.showConsole(); }},
        {keys({"Ctrl+Shift+L"}), [](Ui &ui, const KeyPress &) { ui.reloadLevel(); }},
        {keys({"Ctrl+Shift+Z"}), [](Ui &ui, const KeyPress &) { ui.undoOrRedo(true); }},
        {keys({"Ctrl+Z"}), [](Ui &ui, const KeyPress &) { ui.undoOrRedo(false); }},
        {keys({"Z"}), [](Ui &ui, const KeyPress &) { ui.model.centerView(); }},
        {keys({"Ctrl+K"}), [](Ui &ui, const KeyPress &) { ui.toggleLevelGenScript(); }},
        {keys({"Shift+1", "Shift+3"}), prompt(EditorModel::IdPrompt)},
        {keys({"Alt+R"}), prompt(EditorModel::RotatePrompt)},
        {keys({"Ctrl+Alt+R"}), prompt(EditorModel::RotateAboutOriginPrompt)},
        {keys({"R"}), rotate(-RotationStepDegrees, false)},
        {keys({"Shift+R"}), rotate(RotationStepDegrees, false)},
        {keys({"Ctrl+R"}), rotate(-RotationStepDegrees, true)},
        {keys({"Ctrl+Shift+R"}), rotate(RotationStepDegrees, true)},
        {keys({"Ctrl+I"}), [](Ui &ui, const KeyPress &) { ui.insertLevelGenItems(); }},
        {keys({"Up Arrow", "W", "Shift+W"}), hold(&HeldKeys::panUp)},
        {keys({"Ctrl+Up Arrow"}), hold(&HeldKeys::zoomingIn)},
        {keys({"Ctrl+Down Arrow"}), hold(&HeldKeys::zoomingOut)},
        {keys({"Down Arrow"}), hold(&HeldKeys::panDown)},
        {keys({"Ctrl+S"}), [](Ui &ui, const KeyPress &) { ui.saveLevel(true, true); }},
        {keys({"S", "Shift+S"}), hold(&HeldKeys::panDown)},
        {keys({"Left Arrow", "A", "Shift+A"}), hold(&HeldKeys::panLeft)},
        {keys({"Shift+=", "Shift+Keypad +"}), width(1)},
        {keys({"=", "Keypad +"}), width(5)},
        {keys({"Shift+-", "Shift+Keypad -"}), width(-1)},
        {keys({"-", "Keypad -"}), width(-5)},
        {keys({"E"}), hold(&HeldKeys::zoomingIn)},
        {keys({"\\"}), [](Ui &ui, const KeyPress &) { ui.model.splitLine(); }},
        {keys({"J"}), [](Ui &ui, const KeyPress &) { ui.model.joinSelection(); }},
        {keys({"Ctrl+A"}), [](Ui &ui, const KeyPress &) { ui.model.selectAll(); }},
        {keys({"Ctrl+Shift+X"}), prompt(EditorModel::ScalePrompt)},
        {keys({"Ctrl+X"}),
         [](Ui &ui, const KeyPress &)
         {
             // The copy is taken first, while the objects to be cut are still in the level.
             ui.model.copySelection();
             ui.model.deleteSelection(true);
         }},
        {keys({"Ctrl+C"}), [](Ui &ui, const KeyPress &) { ui.model.copySelection(); }},
        {keys({"C"}), hold(&HeldKeys::zoomingOut)},
        {keys({"F3"}),
         [](Ui &ui, const KeyPress &)
         {
             ui.getUIManager()->activate<GameParamUserInterface>();
             playBoop();
         }},
        {keys({"F2"}),
         [](Ui &ui, const KeyPress &)
         {
             ui.getUIManager()->activate<TeamDefUserInterface>();
             playBoop();
         }},
        {keys({"T"}), insert(TypeNumber::Teleporter)},
        {keys({"P"}), insert(TypeNumber::SpeedZone)},
        {keys({"G"}), insert(TypeNumber::ShipSpawn)},
        {keys({"Ctrl+B"}), insert(TypeNumber::SpyBug)},
        {keys({"B"}), insert(TypeNumber::RepairItem)},
        {keys({"Y"}), insert(TypeNumber::Turret)},
        {keys({"M"}), insert(TypeNumber::Mine)},
        {keys({"F"}), insert(TypeNumber::ForceFieldProjector)},
        {keys({"Backspace", "Del", "Keypad ."}),
         [](Ui &ui, const KeyPress &) { ui.model.deleteSelection(false); }},
        {[](const KeyPress &p) { return p.help; },
         [](Ui &ui, const KeyPress &)
         {
             // Reached through the help flag, not a key name. If the user binds Help to a key that
             // a row above matches, that row acts instead.
             ui.getUIManager()->activate<EditorInstructionsUserInterface>();
             playBoop();
         }},
        {anyCode({KEY_ESCAPE}),
         [](Ui &ui, const KeyPress &)
         {
             playBoop();
             ui.getUIManager()->activate<EditorMenuUserInterface>();
         }},
        {keys({"Space"}), [](Ui &ui, const KeyPress &) { ui.model.setSnappingMode(1); }},
        {keys({"Shift+Space"}), [](Ui &ui, const KeyPress &) { ui.model.setSnappingMode(2); }},
        {keys({"Tab"}), [](Ui &ui, const KeyPress &) { ui.previewMode = true; }},
        {keys({"F9"}), [](Ui &ui, const KeyPress &) { ui.plugins->toggleDock(); }},
    };
    return rows;
}

// ---- Mouse buttons ----

void EditorUserInterface::onLeftMouseDown()
{
    // A left press during a right press is dropped, so the two buttons do not start competing
    // actions.
    if (keyHeld(MOUSE_RIGHT)) return;
    const bool spaceHeld = keyHeld(KEY_SPACE);
    // The position must be current before the model starts the press and decides whether it fell
    // on the dock or on the level.
    refreshMousePos();
    model.beginLeftPress();
    if (model.isMouseOverDock())
    {
        // The plugin list, when shown, takes the click in place of the dock's items. Otherwise the
        // move cursor appears only if pressDockItem reports that an item was taken.
        if (plugins->isDockShown())
            plugins->clickDock();
        else if (model.pressDockItem())
            setCursor(Cursor::getMove());
    }
    else
    {
        setCursor(Cursor::getDefault());
        model.pressLevel(InputCodeManager::checkModifier(KEY_SHIFT), spaceHeld);
    }
    // Runs after both the dock and the level branch, once the press has been dealt with.
    model.findHitVertex();
}

void EditorUserInterface::onRightMouseDown()
{
    // With the left button down only a Ctrl drag may add points.
    if (keyHeld(MOUSE_LEFT) && !InputCodeManager::checkModifier(KEY_CTRL)) return;
    // As with the left press, the model works from the stored position, so it is refreshed before
    // the model is called.
    refreshMousePos();
    model.onRightMouseDown(keyHeld(KEY_BACKQUOTE));
}

// Works as a toggle: a press during auto-scrolling stops it, and a press otherwise arms a new
// scroll that starts from the current mouse position.
void EditorUserInterface::onMiddleMouseDown()
{
    autoScrollOrigin = model.getMousePos();
    // Must read autoScrolling before the next line clears it. In the other order the press meant
    // to stop scrolling would arm it again.
    autoScrollArmed = !autoScrolling;
    autoScrolling = false;
}

// Wheel up moves the plugin list by -1 when the mouse is over the shown list, and elsewhere zooms
// by +0.2. Wheel down reverses both signs.
void EditorUserInterface::onMouseWheel(bool up)
{
    refreshMousePos();
    if (plugins->isDockShown() && model.isMouseOverDock()) return plugins->scrollList(up ? -1 : 1);
    model.zoom(up ? WheelZoomStep : -WheelZoomStep);
}

// ---- Commands with guards ----

void EditorUserInterface::undoOrRedo(bool redo)
{
    // A change in progress would be lost under the restored level.
    if (model.getNewWallOrLine() || model.isDragging() || model.getDraggingDockItem()) return;
    if (redo)
        model.redoLastChange();
    else
        model.undoLastChange();
}

void EditorUserInterface::reloadLevel()
{
    model.loadLevel(model.getLevelFolder());
    setSaveMessage("Reloaded " + model.getLevelFileName(), true);
}

// ---- Prompts ----

void EditorUserInterface::openPrompt(S32 kind)
{
    // Without a selection no prompt opens and an earlier one is left untouched.
    VtObject *first = model.getFirstSelected();
    if (!first) return;
    const PromptForm &form = Prompts[kind];
    // The previous prompt goes only once the new one is current.
    std::unique_ptr<SimpleTextEntryMenuUI> previous = std::move(prompt);
    prompt = std::make_unique<SimpleTextEntryMenuUI>(getGame(), form.title, kind);
    SimpleTextEntryMenuUI *screen = prompt.get();
    // The callback holds this screen's own pointer instead of reading the prompt member, so it
    // stays tied to the screen the item belongs to even after the member is replaced.
    auto *item = new SimpleTextEntryMenuItem(form.label, MaxPromptLength,
                                             [screen](UIClientGame *, S32) { screen->doneEditingAndReturn(); });
    item->setFilter(form.filter);
    if (kind == EditorModel::IdPrompt)
    {
        // An id belongs to a single object, so the selection shrinks to the first one, which is
        // also the object handed to the screen below.
        model.unselectAllButFirst();
        // An id of 0 means none is assigned, and the field then starts empty.
        if (first->getUserAssignedId() > 0) item->setValue(itos(first->getUserAssignedId()));
        item->setTextEditedCallback([this](const std::string &text, void *) { checkDuplicateId(text); });
    }
    // The sole item, and therefore index 0, which is where checkDuplicateId looks for it.
    screen->addMenuItem(item);
    screen->setAssociatedObject(first);
    getUIManager()->activateScreen(screen);
}

// Runs when the id text is edited. atoi turns empty text into 0, which counts as no id and is not
// a duplicate. For "12" the item is marked if an unselected object already has id 12; the selected
// object's own id does not count.
void EditorUserInterface::checkDuplicateId(const std::string &text)
{
    auto *item = static_cast<SimpleTextEntryMenuItem *>(prompt->getMenuItem(0));
    const S32 id = std::atoi(text.c_str());
    const bool duplicate = id != 0 && model.isIdUsedByUnselected(id);
    // Error and help are both set on every edit, so correcting the text also clears the mark and
    // the message.
    item->setHasError(duplicate);
    item->setHelp(duplicate ? DuplicateIdMessage : "");
}

} // namespace Vyn
