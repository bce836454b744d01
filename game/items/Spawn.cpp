/*
 * Holds the places where ships, asteroids and flags appear, and the countdown that releases the
 * latter two. AbstractSpawn reads and writes position and time and keeps the timer in step with
 * the time; Spawn and FlagSpawn put a team in front of that line. ItemSpawn::idle() runs the timer
 * and calls the virtual spawnItem(), whose overrides first restart the countdown through the base
 * and then create their item. Asteroid spawns are also ghosted: clients get the position by update
 * and the time left by RPC, so that they can draw the countdown.
 */
#include "game/items/Spawn.h"

#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/objects/Asteroid.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/objects/PointCompressor.h"
#include "lua/binding/LuaException.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <limits>

namespace Vyn
{

TNL_IMPLEMENT_CLASS(Spawn);
VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(Spawn);
TNL_IMPLEMENT_NETOBJECT(AsteroidSpawn);
VYN_LEVEL_OBJECT_CLASS(AsteroidSpawn);
TNL_IMPLEMENT_CLASS(FlagSpawn);
VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(FlagSpawn);

namespace
{
// Without a game the factor is 1, so the coordinates are taken as they stand.
F32 gridSizeOf(const ObjectHost *game)
{
    return game ? game->getLegacyGridSize() : 1.0f;
}

constexpr F32 FullTurn = 6.28318530717958647692f;

// The time left as the event carries it.
S32 timeLeftOf(const Timer &timer)
{
    // The timer can hold up to 4294967295 ms, which a signed value cannot; anything above
    // 2147483647 is sent as that.
    return S32(std::min<U32>(timer.getCurrent(), U32(std::numeric_limits<S32>::max())));
}

// The team inserted after the keyword of a spawn's line.
std::string withTeam(const std::string &baseLine, S32 team)
{
    // For team 1, "FlagSpawn 3 4 30" becomes "FlagSpawn 1 3 4 30". The second substr starts at the
    // space, so that separator is kept.
    const size_t afterKeyword = baseLine.find(' ');
    return baseLine.substr(0, afterKeyword) + " " + itos(team) + baseLine.substr(afterKeyword);
}
} // namespace

// ---- AbstractSpawn ----

AbstractSpawn::AbstractSpawn(const Point &pos, S32 spawnTimeSeconds) : PointObject(SpawnRadius), mTimer(0)
{
    setPos(pos);
    // Named with its class because the overrides of derived classes cannot run yet; the one of
    // AsteroidSpawn, which also notifies clients, is not reached from here.
    AbstractSpawn::setSpawnTime(spawnTimeSeconds);
}

// A negative time gives the longest period. The product is formed in 64 bits and then capped: 30
// gives 30000, while 4294968 seconds would exceed 32 bits and gives 4294967295 instead of wrapping
// to a short wait.
U32 AbstractSpawn::spawnPeriodMs(S32 seconds)
{
    constexpr U32 Longest = std::numeric_limits<U32>::max();
    if (seconds < 0) return Longest;
    return U32(std::min<TNL::U64>(TNL::U64(seconds) * MsPerSecond, Longest));
}

void AbstractSpawn::setSpawnTime(S32 seconds)
{
    mSpawnTime = seconds;
    const U32 period = spawnPeriodMs(seconds);
    // Sets both the time left and the period, so a change in the middle of a countdown starts it
    // afresh.
    mTimer.reset(period, period);
}

bool AbstractSpawn::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // Position is required, time is optional. Derived classes with a team must strip it first, as
    // the words are read by place.
    if (argc < 2) return false;
    Point pos;
    pos.read(argv[0], argv[1]);
    // With a grid size of 50, the words "2 3" give the position (100, 150).
    pos *= gridSizeOf(game);
    setPos(pos);
    // The call is virtual, so an asteroid spawn also tells its clients the new time.
    setSpawnTime(argc > 2 ? Vyn::stoi(argv[2]) : getDefaultSpawnTime());
    // The database must learn of the new position, so this follows setPos().
    updateExtentInDatabase();
    return true;
}

std::string AbstractSpawn::toLevelCode() const
{
    return appendId(getClassName()) + " " + geomToLevelCode() + " " + itos(mSpawnTime);
}

void AbstractSpawn::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    // A default of -1 marks a kind of spawn that has no time to show.
    if (getDefaultSpawnTime() == -1) return;
    keys.push_back("Spawn time:");
    // A time of 1 reads "1 sec" and 5 reads "5 secs".
    if (mSpawnTime == 0)
        values.push_back("Will not spawn");
    else
        values.push_back(itos(mSpawnTime) + " sec" + (mSpawnTime == 1 ? "" : "s"));
}

// ---- Spawn ----

Spawn::Spawn(const Point &pos) : AbstractSpawn(pos, 0)
{
    setObjectTypeNumber(TypeNumber::ShipSpawn);
}

