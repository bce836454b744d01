/*
 * Drives the level editor's screen, passing input events and elapsed time on to the model.
 * Activation loads a level, while coming back from another screen restores the editor's hold on
 * the client game and, after a test, cleans up behind it. Key releases clear held flags, and the
 * idle step turns the flags still set into panning and zooming. Mouse handlers refresh the model's
 * mouse position before they hover, drag or drop. Error screens and lingering text are only queued
 * by their callers; the idle step shows them.
 */
#include "editor/EditorUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SymbolParse.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/FileUtils.h"
#include "core/ScreenInfo.h"
#include "core/StringUtils.h"
#include "editor/EditorAttributeMenuItemBuilder.h"
#include "editor/EditorPlugins.h"
#include "editor/SimpleTextEntryMenuUI.h"
#include "game/gametypes/GameType.h"
#include "game/objects/VtObject.h"
#include "media/Cursor.h"
#include "media/VideoSystem.h"
#include "scripting/Console.h"
#include "server/Hosting.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <cstdio>

#include <SDL.h>

namespace Vyn
{

namespace
{
constexpr S32 LingeringMessageSize = 12;
const Color WarnMessageColor(1, 0.5f, 0.5f);

void setCursor(SDL_Cursor *cursor)
{
    if (cursor) SDL_SetCursor(cursor);
}

bool keyHeld(InputCode code)
{
    return InputCodeManager::getState(code);
}
} // namespace

void registerEditorScreen(UIManager &manager)
{
    manager.setScreenFactory(screenKeyOf<EditorUserInterface>(),
                             [](UIClientGame *game) -> UserInterface * { return new EditorUserInterface(game); });
}

// model is declared before plugins, so it already exists when the plugins receive this screen,
// whose constructor body has not run yet.
EditorUserInterface::EditorUserInterface(UIClientGame *game)
    : UserInterface(game),
      model(*toClientGame(game), game->getSettings()->getIniSettings().settings.getVal<U32>("EditorGridSize")),
      plugins(std::make_unique<EditorPlugins>(*this))
{
    saveMessageTimer.clear();
    getUIManager()->setRobotLineReceiver([this](const std::string &line) { model.addRobotLine(line); });
}

EditorUserInterface::~EditorUserInterface()
{
    // The receiver set in the constructor captured this; left in place, a later robot line would
    // reach a destroyed model.
    getUIManager()->setRobotLineReceiver(nullptr);
}

ClientGame *EditorUserInterface::clientGame() const
{
    return toClientGame(getGame());
}

Point EditorUserInterface::canvasMousePos()
{
    return VideoSystem::getScreenInfo().getMousePos();
}

void EditorUserInterface::refreshMousePos()
{
    model.setMousePos(canvasMousePos());
}

void EditorUserInterface::syncCanvasSize()
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    model.setCanvasSize(screen.getGameCanvasWidth(), screen.getGameCanvasHeight());
}

// ---- Activation ----

void EditorUserInterface::resetState()
{
    // A key released while another screen has the input may never reach onKeyUp here, and its flag
    // would keep the view panning or zooming.
    heldKeys = HeldKeys();
    // Scripts run here (generators, plugins) make objects for this game and
    // may name its teams; a test game hosted meanwhile took that role.
    clientGame()->setAddTarget();
    model.clearHoverDockItem();
    clientGame()->setActiveTeamManager(&model.getTeamManager());
    Cursor::showCursor();
}

void EditorUserInterface::onActivate()
{
    UIManager *manager = getUIManager();
    const std::string &levelFolder = GameSettings::getFolderManager()->getLevelDir();
    if (levelFolder.empty())
    {
        // The editor steps back before the box opens; in the other order the step back would act
        // on the box.
        manager->returnToPreviousScreen();
        ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
        box->clearMessage();
        box->setTitle(NoLevelFolderTitle);
        box->setMessage(NoLevelFolderMessage);
        manager->activateErrorMessageScreen(true);
        return;
    }
    if (model.getLevelFileName() == EditorModel::UnnamedFile)
    {
        manager->activate<LevelNameEntryUserInterface>(false);
        return;
    }

    model.clearLevelProblems();
    saveMessageTimer.clear();
    resetState();
    syncCanvasSize();
    // The dock's team-able items take the current team as they are made.
    model.setCurrentTeam(0);
    // When loadLevel returns false the player's name becomes the level's credits, provided the
    // game type is a full GameType; otherwise the cast gives null and nothing is set.
    if (!model.loadLevel(levelFolder))
        if (auto *gameType = dynamic_cast<GameType *>(clientGame()->getGameType<GameTypeFace>()))
            gameType->setLevelCredits(clientGame()->getPlayerName().c_str());
    model.setSnappingMode(0);
    model.clearDraggingDockItem();
    previewMode = false;
    autoScrolling = autoScrollArmed = false;
    VideoSystem::applyDisplayMode(getSettings(), true, usesEditorScreenMode());
    // Synced a second time because the display mode may have changed the canvas size, and
    // centerView needs the final one.
    syncCanvasSize();
    model.centerView();
    plugins->findPlugins(*GameSettings::getFolderManager());
}

