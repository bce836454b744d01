// Golden galleries of the object renderers, one 800 by 600 canvas each: the
// ship shapes with their flames, rings and tags; every shot, item and
// teleporter; zones, walls and the editor's marks; badges, logos, arrows
// and stars.
#include "RendererWindow.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/render/EditorRenderers.h"
#include "media/render/HudRenderers.h"
#include "media/render/ItemRenderers.h"
#include "media/render/Logo.h"
#include "media/render/ShipRenderer.h"
#include "media/render/TeleporterRenderer.h"
#include "media/render/WallRenderers.h"
#include "media/render/ZoneRenderers.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Outline and fill are kept apart because the renderers take both: the corners in order, and three
// points for each triangle.
struct Polygon
{
    Vector<Point> outline;
    Vector<Point> fill; // triangles
};

// A convex polygon from its corners, filled as a fan of triangles.
Polygon polygon(std::initializer_list<Point> corners)
{
    Polygon p;
    for (const Point &c : corners)
        p.outline.push_back(c);
    // A polygon of n corners gives n - 2 triangles that share corner 0: four corners give 0 1 2
    // and 0 2 3. Fewer than three give no fill, and a concave outline would get triangles outside
    // itself.
    for (S32 i = 1; i + 1 < p.outline.size(); i++)
    {
        p.fill.push_back(p.outline[0]);
        p.fill.push_back(p.outline[i]);
        p.fill.push_back(p.outline[i + 1]);
    }
    return p;
}