bool Spawn::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // Needs the team and two coordinates. From "0 3 4" the team is 0 and the base reads "3 4".
    if (argc < 3) return false;
    setTeam(Vyn::stoi(argv[0]));
    return AbstractSpawn::processArguments(argc - 1, argv + 1, game);
}

std::string Spawn::toLevelCode() const
{
    // Leaves out the time that the base class would write.
    return appendId(getClassName()) + " " + itos(getTeam()) + " " + geomToLevelCode();
}

// ---- ItemSpawn ----

ItemSpawn::ItemSpawn(const Point &pos, S32 spawnTimeSeconds) : AbstractSpawn(pos, spawnTimeSeconds) {}

void ItemSpawn::idle(IdlePath path)
{
    // The timer is updated first so that it advances on every path, while the release itself is
    // left to the server path.
    if (mTimer.update(getCurrentMove().time) && path == IdlePathServer) spawnItem();
}

void ItemSpawn::spawnItem()
{
    // Restarts the timer with its stored period. An override that does not call this would leave
    // the countdown expired.
    mTimer.reset();
}

// ---- AsteroidSpawn ----

AsteroidSpawn::AsteroidSpawn(const Point &pos, S32 spawnTimeSeconds) : ItemSpawn(pos, spawnTimeSeconds)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::AsteroidSpawn);
}

void AsteroidSpawn::setSpawnTime(S32 seconds)
{
    AbstractSpawn::setSpawnTime(seconds);
    // Sent after the timer is set, as the message carries what is left on it. A ghost is the
    // receiver of this message and does not send it.
    if (!isGhost()) s2cSetTimeUntilSpawn(timeLeftOf(mTimer));
}

void AsteroidSpawn::spawnItem()
{
    // Must come before the message below, which would otherwise report the expired countdown
    // instead of the new one.
    ItemSpawn::spawnItem();
    Asteroid *asteroid = new Asteroid();
    // A random fraction of a full turn in radians: 0.25 gives about 1.571, a quarter turn.
    const F32 angle = TNL::Random::readF() * FullTurn;
    asteroid->setPosAng(getPos(), angle);
    // Uses mGame unchecked, so the spawn must have joined a game before this runs; lua_spawnNow()
    // checks that for scripts.
    asteroid->addToGame(mGame, mGame->getGameObjDatabase());
    s2cSetTimeUntilSpawn(timeLeftOf(mTimer));
}

U32 AsteroidSpawn::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The flag is written even when the position has not changed, because readUpdate() always
    // reads it first. The time left is not part of the update.
    if (stream->writeFlag(updateMask & PositionMask)) writeConnectionPoint(connection, getPos(), stream);
    return 0;
}

void AsteroidSpawn::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    // A clear flag means that no point follows; reading one would take bits that belong to
    // something else.
    if (!stream->readFlag()) return;
    Point pos;
    readConnectionPoint(connection, pos, stream);
    setPos(pos);
}

void AsteroidSpawn::onGhostDelivered(TNL::GhostConnection *connection)
{
    // To the one client that now holds the ghost.
    TNL::NetObject::setRpcTargetConnection(connection);
    // The update that created the ghost held no time, so without this call the client would not
    // know the countdown until the next change or release.
    s2cSetTimeUntilSpawn(timeLeftOf(mTimer));
    // The target outlasts the call, so it is cleared; otherwise later messages would still go to
    // this one client.
    TNL::NetObject::setRpcTargetConnection(nullptr);
}

TNL_IMPLEMENT_NETOBJECT_RPC(AsteroidSpawn, s2cSetTimeUntilSpawn, (S32 timeLeftMs), (timeLeftMs),
                            TNL::NetClassGroupGameMask, OrderedGuaranteed, ObjectCallToGhosts, 0)
{
    // A negative value becomes 0; cast directly, -1 would turn into the longest possible wait.
    const U32 ms = timeLeftMs > 0 ? U32(timeLeftMs) : 0;
    mTimer.reset(ms, ms);
}

// ---- FlagSpawn ----

FlagSpawn::FlagSpawn(const Point &pos, S32 spawnTimeSeconds, S32 team) : ItemSpawn(pos, spawnTimeSeconds)
{
    setObjectTypeNumber(TypeNumber::FlagSpawn);
    // Without a given team the one set by the base classes stays.
    if (team != NoTeamGiven) setTeam(team);
}

bool FlagSpawn::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // From "1 3 4 30" the team is 1 and the base reads "3 4 30"; the time may be missing.
    if (argc < 3) return false;
    setTeam(Vyn::stoi(argv[0]));
    return AbstractSpawn::processArguments(argc - 1, argv + 1, game);
}

std::string FlagSpawn::toLevelCode() const
{
    return withTeam(AbstractSpawn::toLevelCode(), getTeam());
}

void FlagSpawn::spawnItem()
{
    ItemSpawn::spawnItem();
    // Outside a game no flag is released, but the countdown has already restarted.
    if (Game *game = getGame()) game->releaseFlag(getPos(), Point(0, 0), 1);
}

// ---- Lua faces ----

