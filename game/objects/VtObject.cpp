/*
 * Keeps an object's shape, database entry, game pointer and identity in step, and packs its team
 * and velocity for the network. A shape change runs through onPointsChanged or onGeomChanged to
 * the stored extent; onPointsChanged and setTeam also mark update bits for clients. addToGame ties
 * the object to its game and database. deleteObject only marks and queues an object that has a
 * game; the destructor takes it out of the database. radiusDamage combines the queries here to
 * find, filter and damage what surrounds a point.
 */
#include "game/objects/VtObject.h"

#include "core/Colors.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "core/SharedConstants.h"
#include "game/objects/KeptCast.h"
#include "game/objects/ObjType.h"
#include "media/RenderUtils.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlMath.h"
#include "tnl/tnlNetBase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vyn
{

namespace
{
// Process-wide id counters: serial numbers count up from 0, automatic level
// ids count down from -1.
S32 gNextSerialNumber = 0;
S32 gNextAutomaticId = 0;

constexpr F32 TwoPi = 2 * std::numbers::pi_v<F32>;
// Lengths from here on cannot be held as an integer length.
constexpr F32 MaxIntegerLength = 4294967296.0f;
} // namespace

// The pre-decrement hands out -1, then -2 and so on, so automatic ids stay apart from the positive
// ids that appendId writes.
VtObject::VtObject() : mTeam(NeutralTeamIndex), mUserAssignedId(--gNextAutomaticId)
{
    assignNewSerialNumber();
}

// The copy shares the source's serial number, level id and game until someone changes them;
// newCopy resets the serial number and game but keeps the level id. mJoinedGame and
// mLuaProxyDefunctFlag are left at their defaults, so destroying the copy does not mark the
// source's script proxy dead.
VtObject::VtObject(const VtObject &other)
    : DatabaseObject(other), NetObject(), EditorObject(other), mControllingClient(other.mControllingClient),
      mOwner(other.mOwner), mDisableCollisionCount(other.mDisableCollisionCount),
      mCreationTime(other.mCreationTime), mTeam(other.mTeam), mSerialNumber(other.mSerialNumber),
      mUserAssignedId(other.mUserAssignedId), mOriginalTypeNumber(other.mOriginalTypeNumber),
      mPrevMove(other.mPrevMove), mCurrentMove(other.mCurrentMove), mKillString(other.mKillString),
      mGame(other.mGame)
{
}

VtObject::~VtObject()
{
    // The database files some types in lists of their own: leave it under
    // the real number.
    if (isDeleted()) setObjectTypeNumber(mOriginalTypeNumber);
    // False because this object is already being destroyed; the database must not delete it again.
    removeFromDatabase(false);
    mGame = nullptr;
    if (mLuaProxyDefunctFlag) *mLuaProxyDefunctFlag = 1;
}

// ---- Shape and database ----

void VtObject::onPointsChanged()
{
    GeomObject::onPointsChanged();
    updateExtentInDatabase();
    markDirty(GeomMask);
}

// Unlike onPointsChanged, this marks no update bit, so the change alone sends nothing to clients.
void VtObject::onGeomChanged()
{
    GeomObject::onGeomChanged();
    updateExtentInDatabase();
}

void VtObject::updateExtentInDatabase()
{
    setExtent(calcExtents());
}

// ---- Game membership ----

void VtObject::addToGame(ObjectHost *game, GridDatabase *database)
{
    // Set before the object is filed and before the hook runs, so both can already reach the game.
    // The database may be null, but the game may not: its clock is read below.
    mGame = game;
    mJoinedGame = true;
    if (database) addToDatabase(database);
    mCreationTime = game->getCurrentTime();
    onAddedToGame(game);
}

void VtObject::onAddedToGame(ObjectHost *game)
{
    game->incrementObjectsAdded();
}

void VtObject::removeFromGame(bool deleteObject)
{
    // With deleteObject the database deletes this object: touch nothing after.
    if (deleteObject)
    {
        removeFromDatabase(true);
        return;
    }
    removeFromDatabase(false);
    // mJoinedGame stays set, so canBeDeletedByLua remains false even though the object is now
    // outside any game.
    mGame = nullptr;
}

// ---- Behaviour hooks ----

void VtObject::render(S32 layerIndex)
{
    // A subclass that overrides only the plain render is thus drawn once, on layer 1, however many
    // layers are passed.
    if (layerIndex == 1) render();
}

void VtObject::highlightDockItem()
{
    drawHollowSquare(getPos(), F32(getDockRadius()), &Colors::white);
}

Vector<Point> VtObject::getRepairLocations(const Point &repairOrigin)
{
    Vector<Point> locations;
    locations.push_back(getPos());
    return locations;
}

void VtObject::getBufferForBotZone(F32 radius, Vector<Point> &outline) const
{
    // Without a collision polygon, outline keeps whatever the caller had in it.
    if (const Vector<Point> *poly = getCollisionPoly()) offsetPolygon(*poly, outline, radius);
}

// ---- Level text ----

bool VtObject::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    const TNL::NetClassRep *classRep = getNetClassRep();
    TNL::logTyped(TNL::LogError, "Missing processArguments for %s", classRep ? classRep->getClassName() : "");
    return false;
}

