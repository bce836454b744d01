/*
 * Keeps the edited level in a grid database and stores past states of it as whole copies in a
 * ring. An editing command first calls saveUndoState and then changes the live database, and undo
 * and redo swap a stored copy in as the live one. Because objects are replaced by such a swap,
 * pointers and indexes into the old level are reset with it. Walls are then rebuilt, and
 * needs-save follows from comparing the undo counter with the one marked as saved. Loading and
 * clearing run through the game, which uses the model's team manager for as long as the model
 * lives.
 */
#include "editor/EditorModel.h"

#include "core/FileUtils.h"
#include "core/ReplacementFile.h"
#include "editor/EditorTeam.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallSegmentManager.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
std::shared_ptr<GridDatabase> newLevelDatabase()
{
    // Each database gets a wall manager of its own, of the exact type that the cast in wallsOf
    // relies on.
    return std::make_shared<GridDatabase>(std::make_unique<WallSegmentManager>());
}

// A level with NaN or huge coordinates gives no usable scale: the widest view.
F32 clampScale(F32 scale)
{
    return std::isfinite(scale) ? std::clamp(scale, EditorModel::MinScale, EditorModel::MaxScale)
                                : EditorModel::MinScale;
}

bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

EditorModel::EditorModel(Game &game, U32 gridSize)
    : game(game), undoRing(UndoRingSize), levelDatabase(newLevelDatabase()),
      levelGenDatabase(newLevelDatabase()), gridSize(gridSize)
{
    // The game refers to this member from here on, so the destructor has to hand the game back its
    // own manager.
    game.setActiveTeamManager(&teamManager);
}

// The order matters: clearLevel also clears the game's teams, so it runs while the game still uses
// the model's manager. Only then is the game switched back, before the member is destroyed.
EditorModel::~EditorModel()
{
    hitItem = nullptr;
    dragObject = nullptr;
    clearLevel();
    game.useOwnTeamManager();
}

WallSegmentManager *EditorModel::wallsOf(const GridDatabase *database)
{
    return static_cast<WallSegmentManager *>(database->getWallSegmentManager());
}

// ---- The level ----

std::string EditorModel::getLevelFileName() const
{
    return levelFileName.empty() ? UnnamedFile : levelFileName;
}

void EditorModel::setLevelFileName(const std::string &name)
{
    // A dotted name such as "castle.v2" is still a name, not an extension.
    if (name.empty() || endsWith(name, LevelExtension))
        levelFileName = name;
    else
        levelFileName = name + LevelExtension;
}

// clearLevel leaves the file name alone, so the name survives the reset. A failed read still goes
// through the rest, which gives the empty level a game type, a team and a fresh undo state.
bool EditorModel::loadLevel(const std::string &levelFolder)
{
    const std::string fileName = getLevelFileName();
    this->levelFolder = levelFolder;
    clearLevel();
    // One batch: the outlines of all walls are merged once, below, not once
    // for every wall as it is read.
    WallSegmentManager *walls = wallsOf(levelDatabase.get());
    walls->beginBatchGeomUpdate();
    const bool read = game.loadLevelFromFile(joinPath(levelFolder, fileName), levelDatabase.get());
    walls->endBatchGeomUpdate(levelDatabase.get(), false);
    // Must come before populateDock, since some dock slots depend on the game type.
    if (!game.getGameType()) (new GameType())->addToGame(&game, levelDatabase.get());
    addDefaultTeamIfNone();
    if (read)
    {
        repairTeams(*levelDatabase->getObjectList());
        validateLevel();
    }
    resetUndo();
    unselectAll();
    needsSave = false;
    // resetUndo leaves this index alone, so it is set here to match the restarted counter.
    savedUndoIndex = undoCurrent;
    populateDock();
    walls->recomputeAllWallGeometry(levelDatabase.get());
    walls->remountAllEngineeredItems(levelDatabase.get());
    return read;
}

// Two passes over the same list, the first taking the walls and the second the rest, each keeping
// the list's order.
std::string EditorModel::getLevelText() const
{
    std::string text = game.toLevelCode();
    for (const std::string &line : robotLines)
        text += line + "\n";
    const Vector<DatabaseObject *> &objects = *levelDatabase->getObjectList();
    for (const bool walls : {true, false})
        for (DatabaseObject *object : objects)
            if (isWallType(object->getObjectTypeNumber()) == walls)
                text += static_cast<VtObject *>(object)->toLevelCode() + "\n";
    return text;
}

void EditorModel::writeLevelFile(const std::string &fileName, Durability durability) const
{
    // Without a folder the name alone would land in the working directory.
    if (levelFolder.empty()) throw SaveException(OpenFailedText);
    const std::string text = getLevelText();
    ReplacementFile file;
    if (!file.open(joinPath(levelFolder, fileName))) throw SaveException(OpenFailedText);
    file.write(text);
    if (!file.commit(durability)) throw SaveException("Error writing file: " + file.getFailureText());
}

