/*
 * Gives the Nexus its polygon on the map and passes what happens there to the game's
 * NexusGameType, which holds the open state and the times. Touching ships, script calls and
 * drawing reach that type through nexusGameTypeOf, and where it gives null they do nothing or
 * count the Nexus as closed. A zone joins the type's list when it is added to a game. On clients
 * s2cFlagsReturned restarts a timer kept in the GameType rather than in the zone, which is why
 * render shows the same glow on all zones.
 */
#include "game/items/NexusZone.h"

#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/items/NexusGameType.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaValues.h"
#include "media/render/ZoneRenderers.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(NexusZone);
VYN_LEVEL_OBJECT_CLASS(NexusZone);

NexusZone::NexusZone()
{
    // Without this flag TNL would not send the zone to clients, which need it for drawing and for
    // their own zone list.
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Nexus);
    setTeam(-1);
}

NexusZone::NexusZone(lua_State *L) : NexusZone()
{
    readLuaConstructorArgs(L, luaArgs, luaClassName, false);
}

// ---- Lua face ----

const char *const NexusZone::luaClassName = "NexusZone";
const LuaMethod<NexusZone> NexusZone::luaMethods[] = {
    {"setOpen", &NexusZone::lua_setOpen},
    {"isOpen", &NexusZone::lua_isOpen},
    {"setOpenTime", &NexusZone::lua_setOpenTime},
    {"setClosedTime", &NexusZone::lua_setClosedTime},
    {nullptr, nullptr},
};
// The number closing each entry counts its argument forms, so the constructor takes either nothing
// or a polygon. "isOpen" has no entry because lua_isOpen reads no arguments.
const LuaFunctionProfile NexusZone::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Poly, Arg::End}}, 2}},
    {"setOpen", {{{Arg::Bool, Arg::End}}, 1}},
    {"setOpenTime", {{{Arg::NumGe0, Arg::End}}, 1}},
    {"setClosedTime", {{{Arg::NumGe0, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(NexusZone, Zone);

void NexusZone::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 NexusZone::lua_setOpen(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setOpen");
    // The state belongs to the game type, so a call on one zone opens or closes them all.
    if (NexusGameType *nexus = nexusGameTypeOf(getGame())) nexus->setNexusState(argToBool(L, 1));
    return 0;
}

S32 NexusZone::lua_isOpen(lua_State *L)
{
    const NexusGameType *nexus = nexusGameTypeOf(getGame());
    return pushBoolResult(L, nexus && nexus->isNexusOpen());
}

// A huge time is held at the longest the Nexus clock keeps, never wrapped.
S32 NexusZone::lua_setOpenTime(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setOpenTime");
    if (NexusGameType *nexus = nexusGameTypeOf(getGame()))
        nexus->setNexusOpenTime(NexusGameType::toNexusTimeMs(lua_tonumber(L, 1)));
    return 0;
}

S32 NexusZone::lua_setClosedTime(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setClosedTime");
    if (NexusGameType *nexus = nexusGameTypeOf(getGame()))
        nexus->setNexusClosedTime(NexusGameType::toNexusTimeMs(lua_tonumber(L, 1)));
    return 0;
}

void NexusZone::onAddedToGame(ObjectHost *game)
{
    GameZone::onAddedToGame(game);
    // Scope is decided on the server. Clients need even distant zones, since the game type's
    // overlay points an arrow at each.
    if (!isGhost()) setScopeAlways();
    if (NexusGameType *nexus = nexusGameTypeOf(getGame())) nexus->addNexusZone(this);
}

bool NexusZone::collide(VtObject *other)
{
    // Each path returns false, so ships fly through. Deliveries are the server's to decide, so
    // ghosts stop here.
    if (isGhost() || !isShipType(other->getObjectTypeNumber())) return false;
    Ship *ship = dynamic_cast<Ship *>(other);
    NexusGameType *nexus = nexusGameTypeOf(getGame());
    if (ship && !ship->hasExploded() && nexus && nexus->isNexusOpen()) nexus->returnFlagsToNexus(ship, this);
    return false;
}

// ---- Level line ----

bool NexusZone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    Vector<const char *> kept = keepNumberWords(argc, argv);
    // The count of numbers picks the form: fewer than 2 is refused, 2 to 4 is the rectangle, 5 or
    // more goes to Zone as a polygon.
    if (kept.size() < MinLevelWords) return false;
    if (kept.size() > MaxRectangleWords) return Zone::processArguments(kept.size(), kept.address(), game);

    // The old rectangle: a centre on the grid, half sizes in level units.
    const F32 gridSize = game ? game->getLegacyGridSize() : 1.0f;
    // Only the centre is scaled by the grid. With a grid size of 100, "2 3" gives the centre (200,
    // 300) and, with the default half size of 50, corners from (150, 250) to (250, 350).
    const Point centre(Vyn::stof(kept[0]) * gridSize, Vyn::stof(kept[1]) * gridSize);
    Point half(DefaultHalfSize, DefaultHalfSize);
    // Half sizes count only when both are there; with 3 numbers the third is ignored. They are
    // read as whole numbers.
    if (kept.size() == MaxRectangleWords) half.set(F32(Vyn::stoi(kept[2])), F32(Vyn::stoi(kept[3])));
    Vector<Point> corners;
    // The corners go round the rectangle in order; swapping two neighbours would make the edges
    // cross.
    corners.push_back(Point(centre.x - half.x, centre.y - half.y));
    corners.push_back(Point(centre.x + half.x, centre.y - half.y));
    corners.push_back(Point(centre.x + half.x, centre.y + half.y));
    corners.push_back(Point(centre.x - half.x, centre.y + half.y));
    setPolygon(corners);
    return true;
}

std::string NexusZone::toLevelCode() const
{
    // A zone read as a rectangle is written with four corners, thus eight numbers, and so takes
    // the polygon path when loaded again.
    return appendId(getNetClassRep()->getClassName()) + " " + geomToLevelCode();
}

// ---- Deliveries (clients) ----

TNL_IMPLEMENT_NETOBJECT_RPC(NexusZone, s2cFlagsReturned, (), (), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                            ObjectCallToGhosts, 0)
{
    if (GameType *gameType = getGame() ? getGame()->getGameType<GameType>() : nullptr)
        gameType->getTouchdownTimer().reset();
}

// ---- Drawing ----

void NexusZone::render()
{
    NexusGameType *nexus = nexusGameTypeOf(getGame());
    // The glow timer sits in the base GameType, so it is looked up apart from the Nexus type;
    // without a game type the glow is 0.
    GameType *gameType = getGame() ? getGame()->getGameType<GameType>() : nullptr;
    const F32 glow = gameType ? gameType->getTouchdownTimer().getFraction() : 0;
    renderNexus(*getOutline(), *getFill(), getCentroid(), getLabelAngle(), nexus && nexus->isNexusOpen(), glow);
}

void NexusZone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    render();
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

void NexusZone::renderDock()
{
    // The dock sample is drawn closed and without glow, whatever the game's state.
    renderNexusZoneShape(*getOutline(), *getFill(), false, 0);
}

} // namespace Vyn
