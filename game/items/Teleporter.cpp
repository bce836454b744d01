/*
 * Carries ships from a pad to a randomly chosen destination, then rests for mDelay ms, and handles
 * the damage, destruction, level lines, ghosting and drawing of the pad. A ship's contact reaches
 * doTeleport through collide, and idle calls it again on the server when the rest ends, for ships
 * still waiting. DestManager holds the destinations and mirrors the first one in vertex 1 of the
 * line, while vertex 0 is the pad itself. On the server, changes to that list go out as ordered
 * events, and complete lists go out in ghost updates. Clients keep their own copies of the timers
 * for the swirl and the explosion.
 */
#include "game/items/Teleporter.h"

#include "core/GeomUtils.h"
#include "core/StringUtils.h"
#include "game/ClientGameHooks.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/GameConnection.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"
#include "media/render/TeleporterRenderer.h"
#include "media/sound/SFXProfile.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(Teleporter);
VYN_LEVEL_OBJECT_CLASS(Teleporter);

namespace
{
const char *const DelayOption = "Delay=";
// Has to equal the length of DelayOption, since it is also the offset at which the value begins.
constexpr size_t DelayOptionLength = 6;
constexpr F32 MsPerSecond = 1000;
const char *const DestroyedMessage = "Your teleporter got destroyed";

// The swirl shrinks over the first ms after a use and grows back over the
// rest (over the last GrowMs of a long rest).
constexpr U32 ShrinkMs = 150;
constexpr U32 GrowMs = 1350;
constexpr S32 FullParticleCount = 100;
constexpr S32 MinParticleCount = 25;
constexpr F32 RingFadeStart = 0.8f; // of the explosion, when the rings begin to fade
const Color RingColor(0, 0.35f, 0);

// Seconds of a "Delay=" option as whole ms: truncated, at least
// MinLevelDelayMs, and never past the largest count (NaN gives the floor).
U32 parseDelayMs(const char *seconds)
{
    // "Delay=1.5" gives 1500. Text that is no number reads as 0 and ends at the floor.
    const double ms = std::atof(seconds) * MsPerSecond;
    // Written as a negated comparison because every comparison with NaN is false; a plain "less
    // than" would let NaN through to the cast.
    if (!(ms >= Teleporter::MinLevelDelayMs)) return Teleporter::MinLevelDelayMs;
    // Tested before the cast, since converting a double beyond the range of U32 is undefined.
    if (ms >= double(std::numeric_limits<U32>::max())) return std::numeric_limits<U32>::max();
    return U32(ms);
}

// Picks the candidates for checkDeploymentPosition; objects of other types do not stand in the way
// of a new teleporter.
bool isDeployBlockerType(U8 type)
{
    return type == TypeNumber::Barrier || type == TypeNumber::Turret || type == TypeNumber::ForceField ||
           type == TypeNumber::ForceFieldProjector || type == TypeNumber::PolyWall || type == TypeNumber::Core;
}
} // namespace

// ---- DestManager ----

Point DestManager::getDest(S32 index) const
{
    // Without destinations the index is ignored and the pad's own position is the answer.
    // Otherwise the caller has to pass a valid index.
    return mDests.empty() ? mOwner->getVert(0) : mDests[index];
}

S32 DestManager::getRandomDest() const
{
    // Both ends of the range are included: three destinations give 0, 1 or 2. The empty case is
    // handled apart, because its upper end of -1 would turn into a huge unsigned number.
    return mDests.empty() ? 0 : S32(TNL::Random::readI(0, U32(mDests.size() - 1)));
}

bool DestManager::ownerIsOnServer() const
{
    const Game *game = mOwner->getGame();
    return game && game->isServer();
}

bool DestManager::addDest(const Point &dest)
{
    // A full list is left unchanged and false returned; nothing is sent.
    if (mDests.size() >= MaxDestinations) return false;
    mDests.push_back(dest);
    if (mDests.size() == 1)
    {
        // The first destination is also the line's second vertex, so the two have to change
        // together. onGeomChanged does the same in the other direction.
        mOwner->setVert(dest, 1);
        mOwner->updateExtentInDatabase();
    }
    // Clients reach this code too, through the event's handler; the test keeps the sending to the
    // server.
    if (ownerIsOnServer()) mOwner->s2cAddDestination(dest);
    return true;
}