namespace
{
constexpr const char *SpawnBeforeGameMessage = "Cannot spawn item before spawn has been added to game!";
} // namespace

const char *const Spawn::luaClassName = "Spawn";
const LuaMethod<Spawn> Spawn::luaMethods[] = {{nullptr, nullptr}};
// The order of the argument lists matters: the constructor takes the number of the matching one,
// counted from 0, to decide what to read. The count after the lists must be kept equal to their
// number.
const LuaFunctionProfile Spawn::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}}, 3}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Spawn, VtObject);

const char *const ItemSpawn::luaClassName = "ItemSpawn";
const LuaMethod<ItemSpawn> ItemSpawn::luaMethods[] = {
    {"getSpawnTime", &ItemSpawn::lua_getSpawnTime},
    {"setSpawnTime", &ItemSpawn::lua_setSpawnTime},
    {"spawnNow", &ItemSpawn::lua_spawnNow},
    {nullptr, nullptr},
};
// Scripts can give no negative time, though a level line can.
const LuaFunctionProfile ItemSpawn::luaArgs[] = {
    {"setSpawnTime", {{{Arg::NumGe0, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(ItemSpawn, VtObject);

const char *const AsteroidSpawn::luaClassName = "AsteroidSpawn";
const LuaMethod<AsteroidSpawn> AsteroidSpawn::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile AsteroidSpawn::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}, {Arg::Pt, Arg::Num, Arg::End}}, 3}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(AsteroidSpawn, ItemSpawn);

const char *const FlagSpawn::luaClassName = "FlagSpawn";
const LuaMethod<FlagSpawn> FlagSpawn::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile FlagSpawn::luaArgs[] = {
    {"constructor",
     {{{Arg::End},
       {Arg::Pt, Arg::End},
       {Arg::Pt, Arg::TeamIndex, Arg::End},
       {Arg::Pt, Arg::TeamIndex, Arg::Num, Arg::End}},
      4}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(FlagSpawn, ItemSpawn);

Spawn::Spawn(lua_State *L) : Spawn(Point(0, 0))
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    if (profile == 2) setTeamFromLua(L, 2);
}

// Starts with 30 seconds at (0, 0); the arguments then replace what they name.
AsteroidSpawn::AsteroidSpawn(lua_State *L) : AsteroidSpawn(Point(0, 0), 30)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    if (profile == 2) setSpawnTime(argToInt(L, 2));
}

FlagSpawn::FlagSpawn(lua_State *L) : FlagSpawn(Point(0, 0), 30)
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    // Lists 2 and 3 both hold a team as their second argument, hence the comparison with >=.
    if (profile >= 2) setTeamFromLua(L, 2);
    if (profile == 3) AbstractSpawn::setSpawnTime(argToInt(L, 3));
}

void Spawn::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void AsteroidSpawn::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void FlagSpawn::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 ItemSpawn::lua_getSpawnTime(lua_State *L)
{
    return pushIntResult(L, mSpawnTime);
}

S32 ItemSpawn::lua_setSpawnTime(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setSpawnTime");
    // The countdown saturates (spawnPeriodMs), so a huge time never wraps.
    setSpawnTime(argToInt(L, 1));
    return 0;
}

S32 ItemSpawn::lua_spawnNow(lua_State *)
{
    // Checked before the virtual call, since AsteroidSpawn::spawnItem() would use a null game. The
    // script gets the failure as an exception, and the log keeps the same text.
    if (!mGame)
    {
        TNL::logTyped(TNL::LogError, "%s", SpawnBeforeGameMessage);
        throw LuaException(SpawnBeforeGameMessage);
    }
    // Also restarts the countdown, so the next timed release is a full period away.
    spawnItem();
    return 0;
}

// ---- Editor drawing ----

void Spawn::renderEditor(F32 scale, bool snappingToWallCorners)
{
    // The inverse of the zoom offsets it: at a scale of 0.5 the marker gets a factor of 2.
    renderShipSpawn(getPos(), 1 / scale, getColor());
}

void Spawn::renderDock()
{
    renderEditor(1, false);
}

void AsteroidSpawn::render(S32 layerIndex)
{
    // Restricts drawing to one layer, as otherwise the marker would be drawn again for each layer
    // requested.
    if (layerIndex != MarkerLayer) return;
    renderAsteroidSpawn(getPos(), timeLeftOf(mTimer));
}

void AsteroidSpawn::renderEditor(F32 scale, bool snappingToWallCorners)
{
    // The editor shows the plain marker without a time, unlike render(), which passes on what is
    // left of the countdown.
    renderAsteroidSpawnMarker(getPos(), 1 / scale);
}

void AsteroidSpawn::renderDock()
{
    renderAsteroidSpawnMarker(getPos(), 1);
}

// The flag marker divides by the scale itself.
void FlagSpawn::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderFlagSpawn(getPos(), scale, getColor());
}

void FlagSpawn::renderDock()
{
    renderEditor(1, false);
}

} // namespace Vyn