void EditorUserInterface::onReactivate()
{
    resetState();
    if (testing)
    {
        // testing is set only by a testLevel whose save worked, so the game type and the temporary
        // file are both there to deal with. The result of remove is ignored.
        testing = false;
        saveMessageTimer.clear();
        clientGame()->setGameType(gameTypeBeforeTest);
        std::remove(joinPath(model.getLevelFolder(), TestLevelFile).c_str());
    }
    syncCanvasSize();
    // Teams may have gone meanwhile: with 2 left, current team 2 falls back to 0. A negative
    // current team passes unchanged.
    if (model.getCurrentTeam() >= clientGame()->getTeamCount()) model.setCurrentTeam(0);
    UserInterface *previous = getUIManager()->getLastScreen();
    // The mode is applied only when the screen just left used the other one, which spares a
    // needless switch.
    if (previous && previous->usesEditorScreenMode() != usesEditorScreenMode())
        VideoSystem::applyDisplayMode(getSettings(), true, usesEditorScreenMode());
}

void EditorUserInterface::onDisplayModeChange()
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 width = screen.getGameCanvasWidth(), height = screen.getGameCanvasHeight();
    if (width == lastCanvasWidth && height == lastCanvasHeight) return;
    const Point offset = model.getViewOffset();
    // The offset keeps its distance from the canvas centre. Going from 800 to 1000 wide with
    // offset 300 gives 500 + (300 - 400) = 400.
    model.setView(model.getCurrentScale(), Point(width / 2 + (offset.x - lastCanvasWidth / 2),
                                                 height / 2 + (offset.y - lastCanvasHeight / 2)));
    model.setCanvasSize(width, height);
    if (clientGame()->getGameType<GameTypeFace>()) model.populateDock();
    lastCanvasWidth = width;
    lastCanvasHeight = height;
}

// ---- Idle step ----

void EditorUserInterface::idle(U32 timeDelta)
{
    UserInterface::idle(timeDelta);
    // Scaling by elapsed time keeps the speed independent of the frame rate: 16 ms moves 8 canvas
    // units, or 16 with Shift.
    const F32 step = timeDelta * (keyHeld(KEY_SHIFT) ? FastPanPerMs : SlowPanPerMs);
    Point pan(0, 0);
    // Opposite keys held together cancel out. Panning left raises the offset, which slides the
    // level right and uncovers what lies to its left.
    if (heldKeys.panLeft != heldKeys.panRight) pan.x = heldKeys.panLeft ? step : -step;
    if (heldKeys.panUp != heldKeys.panDown) pan.y = heldKeys.panUp ? step : -step;
    // Speed grows with the mouse's distance from the origin: 64 units away, a 16 ms step without
    // Shift moves 64 * 8 / 128 = 4 units.
    if (autoScrolling) pan += (autoScrollOrigin - model.getMousePos()) * (step / AutoScrollDivisor);
    if (pan != Point(0, 0)) model.setView(model.getCurrentScale(), model.getViewOffset() + pan);
    // The level slides under a mouse that may be standing still, so hover or drag has to be
    // brought up to date without a mouse event.
    if (autoScrolling) onMouseMoved();

    if (heldKeys.zoomingIn != heldKeys.zoomingOut)
        model.zoom((heldKeys.zoomingIn ? 1.0f : -1.0f) * timeDelta * ZoomPerMs);

    saveMessageTimer.update(timeDelta);
    warnMessageTimer.update(timeDelta);
    showPendingErrorScreen();
    // Of two texts queued before one idle step only the later is shown. An empty text means
    // nothing is queued and leaves the present message alone.
    if (!pendingLingeringMessage.empty())
    {
        UI::SymbolList symbols;
        UI::symbolParse(&getSettings()->getInputCodeManager(), pendingLingeringMessage, symbols, HelpContext,
                        LingeringMessageSize, &Colors::red);
        lingeringMessage.setSymbols(symbols);
        pendingLingeringMessage.clear();
    }
}