void DestManager::delDest(S32 index)
{
    // Removing the last destination has to bring vertex 1 back to the pad as well, which clear
    // does. The index is not looked at in that case.
    if (mDests.size() < 2)
        clear();
    else
        mDests.erase(index);
    if (!ownerIsOnServer()) return;
    // The events can only clear and add, so a removal is sent as a clear followed by the remaining
    // list. Their ordered delivery keeps the clear ahead of the additions.
    mOwner->s2cClearDestinations();
    for (const Point &dest : mDests)
        mOwner->s2cAddDestination(dest);
}

void DestManager::clear()
{
    mDests.clear();
    // With no destination left the line shrinks to a point at the pad.
    mOwner->setVert(mOwner->getVert(0), 1);
    mOwner->updateExtentInDatabase();
    if (ownerIsOnServer()) mOwner->s2cClearDestinations();
}

void DestManager::resize(S32 count)
{
    // Gives readUpdate slots to fill with setDest. It sends nothing and leaves the vertices alone;
    // entries below the old size keep their values.
    const S32 old = mDests.size();
    mDests.resize(count);
    for (S32 i = old; i < count; i++)
        mDests[i] = Point(0, 0);
}

// ---- Construction ----

Teleporter::Teleporter() : mDestinations(this)
{
    initialize(Point(0, 0), Point(0, 0), nullptr);
}

Teleporter::Teleporter(lua_State *L) : Teleporter()
{
    if (checkMethodArgs(L, luaArgs, luaClassName, "constructor") == 1) setGeomFromLua(L, 1);
}

// ---- Lua face ----

const char *const Teleporter::luaClassName = "Teleporter";
const LuaMethod<Teleporter> Teleporter::luaMethods[] = {
    {"addDest", &Teleporter::lua_addDest},
    {"delDest", &Teleporter::lua_delDest},
    {"clearDests", &Teleporter::lua_clearDests},
    {"getDest", &Teleporter::lua_getDest},
    {"getDestCount", &Teleporter::lua_getDestCount},
    {"getEngineered", &Teleporter::lua_getEngineered},
    {"setEngineered", &Teleporter::lua_setEngineered},
    {nullptr, nullptr},
};
const LuaFunctionProfile Teleporter::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Geom, Arg::End}}, 2}},
    {"addDest", {{{Arg::Pt, Arg::End}}, 1}},
    {"delDest", {{{Arg::Int, Arg::End}}, 1}},
    {"getDest", {{{Arg::Int, Arg::End}}, 1}},
    {"setEngineered", {{{Arg::Bool, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Teleporter, VtObject);

void Teleporter::push(lua_State *L)
{
    pushLuaObject(L, this);
}

namespace
{
[[noreturn]] void throwTooManyDestinations(const char *method)
{
    throw LuaException(std::string("Teleporter:") + method + "(): a teleporter has at most " +
                       std::to_string(DestManager::MaxDestinations) + " destinations");
}
} // namespace

S32 Teleporter::lua_addDest(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "addDest");
    if (!mDestinations.addDest(argToPoint(L, 1))) throwTooManyDestinations("addDest");
    return 0;
}

void Teleporter::setGeomFromLua(lua_State *L, S32 index)
{
    // The first point is the pad and the rest are destinations, hence the limit of MaxDestinations
    // + 1. It is checked before anything changes, because setGeom ignores a refused addDest.
    const Vector<Point> points = argsToPointList(L, index);
    if (points.size() > DestManager::MaxDestinations + 1) throwTooManyDestinations("setGeom");
    setGeom(points);
    onPointsChanged();
}

S32 Teleporter::lua_delDest(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "delDest");
    // Lua counts destinations from 1, the list from 0.
    const S32 index = checkIntArgRange(L, 1, "Teleporter:delDest()", 1, mDestinations.getDestCount());
    delDest(index - 1);
    return 0;
}

S32 Teleporter::lua_clearDests(lua_State *)
{
    clearDests();
    return 0;
}

S32 Teleporter::lua_getDest(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "getDest");
    const S32 index = argToInt(L, 1);
    if (index < 1 || index > mDestinations.getDestCount())
        throw LuaException("Index out of range (requested " + std::to_string(index) + ")");
    return pushPointResult(L, mDestinations.getDest(index - 1));
}

