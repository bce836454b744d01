// Writes the centre-line glyphs of the "Roman" stroke font (characters 32 to
// 127) as C++ tables. The shapes are drawn here from lines and elliptic arcs in
// font units: baseline 0, capitals and ascenders 100, x-height 66.6667,
// descenders -33.3333, brackets up to 119.048.
//
//   roman_strokes <output .inc file>
#include "StrokeGlyphWriter.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

using namespace FontGen;

namespace
{

constexpr double Cap = 100;
constexpr double XHeight = 66.6667;
constexpr double Descent = -33.3333;
constexpr double Top = 119.048;
constexpr double DigitAdvance = 77.0667;
constexpr double DotRadius = 4.7619;
constexpr double ArcStepDegrees = 15;
constexpr double Pi = 3.14159265358979323846;

Strip line(std::initializer_list<Pt> points)
{
    return Strip(points);
}

// Points from angle a0 to a1 (degrees, counter-clockwise when a1 > a0), ends included.
Strip arc(double cx, double cy, double rx, double ry, double a0, double a1)
{
    const int steps = std::max(2, int(std::ceil(std::fabs(a1 - a0) / ArcStepDegrees)));
    Strip s;
    for (int i = 0; i <= steps; i++)
    {
        const double a = (a0 + (a1 - a0) * i / steps) * Pi / 180;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

Strip ellipse(double cx, double cy, double rx, double ry)
{
    return arc(cx, cy, rx, ry, 90, 450);
}

Strip dot(double cx, double cy)
{
    return arc(cx, cy, DotRadius, DotRadius, 0, 360);
}

// a followed by b; a shared joint point is kept once.
Strip operator+(Strip a, const Strip &b)
{
    for (const Pt &p : b)
        if (a.empty() || std::fabs(a.back().x - p.x) > 1e-6 || std::fabs(a.back().y - p.y) > 1e-6)
            a.push_back(p);
    return a;
}

Strip mirrored(const Strip &s, double advance)
{
    Strip m;
    for (const Pt &p : s)
        m.push_back({advance - p.x, p.y});
    return m;
}

std::vector<Strip> mirrored(const std::vector<Strip> &strips, double advance)
{
    std::vector<Strip> m;
    for (const Strip &s : strips)
        m.push_back(mirrored(s, advance));
    return m;
}

// The digit turned half a turn inside its cell (6 becomes 9).
std::vector<Strip> turned(const std::vector<Strip> &strips)
{
    std::vector<Strip> t;
    for (const Strip &s : strips)
    {
        Strip r;
        for (const Pt &p : s)
            r.push_back({DigitAdvance - p.x, Cap - p.y});
        t.push_back(r);
    }
    return t;
}

// An S of two bowls stacked between bottom and top, centred on cx.
Strip sCurve(double cx, double bottom, double top, double rxTop, double rxBottom)
{
    const double mid = (bottom + top) / 2;
    const double ryTop = (top - mid) / 2;
    const double ryBottom = (mid - bottom) / 2;
    return arc(cx, mid + ryTop, rxTop, ryTop, 20, 270) +
           arc(cx, mid - ryBottom, rxBottom, ryBottom, 90, -160);
}

const std::vector<Strip> Six = {
    line({{60, 92}, {52, 98.5}, {40, 100}, {28, 97}, {19, 88}, {13, 72}, {11, 52}, {11, 32}}) +
    arc(38, 30, 27, 30, 180, -180)};

// The standard zero, in design coordinates: the font keeps these points
// and narrows them into its own zero when it starts.
const Strip DesignZero = line({{33.55141, 100},
                               {19.26574, 95.238},
                               {9.74185, 80.9524},
                               {4.97996, 57.1428},
                               {4.97996, 42.8572},
                               {9.74185, 19.0476},
                               {19.26574, 4.7618},
                               {33.55141, 0},
                               {43.07518, 0},
                               {57.36096, 4.7618},
                               {66.88485, 19.0476},
                               {71.64674, 42.8572},
                               {71.64674, 57.1428},
                               {66.88485, 80.9524},
                               {57.36096, 95.238},
                               {43.07518, 100},
                               {33.55141, 100}});

std::vector<Glyph> romanGlyphs()
{
    const double mid = 52.381;  // cross bars of capitals
    const double math = 42.857; // axis of + - = < >
    const Strip bowl = ellipse(36, XHeight / 2, 22, XHeight / 2);
    const Strip arch = arc(36, 44.4444, 22, 22.2222, 180, 0) + line({{58, 0}});
    const Strip comma = dot(14.5, DotRadius) + line({{14.5 + DotRadius, -4}, {12, -18}});
    const std::vector<Strip> brace = {line({{32, Top},
                                            {24, 116},
                                            {20, 110},
                                            {20, 54},
                                            {16, 46},
                                            {10, math},
                                            {16, 40},
                                            {20, 32},
                                            {20, -24},
                                            {24, -30},
                                            {32, Descent}})};
    // Arcs from the top to the bottom of the full height, 60 degrees either side of their middle.
    const double parenMid = (Top + Descent) / 2, parenRy = (Top - Descent) / 2 / std::sin(Pi / 3);
    const std::vector<Strip> paren = {arc(48, parenMid, 36, parenRy, 120, 240)};
    const std::vector<Strip> bracket = {line({{30, Top}, {14, Top}, {14, Descent}, {30, Descent}})};
    const std::vector<Strip> less = {line({{68, 78.5714}, {12, math}, {68, 7.1429}})};

    std::vector<Glyph> g = {
        {' ', 104.762, {}},
        {'!', 29, {line({{14.5, Cap}, {14.5, 28}}), dot(14.5, DotRadius)}},
        {'"', 40, {line({{12, Cap}, {12, 76}}), line({{28, Cap}, {28, 76}})}},
        {'#',
         84,
         {line({{38, 110}, {24, -10}}), line({{60, 110}, {46, -10}}), line({{14, XHeight}, {72, XHeight}}),
          line({{10, 33.3333}, {68, 33.3333}})}},
        {'$', DigitAdvance, {sCurve(38.5, 0, Cap, 24, 26), line({{38.5, 112}, {38.5, -12}})}},
        {'%', 96, {line({{80, Cap}, {16, 0}}), ellipse(26, 80, 13, 18), ellipse(70, 20, 13, 18)}},
        {'&', 92, {line({{86, 0},  {36, 64}, {30, 74}, {30, 86}, {36, 96}, {46, 100}, {54, 96},
                         {58, 88}, {56, 78}, {48, 70}, {26, 56}, {16, 46}, {12, 36},  {12, 22},
                         {18, 10}, {28, 2},  {40, 0},  {52, 2},  {64, 10}, {74, 24},  {80, 40}})}},
        {'\'', 24, {line({{12, Cap}, {12, 76}})}},
        {'(', 40, paren},
        {')', 40, mirrored(paren, 40)},
        {'*',
         62,
         {line({{31, Cap}, {31, 52}}), line({{10.2, 88}, {51.8, 64}}), line({{10.2, 64}, {51.8, 88}})}},
        {'+', 88, {line({{44, 78.5714}, {44, 7.1429}}), line({{8, math}, {80, math}})}},
        {',', 29, {comma}},
        {'-', 88, {line({{12, math}, {76, math}})}},
        {'.', 29, {dot(14.5, DotRadius)}},
        {'/', 52, {line({{46, Top}, {6, Descent}})}},
        {'0', DigitAdvance, {DesignZero}},
        {'1', DigitAdvance, {line({{24, 80}, {32, 86}, {42, Cap}, {42, 0}})}},
        {'2', DigitAdvance, {arc(38.5, 75.5, 24.5, 24.5, 165, -35) + line({{14, 0}, {64, 0}})}},
        {'3', DigitAdvance, {arc(38, 77, 22, 23, 150, -90) + arc(38, 27, 26, 27, 90, -150)}},
        {'4', DigitAdvance, {line({{52, 0}, {52, Cap}, {10, 30}, {68, 30}})}},
        {'5', DigitAdvance, {line({{62, Cap}, {18, Cap}}) + arc(37, 33, 30, 33, 140, -140)}},
        {'6', DigitAdvance, Six},
        {'7', DigitAdvance, {line({{12, Cap}, {65, Cap}, {30, 0}})}},
        {'8', DigitAdvance, {ellipse(38.5, 76.5, 21, 23.5), ellipse(38.5, 27, 26, 27)}},
        {'9', DigitAdvance, turned(Six)},
        {':', 29, {dot(14.5, DotRadius), dot(14.5, 61.9)}},
        {';', 29, {dot(14.5, 61.9), comma}},
        {'<', 80, less},
        {'=', 88, {line({{12, 54.7619}, {76, 54.7619}}), line({{12, 30.9524}, {76, 30.9524}})}},
        {'>', 80, mirrored(less, 80)},
        {'?', 66, {arc(33, 76, 22, 24, 165, -60) + line({{33, 42}, {33, 28}}), dot(33, DotRadius)}},
        {'@',
         104,
         {ellipse(50, 44, 16, 18),
          line({{66, 62}, {66, 32}, {70, 25}, {77, 23}, {85, 27}, {91, 36}}) + arc(52, 46, 41, 46, 0, 300)}},
        {'A',
         80.4905,
         {line({{10, 0}, {40.2452, Cap}, {70.4905, 0}}), line({{20.0817, 33.3333}, {60.4088, 33.3333}})}},
        {'B',
         84,
         {line({{16, 0}, {16, Cap}}),
          line({{16, Cap}, {48, Cap}}) + arc(48, 76.1905, 23.8095, 23.8095, 90, -90) + line({{16, mid}}),
          line({{48, mid}, {52, mid}}) + arc(52, 26.1905, 26.1905, 26.1905, 90, -90) + line({{16, 0}})}},
        {'C', 84, {arc(48, 50, 38, 50, 40, 320)}},
        {'D', 86, {line({{16, 0}, {16, Cap}, {40, Cap}}) + arc(40, 50, 36, 50, 90, -90) + line({{16, 0}})}},
        {'E', 74, {line({{64, Cap}, {16, Cap}, {16, 0}, {64, 0}}), line({{16, mid}, {50, mid}})}},
        {'F', 70, {line({{64, Cap}, {16, Cap}, {16, 0}}), line({{16, mid}, {50, mid}})}},
        {'G', 90, {arc(48, 50, 38, 50, 40, 335) + line({{82.44, 44}, {56, 44}})}},
        {'H', 88, {line({{16, 0}, {16, Cap}}), line({{72, 0}, {72, Cap}}), line({{16, mid}, {72, mid}})}},
        {'I', 32, {line({{16, 0}, {16, Cap}})}},
        {'J', 66, {line({{50, Cap}, {50, 26}}) + arc(31, 26, 19, 26, 0, -180)}},
        {'K', 84, {line({{16, 0}, {16, Cap}}), line({{72, Cap}, {16, 33.3333}}), line({{36, 57}, {72, 0}})}},
        {'L', 68, {line({{16, Cap}, {16, 0}, {62, 0}})}},
        {'M', 100, {line({{16, 0}, {16, Cap}, {50, 0}, {84, Cap}, {84, 0}})}},
        {'N', 88, {line({{16, 0}, {16, Cap}, {72, 0}, {72, Cap}})}},
        {'O', 92, {ellipse(46, 50, 34, 50)}},
        {'P',
         80,
         {line({{16, 0}, {16, Cap}, {46, Cap}}) + arc(46, 73.8095, 26.1905, 26.1905, 90, -90) +
          line({{16, 47.619}})}},
        {'Q', 92, {ellipse(46, 50, 34, 50), line({{54, 22}, {82, -6}})}},
        {'R',
         84,
         {line({{16, 0}, {16, Cap}, {46, Cap}}) + arc(46, 73.8095, 26.1905, 26.1905, 90, -90) +
              line({{16, 47.619}}),
          line({{44, 47.619}, {72, 0}})}},
        {'S', 80, {sCurve(40, 0, Cap, 26, 28)}},
        {'T', 76, {line({{8, Cap}, {68, Cap}}), line({{38, Cap}, {38, 0}})}},
        {'U', 88, {line({{16, Cap}, {16, 32}}) + arc(44, 32, 28, 32, 180, 360) + line({{72, Cap}})}},
        {'V', 80, {line({{8, Cap}, {40, 0}, {72, Cap}})}},
        {'W', 106, {line({{8, Cap}, {30, 0}, {53, Cap}, {76, 0}, {98, Cap}})}},
        {'X', 80, {line({{12, Cap}, {68, 0}}), line({{68, Cap}, {12, 0}})}},
        {'Y', 80, {line({{8, Cap}, {40, 52}, {72, Cap}}), line({{40, 52}, {40, 0}})}},
        {'Z', 80, {line({{12, Cap}, {68, Cap}, {12, 0}, {68, 0}})}},
        {'[', 40, bracket},
        {'\\', 52, {line({{6, Top}, {46, Descent}})}},
        {']', 40, mirrored(bracket, 40)},
        {'^', 60, {line({{10, 60}, {30, Cap}, {50, 60}})}},
        {'_', 80, {line({{0, Descent}, {80, Descent}})}},
        {'`', 24, {line({{10, Cap}, {18, 82}})}},
        {'a', 72, {bowl, line({{58, XHeight}, {58, 0}})}},
        {'b', 72, {line({{14, Cap}, {14, 0}}), bowl}},
        {'c', 68, {arc(38, XHeight / 2, 24, XHeight / 2, 40, 320)}},
        {'d', 72, {bowl, line({{58, Cap}, {58, 0}})}},
        {'e',
         70,
         {line({{12, XHeight / 2}, {60, XHeight / 2}}) + arc(36, XHeight / 2, 24, XHeight / 2, 0, 320)}},
        {'f',
         44,
         {line({{42, 98}, {36, Cap}, {28, Cap}, {22, 96}, {20, 88}, {20, 0}}),
          line({{8, XHeight}, {38, XHeight}})}},
        {'g', 72, {bowl, line({{58, XHeight}, {58, -8.3333}}) + arc(36, -8.3333, 22, 25, 0, -180)}},
        {'h', 72, {line({{14, Cap}, {14, 0}}), arch}},
        {'i', 28, {line({{14, XHeight}, {14, 0}}), dot(14, 85.7)}},
        {'j', 28, {line({{14, XHeight}, {14, -18}, {10, -28}, {2, Descent}}), dot(14, 85.7)}},
        {'k', 66, {line({{14, Cap}, {14, 0}}), line({{54, XHeight}, {14, 26}}), line({{30, 42}, {58, 0}})}},
        {'l', 28, {line({{14, Cap}, {14, 0}})}},
        {'m',
         100,
         {line({{14, XHeight}, {14, 0}}), arc(32, 44.4444, 18, 22.2222, 180, 0) + line({{50, 0}}),
          arc(68, 44.4444, 18, 22.2222, 180, 0) + line({{86, 0}})}},
        {'n', 72, {line({{14, XHeight}, {14, 0}}), arch}},
        {'o', 72, {ellipse(36, XHeight / 2, 24, XHeight / 2)}},
        {'p', 72, {line({{14, XHeight}, {14, Descent}}), bowl}},
        {'q', 72, {bowl, line({{58, XHeight}, {58, Descent}})}},
        {'r', 46, {line({{14, XHeight}, {14, 0}}), arc(36, 44.4444, 22, 22.2222, 180, 70)}},
        {'s', 64, {sCurve(32, 0, XHeight, 18, 20)}},
        {'t',
         44,
         {line({{20, 92}, {20, 12}}) + arc(32, 12, 12, 12, 180, 270) + line({{40, 2}}),
          line({{8, XHeight}, {38, XHeight}})}},
        {'u',
         72,
         {line({{14, XHeight}, {14, 22.2222}}) + arc(36, 22.2222, 22, 22.2222, 180, 360),
          line({{58, XHeight}, {58, 0}})}},
        {'v', 64, {line({{8, XHeight}, {32, 0}, {56, XHeight}})}},
        {'w', 92, {line({{8, XHeight}, {26, 0}, {46, XHeight}, {66, 0}, {84, XHeight}})}},
        {'x', 64, {line({{12, XHeight}, {52, 0}}), line({{52, XHeight}, {12, 0}})}},
        {'y',
         64,
         {line({{8, XHeight}, {32, 0}}), line({{56, XHeight}, {32, 0}, {24, -22}, {16, -31}, {8, Descent}})}},
        {'z', 64, {line({{12, XHeight}, {52, XHeight}, {12, 0}, {52, 0}})}},
        {'{', 44, brace},
        {'|', 28, {line({{14, Top}, {14, Descent}})}},
        {'}', 44, mirrored(brace, 44)},
        {'~', 84, {line({{12, 36}, {18, 44}, {26, 48}, {34, 46}, {50, 38}, {58, 36}, {66, 40}, {72, 48}})}},
        {127, 100, {ellipse(50, 50, 40, 40), line({{21.7157, 21.7157}, {78.2843, 78.2843}})}},
    };
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: roman_strokes <output .inc file>\n");
        return 2;
    }
    const std::vector<Glyph> glyphs = romanGlyphs();
    if (glyphs.size() != 96)
    {
        std::fprintf(stderr, "expected 96 glyphs, have %zu\n", glyphs.size());
        return 1;
    }
    checkLimits(glyphs, 5, 64);
    const std::string header = "// The \"Roman\" stroke font, characters 32 to 127, in font units.\n"
                               "// Written by tools/fontgen/RomanStrokes.cpp (roman_strokes); do not edit.\n";
    return writeGlyphTables(argv[1], "Roman", header, glyphs, false) ? 0 : 1;
}
