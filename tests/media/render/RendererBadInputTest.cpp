// Render inputs come from ghosts: NaN and huge positions, fractions outside
// 0 to 1, negative sizes, indices out of range, empty and 10,000-point
// outlines. Every renderer takes them without reading beyond its data (the
// address sanitizer watches), without an OpenGL error and without hanging.
#include "RendererWindow.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/render/EditorRenderers.h"
#include "media/render/FxManager.h"
#include "media/render/FxTrail.h"
#include "media/render/HudRenderers.h"
#include "media/render/ItemRenderers.h"
#include "media/render/Logo.h"
#include "media/render/ShipRenderer.h"
#include "media/render/TeleporterRenderer.h"
#include "media/render/WallRenderers.h"
#include "media/render/ZoneRenderers.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr F32 Nan = std::numeric_limits<F32>::quiet_NaN();
constexpr F32 Inf = std::numeric_limits<F32>::infinity();
// Finite, but close to the largest float of about 3.4e38, so doubling it already overflows to
// infinity.
constexpr F32 Huge = 3e38f;

// The last value passes a test for being above 0, yet its square underflows to 0.
const F32 BadNumbers[] = {Nan, Inf, -Inf, Huge, -Huge, -1, 0, 1e-30f};

// The x values repeat after 97 points and the y values after 89, so point 8633 (97 x 89) falls on
// point 0 again and 10,000 points hold duplicates. Only x is scaled: with NaN as the value each x
// is NaN, even for 0 x NaN, while y stays finite.
Vector<Point> manyPoints(S32 count, F32 value)
{
    Vector<Point> points;
    for (S32 i = 0; i < count; i++)
        points.push_back(Point(F32(i % 97) * value, F32(i % 89)));
    return points;
}

// Feeds an outline to the polygon editor. It reports a selection even for an empty outline, so the
// flags can promise vertices that getVertexCount denies.
class NoVertices : public EditorVertexSource
{
  public:
    explicit NoVertices(const Vector<Point> &points) : mPoints(points) {}
    S32 getVertexCount() const override { return mPoints.size(); }
    Point getVertex(S32 index) const override { return mPoints[index]; }
    bool isVertexSelected(S32 index) const override { return index % 3 == 0; }
    bool anyVertexSelected() const override { return true; }
    bool isSelected() const override { return true; }
    bool isLitUp() const override { return true; }
    bool isVertexLitUp(S32 index) const override { return index == 1; }

  private:
    // A reference and not a copy, so the points must outlive this object.
    const Vector<Point> &mPoints;
};

