// The level editor's screen: made by the screen manager on first use (the
// factory registerEditorScreen installs) and kept until the program ends.
// It owns the editor's model over the client game, loads the level named
// by the level-name screen at each activation, pans, zooms and
// auto-scrolls the view in its idle step, turns mouse moves, drags and
// releases into the model's hover and drag operations, keeps the message
// box, the warning and the lingering message, and draws the whole editor.
// The key table (EditorKeys.cpp) turns key and button presses into the
// model's commands, the held-key flags and the prompts.
//
// Main thread only; drawing needs the video system's context and the fonts.
#pragma once

#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UserInterface.h"
#include "core/Timer.h"
#include "editor/EditorModel.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class ClientGame;
class EditorAttributeMenuItemBuilder;
class EditorAttributeMenuUI;
class EditorPlugins;
class GameTypeFace;
class SimpleTextEntryMenuUI;
class UIManager;

inline constexpr const char *TestLevelFile = "editor.tmp";
inline constexpr const char *DuplicateIdMessage = "ERROR: Duplicate ID detected!";
inline constexpr const char *ScriptErrorTitle = "SCRIPT ERROR";
inline constexpr const char *ScriptErrorInstructions = "Press [[Esc]] to return to the editor";
inline constexpr const char *ScriptErrorMessage =
    "The levelgen script you ran encountered an error.\n\nSee the console (press [[/]]) or the logfile for details.";
inline constexpr const char *NoLevelFolderTitle = "HOUSTON, WE HAVE A PROBLEM";
inline constexpr const char *NoLevelFolderMessage =
    "No valid level folder was found, so I cannot start the level editor.\n\nCheck the LevelDir parameter in "
    "your INI file, or your command-line parameters to make sureyou have correctly specified a valid folder.";

// Lets the screen manager make the editor's screen for its client game.
void registerEditorScreen(UIManager &manager);

class EditorUserInterface : public UserInterface, public EditorLevelNameTarget
{
  public:
    static constexpr U32 SaveMessageMs = 5000;
    static constexpr U32 WarnMessageMs = 4000;
    static constexpr U32 MessageFadeMs = 1000; // the last second of a message fades out
    static constexpr F32 SlowPanPerMs = 0.5f;  // canvas units
    static constexpr F32 FastPanPerMs = 1.0f;  // with Shift held
    static constexpr F32 AutoScrollDivisor = 128;
    static constexpr F32 ZoomPerMs = 0.002f;

    // Keys held down; the key table sets them, releases clear them.
    struct HeldKeys
    {
        bool panUp = false, panDown = false, panLeft = false, panRight = false;
        bool zoomingIn = false, zoomingOut = false;
    };

    explicit EditorUserInterface(UIClientGame *game);
    ~EditorUserInterface() override;

    // ---- The screen ----

    void render() override;
    void idle(U32 timeDelta) override;
    // No level folder: the problem screen over the previous screen. No file
    // name: the level-name screen. Else the level is loaded and centred.
    void onActivate() override;
    void onReactivate() override;
    // Keeps the level point at the canvas centre there; the dock follows
    // the new width.
    void onDisplayModeChange() override;
    bool usesEditorScreenMode() const override { return true; }
    void renderMasterStatus() override {}
    // Base keys, then the console, then the key table; false when no row
    // and no plugin took the key, and always while the console is shown.
    bool onKeyDown(InputCode code) override;
    void onKeyUp(InputCode code) override;
    void onTextInput(char ch) override; // to the console
    void onMouseMoved() override;
    void onMouseDragged() override;

    // ---- For the editor's other screens ----

    EditorModel &getModel() { return model; }
    std::string getLevelFileName() const { return model.getLevelFileName(); }
    void setLevelFileName(const std::string &name) override { model.setLevelFileName(name); }
    void setSaveMessage(const std::string &text, bool success);
    std::string getLevelText() const { return model.getLevelText(); }
    // Writes the level to the named file of the level folder; a failure
    // shows "Error Saving: " and why when showFailure is set.
    bool doSaveLevel(const std::string &fileName, bool showFailure);
    // Saves under the level's file name and marks it saved; false, with
    // nothing changed, when the write failed.
    bool saveLevel(bool showFailure, bool showSuccess);
    // Saves the level as "editor.tmp" and hosts it alone in test mode; a
    // failed save returns to the editor. Coming back ends the test.
    void testLevel();
    bool isTesting() const { return testing; }
    void clearSaveMessage() { saveMessageTimer.clear(); }
    void setWarnMessage(const std::string &line1, const std::string &line2);
    // The number keys: the team of the selection and of the dock items; a
    // team beyond the configured ones only warns.
    void setCurrentTeam(S32 team);
    void queueLingeringMessage(const std::string &text) { pendingLingeringMessage = text; }
    void clearLingeringMessage() { lingeringMessage.clear(); }
    // Error screens shown one per idle step: title, instructions, message.
    void queueErrorScreen(const std::string &title, const std::string &instructions, const std::string &message);
    // Quitting is refused while an upload runs.
    void setQuitLocked(const std::string &message)
    {
        quitLocked = true;
        quitLockedMessage = message;
    }
    bool isQuitLocked() const { return quitLocked; }
    const std::string &getQuitLockedMessage() const { return quitLockedMessage; }
    // Clears the level; the game stops making new objects for the editor.
    void closeLevel();
    // The level's generator into its translucent preview; a failing
    // script opens the script-error screen over the editor.
    void runLevelGenScript();
    void showConsole();
    // The team screen takes this copy when it opens; onTeamsChanged
    // compares with it on return.
    void recordTeamsBeforeEdit();
    // Teams differ from the copy: objects and dock get teams they can
    // have, the level is revalidated and no stored state matches its file.
    void onTeamsChanged();

