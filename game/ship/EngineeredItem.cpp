/*
 * Keeps a wall-mounted item placed, alive and mirrored on clients. A mounting search picks a point
 * and normal, the subclass turns those into a collision polygon, and the polygon gives the
 * database extent, so the body must be rebuilt before the extent is refreshed. Damage and healing
 * both move mHealth and call the subclass hooks when it crosses DisabledThreshold. Changes set
 * mask bits, which writeUpdate turns into flagged blocks that readUpdate must take in the same
 * order.
 */
#include "game/ship/EngineeredItem.h"

#include "core/Colors.h"
#include "core/GeomUtils.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameTypeFace.h"
#include "game/objects/ObjType.h"
#include "game/objects/WallSegmentManager.h"
#include "game/ship/Weapons.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vyn
{

namespace
{
// The spark colours of a destroyed item, in the order they are picked.
constexpr Color DestroyedSparkColors[] = {
    Colors::red, Color(0.9f, 0.5f, 0), Colors::white,     Colors::yellow,
    Colors::red, Color(0.8f, 1, 0),    Color(1, 0.5f, 0), Colors::white,
    Colors::red, Color(0.9f, 0.5f, 0), Colors::white,     Colors::yellow,
};
constexpr F32 DestroyedSparkSize = 0.65f;
constexpr F32 DestroyedBurstScale = 0.6f;
} // namespace

// No body is built here: Item::setPos bypasses the override, and during construction the virtual
// getObjectGeometry would still be this class's empty one. onAddedToGame builds it.
EngineeredItem::EngineeredItem(S32 team, const Point &mountPoint, const Point &mountNormal)
    : Item(Radius), mMountNormal(mountNormal), mOriginalTeam(team)
{
    setTeam(team);
    Item::setPos(mountPoint);
}

// ---- State ----

void EngineeredItem::setHealRate(S32 seconds)
{
    markDirty(HealRateMask);
    mHealRate = seconds;
    // Seconds become milliseconds; the largest level rate, 65535, gives 65,535,000 and fits in 32
    // bits. A negative rate would wrap in the cast, so it must be kept out before this call.
    mHealTimer.setPeriod(U32(seconds) * 1000);
}

void EngineeredItem::setEngineered(bool engineered)
{
    Engineerable::setEngineered(engineered);
    // The flag travels in the same block as the mount, so changing it sends position and normal
    // again.
    markDirty(InitialMask);
}

// ---- Mounting ----

DatabaseObject *EngineeredItem::findAnchorPoint(GridDatabase *database, const Point &p, F32 r, U32 stateIndex,
                                                GridDatabase::TestFunc test, Point &anchor, Point &normal)
{
    F32 best = std::numeric_limits<F32>::max();
    DatabaseObject *result = nullptr;
    // Sixteen rays stand 22.5 degrees apart, the last one pointing along positive x.
    for (S32 k = 1; k <= AnchorRayCount; k++)
    {
        const F32 angle = F32(k) * F32(M_PI) * 2 / AnchorRayCount;
        const Point d = Point(std::cos(angle), std::sin(angle)) * r;
        // Starting slightly behind p, 0.1 units for a radius of 100, lets a ray meet a wall edge
        // that p lies exactly on.
        const Point start = p - d * AnchorRayBackOff;
        F32 t;
        Point hitNormal;
        DatabaseObject *hit = database->findObjectLOS(test, stateIndex, start, start + d, t, hitNormal);
        // All rays are equally long, so their fractions t compare as distances. On a tie the
        // earlier ray wins.
        if (hit && t < best)
        {
            best = t;
            anchor = start + d * t;
            normal = hitNormal;
            result = hit;
        }
    }
    // Without a hit, anchor and normal keep the caller's values.
    if (!result) return nullptr;

    // Slide along the wall to just in front of the point, a little at most.
    const Point along(normal.y, -normal.x);
    // The winning ray can be 11.25 degrees off the perpendicular. For a straight wall 20 units
    // away it hits about 4 units to the side, within the 5 allowed here, so the anchor can move to
    // the foot of the perpendicular.
    Point foot;
    if (projectPointOnSegment(p, anchor + along * AnchorSlideHalfLength,
                              anchor - along * AnchorSlideHalfLength, foot))
        anchor = foot;
    return result;
}

void EngineeredItem::mountToWall(const Point &p, WallSegmentManager *manager)
{
    Point anchor, normal;
    // The edge search only decides whether to go on. The segment search starts again from p,
    // overwrites anchor and normal, and supplies the object mounted on; if either finds nothing,
    // the item is unmounted.
    DatabaseObject *hit = nullptr;
    if (manager && findAnchorPoint(manager->getWallEdgeDatabase(), p, MountSearchRadius, StateActual,
                                   isWallType, anchor, normal))
        hit = findAnchorPoint(manager->getWallSegmentDatabase(), p, MountSearchRadius, StateActual,
                              isWallType, anchor, normal);
    if (hit)
    {
        setPos(anchor);
        mMountNormal = normal;
        mMountSegment = dynamic_cast<WallSegment *>(hit);
        mMounted = true;
    }
    else
    {
        // The old normal stays, so an unmounted item keeps its facing.
        mMounted = false;
        setPos(p);
    }
    // setPos built the body while mMountNormal still held the previous normal; this rebuilds it
    // with the new one.
    onGeomChanged();
}

void EngineeredItem::findMountPoint(ObjectHost *game, const Point &p)
{
    Point anchor, normal;
    GridDatabase *database = game ? game->getGameObjDatabase() : nullptr;
    if (database && findAnchorPoint(database, p, MountSearchRadius, StateRender, isWallType, anchor, normal))
    {
        mMountNormal = normal;
        // Stepping off the anchor along the normal keeps the mount point out of the wall.
        // Item::setPos leaves the body alone, so it is built once, below, from the final point and
        // normal.
        Item::setPos(anchor + normal);
    }
    else
    {
        mMountNormal = Point(1, 0);
        Item::setPos(p);
    }
    rebuildCollisionPolygon();
    refreshExtent();
}

void EngineeredItem::rebuildCollisionPolygon()
{
    mCollisionPolygon = getObjectGeometry(getPos(), mMountNormal);
}

// ---- Health ----

void EngineeredItem::damageObject(DamageInfo *info)
{
    VtObject *damager = info->damagingObject;
    // Shots fired by this item or by another engineered item of its team do nothing. Other
    // damagers pass this test whatever their team.
    if (auto *shooter = dynamic_cast<EngineeredItem *>(getShooterOfFiredShot(damager)))
        if (shooter == this || shooter->getTeam() == getTeam()) return;

    const F32 old = mHealth;
    const F32 amount = info->damageAmount;
    // A hit of 1.0 removes 0.25, so three such hits bring full health to 0.25, still active, and
    // the fourth to 0. Negative amounts are repairs and are not scaled.
    mHealth -= amount > 0 ? amount * DamageReductionFactor : amount;
    // The destruction test below compares with exactly 0, which this clamp guarantees for any
    // overkill.
    mHealth = std::clamp(mHealth, 0.0f, 1.0f);
    // Repairs restart the wait for the next heal step too.
    mHealTimer.reset();
    markDirty(HealthMask);

    if (old >= DisabledThreshold && mHealth < DisabledThreshold)
    {
        // The team goes back first, so onDisabled and reportDisabled see the original team, not
        // the capturing one.
        if (getTeam() != mOriginalTeam) setTeam(mOriginalTeam);
        onDisabled();
        reportDisabled(damager);
    }
    else if (old < DisabledThreshold && mHealth >= DisabledThreshold)
    {
        // How a repairing player captures a neutral item.
        if (getTeam() == NeutralTeamIndex && damager) setTeam(damager->getTeam());
        // Runs after a capture, so the subclass already sees the new team.
        onEnabled();
    }

    if (mHealth == 0 && mEngineered)
    {
        mDestroyed = true;
        onDestroyed();
        if (MoveObject *resource = mResource)
        {
            const F32 offset = resource->getRadius();
            // With no database nothing is released; the resource item stays held and the
            // destructor deletes it.
            releaseResource(getPos() + mMountNormal * offset, mGame ? mGame->getGameObjDatabase() : nullptr);
        }
        // mDestroyed goes out with the health update marked above; the delay gives clients time to
        // receive it before the object goes.
        deleteObject(DestroyedDeleteDelayMs);
    }
}

void EngineeredItem::reportDisabled(VtObject *damager)
{
    ClientInfo *owner = damager ? damager->getOwner<ClientInfo>() : nullptr;
    if (!owner) return;
    if (getObjectTypeNumber() == TypeNumber::Turret)
    {
        Game *game = getGame<Game>();
        GameTypeFace *gameType = game ? game->getGameType() : nullptr;
        // The second argument is true only in a team game when the player disabled an item of
        // their own team. The statistic below counts either way.
        if (gameType)
            gameType->onTurretDisabled(owner, gameType->isTeamGame() && owner->getTeamIndex() == getTeam());
        owner->getStatistics().addTurretKill();
    }
    else if (getObjectTypeNumber() == TypeNumber::ForceFieldProjector)
        owner->getStatistics().addForceFieldKill();
}

void EngineeredItem::healObject(U32 timeMs)
{
    if (mHealRate == 0 || getTeam() == NeutralTeamIndex) return;
    const F32 old = mHealth;
    if (mHealTimer.update(timeMs))
    {
        // At most one step per call. From 0 the steps give 0.1, 0.2 and 0.3, so the third
        // reactivates the item, after about 30 seconds at a rate of 10.
        mHealth += HealStep;
        markDirty(HealthMask);
        if (mHealth >= 1)
            mHealth = 1; // the timer stays expired until the next damage
        else
            mHealTimer.reset();
    }
    if (old < DisabledThreshold && mHealth >= DisabledThreshold) onEnabled();
}

void EngineeredItem::explode()
{
    if (mGame) mGame->playSoundEffect(SfxDestroyed, getPos());
    if (ClientGameHooks *client = getClientHooksOf(this))
    {
        const Point pos = getPos();
        client->emitExplosion(pos, DestroyedSparkSize, DestroyedSparkColors, std::size(DestroyedSparkColors));
        const F32 u1 = TNL::Random::readF(), u2 = TNL::Random::readF();
        const F32 u3 = TNL::Random::readF(), u4 = TNL::Random::readF();
        client->emitBurst(
            pos, Point((0.4f * u1 + 0.5f) * DestroyedBurstScale, (0.15f * u3 + 0.125f) * DestroyedBurstScale),
            Color(1, 1, 0.25f), Colors::red);
        client->emitBurst(
            pos, Point((0.2f * u2 + 0.9f) * DestroyedBurstScale, (0.2f * u4 + 0.9f) * DestroyedBurstScale),
            Colors::yellow, Colors::yellow);
    }
    // The ghost lingers until the server's delayed delete, and must not block anything meanwhile.
    disableCollision();
}

// ---- Shape and game ----

void EngineeredItem::refreshExtent()
{
    // An item without a body keeps the extent it has.
    if (!mCollisionPolygon.empty()) setExtent(Rect(mCollisionPolygon));
}

Rect EngineeredItem::calcExtents()
{
    return mCollisionPolygon.empty() ? Item::calcExtents() : Rect(mCollisionPolygon);
}

void EngineeredItem::onGeomChanged()
{
    rebuildCollisionPolygon();
    Item::onGeomChanged();
}

void EngineeredItem::setPos(const Point &pos)
{
    Item::setPos(pos);
    rebuildCollisionPolygon();
    refreshExtent();
}

void EngineeredItem::onAddedToGame(ObjectHost *game)
{
    Item::onAddedToGame(game);
    rebuildCollisionPolygon();
    // Neutral level items start at health 0, so they enter without onEnabled and wait for a
    // repair.
    if (mHealth != 0) onEnabled();
}

// ---- Level text and editor ----

bool EngineeredItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    return readLevelWords(argc, argv, game);
}