// The one value v serves as position, angle, size, health and opacity alike, so one call puts it
// in several roles at once. Times, indices and counts get extremes of their own instead.
void drawShapesAndShots(F32 v, const Vector<Point> &outline)
{
    const Point p(v, v);
    ShipRenderInfo info;
    info.renderPos = info.actualPos = p;
    info.velocity = p;
    info.angle = info.turnAmount = info.warpScale = info.health = info.radius = info.alpha = v;
    info.name = "x";
    info.showCoordinates = info.placementRing = true;
    for (bool &ring : info.rings)
        ring = true;
    // Only 0 is a ship shape here; the others lie below and above the table of three.
    for (S32 shape : {-1, 0, 3, 1000})
    {
        info.shapeIndex = shape;
        for (S32 layer : {-1, 0, 1, 2})
            renderShip(layer, info);
    }
    renderShipTimerRing(p, 0xFFFFFFFFu, 0xFFFFFFFFu);
    renderRepairBeams(p, outline, v);
    renderProjectile(p, {Colors::red, Colors::blue, v}, 0xFFFFFFFFu);
    renderMine(p, true, false);
    renderBurst(p, v);
    renderSpyBug(p, Color(v), true, true);
    renderSeeker(p, v, v, -2000000000, v);
    renderSeeker(p, v, v, 2000000000, 0);
    renderTurret(Color(v), p, p, true, v, v, v);
    renderForceField(outline, Color(v), false);
    renderForceFieldProjector(outline, p, Color(v), false, v);
    renderFlag(p, Color(v), nullptr, v);
    renderFlagSpawn(p, v, Color(v));
    renderScoreboardFlag(v, v, Color(v), true);
    renderCoreSimple(p, Color(v), v);
    CorePanelGeometry panels;
    F32 healths[CorePanelCount];
    // All corners and midpoints fall on one point, which leaves the panels without area.
    for (S32 i = 0; i < CorePanelCount; i++)
    {
        panels.corners[i] = panels.midpoints[i] = p;
        healths[i] = v;
    }
    renderCore(p, Color(v), 0xFFFFFFFFu, panels, healths, v);
    renderSoccerBall(p, v);
    renderRepairItemShape(p, true, nullptr, v);
    renderEnergySymbol(p, v);
    for (S32 design : {-1, 4, 0x7FFFFFFF})
        renderAsteroidDesign(p, design, v, nullptr, v);
    renderAsteroidSpawn(p, -2000000000);
    renderAsteroidSpawnMarker(p, v);
    renderTestItem(outline, v);
    renderTestItem(p, v);
    renderResourceItem(outline, v);
    renderSquareIcon(p, Color(v), v, Color(v), '\0');
    // Where char is signed this is -1, so a table lookup that used it without a cast would read
    // before the table.
    renderLetter('\xff', p, Color(v), v);
    renderShipSpawn(p, v, Color(v));
    renderTeleporterRing(p, v, Color(v));
    for (S32 kind : {-1, 0, 2, 3})
        for (S32 trackers : {-2147483647 - 1, 0, 100, 2147483647})
            renderTeleporter(p, kind, true, 0xFFFFFFFFu, v, v, v, v, outline, trackers);
    renderTeleporter(p, 1, false, 0, 1, 1, v, 1, outline, -5);
}

void drawZonesAndMarks(F32 v, const Vector<Point> &outline)
{
    const Point p(v, v);
    // The same list stands in for the outline and the triangles. A single point is neither a
    // closed shape nor a whole triangle.
    renderPolygon(outline, outline, Color(v), Color(v), v);
    renderGoalZone(Color(v), outline, outline, p, v, true, v, v, false);
    renderNexus(outline, outline, p, v, true, v);
    renderLoadoutZone(Color(v), outline, outline, p, v);
    renderSlipZone(outline, outline, p);
    renderSpeedZone(outline);
    renderTextItem(p, p, v, "text", Color(v));
    renderTextItem(p, p, v, "Vantrel", Color(v));
    renderWallFill(outline, Color(v), false, p);
    drawLineSegments(outline, Color(v), v, p);
    // Segments point to their fills, and the second has none. The two renderEditorWalls calls
    // below differ in a single flag, so both of its values meet the null fill.
    Vector<EditorWallFill> segments;
    segments.push_back({&outline, true});
    segments.push_back({nullptr, false});
    renderEditorWalls(segments, outline, outline, Color(v), Color(v), v, true, false, p, true, v);
    renderEditorWalls(segments, outline, outline, Color(v), Color(v), v, true, true, p, true, v);
    renderPolygonEditor(NoVertices(outline), outline, nullptr, v, true);
    renderVertex(-5, p, -7, v, v);
    renderVertex(100, p, 0x7FFFFFFF, v, v);
    renderEditorArrow(p, p, Color(v), true, true);
    renderEditorRange(p, Color(v), v);
    renderSpyBugRangeSquare(p, Color(v), v);
    renderGrid(v, p, p, v, true, true);
    renderGrid(1, p, p, 1e-6f, true, true); // a step far below a pixel
    renderNavZone(outline, outline, p, -2147483647 - 1);
    renderNavZoneBorders(outline);
    renderRobotPath(p, p, outline);
    renderLine(outline, nullptr);
    renderLogo(0xFFFFFFFFu);
    renderLogo(p, v, LogoAllParts);
    renderLogo(v, v, 0);
    // Runs from one below the first badge to one past the last, so both ends of the range are
    // crossed.
    for (S32 badge = -1; badge <= BadgeTypeCount; badge++)
        renderBadge(v, v, v, badge);
    // A canvas of 0 by 0 leaves no room for the ellipse that carries the arrow; the next call has
    // a real size.
    renderObjectiveArrow(p, v, Color(v), 0, 0, v, v);
    renderObjectiveArrow(p, v, Color(v), 800, 600, 1, 1);
    // A star takes two position values and three colour values, so a count of 2 uses up exactly
    // these 4 and 6 numbers.
    const F32 stars[] = {v, v, 0.5f, 0.5f};
    const F32 colors[] = {v, v, v, 1, 1, 1};
    renderStarField(stars, colors, 2, p, v, v);
    renderStarField(stars, colors, -4, Point(0, 0), 100, 100);
}

