// The level editor's model: the level being edited in its own object
// database, the editor's teams, the undo ring, the view, the level's
// problems, and the mouse model (hit-testing, selection, snapping and
// dragging). The editor screen owns one and feeds it the mouse and the
// modifier keys; the model draws nothing. Main thread only.
#pragma once

#include "core/GridDatabase.h"
#include "core/Point.h"
#include "core/ReplacementFile.h"
#include "game/TeamManager.h"
#include "tnl/tnlNetBase.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyn
{
class FolderManager;
class Game;
class VtObject;
class WallSegmentManager;

class EditorModel
{
  public:
    static constexpr S32 UndoRingSize = 128; // a power of two: counters map to slots by mask
    static constexpr S32 UndoRingMask = UndoRingSize - 1;
    static constexpr F32 MinScale = 0.05f; // canvas units per level unit
    static constexpr F32 MaxScale = 2.5f;
    static constexpr F32 EmptyLevelScale = 0.5f;
    static constexpr F32 CenterViewMargin = 1.3f;
    static constexpr U32 DefaultGridSize = 255;    // level units
    static constexpr S32 DefaultDockWidth = 50;    // canvas units
    static constexpr F32 HitSearchHalfSize = 50;   // level units around the mouse
    static constexpr F32 EdgeHitDistance = 6;      // canvas units, at any zoom
    static constexpr F32 VertexSnapDistance = 255; // squared, in level units times the scale
    static constexpr S32 MaxWallVertices = 64;
    static constexpr S32 NexusGameTypeId = 1;
    static constexpr S32 CoreGameTypeId = 4;
    static constexpr S32 SoccerGameTypeId = 7;
    static constexpr S32 DockItemCount = 19;
    static constexpr F32 DockHoverDistance = 9; // canvas units, on both axes
    static constexpr const char *LevelExtension = ".level";
    static constexpr const char *UnnamedFile = "unnamed_file";
    static constexpr const char *AutoSaveFile = "auto.save";
    static constexpr const char *OpenFailedText = "Could not open file for writing";

    // The game makes and hosts the level's objects; it must outlive the model.
    explicit EditorModel(Game &game, U32 gridSize = DefaultGridSize);
    ~EditorModel();
    EditorModel(const EditorModel &) = delete;
    EditorModel &operator=(const EditorModel &) = delete;

    // ---- The level ----

    // "unnamed_file" while no name is set.
    std::string getLevelFileName() const;
    // A name ending in ".level" is kept as given; any other gets ".level"
    // appended; an empty one clears the name.
    void setLevelFileName(const std::string &name);
    // Reads the named file of the folder into a fresh level; a file that
    // cannot be read gives an empty new level. True when the file was read.
    // Saves go to the same folder.
    bool loadLevel(const std::string &levelFolder);
    const std::string &getLevelFolder() const { return levelFolder; }
    // The level file: the game's header, the robot lines, the walls, then
    // every other object, each line ended by "\n". Generated items are left out.
    std::string getLevelText() const;
    // Replaces the named file of the level folder with getLevelText. The
    // old file stays whole until the new text is complete; a failure throws
    // SaveException with the text to show.
    void writeLevelFile(const std::string &fileName, Durability durability = Durability::Synced) const;
    // The level into "auto.save", silently; false when it could not be
    // written. It follows every change, so it is not synced to the disk.
    bool autoSave() const;
    void clearLevel();
    GridDatabase *getLevelDatabase() const { return levelDatabase.get(); }
    // What the level's generator script made: drawn translucent, never
    // selected or saved.
    GridDatabase *getLevelGenDatabase() const { return levelGenDatabase.get(); }
    TeamManager &getTeamManager() { return teamManager; }
    // A level without teams gets "Blue".
    void addDefaultTeamIfNone();
    // Gives every object of the list a team it can have among the teams.
    void repairTeams(const Vector<DatabaseObject *> &objects) const;
    const std::vector<std::string> &getRobotLines() const { return robotLines; }
    void addRobotLine(const std::string &line) { robotLines.push_back(line); }

    // ---- The undo ring ----

    void resetUndo();
    // Stores the present level before a change. With selectHitItem an
    // unselected hit item shows selected in the stored state.
    void saveUndoState(bool selectHitItem);
    // Takes back the last saveUndoState of a command that changed nothing.
    void dropLastUndoState();
    // A drag that moved nothing: the counters go back, needs-save stays.
    void cancelDragUndoState();
    bool canUndo() const { return undoCurrent != undoFloor + 1; }
    bool canRedo() const { return redoLimit != undoCurrent; }
    void undoLastChange();
    void redoLastChange();
    // After a change to a whole database: walls rebuilt, engineered items
    // remounted; for the level also needs-save recomputed.
    void onDatabaseChanged(GridDatabase *database);
    // The present state is what the level file holds.
    void markSaved();
    // Teams or ids changed: no stored state matches the file any more.
    void forgetSavedState() { savedUndoIndex = -1; }
    bool getNeedsSave() const { return needsSave; }
    void setNeedsSave(bool value) { needsSave = value; }
    S32 getUndoFloor() const { return undoFloor; }
    S32 getUndoCurrent() const { return undoCurrent; }
    S32 getRedoLimit() const { return redoLimit; }
    S32 getSavedUndoIndex() const { return savedUndoIndex; }

    // ---- The level generator ----

    // Runs the game type's generator script into the level-generator
    // database (emptied first); nothing without a script. False when the
    // script failed; its output is tidied up either way.
    bool runLevelGenScript();
    // The named script of the script folders into the database: walls with
    // fewer than two points go, each teleporter keeps one destination (the
    // others become teleporters of their own). A missing script is told on
    // the console only and counts as no failure.
    bool runScriptIntoDatabase(GridDatabase *database, const FolderManager &folders, const std::string &name,
                               const std::vector<std::string> &arguments);
    // Moves everything the generator made into the level, as one change.
    void insertLevelGenItems();

    // ---- Validation ----

    // Rebuilds the error and warning lists from the level.
    void validateLevel();
    void clearLevelProblems()
    {
        levelErrors.clear();
        levelWarnings.clear();
    }
    const std::vector<std::string> &getLevelErrors() const { return levelErrors; }
    const std::vector<std::string> &getLevelWarnings() const { return levelWarnings; }

    // ---- The view ----

    void setCanvasSize(S32 width, S32 height);
    S32 getCanvasWidth() const { return canvasWidth; }
    S32 getCanvasHeight() const { return canvasHeight; }
    Point canvasToLevel(const Point &canvas) const { return (canvas - viewOffset) / currentScale; }
    Point levelToCanvas(const Point &level) const { return level * currentScale + viewOffset; }
    // Scales by (1 + factor) about the level point under the mouse.
    void zoom(F32 factor);
    void centerView();
    F32 getCurrentScale() const { return currentScale; }
    Point getViewOffset() const { return viewOffset; }
    void setView(F32 scale, const Point &offset);

    // ---- The mouse model ----

    void setMousePos(const Point &canvas) { mousePos = canvas; }
    Point getMousePos() const { return mousePos; }
    Point getMouseLevelPos() const { return canvasToLevel(mousePos); }
    bool isMouseOverDock() const;
    // 0 grid and vertex snapping, 1 vertices only, 2 none.
    void setSnappingMode(S32 mode) { snappingMode = mode; }
    void setCtrlHeld(bool held) { ctrlHeld = held; }
    U32 getGridSize() const { return gridSize; }

    // The hover step of a mouse move: the highlight follows the object
    // under the mouse, its vertex lights up unless Space is held (any
    // snapping mode but 0), and the drag vertex is found again.
    void updateHover();
    void findHitItemAndEdge();
    void findHitVertex();
    Point snapPoint(GridDatabase *database, const Point &p, bool ignoreDock);
    Point snapToGrid(const Point &p) const;
    // A drag step to the present mouse position; starts the drag when none
    // runs. takeUndo is false for drags of the right button.
    void dragSelection(bool takeUndo);
    // A drag event of the left or right button: pulls the dock item being
    // dragged into the level first, then drags; nothing while a wall or
    // line is drawn or a rubber band is open.
    void onMouseDragged(bool rightButtonDown);
    // Button release that ends a drag.
    void onFinishedDragging();
    bool isDragging() const { return dragging; }
    bool isEdgeVertexPending() const { return edgeVertexPending; }
    bool isDragSelecting() const { return dragSelecting; }
    Point getDragSelectOrigin() const { return dragSelectOrigin; }
    Point getDragDelta() const { return dragDelta; }
    S32 getSnappingMode() const { return snappingMode; }
    // Wall-corner snapping: only while dragging with snapping, and for a
    // dragged wall only when it is a PolyWall.
    bool wallCornerSnappingOn() const;

    // Right button: adds a point to the wall or line being drawn; else
    // inserts a vertex into the edge under the mouse, or starts a new wall
    // (a line with lineKeyHeld) at the mouse.
    void onRightMouseDown(bool lineKeyHeld);
    // The wall or line being drawn, null when none; the model owns it until
    // the left button finishes it.
    VtObject *getNewWallOrLine() const { return newWallOrLine.get(); }
    void setCurrentTeam(S32 team) { currentTeam = team; }
    S32 getCurrentTeam() const { return currentTeam; }

    // The level point of the left press that may start a drag.
    void setDragSelectOrigin(const Point &level);

    // The left press, in its steps (the screen decides between the dock
    // and the level). First: no dock item is dragged any more, a wall or
    // line being drawn is finished (added with two or more points, else
    // dropped with its undo state) and the press point is stored.
    void beginLeftPress();
    // Over the item dock: the selection is cleared and the dock item under
    // the mouse becomes the one a drag pulls in; false when there is none.
    bool pressDockItem();
    // In the level: selects by the click rules. shiftOnly toggles (Shift the
    // only modifier held); with spaceHeld vertices are never picked. A press
    // on nothing opens the rubber band.
    void pressLevel(bool shiftOnly, bool spaceHeld);
    void finishNewWallOrLine();

    // Rubber band from the level point under the mouse; its release selects
    // the objects lying wholly inside and keeps the rest of the selection.
    void beginDragSelect();
    void endDragSelect();

    VtObject *getHitItem() const;
    S32 getHitVertexIndex() const { return hitVertexIndex; }
    S32 getHitEdgeIndex() const { return hitEdgeIndex; }
    VtObject *getDragObject() const;
    S32 getDragVertexIndex() const { return dragVertexIndex; }

    // ---- The dock ----

    // The template items at the right edge, placed for the canvas width;
    // the flag slot and the goal slot depend on the game type.
    void populateDock();
    const std::vector<std::shared_ptr<VtObject>> &getDockItems() const { return dockItems; }
    S32 getDockWidth() const { return dockWidth; }
    // The plugin dock is as wide as its rows.
    void setDockWidth(S32 width) { dockWidth = width; }
    // What the dock shows: the template items or the plugin list.
    enum class DockMode { Items, Plugins };
    DockMode getDockMode() const { return dockMode; }
    void setDockMode(DockMode mode) { dockMode = mode; }
    void findHoverDockItem();
    VtObject *getHoverDockItem() const;
    void clearHoverDockItem() { hoverDockItem = nullptr; }
    VtObject *getDraggingDockItem() const;
    void clearDraggingDockItem();
    void pullDockItemIntoLevel();

    // ---- Commands on the selection ----
    // Each one that changes the level takes one undo state first, then sets
    // needs-save and auto-saves.

    static constexpr S32 MaxJoinedVertices = 64;
    static constexpr F32 SamePointDistSquared = 0.0001f;
    static constexpr F32 MaxScaledSpanGrids = 50;

    // The clipboard gets copies of the selected objects; nothing without one.
    void copySelection();
    const std::vector<std::shared_ptr<VtObject>> &getClipboard() const { return clipboard; }
    // Copies of the clipboard, selected, with the first one's vertex 0 at
    // the snapped mouse point.
    void pasteSelection();
    // Selected objects go; unless cutting, selected vertices go too, and an
    // object left below its minimum vertex count with them.
    void deleteSelection(bool cutting);
    // One object of the level list; a batch leaves the wall rebuild and the
    // validation to the caller.
    void deleteItem(S32 index, bool batch);
    void rotateSelection(F32 angleDegrees, bool aboutOrigin);
    // Factors below 0.01, of exactly 1, or that would stretch the selection
    // past MaxScaledSpanGrids grid sizes do nothing.
    void scaleSelection(F32 factor);
    void flipSelectionHorizontal() { flipSelection(true); }
    void flipSelectionVertical() { flipSelection(false); }
    // The first polyline with a selected inner vertex splits there, in two
    // lines sharing that vertex.
    void splitLine();
    // Selected lines join end to end; selected polygons merge by union when
    // that gives a single outline.
    void joinSelection();
    // A run of width changes is one undo step; any other undo state ends it.
    void changeWallWidth(S32 delta);
    void setSelectedObjectId(S32 id);
    enum PromptKind
    {
        IdPrompt = 0,
        RotateAboutOriginPrompt = 1,
        RotatePrompt = 2,
        ScalePrompt = 3,
    };
    // The accepted text of a value prompt runs its command; text that is no
    // finite number does nothing.
    void applyPromptValue(const std::string &text, S32 kind);
    // A copy of the first dock item of the type, unselected, with vertex 0
    // at the snapped mouse point; nothing while dragging or without one.
    void insertObjectOfType(U8 typeNumber);

    enum class TeamChange
    {
        BeyondTeams, // the screen warns; no object changed
        Unchanged,
        Changed,
    };
    // The current team, then the dock items' and the selected objects'
    // teams where they can have it.
    TeamChange setTeamOfSelection(S32 team);

    void unselectAll();
    void selectAll();
    // The first selected object in level order, or null.
    VtObject *getFirstSelected() const;
    void unselectAllButFirst();
    // Some object that is not selected has the level id.
    bool isIdUsedByUnselected(S32 id) const;
    bool anySelected() const;
    bool anySelectedOrVertex() const;
    S32 countSelected() const;
    // The selected objects of the level in the order they were selected:
    // by selection time, then by serial number.
    std::vector<VtObject *> getSelectedObjects() const { return selectedObjectsOf(levelDatabase.get()); }
    // The selected objects of a level, in the order they were selected.
    static std::vector<VtObject *> selectedObjectsOf(const GridDatabase *level);

  private:
    // Every database the editor makes has the wall outline model.
    static WallSegmentManager *wallsOf(const GridDatabase *database);
    std::shared_ptr<GridDatabase> makeSnapshot() const;
    void setLiveDatabase(const std::shared_ptr<GridDatabase> &database);
    bool hitTestObject(VtObject *object, const Point &p);
    bool hitVertex(VtObject *object);
    bool hitEdge(VtObject *object, const Point &p);
    void hitWallFillsAndPolygons(const Vector<DatabaseObject *> &near, const Point &p);
    void startDragging(bool takeUndo);
    void duplicateSelection();
    void moveSelection(const Point &oldDelta);
    void deleteSelected();
    void refreshWallSelection();
    void addToEditor(VtObject *object);
    void flipSelection(bool horizontal);
    Point selectionRotationCentre() const;
    bool joinLines(S32 firstIndex);
    bool joinPolygons(S32 firstIndex);
    void pressLevelWithoutShift(VtObject *hit, bool vertexHit);
    void finishSelectionGeomChange(bool wallsChanged);

    Game &game;
    std::vector<std::shared_ptr<GridDatabase>> undoRing;
    std::shared_ptr<GridDatabase> levelDatabase;
    std::shared_ptr<GridDatabase> levelGenDatabase;
    TeamManager teamManager;
    std::vector<std::string> robotLines;
    std::string levelFileName;
    std::string levelFolder;
    std::vector<std::string> levelErrors, levelWarnings;

    S32 undoFloor = 0;
    S32 undoCurrent = 1;
    S32 redoLimit = 1;
    S32 savedUndoIndex = 1;
    bool presentSnapshotted = false;
    bool needsSave = false;

    S32 canvasWidth = 800, canvasHeight = 600;
    S32 dockWidth = DefaultDockWidth;
    DockMode dockMode = DockMode::Items;
    F32 currentScale = EmptyLevelScale;
    Point viewOffset;
    Point mousePos;
    U32 gridSize;
    S32 snappingMode = 0;
    bool ctrlHeld = false;

    TNL::SafePtr<VtObject> hitItem;
    S32 hitVertexIndex = -1;
    S32 hitEdgeIndex = -1;
    TNL::SafePtr<VtObject> dragObject;
    S32 dragVertexIndex = -1;
    bool dragging = false;
    bool duplicatedOnDrag = false;
    bool vertexInserted = false;
    bool dragSelecting = false;
    bool edgeVertexPending = false;
    S32 currentTeam = 0;
    std::unique_ptr<VtObject> newWallOrLine;
    Point dragAnchor;
    Point dragDelta;
    Point dragSelectOrigin;
    std::vector<Point> dragStartPositions;
    std::vector<std::shared_ptr<VtObject>> dockItems;
    std::vector<std::shared_ptr<VtObject>> clipboard;
    bool wallWidthChangeRecorded = false;
    TNL::SafePtr<VtObject> hoverDockItem;
    TNL::SafePtr<VtObject> draggingDockItem;
};

} // namespace Vyn
