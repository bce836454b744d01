/*
 * Turns ship contact with a team's polygon into a call to the game, and shows changes of the
 * zone's team on clients. On the server, collide passes the touch on and the game type decides
 * what it means. On a client, readUpdate notices a new team and starts a flash, idle counts it
 * down, and render draws from the remaining count and timer.
 */
#include "game/items/GoalZone.h"

#include "config/GameSettings.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(GoalZone);
VYN_LEVEL_OBJECT_CLASS(GoalZone);

GoalZone::GoalZone()
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::GoalZone);
    setTeam(-1);
}

// The default constructor runs first, so type, team and net flags are set before the Lua arguments
// are read over them.
GoalZone::GoalZone(lua_State *L) : GoalZone()
{
    readLuaConstructorArgs(L, luaArgs, luaClassName, true);
}

// ---- Lua face ----

const char *const GoalZone::luaClassName = "GoalZone";
const LuaMethod<GoalZone> GoalZone::luaMethods[] = {
    {"hasFlag", &GoalZone::lua_hasFlag},
    {nullptr, nullptr},
};
// Two forms are accepted: no arguments, or a polygon followed by a team index. The count after the
// list must match the number of forms.
const LuaFunctionProfile GoalZone::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Poly, Arg::TeamIndex, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(GoalZone, Zone);

void GoalZone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 GoalZone::lua_hasFlag(lua_State *L)
{
    return pushBoolResult(L, mHasFlag);
}

void GoalZone::onAddedToGame(ObjectHost *game)
{
    GameZone::onAddedToGame(game);
    // Only the server's own object sets its scope; a ghost is the result of that scope.
    if (!isGhost()) setScopeAlways();
}

ClientInfo *GoalZone::getCapturer() const
{
    // The pointer turns null once the player object is gone. The cast holds because setCapturer,
    // the one place that stores it, takes a ClientInfo.
    return static_cast<ClientInfo *>(mCapturer.getPointer());
}

void GoalZone::setCapturer(ClientInfo *capturer)
{
    mCapturer = capturer;
}

// ---- Level line ----

bool GoalZone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    return readTeamAndPolygon(argc, argv, game);
}

std::string GoalZone::toLevelCode() const
{
    return teamAndPolygonLevelCode();
}

// ---- Play ----

bool GoalZone::collide(VtObject *other)
{
    // Ghosts ignore touches, so a client never reports one. The result is false on every path,
    // which lets ships and items pass through.
    if (isGhost()) return false;
    if (isShipType(other->getObjectTypeNumber()))
        if (Ship *ship = dynamic_cast<Ship *>(other))
            if (Game *game = getGame()) game->shipTouchZone(ship, this);
    return false;
}

void GoalZone::idle(IdlePath path)
{
    // The count runs from 5 to 0 in steps of 500 ms, so a flash lasts about 2.5 seconds. Odd
    // counts (5, 3, 1) are the phase getFlashPhase reports as true.
    if (path != IdlePathClientRemote || mFlashCount == 0) return;
    if (mFlashTimer.update(getCurrentMove().time))
    {
        mFlashTimer.reset(FlashHalfPeriodMs, FlashHalfPeriodMs);
        mFlashCount--;
    }
}

// ---- Network ----

U32 GoalZone::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    GameZone::writeUpdate(connection, updateMask, stream);
    // readUpdate must read in this same order: the base part, one flag bit, then the score if the
    // bit is set.
    if (stream->writeFlag(updateMask & ScoreMask)) stream->writeInt(U32(mScore), ScoreBitCount);
    return 0;
}

void GoalZone::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    // Must be taken before the base reads the update, which may overwrite the team.
    const S32 oldTeam = getTeam();
    GameZone::readUpdate(connection, stream);
    if (stream->readFlag()) mScore = S32(stream->readInt(ScoreBitCount));

    // The first update only tells the client what the zone already was, so it is no change to
    // show. Going from team 0 to 1 flashes; going from 0 to -1 does not.
    if (getTeam() != oldTeam && !isInitialUpdate() && getTeam() != -1)
    {
        mFlashTimer.reset(FlashHalfPeriodMs, FlashHalfPeriodMs);
        mFlashCount = FlashHalfPeriods;
    }
}

// ---- Drawing ----

void GoalZone::render()
{
    F32 glow = 0;
    if (GameType *gameType = getGame() ? getGame()->getGameType<GameType>() : nullptr)
    {
        const S32 glowingTeam = gameType->getTouchdownTeam();
        // A negative touchdown team makes every zone glow; otherwise only the zones of that team
        // do.
        if (glowingTeam < 0 || glowingTeam == getTeam()) glow = gameType->getTouchdownTimer().getFraction();
    }
    // Share of the current half-period still in the timer: 250 of 500 ms gives 0.5. Without a
    // flash it is 0, whatever the timer holds.
    const F32 flashFraction = mFlashCount != 0 ? F32(mFlashTimer.getCurrent()) / FlashHalfPeriodMs : 0;
    const GameSettings *settings = mGame ? mGame->getSettings() : nullptr;
    const bool oldGoalFlash = settings ? settings->getIniSettings().oldGoalFlash : IniSettings().oldGoalFlash;
    renderGoalZone(getColor(), *getOutline(), *getFill(), getCentroid(), getLabelAngle(), getFlashPhase(), glow,
                   flashFraction, oldGoalFlash);
}

void GoalZone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    const GameSettings *settings = mGame ? mGame->getSettings() : nullptr;
    const bool oldGoalFlash = settings ? settings->getIniSettings().oldGoalFlash : IniSettings().oldGoalFlash;
    // The editor shows the zone at rest: no flash phase, glow or flash fraction.
    renderGoalZone(getColor(), *getOutline(), *getFill(), getCentroid(), getLabelAngle(), false, 0, 0, oldGoalFlash);
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

void GoalZone::renderDock()
{
    renderGoalZoneSimple(getColor(), *getOutline(), *getFill());
}

} // namespace Vyn
