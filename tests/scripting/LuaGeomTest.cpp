// The Geom table: clipping, triangulation, convex merging and segment
// crossing as scripts call them.

#include "ScriptTestFolder.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

class LuaGeomTest : public ScriptTestFolder
{
  protected:
    std::string eval(const std::string &expression) { return evalInScript(expression, Shapes); }

    // Squares and helpers the cases use.
    const std::string Shapes =
        "local function square(x, y, s) return {point.new(x, y), point.new(x + s, y), point.new(x + s, y + s), "
        "point.new(x, y + s)} end\n"
        "A = square(0, 0, 10) B = square(5, 5, 10) Big = square(0, 0, 100) Inner = square(40, 40, 20)\n"
        "function allOfSize(polygons, n) for _, p in ipairs(polygons) do if #p ~= n then return false end end "
        "return true end\n";
};

TEST_F(LuaGeomTest, PartCases)
{
    const struct
    {
        const char *expression;
        const char *expected;
    } cases[] = {
        {"#Geom.clipPolygons(ClipType.Union, {A}, {B})", "1"},
        {"#Geom.clipPolygons(ClipType.Union, {A}, {B})[1]", "8"},
        {"allOfSize(Geom.clipPolygons(ClipType.Difference, {Big}, {Inner}, false), 3)", "true"},
        {"allOfSize(Geom.clipPolygons(ClipType.Difference, {Big}, {Inner}), 3)", "false"},
        {"#Geom.clipPolygons(ClipType.Difference, {Big}, {Inner}) < "
         "#Geom.clipPolygons(ClipType.Difference, {Big}, {Inner}, false)",
         "true"},
        {"Geom.clipPolygonsAsTree(ClipType.Difference, {Big}, {Inner}).hole", "false"},
        {"#Geom.clipPolygonsAsTree(ClipType.Difference, {Big}, {Inner}).children", "1"},
        {"Geom.clipPolygonsAsTree(ClipType.Difference, {Big}, {Inner}).children[1].hole", "true"},
        {"#Geom.clipPolygonsAsTree(ClipType.Difference, {Big}, {Inner}).points", "4"},
        {"Geom.clipPolygonsAsTree(ClipType.Intersection, {A}, {square(50, 50, 5)})", "nil"},
        {"select('#', Geom.segmentsIntersect(point.new(0, 0), point.new(10, 0), point.new(5, -5), "
         "point.new(5, 5)))",
         "2"},
        {"Geom.segmentsIntersect(point.new(0, 0), point.new(10, 0), point.new(5, -5), point.new(5, 5))", "0.5"},
        {"select(2, Geom.segmentsIntersect(point.new(0, 0), point.new(10, 0), point.new(5, -5), point.new(5, 5)))",
         "true"},
        {"Geom.segmentsIntersect(point.new(0, 0), point.new(10, 0), point.new(0, 1), point.new(10, 1))", "nil"},
        {"allOfSize(Geom.triangulate({A, B}), 3)", "true"},
        {"#Geom.polyganize(Geom.triangulate({A}))", "1"},
        {"#Geom.polyganize({})", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaGeomTest, WrongArgumentsRaiseTheCheckersError)
{
    const char *calls[] = {"Geom.triangulate(5)", "Geom.polyganize()", "Geom.clipPolygons(1, 2, 3)",
                           "Geom.clipPolygonsAsTree(ClipType.Union, {A})", "Geom.segmentsIntersect(1, 2, 3, 4)"};
    for (const char *call : calls)
        EXPECT_NE(eval(call).find("Could not validate params for function Geom::"), std::string::npos) << call;
}

} // namespace
