// The editing commands on the selection: copy, paste, delete, rotate, scale,
// flip, split, join, wall widths and ids.
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "editor/EditorModel.h"
#include "game/Game.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallItem.h"
#include "game/objects/WallSegmentManager.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace Vyn
{

namespace
{
// The index is not checked, so callers keep it between 0 and the object count less one. The cast
// relies on the level database holding nothing but VtObjects.
VtObject *objectAt(const GridDatabase &database, S32 index)
{
    return static_cast<VtObject *>((*database.getObjectList())[index]);
}

// Compares the squared distance, which needs no square root, so ends that nearly meet count as one
// point. joinLines uses it to find touching ends.
bool samePoint(const Point &a, const Point &b)
{
    return a.distSquared(b) < EditorModel::SamePointDistSquared;
}

// A linear search by pointer that gives -1 for an object that is not in the database. joinPolygons
// needs it because each deletion can shift the indexes of the others.
S32 indexOf(const GridDatabase &database, const VtObject *object)
{
    const Vector<DatabaseObject *> &objects = *database.getObjectList();
    for (S32 i = 0; i < S32(objects.size()); i++)
        if (objects[i] == object) return i;
    return -1;
}
} // namespace

// The object enters the level database first, so onGeomChanged runs on an object that already has
// its game and its database.
void EditorModel::addToEditor(VtObject *object)
{
    object->addToGame(&game, levelDatabase.get());
    object->onGeomChanged();
}

void EditorModel::copySelection()
{
    // Leaving before the clear keeps the old clipboard when nothing is selected.
    if (!anySelected()) return;
    clipboard.clear();
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected()) continue;
        // The clipboard takes ownership of the copy through its shared pointer. An object that
        // gives no copy is skipped.
        if (VtObject *copy = object->newCopy()) clipboard.emplace_back(copy);
    }
}

// Pastes copies of the clipboard's objects, never the stored ones, so the same clipboard can be
// pasted again. The old selection is dropped and the pasted copies become the new one.
void EditorModel::pasteSelection()
{
    if (dragging || clipboard.empty()) return;
    saveUndoState(false);
    unselectAll();
    const Point target = snapPoint(levelDatabase.get(), getMouseLevelPos(), false);
    // Vertex 0 of the first clipboard object is the reference that lands on the snapped mouse
    // position. The other objects keep their offset from it.
    const Point first = clipboard.front()->getVert(0);
    for (const std::shared_ptr<VtObject> &source : clipboard)
    {
        VtObject *copy = source->newCopy();
        if (!copy) continue;
        copy->setSelected(true);
        // With first at (100, 100), this source at (150, 120) and target at (400, 300), the copy
        // goes to (400 - (100 - 150), 300 - (100 - 120)) = (450, 320), still 50 right of and 20
        // below the first in level units.
        copy->moveToPoint(target - (first - source->getVert(0)), 0);
        addToEditor(copy);
    }
    refreshWallSelection();
    validateLevel();
    needsSave = true;
    autoSave();
}

// Removes one object by index. With batch set it stops after the removal, and the caller must then
// rebuild the walls, clear dragObject, validate the level and update the hover itself, as
// deleteSelection does once for its whole run.
void EditorModel::deleteItem(S32 index, bool batch)
{
    VtObject *object = objectAt(*levelDatabase, index);
    // The type and serial number are read while the object is still in the database, because it
    // must not be touched after removeFromDatabase.
    const bool wall = isWallType(object->getObjectTypeNumber());
    if (wall) wallsOf(levelDatabase.get())->deleteSegments(object->getSerialNumber());
    levelDatabase->removeFromDatabase(object, true);
    if (batch) return;
    if (wall)
    {
        // The wall geometry is recomputed before the engineered items are remounted, so that they
        // mount on walls as they stand after the deletion.
        wallsOf(levelDatabase.get())->recomputeAllWallGeometry(levelDatabase.get());
        wallsOf(levelDatabase.get())->remountAllEngineeredItems(levelDatabase.get());
    }
    dragObject = nullptr;
    validateLevel();
    updateHover();
}

