// What lies under the editor's mouse, and dragging what it grabbed.
#include "editor/EditorModel.h"

#include "core/GeomUtils.h"
#include "game/Game.h"
#include "game/items/LineItem.h"
#include "game/objects/ObjType.h"
#include "game/objects/VtObject.h"
#include "game/objects/WallItem.h"
#include "game/objects/WallSegment.h"
#include "game/objects/WallSegmentManager.h"
#include "game/ship/EngineeredItem.h"

#include <cmath>

namespace Vyn
{

namespace
{
constexpr S32 DockMargin = 15;       // canvas units between the dock and the canvas edges
constexpr F32 FineGridStep = 0.1f;   // of the grid size, at scales of MinFineGridScale and above
constexpr F32 CoarseGridStep = 0.5f; // below it
constexpr F32 MinFineGridScale = 0.5f;

// moveSelection casts whatever passes this test to EngineeredItem, so a type added here must
// derive from that class.
bool isEngineered(const VtObject *object)
{
    const U8 type = object->getObjectTypeNumber();
    return type == TypeNumber::Turret || type == TypeNumber::ForceFieldProjector;
}

// True for a whole selection as well as for a few picked vertices. Hit-testing uses it to rank
// objects, snapping to leave out what is being moved.
bool selectedOrVertex(const VtObject *object)
{
    return object->isSelected() || object->anyVertSelected();
}

// True when p lies in one of the triangles of the list (three points each).
bool trianglesContain(const Vector<Point> &triangles, const Point &p)
{
    // The bound i + 2 drops an incomplete triple at the end, so a list of 7 points is read as two
    // triangles and an empty list contains nothing.
    for (S32 i = 0; i + 2 < triangles.size(); i += 3)
        if (polygonContainsPoint(&triangles[i], 3, p)) return true;
    return false;
}
} // namespace

VtObject *EditorModel::getHitItem() const
{
    return hitItem.getPointer();
}

VtObject *EditorModel::getDragObject() const
{
    return dragObject.getPointer();
}

// Works in canvas units with inclusive borders. With a canvas of 800 by 600 and a dock 50 wide,
// the dock spans x from 735 to 785 and y from 15 to 585.
bool EditorModel::isMouseOverDock() const
{
    return mousePos.x >= canvasWidth - dockWidth - DockMargin && mousePos.x <= canvasWidth - DockMargin &&
           mousePos.y >= DockMargin && mousePos.y <= canvasHeight - DockMargin;
}

// ---- Hit-testing ----

bool EditorModel::hitVertex(VtObject *object)
{
    // The handle is a square around the vertex, measured on the canvas, while the selection offset
    // is added in level units before the conversion. Walking backwards lets the higher index win
    // where two handles overlap.
    const F32 radius = object->getEditorRadius(currentScale);
    const Point offset = object->getEditorSelectionOffset(currentScale);
    for (S32 i = object->getVertCount() - 1; i >= 0; i--)
    {
        const Point handle = levelToCanvas(object->getVert(i) + offset);
        if (std::fabs(mousePos.x - handle.x) > radius || std::fabs(mousePos.y - handle.y) > radius) continue;
        hitItem = object;
        hitVertexIndex = i;
        return true;
    }
    return false;
}

// Finds the first edge within reach, which need not be the nearest one. It sets hitEdgeIndex to
// the vertex where the edge starts; findHitVertex and onRightMouseDown count on that meaning.
bool EditorModel::hitEdge(VtObject *object, const Point &p)
{
    if (object->getGeomType() == geomPoint) return false;
    const Vector<Point> *poly = object->getEditorHitPoly();
    if (!poly || poly->size() < 2) return false;
    const S32 count = poly->size();
    const bool closed = object->getGeomType() == geomPolygon;
    // A polygon's closing edge is tried first.
    for (S32 n = closed ? -1 : 0; n < count - 1; n++)
    {
        // For a polygon of four points the first round has n = -1 and tests the edge from 3 to 0,
        // then follow 0-1, 1-2 and 2-3. An open line starts at 0 and never joins its ends.
        const S32 first = n < 0 ? count - 1 : n;
        const S32 second = n < 0 ? 0 : n + 1;
        Point projection;
        if (!projectPointOnSegment(p, (*poly)[first], (*poly)[second], projection)) continue;
        // The points are in level units, so dividing by the scale keeps the reach the same on the
        // canvas at each zoom: at scale 2 it is half as long in the level.
        if (projection.distanceTo(p) >= EdgeHitDistance / currentScale) continue;
        hitItem = object;
        hitEdgeIndex = first;
        return true;
    }
    return false;
}

// The vertex test goes first and ends the search when it succeeds, so a vertex hit leaves
// hitEdgeIndex at -1 and a corner can be grabbed although its edges pass through it.
bool EditorModel::hitTestObject(VtObject *object, const Point &p)
{
    return hitVertex(object) || hitEdge(object, p);
}

// Last resort for a mouse inside an area and away from its outline. It sets hitItem alone; vertex
// and edge index stay at -1, which later code reads as a hit on the whole object. Wall fills come
// before polygon fills.
void EditorModel::hitWallFillsAndPolygons(const Vector<DatabaseObject *> &near, const Point &p)
{
    const Rect square(p - Point(HitSearchHalfSize, HitSearchHalfSize),
                      p + Point(HitSearchHalfSize, HitSearchHalfSize));
    Vector<DatabaseObject *> segments;
    wallsOf(levelDatabase.get())->getWallSegmentDatabase()->findObjects(isAnyType, segments, square);
    for (DatabaseObject *found : segments)
    {
        auto *segment = static_cast<WallSegment *>(found);
        if (!trianglesContain(segment->getTriangulatedFillPoints(), p)) continue;
        // A segment knows its wall by serial number only. The nearby objects are searched first
        // because they are few; the full level list is the fallback for an owner the square search
        // did not return. A segment without any match is passed over.
        auto ownsSegment = [&](DatabaseObject *object)
        { return static_cast<VtObject *>(object)->getSerialNumber() == segment->getOwner(); };
        for (DatabaseObject *object : near)
            if (ownsSegment(object)) return void(hitItem = static_cast<VtObject *>(object));
        for (DatabaseObject *object : *levelDatabase->getObjectList())
            if (ownsSegment(object)) return void(hitItem = static_cast<VtObject *>(object));
    }
    for (DatabaseObject *found : near)
    {
        auto *object = static_cast<VtObject *>(found);
        if (object->getGeomType() != geomPolygon || !object->getFill()) continue;
        if (trianglesContain(*object->getFill(), p)) return void(hitItem = object);
    }
}

// The old item is unlit before the search replaces hitItem, otherwise it would stay lit with
// nothing left pointing to it. findHitVertex comes last because it works from the new hitItem and
// hitEdgeIndex.
void EditorModel::updateHover()
{
    if (hitItem) hitItem->setLitUp(false);
    findHitItemAndEdge();
    findHoverDockItem();
    // Any snapping mode other than 0 counts as the space key being held, and then single vertices
    // are not offered for picking.
    const bool spaceHeld = snappingMode != 0;
    if (hitItem && !spaceHeld && hitVertexIndex != -1 && !hitItem->isVertSelected(hitVertexIndex))
        hitItem->setVertexLitUp(hitVertexIndex);
    if (hitItem) hitItem->setLitUp(true);
    findHitVertex();
}

void EditorModel::findHitItemAndEdge()
{
    // All three results are reset together, since the tests below write just the ones they find
    // and callers compare the indices with -1.
    hitItem = nullptr;
    hitEdgeIndex = -1;
    hitVertexIndex = -1;
    const Point p = getMouseLevelPos();
    const Rect square(p - Point(HitSearchHalfSize, HitSearchHalfSize),
                      p + Point(HitSearchHalfSize, HitSearchHalfSize));
    Vector<DatabaseObject *> near;
    levelDatabase->findObjects(isAnyType, near, square);

    // Selected objects first, so a selection under another object stays reachable.
    for (bool selectedPass : {true, false})
        for (S32 i = near.size() - 1; i >= 0; i--)
        {
            auto *object = static_cast<VtObject *>(near[i]);
            if (selectedOrVertex(object) != selectedPass) continue;
            if (hitTestObject(object, p)) return;
        }
    // Reached when no object has a vertex or edge under the mouse, so an outline lying over a
    // filled area wins against the fill.
    hitWallFillsAndPolygons(near, p);
}

// Chooses the object and vertex that a drag will hold on to. A selected object under the mouse
// gives its vertex nearest to the mouse, or the nearer end of the edge that was hit. Otherwise the
// first selected vertex in the level is taken, wherever the mouse is.
void EditorModel::findHitVertex()
{
    // During a drag the grabbed vertex must stay the same, because dragAnchor and dragDelta are
    // measured from it.
    if (dragging) return;
    dragObject = nullptr;
    dragVertexIndex = -1;
    const Point p = getMouseLevelPos();
    if (!hitItem || !hitItem->isSelected())
    {
        for (DatabaseObject *found : *levelDatabase->getObjectList())
        {
            auto *object = static_cast<VtObject *>(found);
            for (S32 i = 0; i < object->getVertCount(); i++)
                if (object->isVertSelected(i))
                {
                    dragObject = object;
                    dragVertexIndex = i;
                    return;
                }
        }
        return;
    }
    dragObject = hitItem.getPointer();
    if (hitEdgeIndex == -1)
    {
        F32 best = 0;
        for (S32 i = 0; i < hitItem->getVertCount(); i++)
        {
            const F32 distance = hitItem->getVert(i).distSquared(p);
            // The test for -1 lets the first vertex in whatever its distance, so best needs no
            // large starting value. On a tie the lower index stays. An object without vertices
            // leaves -1, and dragSelection then does nothing.
            if (dragVertexIndex != -1 && distance >= best) continue;
            best = distance;
            dragVertexIndex = i;
        }
        return;
    }
    const S32 i = hitEdgeIndex;
    // The end of an edge wraps round: with four vertices, edge 3 runs from vertex 3 to vertex 0.
    const S32 j = i + 1 < hitItem->getVertCount() ? i + 1 : 0;
    dragVertexIndex = hitItem->getVert(i).distSquared(p) < hitItem->getVert(j).distSquared(p) ? i : j;
}

// ---- Snapping ----

Point EditorModel::snapToGrid(const Point &p) const
{
    if (snappingMode != 0) return p;
    // With a grid size of 100 the step is 10 at scale 1 and 50 at scale 0.4. An x of 132 becomes
    // 130 in the first case (13.2 + 0.5 floors to 13) and 150 in the second (2.64 + 0.5 floors to
    // 3). Using floor keeps the rounding uniform across zero.
    const F32 step = gridSize * (currentScale >= MinFineGridScale ? FineGridStep : CoarseGridStep);
    return Point(step * std::floor(p.x / step + 0.5f), step * std::floor(p.y / step + 0.5f));
}

// Wall corners attract during a drag, but not in mode 2. If the dragged object is itself a wall
// type, it must be a PolyWall; other objects, or none, pass.
bool EditorModel::wallCornerSnappingOn() const
{
    if (!dragging || snappingMode == 2) return false;
    if (dragObject && isWallType(dragObject->getObjectTypeNumber()))
        return dragObject->getObjectTypeNumber() == TypeNumber::PolyWall;
    return true;
}

Point EditorModel::snapPoint(GridDatabase *database, const Point &p, bool ignoreDock)
{
    // Over the dock the point follows the mouse freely, unless the caller asks to ignore the dock.
    if (isMouseOverDock() && !ignoreDock) return p;
    if (dragging)
    {
        for (DatabaseObject *found : *levelDatabase->getObjectList())
            if (static_cast<VtObject *>(found)->isSelected())
                static_cast<VtObject *>(found)->setSnapped(false);
        // These items get the grid point and no vertex or corner snapping, since moveSelection
        // passes their position on to mountToWall.
        if (dragObject && isEngineered(dragObject.getPointer())) return snapToGrid(p);
    }
    Point best = p;
    F32 limit = VertexSnapDistance / currentScale;
    if (snappingMode == 0)
    {
        best = snapToGrid(p);
        // The grid point is the first candidate and its squared distance the limit, so a vertex
        // must lie closer to win. With p at (132, 0) and the grid point at (130, 0) the limit is
        // 4: a vertex at (133, 0) wins with 1, one at (135, 0) loses with 9.
        limit = p.distSquared(best);
    }
    // Mode 2 means no snapping at all: the grid branch was skipped, so this hands back p
    // unchanged.
    if (snappingMode == 2) return best;
    for (DatabaseObject *found : *database->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        // What is being moved must not attract itself, or the selection would stick to its own
        // vertices.
        if (selectedOrVertex(object)) continue;
        for (S32 i = 0; i < object->getVertCount(); i++)
        {
            const F32 distance = object->getVert(i).distSquared(p);
            if (distance >= limit) continue;
            best = object->getVert(i);
            limit = distance;
        }
    }
    if (!wallCornerSnappingOn()) return best;
    const Vector<Point> &edges = wallsOf(database)->getWallEdgePoints();
    // Every second edge point is tested, and the first that beats the limit so far is returned at
    // once, ahead of the grid or vertex found above.
    for (S32 i = 0; i < edges.size(); i += 2)
        if (edges[i].distSquared(p) < limit) return edges[i];
    return best;
}

// ---- Dragging ----

void EditorModel::duplicateSelection()
{
    // The sources are gathered first because the copies go into the same level database, and the
    // loop must not walk a list that grows under it.
    Vector<VtObject *> sources;
    for (DatabaseObject *found : *levelDatabase->getObjectList())
        if (static_cast<VtObject *>(found)->isSelected()) sources.push_back(static_cast<VtObject *>(found));
    for (VtObject *source : sources)
    {
        VtObject *copy = source->newCopy();
        if (!copy) continue;
        copy->setSelected(true);
        // The copy takes over the roles of its source, so the drag carries the copies away while
        // the originals stay in place, unselected. A source that yields no copy stays selected and
        // is dragged itself.
        if (hitItem.getPointer() == source) hitItem = copy;
        if (dragObject.getPointer() == source) dragObject = copy;
        source->unselect();
        copy->addToGame(&game, levelDatabase.get());
        copy->onGeomChanged();
    }
    duplicatedOnDrag = true;
}

// Needs a valid dragObject and dragVertexIndex, which dragSelection checks beforehand. The undo
// state is saved before the duplicates are made, so that undoing removes them as well.
void EditorModel::startDragging(bool takeUndo)
{
    if (takeUndo) saveUndoState(true);
    dragAnchor = dragObject->getVert(dragVertexIndex);
    if (ctrlHeld) duplicateSelection();
    refreshWallSelection();
    dragging = true;
    dragDelta = Point(0, 0);
    // Filled after duplicateSelection so that the copies have entries too. moveSelection pairs
    // these positions with the object list by index, so the list must keep its order for as long
    // as the drag lasts.
    dragStartPositions.clear();
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        dragStartPositions.push_back(object->getVert(0));
}

// Whole objects are placed from their start position plus the total delta, so snapping errors do
// not add up. Objects with single selected vertices have no stored start for these and move by the
// change since the last call: from a delta of 5 to one of 8 they move by 3.
void EditorModel::moveSelection(const Point &oldDelta)
{
    const Vector<DatabaseObject *> &objects = *levelDatabase->getObjectList();
    for (S32 index = 0; index < objects.size() && index < S32(dragStartPositions.size()); index++)
    {
        auto *object = static_cast<VtObject *>(objects[index]);
        // Take vertices at (10, 10) and (20, 10) and a delta of (5, 0). Vertex 1 goes to (25, 10),
        // then vertex 0 to (15, 10). In the opposite order vertex 1 would see a gap of 5 instead
        // of 10 and the object would shrink.
        if (object->isSelected())
        {
            // Vertex 0 last: the others are placed relative to it.
            for (S32 n = object->getVertCount() - 1; n >= 0; n--)
                object->setVert(
                    dragStartPositions[index] + dragDelta + (object->getVert(n) - object->getVert(0)), n);
            object->onGeomChanging();
            if (isEngineered(object))
                static_cast<EngineeredItem *>(object)->mountToWall(
                    snapToGrid(dragStartPositions[index] + dragDelta), wallsOf(levelDatabase.get()));
        }
        else if (object->anyVertSelected())
        {
            for (S32 n = 0; n < object->getVertCount(); n++)
                if (object->isVertSelected(n)) object->setVert(object->getVert(n) + dragDelta - oldDelta, n);
            object->onGeomChanging();
        }
    }
}

void EditorModel::setDragSelectOrigin(const Point &level)
{
    dragSelectOrigin = level;
}

void EditorModel::clearDraggingDockItem()
{
    draggingDockItem = nullptr;
}

void EditorModel::beginLeftPress()
{
    clearDraggingDockItem();
    finishNewWallOrLine();
    dragSelectOrigin = getMouseLevelPos();
}

// Ends the drawing begun by onRightMouseDown. A single vertex makes no wall or line, so the item
// is thrown away along with the undo state saved at its start.
void EditorModel::finishNewWallOrLine()
{
    if (!newWallOrLine) return;
    if (newWallOrLine->getVertCount() < 2)
    {
        newWallOrLine.reset();
        dropLastUndoState();
        return;
    }
    // Ownership passes to addToEditor. The release also empties newWallOrLine, so the next right
    // press begins a new item instead of extending this one.
    addToEditor(newWallOrLine.release());
    validateLevel();
    needsSave = true;
    autoSave();
}

bool EditorModel::pressDockItem()
{
    unselectAll();
    findHoverDockItem();
    draggingDockItem = hoverDockItem.getPointer();
    return draggingDockItem;
}

void EditorModel::pressLevel(bool shiftOnly, bool spaceHeld)
{
    VtObject *hit = hitItem.getPointer();
    // A point object is picked as a whole, even when the mouse is on its vertex.
    const bool vertexHit = hit && !spaceHeld && hitVertexIndex != -1 && hit->getGeomType() != geomPoint;
    if (shiftOnly)
    {
        if (vertexHit)
        {
            if (hit->isVertSelected(hitVertexIndex))
                hit->unselectVert(hitVertexIndex);
            else
                hit->addVertToSelection(hitVertexIndex);
        }
        else if (!hit)
            beginDragSelect();
        else
            hit->setSelected(!hit->isSelected());
    }
    else
        pressLevelWithoutShift(hit, vertexHit);
    refreshWallSelection();
}

void EditorModel::pressLevelWithoutShift(VtObject *hit, bool vertexHit)
{
    // Pressing a vertex of a fully selected object narrows the selection to that vertex.
    if (vertexHit && hit->isSelected())
    {
        unselectAll();
        hit->selectVert(hitVertexIndex);
    }
    // A press on the selection keeps it, ready for a drag.
    if (hit && hit->isSelected()) return;
    if (!hit)
    {
        beginDragSelect();
        unselectAll();
        return;
    }
    // A vertex already picked keeps the other picked vertices, so several can be dragged together.
    if (vertexHit && hit->isVertSelected(hitVertexIndex)) return;
    unselectAll();
    if (vertexHit)
        hit->selectVert(hitVertexIndex);
    else
        hit->setSelected(true);
}

void EditorModel::dragSelection(bool takeUndo)
{
    if (dragSelecting) return;
    findHitVertex();
    if (!dragObject || dragVertexIndex == -1) return;
    if (!dragging) startDragging(takeUndo);
    const Point mouse = getMouseLevelPos();
    const bool pointOrVertices =
        dragObject->getGeomType() == geomPoint || (hitItem && hitItem->anyVertSelected());
    // A point or vertex jumps to the mouse, a larger object keeps the offset at which it was
    // grabbed. With the anchor at (100, 100), a press at (104, 100) and the mouse now at (114,
    // 100), the target is (110, 100).
    const Point target = pointOrVertices ? mouse : dragAnchor + (mouse - dragSelectOrigin);
    const Point snapped = snapPoint(levelDatabase.get(), target, false);
    const Point oldDelta = dragDelta;
    // Just the anchor vertex is snapped. The rest of the selection moves by the same delta and
    // keeps its shape and spacing.
    dragDelta = snapped - dragAnchor;
    moveSelection(oldDelta);
}

void EditorModel::onMouseDragged(bool rightButtonDown)
{
    if (newWallOrLine || dragSelecting) return;
    // With the right button, onRightMouseDown has already saved the undo state, and a second one
    // would split the action into two steps.
    bool takeUndo = !rightButtonDown;
    if (draggingDockItem)
    {
        pullDockItemIntoLevel();
        takeUndo = false;
    }
    dragSelection(takeUndo);
}

// Collects first and removes afterwards, because removal changes the list being walked.
void EditorModel::deleteSelected()
{
    Vector<DatabaseObject *> doomed;
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        if (static_cast<VtObject *>(object)->isSelected()) doomed.push_back(object);
    for (DatabaseObject *object : doomed)
        levelDatabase->removeFromDatabase(object, true);
}

// Closes a drag in one of several ways: a dock item let go over the dock is forgotten, a selection
// dropped there in Items mode is deleted, a drag without effect gives back its undo state, and a
// real change is finished and saved.
void EditorModel::onFinishedDragging()
{
    dragging = false;
    edgeVertexPending = false;
    if (isMouseOverDock() && draggingDockItem)
    {
        // Nothing was pulled in yet, so there is no change to take back.
        draggingDockItem = nullptr;
        return;
    }
    // Over the plugin list the objects are dropped where they are.
    if (isMouseOverDock() && dockMode == DockMode::Items)
    {
        deleteSelected();
        onDatabaseChanged(levelDatabase.get());
        needsSave = true;
        dragObject = nullptr;
        dragVertexIndex = -1;
        hitItem = nullptr;
        validateLevel();
        duplicatedOnDrag = false;
        updateHover();
        return;
    }
    if (draggingDockItem) return;
    // The drag counts as no change if the grabbed vertex is back at its anchor. Duplicates are a
    // change even when they were not moved, and an inserted vertex is one too, so its undo state
    // is kept.
    if (!duplicatedOnDrag && (!dragObject || dragObject->getVert(dragVertexIndex) == dragAnchor))
    {
        if (!vertexInserted)
            cancelDragUndoState();
        else
            vertexInserted = false;
        return;
    }
    // While dragging, moveSelection calls just onGeomChanging; the closing onGeomChanged is called
    // here, once for each moved object.
    for (DatabaseObject *found : *levelDatabase->getObjectList())
        if (selectedOrVertex(static_cast<VtObject *>(found))) static_cast<VtObject *>(found)->onGeomChanged();
    needsSave = true;
    autoSave();
    duplicatedOnDrag = false;
}

// ---- Drawing with the right button ----

void EditorModel::onRightMouseDown(bool lineKeyHeld)
{
    if (newWallOrLine)
    {
        if (newWallOrLine->getVertCount() >= MaxWallVertices) return;
        newWallOrLine->addVert(snapPoint(levelDatabase.get(), getMouseLevelPos(), false), true);
        newWallOrLine->onGeomChanging();
        return;
    }
    saveUndoState(true);
    unselectAll();
    refreshWallSelection();
    VtObject *edgeOwner = hitEdgeIndex != -1 ? hitItem.getPointer() : nullptr;
    if (edgeOwner && (edgeOwner->getGeomType() == geomPolyLine || edgeOwner->getGeomType() == geomPolygon))
    {
        if (edgeOwner->getVertCount() >= MaxWallVertices) return;
        const Point p = snapPoint(levelDatabase.get(), getMouseLevelPos(), false);
        edgeVertexPending = true;
        // The new vertex goes right behind the start of the edge. On the closing edge of a polygon
        // with four vertices, hitEdgeIndex is 3 and the vertex is added at index 4, the end of the
        // list.
        edgeOwner->insertVert(p, hitEdgeIndex + 1);
        edgeOwner->selectVert(hitEdgeIndex + 1);
        vertexInserted = true;
        edgeOwner->onGeomChanging();
        edgeOwner->onGeomChanged();
        dragSelectOrigin = p;
        return;
    }
    if (lineKeyHeld)
        newWallOrLine = std::make_unique<LineItem>();
    else
        newWallOrLine = std::make_unique<WallItem>();
    newWallOrLine->setTeam(currentTeam);
    newWallOrLine->addVert(snapPoint(levelDatabase.get(), getMouseLevelPos(), false), true);
}

// ---- Selection ----

void EditorModel::beginDragSelect()
{
    dragSelectOrigin = getMouseLevelPos();
    dragSelecting = true;
}

// Adds to the selection and takes nothing away. An object must have all its vertices inside the
// band, borders included; one without vertices is not picked.
void EditorModel::endDragSelect()
{
    if (!dragSelecting) return;
    const Rect band(dragSelectOrigin, getMouseLevelPos());
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        bool inside = object->getVertCount() > 0;
        for (S32 i = 0; i < object->getVertCount() && inside; i++)
        {
            const Point v = object->getVert(i);
            inside = v.x >= band.min.x && v.x <= band.max.x && v.y >= band.min.y && v.y <= band.max.y;
        }
        if (inside) object->setSelected(true);
    }
    dragSelecting = false;
    refreshWallSelection();
}

