/*
 * Tracks who is to be credited for the next goal and runs the ball's cycle of play, goal, delay
 * and return. collide() and damageObject() record the last touch; when the ball meets a goal zone,
 * collide() hands that touch to the soccer game and starts the delay timer. idle() brakes the ball
 * while the timer runs and calls sendHome() when it expires, which also clears the touch. Outside
 * a soccer game the cycle is the same, but nothing is scored.
 */
#include "game/items/SoccerBallItem.h"

#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/items/GoalZone.h"
#include "game/items/SoccerGameType.h"
#include "game/items/Spawn.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "game/ship/Weapons.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlRandom.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(SoccerBallItem);
VYN_LEVEL_OBJECT_CLASS(SoccerBallItem);

namespace
{
// Null without a game, without a game type or in another kind of game, so callers test the result
// and skip the soccer part.
SoccerGameType *soccerGameOf(Game *game)
{
    GameType *gameType = game ? game->getGameType<GameType>() : nullptr;
    if (!gameType || gameType->getGameTypeId() != SoccerGameType::GameTypeId) return nullptr;
    return static_cast<SoccerGameType *>(gameType); // the id names the class
}
} // namespace

SoccerBallItem::SoccerBallItem() : MoveItem(Point(0, 0), true, Radius, Mass)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::SoccerBallItem);
    // A ball counts as being in its goal delay while any time is left here, so a new one must
    // start with none.
    mGoalDelayTimer.clear();
    mInitialPos = getActualPos();
}

SoccerBallItem::SoccerBallItem(lua_State *L) : SoccerBallItem()
{
    setPosFromLuaConstructor(L, luaArgs, luaClassName);
    // The delegated constructor noted (0, 0) before the script's point was read, so the start is
    // taken again.
    mInitialPos = getActualPos();
    mCreatedByScript = true;
}

// ---- Lua face ----

const char *const SoccerBallItem::luaClassName = "SoccerBallItem";
const LuaMethod<SoccerBallItem> SoccerBallItem::luaMethods[] = {
    {nullptr, nullptr},
};
const LuaFunctionProfile SoccerBallItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(SoccerBallItem, MoveObject);

void SoccerBallItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void SoccerBallItem::onAddedToGame(ObjectHost *host)
{
    MoveItem::onAddedToGame(host);
    if (!isGhost()) setScopeAlways();
    if (SoccerGameType *soccer = soccerGameOf(getGame())) soccer->setBall(this);
    // A scripted ball has no host while it is constructed, so its spawn waits until now. A ball
    // read from a level line made its own in processArguments() and leaves the flag false, which
    // avoids a second spawn.
    if (mCreatedByScript) addStartSpawn(host);
}

void SoccerBallItem::addStartSpawn(ObjectHost *host) const
{
    if (!host) return;
    FlagSpawn *spawn = new FlagSpawn(mInitialPos, 0);
    spawn->addToGame(host, host->getGameObjDatabase());
}

// ---- Level line ----

bool SoccerBallItem::processArguments(S32 argc, const char **argv, ObjectHost *host)
{
    const char *numbers[MaxLevelWords];
    S32 count = 0;
    // The bound on count keeps the array from overflowing; numbers past the sixteenth are ignored.
    for (S32 i = 0; i < argc && count < MaxLevelWords; i++)
        if (!startsWithAsciiLetter(argv[i])) numbers[count++] = argv[i];

    if (!MoveItem::processArguments(count, numbers, host)) return false;
    mInitialPos = getActualPos();

    addStartSpawn(host);
    return true;
}

// ---- Touches ----

Ship *SoccerBallItem::getLastTouchShip() const
{
    return dynamic_cast<Ship *>(mLastTouchShip.getPointer());
}

void SoccerBallItem::setLastTouch(Ship *ship, S32 team)
{
    // Team and name are stored beside the weak ship pointer, so a goal can still be credited to
    // the team and announced by name after the ship is gone.
    mLastTouchShip = ship;
    mLastTouchTeam = team;
    ClientInfo *player = ship->getClientInfo();
    mLastTouchName = player ? player->getName() : StringTableEntry();
}

