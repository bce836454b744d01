/*
 * Shows a line of text stretched along the segment between two vertices, its size following from
 * the segment's length and the text's measured width. New text or a geometry change goes through
 * onGeomChanged(), which refits the size before marking the item for sending and passing the
 * change on. Level lines state a size of their own, while a client refits the text after each
 * update. Drawing is limited to viewers whom the team rule admits.
 */
#include "game/items/TextItem.h"

#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "game/ship/Ship.h"
#include "lua/binding/LuaValues.h"
#include "media/TextLayout.h"
#include "media/render/ZoneRenderers.h"
#include "media/text/StrokeFont.h"
#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(TextItem);
VYN_LEVEL_OBJECT_CLASS(TextItem);

namespace
{
const char *const DockText = "Your text here";
// The text's rectangle: its length runs 5% past the line, its height is
// 1.35 sizes, and it sits 0.35 sizes below the line.
constexpr F32 ExtentLengthFactor = 1.05f;
constexpr F32 ExtentDropFactor = 0.35f;
constexpr F32 ExtentHeightFactor = 1.35f;
} // namespace

TextItem::TextItem()
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::TextItem);
}

TextItem::TextItem(lua_State *L) : TextItem()
{
    // Index 1 is the line-and-text profile; with no arguments the item keeps its defaults. The
    // text is the last argument, so it is read from the top of the stack however many slots the
    // line takes.
    if (checkMethodArgs(L, luaArgs, luaClassName, "constructor") != 1) return;
    setGeomFromLua(L, 1);
    setText(argToString(L, lua_gettop(L)));
}

// ---- Lua face ----

const char *const TextItem::luaClassName = "TextItem";
const LuaMethod<TextItem> TextItem::luaMethods[] = {
    {"setText", &TextItem::lua_setText},
    {"getText", &TextItem::lua_getText},
    {nullptr, nullptr},
};
const LuaFunctionProfile TextItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::SimpleLine, Arg::Str, Arg::End}}, 2}},
    {"setText", {{{Arg::Str, Arg::End}}, 1}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(TextItem, VtObject);

void TextItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

S32 TextItem::lua_setText(lua_State *L)
{
    checkMethodArgs(L, luaArgs, luaClassName, "setText");
    setText(argToString(L, 1));
    return 0;
}

S32 TextItem::lua_getText(lua_State *L)
{
    return pushStringResult(L, mText);
}

// Width of the text at size 1, so dividing a line's length by it gives the size that fills the
// line. Text without width gives 0, which setSize() has to cope with.
F32 TextItem::getUnitTextWidth(const std::string &text)
{
    F32 width = getStringWidth(MeasureSize, text.c_str());
    // A server has no fonts loaded.
    if (width == 0) width = F32(getStrokeStringWidth(&getRomanStrokeFont(), text));
    return width / MeasureSize;
}

void TextItem::setSize(F32 size)
{
    // A zero-length line with zero-width text gives 0/0, and std::clamp would pass that NaN
    // through. A longer line with such text gives infinity, which the clamp turns into MaxTextSize
    // as well.
    if (std::isnan(size))
        mSize = MaxTextSize;
    else
        mSize = std::clamp(size, MinTextSize, MaxTextSize);
}

void TextItem::recalcTextSize()
{
    const F32 length = getVert(0).distanceTo(getVert(1));
    setSize(length / getUnitTextWidth(mText));
}

void TextItem::setText(const std::string &text)
{
    // Must precede onGeomChanged(), which measures mText.
    mText = text;
    onGeomChanged();
}

void TextItem::onGeomChanged()
{
    recalcTextSize();
    markDirty(TextMask);
    SimpleLine::onGeomChanged();
}

void TextItem::setGeom(const Vector<Point> &points)
{
    // Fewer than two points leave the line as it was.
    if (points.size() >= 2) setGeom(points[0], points[1]);
}

void TextItem::setGeom(const Point &start, const Point &end)
{
    setVert(start, 0);
    setVert(end, 1);
    updateExtentInDatabase();
}

// For a line from (0, 0) to (100, 0) at size 20, the length is 105, y0 is 7 and h is 27, so the
// result spans (0, -20) to (105, 7). It depends on mSize, so a size change alters the extent too.
Rect TextItem::calcExtents()
{
    const Point start = getVert(0);
    const Point end = getVert(1);
    const F32 angle = start.angleTo(end);
    const F32 length = ExtentLengthFactor * start.distanceTo(end);
    const F32 sinA = std::sin(angle);
    const F32 cosA = std::cos(angle);
    const F32 x0 = start.x + ExtentDropFactor * mSize * sinA;
    const F32 y0 = start.y + ExtentDropFactor * mSize * cosA;
    const F32 b = 0.5f * ExtentHeightFactor * mSize * sinA;
    const F32 h = ExtentHeightFactor * mSize * cosA;

    const F32 xs[4] = {x0 - b, x0 + b, x0 - b + length * cosA, x0 + b + length * cosA};
    const F32 ys[4] = {y0, y0 - h, y0 + length * sinA, y0 - h + length * sinA};
    return Rect(Point(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4)),
                Point(*std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4)));
}