using RendererBadInput = RendererWindow;

TEST_F(RendererBadInput, EveryRendererTakesBrokenValuesAndOutlines)
{
    const Vector<Point> empty, single = manyPoints(1, 1);
    for (F32 v : BadNumbers)
        for (const Vector<Point> *outline : {&empty, &single})
        {
            drawShapesAndShots(v, *outline);
            drawZonesAndMarks(v, *outline);
        }
    const Vector<Point> large = manyPoints(10000, 3);
    drawShapesAndShots(1, large);
    drawZonesAndMarks(1, large);
    drawShapesAndShots(Nan, manyPoints(10000, Nan));
    // OpenGL keeps an error flag until it is read, so one check here covers all the calls above,
    // though it does not tell which of them failed.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLfloat width = 0;
    // A renderer that changes the line width must put it back, or whatever is drawn next would
    // inherit it.
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, DefaultLineWidth);
}

// Frames of effects from broken values keep to the fixed pools.
TEST_F(RendererBadInput, EffectsOfBrokenValuesStayInTheirPools)
{
    auto fx = std::make_unique<FxManager>();
    FxTrail trail;
    const Vector<Point> large = manyPoints(10000, Nan);
    for (S32 frame = 0; frame < 20; frame++)
    {
        for (F32 v : BadNumbers)
        {
            const Point p(v, v);
            // Two arguments vary with the frame: the S32 runs from -5 to 14, and the U32 goes
            // round 0, 1 and 2.
            fx->emitSpark(p, p, Color(v), S32(frame) - 5, U32(frame % 3));
            fx->emitBlast(p, v);
            fx->emitExplosion(p, v, ShipExplosionColors, ShipExplosionColorCount);
            fx->emitBurst(p, p, Color(v), Color(v));
            trail.update(p, frame % 5 - 1);
        }
        fx->emitTeleportInEffect(Point(Nan, 0), 0xFFFFFFFFu);
        fx->emitDebrisChunk(large, Colors::white, Point(Nan, Nan), Point(Inf, 0), 100, Nan, Inf);
        fx->emitTextEffect("x", Colors::white, Point(Inf, -Inf));
        // Even frames advance by 16 and odd ones by the largest U32, a step that would wrap almost
        // any sum of times.
        fx->idle(frame % 2 ? 0xFFFFFFFFu : 16);
        trail.tick(frame % 2 ? 0xFFFFFFFFu : 16);
        fx->render(0, Nan);
        fx->render(1, Nan);
        fx->render(7, 1);
        FxTrail::renderTrails();
        // Checked in each frame, and fatal, so the test stops at the first one that goes over. A
        // pool may hold at most one spark less than its size.
        ASSERT_LE(fx->getSparkCount(SparkPoolPoints), SparkPoolSize - 1);
        ASSERT_LE(fx->getSparkCount(SparkPoolLines), SparkPoolSize - 1);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