S32 Teleporter::lua_getDestCount(lua_State *L)
{
    return pushIntResult(L, mDestinations.getDestCount());
}

S32 Teleporter::lua_setGeom(lua_State *L)
{
    // Not the editor's geometry change, which drags destination 0 onto
    // vertex 1: a single point would send ships back to the origin.
    checkMethodArgs(L, VtObject::luaArgs, VtObject::luaClassName, "setGeom");
    setGeomFromLua(L, 1);
    return 0;
}

S32 Teleporter::lua_getGeom(lua_State *L)
{
    // Pad first, then the destinations: the order setGeom takes, so a script can pass the result
    // back.
    Vector<Point> points;
    points.push_back(getVert(0));
    for (const Point &dest : mDestinations.getDestList())
        points.push_back(dest);
    return pushPointListResult(L, points);
}

S32 Teleporter::lua_getEngineered(lua_State *L)
{
    return pushEngineeredResult(L);
}

S32 Teleporter::lua_setEngineered(lua_State *L)
{
    return setEngineeredFromLua(L, luaArgs, luaClassName);
}

Teleporter::Teleporter(const Point &origin, const Point &end, Ship *builder) : mDestinations(this)
{
    initialize(origin, end, builder);
}

// Engineerable is default-constructed here, which is why mEngineered is copied by hand in the
// body.
Teleporter::Teleporter(const Teleporter &other)
    : SimpleLine(other), Engineerable(), TeleporterFace(), mLastDest(other.mLastDest),
      mDestroyed(other.mDestroyed), mHealth(other.mHealth), mOutline(other.mOutline),
      mExplosionTimer(other.mExplosionTimer), mTeleportTimer(other.mTeleportTimer),
      mExplosionDone(other.mExplosionDone), mDestinations(other.mDestinations), mOwnerShip(other.mOwnerShip),
      mTimeAccum(other.mTimeAccum), mDelay(other.mDelay)
{
    mEngineered = other.mEngineered;
    // The copied manager still points at the other teleporter. Without this, adding a destination
    // to the copy would move the other's vertex and send the other's events.
    mDestinations.setOwner(this);
}

Teleporter::~Teleporter() = default;

void Teleporter::initialize(const Point &origin, const Point &end, Ship *builder)
{
    setObjectTypeNumber(TypeNumber::Teleporter);
    mNetFlags |= Ghostable;
    // A teleporter starts with no team of its own. The builder may be null, as it is for one made
    // by the default constructor.
    setTeam(-1);
    setVert(origin, 0);
    setVert(end, 1);
    mOwnerShip = builder;
}

Ship *Teleporter::getOwnerShip() const
{
    return static_cast<Ship *>(mOwnerShip.getPointer());
}

// ---- Shape ----

Rect Teleporter::calcExtents()
{
    // Covers pad and first destination, with the body's radius on each side; computeExtent covers
    // the pad alone.
    Rect extent(getVert(0), getVert(1));
    extent.expand(Point(BodyRadius, BodyRadius));
    return extent;
}

void Teleporter::computeExtent()
{
    Rect extent;
    extent.set(getVert(0), BodyRadius);
    setExtent(extent);
}

void Teleporter::onGeomChanged()
{
    SimpleLine::onGeomChanged();
    // After a change of the line, destination 0 follows vertex 1. An empty list stays empty.
    if (mDestinations.getDestCount() > 0) mDestinations.setDest(0, getVert(1));
}

bool Teleporter::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
    centre = getVert(0);
    radius = BodyRadius;
    return true;
}