std::string VtObject::appendId(const char *classWord) const
{
    std::string word = classWord;
    // Id 7 turns "Wall" into "Wall!7"; automatic negative ids and 0 leave the word bare.
    if (mUserAssignedId > 0) word += "!" + std::to_string(mUserAssignedId);
    return word;
}

// ---- Editor ----

void VtObject::prepareForDock(ObjectHost *game, const Point &point, S32 team)
{
    mGame = game;
    unselectVerts();
    setTeam(team);
}

void VtObject::newObjectFromDock(F32 gridSize)
{
    assignNewSerialNumber();
    updateExtentInDatabase();
    mGame = nullptr;
}

Point VtObject::getDockLabelPos() const
{
    return getPos() + Point(0, DockLabelOffset);
}

void VtObject::getHighlightedVertexHandles(F32 scale, Vector<VertexHandle> &handles) const
{
    // Dividing by the scale undoes the scaling in getEditorRadius: TestItem's 60 * scale comes
    // back as 60 level units.
    const F32 halfSize = getEditorRadius(scale) / scale;
    const bool objectLit = isSelected() || isLitUp();
    const bool pointObject = getGeomType() == geomPoint;
    const S32 count = getVertCount();

    for (S32 i = 0; i < count; i++)
    {
        const bool vertexSelected = isVertSelected(i);
        if (!vertexSelected && !isVertexLitUp(i) && !(objectLit && count == 1)) continue;
        // A selected point object is yellow even when its vertex is not itself selected; a handle
        // that is merely highlighted stays white.
        const bool yellow = vertexSelected || (isSelected() && pointObject);
        handles.push_back({getVert(i) + getEditorSelectionOffset(scale), halfSize, yellow});
    }
}

void VtObject::unselect()
{
    setSelected(false);
    setLitUp(false);
    unselectVerts();
}

// ---- Network ----

void VtObject::onGhostAddedBeforeUpdate(TNL::GhostConnection *connection)
{
    NetObject::onGhostAddedBeforeUpdate(connection);
    if (const GhostGameSource *source = dynamic_cast<const GhostGameSource *>(connection))
        mGame = source->getGhostGame();
}

bool VtObject::onGhostAdded(TNL::GhostConnection *connection)
{
    // If the base class refuses the ghost, it must not join the game or its database.
    if (!NetObject::onGhostAdded(connection)) return false;
    if (const GhostGameSource *source = dynamic_cast<const GhostGameSource *>(connection))
        if (ObjectHost *game = source->getGhostGame()) addToGame(game, game->getGameObjDatabase());
    return true;
}

F32 VtObject::updatePriority(NetObject *scopeObject, U32 updateMask, U32 updateSkips)
{
    // Every ghost of a connection's packet is asked with the same scope object.
    static KeptCast<const VtObject, TNL::NetObject> viewerOf;
    F32 priority = 0;
    if (const VtObject *viewer = viewerOf(scopeObject))
    {
        const Point centre = viewer->getExtent().getCenter();
        const Rect extent = getExtent();
        // Clamping the viewer's centre into the extent gives the closest point of the box, so a
        // long wall counts by its near part. A viewer inside the box gets offset 0.
        const Point nearest(std::clamp(centre.x, extent.min.x, extent.max.x),
                            std::clamp(centre.y, extent.min.y, extent.max.y));
        const Point offset = nearest - centre;
        // Gives 1 at distance 0, 0.5 at 250 and -1 at 1000; the value is not clamped, so far
        // objects keep sinking.
        priority = (PriorityRange - offset.len()) / PriorityRange;
        // A negative dot product means the gap is closing: at offset (100, 0), an object moving at
        // (-50, 0) towards a resting viewer gives -5000.
        if ((getVel() - viewer->getVel()).dot(offset) < 0) priority += ApproachingPriority;
    }
    if (updateMask == 0xFFFFFFFF) priority += InitialUpdatePriority;
    // Five skipped packets add 1, as much as closing the whole 500 units, so a waiting object
    // rises over time.
    return priority + SkippedPacketPriority * F32(updateSkips);
}

