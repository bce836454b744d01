/*
 * Gives a point object its radius, outline and item id, and carries its position to and from level
 * lines, network updates and scripts. Constructors, level lines and updates place the item through
 * setPos, which rebuilds the outline from the stored position. writeUpdate and readUpdate mirror
 * each other field by field: a flag, the id if set, a second flag, the point if set. A change to
 * one needs the same change in the other.
 */
#include "game/objects/Item.h"

#include "core/Colors.h"
#include "game/objects/KeptCast.h"
#include "game/objects/PointCompressor.h"
#include "media/RenderUtils.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlNetBase.h"

#include <string>

namespace Vyn
{

namespace
{
// The plain item's drawing.
constexpr F32 ItemSquareHalfSize = 10;
// Process-wide; starts at 1 and wraps to 0 after 65535.
U16 gNextItemId = 1;
// Level coordinates are scaled by the game's grid size; a level read outside
// any game uses this one.
constexpr F32 NoGameGridSize = 1.0f;
// Radius of the point and of the item a script builds as a plain "Item".
constexpr F32 LuaMadeRadius = 1.0f;
} // namespace

// Nothing written here tells which form follows, so the reading end has to take the same branch or
// the rest of the packet is misread.
void writeConnectionPoint(TNL::GhostConnection *connection, const Point &point, TNL::BitStream *stream)
{
    // Every point of a packet goes through here on the same connection.
    static KeptCast<PointCompressor, TNL::GhostConnection> compressorOf;
    if (PointCompressor *compressor = compressorOf(connection))
        compressor->writeCompressedPoint(point, stream);
    else
        point.write(stream);
}

void readConnectionPoint(TNL::GhostConnection *connection, Point &point, TNL::BitStream *stream)
{
    static KeptCast<PointCompressor, TNL::GhostConnection> compressorOf;
    if (PointCompressor *compressor = compressorOf(connection))
        compressor->readCompressedPoint(point, stream);
    else
        point.read(stream);
}

// The counter wraps, so ids repeat after 65536 items and are not unique for the life of the
// process. The setPos call runs while only the Item part exists: it builds the square, and a
// subclass with its own rebuildOutline has to call that itself.
Item::Item(F32 radius) : PointObject(radius), mItemId(gNextItemId++), mItemRadius(radius)
{
    setPos(Point(0, 0));
}

Item::Item(lua_State *L) : PointObject(LuaMadeRadius), mItemRadius(LuaMadeRadius)
{
    setPos(Point(0, 0));
}

// ---- Lua face ----

const char *const Item::luaClassName = "Item";
// The entries name virtual methods, so a call through the table reaches a subclass's override; the
// nil and false answers below are defaults.
const LuaMethod<Item> Item::luaMethods[] = {
    {"getRad", &Item::getRadiusFromLua},
    {"getShip", &Item::getShipFromLua},
    {"isInCaptureZone", &Item::isInCaptureZoneFromLua},
    {"getCaptureZone", &Item::getCaptureZoneFromLua},
    {nullptr, nullptr},
};
const LuaFunctionProfile Item::luaArgs[] = {
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(Item, VtObject);

void Item::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 Item::getRadiusFromLua(lua_State *L)
{
    return pushFloatResult(L, mItemRadius);
}

S32 Item::isInCaptureZoneFromLua(lua_State *L)
{
    return pushBoolResult(L, false);
}

S32 Item::getCaptureZoneFromLua(lua_State *L)
{
    return pushNilResult(L);
}

S32 Item::getShipFromLua(lua_State *L)
{
    return pushNilResult(L);
}

// With radius 10 at (100, 50) the corners run (90, 40), (110, 40), (110, 60), (90, 60).
// Item::setRadius does not come here, so a new radius shows in the outline after the next setPos
// or rebuildOutline.
void Item::rebuildOutline()
{
    const Point pos = getPos();
    const F32 r = mItemRadius;
    mOutline.resize(SquareOutlinePointCount);
    mOutline[0] = Point(pos.x - r, pos.y - r);
    mOutline[1] = Point(pos.x + r, pos.y - r);
    mOutline[2] = Point(pos.x + r, pos.y + r);
    mOutline[3] = Point(pos.x - r, pos.y + r);
}

Rect Item::calcExtents()
{
    Rect extent;
    extent.set(getPos(), mItemRadius);
    return extent;
}

void Item::setPos(const Point &pos)
{
    VtObject::setPos(pos);
    rebuildOutline();
}

// The state index is ignored: the circle is the same for any state.
bool Item::getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const
{
    centre = getPos();
    radius = mItemRadius;
    return true;
}

bool Item::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < 2) return false;
    Point pos;
    pos.read(argv[0], argv[1]);
    // With a grid size of 100 the words "2 -3" place the item at (200, -300).
    pos *= game ? game->getLegacyGridSize() : NoGameGridSize;
    setPos(pos);
    return true;
}

std::string Item::toLevelCode() const
{
    const TNL::NetClassRep *rep = getNetClassRep();
    std::string line = appendId(rep ? rep->getClassName() : "");
    line += ' ';
    line += geomToLevelCode();
    return line;
}

U32 Item::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & ItemIdMask)) stream->writeInt(mItemId, ItemIdBitCount);
    // The id bit alone also sends the position, so an update that introduces the item places it
    // even without GeomMask.
    if (stream->writeFlag(updateMask & (GeomMask | ItemIdMask)))
        writeConnectionPoint(connection, getPos(), stream);
    return 0;
}

void Item::readItemId(TNL::BitStream *stream)
{
    // The flag is static and the next item's read overwrites it, so it answers only for the update
    // being read.
    sLastUpdateHadItemId = stream->readFlag();
    if (sLastUpdateHadItemId) mItemId = U16(stream->readInt(ItemIdBitCount));
}

void Item::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    readItemId(stream);
    if (stream->readFlag())
    {
        Point pos;
        readConnectionPoint(connection, pos, stream);
        setPos(pos);
    }
}

void Item::renderItem(const Point &pos)
{
    // The square has a fixed size, whatever the item's radius.
    drawFilledSquare(pos, ItemSquareHalfSize, &Colors::cyan);
}

} // namespace Vyn
