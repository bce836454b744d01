/*
 * Moves a flag between its home, a carrying ship, the ground and a goal zone. Once added to a
 * game, the flag registers with the game type, and a ship's touch on the server is passed there
 * for the rules to decide. Mounting ends its time at home, and sendHome picks a free spawn and
 * makes it the new home. The zone link is kept on both sides, and updates carry it as the zone's
 * ghost index.
 */
#include "game/items/FlagItem.h"

#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/items/GoalZone.h"
#include "game/items/Spawn.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(FlagItem);
VYN_LEVEL_OBJECT_CLASS(FlagItem);

namespace
{
constexpr S32 SpawnTimeWord = 3;

// Whether another flag at home holds the spawn position for this flag.
bool spawnTakenByFlagAtHome(const Point &spawnPos, const FlagItem &flag, bool teamGame)
{
    // The flag must be in a database; sendHome checks this before calling.
    const Vector<DatabaseObject *> *flags = flag.getDatabase()->getObjectListForType(TypeNumber::Flag);
    if (!flags) return false;
    for (DatabaseObject *object : *flags)
    {
        const FlagItem *other = static_cast<FlagItem *>(static_cast<VtObject *>(object)); // the flag list
        // The exact comparison works because sendHome copies a home straight from a spawn's
        // position. The flag itself is skipped, so its own spot counts as free.
        if (other == &flag || !other->isInInitLoc() || other->getInitialLocation() != spawnPos) continue;
        // In a team game, flags of two different teams may share a spot; a flag with a team below
        // 0 blocks it for everyone, and without teams any flag does.
        if (other->getTeam() < 0 || other->getTeam() == flag.getTeam() || !teamGame) return true;
    }
    return false;
}
} // namespace

FlagItem::FlagItem() : MountableItem(Point(0, 0), true, Radius, Mass)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Flag);
}

FlagItem::FlagItem(lua_State *L) : FlagItem()
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    if (profile >= 1) setPosFromLua(L, 1);
    if (profile == 2) setTeamFromLua(L, 2);
}

// ---- Lua face ----

const char *const FlagItem::luaClassName = "FlagItem";
const LuaMethod<FlagItem> FlagItem::luaMethods[] = {
    {"isInInitLoc", &FlagItem::lua_isInInitLoc},
    {nullptr, nullptr},
};
const LuaFunctionProfile FlagItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}, {Arg::Pt, Arg::TeamIndex, Arg::End}}, 3}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(FlagItem, MountableItem);

void FlagItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 FlagItem::lua_isInInitLoc(lua_State *L)
{
    return pushBoolResult(L, mIsAtHome);
}

S32 FlagItem::isInCaptureZoneFromLua(lua_State *L)
{
    return pushBoolResult(L, getZone() != nullptr);
}

S32 FlagItem::getCaptureZoneFromLua(lua_State *L)
{
    return pushObjectResult(L, getZone());
}

FlagItem::FlagItem(const Point &pos, const Point &vel, bool useDropDelay)
    : MountableItem(pos, true, Radius, ReleasedMass)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Flag);
    setActualVel(vel);
    // While this timer runs, collide ignores ships, so a flag just let go is not picked up at
    // once.
    if (useDropDelay) mDropTimer.reset();
}

// The copy carries the zone link but does not sit in the zone twice.
FlagItem::FlagItem(const FlagItem &other)
    : MountableItem(other), mInitialLocation(other.mInitialLocation), mIsAtHome(other.mIsAtHome),
      mZone(other.mZone), mFlagTimer(other.mFlagTimer)
{
}

FlagItem::~FlagItem()
{
    // Only the link is dropped. A copy shares it, so calling setZone here could clear the mark of
    // a zone in which the original still sits.
    mZone = nullptr;
}

void FlagItem::onAddedToGame(ObjectHost *game)
{
    MountableItem::onAddedToGame(game);
    if (GameType *gameType = getGame()->getGameType<GameType>()) gameType->addFlag(this);
}

// ---- Touches ----

GridDatabase::TestFunc FlagItem::getCollisionFilter() const
{
    return isFlagCollideType;
}

bool FlagItem::collide(VtObject *other)
{
    if (mMounted || !isCollideable()) return false;
    const U8 type = other->getObjectTypeNumber();
    // Obstacles stop the flag on both sides, while a ship passes through it: the ship branch
    // returns false even after a touch.
    if (isFlagObstacleType(type)) return true;
    // Pickups are for the server alone, so a client waits for the update instead of guessing the
    // result.
    if (isGhost() || !isShipType(type) || isDropDelayRunning()) return false;

    Ship *ship = dynamic_cast<Ship *>(other);
    if (!ship || ship->hasExploded()) return false;
    if (GameType *gameType = getGame()->getGameType<GameType>()) gameType->shipTouchFlag(ship, this);
    return false;
}

void FlagItem::mountToShip(MoveObject *ship)
{
    if (!ship) return;
    MountableItem::mountToShip(ship);
    // Tests the outcome, not the request: if the base did not mount the flag, it still counts as
    // at home.
    if (mMounted) mIsAtHome = false;
}