void EditorUserInterface::showPendingErrorScreen()
{
    if (pendingErrorScreens.empty()) return;
    // A copy, because the erase destroys the front entry before its texts are used.
    const std::array<std::string, 3> entry = pendingErrorScreens.front();
    pendingErrorScreens.erase(pendingErrorScreens.begin());
    getUIManager()->showErrorMessageScreen(entry[0], entry[1], entry[2]);
}

// ---- Messages ----

void EditorUserInterface::setSaveMessage(const std::string &text, bool success)
{
    saveMessage = text;
    saveMessageTimer.reset(SaveMessageMs);
    saveMessageColor = success ? Colors::green : Colors::red;
}

// ---- Saving ----

bool EditorUserInterface::doSaveLevel(const std::string &fileName, bool showFailure)
{
    // Only a SaveException becomes a false result; any other exception goes on to the caller.
    try
    {
        model.writeLevelFile(fileName);
        return true;
    }
    catch (const SaveException &error)
    {
        if (showFailure) setSaveMessage(std::string("Error Saving: ") + error.what(), false);
        return false;
    }
}

bool EditorUserInterface::saveLevel(bool showFailure, bool showSuccess)
{
    if (!doSaveLevel(model.getLevelFileName(), showFailure)) return false;
    model.markSaved();
    if (showSuccess) setSaveMessage("Saved " + model.getLevelFileName(), true);
    return true;
}

void EditorUserInterface::testLevel()
{
    Cursor::hideCursor();
    // Kept before hosting starts, so that onReactivate can give the client game its editor game
    // type back.
    gameTypeBeforeTest = clientGame()->getGameType<GameTypeFace>();
    if (!doSaveLevel(TestLevelFile, true))
    {
        getUIManager()->returnToPreviousScreen();
        return;
    }
    // Set only after the file is written, since onReactivate takes it as the sign to restore the
    // game type and delete that file.
    testing = true;
    auto levelSource =
        std::make_shared<FolderLevelSource>(std::vector<std::string>{TestLevelFile}, model.getLevelFolder());
    gServerGame = initHosting(clientGame()->getSettingsPtr(), levelSource, true, false);
}

void EditorUserInterface::setWarnMessage(const std::string &line1, const std::string &line2)
{
    warnMessageLine1 = line1;
    warnMessageLine2 = line2;
    warnMessageTimer.reset(WarnMessageMs);
    warnMessageColor = WarnMessageColor;
}

void EditorUserInterface::setCurrentTeam(S32 team)
{
    const EditorModel::TeamChange result = model.setTeamOfSelection(team);
    // Blank lines replace an older warning, such as the one about too few teams. Any result other
    // than these two leaves the warning as it is.
    if (result == EditorModel::TeamChange::Changed) setWarnMessage("", "");
    if (result != EditorModel::TeamChange::BeyondTeams) return;
    const S32 count = clientGame()->getTeamCount();
    setWarnMessage(count == 1 ? std::string("Only 1 team has been configured.")
                              : "Only " + itos(count) + " teams have been configured.",
                   "Hit [F2] to configure teams.");
}

void EditorUserInterface::queueErrorScreen(const std::string &title, const std::string &instructions,
                                           const std::string &message)
{
    pendingErrorScreens.push_back({title, instructions, message});
}

// ---- Teams ----

std::vector<EditorUserInterface::TeamRecord> EditorUserInterface::currentTeams() const
{
    std::vector<TeamRecord> teams;
    for (S32 i = 0; i < clientGame()->getTeamCount(); i++)
        teams.push_back({clientGame()->getTeamColor(i), clientGame()->getTeamName(i).getString()});
    return teams;
}

void EditorUserInterface::recordTeamsBeforeEdit()
{
    teamsBeforeTeamEdit = currentTeams();
}

void EditorUserInterface::onTeamsChanged()
{
    // Records compare color and name in team order, so adding, removing, renaming, recoloring or
    // swapping differing teams counts as a change. Without one, the level is not marked for
    // saving.
    if (currentTeams() == teamsBeforeTeamEdit) return;
    model.repairTeams(*model.getLevelDatabase()->getObjectList());
    Vector<DatabaseObject *> dock;
    // Dock items are repaired in a second pass over a list of their own; it borrows plain pointers
    // while the model's shared pointers keep the ownership.
    for (const std::shared_ptr<VtObject> &item : model.getDockItems())
        dock.push_back(item.get());
    model.repairTeams(dock);
    // Must follow both repairs, because validation reads the teams the level's objects now have.
    model.validateLevel();
    model.setNeedsSave(true);
    model.autoSave();
    model.forgetSavedState();
}