void VtObject::writeTeam(TNL::BitStream *stream) const
{
    // Team -2 is sent as 0 and team 13 as 15; a team outside that range does not fit the four
    // bits.
    stream->writeInt(U32(mTeam + TeamWireOffset), TeamBitCount);
}

void VtObject::readTeam(TNL::BitStream *stream)
{
    mTeam = S32(stream->readInt(TeamBitCount)) - TeamWireOffset;
}

void VtObject::writeCompressedVelocity(const Point &velocity, U32 maxLength, TNL::BitStream *stream)
{
    // Lengths too large for an integer (and NaN) go raw, as over-long ones do.
    const F32 length = velocity.len();
    const bool representable = length < MaxIntegerLength;
    // Converting an out-of-range float to an integer is undefined, so such a length becomes 0 and
    // the representable flag keeps it from being sent as a standstill.
    const U32 integerLength = representable ? U32(length) : 0;

    // The fraction is dropped, so a speed of 0.9 arrives as zero.
    if (stream->writeFlag(representable && integerLength == 0)) return;
    if (stream->writeFlag(!representable || integerLength > maxLength))
    {
        stream->writeBits(32, &velocity.x);
        stream->writeBits(32, &velocity.y);
        return;
    }
    stream->writeSignedFloat(std::atan2(velocity.y, velocity.x) / TwoPi, VelocityAngleBitCount);
    // With maxLength 1000 this takes 10 bits, and a length of 300.7 is sent as 300.
    stream->writeInt(integerLength, U8(TNL::ceilLog2(maxLength + 1)));
}

// Must read the flags and fields in the writer's order and with the same maxLength, which sets the
// width of the length field; a different one would misread the rest of the stream.
void VtObject::readCompressedVelocity(Point &velocity, U32 maxLength, TNL::BitStream *stream)
{
    if (stream->readFlag())
    {
        velocity.set(0, 0);
        return;
    }
    if (stream->readFlag())
    {
        stream->readBits(32, &velocity.x);
        stream->readBits(32, &velocity.y);
        return;
    }
    const F32 angle = stream->readSignedFloat(VelocityAngleBitCount) * TwoPi;
    const F32 length = F32(stream->readInt(U8(TNL::ceilLog2(maxLength + 1))));
    velocity.set(std::cos(angle) * length, std::sin(angle) * length);
}

// ---- Identity and team ----

void VtObject::setTeam(S32 team)
{
    mTeam = team;
    markDirty(TeamMask);
}

Color VtObject::getColor() const
{
    return mGame ? mGame->getObjectColor(this) : Color();
}

void VtObject::assignNewSerialNumber()
{
    mSerialNumber = gNextSerialNumber++;
}

void VtObject::setUserAssignedId(S32 id, bool permitZero)
{
    if (id != 0 || permitZero) mUserAssignedId = id;
}

// ---- Scope, deletion, copies ----

void VtObject::setScopeAlways()
{
    if (mGame) mGame->addToScopeAlwaysList(this);
}

void VtObject::deleteObject(U32 delayMs)
{
    if (isDeleted()) return;
    // Saved before the type is overwritten, since the destructor needs it to leave the database.
    // The check above keeps a second call from saving Deleted here.
    mOriginalTypeNumber = getObjectTypeNumber();
    setObjectTypeNumber(TypeNumber::Deleted);
    if (mGame)
        mGame->addToDeleteList(this, delayMs);
    else
        delete this;
}

VtObject *VtObject::newCopy() const
{
    VtObject *copy = clone();
    if (!copy) return nullptr;
    copy->unselectVerts();
    copy->mGame = nullptr;
    copy->assignNewSerialNumber();
    return copy;
}

// ---- Queries ----

void VtObject::findObjects(GridDatabase::TestFunc testFunc, Vector<DatabaseObject *> &found,
                           const Rect &extents) const
{
    if (GridDatabase *database = getDatabase()) database->findObjects(testFunc, found, extents);
}