// Deletes selected objects whole and, unless cutting, also the selected vertices of objects that
// are not selected themselves. The costly wall rebuild and the validation wait until the loop has
// ended.
void EditorModel::deleteSelection(bool cutting)
{
    if (dragging || !anySelectedOrVertex()) return;
    bool deleted = false, wallDeleted = false;
    // Runs before each change but saves the undo state just before the first one, while deleted is
    // still false. A call that finds nothing to delete therefore leaves no undo step.
    auto takeUndoOnce = [&]
    {
        if (!deleted) saveUndoState(false);
        deleted = true;
    };
    // Walks from the back so that removing item i does not disturb the lower indexes still to be
    // visited.
    for (S32 i = levelDatabase->getObjectCount() - 1; i >= 0; i--)
    {
        VtObject *object = objectAt(*levelDatabase, i);
        const bool wall = isWallType(object->getObjectTypeNumber());
        if (object->isSelected())
        {
            // hitItem is cleared before the object goes, so it does not go on naming a deleted
            // object.
            if (hitItem.getPointer() == object) hitItem = nullptr;
            takeUndoOnce();
            wallDeleted |= wall;
            deleteItem(i, true);
            continue;
        }
        // When cutting, an object with just some vertices selected stays as it is, since
        // copySelection takes whole objects only.
        if (cutting || !object->anyVertSelected()) continue;
        takeUndoOnce();
        dragObject = nullptr;
        // Vertices also go from the highest index down, so each deletion leaves the lower indexes
        // unchanged.
        for (S32 v = object->getVertCount() - 1; v >= 0; v--)
            if (object->isVertSelected(v)) object->deleteVert(v);
        // An object left with too few vertices is removed whole. If the minimum is 2, a line of
        // three vertices that loses two has 1 left and goes.
        if (object->getVertCount() < object->getMinVertCount())
        {
            if (hitItem.getPointer() == object) hitItem = nullptr;
            wallDeleted |= wall;
            deleteItem(i, true);
        }
        else
            object->onGeomChanged();
    }
    if (wallDeleted)
    {
        wallsOf(levelDatabase.get())->recomputeAllWallGeometry(levelDatabase.get());
        wallsOf(levelDatabase.get())->remountAllEngineeredItems(levelDatabase.get());
    }
    if (!deleted) return;
    needsSave = true;
    autoSave();
    dragObject = nullptr;
    validateLevel();
    updateHover();
}

// Finds the pivot for turning the selection in place from the objects' centroids: the centroid
// itself for one object, the midpoint for two, and for more the centre of the polygon the
// centroids form in level order. An empty selection must not get here, as the mean at the end
// divides by the count; rotateSelection checks for that first.
Point EditorModel::selectionRotationCentre() const
{
    Vector<Point> centroids;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
        if (static_cast<VtObject *>(found)->isSelected())
            centroids.push_back(static_cast<VtObject *>(found)->getCentroid());
    if (centroids.size() == 1) return centroids[0];
    if (centroids.size() == 2) return (centroids[0] + centroids[1]) * 0.5f;
    // Centroids on one line or all equal enclose no area: the area-weighted
    // centre has no value there, so their mean stands in.
    F64 twiceArea = 0;
    for (S32 i = 0; i < S32(centroids.size()); i++)
    {
        const Point &a = centroids[i], &b = centroids[(i + 1) % centroids.size()];
        // The shoelace sum, in F64 to lose less precision on large coordinates. Centroids at (0,
        // 0), (4, 0) and (0, 3) add 0 + 12 + 0 = 12, twice the area of 6, while three on one line
        // add up to 0.
        twiceArea += F64(a.x) * b.y - F64(b.x) * a.y;
    }
    const Point weighted = findCentroid(centroids);
    // The weighted centre is used only if the polygon has a real area and both coordinates are
    // finite. The sign of the sum depends on the order of the centroids, hence the absolute value.
    if (std::fabs(twiceArea) > SamePointDistSquared && std::isfinite(weighted.x) && std::isfinite(weighted.y))
        return weighted;
    Point sum(0, 0);
    for (const Point &c : centroids)
        sum += c;
    return sum / F32(centroids.size());
}

// The common end of the commands that reshape the selection. The walls are rebuilt first, so the
// autosave comes after the level's geometry is settled.
void EditorModel::finishSelectionGeomChange(bool wallsChanged)
{
    if (wallsChanged)
    {
        wallsOf(levelDatabase.get())->recomputeAllWallGeometry(levelDatabase.get());
        wallsOf(levelDatabase.get())->remountAllEngineeredItems(levelDatabase.get());
    }
    needsSave = true;
    autoSave();
}

