/*
 * Turns a motionless burst into a proximity mine. Each server step first runs the fuse, then scans
 * for a trigger: a clear scan arms the mine, and a trigger near an armed mine explodes it.
 * Projectile hits and damage come in through collide() and damageObject() and need no arming,
 * while another mine's blast only starts the fuse that idle() counts down. Clients learn the armed
 * state and the ownership from the update stream, and the drawing uses both.
 */
#include "game/ship/Mine.h"

#include "game/Game.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "media/RenderUtils.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Mine);
VYN_LEVEL_OBJECT_CLASS(Mine);

namespace
{
// The trigger scan's results, shared by every mine; the scan ends before
// anything it sets off can scan again.
Vector<DatabaseObject *> gTriggerCandidates;
} // namespace

Mine::Mine() : Burst(Point(0, 0), Point(0, 0), nullptr, Radius)
{
    initialize();
}

Mine::Mine(const Point &pos, VtObject *shooter) : Burst(pos, Point(0, 0), shooter, Radius)
{
    initialize();
}

void Mine::initialize()
{
    setObjectTypeNumber(TypeNumber::Mine);
    mWeaponType = WeaponMine;
    mArmed = false;
    setKillString(StringTableEntry("mine"));
    mFuseTimer = Timer(FuseMs);
    // The timer is built with its period and then stopped, so the mine does not start with a
    // burning fuse. The reset() in damageObject() later starts it with the same period.
    mFuseTimer.clear();
}

// ---- The step ----

void Mine::idle(IdlePath path)
{
    // Calls MoveItem's step directly and so bypasses Burst's; when a mine explodes is decided
    // below.
    MoveItem::idle(path);
    if (path != IdlePathServer || isGhost() || mExploded) return;

    // The fuse comes before the trigger scan, so a mine caught in a blast goes off on time even if
    // it is unarmed.
    if (mFuseTimer.update(getCurrentMove().time))
    {
        explode(getActualPos());
        return;
    }
    // Nothing arms while something is in range.
    if (findTrigger())
    {
        if (mArmed) explode(getActualPos());
        return;
    }
    if (!mArmed)
    {
        mArmed = true;
        markDirty(ArmedMask);
    }
}

VtObject *Mine::findTrigger() const
{
    const Point pos = getActualPos();
    Rect range;
    range.set(pos, TriggerRange);
    // The list is shared and still holds the previous scan's results, so it has to be emptied
    // first.
    gTriggerCandidates.clear();
    findObjects(isMineTriggerType, gTriggerCandidates, range);

    for (DatabaseObject *candidate : gTriggerCandidates)
    {
        // The mine lies within its own range and would otherwise count as its own trigger.
        if (candidate == this) continue;
        Point centre;
        F32 radius;
        if (!candidate->getCollisionCircle(StateActual, centre, radius)) continue;
        const F32 reach = radius + TriggerRange;
        // The rectangle was only a first pass; this measures to the object's edge. A radius of 10
        // gives a reach of 60, and an object exactly 60 away is still out of range.
        if (centre.distSquared(pos) >= reach * reach) continue;
        // Another mine sets this one off only once this one is armed.
        if (candidate->getObjectTypeNumber() != TypeNumber::Mine || mArmed)
            return static_cast<VtObject *>(candidate); // a game holds only game objects
    }
    return nullptr;
}

bool Mine::collide(VtObject *other)
{
    if (!isGhost() && isProjectileType(other->getObjectTypeNumber())) explode(getActualPos());
    // Never blocks, so ships and projectiles pass through as far as the mine is concerned.
    return false;
}

void Mine::damageObject(DamageInfo *info)
{
    const VtObject *damager = info->damagingObject;
    // Damage may come without an object behind it, which then counts as an unknown type and goes
    // on to the general rule below.
    const U8 damagerType = damager ? damager->getObjectTypeNumber() : TypeNumber::Unknown;
    // Compares squared distances: a burst 60 away gives 3600, more than 2500, and is ignored,
    // while one exactly 50 away still counts.
    if (damagerType == TypeNumber::Burst &&
        damager->getPos().distSquared(getActualPos()) > GrenadeBlastRangeSquared)
        return;
    if (damagerType == TypeNumber::Mine)
    {
        // Chained mines go off one after another and not all within one call. The amount of damage
        // plays no part here.
        mFuseTimer.reset();
        return;
    }
    // Zero or negative damage does not set the mine off, nor does damage after it has exploded.
    if (info->damageAmount > 0 && !mExploded) explode(getActualPos());
}

// ---- Drawing rule ----

Mine::Look Mine::getLook() const
{
    const Game *game = getGame<Game>();
    // With no game or no local ship there is no one to hide the mine from, so it is shown in full.
    if (!game || !game->getLocalPlayerShip()) return {true, true};
    return {mArmed, isShownToLocalPlayer()};
}

// ---- Network ----

U32 Mine::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = Burst::writeUpdate(connection, updateMask, stream);
    // Sent only with the item id. The ownership bit is worked out for each connection, so clients
    // get different values for the same mine.
    if (updateMask & ItemIdMask)
    {
        writeTeam(stream);
        stream->writeFlag(isOwnedByPlayerOf(connection));
    }
    stream->writeFlag(mArmed);
    return pending;
}

void Mine::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Burst::readUpdate(connection, stream);
    // The team and the ownership bit come with the item id, and no flag of
    // their own.
    const bool initial = lastUpdateHadItemId();
    // Has to hold exactly when the writer sent the item id; otherwise the team bits would be read
    // as the armed flag.
    if (initial)
    {
        readTeam(stream);
        mIsOwnedByLocalPlayer = stream->readFlag();
    }
    const bool wasArmed = mArmed;
    mArmed = stream->readFlag();
    if (!mGame) return;
    // A mine that is already armed when a client first receives it makes no sound. The arming
    // sound needs a change seen after the first update.
    if (initial && !mArmed)
        mGame->playSoundEffect(SfxDeploy, getActualPos());
    else if (!initial && !wasArmed && mArmed)
        mGame->playSoundEffect(SfxArm, getActualPos());
}

// ---- Drawing ----

void Mine::renderItem(const Point &pos)
{
    if (mExploded) return;
    const Look look = getLook();
    renderMine(pos, look.armed, look.visible);
}

void Mine::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderMine(getPos(), true, true);
}

void Mine::renderDock()
{
    renderDockLetterIcon(getPos(), 'M');
}

} // namespace Vyn
