/*
 * Builds the editor's menu and carries out the larger commands started from it: testing, quitting
 * and uploading the level. The menu is rebuilt on activation from the login, level and quit-lock
 * state, and its callbacks find the editor through the UI manager. Tests and quits that need an
 * answer go through the shared message box, whose key callbacks continue the command. An upload
 * reports to the editor through an adapter and ends in finishedUploading, which gives the menu its
 * quit item back.
 */
#include "editor/EditorMenuUserInterface.h"

#include "client/ClientGame.h"
#include "client/HttpRequest.h"
#include "client/LevelDatabaseJobs.h"
#include "client/MainMenuUserInterface.h"
#include "client/MenuSupport.h"
#include "client/OptionsMenuUserInterface.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "config/BindingSet.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/StringUtils.h"
#include "editor/EditorInstructionsUserInterface.h"
#include "editor/EditorUserInterface.h"
#include "editor/GameParamUserInterface.h"
#include "editor/TeamDefUserInterface.h"
#include "game/ClientInfo.h"
#include "game/gametypes/GameType.h"
#include "media/Cursor.h"
#include "media/ScreenShooter.h"
#include "server/LevelSource.h"

#include <GL/gl.h>

namespace Vyn
{

namespace
{

inline constexpr const char *LevelProblemsTitle = "LEVEL HAS PROBLEMS";
inline constexpr const char *LevelProblemsInstructions = "Press [[Y]] to start,  [[Esc]] to cancel";
inline constexpr const char *NoGameTypeLines =
    "ERROR: GameType is invalid.\n(Fix in Level Parameters screen [[GameParameterEditor]])";
inline constexpr const char *SaveEditsTitle = "SAVE YOUR EDITS?";
inline constexpr const char *SaveEditsMessage = "You have not saved your changes to this level.\n\nDo you want to?";
inline constexpr const char *SaveEditsInstructions = "Press [[Y]] to save,  [[N]] to quit,  [[Esc]] to cancel";
inline constexpr const char *UploadErrorTitle = "Error Uploading Level";
inline constexpr const char *UploadErrorInstructions = "Press [[Esc]] to return to the editor";
const Color NotLoggedInColor(0.4f);

// Looks the editor up at the time of the call, so the menu callbacks need to capture nothing.
EditorUserInterface *editorOf(UIClientGame *game)
{
    return game->getUIManager()->getScreen<EditorUserInterface>();
}

// The message box of a dialog over the editor menu, without the menu beneath.
ErrorMessageUserInterface *prepareDialog(UIManager *manager, const char *title, const std::string &message,
                                         const char *instructions)
{
    // The manager's one box serves several dialogs, so the earlier message is cleared first.
    // Callers add their key callbacks after this returns and then activate the box.
    ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
    box->clearMessage();
    box->setTitle(title);
    box->setRenderUnderlyingScreen(false);
    box->setMessage(message);
    box->setInstr(instructions);
    return box;
}

void returnToEditor(UIClientGame *game, S32)
{
    game->getUIManager()->returnToPreviousScreen();
}

// The menu closes whether or not the save succeeded; saveLevel is asked to show both outcomes
// itself.
void saveFromMenu(UIClientGame *game, S32)
{
    editorOf(game)->saveLevel(true, true);
    game->getUIManager()->returnToPreviousScreen();
}

// The upload job's calls on the editor.
class EditorUploadTarget : public LevelUploadEditor
{
  public:
    explicit EditorUploadTarget(EditorUserInterface &editor) : mEditor(editor) {}

    std::string getLevelText() const override { return mEditor.getLevelText(); }
    void setQuitLocked(const std::string &message) override { mEditor.setQuitLocked(message); }
    void queueLingeringMessage(const std::string &text) override { mEditor.queueLingeringMessage(text); }
    void clearLingeringMessage() override { mEditor.clearLingeringMessage(); }
    bool saveLevel(bool showFailure, bool showSuccess) override
    {
        return mEditor.saveLevel(showFailure, showSuccess);
    }
    void showUploadErrorMessage(S32 status, const std::string &body) override
    {
        mEditor.showUploadErrorMessage(status, body);
    }
    void setSaveMessage(const std::string &text, bool success) override { mEditor.setSaveMessage(text, success); }
    void clearSaveMessage() override { mEditor.clearSaveMessage(); }
    void finishedUploading() override { mEditor.finishedUploading(); }