void EditorModel::rotateSelection(F32 angleDegrees, bool aboutOrigin)
{
    // One non-finite angle would spoil every coordinate it touches, so it is refused before the
    // undo state is saved.
    if (!anySelected() || !std::isfinite(angleDegrees)) return;
    saveUndoState(false);
    // The centre is worked out once, before the first object turns. Taken inside the loop, it
    // would drift as the centroids moved.
    const Point centre = aboutOrigin ? Point(0, 0) : selectionRotationCentre();
    bool walls = false;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected()) continue;
        object->rotateAboutPoint(centre, angleDegrees);
        object->onGeomChanged();
        walls |= isWallType(object->getObjectTypeNumber());
    }
    finishSelectionGeomChange(walls);
}

void EditorModel::scaleSelection(F32 factor)
{
    // A NaN factor passes every comparison below, so it is refused first.
    if (!anySelected() || !std::isfinite(factor) || factor < 0.01f || factor == 1) return;
    Point min, max;
    levelDatabase->computeSelectionMinMax(min, max);
    // Limits growth by the diagonal of the selection's bounds: a box of 300 by 400 has a diagonal
    // of 500, so factor 2 tests 1000 against the limit. Shrinking skips the test, so a selection
    // that is already too wide can still be made smaller.
    if (factor > 1 && min.distanceTo(max) * factor > MaxScaledSpanGrids * F32(gridSize)) return;
    saveUndoState(false);
    // All the objects scale about the centre of the common bounds, so the spaces between them
    // scale too.
    const Point centre = (min + max) * 0.5f;
    bool walls = false;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected()) continue;
        object->scale(centre, factor);
        object->onGeomChanged();
        walls |= isWallType(object->getObjectTypeNumber());
    }
    finishSelectionGeomChange(walls);
}

void EditorModel::flipSelection(bool horizontal)
{
    if (!anySelected()) return;
    Point min, max;
    levelDatabase->computeSelectionMinMax(min, max);
    saveUndoState(false);
    // The mirror line is an x value for a horizontal flip and a y value for a vertical one. Bounds
    // from x 100 to 300 flip about x = 200, which keeps the selection inside the same bounds.
    const F32 centre = horizontal ? (min.x + max.x) / 2 : (min.y + max.y) / 2;
    bool walls = false;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected()) continue;
        object->flip(centre, horizontal);
        object->onGeomChanged();
        walls |= isWallType(object->getObjectTypeNumber());
    }
    finishSelectionGeomChange(walls);
}

// Cuts a polyline at an inner vertex into two objects that both keep that vertex. A selected
// vertex is looked for first; failing that, the dragged vertex of a selected line is used.
void EditorModel::splitLine()
{
    VtObject *line = nullptr;
    S32 at = -1;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (object->getGeomType() != geomPolyLine) continue;
        // Starts at 1 and stops before the last vertex, because a cut at either end would leave a
        // piece with a single vertex. The first selected inner vertex wins.
        for (S32 v = 1; v < object->getVertCount() - 1 && at < 0; v++)
            if (object->isVertSelected(v)) at = v;
        if (at >= 0)
        {
            line = object;
            break;
        }
    }
    VtObject *dragged = dragObject.getPointer();
    if (!line && dragged && dragged->isSelected() && dragged->getGeomType() == geomPolyLine &&
        dragVertexIndex > 0 && dragVertexIndex < dragged->getVertCount() - 1)
    {
        line = dragged;
        at = dragVertexIndex;
    }
    if (!line) return;

    saveUndoState(false);
    VtObject *tail = line->newCopy();
    // The undo state was saved before the copy was tried, so a failed copy takes it back.
    if (!tail) return dropLastUndoState();
    // With five vertices, 0 to 4, and at = 2, the tail loses its first two and keeps 2, 3 and 4.
    // The line then loses 4 and 3 and keeps 0, 1 and 2, so both pieces meet at vertex 2.
    for (S32 v = 0; v < at; v++)
        tail->deleteVert(0);
    for (S32 v = line->getVertCount() - 1; v > at; v--)
        line->deleteVert(v);
    addToEditor(tail);
    line->onGeomChanged();
    unselectAll();
    finishSelectionGeomChange(isWallType(line->getObjectTypeNumber()));
}

