/*
 * Runs a wall-mounted projector and the life of the one field it owns. Two searches for the beam's
 * end stand side by side: updateFieldEnd() asks the wall segment model and stores the result for
 * the editor, while createField() asks the projector's own database and builds the real field.
 * onEnabled() and onDisabled() make and delete that field, and mField records whether there is
 * one.
 */
#include "game/ship/ForceFieldProjector.h"

#include "core/Colors.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/objects/WallSegmentManager.h"
#include "media/render/ItemRenderers.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(ForceFieldProjector);
VYN_LEVEL_OBJECT_CLASS(ForceFieldProjector);

ForceFieldProjector::ForceFieldProjector() : EngineeredItem(NeutralTeamIndex, Point(0, 0), Point(1, 0))
{
    initialize();
}

ForceFieldProjector::ForceFieldProjector(S32 team, const Point &mountPoint, const Point &mountNormal)
    : EngineeredItem(team, mountPoint, mountNormal)
{
    initialize();
}

// Geometry comes last: onGeomChanged() computes the field's end if the projector is mounted by
// then.
void ForceFieldProjector::initialize()
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::ForceFieldProjector);
    onGeomChanged();
}

// The tip lies out along the normal and the base along the wall. For a mount at (0, 0) with normal
// (1, 0), q is (0, -12) and the corners are (15, 0), (0, 12) and (0, -12).
Vector<Point> ForceFieldProjector::getProjectorGeometry(const Point &m, const Point &n)
{
    Point q(n.y, -n.x);
    q.normalize(BodyHalfWidth);
    Vector<Point> body;
    body.push_back(m + n * BodyHeight);
    body.push_back(m - q);
    body.push_back(m + q);
    return body;
}

// ---- The field ----

void ForceFieldProjector::updateFieldEnd()
{
    const Point start = getForceFieldStartPoint(getPos(), mMountNormal, 1);
    WallSegmentManager *manager = WallSegmentManager::of(getDatabase());
    DatabaseObject *hit = nullptr;
    // Without a wall segment model the search gets null, and the end falls at the full beam
    // length.
    findForceFieldEnd(manager ? manager->getWallSegmentDatabase() : nullptr, start, mMountNormal, mFieldEnd,
                      hit);
    // Becomes null when nothing was hit or the hit is not a wall segment.
    mEndSegment = dynamic_cast<WallSegment *>(hit);
    setExtent(Rect(getForceFieldGeometry(start, mFieldEnd, 1)));
}

void ForceFieldProjector::onEnabled()
{
    // The check on mField keeps a second call from making a second field; ghosts make none because
    // fields reach clients as ghosts of their own.
    if (!getDatabase() || isGhost() || mField) return;
    createField();
}

// Callers must make sure that no field exists, since mField is simply replaced. The end is
// searched afresh here and does not use mFieldEnd.
void ForceFieldProjector::createField()
{
    const Point start = getForceFieldStartPoint(getPos(), mMountNormal, 1);
    Point end;
    DatabaseObject *hit;
    findForceFieldEnd(getDatabase(), start, mMountNormal, end, hit);
    ForceField *field = new ForceField(getTeam(), start, end);
    mField = field;
    field->addToGame(mGame, mGame ? mGame->getGameObjDatabase() : getDatabase());
}

// Harmless when there is no field, so callers need not check first.
void ForceFieldProjector::onDisabled()
{
    if (ForceField *field = mField) field->deleteObject(0);
    mField = nullptr;
}

void ForceFieldProjector::idle(IdlePath path)
{
    if (path == IdlePathServer) healObject(getCurrentMove().time);
}

void ForceFieldProjector::onGeomChanged()
{
    if (mMounted) updateFieldEnd();
    EngineeredItem::onGeomChanged();
}

// ---- Drawing ----

void ForceFieldProjector::render()
{
    renderForceFieldProjector(mCollisionPolygon, getPos(), getColor(), isActive(), mHealth);
}

// An unmounted projector has no beam to show and is drawn as its dock icon. A mounted one is drawn
// as active with its beam up, using the end stored by updateFieldEnd(), so drawing does no wall
// search.
void ForceFieldProjector::renderEditor(F32 scale, bool snappingToWallCorners)
{
    if (!mMounted)
    {
        renderDock();
        return;
    }
    const ObjectHost *game = getGame<ObjectHost>();
    const Color color = game ? game->getTeamColor(getTeam()) : Colors::white;
    renderForceFieldProjector(mCollisionPolygon, getPos(), color, true, mHealth);
    const Point start = getForceFieldStartPoint(getPos(), mMountNormal, 1);
    renderForceField(getForceFieldGeometry(start, mFieldEnd, 1), color, true);
}

void ForceFieldProjector::renderDock()
{
    const ObjectHost *game = getGame<ObjectHost>();
    renderSquareIcon(getPos(), game ? game->getTeamColor(getTeam()) : Colors::white, 1, Colors::white, '>');
}

} // namespace Vyn