bool EngineeredItem::readLevelWords(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < 3) return false;
    const S32 team = Vyn::stoi(argv[0]);
    setTeam(team);
    mOriginalTeam = team;
    if (team == NeutralTeamIndex) mHealth = 0;

    Point pos;
    pos.read(argv[1], argv[2]);
    pos *= game ? game->getLegacyGridSize() : 1.0f;

    if (argc >= 4)
    {
        const S32 rate = Vyn::stoi(argv[3]);
        // For example 70000 becomes 65535, and -5 becomes 0, which turns healing off.
        const S32 kept = std::clamp(rate, 0, MaxHealRate);
        if (kept != rate)
            TNL::logTyped(TNL::LogLevelError, "Heal rate %s out of range 0 to %d; using %d",
                          TNL::escapeControlBytes(argv[3]).c_str(), MaxHealRate, kept);
        setHealRate(kept);
    }
    findMountPoint(game, pos);
    return true;
}

std::string EngineeredItem::toLevelCode() const
{
    return engineeredLevelCode();
}

std::string EngineeredItem::engineeredLevelCode() const
{
    const TNL::NetClassRep *rep = getNetClassRep();
    std::string line = appendId(rep ? rep->getClassName() : "");
    line += ' ' + itos(getTeam()) + ' ' + geomToLevelCode() + ' ' + itos(mHealRate);
    return line;
}