  private:
    // Not owned: the editor must outlive this adapter and the upload that uses it.
    EditorUserInterface &mEditor;
};

} // namespace

// ---- The menu ----

EditorMenuUserInterface::EditorMenuUserInterface(UIClientGame *game) : MenuUserInterface(game, EditorMenuTitle) {}

EditorMenuUserInterface::~EditorMenuUserInterface() = default;

EditorUserInterface *EditorMenuUserInterface::editor() const
{
    return editorOf(getGame());
}

// Rebuilds the items on activation, so that a login, a new database id or a changed quit lock
// shows the next time the menu opens.
void EditorMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    setupMenus();
}

void EditorMenuUserInterface::onEscape()
{
    Cursor::hideCursor();
    getUIManager()->returnToPreviousScreen();
}

void EditorMenuUserInterface::setupMenus()
{
    ClientGame *game = toClientGame(getGame());
    GameSettings *settings = getSettings();
    // Without this, each activation would append a second set of items.
    clearMenuItems();
    addMenuItem(new MenuItem("RETURN TO EDITOR", returnToEditor, "", KEY_R));
    addMenuItem(makeDisplayModeItem(settings->getIniSettings().settings.getVal<DisplayMode>("WindowMode")));
    addMenuItem(new MenuItem(
        "TEST LEVEL", [](UIClientGame *client, S32) { editorOf(client)->testLevelWithChecks(); }, "", KEY_T));
    addMenuItem(new MenuItem("SAVE LEVEL", saveFromMenu, "", KEY_S));
    // The second key is the user's Help binding, so the key that opens this screen from the editor
    // works here too.
    addMenuItem(new MenuItem("EDITOR SECRETS", openScreen<EditorInstructionsUserInterface>, "", KEY_E,
                             getInputCode(settings, BINDING_HELP)));
    addMenuItem(new MenuItem("LEVEL PARAMETERS", openScreen<GameParamUserInterface>, "", KEY_L, KEY_F3));
    addMenuItem(new MenuItem("MANAGE TEAMS", openScreen<TeamDefUserInterface>, "", KEY_M, KEY_F2));

    const ClientInfo *player = game->getLocalClientInfo();
    // Uploading needs a logged-in player; others see a plain message in the item's place. A valid
    // database id means the level is already there, which turns the label from upload to update.
    if (player && player->isAuthenticated())
        addMenuItem(new MenuItem(
            isValidLevelDatabaseId(game->getLevelDatabaseId()) ? "UPDATE LEVEL IN DB" : "UPLOAD LEVEL TO DB",
            [this](UIClientGame *, S32) { startUpload(); },
            "Levels posted at " + HttpRequest::getLevelDatabaseBaseUrl(), KEY_U));
    else
        addMenuItem(new MessageMenuItem(NotLoggedInUploadText, NotLoggedInColor));

    // Always the last item, so that unlockQuit can replace it.
    if (editor()->isQuitLocked())
        addMenuItem(new MessageMenuItem(editor()->getQuitLockedMessage(), Colors::red));
    else
        addQuitItem();
}

// Shared by setupMenus and unlockQuit, so that the restored item is identical to the ordinary one.
void EditorMenuUserInterface::addQuitItem()
{
    addMenuItem(new MenuItem(
        "QUIT", [](UIClientGame *client, S32) { editorOf(client)->quitWithSaveCheck(); }, "", KEY_Q));
}

// Swaps the last item for QUIT. If the menu was rebuilt after the lock ended, this replaces one
// QUIT with another and changes nothing visible.
void EditorMenuUserInterface::unlockQuit()
{
    // The menu has not been built yet, so there is nothing to replace; setupMenus will choose the
    // right item when it opens.
    if (mMenuItems.empty()) return;
    mMenuItems.pop_back();
    addQuitItem();
}