// Copies the selection of the wall objects into the wall manager by serial number. It starts from
// a cleared state, so it must run after the selection has changed, and the outline is rebuilt once
// at the end.
void EditorModel::refreshWallSelection()
{
    WallSegmentManager *walls = wallsOf(levelDatabase.get());
    walls->clearSelected();
    for (DatabaseObject *found : *levelDatabase->getObjectList())
    {
        auto *object = static_cast<VtObject *>(found);
        if (isWallType(object->getObjectTypeNumber()) && object->isSelected())
            walls->setSelected(object->getSerialNumber(), true);
    }
    walls->rebuildSelectedOutline();
}

// Leaves the wall manager's own selection as it is; pressLevel and onRightMouseDown call
// refreshWallSelection afterwards.
void EditorModel::unselectAll()
{
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        static_cast<VtObject *>(object)->unselect();
}

void EditorModel::selectAll()
{
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        static_cast<VtObject *>(object)->setSelected(true);
    refreshWallSelection();
}

// First means first in the level's object list, not the one selected earliest. Null when nothing
// is selected.
VtObject *EditorModel::getFirstSelected() const
{
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        if (static_cast<VtObject *>(object)->isSelected()) return static_cast<VtObject *>(object);
    return nullptr;
}

void EditorModel::unselectAllButFirst()
{
    VtObject *first = getFirstSelected();
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        if (object != first) static_cast<VtObject *>(object)->setSelected(false);
    refreshWallSelection();
}

bool EditorModel::isIdUsedByUnselected(S32 id) const
{
    for (DatabaseObject *object : *levelDatabase->getObjectList())
    {
        auto *item = static_cast<VtObject *>(object);
        if (!item->isSelected() && item->getUserAssignedId() == id) return true;
    }
    return false;
}

bool EditorModel::anySelected() const
{
    return countSelected() > 0;
}

bool EditorModel::anySelectedOrVertex() const
{
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        if (selectedOrVertex(static_cast<VtObject *>(object))) return true;
    return false;
}

// Counts whole objects by adding up the flags; an object with just some vertices selected is
// covered by anySelectedOrVertex instead.
S32 EditorModel::countSelected() const
{
    S32 count = 0;
    for (DatabaseObject *object : *levelDatabase->getObjectList())
        count += static_cast<VtObject *>(object)->isSelected();
    return count;
}

} // namespace Vyn
