/*
 * Builds and draws a ball outlined as a regular heptagon. The unit corners are computed once, and
 * rebuildOutline scales them by the item's radius and moves them to the drawn position. renderItem
 * draws that stored outline and ignores its argument, so a moved item shows correctly only after a
 * rebuild.
 */
#include "game/objects/TestItem.h"

#include "core/MathUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "media/render/ItemRenderers.h"

#include <cmath>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(TestItem);
VYN_LEVEL_OBJECT_CLASS(TestItem);

namespace
{
// Corners of the unit heptagon, computed once: the outline follows every
// state change, so it should not cost trigonometry each time.
struct UnitHeptagon
{
    Point corners[TestItem::OutlinePointCount];

    UnitHeptagon()
    {
        for (S32 i = 0; i < TestItem::OutlinePointCount; i++)
        {
            // Corner i lies i sevenths of a turn round: i = 1 gives about 0.898 radians, or
            // (0.623, 0.782).
            const F32 angle = FloatTau * F32(i) / F32(TestItem::OutlinePointCount);
            corners[i] = Point(std::cos(angle), std::sin(angle));
        }
    }
};

const UnitHeptagon &unitHeptagon()
{
    // Built on the first call, then shared by all items.
    static const UnitHeptagon heptagon;
    return heptagon;
}
} // namespace

TestItem::TestItem(lua_State *L) : MoveItem(Point(0, 0), true, Radius, Mass)
{
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::TestItem);
    setPosFromLuaConstructor(L, luaArgs, luaClassName);
}

const char *const TestItem::luaClassName = "TestItem";
const LuaMethod<TestItem> TestItem::luaMethods[] = {
    {nullptr, nullptr},
};
const LuaFunctionProfile TestItem::luaArgs[] = {
    {"constructor", {{{Arg::End}, {Arg::Pt, Arg::End}}, 2}},
    {nullptr, {{{Arg::End}}, 0}},
};
VYN_LUA_SUBCLASS(TestItem, MoveObject);

void TestItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

void TestItem::rebuildOutline()
{
    const Point centre = getRenderPos();
    const UnitHeptagon &unit = unitHeptagon();
    mOutline.resize(OutlinePointCount);
    // With radius 60, corner 0 lands at centre + (60, 0).
    for (S32 i = 0; i < OutlinePointCount; i++)
        mOutline[i] = centre + unit.corners[i] * mItemRadius;
}

void TestItem::renderItem(const Point &pos)
{
    renderTestItem(mOutline);
}

} // namespace Vyn