void Teleporter::setGeom(const Vector<Point> &points)
{
    // An empty list changes nothing. A single point moves the pad and keeps the destinations; two
    // or more points replace them all.
    if (points.empty()) return;
    setVert(points[0], 0);
    if (points.size() == 1)
        setVert(points[0], 1);
    else
    {
        clearDests();
        for (S32 i = 1; i < points.size(); i++)
            addDest(points[i]);
    }
    // Has to come after the additions, because the first addDest updates the extent itself.
    computeExtent();
    markDirty(GeomMask);
}

void Teleporter::setEngineered(bool engineered)
{
    Engineerable::setEngineered(engineered);
    // InitMask sends the flag together with the delay, the rest time and the destination list.
    // Ghosts set the flag through Engineerable directly and so mark nothing.
    markDirty(InitMask);
}

void Teleporter::onAddedToGame(ObjectHost *game)
{
    SimpleLine::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

void Teleporter::newObjectFromDock(F32 gridSize)
{
    // Gives the new object a destination 0, without which onGeomChanged would have nothing to keep
    // in step with vertex 1.
    addDest(Point(0, 0));
    SimpleLine::newObjectFromDock(gridSize);
}

// ---- Level line ----

bool Teleporter::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    Vector<const char *> numbers;
    for (S32 i = 0; i < argc; i++)
    {
        if (!startsWithAsciiLetter(argv[i]))
        {
            if (numbers.size() < MaxNumberCount) numbers.push_back(argv[i]);
        }
        else if (strncasecmp(argv[i], DelayOption, DelayOptionLength) == 0)
            mDelay = parseDelayMs(argv[i] + DelayOptionLength);
    }
    // The four coordinates are needed. A delay read before this point stays set even when the line
    // is refused.
    if (numbers.size() != LevelNumberCount) return false;

    const F32 gridSize = game ? game->getLegacyGridSize() : 1.0f;
    Point origin, end;
    origin.read(numbers[0], numbers[1]);
    end.read(numbers[2], numbers[3]);
    origin *= gridSize;
    end *= gridSize;
    setVert(origin, 0);
    setVert(end, 1);

    if (game && game->isServer())
    {
        // A line from the origin of an earlier teleporter adds a destination
        // to it; this object goes, and the loader adds nothing.
        Rect near;
        // The search works on rectangles, so it can return teleporters in the corners; the
        // distance test in the loop makes the limit a circle.
        near.set(origin, MergeDistance);
        Vector<DatabaseObject *> found;
        game->getGameObjDatabase()->findObjects(TypeNumber::Teleporter, found, near);
        for (DatabaseObject *object : found)
        {
            auto *earlier = static_cast<Teleporter *>(static_cast<VtObject *>(object));
            if (earlier->getVert(0).distanceTo(origin) >= MergeDistance) continue;
            earlier->addDest(end);
            // No member may be touched after this, and the caller must not use the object again.
            // The Delay= of this line goes with it: the earlier teleporter keeps its own.
            delete this;
            return true;
        }
        addDest(end);
        // Comes after addDest, whose extent update would otherwise be the last word.
        computeExtent();
        return true;
    }
    addDest(end);
    updateExtentInDatabase();
    return true;
}

std::string Teleporter::toLevelCode() const
{
    std::string line = appendId(getNetClassRep()->getClassName()) + " " + geomToLevelCode();
    // Written in seconds and left out at the default: 2500 ms becomes 2.5, which parseDelayMs
    // turns back into ms.
    if (mDelay != DefaultDelayMs) line += std::string(" ") + DelayOption + ftos(F32(mDelay) / MsPerSecond, DelayDecimals);
    return line;
}

// ---- Play ----