// Extends the first line with each later selected line of the same type that shares an end with
// it, and deletes the line it took in. The undo state is saved at the first match, so the whole
// join is one step, and a call that finds no match returns false with the level unchanged.
bool EditorModel::joinLines(S32 firstIndex)
{
    VtObject *first = objectAt(*levelDatabase, firstIndex);
    bool joined = false;
    for (S32 i = firstIndex + 1; i < levelDatabase->getObjectCount();)
    {
        VtObject *other = objectAt(*levelDatabase, i);
        const S32 n = other->getVertCount();
        if (!other->isSelected() || other->getObjectTypeNumber() != first->getObjectTypeNumber() ||
            first->getVertCount() + n > MaxJoinedVertices)
        {
            i++;
            continue;
        }
        // Read again on each pass, since a join may have moved either end of the first line.
        const Point head = first->getVert(0), tail = first->getVert(first->getVertCount() - 1);
        const Point otherHead = other->getVert(0), otherTail = other->getVert(n - 1);
        const bool matched = samePoint(otherHead, head) || samePoint(otherTail, head) ||
                             samePoint(tail, otherHead) || samePoint(tail, otherTail);
        if (!matched)
        {
            i++;
            continue;
        }
        if (!joined) saveUndoState(false);
        joined = true;
        // The four cases add the other line's vertices from the shared end outwards and leave out
        // the shared vertex. If first is A, B and other is A, C, D, adding C and then D to the
        // front gives D, C, A, B.
        if (samePoint(otherHead, head))
            for (S32 v = 1; v < n; v++)
                first->addVertFront(other->getVert(v));
        else if (samePoint(otherTail, head))
            for (S32 v = n - 2; v >= 0; v--)
                first->addVertFront(other->getVert(v));
        else if (samePoint(tail, otherHead))
            for (S32 v = 1; v < n; v++)
                first->addVert(other->getVert(v), true);
        else
            for (S32 v = n - 2; v >= 0; v--)
                first->addVert(other->getVert(v), true);
        // i is not advanced here, as the removal may have put another object at this index.
        deleteItem(i, false);
    }
    return joined;
}

// Replaces the first polygon's outline with the union of the selected polygons of its type and
// deletes the rest. The first object survives, so it keeps its own properties. Returns false, with
// nothing changed, if the union is not a single outline or has too many vertices.
bool EditorModel::joinPolygons(S32 firstIndex)
{
    VtObject *first = objectAt(*levelDatabase, firstIndex);
    const bool clockwise = isWoundClockwise(*first->getOutline());
    std::vector<Vector<Point>> outlines{*first->getOutline()};
    std::vector<VtObject *> others;
    for (S32 i = firstIndex + 1; i < levelDatabase->getObjectCount(); i++)
    {
        VtObject *other = objectAt(*levelDatabase, i);
        if (!other->isSelected() || other->getObjectTypeNumber() != first->getObjectTypeNumber()) continue;
        outlines.push_back(*other->getOutline());
        // Outlines that wind the other way are reversed in the copy, so all the inputs have the
        // winding of the first.
        if (isWoundClockwise(outlines.back()) != clockwise)
            std::reverse(outlines.back().begin(), outlines.back().end());
        others.push_back(other);
    }
    if (others.empty()) return false;
    Vector<const Vector<Point> *> inputs;
    // Pointers are taken only once outlines has stopped growing, because a push_back may move its
    // elements and leave earlier pointers dangling.
    for (const Vector<Point> &outline : outlines)
        inputs.push_back(&outline);
    Vector<Vector<Point>> merged;
    // Only the outlines were read so far: a refused join changes nothing.
    if (!unionPolygons(inputs, merged) || merged.size() != 1 || S32(merged[0].size()) > MaxJoinedVertices)
        return false;

    saveUndoState(false);
    first->clearVerts();
    for (const Point &p : merged[0])
        first->addVert(p, true);
    for (auto other = others.rbegin(); other != others.rend(); ++other)
        deleteItem(indexOf(*levelDatabase, *other), false);
    return true;
}

// Joins around the first selected polyline or polygon in level order and tries no other, whether
// or not that join succeeds. The last object is not considered as a start, since nothing comes
// after it to join.
void EditorModel::joinSelection()
{
    const S32 count = levelDatabase->getObjectCount();
    for (S32 i = 0; i < count - 1; i++)
    {
        VtObject *first = objectAt(*levelDatabase, i);
        const GeomType kind = first->getGeomType();
        if (!first->isSelected() || (kind != geomPolyLine && kind != geomPolygon)) continue;
        if (!(kind == geomPolyLine ? joinLines(i) : joinPolygons(i))) return;
        // Only the joined object ends up selected.
        unselectAll();
        needsSave = true;
        autoSave();
        first->onGeomChanged();
        first->setSelected(true);
        refreshWallSelection();
        return;
    }
}

