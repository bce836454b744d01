// The global table "Geom": the polygon operations scripts call, over the
// core's clipper, triangulator and convex merge.
#include "core/ConvexDecomposition.h"
#include "core/GeomUtils.h"
#include "core/PolygonClipper.h"
#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "scripting/LuaGlobals.h"

namespace Vyn
{

namespace
{
constexpr const char *GeomNamespace = "Geom";
// Clipper units back to level units, as the tree's points are handed out.
constexpr F64 TreePointScale = 0.001;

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
    return pushPolygonsOrNil(L, mergeTrianglesToConvexPolygons(triangles, polygons), polygons);
}

int triangulate(lua_State *L)
{
    checkGlobalFunctionArgs(L, GeomNamespace, "triangulate");
    const Vector<Vector<Point>> input = argToPolygonList(L, 1);
    lua_settop(L, 0);
    Vector<Vector<Point>> triangles;
    return pushPolygonsOrNil(L, triangulatePolygons(input, triangles), triangles);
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
    return pushPolygonsOrNil(L, clipPolygonsToPolygons(operation, subject, clip, result, merge), result);
}

// A node of the clipper's tree as {hole, points, children}.
void pushTreeNode(lua_State *L, const ClipperLib::PolyNode &node)
{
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
    if (!clipPolygonsToTree(operation, subject, clip, tree) || tree.Childs.empty()) return pushNilResult(L);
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