void Teleporter::doTeleport()
{
    if (mDestinations.getDestCount() == 0) return;
    const Point origin = getVert(0);
    Rect pad;
    pad.set(origin, TriggerRadius);
    Vector<DatabaseObject *> ships;
    findObjects(isShipType, ships, pad);
    // Drawn once, so all ships on the pad arrive at the same destination.
    const S32 destIndex = mDestinations.getRandomDest();

    // Two radii are in play: one ship within TriggerRadius sets the pad off, then each ship found
    // within CarryRadius goes along. An empty pad returns before the timer starts and stays ready.
    bool anyOnPad = false;
    for (DatabaseObject *object : ships)
        if (static_cast<VtObject *>(object)->getRenderPos().distSquared(origin) < TriggerRadius * TriggerRadius)
            anyOnPad = true;
    if (!anyOnPad) return;

    markDirty(TeleportMask);
    // Has to start before the pads are searched below. That search finds this pad too, and the
    // running timer keeps it from being entered again.
    mTeleportTimer.reset(mDelay, mDelay);
    for (DatabaseObject *object : ships)
    {
        auto *ship = dynamic_cast<Ship *>(static_cast<VtObject *>(object));
        if (!ship || ship->getRenderPos().distSquared(origin) >= CarryRadius * CarryRadius) continue;
        mLastDest = destIndex;
        // The ship keeps its offset from the centre: one that is (10, -5) from the pad arrives
        // (10, -5) from the destination, so ships travelling together do not land on one spot.
        ship->setPositionWithWarp(mDestinations.getDest(destIndex) + (ship->getActualPos() - origin), true);
        if (ClientInfo *player = ship->getClientInfo()) player->getStatistics().addTeleportUse();
        // A zone at the arrival point acts at once, without waiting for the ship's next move.
        if (VtObject *zone = ship->findZoneAtAny()) zone->collide(ship);
    }

    // Pads sharing this one's place go off together.
    Vector<DatabaseObject *> pads;
    findObjectsByType(TypeNumber::Teleporter, pads, pad);
    for (DatabaseObject *object : pads)
    {
        auto *other = static_cast<Teleporter *>(static_cast<VtObject *>(object));
        if (other->mTeleportTimer.getCurrent() == 0) other->doTeleport();
    }
}

bool Teleporter::collide(VtObject *other)
{
    const U8 type = other->getObjectTypeNumber();
    if (isShipType(type))
    {
        // Ghosts leave the decision to the server and learn of a use through TeleportMask. A
        // resting, destroyed or destinationless pad lets ships pass.
        if (isGhost() || mTeleportTimer.getCurrent() != 0 || !hasAnyDestination() || mDestroyed) return false;
        if (other->getPos().distSquared(getVert(0)) > TriggerRadius * TriggerRadius) return false;
        doTeleport();
        return true;
    }
    // Shots hit engineered teleporters and fly through the others, which damageObject ignores as
    // well.
    return isProjectileType(type) && isEngineered();
}

void Teleporter::idle(IdlePath path)
{
    const U32 dt = getCurrentMove().time;
    mTimeAccum += dt;
    if (path == IdlePathClientRemote && mDestroyed) mExplosionTimer.update(dt);
    // The timer is updated on every path so that clients can draw the swirl. When it runs out, the
    // server at once takes ships that stayed on the pad.
    if (mTeleportTimer.update(dt) && path == IdlePathServer) doTeleport();
}

void Teleporter::damageObject(DamageInfo *info)
{
    if (!isEngineered() || mDestroyed) return;
    const F32 amount = info->damageAmount;
    // Damage is scaled by DamageFactor, while a negative amount is a repair and counts in full. At
    // a health of 0.9, an amount of -0.3 gives 1.2, which the clamp cuts to 1.
    mHealth -= amount > 0 ? DamageFactor * amount : amount;
    mHealth = std::clamp(mHealth, 0.0f, 1.0f);
    markDirty(HealthMask);
    // The exact comparison works because the clamp returns precisely 0 for anything below it.
    if (mHealth == 0) onDestroyed();
}

void Teleporter::onDestroyed()
{
    // Ensures that the resource is released and the deletion scheduled once.
    if (mDestroyed) return;
    mDestroyed = true;
    Game *game = getGame();
    releaseResource(getVert(0), game ? game->getGameObjDatabase() : nullptr);
    // The deletion is delayed, which leaves the object in place for the update that tells the
    // ghosts of its destruction.
    deleteObject(DeleteDelayMs);
    markDirty(DestroyedMask);

    Ship *builder = getOwnerShip();
    // The builder matters here only while still busy with this very teleporter. One who is gone,
    // has finished or is building another is left alone.
    if (!builder || builder->getEngineeringTeleporter() != this) return;
    ClientInfo *player = builder->getClientInfo();
    if (!player) return;
    player->stopEngineeringTeleporter();
    // A robot's build is ended like a player's, but it gets no messages.
    if (player->isRobot()) return;
    if (GameConnection *connection = player->getConnection())
    {
        connection->s2cDisplayErrorMessage(DestroyedMessage);
        connection->s2cEngineerResponseEvent(DestroyedResponse);
    }
}