void TextItem::onAddedToGame(ObjectHost *game)
{
    SimpleLine::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

// ---- Level line ----

bool TextItem::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // Refused before any member changes.
    if (argc < MinArgCount) return false;
    const F32 gridSize = game ? game->getLegacyGridSize() : 1.0f;
    setTeam(Vyn::stoi(argv[0]));
    Point start, end;
    start.read(argv[1], argv[2]);
    end.read(argv[3], argv[4]);
    setSize(Vyn::stof(argv[5]));
    // The text may arrive split into words; they are joined again with single spaces.
    std::string text = argv[6];
    for (S32 i = 7; i < argc; i++)
        text += std::string(" ") + argv[i];
    // Assigned directly because setText() would refit the size to vertices not yet set, replacing
    // the one just read.
    mText = text;
    setGeom(start * gridSize, end * gridSize);
    return true;
}

std::string TextItem::toLevelCode() const
{
    // Same field order as processArguments() reads.
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " + geomToLevelCode() + " " +
           ftos(mSize, SizeDecimals) + " " + quoteIfNeeded(mText);
}

void TextItem::newObjectFromDock(F32 gridSize)
{
    mText = DockText;
    SimpleLine::newObjectFromDock(gridSize);
    // Comes last, since it needs both the text and the placed vertices.
    recalcTextSize();
}

void TextItem::fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const
{
    keys.push_back("Text");
    values.push_back(mText);
}

// ---- Network ----

U32 TextItem::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    // Everything is sent whatever the mask says, so nothing is left over to return. readUpdate()
    // must read in this same order.
    getVert(0).write(stream);
    getVert(1).write(stream);
    stream->writeInt(U32(mSize), SizeBitCount);
    writeTeam(stream);
    stream->writeString(mText.c_str(), MaxSentTextLength);
    return 0;
}

void TextItem::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Point start, end;
    start.read(stream);
    end.read(stream);
    // The vertices go in before setText(), which fits the size to them.
    setVert(start, 0);
    setVert(end, 1);
    mSize = F32(stream->readInt(SizeBitCount));
    readTeam(stream);
    char text[TNL::StringBufferSize];
    stream->readString(text);
    setText(text);
    if (mSize == 0) recalcTextSize();
    updateExtentInDatabase();
}

// ---- Drawing ----

bool TextItem::isVisibleTo(const VtObject *localShip) const
{
    // Without a ship to compare, all text shows; text of team -1 shows to everyone.
    return !localShip || localShip->getTeam() == getTeam() || getTeam() == -1;
}

void TextItem::render()
{
    const Game *game = getGame();
    if (isVisibleTo(game ? game->getLocalPlayerShip() : nullptr)) renderEditorItem();
}

// Makes no team check itself; render() does that first.
void TextItem::renderEditorItem()
{
    renderTextItem(getVert(0), getVert(1), mSize, mText, getColor());
}

} // namespace Vyn
