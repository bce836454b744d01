/*
 * Works out where a force-field beam runs and then runs the beam as a game object. The free
 * functions place the start, find the wall that ends the beam and build its rectangle, which
 * serves as both outline and collision shape. On the server a friendly ship's collision drops the
 * field and starts the down timer, and idle() raises it again when the line is clear. Both changes
 * mark StatusMask, and writeUpdate() carries them to the ghosts, where readUpdate() sets the same
 * state and plays the sound.
 */
#include "game/ship/ForceField.h"

#include "game/objects/ObjType.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(ForceField);

// ---- Geometry ----

Point getForceFieldStartPoint(const Point &mountPoint, const Point &normal, F32 scale)
{
    return mountPoint + normal * (ForceFieldStartOffset * scale);
}

// The vector across is the beam's direction turned a quarter and cut to half the width. From (0,
// 0) to (100, 0) at scale 1 it is (0, -2.5), giving corners (0, -2.5), (100, -2.5), (100, 2.5) and
// (0, 2.5).
Vector<Point> getForceFieldGeometry(const Point &start, const Point &end, F32 scale)
{
    Point across(end.y - start.y, start.x - end.x);
    across.normalize(ForceFieldWidth / 2 * scale);
    Vector<Point> corners;
    corners.push_back(start + across);
    corners.push_back(end + across);
    corners.push_back(end - across);
    corners.push_back(start - across);
    return corners;
}

bool findForceFieldEnd(GridDatabase *database, const Point &start, const Point &normal, Point &end,
                       DatabaseObject *&hitObject)
{
    // Both outputs are set before any early return, so a caller that ignores the result still has
    // a usable end and a null hit.
    end = start + normal * ForceFieldMaxLength;
    hitObject = nullptr;
    if (!database) return false;
    // Two lines are tested, one along each long side, so a wall corner that cuts into only one
    // edge of the beam still stops it.
    Point across(end.y - start.y, start.x - end.x);
    across.normalize(ForceFieldWidth / 2);

    F32 time1, time2;
    Point surface;
    DatabaseObject *hit1 =
        database->findObjectLOS(isWallType, StateActual, start + across, end + across, time1, surface);
    DatabaseObject *hit2 =
        database->findObjectLOS(isWallType, StateActual, start - across, end - across, time2, surface);
    if (!hit1 && !hit2) return false;

    hitObject = time2 < time1 ? hit2 : hit1;
    // Times are fractions of the full length. If the sides meet walls at 0.4 and 0.3, the beam
    // ends at 0.3 * 2500 = 750 units.
    end = start + (end - start) * std::min(time1, time2);
    return true;
}

// ---- The field ----

ForceField::ForceField() : ForceField(NeutralTeamIndex, Point(0, 0), Point(0, 0)) {}

ForceField::ForceField(S32 team, const Point &start, const Point &end)
{
    setTeam(team);
    setObjectTypeNumber(TypeNumber::ForceField);
    mNetFlags |= Ghostable;
    setEnds(start, end);
}

// The one place that changes the ends, so that outline and extent stay in step with them. The
// margin of 5 exceeds the half width of 2.5, so the extent covers the whole beam even when it runs
// straight along an axis.
void ForceField::setEnds(const Point &start, const Point &end)
{
    mStart = start;
    mEnd = end;
    mOutline = getForceFieldGeometry(start, end, 1);
    Rect extent(start, end);
    extent.expand(Point(ExtentMargin, ExtentMargin));
    setExtent(extent);
}

bool ForceField::collide(VtObject *other)
{
    if (!mFieldUp) return false;
    const U8 type = other->getObjectTypeNumber();
    if (isShipType(type))
    {
        if (other->getTeam() != getTeam()) return true;
        // A client lets the ship through but leaves the state alone; the field's status comes from
        // the server.
        if (isGhost()) return false;
        mFieldUp = false;
        mDownTimer.reset(OpenMs);
        markDirty(StatusMask);
        return false;
    }
    // Flags are stopped by every field except a hostile one.
    if (type == TypeNumber::Flag) return getTeam() != HostileTeamIndex;
    return true;
}

void ForceField::idle(IdlePath path)
{
    if (path != IdlePathServer) return;
    // Goes on only in the step in which the down timer runs out.
    if (!mDownTimer.update(getCurrentMove().time)) return;

    F32 time;
    Point normal;
    // Tests the centre line between the ends. A blocker restarts the timer with the short recheck
    // time, so the field closes soon after the line clears and not on top of an object.
    if (findObjectLOS(isForceFieldBlockerType, StateActual, mStart, mEnd, time, normal))
        mDownTimer.reset(RecheckMs);
    else
    {
        mFieldUp = true;
        markDirty(StatusMask);
    }
}

void ForceField::render()
{
    renderForceField(mOutline, getColor(), mFieldUp);
}

// ---- Network ----

U32 ForceField::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & GeometryMask))
    {
        stream->writeBits(32, &mStart.x);
        stream->writeBits(32, &mStart.y);
        stream->writeBits(32, &mEnd.x);
        stream->writeBits(32, &mEnd.y);
        writeTeam(stream);
    }
    // Written in every update, whatever the mask, so the reader can always expect it. StatusMask
    // only serves to get an update sent.
    stream->writeFlag(mFieldUp);
    return 0;
}

// Must read the fields in exactly the order writeUpdate() writes them, or everything after them in
// the stream is misread.
void ForceField::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    const bool hadGeometry = stream->readFlag();
    if (hadGeometry)
    {
        Point start, end;
        stream->readBits(32, &start.x);
        stream->readBits(32, &start.y);
        stream->readBits(32, &end.x);
        stream->readBits(32, &end.y);
        readTeam(stream);
        setEnds(start, end);
    }
    const bool wasUp = mFieldUp;
    mFieldUp = stream->readFlag();
    // An update with geometry also plays a sound, so a field is heard when it first appears and
    // not only when it changes.
    if ((hadGeometry || wasUp != mFieldUp) && mGame)
        mGame->playSoundEffect(mFieldUp ? SfxUp : SfxDown, mStart);
}

} // namespace Vyn