bool Teleporter::checkDeploymentPosition(const Point &position, GridDatabase *database, const Ship *ship)
{
    // True means the place is free. Without a database nothing can be checked, so the place is
    // refused.
    if (!database) return false;
    Rect near;
    near.set(position, BodyRadius);
    Vector<DatabaseObject *> found;
    database->findObjects(isDeployBlockerType, found, near);
    for (DatabaseObject *object : found)
    {
        auto *blocker = static_cast<VtObject *>(object);
        // Objects of the ship's own team do not block. With a null ship, blockers of every team
        // count.
        if (ship && blocker->getTeam() == ship->getTeam()) continue;
        const Vector<Point> *poly = blocker->getCollisionPoly();
        if (poly && !poly->empty())
        {
            Point closest;
            // The rectangle search is coarse, so the outline is measured against the body's
            // circle. A blocker with a polygon is judged by that alone; the circle test below
            // serves those without one.
            if (findClosestPointOnPolygon(poly->address(), poly->size(), position, BodyRadius * BodyRadius, closest))
                return false;
            continue;
        }
        Point centre;
        F32 radius;
        if (blocker->getCollisionCircle(1, centre, radius) &&
            centre.distSquared(position) < (radius + BodyRadius) * (radius + BodyRadius))
            return false;
    }
    return true;
}

// ---- Network ----

U32 Teleporter::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // readUpdate has to read exactly what is written here, in the same order and under the same
    // conditions. TeleportMask is looked at only without InitMask, so a client that has just
    // received the pad gets the remaining rest and plays no teleport effect.
    if (stream->writeFlag(updateMask & InitMask))
    {
        stream->writeFlag(isEngineered());
        // At the default delay a single bit is sent and the reader keeps the value it has.
        if (stream->writeFlag(mDelay != DefaultDelayMs)) stream->writeInt(mDelay, 32);
        // With a delay of 0 even the flag is left out. The reader makes the same test after
        // reading the delay, so both sides stay in step.
        if (mDelay != 0 && stream->writeFlag(mTeleportTimer.getCurrent() != 0))
            stream->writeInt(mTeleportTimer.getCurrent(), 32);
    }
    else if (stream->writeFlag(updateMask & TeleportMask))
        stream->writeInt(U32(mLastDest), 32);

    if (stream->writeFlag(updateMask & (GeomMask | InitMask)))
    {
        getVert(0).write(stream);
        const Vector<Point> &dests = mDestinations.getDestList();
        // Keeps the count within its bit field; a larger one would be cut, and the reader would
        // then take the remaining points for other data.
        const S32 count = std::min(dests.size(), S32((1 << DestCountBitCount) - 1));
        stream->writeInt(U32(count), DestCountBitCount);
        for (S32 i = 0; i < count; i++)
            dests[i].write(stream);
    }

    // Sent in every update once destroyed, and it ends the update: neither side handles the health
    // after it.
    if (stream->writeFlag(mDestroyed)) return 0;
    if (stream->writeFlag(updateMask & HealthMask)) stream->writeFloat(mHealth, HealthBitCount);
    return 0;
}

void Teleporter::readTeleportPart(TNL::BitStream *stream)
{
    const S32 index = S32(stream->readInt(32));
    Game *game = getGame();
    // This part comes before the destination list in an update, so the index is checked against
    // the list the client already holds. An unknown index skips the arrival effect, while the
    // departure sound and the rest still happen.
    if (index >= 0 && index < mDestinations.getDestCount() && game)
    {
        const Point dest = mDestinations.getDest(index);
        if (ClientGameHooks *hooks = game->getClientHooks()) hooks->emitTeleportInEffect(dest, 0);
        game->playSoundEffect(SFXTeleportIn, dest);
    }
    if (game) game->playSoundEffect(SFXTeleportOut, getVert(0));
    mTeleportTimer.reset(mDelay, mDelay);
}