// Before loadLevel has set a folder, writeLevelFile throws and this returns false.
bool EditorModel::autoSave() const
{
    try
    {
        writeLevelFile(AutoSaveFile, Durability::Unsynced);
        return true;
    }
    catch (const SaveException &)
    {
        return false;
    }
}

void EditorModel::addDefaultTeamIfNone()
{
    if (game.getTeamCount() == 0) game.addTeam(new EditorTeam(TeamPresets[0]));
}

// Empties the live database in place. The ring's old copies stay in their slots until overwritten,
// but the reset counters put them out of reach.
void EditorModel::clearLevel()
{
    resetUndo();
    hoverDockItem = nullptr;
    draggingDockItem = nullptr;
    dockItems.clear();
    levelDatabase->removeEverythingFromDatabase();
    robotLines.clear();
    game.clearTeams();
    dragObject = nullptr;
    dragVertexIndex = -1;
    edgeVertexPending = false;
    newWallOrLine.reset();
    levelGenDatabase->removeEverythingFromDatabase();
    game.resetLevelInfo();
    GameTypeFace *gameType = game.getGameType();
    // The game lets go of the game type before it is deleted, so it never holds a dangling
    // pointer.
    game.setGameType(nullptr);
    delete gameType;
}

// Valid teams are 0 to teamCount - 1, with -1 for neutral and -2 for hostile. With two teams, an
// object that has a team but carries 5 gets team 0. An object without a team that can only be
// hostile gets -2.
void EditorModel::repairTeams(const Vector<DatabaseObject *> &objects) const
{
    const S32 teamCount = game.getTeamCount();
    for (DatabaseObject *databaseObject : objects)
    {
        auto *object = static_cast<VtObject *>(databaseObject);
        const S32 team = object->getTeam();
        const bool teamOk = object->hasTeam() && team >= 0 && team < teamCount;
        const bool neutralOk = team == -1 && (object->hasTeam() || object->canBeNeutral());
        const bool hostileOk = team == -2 && (object->hasTeam() || object->canBeHostile());
        if (teamOk || neutralOk || hostileOk) continue;
        if (object->hasTeam())
            object->setTeam(0);
        else if (!object->canBeHostile() || object->canBeNeutral())
            object->setTeam(-1);
        else
            object->setTeam(-2);
    }
}

// ---- The undo ring ----

void EditorModel::resetUndo()
{
    undoFloor = 0;
    undoCurrent = 1;
    redoLimit = 1;
    presentSnapshotted = false;
}

std::shared_ptr<GridDatabase> EditorModel::makeSnapshot() const
{
    std::shared_ptr<GridDatabase> snapshot = newLevelDatabase();
    snapshot->copyFrom(*levelDatabase);
    return snapshot;
}

void EditorModel::saveUndoState(bool selectHitItem)
{
    if (redoLimit < savedUndoIndex) savedUndoIndex = -1;
    VtObject *shownSelected =
        selectHitItem && hitItem && !hitItem->isSelected() ? hitItem.getPointer() : nullptr;
    if (shownSelected) shownSelected->setSelected(true);

    // The counters keep growing and only the mask maps them to slots: counter 130 uses slot 130 &
    // 127 = 2. After an undo the live database is the one in this slot, so storing a copy here
    // separates the two before the change.
    undoRing[undoCurrent & UndoRingMask] = makeSnapshot();
    undoCurrent++;
    redoLimit = undoCurrent;
    // True when both counters fall on the same slot. With floor 0 and the counter reaching 128,
    // both map to slot 0, so the floor moves to 1 and the oldest state is given up.
    if (((undoFloor ^ undoCurrent) & UndoRingMask) == 0)
    {
        undoFloor++;
        // The counters keep their values: the saved state is still the one
        // at savedUndoIndex, unless that state just left the ring.
        if (savedUndoIndex != -1 && savedUndoIndex <= undoFloor) savedUndoIndex = -1;
    }
    needsSave = undoCurrent != savedUndoIndex;
    presentSnapshotted = false;
    wallWidthChangeRecorded = false;

    if (shownSelected) shownSelected->setSelected(false);
}

// Valid only right after saveUndoState, when both counters are equal. The stored copy stays in its
// slot until the next save replaces it. Redo states discarded by that save do not come back.
void EditorModel::dropLastUndoState()
{
    undoCurrent--;
    redoLimit--;
    needsSave = undoCurrent != savedUndoIndex;
}

void EditorModel::cancelDragUndoState()
{
    undoCurrent--;
    redoLimit--;
}

// The live level becomes the stored database itself, not a copy, so a change made without
// saveUndoState first would alter the stored state too. The hit item and its indexes belong to the
// old database and are dropped.
void EditorModel::setLiveDatabase(const std::shared_ptr<GridDatabase> &database)
{
    levelDatabase = database;
    hitItem = nullptr;
    hitVertexIndex = -1;
    hitEdgeIndex = -1;
}