Polygon box(F32 x, F32 y, F32 w, F32 h)
{
    return polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// The angle start, in radians, turns the whole figure. The first point is not repeated at the end,
// so closing the outline is left to whoever draws it.
Vector<Point> regularOutline(const Point &centre, F32 radius, S32 sides, F32 start = 0)
{
    Vector<Point> points;
    for (S32 i = 0; i < sides; i++)
    {
        const F32 a = start + F32(i) * FloatTau / F32(sides);
        points.push_back(centre + Point(std::cos(a), std::sin(a)) * radius);
    }
    return points;
}

// A common base for the ships in the gallery; fields not set here keep their defaults, and callers
// then change what a picture should show. A ship that is to show its name has to clear hideName.
ShipRenderInfo shipAt(F32 x, F32 y, S32 shape, const Color &color)
{
    ShipRenderInfo info;
    info.renderPos = info.actualPos = Point(x, y);
    // y grows down the canvas, so a negative quarter turn from +x points up.
    info.angle = -FloatHalfPi; // nose up
    info.shapeIndex = shape;
    info.color = color;
    info.radius = 24;
    info.hideName = true;
    return info;
}

// Layer -1 has to come first: it covers what lies behind the ship and would otherwise cover what
// layer 1 has drawn.
void drawShip(const ShipRenderInfo &info)
{
    renderShip(-1, info);
    renderShip(1, info);
}

// Three rows of shapes: at rest, each flame set, the module rings, a
// tagged ship with its timer ring; then the other looks of ships.
void drawShipGallery()
{
    const Color colors[ShipShapeCount] = {Colors::blue, Colors::red, Colors::paleGreen};
    // With the nose up these velocities mean rest, ahead, back, left and right, so each column
    // after the first lights a different flame set.
    const Point thrusts[] = {{0, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (S32 shape = 0; shape < ShipShapeCount; shape++)
    {
        const F32 y = 70 + 120 * F32(shape);
        for (S32 i = 0; i < 5; i++)
        {
            ShipRenderInfo info = shipAt(60 + 110 * F32(i), y, shape, colors[shape]);
            info.velocity = thrusts[i];
            info.health = 1 - 0.2f * F32(i);
            drawShip(info);
        }
        ShipRenderInfo rings = shipAt(610, y, shape, colors[shape]);
        for (bool &ring : rings.rings)
            ring = true;
        // A fixed time, since anything animated from a running clock would not match a stored
        // picture.
        rings.time = 256;
        drawShip(rings);

        ShipRenderInfo tagged = shipAt(720, y, shape, colors[shape]);
        tagged.hideName = false;
        tagged.name = "Pilot";
        // Shape 1 gets the brackets and the other two the underline, so one column shows both
        // marks.
        tagged.underline = shape != 1;
        tagged.brackets = shape == 1;
        tagged.showCoordinates = true;
        // Far from renderPos, so the picture tells which of the two positions the coordinates are
        // taken from.
        tagged.actualPos = Point(-1234.7f, 56.2f);
        drawShip(tagged);
        renderShipTimerRing(tagged.renderPos, shape == 2 ? 1300 : 3000, 5000 * U32(shape));
    }

    // The rectangle has to be drawn before the ship, or there would be no grey for layer -1 to
    // hide.
    glColor(Colors::gray40);
    drawFilledRect(20.0f, 410.0f, 110.0f, 490.0f);
    drawShip(shipAt(65, 450, 0, Colors::blue)); // layer -1 hides the grey

    ShipRenderInfo warping = shipAt(170, 450, 1, Colors::cyan);
    warping.warpScale = 0.5f;
    drawShip(warping);

    ShipRenderInfo boosted = shipAt(280, 450, 0, Colors::yellow);
    boosted.velocity = Point(0, -1);
    boosted.boost = true;
    boosted.turnAmount = 0.3f;
    drawShip(boosted);

    ShipRenderInfo red = shipAt(390, 450, 2, Colors::magenta);
    red.hideName = false;
    red.name = "Streak";
    red.nameColorSelector = 5;
    red.alpha = 0.6f;
    drawShip(red);

    ShipRenderInfo engineer = shipAt(520, 450, 0, Colors::green);
    engineer.angle = 0;
    engineer.hideName = false; // the placement ring shows with the name tag
    engineer.name = "Builder";
    engineer.placementRing = true;
    drawShip(engineer);

    Vector<Point> repairPoints;
    repairPoints.push_back(Point(470, 560));
    repairPoints.push_back(Point(570, 560));
    renderRepairBeams(Point(520, 450), repairPoints, 1);

    // renderShipShape takes no position, so the matrix places the ship. With the translation
    // issued first, the scale acts about the ship's own origin. The other way round the centre
    // would land at (1110, 810), outside the canvas.
    glPushMatrix();
    glTranslatef(740, 540, 0);
    glScalef(1.5f, 1.5f, 1);
    // Set by hand in the order computeThrusts uses: 0.7 for set 1 and 0.5 for both side sets at
    // once, a tie that a velocity alone cannot give, since it makes the sides opposite.
    const F32 sideThrusts[] = {0, 0.7f, 0.5f, 0.5f};
    renderShipShape(1, Colors::orange50, 1, sideThrusts, 0.5f, 24, 0, false, false, false, false);
    glPopMatrix();
}

// Indexed by kind in drawItemGallery, whose loop runs from 0 to 3, so the number of entries and
// that loop must change together.
const ProjectileLook ProjectileLooks[] = {
    {Colors::magenta, Colors::blue, 1},
    {Colors::yellow, Colors::red, 1.2f},
    {Colors::cyan, Colors::blue, 1},
    {Colors::white, Colors::orange50, 1.5f},
};

// The centre of a 100 pixel cell. The canvas holds 8 columns and 6 rows, and cell(7, 5) is (750,
// 550).
Point cell(S32 column, S32 row)
{
    return Point(50 + 100 * F32(column), 50 + 100 * F32(row));
}

// The corners lie on the circle. Each midpoint halves the straight line to the next corner and so
// lies a little inside: with ten panels and a radius of 48 it is about 45.7 from the centre.
CorePanelGeometry corePanels(const Point &centre, F32 radius)
{
    CorePanelGeometry panels;
    for (S32 i = 0; i < CorePanelCount; i++)
    {
        // For the last panel b is a full turn, which brings the ring back to the first corner.
        const F32 a = F32(i) * FloatTau / CorePanelCount, b = F32(i + 1) * FloatTau / CorePanelCount;
        panels.corners[i] = centre + Point(std::cos(a), std::sin(a)) * radius;
        const Point next = centre + Point(std::cos(b), std::sin(b)) * radius;
        panels.midpoints[i] = (panels.corners[i] + next) * 0.5f;
    }
    return panels;
}

void drawItemGallery()
{
    for (S32 kind = 0; kind < 4; kind++)
        renderProjectile(cell(kind, 0), ProjectileLooks[kind], 100 * U32(kind));
    // By the table for isBurstCoreFilled the core is empty at 0.9 and filled at 0.8 and 0.05.
    renderBurst(cell(4, 0), 0.9f);
    renderBurst(cell(5, 0), 0.8f);
    renderBurst(cell(6, 0), 0.05f);
    renderSeeker(cell(7, 0), 0.5f, 300, 150, 600);

    renderMine(cell(0, 1), true, true);
    renderMine(cell(1, 1), false, true);
    renderMine(cell(2, 1), true, false);
    renderMine(cell(3, 1), false, false);
    renderSpyBug(cell(4, 1), Colors::blue, true, true);
    renderSpyBug(cell(5, 1), Colors::red, true, false);
    renderSpyBug(cell(6, 1), Colors::red, false, false);
    // The anchor is 30 below the cell's centre and the normal points up, as on a floor. The next
    // turret has its anchor on the left and its normal to the right, as on a wall.
    renderTurret(Colors::blue, cell(7, 1) + Point(0, 30), Point(0, -1), true, 0.8f, -1.2f, 1);

    renderTurret(Colors::red, cell(0, 2) + Point(-30, 0), Point(1, 0), false, 0.3f, 0.4f, 0);
    Vector<Point> field;
    // An 80 by 8 strip round the cell's centre. The same points are later moved down by 30 for the
    // second field, so the first must be drawn before that.
    for (const Point &p : {Point(-40, -4), Point(40, -4), Point(40, 4), Point(-40, 4)})
        field.push_back(cell(1, 2) + p);
    renderForceField(field, Colors::blue, true);
    for (Point &p : field)
        p.y += 30;
    renderForceField(field, Colors::blue, false);
    Vector<Point> projector;
    for (const Point &p : {Point(0, -20), Point(15, 10), Point(-15, 10)})
        projector.push_back(cell(2, 2) + p);
    renderForceFieldProjector(projector, cell(2, 2), Colors::red, true, 1);
    // One cell to the right: the triangle of column 2 becomes the one for column 3.
    for (Point &p : projector)
        p.x += 100;
    renderForceFieldProjector(projector, cell(3, 2), Colors::red, false, 0);
    renderFlag(cell(4, 2), Colors::red, &Colors::yellow, 1);
    renderFlag(cell(5, 2).x, cell(5, 2).y, 1.5f, Colors::blue, nullptr, 0.7f);
    renderFlagSpawn(cell(6, 2), 0.25f, Colors::green);
    renderScoreboardFlag(cell(7, 2).x, cell(7, 2).y - 20, Colors::red, true);

    renderCoreSimple(cell(0, 3), Colors::blue, 60);
    const F32 healths[CorePanelCount] = {1, 0.8f, 0.6f, 0, 1, 0.4f, 0.2f, 1, 0, 0.9f};
    renderCore(cell(1, 3), Colors::red, 3000, corePanels(cell(1, 3), 48), healths, 1);
    renderSoccerBall(cell(2, 3));
    renderRepairItem(cell(3, 3));
    renderRepairItemShape(cell(4, 3), true, &Colors::cyan, 1);
    renderEnergyItem(cell(5, 3));
    renderEnergySymbol(cell(6, 3), 1.5f);
    renderShipSpawn(cell(7, 3), 2, Colors::blue);

    // The designs fill the row from column 0 and the asteroid spawn sits in column 4, so a fifth
    // design would end up beneath it.
    for (S32 design = 0; design < AsteroidDesignCount; design++)
        renderAsteroid(cell(design, 4), design, 0.5f);
    renderAsteroidSpawn(cell(4, 4), 1000);
    renderAsteroidSpawnMarker(cell(5, 4), 2);
    renderTestItem(cell(6, 4), 40);
    renderTestItem(regularOutline(cell(7, 4), 35, 7, 0.3f), 0.6f);

    Vector<Point> star;
    // Even corners lie at radius 30 and odd ones at 12, which makes a star with four points.
    for (S32 i = 0; i < 8; i++)
        star.push_back(cell(0, 5) + Point(std::cos(F32(i) * FloatTau / 8), std::sin(F32(i) * FloatTau / 8)) *
                                        (i % 2 ? 12.0f : 30.0f));
    renderResourceItem(star);
    renderSquareIcon(cell(1, 5), Colors::blue, 1, Colors::white, 'T');
    renderLetter('g', cell(2, 5), Colors::yellow, 1);
    renderLetter('R', cell(2, 5) + Point(25, 0), Colors::white, 1);
    renderTeleporterRing(cell(3, 5), 40, Colors::green);
    Vector<Point> destinations;
    // 40 to the right and 60 up from the teleporter. The other three teleporters get an empty
    // list.
    destinations.push_back(cell(4, 5) + Point(40, -60));
    renderTeleporter(cell(4, 5), 0, true, 1000, 1, 1, 45, 1, destinations, 100);
    renderTeleporter(cell(5, 5), 1, false, 2000, 0, 1, 45, 1, Vector<Point>(), 100);
    renderTeleporter(cell(6, 5), 2, true, 3000, 0, 0.6f, 45, 1, Vector<Point>(), 50);
    renderTeleporter(cell(7, 5), 0, true, 4000, 0, 0.4f, 45, 0.5f, Vector<Point>(), 100);
}

// Vertex state for the editor marks: every vertex drawn, some selected.
class FixedVertices : public EditorVertexSource
{
  public:
    // Passing -1 for litVertex or selectedVertex means none: no index equals it, and
    // anyVertexSelected then returns false.
    FixedVertices(const Vector<Point> &points, bool selected, bool lit, S32 litVertex, S32 selectedVertex)
        : mPoints(points), mSelected(selected), mLit(lit), mLitVertex(litVertex), mSelectedVertex(selectedVertex)
    {
    }
    S32 getVertexCount() const override { return mPoints.size(); }
    Point getVertex(S32 index) const override { return mPoints[index]; }
    bool isVertexSelected(S32 index) const override { return index == mSelectedVertex; }
    bool anyVertexSelected() const override { return mSelectedVertex >= 0; }
    bool isSelected() const override { return mSelected; }
    bool isLitUp() const override { return mLit; }
    bool isVertexLitUp(S32 index) const override { return index == mLitVertex; }

  private:
    // Held by reference, so the polygon must outlive its source. The source built inside a
    // renderPolygonEditor call below is gone after that call, while its polygon stays.
    const Vector<Point> &mPoints;
    bool mSelected, mLit;
    S32 mLitVertex, mSelectedVertex;
};

void drawZoneGallery()
{
    // Drawn first, so the grid lies under everything else in the picture.
    renderGrid(1, Point(10, 10), Point(400, 300), 50, false, true);

    const Polygon zone = box(20, 20, 120, 80);
    renderZone(Colors::blue, zone.outline, zone.fill);
    const Polygon loadout = box(160, 20, 120, 80);
    renderLoadoutZone(Colors::red, loadout.outline, loadout.fill, Point(220, 60), 0.3f);
    const Polygon goal = box(300, 20, 120, 80);
    renderGoalZone(Colors::blue, goal.outline, goal.fill, Point(360, 60), 0, true, 0.5f, 0, true);
    const Polygon flashing = box(440, 20, 120, 80);
    renderGoalZone(Colors::red, flashing.outline, flashing.fill, Point(500, 60), 0, true, 0, 0.4f, false);
    const Polygon simple = box(580, 20, 80, 80);
    renderGoalZoneSimple(Colors::green, simple.outline, simple.fill);
    const Polygon hex = polygon({{700, 20}, {760, 40}, {780, 90}, {720, 110}, {680, 70}});
    renderNexus(hex.outline, hex.fill, Point(728, 66), 0.4f, true, 0.5f);

    const Polygon closed = box(20, 120, 120, 80);
    renderNexus(closed.outline, closed.fill, Point(80, 160), 0, false, 1);
    const Polygon slip = box(160, 120, 260, 80);
    renderSlipZone(slip.outline, slip.fill, Point(290, 160));
    Vector<Point> arrows;
    // Two arrows of four points each, the second being the first moved 50 to the right. They go
    // into one flat list with nothing between them.
    for (const Point &p : {Point(450, 130), Point(490, 160), Point(450, 190), Point(460, 160),
                           Point(500, 130), Point(540, 160), Point(500, 190), Point(510, 160)})
        arrows.push_back(p);
    renderSpeedZone(arrows);
    renderTextItem(Point(560, 190), Point(760, 130), 24, "Text item", Colors::cyan);
    renderTextItem(Point(560, 232), Point(780, 232), 40, "Vantrel", Colors::white);

    const Polygon wall = polygon({{20, 230}, {140, 230}, {120, 300}, {40, 300}});
    renderWallFill(wall.fill, Color(0, 0, 0.15f), true);
    Vector<Point> edges;
    // A segment list holds both ends of each edge, so every corner appears twice. The modulo joins
    // the last corner to the first, and 4 corners give 8 points.
    for (S32 i = 0; i < wall.outline.size(); i++)
    {
        edges.push_back(wall.outline[i]);
        edges.push_back(wall.outline[(i + 1) % wall.outline.size()]);
    }
    drawLineSegments(edges, Colors::blue, 1);
    const Polygon rectangle = box(160, 230, 100, 30);
    // This call passes the outline with false, where the one above passed triangles with true. The
    // offset moves the box down by 40, so corners at y 230 to 260 show at 270 to 300.
    renderWallFill(rectangle.outline, Color(0.2f, 0, 0.2f), false, Point(0, 40));

    // The editor's walls: two segments, one selected and dragged.
    const Polygon left = box(300, 240, 80, 60), right = box(400, 240, 80, 60);
    // The segments point into left and right, which must stay alive until both renderEditorWalls
    // calls are done.
    Vector<EditorWallFill> segments;
    segments.push_back({&left.fill, false});
    segments.push_back({&right.fill, true});
    Vector<Point> allEdges, selectedEdges;
    // All edges go into allEdges, and those of right into selectedEdges too: 16 points against 8.
    // The polygon picked here by its address must be the one marked true in segments.
    for (const Polygon *p : {&left, &right})
        for (S32 i = 0; i < 4; i++)
        {
            allEdges.push_back(p->outline[i]);
            allEdges.push_back(p->outline[(i + 1) % 4]);
            if (p == &right)
            {
                selectedEdges.push_back(p->outline[i]);
                selectedEdges.push_back(p->outline[(i + 1) % 4]);
            }
        }
    const Point drag(30, 30);
    // The same walls take two calls, one for each value of the flag before drag, and the second
    // draws over the first.
    renderEditorWalls(segments, allEdges, selectedEdges, Colors::blue, Color(0, 0, 0.4f), 1, false, false, drag,
                      true, 1);
    renderEditorWalls(segments, allEdges, selectedEdges, Colors::yellow, Color(0, 0, 0.4f), 1, false, true, drag,
                      false, 1);

    const Polygon edited = polygon({{540, 280}, {620, 270}, {650, 340}, {560, 350}});
    const FixedVertices vertices(edited.outline, true, true, 1, 2);
    // The next call passes no colour of its own, so the current one counts; without this line it
    // would be whatever earlier drawing left behind.
    glColor(Colors::yellow);
    renderPolygonEditor(vertices, edited.outline, nullptr, 1, false);
    const Polygon plain = polygon({{680, 280}, {770, 280}, {760, 350}});
    renderPolygonEditor(FixedVertices(plain.outline, false, false, -1, -1), plain.outline, &Colors::white, 1, true);

    for (S32 style = 0; style < 6; style++)
    {
        // Even styles carry their own number and odd ones none. The row below gives all six a
        // number of two digits.
        renderVertex(style, Point(40 + 40 * F32(style), 400), style % 2 ? UnnumberedVertex : style, 1);
        renderVertex(style, Point(40 + 40 * F32(style), 440), 12, 0.5f, 0.6f);
    }
    renderSmallVertex(1, Point(280, 400), true);
    renderSmallVertex(2, Point(300, 400), false);
    renderEditorArrow(Point(330, 380), Point(420, 420), Colors::cyan, false, false);
    renderEditorArrow(Point(330, 420), Point(420, 460), Colors::cyan, true, false);
    renderEditorArrow(Point(330, 460), Point(420, 500), Colors::cyan, false, true);
    renderEditorRange(Point(500, 440), Colors::red, 0.05f);
    renderSpyBugRangeSquare(Point(600, 440), Colors::blue, 0.12f);
    drawMoveCross(Point(700, 440));

    const Polygon nav = polygon({{30, 500}, {150, 490}, {170, 580}, {40, 590}});
    renderNavZone(nav.outline, nav.fill, Point(97, 540), 17);
    // These two points are the right edge of the zone above, so the border runs along it.
    Vector<Point> borders;
    borders.push_back(Point(150, 490));
    borders.push_back(Point(170, 580));
    renderNavZoneBorders(borders);
    Vector<Point> path;
    for (const Point &p : {Point(200, 520), Point(260, 580), Point(330, 530), Point(400, 580)})
        path.push_back(p);
    renderRobotPath(Point(200, 500), Point(400, 500), path);
    Vector<Point> line;
    for (const Point &p : {Point(450, 520), Point(520, 580), Point(600, 520), Point(680, 580), Point(760, 520)})
        line.push_back(p);
    renderLine(line, &Colors::magenta);
}

void drawStarBackground()
{
    constexpr S32 StarCount = 300;
    F32 stars[2 * StarCount], colors[3 * StarCount];
    // A fixed seed gives the same stars in each run, which the golden image depends on. The state
    // is unsigned, so its overflow wraps in a defined way.
    U32 state = 99;
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // The upper 16 bits over 65536 give a value from 0 to 65535 / 65536, so 1 is not reached.
        return F32(state >> 16 & 0xFFFF) / 65536;
    };
    for (S32 i = 0; i < StarCount; i++)
    {
        // x and y are drawn in separate statements, which fixes their order. One more or one fewer
        // call to next() would move all the stars after it.
        stars[2 * i] = next();
        stars[2 * i + 1] = next();
        // Seven shades from 0.3 to 0.8 in turn. Every third star, beginning with the first, also
        // gets full blue.
        const F32 shade = 0.3f + 0.5f * F32(i % 7) / 6;
        colors[3 * i] = colors[3 * i + 1] = shade;
        colors[3 * i + 2] = i % 3 ? shade : 1;
    }
    glPushMatrix();
    glTranslatef(400, 300, 0); // the world's origin at the canvas centre
    renderStarField(stars, colors, StarCount, Point(0, 0), 800, 600);
    glPopMatrix();
}

void drawHudGallery()
{
    // The stars come first so that the logos, symbols and arrows lie on top of them.
    drawStarBackground();
    renderMenuLogo();
    glColor(Colors::white);
    renderLogo(175.0f, 0.5f, LogoAllParts);
    glColor(Colors::yellow);
    // The mask has one bit for each part, so clearing the emblem's bit keeps all the others.
    renderLogo(Point(20, 215), 60, LogoAllParts & ~LogoEmblemPart);
    glColor(Colors::cyan);
    // Bits 0, 2, 4, 6 and 8 are set, which are parts 1, 3, 5, 7 and 9.
    renderLogo(Point(480, 215), 60, 0x155); // every other part

    // The goal, nexus and loadout symbols take no colour, so each needs its glColor just before
    // it.
    glColor(Colors::white);
    renderGoalSymbol(Point(150, 380), 24, 0);
    glColor(Colors::green);
    renderNexusSymbol(Point(270, 380), 20, 0.3f);
    glColor(Colors::red);
    renderLoadoutSymbol(Point(530, 380), 20, 0);
    renderEnergySymbol(Point(650, 380), 1);

    for (S32 type = 0; type < BadgeTypeCount; type++)
        renderBadge(70 + 60 * F32(type), 470, 20, type);

    // Objective arrows on the ellipse round the centre.
    renderObjectiveArrow(Point(1000, 300), 0, Colors::red, 800, 600, 1, 0);
    renderObjectiveArrow(Point(-500, 300), 0, Colors::blue, 800, 600, 1, 1);
    renderObjectiveArrow(Point(400, 1000), 0, Colors::green, 800, 600, 1, 1);
    // This arrow and the green one share a tip, the lowest point of the ellipse at (400, 550). The
    // target here is only 15 pixels beyond it and the fade is 0.5, so the yellow lies faintly over
    // the green.
    renderObjectiveArrow(Point(400, 565), 0.5f, Colors::yellow, 800, 600, 1, 0);
}

using RendererGallery = RendererWindow;

TEST_F(RendererGallery, ShipsMatchTheirGoldenImage)
{
    // The gallery has to be drawn before pixels() is called for the comparison. A wanted change to
    // a single ship also changes this picture, so the golden image then has to be renewed.
    drawShipGallery();
    EXPECT_TRUE(matchesGolden(pixels(), VANTREL_GOLDEN_DIR, "render_ships"));
}

TEST_F(RendererGallery, ItemsMatchTheirGoldenImage)
{
    drawItemGallery();
    EXPECT_TRUE(matchesGolden(pixels(), VANTREL_GOLDEN_DIR, "render_items"));
}

TEST_F(RendererGallery, ZonesWallsAndEditorMarksMatchTheirGoldenImage)
{
    drawZoneGallery();
    EXPECT_TRUE(matchesGolden(pixels(), VANTREL_GOLDEN_DIR, "render_zones"));
}

TEST_F(RendererGallery, BadgesLogosArrowsAndStarsMatchTheirGoldenImage)
{
    drawHudGallery();
    EXPECT_TRUE(matchesGolden(pixels(), VANTREL_GOLDEN_DIR, "render_hud"));
}

} // namespace
