/*
 * Draws a team-coloured line whose team and global flag travel in ghost updates while its points
 * go out separately as an event. Code and scripts that replace the points end in sendPoints, and
 * the receiving ghost swaps its outline, runs onPointsChanged and files its new extent. setGlobal
 * marks the object dirty, so a later update carries the flag. Visibility is decided when the line
 * is drawn, from the flag and the two teams.
 */
#include "game/items/LineItem.h"

#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/objects/EditorVertexView.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaValues.h"
#include "media/render/EditorRenderers.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlBitStream.h"

#include <cstring>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(LineItem);
VYN_LEVEL_OBJECT_CLASS(LineItem);

namespace
{
const char *const GlobalWord = "Global"; // exact case
} // namespace

LineItem::LineItem()
{
    setNewGeometry(geomPolyLine);
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::Line);
}

// The team goes through the Lua numbering, as every other team a script
// gives, so getTeamIndex reads back what the constructor was given.
LineItem::LineItem(lua_State *L) : LineItem()
{
    const S32 profile = checkMethodArgs(L, luaArgs, luaClassName, "constructor");
    // The index follows the order of the constructor profiles in luaArgs: 0 is no arguments, 1 is
    // points, 2 is points and a team. The team is the last argument, so it is taken from the top
    // of the stack.
    if (profile >= 1) setGeomFromLua(L, 1);
    if (profile == 2) setTeamFromLua(L, lua_gettop(L));
}

// ---- Lua face ----

const char *const LineItem::luaClassName = "LineItem";
const LuaMethod<LineItem> LineItem::luaMethods[] = {
    {"setGlobal", &LineItem::lua_setGlobal},
    {"getGlobal", &LineItem::lua_getGlobal},
    {nullptr, nullptr},
};
const LuaFunctionProfile LineItem::luaArgs[] = {
    {"constructor",
     {{{Arg::End}, {Arg::SimpleLine, Arg::End}, {Arg::SimpleLine, Arg::TeamIndex, Arg::End}}, 3}},
    {"setGlobal", {{{Arg::Bool, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(LineItem, VtObject);

void LineItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 LineItem::lua_setGlobal(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setGlobal");
    setGlobal(argToBool(L, 1));
    return 0;
}

S32 LineItem::lua_getGlobal(lua_State *L)
{
    return pushBoolResult(L, mGlobal);
}

void LineItem::onAddedToGame(ObjectHost *game)
{
    CentroidObject::onAddedToGame(game);
    // Only the server sets scope. A team line therefore reaches the other teams' clients too, and
    // isVisibleTo keeps it off their screens.
    if (!isGhost()) setScopeAlways();
}

void LineItem::setGlobal(bool global)
{
    mGlobal = global;
    markDirty(GlobalMask);
}

// ---- Editor ----

const std::vector<MenuItemDesc> *LineItem::getAttributeMenu() const
{
    static const std::vector<MenuItemDesc> items = {yesNoDesc("Global:", true, "Viewable by all teams")};
    return &items;
}

void LineItem::startEditingAttrs(AttributeValues &values) const
{
    // Slot 0 is the single entry of getAttributeMenu; doneEditingAttrs reads the same slot, so the
    // three must keep one order.
    values[0].intValue = mGlobal ? 1 : 0;
}

void LineItem::doneEditingAttrs(const AttributeValues &values)
{
    setGlobal(values[0].intValue != 0);
}

// ---- Level line ----

bool LineItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < MinArgCount) return false;
    setTeam(Vyn::stoi(argv[0]));
    setWidth(Vyn::stoi(argv[1]));
    // The optional word shifts the points by one: "0 2 Global 0 0 10 0" has them from word 3, "0 2
    // 0 0 10 0" from word 2.
    mGlobal = std::strcmp(argv[2], GlobalWord) == 0;
    // Reading the points also files the new extent in the database.
    readGeom(argc, argv, mGlobal ? 3 : 2, game ? game->getLegacyGridSize() : 1.0f);
    return true;
}

std::string LineItem::toLevelCode() const
{
    std::string points = geomToLevelCode();
    // The reader takes no line of fewer than two x y pairs: a lone point is
    // written twice, which reads back as a line of no length at that point.
    if (getVertCount() == 1) points += " " + getVert(0).toLevelCode();
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " + itos(mWidth) +
           (mGlobal ? std::string(" ") + GlobalWord : std::string()) + " " + points;
}

void LineItem::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Global");
    values.push_back(mGlobal ? "Yes" : "No");
}

// ---- Points ----

void LineItem::setGeomFromLua(lua_State *L, S32 index)
{
    // The base must store the points first, because sendPoints reads them back from the outline.
    CentroidObject::setGeomFromLua(L, index);
    if (!isGhost()) sendPoints();
}

void LineItem::setPoints(const Vector<Point> &points)
{
    setGeom(points);
    onPointsChanged();
    if (!isGhost()) sendPoints();
}

void LineItem::sendPoints()
{
    // To every connection that holds the line.
    s2cSetGeom(*getOutline());
}

bool LineItem::isVisibleTo(const VtObject *localShip) const
{
    // A line of team 1 that is not global is hidden from a ship of team 0, but shown when there is
    // no ship to compare with.
    return mGlobal || !localShip || getTeam() == -1 || localShip->getTeam() == getTeam();
}

// ---- Network ----

void LineItem::onGhostAddedBeforeUpdate(TNL::GhostConnection *connection)
{
    CentroidObject::onGhostAddedBeforeUpdate(connection);
    updateExtentInDatabase();
}

void LineItem::onGhostDelivered(TNL::GhostConnection *connection)
{
    sendPoints();
}

U32 LineItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // The mask is ignored and both values are written each time. readUpdate must read them in this
    // order, and returning 0 leaves nothing marked for another update.
    writeTeam(stream);
    stream->writeFlag(mGlobal);
    return 0;
}

void LineItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    readTeam(stream);
    mGlobal = stream->readFlag();
}

TNL_IMPLEMENT_NETOBJECT_RPC(LineItem, s2cSetGeom, (TNL::Vector<Point> points), (points),
                            TNL::NetClassGroupGameMask, SentInParts, ObjectCallToGhosts, 0)
{
    // The extent is filed last because it depends on the points just set.
    setGeom(points);
    onPointsChanged();
    updateExtentInDatabase();
}

// ---- Drawing ----

void LineItem::render()
{
    const Game *game = getGame();
    if (!isVisibleTo(game ? game->getLocalPlayerShip() : nullptr)) return;
    const Color color = getColor();
    renderLine(*getOutline(), &color);
}

void LineItem::renderEditor(F32 scale, bool snappingToWallCorners)
{
    const Color color = getColor();
    // A selected or lit line passes no colour of its own, which sets it apart from its team
    // colour. Visibility is not tested in the editor.
    renderLine(*getOutline(), isSelected() || isLitUp() ? nullptr : &color);
    renderVertexMarkers(EditorVertexView(*this), isLitUp(), scale);
}

} // namespace Vyn