void EditorModel::changeWallWidth(S32 delta)
{
    // One undo state covers a run of width changes: once the flag is set, later calls save none
    // until it is cleared.
    if (!wallWidthChangeRecorded) saveUndoState(false);
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (object->isSelected() && isWallItemType(object->getObjectTypeNumber()))
            static_cast<WallItem *>(object)->changeWidth(delta);
    }
    wallWidthChangeRecorded = true;
}

// Gives the id to the first selected object in level order and then stops, so several selected
// objects do not end up with the same id. Nothing happens if the id is already the same.
void EditorModel::setSelectedObjectId(S32 id)
{
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected()) continue;
        if (object->getUserAssignedId() != id)
        {
            object->setUserAssignedId(id, true);
            forgetSavedState();
        }
        return;
    }
}

void EditorModel::applyPromptValue(const std::string &text, S32 kind)
{
    // An emptied id prompt takes the id away (id 0); any other text that is
    // not a finite number would turn or shrink the selection to nothing, so
    // it does nothing.
    if (kind == IdPrompt && text.empty())
    {
        setSelectedObjectId(0);
        return;
    }
    char *end = nullptr;
    const F64 value = std::strtod(text.c_str(), &end);
    // Refuses text with no number, text with anything after the number, such as "12abc", and the
    // "inf" and "nan" that strtod accepts.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return;
    switch (kind)
    {
    case IdPrompt:
        // Converting a value outside the range of S32 is undefined, so the range is tested first.
        // A fraction is cut off: 3.7 becomes id 3.
        if (value >= F64(std::numeric_limits<S32>::min()) && value <= F64(std::numeric_limits<S32>::max()))
            setSelectedObjectId(S32(value));
        break;
    case RotateAboutOriginPrompt:
        // The typed angle is negated, so 90 turns the selection by -90. A number that is finite as
        // F64 may be too large for F32, which is why rotateSelection tests again.
        rotateSelection(F32(-value), true);
        break;
    case RotatePrompt:
        rotateSelection(F32(-value), false);
        break;
    case ScalePrompt:
        scaleSelection(F32(value));
        break;
    default:
        break;
    }
}

// Places a copy of the dock template with this type number at the snapped mouse position. Only
// types now in the dock can be inserted.
void EditorModel::insertObjectOfType(U8 typeNumber)
{
    if (dragging) return;
    unselectAll();
    for (const std::shared_ptr<VtObject> &item : dockItems)
    {
        if (item->getObjectTypeNumber() != typeNumber) continue;
        VtObject *copy = item->newCopy();
        if (!copy) return;
        // Saved after the copy has succeeded, so no undo state has to be dropped here.
        saveUndoState(false);
        copy->newObjectFromDock(F32(gridSize));
        copy->moveToPoint(snapPoint(levelDatabase.get(), getMouseLevelPos(), false), 0);
        addToEditor(copy);
        validateLevel();
        needsSave = true;
        autoSave();
        return;
    }
}

namespace
{
// Team -1 is neutral and -2 hostile, and an object may refuse either. Any other number is accepted
// here, as setTeamOfSelection has already compared it with the team count.
bool takesTeam(const VtObject &object, S32 team)
{
    if (team == -1) return object.canBeNeutral();
    if (team == -2) return object.canBeHostile();
    return true;
}
} // namespace

EditorModel::TeamChange EditorModel::setTeamOfSelection(S32 team)
{
    // Kept for the dock as well: populateDock hands it to the templates it builds.
    currentTeam = team;
    const bool selection = anySelectedOrVertex();
    if (selection) saveUndoState(false);
    // Team indexes start at 0, so with two teams 2 is refused. The negative neutral and hostile
    // values pass.
    if (team >= game.getTeamCount())
    {
        // A refused team press changes nothing, so it leaves no undo step.
        if (selection) dropLastUndoState();
        return TeamChange::BeyondTeams;
    }
    for (const std::shared_ptr<VtObject> &item : dockItems)
        if (item->hasTeam() && takesTeam(*item, team)) item->setTeam(team);
    bool changed = false;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (!object->isSelected() || !object->hasTeam() || !takesTeam(*object, team)) continue;
        object->setTeam(team);
        changed = true;
    }
    // Reached also when only vertices are selected, or when no selected object takes the team, so
    // the undo state saved above is dropped again.
    if (!changed)
    {
        if (selection) dropLastUndoState();
        return TeamChange::Unchanged;
    }
    validateLevel();
    needsSave = true;
    autoSave();
    return TeamChange::Changed;
}

} // namespace Vyn