void VtObject::findObjectsByType(U8 typeNumber, Vector<DatabaseObject *> &found, const Rect &extents) const
{
    if (GridDatabase *database = getDatabase()) database->findObjects(typeNumber, found, extents);
}

DatabaseObject *VtObject::findObjectLOS(GridDatabase::TestFunc testFunc, U32 stateIndex, const Point &start,
                                        const Point &end, F32 &collisionTime, Point &surfaceNormal) const
{
    // Without a database, collisionTime and surfaceNormal are left unset, so callers may read them
    // only after a non-null result.
    GridDatabase *database = getDatabase();
    return database ? database->findObjectLOS(testFunc, stateIndex, start, end, collisionTime, surfaceNormal)
                    : nullptr;
}

bool VtObject::objectIntersectsSegment(const DatabaseObject *object, const Point &start, const Point &end,
                                       F32 &time)
{
    Point centre;
    F32 radius;
    // The circle decides alone when there is one; a miss does not fall through to the polygon. A
    // hit exactly at the end (time 1) does not count.
    if (object->getCollisionCircle(0, centre, radius))
        return circleSegmentIntersect(centre, radius, start, end, time) && time < 1;

    const Vector<Point> *poly = object->getCollisionPoly();
    Point normal;
    return poly && !poly->empty() &&
           polygonSegmentIntersect(poly->address(), poly->size(), true, start, end, time, normal) && time < 1;
}

bool VtObject::collisionPolyPointIntersect(const Point &point, F32 radius) const
{
    Point centre;
    F32 ownRadius;
    if (getCollisionCircle(0, centre, ownRadius)) return centre.distanceTo(point) < radius + ownRadius;

    const Vector<Point> *poly = getCollisionPoly();
    Point closest;
    return poly && !poly->empty() &&
           findClosestPointOnPolygon(poly->address(), poly->size(), point, radius * radius, closest);
}

S32 VtObject::radiusDamage(const Point &position, S32 innerRadius, S32 outerRadius,
                           GridDatabase::TestFunc testFunc, DamageInfo &info, F32 force)
{
    Rect queryRect;
    queryRect.set(position, F32(outerRadius));
    // A list of this call's own: damage can set off further explosions.
    Vector<DatabaseObject *> found;
    findObjects(testFunc, found, queryRect);

    // This clears the caller's own DamageInfo, which still holds 0 after the call.
    if (isGhost()) info.damageAmount = 0;

    const F32 outerSquared = F32(outerRadius) * F32(outerRadius);
    const S32 falloffSpan = outerRadius - innerRadius;
    S32 shipsHit = 0;
    for (DatabaseObject *candidate : found)
    {
        VtObject *target = dynamic_cast<VtObject *>(candidate);
        // The type is checked again here because damage to an earlier target may have marked this
        // one Deleted since the query.
        if (!target || target == info.damagingObject || target->isDeleted()) continue;

        const Point offset = target->getPos() - position;
        // Trims the rectangular query to a circle, measured to the target's position rather than
        // its edge.
        if (offset.lenSquared() > outerSquared) continue;
        if (mGame && !mGame->objectCanDamageObject(info.damagingObject, target)) continue;
        F32 time;
        Point normal;
        if (findObjectLOS(isWallType, 0, position, target->getPos(), time, normal)) continue;

        // Each target gets its own copy, so the scaling below and changes made by damageObject do
        // not carry over to the next one.
        DamageInfo local = info;
        local.collisionPoint -= info.impulseVector;
        local.impulseVector = offset;
        local.impulseVector.normalize();

        const F32 distance = offset.len();
        // With radii 50 and 150, a target at 100 gets 1 - 50 / 100 = 0.5. The span check avoids
        // dividing by zero when the radii are equal.
        const F32 factor = (distance < F32(innerRadius) || falloffSpan <= 0)
                               ? 1.0f
                               : 1.0f - (distance - F32(innerRadius)) / F32(falloffSpan);
        local.impulseVector *= factor * force;
        local.damageAmount *= factor;
        TNL::Object *owner = info.damagingObject ? info.damagingObject->mOwner.getPointer() : nullptr;
        // Two objects without an owner do not count as having the same one. Only the damage is
        // scaled; the knock-back stays.
        if (owner && target->mOwner.getPointer() == owner) local.damageAmount *= local.damageSelfMultiplier;

        // Counted before the damage, which may change the target's type number to Deleted.
        if (isShipType(target->getObjectTypeNumber())) shipsHit++;
        target->damageObject(&local);
    }
    return shipsHit;
}

} // namespace Vyn