void FlagItem::dismount(DismountReason reason)
{
    // Fetched before the base call, which ends the carrying; the drop is then credited to this
    // ship's player.
    Ship *carrier = dynamic_cast<Ship *>(mCarrier.getPointer());
    MountableItem::dismount(reason);
    if (isGhost() || !carrier) return;
    if (ClientInfo *player = carrier->getClientInfo()) player->getStatistics().addFlagDrop(getFlagCount());
}

// Neither the carrier nor the zone link is changed here; only the position and the home state are.
void FlagItem::sendHome()
{
    Game *game = getGame();
    GameType *gameType = game ? game->getGameType<GameType>() : nullptr;
    if (gameType && getDatabase())
    {
        Vector<VtObject *> spawns = gameType->getSpawnPoints(TypeNumber::FlagSpawn, getTeam());
        const bool teamGame = gameType->isTeamGame();
        // Runs backwards so that erasing an entry does not shift those still to be checked.
        for (S32 i = spawns.size() - 1; i >= 0; i--)
            if (spawnTakenByFlagAtHome(spawns[i]->getPos(), *this, teamGame)) spawns.erase(i);

        // With no free spawn left, the flag returns to its previous home. The test also keeps the
        // remainder below from dividing by 0.
        if (!spawns.empty())
            mInitialLocation = spawns[S32(TNL::Random::readU32() % U32(spawns.size()))]->getPos();
        else
            TNL::logTyped(TNL::LogError,
                           "LEVEL ERROR!! Level %s has no flag spawn points for team %d\n"
                           "**Please submit this level to the devs!**",
                           game->getCurrentLevelFileName().c_str(), getTeam());
    }
    setPosVelAng(mInitialLocation, Point(0, 0), 0);
    mIsAtHome = true;
    markDirty(PositionMask);
    // The database finds objects by extent, so it has to follow the jump.
    updateExtentInDatabase();
}

// ---- Zone link ----

void FlagItem::setZone(GoalZone *zone)
{
    // When the link is cleared, the old zone must be unmarked before mZone is overwritten, as it
    // is reached through that pointer.
    if (zone)
        zone->setHasFlag(true);
    else if (GoalZone *old = getZone())
        old->setHasFlag(false);
    mZone = zone;
    markDirty(ZoneMask);
}

GoalZone *FlagItem::getZone() const
{
    // The cast relies on mZone holding nothing but a GoalZone or null, as setZone and readUpdate
    // ensure.
    return static_cast<GoalZone *>(mZone.getPointer());
}

// ---- Level line ----

bool FlagItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < MinLevelWords) return false;
    setTeam(Vyn::stoi(argv[0]));
    if (!MountableItem::processArguments(argc - 1, argv + 1, game)) return false;
    // The words are team, x, y and an optional time: "0 5 7 30" gives 30, and "0 5 7" gives 0.
    const S32 spawnTime = argc > SpawnTimeWord ? Vyn::stoi(argv[SpawnTimeWord]) : 0;
    // Must follow the base call, which reads the position.
    mInitialLocation = getActualPos();

    if (!game) return true;
    // Each flag line also creates a spawn at its spot for its team, giving sendHome a place to
    // choose.
    FlagSpawn *spawn = new FlagSpawn(mInitialLocation, spawnTime, getTeam());
    spawn->addToGame(game, game->getGameObjDatabase());
    return true;
}

std::string FlagItem::toLevelCode() const
{
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " + geomToLevelCode();
}

// ---- Network ----

U32 FlagItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The team travels with the item id: a later team change sends both.
    if (updateMask & TeamMask) updateMask |= ItemIdMask;
    // Gets the widened mask, so that the base sends the item id by which the reader knows that a
    // team follows.
    U32 pending = MountableItem::writeUpdate(connection, updateMask, stream);

    if (stream->writeFlag(updateMask & ZoneMask))
    {
        GoalZone *zone = getZone();
        // -1 stands both for no zone and for a zone this client has no ghost of; the client reads
        // no zone in either case, but only the latter is sent again.
        const S32 index = zone && connection ? connection->getGhostIndex(zone) : -1;
        if (stream->writeFlag(index != -1))
            stream->writeInt(U32(index), GhostIndexBitCount);
        else if (zone)
            pending |= ZoneMask; // again once the zone has a ghost there
    }
    // Written without a flag of its own; readUpdate relies on lastUpdateHadItemId instead, so both
    // conditions must stay in step.
    if (updateMask & ItemIdMask) writeTeam(stream);
    return pending;
}

void FlagItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    MountableItem::readUpdate(connection, stream);
    const bool hadItemId = lastUpdateHadItemId();
    if (stream->readFlag())
    {
        GoalZone *zone = nullptr;
        if (stream->readFlag())
        {
            const S32 index = S32(stream->readInt(GhostIndexBitCount));
            // A missing ghost or one of another class gives null, which leaves the flag without a
            // zone.
            if (connection) zone = dynamic_cast<GoalZone *>(connection->ghostAt(index));
        }
        // Set directly, as setZone would also change the zone's mark and mark the flag for
        // sending.
        mZone = zone;
    }
    if (hadItemId) readTeam(stream);
}

// ---- Drawing ----

void FlagItem::renderItem(const Point &pos)
{
    const Point at = mMounted ? pos + MountedDrawOffset : pos;
    renderFlag(at, getColor());
}

void FlagItem::renderDock()
{
    const Point pos = getActualPos();
    renderFlag(pos.x, pos.y, DockScale, getColor());
}

} // namespace Vyn