void Teleporter::readDestroyed()
{
    // The destroyed flag can arrive again with later updates. Without this test each one would
    // restart the explosion.
    if (mDestroyed) return;
    mDestroyed = true;
    disableCollision();
    mExplosionTimer.reset(ExplosionMs, ExplosionMs);
    if (Game *game = getGame()) game->playSoundEffect(SFXTeleportExplode, getVert(0));
    // Lets getSwirlSize set off the explosion once the timer has run down.
    mExplosionDone = false;
}

void Teleporter::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag())
    {
        // Bypasses Teleporter::setEngineered, which would mark the ghost dirty.
        Engineerable::setEngineered(stream->readFlag());
        if (stream->readFlag()) mDelay = stream->readInt(32);
        if (mDelay != 0 && stream->readFlag())
        {
            const U32 rest = stream->readInt(32);
            // The remaining time and the full period differ when the ghost arrives in the middle
            // of a rest.
            mTeleportTimer.reset(rest, mDelay);
        }
    }
    else if (stream->readFlag())
        readTeleportPart(stream);

    if (stream->readFlag())
    {
        Point origin;
        origin.read(stream);
        setVert(origin, 0);
        setVert(origin, 1);
        const S32 count = S32(stream->readInt(DestCountBitCount));
        // The slots have to exist before setDest fills them. If the stream runs out, the loop
        // stops and slots newly added stay at (0, 0).
        mDestinations.resize(count);
        for (S32 i = 0; i < count && stream->isValid(); i++)
        {
            Point dest;
            dest.read(stream);
            mDestinations.setDest(i, dest);
        }
        computeExtent();
        mOutline.clear();
        for (S32 i = 0; i < OutlinePointCount; i++)
        {
            Point p;
            // The corners are spaced evenly on the body's circle, beginning at a quarter turn.
            p.setPolar(BodyRadius, F32(M_PI / 2 + i * 2 * M_PI / OutlinePointCount));
            mOutline.push_back(origin + p);
        }
    }

    if (stream->readFlag())
    {
        readDestroyed();
        return;
    }
    if (stream->readFlag()) mHealth = stream->readFloat(HealthBitCount);
}