// ---- Mouse and key releases ----

void EditorUserInterface::onMouseMoved()
{
    UserInterface::onMouseMoved();
    // While the flag is set, further moves stop here once the base class has seen them.
    if (mouseMoveHandled) return;
    mouseMoveHandled = true;
    refreshMousePos();
    if (keyHeld(MOUSE_LEFT) || keyHeld(MOUSE_RIGHT) || keyHeld(MOUSE_MIDDLE)) return onMouseDragged();
    // While a new wall or line is being drawn, hovering is not updated.
    if (model.getNewWallOrLine()) return;
    model.updateHover();
    Cursor::showCursor();
}

void EditorUserInterface::onMouseDragged()
{
    refreshMousePos();
    if (keyHeld(MOUSE_MIDDLE))
    {
        // Without real movement autoScrollArmed must stay set, or a plain middle click could not
        // start auto-scrolling on release.
        if (model.getMousePos() == autoScrollOrigin) return;
        model.setView(model.getCurrentScale(), model.getViewOffset() + model.getMousePos() - autoScrollOrigin);
        // The origin follows the mouse so that each call adds only the newest movement: from 100
        // to 110 shifts the view by 10, and the next call measures from 110.
        autoScrollOrigin = model.getMousePos();
        autoScrollArmed = false;
        return;
    }
    model.setCtrlHeld(keyHeld(KEY_CTRL));
    model.onMouseDragged(keyHeld(MOUSE_RIGHT));
    if (model.isDragging()) setCursor(Cursor::getMove());
}

void EditorUserInterface::onTextInput(char ch)
{
    gConsole.onChar(ch);
}

void EditorUserInterface::closeLevel()
{
    model.clearLevel();
    clientGame()->clearAddTarget();
}

void EditorUserInterface::showConsole()
{
    if (gConsole.isReady()) gConsole.show();
}

void EditorUserInterface::runLevelGenScript()
{
    if (model.runLevelGenScript()) return;
    UIManager *manager = getUIManager();
    manager->showErrorMessageScreen(ScriptErrorTitle, ScriptErrorInstructions, ScriptErrorMessage);
    // ScriptErrorMessage tells the user to press this key; the callback makes it work while the
    // box is open. showConsole does nothing if the console is not ready.
    manager->getErrorMessageUserInterface()->addKeyCallback(KEY_SLASH, [this](UIClientGame *) { showConsole(); });
}

void EditorUserInterface::onKeyUp(InputCode code)
{
    switch (code)
    {
    case KEY_A:
    case KEY_LEFT:
        // A and Left share this flag, and releasing either clears it.
        heldKeys.panLeft = false;
        break;
    case KEY_D:
    case KEY_RIGHT:
        heldKeys.panRight = false;
        break;
    case KEY_W:
        heldKeys.panUp = false;
        break;
    case KEY_S:
        heldKeys.panDown = false;
        break;
    case KEY_E:
        heldKeys.zoomingIn = false;
        break;
    case KEY_C:
        heldKeys.zoomingOut = false;
        break;
    case KEY_UP:
        // Both flags are cleared, so the release ends a zoom as well as a pan.
        heldKeys.zoomingIn = heldKeys.panUp = false;
        break;
    case KEY_DOWN:
        heldKeys.zoomingOut = heldKeys.panDown = false;
        break;
    case KEY_TAB:
        previewMode = false;
        break;
    case KEY_SPACE:
        model.setSnappingMode(0);
        break;
    case KEY_SHIFT:
        // Releasing Shift first steps mode 2 down to 1 while Space stays held; releasing Space
        // first goes straight to 0.
        if (keyHeld(KEY_SPACE) && model.getSnappingMode() == 2) model.setSnappingMode(1);
        break;
    case MOUSE_LEFT:
    case MOUSE_RIGHT:
        // onMouseMoved may have skipped the latest moves, so the position is read again to end the
        // selection or drag where the button came up.
        refreshMousePos();
        if (model.isDragSelecting())
            model.endDragSelect();
        else if (model.isDragging() || model.isEdgeVertexPending())
        {
            model.onFinishedDragging();
            setCursor(Cursor::getDefault());
        }
        break;
    case MOUSE_MIDDLE:
        // A press that never moved is still armed and starts scrolling; onMouseDragged disarms a
        // drag, so its release leaves scrolling off.
        autoScrolling = autoScrollArmed;
        break;
    default:
        break;
    }
}

} // namespace Vyn