void EditorMenuUserInterface::startUpload()
{
    EditorUserInterface *target = editor();
    // Closes the menu first, so that the editor is the current screen when messages about the
    // upload appear.
    getUIManager()->returnToPreviousScreen();
    target->takeUploadScreenshot();
    ClientGame *game = toClientGame(getGame());
    const GameType *gameType = game->getGameType<GameType>();
    // A level without a game type or a name is not sent; the editor shows a message instead.
    if (!gameType || gameType->getLevelName().isNull())
    {
        target->setSaveMessage(UnnamedUploadText, false);
        return;
    }
    // Made on the first upload and reused. It is a member because the upload job needs it beyond
    // this call.
    if (!mUploadTarget) mUploadTarget = std::make_unique<EditorUploadTarget>(*target);
    startLevelUpload(*game, *mUploadTarget);
}

// ---- The editor's side ----

void EditorUserInterface::testLevelWithChecks()
{
    const bool hasGameType = clientGame()->getGameType<GameTypeFace>() != nullptr;
    model.validateLevel();
    // References into the model's own lists, filled by the validateLevel call above, so they must
    // be read after it.
    const std::vector<std::string> &errors = model.getLevelErrors(), &warnings = model.getLevelWarnings();
    if (errors.empty() && warnings.empty() && hasGameType) return testLevel();

    // Lists errors, then warnings, one to a line, with the game type text last. A missing game
    // type alone is enough to bring up the dialog.
    std::string message;
    for (const std::string &line : errors)
        message += line + "\n";
    for (const std::string &line : warnings)
        message += line + "\n";
    if (!hasGameType) message += NoGameTypeLines;

    UIManager *manager = getUIManager();
    ErrorMessageUserInterface *box =
        prepareDialog(manager, LevelProblemsTitle, message, LevelProblemsInstructions);
    // The problems are a warning, not a bar: Y starts the test in spite of them.
    box->addKeyCallback(KEY_Y, [this](UIClientGame *) { testLevel(); });
    manager->activateErrorMessageScreen(true);
}

void EditorUserInterface::quitWithSaveCheck()
{
    // With nothing unsaved there is no question to ask.
    if (!model.getNeedsSave()) return quitEditor();
    UIManager *manager = getUIManager();
    ErrorMessageUserInterface *box = prepareDialog(manager, SaveEditsTitle, SaveEditsMessage, SaveEditsInstructions);
    // Quits only after a successful save. If saving fails, the user is taken back to the editor
    // with the edits still open, because quitEditor would close the level.
    box->addKeyCallback(KEY_Y, [this](UIClientGame *) {
        if (saveLevel(true, true))
            quitEditor();
        else
            getUIManager()->returnToScreen(this);
    });
    box->addKeyCallback(KEY_N, [this](UIClientGame *) { quitEditor(); });
    manager->activateErrorMessageScreen(true);
}

// Closes the level before leaving, then goes straight back to the main menu rather than to the
// screen beneath.
void EditorUserInterface::quitEditor()
{
    closeLevel();
    UIManager *manager = getUIManager();
    manager->returnToScreen(manager->getScreen<MainMenuUserInterface>());
}

void EditorUserInterface::takeUploadScreenshot()
{
    // Both flags are read while drawing, so they must be set before render and stay set until the
    // picture is saved.
    previewMode = hideUi = true;
    glClear(GL_COLOR_BUFFER_BIT);
    model.centerView();
    // Draws a frame at once instead of waiting for the next one, since the screenshot is taken
    // from what has just been drawn.
    render();
    saveScreenshotPng(nullptr, getSettings(), LevelDatabaseUploadThread::UploadScreenshotFilename);
    previewMode = hideUi = false;
}

void EditorUserInterface::showUploadErrorMessage(S32 status, const std::string &body)
{
    std::string message = "Error uploading level.\n\nServer responded with error code " + itos(status) + ".";
    // The server's reply is added in quotes, and left out when empty so that no bare pair of
    // quotes appears.
    if (!body.empty()) message += "\n\n\"" + body + "\"";
    queueErrorScreen(UploadErrorTitle, UploadErrorInstructions, message);
}

void EditorUserInterface::finishedUploading()
{
    // The flag decides the last item the next time the menu is built; unlockQuit corrects a menu
    // that is already built and may be on screen.
    quitLocked = false;
    getUIManager()->getScreen<EditorMenuUserInterface>()->unlockQuit();
}

} // namespace Vyn