void Teleporter::onGhostDelivered(TNL::GhostConnection *connection)
{
    // Events reach only clients that hold the ghost: changes made while this
    // one's ghost was on its way were lost there, so it gets the list again.
    TNL::NetObject::setRpcTargetConnection(connection);
    // Clearing first keeps destinations that the ghost already has from being listed twice.
    s2cClearDestinations();
    for (const Point &dest : mDestinations.getDestList())
        s2cAddDestination(dest);
    // Has to be reset, or later events of any object would go to this one client.
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

TNL_IMPLEMENT_NETOBJECT_RPC(Teleporter, s2cAddDestination, (Point dest), (dest), TNL::NetClassGroupGameMask,
                            OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    // Runs on the client, where DestManager sends nothing on, so the event does not echo.
    addDest(dest);
}

TNL_IMPLEMENT_NETOBJECT_RPC(Teleporter, s2cClearDestinations, (), (), TNL::NetClassGroupGameMask,
                            OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    clearDests();
}

// ---- Drawing ----

F32 Teleporter::getSwirlSize()
{
    // The explosion timer counts down, and the size grows from 1 to 2 in its first half, then
    // falls to 0. With a period of 1000, 750 ms left gives 1.5, 500 gives 2 and 250 gives 1.
    // Drawing also sets off the final blast: the first call that sees the timer at 0 runs
    // doExplosion.
    if (mDestroyed)
    {
        const U32 half = mExplosionTimer.getPeriod() / 2;
        const U32 current = mExplosionTimer.getCurrent();
        if (current == 0 && !mExplosionDone) doExplosion();
        if (half == 0) return 0;
        if (current > half) return 2 - F32(current - half) / F32(half);
        return 2 * F32(current) / F32(half);
    }
    const U32 current = mTeleportTimer.getCurrent();
    if (current == 0) return 1;
    // The rest counts down from mDelay. With 1500 ms the size falls from 1 at 1500 through 0.5 at
    // 1425 to 0 at 1350, and at 675 ms left it has grown back to 0.5.
    if (current + ShrinkMs > mDelay) return F32(current + ShrinkMs - mDelay) / ShrinkMs;
    // Shorter rests grow back over all that remains after the shrinking: with 1000 ms, 850 left
    // gives 0 and 425 gives 0.5. A delay of 150 or less is caught by the line above, so the
    // divisor is not 0.
    if (mDelay < GrowMs) return F32(mDelay - current - ShrinkMs) / F32(mDelay - ShrinkMs);
    if (current >= GrowMs) return 0;
    return F32(GrowMs - current) / GrowMs;
}

void Teleporter::doExplosion()
{
    // Set before anything can return, so the blast is tried once even without a game.
    mExplosionDone = true;
    Game *game = getGame();
    if (!game) return;
    const Point origin = getVert(0);
    game->playSoundEffect(SFXShipExplode, origin);
    const F32 a = 0.5f + 0.4f * TNL::Random::readF();
    const F32 b = 0.9f + 0.2f * TNL::Random::readF();
    const F32 c = 0.125f + 0.15f * TNL::Random::readF();
    const F32 d = 0.9f + 0.2f * TNL::Random::readF();
    ClientGameHooks *hooks = game->getClientHooks();
    if (!hooks) return;
    const Color green(0, 1, 0), seaGreen(0, 1, 0.5f), white(1, 1, 1), yellow(1, 1, 0), sky(0, 0.8f, 1);
    const Color colors[] = {green, seaGreen, white, yellow, green, sky, seaGreen, white, green, seaGreen, white, yellow};
    // The last argument is the number of entries in colors and has to change with the array.
    hooks->emitExplosion(origin, 0.65f, colors, 12);
    hooks->emitBurst(origin, Point(0.6f * a, 0.6f * c), yellow, green);
    hooks->emitBurst(origin, Point(0.6f * b, 0.6f * d), yellow, green);
}

void Teleporter::render()
{
    const F32 size = getSwirlSize();
    const Game *game = getGame();
    const F32 zoom = game && game->getClientHooks() ? game->getClientHooks()->getCommanderZoomFraction() : 0;
    if (size > 0)
    {
        // Damage thins the swirl: a health of 0.5 gives 25 + 37 = 62 particles, the fraction being
        // dropped.
        const S32 particles =
            mHealth < 1 ? MinParticleCount + S32(75 * mHealth) : FullParticleCount;
        renderTeleporter(getVert(0), isEngineered() ? 2 : 0, true, mTimeAccum, zoom, size, BodyRadius, 1,
                         mDestinations.getDestList(), particles);
    }
    if (!isEngineered()) return;
    F32 ringFraction = 1;
    if (mDestroyed)
    {
        // The rings at the destinations shrink to nothing in the first fifth of the explosion.
        // With a period of 1000, 900 ms left gives 0.5, and from 800 down they are gone.
        const F32 period = F32(mExplosionTimer.getPeriod());
        ringFraction = period > 0 ? (F32(mExplosionTimer.getCurrent()) - RingFadeStart * period) /
                                        ((1 - RingFadeStart) * period)
                                  : 0;
    }
    if (ringFraction <= 0) return;
    for (const Point &dest : mDestinations.getDestList())
        renderTeleporterRing(dest, BodyRadius * ringFraction, RingColor);
}

void Teleporter::renderEditorItem()
{
    renderTeleporterRing(getVert(0), BodyRadius, Color(0, 1, 0));
}

// ---- The engineer's build ----

bool TeleporterMaker::teleporterPlacementIsClear(const Point &position, GridDatabase *database, Ship *ship)
{
    return Teleporter::checkDeploymentPosition(position, database, ship);
}

VtObject *TeleporterMaker::makeTeleporter(const Point &position, Ship *ship)
{
    // Pad and end share one place and the destination list is empty, so ships pass over it until a
    // destination is added. The caller receives a newly allocated object.
    return new Teleporter(position, position, ship);
}

} // namespace Vyn
