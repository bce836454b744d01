// The global table "Geom": the polygon operations scripts call, over the
// core's clipper, triangulator and convex merge. The point lists they take
// are bounded and charged to the calling script by the readers, and each
// operation's work is charged again once it is done (which reads the
// script's clock after work on many points), so a script calling them in
// a loop is stopped in time.
#include "core/ConvexDecomposition.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "scripting/LuaGlobals.h"

#include "lauxlib.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Vyn
{

namespace
{
constexpr const char *GeomNamespace = "Geom";
// Clipper units back to level units, as the tree's points are handed out.
constexpr F64 TreePointScale = 0.001;

S32 countPoints(const Vector<Vector<Point>> &polygons)
{
    S32 count = 0;
    for (const Vector<Point> &polygon : polygons)
        count += polygon.size();
    return count;
}

S32 pushPolygonsOrNil(lua_State *L, bool succeeded, const Vector<Vector<Point>> &polygons)
{
    return succeeded ? pushPolygonListResult(L, polygons) : pushNilResult(L);
}

int polyganize(lua_State *L)
{
    checkGlobalFunctionArgs(L, GeomNamespace, "polyganize");
    const Vector<Vector<Point>> triangles = argToPolygonList(L, 1);
    lua_settop(L, 0);
    Vector<Vector<Point>> polygons;
    const bool merged = mergeTrianglesToConvexPolygons(triangles, polygons);
    chargeNativeWork(L, countPoints(triangles));
    return pushPolygonsOrNil(L, merged, polygons);
}

int triangulate(lua_State *L)
{
    checkGlobalFunctionArgs(L, GeomNamespace, "triangulate");
    const Vector<Vector<Point>> input = argToPolygonList(L, 1);
    lua_settop(L, 0);
    Vector<Vector<Point>> triangles;
    const bool triangulated = triangulatePolygons(input, triangles);
    chargeNativeWork(L, countPoints(input));
    return pushPolygonsOrNil(L, triangulated, triangles);
}

int clipPolygons(lua_State *L)
{
    const S32 list = checkGlobalFunctionArgs(L, GeomNamespace, "clipPolygons");
    const S32 operation = argToInt(L, 1);
    const bool merge = list == 1 ? argToBool(L, 4) : true;
    const Vector<Vector<Point>> subject = argToPolygonList(L, 2);
    const Vector<Vector<Point>> clip = argToPolygonList(L, 3);
    lua_settop(L, 0);
    Vector<Vector<Point>> result;
    const bool clipped = clipPolygonsToPolygons(operation, subject, clip, result, merge);
    chargeNativeWork(L, countPoints(subject) + countPoints(clip));
    return pushPolygonsOrNil(L, clipped, result);
}

// How deep a tree the clipper may hand back: rings within rings of a
// level's walls nest a few levels, a script's making may nest thousands.
constexpr S32 MaxTreeDepth = 64;
// Lua stack slots one level of the tree takes while it is pushed.
constexpr S32 StackSlotsPerTreeLevel = 3;

// How deep the node's subtree goes (1 for a leaf), without recursion.
S32 treeDepth(const ClipperLib::PolyNode &root)
{
    S32 deepest = 0;
    std::vector<std::pair<const ClipperLib::PolyNode *, S32>> pending = {{&root, 1}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const ClipperLib::PolyNode *child : node->Childs)
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

// A node of the clipper's tree as {hole, points, children}; the tree's
// depth has been checked, so the recursion is bounded.
void pushTreeNode(lua_State *L, const ClipperLib::PolyNode &node)
{
    luaL_checkstack(L, StackSlotsPerTreeLevel, "clipping tree too deep");
    lua_createtable(L, 0, 3);
    lua_pushboolean(L, node.IsHole());
    lua_setfield(L, -2, "hole");
    lua_createtable(L, S32(node.Contour.size()), 0);
    for (size_t i = 0; i < node.Contour.size(); i++)
    {
        const ClipperLib::IntPoint &point = node.Contour[i];
        lua_pushpoint(L, F32(F64(point.X) * TreePointScale), F32(F64(point.Y) * TreePointScale));
        lua_rawseti(L, -2, S32(i + 1));
    }
    lua_setfield(L, -2, "points");
    lua_createtable(L, S32(node.Childs.size()), 0);
    for (size_t i = 0; i < node.Childs.size(); i++)
    {
        pushTreeNode(L, *node.Childs[i]);
        lua_rawseti(L, -2, S32(i + 1));
    }
    lua_setfield(L, -2, "children");
}

int clipPolygonsAsTree(lua_State *L)
{
    checkGlobalFunctionArgs(L, GeomNamespace, "clipPolygonsAsTree");
    const S32 operation = argToInt(L, 1);
    const Vector<Vector<Point>> subject = argToPolygonList(L, 2);
    const Vector<Vector<Point>> clip = argToPolygonList(L, 3);
    lua_settop(L, 0);
    ClipperLib::PolyTree tree;
    const bool clipped = clipPolygonsToTree(operation, subject, clip, tree);
    chargeNativeWork(L, countPoints(subject) + countPoints(clip));
    if (!clipped || tree.Childs.empty()) return pushNilResult(L);
    if (treeDepth(*tree.Childs[0]) > MaxTreeDepth)
        throw LuaException("Geom.clipPolygonsAsTree: the result nests deeper than " +
                           std::to_string(MaxTreeDepth) + " levels");
    pushTreeNode(L, *tree.Childs[0]);
    return 1;
}

int segmentsIntersect(lua_State *L)
{
    checkGlobalFunctionArgs(L, GeomNamespace, "segmentsIntersect");
    const Point p1 = argToPoint(L, 1);
    const Point p2 = argToPoint(L, 2);
    const Point p3 = argToPoint(L, 3);
    const Point p4 = argToPoint(L, 4);
    lua_settop(L, 0);
    F32 t = 0;
    if (!Vyn::segmentsIntersect(p1, p2, p3, p4, t)) return pushNilResult(L);
    pushFloatResult(L, t);
    pushBoolResult(L, true);
    return 2;
}
} // namespace

void registerGeomFunctions()
{
    auto &functions = getLuaGlobalFunctionMap();
    if (functions.count(GeomNamespace)) return;
    const LuaArgProfile oneTable = {{{Arg::Table, Arg::End}}, 1};
    const LuaArgProfile clipping = {{{Arg::Int, Arg::Table, Arg::Table, Arg::End}}, 1};
    functions[GeomNamespace] = {
        {"polyganize", oneTable, &luaEntry<polyganize>},
        {"triangulate", oneTable, &luaEntry<triangulate>},
        {"clipPolygons",
         {{{Arg::Int, Arg::Table, Arg::Table, Arg::End}, {Arg::Int, Arg::Table, Arg::Table, Arg::Bool, Arg::End}}, 2},
         &luaEntry<clipPolygons>},
        {"clipPolygonsAsTree", clipping, &luaEntry<clipPolygonsAsTree>},
        {"segmentsIntersect", {{{Arg::Pt, Arg::Pt, Arg::Pt, Arg::Pt, Arg::End}}, 1}, &luaEntry<segmentsIntersect>},
    };
}

} // namespace Vyn