    // ---- Scripts (EditorPlugins.cpp) ----

    // Ctrl+K: the generator's output when there is none, else it goes.
    void toggleLevelGenScript();
    // Ctrl+I: the generator's output into the level as one change.
    void insertLevelGenItems();
    EditorPlugins &getPlugins() { return *plugins; }
    void setHoverText(const std::string &text) { hoverText = text; }

    // ---- The editor menu's dialogs and the upload (EditorMenuUserInterface.cpp) ----

    // Tests at once when the level has a game type and no problems, else
    // lists them in "LEVEL HAS PROBLEMS", where Y tests anyway.
    void testLevelWithChecks();
    // Asks "SAVE YOUR EDITS?" first when the level has changed.
    void quitWithSaveCheck();
    // Closes the level and goes back down to the main menu.
    void quitEditor();
    // The whole level alone, centred, as the upload's screenshot file.
    void takeUploadScreenshot();
    void showUploadErrorMessage(S32 status, const std::string &body);
    // The quit lock goes and the editor menu gets its QUIT item back.
    void finishedUploading();

    // ---- Attribute menus (EditorAttributeMenus.cpp) ----

    // Enter: the menu of the first selected object, over the editor at the
    // object; selected objects of other types are unselected first.
    void openAttributeMenu();
    // The menu was saved into object: it and the other selected objects of
    // its type hear of the change, and get the menu's values.
    void applyAttributesToSimilar(EditorAttributeMenuUI *menu, VtObject *object);
    EditorAttributeMenuItemBuilder &getAttributeMenuBuilder();

    const HeldKeys &getHeldKeys() const { return heldKeys; }
    bool isPreviewMode() const { return previewMode; }
    // The prompt opened last (kept until the next one), or null.
    SimpleTextEntryMenuUI *getPrompt() const { return prompt.get(); }
    bool isAutoScrolling() const { return autoScrolling; }
    const std::string &getSaveMessage() const { return saveMessage; }
    bool isSaveMessageShown() const { return saveMessageTimer.getCurrent() > 0; }
    const UI::SymbolString &getLingeringMessage() const { return lingeringMessage; }
    const std::string &getHoverText() const { return hoverText; }

  private:
    struct TeamRecord
    {
        Color color;
        std::string name;
        bool operator==(const TeamRecord &other) const = default;
    };

    ClientGame *clientGame() const;
    void resetState();
    void syncCanvasSize();
    void refreshMousePos();
    void showPendingErrorScreen();
    std::vector<TeamRecord> currentTeams() const;
    // Canvas mouse position as the input events left it.
    static Point canvasMousePos();

    // Key presses (EditorKeys.cpp).
    struct KeyPress;
    struct KeyRow;
    static const std::vector<KeyRow> &keyTable();
    bool runKeyTable(const KeyPress &press);
    void onLeftMouseDown();
    void onRightMouseDown();
    // A middle click without a drag toggles auto-scrolling on its release.
    void onMiddleMouseDown();
    void onMouseWheel(bool up);
    void undoOrRedo(bool redo);
    void reloadLevel();
    // Kind is one of EditorModel's prompt kinds; nothing without a selection.
    void openPrompt(S32 kind);
    void checkDuplicateId(const std::string &text);

    // Drawing (EditorRender.cpp).
    void renderBackground();
    void renderLevel();
    void renderRangeDisplay();
    void renderWalls(GridDatabase *database, const Point &offset, bool selectedPass, bool translucent);
    void renderObjects(GridDatabase *database, S32 kind, bool translucent);
    void renderNewWallOrLine();
    void renderDragVertex();
    void renderPreviewShip();
    void renderDock();
    void renderInfoPanel();
    void renderSelectionStatus();
    void renderSaveMessage();
    void renderWarnings();

    EditorModel model;
    std::unique_ptr<EditorPlugins> plugins;
    std::unique_ptr<EditorAttributeMenuItemBuilder> attributeMenuBuilder;
    HeldKeys heldKeys;
    std::string hoverText;
    std::string saveMessage;
    Color saveMessageColor = Color(1, 1, 1);
    std::string warnMessageLine1, warnMessageLine2;
    Color warnMessageColor = Color(1, 1, 1);
    Timer saveMessageTimer{SaveMessageMs};
    Timer warnMessageTimer;
    UI::SymbolString lingeringMessage;
    std::string pendingLingeringMessage;
    std::vector<std::array<std::string, 3>> pendingErrorScreens;
    std::vector<TeamRecord> teamsBeforeTeamEdit;
    S32 lastCanvasWidth = -1, lastCanvasHeight = -1;
    Point autoScrollOrigin;
    bool autoScrolling = false;
    bool autoScrollArmed = false;
    bool previewMode = false;
    bool hideUi = false;
    bool mouseMoveHandled = false;
    bool quitLocked = false;
    bool testing = false;
    GameTypeFace *gameTypeBeforeTest = nullptr;
    std::string quitLockedMessage;
    std::unique_ptr<SimpleTextEntryMenuUI> prompt;
};

} // namespace Vyn