void SoccerBallItem::resetLastTouch()
{
    mLastTouchShip = nullptr;
    mLastTouchTeam = NoTeamIndex;
    mLastTouchName = StringTableEntry();
}

bool SoccerBallItem::collide(VtObject *other)
{
    // Comes before all else: while the delay runs, neither a new touch nor a second goal is
    // recorded.
    if (isGoalDelayRunning()) return true;
    const U8 type = other->getObjectTypeNumber();
    if (isShipType(type))
    {
        if (!isGhost())
            if (Ship *ship = dynamic_cast<Ship *>(other)) setLastTouch(ship, ship->getTeam());
        return true;
    }
    if (type != TypeNumber::GoalZone) return true;
    // A client lets the ball through as the server does, but leaves scoring to the server.
    if (isGhost()) return false;

    if (SoccerGameType *soccer = soccerGameOf(getGame()))
    {
        const GoalZone *zone = static_cast<GoalZone *>(other); // the type number names the class
        soccer->scoreGoal(getLastTouchShip(), mLastTouchName, mLastTouchTeam, getActualPos(), zone->getTeam(),
                          zone->getScore());
    }
    // Started even when no soccer game was found, so the ball still returns home.
    mGoalDelayTimer.reset(GoalDelayMs, GoalDelayMs);
    return false;
}

void SoccerBallItem::damageObject(DamageInfo *damageInfo)
{
    // The push is applied first, since damage without a damager moves the ball too but leaves the
    // touch alone.
    applyImpulse(damageInfo);
    VtObject *damager = damageInfo->damagingObject;
    if (!damager) return;

    if (isShipType(damager->getObjectTypeNumber()))
    {
        if (Ship *ship = dynamic_cast<Ship *>(damager)) setLastTouch(ship, ship->getTeam());
        return;
    }
    if (isProjectileType(damager->getObjectTypeNumber()))
    {
        // A shot without a ship behind it (a turret's) leaves the touch.
        VtObject *shooter = getShooterOfProjectile(damager);
        // The team is the shot's own, not the one the ship has now.
        if (shooter && isShipType(shooter->getObjectTypeNumber()))
            if (Ship *ship = dynamic_cast<Ship *>(shooter)) setLastTouch(ship, damager->getTeam());
        return;
    }
    // Damage from anything that is neither ship nor projectile wipes the touch, so a goal that
    // follows is announced but credited to nobody.
    resetLastTouch();
}

// ---- Tick ----

void SoccerBallItem::idle(IdlePath path)
{
    const U32 delta = getCurrentMove().time;
    // True on the step in which the delay runs out. The return comes before MoveItem::idle(), so
    // the move step starts from the new place at rest.
    if (mGoalDelayTimer.update(delta))
    {
        if (!isGhost()) sendHome();
    }
    else if (isGoalDelayRunning())
        setActualVel(getActualVel() * (1 - GoalDelayDragPerSecond * F32(delta) * 0.001f));
    MoveItem::idle(path);
}

void SoccerBallItem::sendHome()
{
    Game *game = getGame();
    GameType *gameType = game ? game->getGameType<GameType>() : nullptr;
    if (gameType)
    {
        const TNL::Vector<VtObject *> spawns = gameType->getSpawnPoints(TypeNumber::FlagSpawn, NoTeamIndex);
        // The test for an empty list also prevents a modulo by zero. Without spawns the ball goes
        // back to the start it had last.
        if (!spawns.empty()) mInitialPos = spawns[S32(TNL::Random::readU32() % U32(spawns.size()))]->getPos();
    }
    setPosVelAng(mInitialPos, Point(0, 0), 0);
    markDirty(PositionMask | WarpMask);
    updateExtentInDatabase();
    resetLastTouch();
}

// ---- Drawing ----

void SoccerBallItem::renderItem(const Point &pos)
{
    renderSoccerBall(pos);
}

void SoccerBallItem::renderDock()
{
    renderSoccerBall(getRenderPos(), DockRadius);
}

} // namespace Vyn
