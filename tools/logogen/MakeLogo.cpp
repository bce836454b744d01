// Draws the VANTREL logo as outline data: each letter a closed loop of
// straight strokes and arcs (the A and the R with their counters), a bar
// under the letters after the V in two pieces and two chevrons at its end.
// The V stands first and alone so that it also serves as an emblem: its
// part is drawn by itself on the badges.
//
// Units: 16-bit integers, x to the right and y downward, the whole logo
// from (0, 0) to (3609, 594). Writes the table that the logo renderer
// compiles in.
//
//   make_logo OUTPUT.inc
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{

constexpr double Pi = 3.14159265358979323846;
constexpr int LetterPitch = 535; // one letter's start to the next
constexpr int LetterWidth = 400;
constexpr int LastLetterWidth = 399; // so the logo ends at 3609
constexpr int Stem = 95;             // vertical stroke width
constexpr int Bar = 90;              // horizontal stroke width
constexpr int Cap = 500;             // letter height
constexpr int BarTop = 545;          // the bar under the letters
constexpr int BarBottom = 594;
constexpr int ArcSteps = 16; // points per half turn of an arc

struct Pt
{
    int x, y;
};

struct Loop
{
    int part; // 1 to 10; drawn when bit part - 1 of the mask is set
    std::vector<Pt> points;
};

std::vector<Loop> gLoops;

Loop &addLoop(int part, int originX, std::initializer_list<Pt> points)
{
    gLoops.push_back({part, {}});
    for (const Pt &p : points)
        gLoops.back().points.push_back({originX + p.x, p.y});
    return gLoops.back();
}

// Appends the arc round (cx, cy) from angle a0 to a1 (degrees, y down: 90
// is straight down), both ends included.
void addArc(Loop &loop, int originX, double cx, double cy, double r, double a0, double a1)
{
    const int steps = int(std::ceil(std::fabs(a1 - a0) / 180.0 * ArcSteps));
    for (int i = 0; i <= steps; i++)
    {
        const double a = (a0 + (a1 - a0) * i / steps) * Pi / 180;
        loop.points.push_back(
            {originX + int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a)))});
    }
}

void addPoints(Loop &loop, int originX, std::initializer_list<Pt> points)
{
    for (const Pt &p : points)
        loop.points.push_back({originX + p.x, p.y});
}

int letterX(int index)
{
    return index * LetterPitch;
}

// Both legs are 100 wide across; their inner edges meet at a third of the height.
void addV(int part, int x)
{
    addLoop(part, x, {{0, 0}, {100, 0}, {200, 333}, {300, 0}, {400, 0}, {250, Cap}, {150, Cap}});
}

void addA(int part, int x)
{
    addLoop(part, x, {{150, 0}, {250, 0}, {400, Cap}, {300, Cap}, {270, 400}, {130, 400}, {100, Cap}, {0, Cap}});
    addLoop(part, x, {{200, 167}, {246, 320}, {154, 320}});
}

void addN(int part, int x)
{
    const int right = LetterWidth - Stem;
    addLoop(part, x, {{0, 0}, {Stem, 0}, {right, 330}, {right, 0}, {LetterWidth, 0}, {LetterWidth, Cap},
                      {right, Cap}, {Stem, 170}, {Stem, Cap}, {0, Cap}});
}

void addT(int part, int x)
{
    const int left = (LetterWidth - Stem) / 2, right = left + Stem;
    addLoop(part, x, {{0, 0}, {LetterWidth, 0}, {LetterWidth, Bar}, {right, Bar}, {right, Cap}, {left, Cap},
                      {left, Bar}, {0, Bar}});
}

// The bowl is a half circle of radius 140 round (230, 140); the counter a
// half circle of radius 50 round the same centre.
void addR(int part, int x)
{
    Loop &outer = addLoop(part, x, {{0, 0}});
    addArc(outer, x, 230, 140, 140, -90, 90);
    addPoints(outer, x, {{LetterWidth, Cap}, {290, Cap}, {135, 290}, {Stem, 290}, {Stem, Cap}, {0, Cap}});
    Loop &counter = addLoop(part, x, {{Stem, Bar}});
    addArc(counter, x, 230, 140, 50, -90, 90);
    addPoints(counter, x, {{Stem, 190}});
}

void addE(int part, int x)
{
    addLoop(part, x, {{0, 0}, {LetterWidth, 0}, {LetterWidth, Bar}, {Stem, Bar}, {Stem, 205}, {330, 205},
                      {330, 295}, {Stem, 295}, {Stem, 410}, {LetterWidth, 410}, {LetterWidth, Cap}, {0, Cap}});
}

void addL(int part, int x)
{
    addLoop(part, x, {{0, 0}, {Stem, 0}, {Stem, 410}, {LastLetterWidth, 410}, {LastLetterWidth, Cap}, {0, Cap}});
}

void addBar(int part, int left, int right)
{
    addLoop(part, 0, {{left, BarTop}, {right, BarTop}, {right, BarBottom}, {left, BarBottom}});
}

// A ">" 60 wide whose point reaches 60 past its back.
void addChevron(int part, int x)
{
    const int middle = (BarTop + BarBottom) / 2;
    addLoop(part, x, {{0, BarTop}, {60, BarTop}, {120, middle}, {60, BarBottom}, {0, BarBottom}, {60, middle}});
}

void buildLogo()
{
    addV(9, letterX(0));
    addA(1, letterX(1));
    addN(2, letterX(2));
    addT(3, letterX(3));
    addR(4, letterX(4));
    addE(5, letterX(5));
    addL(6, letterX(6));
    addBar(7, letterX(1), letterX(2) + LetterWidth);
    addBar(8, letterX(3), 3300);
    addChevron(10, 3340);
    addChevron(10, 3470);
}

bool write(const char *path)
{
    FILE *out = std::fopen(path, "w");
    if (!out) return false;
    std::fprintf(out, "// The logo's outline loops, in logo units (x right, y down).\n"
                      "// Written by tools/logogen/MakeLogo.cpp (make_logo); do not edit.\n\n");
    std::fprintf(out, "// part, first point, point count\nconstexpr LogoLoop LogoLoops[] = {\n");
    int first = 0;
    for (const Loop &loop : gLoops)
    {
        std::fprintf(out, "    {%d, %d, %d},\n", loop.part, first, int(loop.points.size()));
        first += int(loop.points.size());
    }
    std::fprintf(out, "};\n\n// x, y\nconstexpr S16 LogoPoints[] = {\n");
    for (const Loop &loop : gLoops)
    {
        std::fprintf(out, "   ");
        for (const Pt &p : loop.points)
            std::fprintf(out, " %d, %d,", p.x, p.y);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_logo OUTPUT.inc\n");
        return 2;
    }
    buildLogo();
    if (!write(argv[1]))
    {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