Point EngineeredItem::getEditorSelectionOffset(F32 scale) const
{
    return mMounted ? mMountNormal * getSelectionOffsetMagnitude() : Point(0, 0);
}

void EngineeredItem::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("10% Heal");
    if (mHealRate == 0)
        values.push_back("Disabled");
    else
        values.push_back(itos(mHealRate) + " sec" + (mHealRate == 1 ? "" : "s"));
}

// ---- Network ----

U32 EngineeredItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & InitialMask))
    {
        const Point pos = getPos();
        stream->writeBits(32, &pos.x);
        stream->writeBits(32, &pos.y);
        stream->writeBits(32, &mMountNormal.x);
        stream->writeBits(32, &mMountNormal.y);
        stream->writeFlag(mEngineered);
    }
    if (stream->writeFlag(updateMask & TeamMask)) writeTeam(stream);
    if (stream->writeFlag(updateMask & HealthMask))
    {
        // The flag picks the range that the 5 bits cover, which gives finer steps than one shared
        // scale. Health 0.5 is a third of the active range, is sent as 10 of 31, and reads back as
        // about 0.49.
        if (stream->writeFlag(isActive()))
            stream->writeFloat((mHealth - DisabledThreshold) / (1 - DisabledThreshold), HealthBitCount);
        else
            stream->writeFloat(mHealth / DisabledThreshold, HealthBitCount);
        stream->writeFlag(mDestroyed);
    }
    if (stream->writeFlag(updateMask & HealRateMask)) stream->writeInt(U32(mHealRate), HealRateBitCount);
    // Nothing is held back for a later update.
    return 0;
}

void EngineeredItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    const bool hadPosition = stream->readFlag();
    if (hadPosition)
    {
        Point pos;
        stream->readBits(32, &pos.x);
        stream->readBits(32, &pos.y);
        stream->readBits(32, &mMountNormal.x);
        stream->readBits(32, &mMountNormal.y);
        // The base setter avoids marking the ghost dirty.
        Engineerable::setEngineered(stream->readFlag());
        Item::setPos(pos);
    }
    if (stream->readFlag()) readTeam(stream);
    if (stream->readFlag())
    {
        const bool active = stream->readFlag();
        const F32 value = stream->readFloat(HealthBitCount);
        // A disabled value of 1 reads as 0.2475, just under the threshold.
        mHealth =
            active ? value * (1 - DisabledThreshold) + DisabledThreshold : value * DisabledHealthReadScale;
        const bool wasDestroyed = mDestroyed;
        mDestroyed = stream->readFlag();
        // An update that carries the mount, as a new ghost's first one does, plays no explosion,
        // and a repeated flag does not replay it.
        if (mDestroyed && !wasDestroyed && !hadPosition) explode();
    }
    if (stream->readFlag())
    {
        mHealRate = S32(stream->readInt(HealRateBitCount));
        mHealTimer.setPeriod(U32(mHealRate) * 1000);
    }
    if (hadPosition)
    {
        // Waits until both point and normal are read, since the body depends on both.
        rebuildCollisionPolygon();
        refreshExtent();
    }
}

} // namespace Vyn
