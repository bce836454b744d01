// The Geom table: clipping, triangulation, convex merging and segment
// crossing as scripts call them.

#include "ScriptTestFolder.h"

#include <gtest/gtest.h>

using namespace Vyn;

namespace
{

// The shapes text goes along with each expression. Its square function is a Lua local that some
// expressions call, so both have to end up in the same chunk; the other names are globals.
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
        "return true end\n"
        // Squares one inside the other, turning each way in turn: every
        // second one is a hole of the one around it.
        "function nested(count) local rings = {} for i = 1, count do local r = 10 * i\n"
        "  local ring = square(-r, -r, 2 * r)\n"
        "  if i % 2 == 0 then ring = {ring[4], ring[3], ring[2], ring[1]} end rings[i] = ring end\n"
        "  return rings end\n"
        "function depth(node) local d = 0 while node do d = d + 1 node = node.children[1] end return d end\n"
        "function circle(n) local p = {} for i = 1, n do local a = i * 2 * math.pi / n "
        "p[i] = point.new(100 * math.cos(a), 100 * math.sin(a)) end return p end\n";
};

// A covers 0 to 10 and B 5 to 15, so their union is one outline of 8 corners. Cutting Inner out of
// Big leaves a hole: the lists return pieces without it, plain triangles when the last argument is
// false and fewer, merged polygons by default, while the tree keeps the hole as a child. The
// crossing segments meet at (5, 0), halfway along both, hence 0.5.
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

// The limit of 64 levels is inclusive and counts the root. The rings nest singly, so following the
// first child counts them all, and as they alternate in direction the root's child is a hole. 65
// is the first depth refused, with an error in place of a shortened tree.
TEST_F(LuaGeomTest, DeepTreesAreRefusedAndShallowOnesComeWhole)
{
    EXPECT_EQ(eval("depth(Geom.clipPolygonsAsTree(ClipType.Union, nested(64), {}))"), "64");
    EXPECT_EQ(eval("Geom.clipPolygonsAsTree(ClipType.Union, nested(64), {}).children[1].hole"), "true");
    for (const char *count : {"65", "1000"})
        EXPECT_NE(eval(std::string("Geom.clipPolygonsAsTree(ClipType.Union, nested(") + count + "), {})")
                      .find("Geom.clipPolygonsAsTree: the result nests deeper than 64 levels"),
                  std::string::npos)
            << count;
}

// The limit of 4096 points applies to the whole call, not to one polygon: 3000 + 1097 and 2000 +
// 2000 + 97 both make 4097 and are refused. Lists count as well, since 5000 empty ones are too
// many. A coordinate of 1e39 is finite as a Lua number but beyond the largest F32, about 3.4e38,
// so it is refused like 1/0 and 0/0.
TEST_F(LuaGeomTest, PointListsAreBoundedAndTheirPointsFinite)
{
    const std::string tooMany = tooManyPointsMessage();
    EXPECT_EQ(eval("type(Geom.clipPolygons(ClipType.Union, {circle(4096)}, {}))"), "table")
        << "the most taken";
    const struct
    {
        const char *call;
        std::string expected;
    } refused[] = {
        {"Geom.triangulate({circle(4097)})", tooMany},
        {"Geom.triangulate({circle(3000), circle(1097)})", tooMany},
        {"Geom.polyganize({circle(2000), circle(2000), circle(97)})", tooMany},
        {"Geom.clipPolygons(ClipType.Union, {circle(5000)}, {})", tooMany},
        {"Geom.clipPolygonsAsTree(ClipType.Union, {}, {circle(5000)})", tooMany},
        {"(function() local t = {} for i = 1, 5000 do t[i] = {} end return Geom.triangulate(t) end)()",
         tooMany},
        {"Geom.triangulate({{point.new(0, 0), point.new(0/0, 1), point.new(1, 1)}})", LuaNotFiniteMessage},
        {"Geom.clipPolygons(ClipType.Union, {{point.new(0, 0), point.new(1e39, 1), point.new(1, 1)}}, {})",
         LuaNotFiniteMessage},
        {"Geom.segmentsIntersect(point.new(0, 0), point.new(1/0, 0), point.new(5, -5), point.new(5, 5))",
         LuaNotFiniteMessage},
        {"Geom.clipPolygons(0/0, {A}, {B})", "Could not validate params for function Geom::clipPolygons()"},
    };
    for (const auto &c : refused)
        EXPECT_NE(eval(c.call).find(c.expected), std::string::npos) << c.call << ": " << eval(c.call);
}

TEST_F(LuaGeomTest, ALoopOfBoundedCallsEndsOnTheClock)
{
    // A budget of 2^60 instructions is out of reach, which leaves the time limit as the one thing
    // that can end the loop. Each call is within the point limit, so no single call is refused
    // either.
    setScriptInstructionBudget(S64(1) << 60);
    setScriptTimeLimit(200);
    EXPECT_NE(eval("(function() while true do Geom.triangulate({circle(1000)}) end end)()")
                  .find(ScriptBudgetMessage),
              std::string::npos);
}

// Covers wrong types and missing arguments. The clip list of clipPolygonsAsTree may be empty but
// not left out, unlike the last argument of clipPolygons. Only the common start of the message is
// compared, because the function's name follows it.
TEST_F(LuaGeomTest, WrongArgumentsRaiseTheCheckersError)
{
    const char *calls[] = {"Geom.triangulate(5)", "Geom.polyganize()", "Geom.clipPolygons(1, 2, 3)",
                           "Geom.clipPolygonsAsTree(ClipType.Union, {A})", "Geom.segmentsIntersect(1, 2, 3, 4)"};
    for (const char *call : calls)
        EXPECT_NE(eval(call).find("Could not validate params for function Geom::"), std::string::npos) << call;
}

} // namespace