// After one change the counter is 2 and slot 1 holds the level before it. The first undo stores
// the present in slot 2, puts the counter back to 2, then steps to 1 and makes slot 1 live. Redo
// steps to 2 and finds the present there.
void EditorModel::undoLastChange()
{
    if (!canUndo()) return;
    dragObject = nullptr;
    dragVertexIndex = -1;
    if (undoCurrent == redoLimit && !presentSnapshotted)
    {
        // Keep the present so that redo can come back to it.
        saveUndoState(false);
        undoCurrent--;
        redoLimit--;
        presentSnapshotted = true;
    }
    undoCurrent--;
    setLiveDatabase(undoRing[undoCurrent & UndoRingMask]);
    onDatabaseChanged(levelDatabase.get());
    refreshWallSelection();
    wallWidthChangeRecorded = false;
    validateLevel();
}

void EditorModel::redoLastChange()
{
    if (!canRedo()) return;
    dragObject = nullptr;
    dragVertexIndex = -1;
    undoCurrent++;
    S32 selectedSerial = 0;
    bool keepSelection = false;
    // Only the redo that reaches the newest state carries a single selection over. The restored
    // objects are different instances, so the match goes by serial number; without a match nothing
    // is selected.
    if (undoCurrent == redoLimit && countSelected() == 1)
    {
        for (DatabaseObject *object : *levelDatabase->getObjectList())
            if (static_cast<VtObject *>(object)->isSelected())
                selectedSerial = static_cast<VtObject *>(object)->getSerialNumber();
        keepSelection = true;
    }
    setLiveDatabase(undoRing[undoCurrent & UndoRingMask]);
    if (keepSelection)
    {
        unselectAll();
        for (DatabaseObject *databaseObject : *levelDatabase->getObjectList())
        {
            auto *object = static_cast<VtObject *>(databaseObject);
            if (object->getSerialNumber() != selectedSerial) continue;
            object->setSelected(true);
            break;
        }
    }
    onDatabaseChanged(levelDatabase.get());
    refreshWallSelection();
    validateLevel();
    // The next click acts on what is under the mouse in the restored level.
    updateHover();
}

// Walls are rebuilt first, so the items are remounted on the new geometry. Other databases, such
// as the generator's, stop before needs-save and the auto-save.
void EditorModel::onDatabaseChanged(GridDatabase *database)
{
    wallsOf(database)->recomputeAllWallGeometry(database);
    wallsOf(database)->remountAllEngineeredItems(database);
    if (database != levelDatabase.get()) return;
    needsSave = undoCurrent != savedUndoIndex;
    autoSave();
}

void EditorModel::markSaved()
{
    savedUndoIndex = undoCurrent;
    needsSave = false;
}

// ---- The view ----

void EditorModel::setCanvasSize(S32 width, S32 height)
{
    canvasWidth = width;
    canvasHeight = height;
}

void EditorModel::setView(F32 scale, const Point &offset)
{
    currentScale = clampScale(scale);
    viewOffset = offset;
}

void EditorModel::zoom(F32 factor)
{
    const Point underMouse = canvasToLevel(mousePos);
    currentScale = clampScale(currentScale * (1 + factor));
    viewOffset += mousePos - levelToCanvas(underMouse);
}

void EditorModel::centerView()
{
    Rect extents = levelDatabase->computeExtents();
    // An empty database's extents are kept out of the union, so only real objects decide the view.
    if (levelGenDatabase->getObjectCount() > 0)
    {
        if (levelDatabase->getObjectCount() > 0)
            extents.unionRect(levelGenDatabase->computeExtents());
        else
            extents = levelGenDatabase->computeExtents();
    }
    const F32 width = extents.getWidth(), height = extents.getHeight();
    // Only a level tiny in both directions takes the fixed scale. With width 0 and height 1000 the
    // width's quotient is infinite and the minimum picks the height's. A 1000 by 1000 level on an
    // 800 by 600 canvas gives 0.6 / 1.3, about 0.46.
    if (width < 1 && height < 1)
        currentScale = EmptyLevelScale;
    else
        currentScale = clampScale(std::min(canvasWidth / width, canvasHeight / height) / CenterViewMargin);
    Point centre = extents.getCenter();
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) centre = Point(0, 0);
    viewOffset = Point(canvasWidth / 2 - centre.x * currentScale, canvasHeight / 2 - centre.y * currentScale);
}

std::vector<VtObject *> EditorModel::selectedObjectsOf(const GridDatabase *level)
{
    std::vector<VtObject *> selected;
    if (!level) return selected;
    for (DatabaseObject *object : *level->getObjectList())
        if (auto *item = static_cast<VtObject *>(object); item->isSelected()) selected.push_back(item);
    // The whole stamp: its low bits alone wrap every 65.536 s and would put
    // a later selection first.
    std::sort(selected.begin(), selected.end(), [](const VtObject *a, const VtObject *b) {
        // Objects selected at the same time fall back to the serial number, since std::sort keeps
        // no order among equal elements.
        if (a->getSelectedTime() != b->getSelectedTime()) return a->getSelectedTime() < b->getSelectedTime();
        return a->getSerialNumber() < b->getSerialNumber();
    });
    return selected;
}

} // namespace Vyn
