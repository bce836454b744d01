/*
 * Draws shots, engineered items, flags, cores, pickups, asteroids and spawn markers as line art,
 * from fixed point tables and a few computed curves. A function either pushes a matrix, moves and
 * scales to the object and draws around the origin, or computes its vertices straight in the
 * caller's coordinates. The flag forms all end in one shape helper, and the asteroid, its spawn
 * and its editor marker in one design function. Colour set with glColor stays in force for the
 * draws after it, so the order of colour and draw calls matters.
 */
#include "media/render/ItemRenderers.h"

#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Vyn
{

namespace
{

// Line loops of the bullet stars.
const S16 InnerProjectileShape[] = {-2, 2, 0, 6, 2, 2, 6, 0, 2, -2, 0, -6, -2, -2, -6, 0};
const S16 OuterProjectileShape[] = {-2, 2, 0, 8, 2, 2, 8, 0, 2, -2, 0, -8, -2, -2, -8, 0};
constexpr S32 ProjectileShapePointCount = 8;

const S16 EnergySymbol[] = {20, -20, 3, -2, 12, 5, -20, 20, -2, 3, -12, -5};
constexpr S32 EnergySymbolPointCount = 6;

// The flag's cloth as separate segments, and its mast.
const F32 FlagSegments[] = {-15, -15, 15, -5, 15, -5, -15, 5, -15, -10, 10, -5, 10, -5, -15, 0};
const F32 FlagMast[] = {-15, -15, -15, 15};

const S8 AsteroidDesigns[AsteroidDesignCount][2 * AsteroidDesignPointCount] = {
    {80, -43, 47, -84, 5, -58, -41, -81, -79, -21, -79, 0, -79, 10, -79, 47, -49, 78, 43, 78, 80, 40, 46, 0},
    {-41, -83, 18, -83, 81, -42, 83, -42, 7, -2, 81, 38, 41, 79, 10, 56, -48, 79, -80, 15, -80, -43, -17, -43},
    {-2, -56, 40, -79, 81, -39, 34, -19, 82, 22, 32, 83, -21, 59, -40, 82, -80, 42, -57, 2, -79, -38, -31, -79},
    {42, -82, 82, -25, 82, 5, 21, 80, -19, 80, -8, 5, -48, 79, -79, 16, -39, -4, -79, -21, -19, -82, -4, -82},
};

const F32 SpawnOctagonInner[] = {-8, -12, 8, -12, 12, -8, 12, 8, 8, 12, -8, 12, -12, 8, -12, -8};
const F32 SpawnOctagonOuter[] = {-12, -16, 12, -16, 16, -12, 16, 12, 12, 16, -12, 16, -16, 12, -16, -12};
constexpr S32 OctagonPointCount = 8;

// Open arrow head with its tip at (4, 0), pointing along +x, so rotating by a direction's angle
// aims it.
const F32 ProjectorArrow[] = {-2, 5, 4, 0, -2, -5};

constexpr F32 MineRangeRadius = 50;
constexpr F32 MineBodyRadius = 10;
constexpr F32 MineArmedRadius = 6;
constexpr F32 HiddenMineAlpha = 0.18f;
constexpr F32 BurstOuterRadius = 10;
constexpr F32 BurstCoreRadius = 6;
constexpr F32 SpyBugRadius = 15;
constexpr F32 HiddenSpyBugRadius = 5;
constexpr S32 TurretArcPoints = 21;
constexpr S32 TurretHealArcPoints = 9;
constexpr F32 TurretRadius = 15;
constexpr F32 TurretHealRadius = 10;
constexpr F32 TurretMountHalfWidth = 18;
constexpr F32 CoreEllipseA = 20;
constexpr F32 CoreEllipseB = 40;
constexpr S32 CoreEllipseCount = 5;
constexpr F32 CoreRimRadius = 42;
constexpr S32 TestItemSides = 7;
constexpr F32 AsteroidSpawnFadeMs = 4096;

// Points of a regular polygon, first at angle 0.
void setRegularPoints(F32 *vertices, S32 count, const Point &centre, F32 radius)
{
    for (S32 i = 0; i < count; i++)
    {
        const F32 angle = F32(i) * FloatTau / F32(count);
        vertices[2 * i] = centre.x + radius * std::cos(angle);
        vertices[2 * i + 1] = centre.y + radius * std::sin(angle);
    }
}

void drawOutline(const Vector<Point> &outline, const Color &color, F32 alpha)
{
    glColor(color, alpha);
    drawPointVector(outline, GL_LINE_LOOP);
}

void drawSegment(const Point &a, const Point &b)
{
    const F32 vertices[] = {a.x, a.y, b.x, b.y};
    drawVertexArray(vertices, 2, GL_LINES);
}

// Point of a half circle of radius r around c facing along n (t the tangent).
Point arcPoint(const Point &c, const Point &n, const Point &t, F32 r, F32 theta)
{
    return c + (n * std::cos(theta) + t * std::sin(theta)) * r;
}

// Sweeps symmetrically about n, from -half to +half steps. With 21 points half is 10, so i + half
// runs from 0 to 20 and fills the 42 floats exactly. The count must be odd, since an even one
// would write one point more than it draws, and no larger than TurretArcPoints, which sizes the
// buffer.
void drawTurretArc(const Point &c, const Point &n, const Point &t, F32 radius, S32 points, F32 step)
{
    F32 vertices[2 * TurretArcPoints];
    const S32 half = points / 2;
    for (S32 i = -half; i <= half; i++)
    {
        const Point p = arcPoint(c, n, t, radius, F32(i) * step);
        vertices[2 * (i + half)] = p.x;
        vertices[2 * (i + half) + 1] = p.y;
    }
    drawVertexArray(vertices, points, GL_LINE_STRIP);
}

void drawFlagShape(const Color &color, const Color *mastColor, F32 alpha)
{
    glColor(color, alpha);
    drawVertexArray(FlagSegments, 8, GL_LINES);
    glColor(mastColor ? *mastColor : Colors::white, alpha);
    drawVertexArray(FlagMast, 2, GL_LINES);
}

// A bullet star turned by degrees about its centre, as glRotatef turns it:
// both stars of a shot then go out in one draw instead of one each.
void addTurnedLoop(LineBatch &batch, const S16 *shape, F32 degrees)
{
    const F32 radians = F32(F64(degrees) * M_PI / 180.0);
    const F32 c = std::cos(radians), s = std::sin(radians);
    Point points[ProjectileShapePointCount];
    for (S32 i = 0; i < ProjectileShapePointCount; i++)
    {
        const F32 x = shape[2 * i], y = shape[2 * i + 1];
        points[i] = Point(c * x - s * y, s * x + c * y);
    }
    batch.addLoop(points, ProjectileShapePointCount);
}

} // namespace

// ---- Shots ----

void renderProjectile(const Point &pos, const ProjectileLook &look, U32 time)
{
    glPushMatrix();
    glTranslate(pos);
    glScale(look.scale);
    static LineBatch batch;
    batch.setColor(look.color1);
    // The inner star turns once in 720 ms, the outer one the other way in 360 ms. Taking the
    // remainder on the integer time keeps a large clock value from losing precision as a float,
    // and the wrap falls on a full turn: 719 ms gives 359.5 degrees, 720 gives 0.
    addTurnedLoop(batch, InnerProjectileShape, F32(time % 720) * 0.5f);
    batch.setColor(look.color2);
    addTurnedLoop(batch, OuterProjectileShape, 180 - F32(time % 360));
    batch.draw();
    glPopMatrix();
}

void renderMine(const Point &pos, bool armed, bool visible)
{
    F32 alpha = 1;
    if (visible)
        drawCircle(pos, MineRangeRadius, &Colors::gray50);
    else
    {
        glLineWidth(ThinLineWidth);
        alpha = HiddenMineAlpha;
    }
    const Color body(0.8f), armedColor(0.8f, 0, 0);
    drawCircle(pos, MineBodyRadius, &body, alpha);
    if (armed) drawCircle(pos, MineArmedRadius, &armedColor, alpha);
    restoreDefaultLineWidth();
}

bool isBurstCoreFilled(F32 f)
{
    // The filled bands narrow from 0.15 to 0.05 as the fraction falls, which speeds up the
    // flashing. Upper ends count as filled: 0.85 is filled, 0.7 hollow, 0.55 filled again.
    // Negative values are filled too, while a NaN fails each comparison and gives a hollow core.
    return (f > 0.7f && f <= 0.85f) || (f > 0.4f && f <= 0.55f) || (f > 0.2f && f <= 0.3f) ||
           (f > 0.1f && f <= 0.15f) || f <= 0.05f;
}

void renderBurst(const Point &pos, F32 fraction)
{
    drawCircle(pos, BurstOuterRadius, &Colors::white);
    // Runs from orange to yellow: green is 0.25 at fraction 1, 0.75 at 0.5 and capped at 1 from
    // 0.25 down. Set after the white ring, because the core's draw calls name no colour and take
    // this one.
    glColor(Color(1, std::min(1.25f - fraction, 1.0f), 0));
    if (isBurstCoreFilled(fraction))
        drawFilledCircle(pos, BurstCoreRadius);
    else
        drawCircle(pos, BurstCoreRadius);
}

void renderSpyBug(const Point &pos, const Color &teamColor, bool visible, bool flag)
{
    if (!visible)
    {
        glLineWidth(ThinLineWidth);
        const Color faint(0.25f);
        drawCircle(pos, HiddenSpyBugRadius, &faint);
        restoreDefaultLineWidth();
        return;
    }
    drawFilledCircle(pos, SpyBugRadius, &teamColor);
    if (flag) drawCircle(pos, SpyBugRadius, &Colors::gray50);
    drawString(pos.x - 3, pos.y - 5, 10.0f, "S");
}

void renderSeeker(const Point &pos, F32 angle, F32 speed, S32 time, F32 seekerVelocity)
{
    // A negative time leaves a negative remainder in C++, so 200 is added and the remainder taken
    // again: -50 gives 150, and the phase stays within 0 to 199.
    const S32 phase = ((time % 200) + 200) % 200;
    // The phase adds 0 to just under 0.5, and the speed ratio adds 1 at full speed; a
    // seekerVelocity of 0 or less skips the division. As time counts down, the exhaust shrinks for
    // 200 ms and then jumps back to its longest.
    const F32 f = F32(phase) / 400 + (seekerVelocity > 0 ? speed / seekerVelocity : 0);
    glPushMatrix();
    glTranslate(pos);
    glRotatef(angle * RadiansToDegrees, 0, 0, 1);
    // The exhaust trails from the tail at x = -8: with f = 1 the inner tip is at -12 and the outer
    // at -16. The nose is at +8, so the rotation needs no offset.
    const F32 inner[] = {-8, -1, -8 - 4 * f, 0, -8, 1};
    const F32 outer[] = {-8, -3, -8 - 8 * f, 0, -8, 3};
    const F32 body[] = {-8, -4, -8, 4, 8, 0};
    glColor(Colors::yellow, 0.5f);
    drawVertexArray(inner, 3, GL_LINE_STRIP);
    glColor(Colors::orange50, 0.6f);
    drawVertexArray(outer, 3, GL_LINE_STRIP);
    glColor(Color(1, 0, 0.35f));
    drawVertexArray(body, 3, GL_LINE_LOOP);
    glPopMatrix();
}

// ---- Engineered items ----

void renderTurret(const Color &teamColor, const Point &pos, const Point &normal, bool enabled, F32 health,
                  F32 aimAngle, F32 healRate)
{
    // t is the normal turned a quarter turn, so it runs along the mounting surface: n = (0, 1)
    // gives (1, 0). The normal should have unit length, since arc and mount are laid out in
    // multiples of n and t.
    const Point n = normal, t(normal.y, -normal.x);
    const Point c = pos + n * TurretRadius;

    glColor(teamColor);
    // Ten steps of pi / 20 to each side make a full half circle. The heal arc takes four steps of
    // pi / 10, so it stops 18 degrees short at each end.
    drawTurretArc(c, n, t, TurretRadius, TurretArcPoints, FloatPi / 20);
    if (healRate > 0) drawTurretArc(c, n, t, TurretHealRadius, TurretHealArcPoints, FloatPi / 10);

    glLineWidth(WideLineWidth);
    const Point aim(std::cos(aimAngle), std::sin(aimAngle));
    drawSegment(c + aim * TurretRadius, c + aim * (2 * TurretRadius));
    restoreDefaultLineWidth();

    glColor(enabled ? Colors::white : Colors::gray60);
    const Point side = t * TurretMountHalfWidth, up = n * TurretRadius;
    const Point mount[] = {pos + side, pos + side + up, pos - side + up, pos - side};
    // Reads the four points as eight consecutive floats, which relies on Point holding just x and
    // y.
    drawVertexArray(&mount[0].x, 4, GL_LINE_LOOP);

    // Set back to the team's colour because the mount changed it. The health bar is centred at
    // 7.5, midway between the two lines at 3 and 12, and its length of 28 matches their reach of
    // 14 to each side.
    glColor(teamColor);
    renderHealthBar(health, pos + n * 7.5f, t, 28, 5);
    drawSegment(pos - t * 14 + n * 3, pos + t * 14 + n * 3);
    drawSegment(pos - t * 14 + n * 12, pos + t * 14 + n * 12);
}

void renderForceField(const Vector<Point> &outline, const Color &teamColor, bool fieldUp)
{
    // Lightens the colour so that a black team's field still shows: a component of 0 becomes 0.25
    // and 1 stays 1. A field that is down gets half of that.
    Color color = teamColor * 0.75f + 0.25f;
    if (!fieldUp) color = color * 0.5f;
    drawOutline(outline, color, 1);
}

void renderForceFieldProjector(const Vector<Point> &outline, const Point &pos, const Color &teamColor,
                               bool enabled, F32 health)
{
    Color color = teamColor * 0.5f + 0.5f;
    if (!enabled) color = color * 0.6f;
    glColor(color);
    // The empty check guards the read of outline[0], which is taken as the tip. The arrow sits a
    // third of the way from pos to that point and is turned toward it; at zero health just the
    // outline is drawn.
    if (health > 0 && !outline.empty())
    {
        const Point tip = outline[0];
        glPushMatrix();
        glTranslate(pos + (tip - pos) / 3);
        glRotatef((tip - pos).angle() * RadiansToDegrees, 0, 0, 1);
        drawVertexArray(ProjectorArrow, 3, GL_LINE_STRIP);
        glPopMatrix();
    }
    drawPointVector(outline, GL_LINE_LOOP);
}

// ---- Flags, cores, balls ----

void renderFlag(const Point &pos, const Color &color, const Color *mastColor, F32 alpha)
{
    renderFlag(pos.x, pos.y, 1, color, mastColor, alpha);
}

void renderFlag(F32 x, F32 y, F32 scale, const Color &color, const Color *mastColor, F32 alpha)
{
    glPushMatrix();
    glTranslate(x, y, 0);
    glScale(scale);
    drawFlagShape(color, mastColor, alpha);
    glPopMatrix();
}

void renderFlagSpawn(const Point &pos, F32 editorScale, const Color &color)
{
    glPushMatrix();
    glTranslate(pos.x + 1, pos.y, 0);
    // A larger editorScale makes the marker smaller: 1 gives a factor of 0.4, 2 gives 0.2. It must
    // not be 0. At 1 the ring's radius comes to 10.4.
    glScale(0.4f / editorScale);
    drawFlagShape(color, nullptr, 1);
    drawCircle(Point(-4, 0), 26.0f, &Colors::white);
    glPopMatrix();
}

void renderScoreboardFlag(F32 x, F32 y, const Color &color, bool marked)
{
    renderFlag(x, y + 15, 0.75f, color);
    if (marked)
    {
        glColor(Colors::magenta);
        drawString(x - 23, y + 7, 18.0f, "*");
    }
}

void renderCoreSimple(const Point &pos, const Color &teamColor, F32 size)
{
    glColor(Colors::white);
    drawPolygon(pos, 10, size / 2, 0);
    drawCircle(pos, size / 5, &teamColor);
}

void renderCore(const Point &pos, const Color &teamColor, U32 time, const CorePanelGeometry &panels,
                const F32 panelHealths[CorePanelCount], F32 fullPanelHealth)
{
    for (S32 i = 0; i < CorePanelCount; i++)
    {
        const Point &mid = panels.midpoints[i];
        Point outward = mid - pos;
        outward.normalize();
        glColor(teamColor);
        renderHealthBar(panelHealths[i] / fullPanelHealth, mid, outward, 30, 7);

        // An exact comparison with 0, so a panel with any health left still shows grey and keeps
        // its spoke to the centre.
        const bool live = panelHealths[i] != 0;
        glColor(live ? Colors::gray80 : teamColor * 0.2f);
        drawSegment(panels.corners[i], panels.corners[(i + 1) % CorePanelCount]);
        if (live)
        {
            const F32 vertices[] = {mid.x, mid.y, pos.x, pos.y};
            const F32 colors[] = {0.2f, 0.2f, 0.2f, 1, 0, 0, 0, 1};
            drawColorVertexArray(vertices, colors, 2, GL_LINES);
        }
    }

    // The masks are remainders by powers of two: the ellipses turn once in 16384 ms, and their
    // colour runs round them once in 1024 ms, without a jump at the wrap. The extra full turn in
    // phase changes nothing in the sines and cosines.
    const F32 spin = F32(time & 16383) / 16384 * FloatTau;
    const F32 phase = FloatTau + F32(time & 1023) / 1024 * FloatTau;
    F32 vertices[2 * CirclePointCount], colors[4 * CirclePointCount];
    for (S32 r = 0; r < CoreEllipseCount; r++)
    {
        const F32 e = F32(r) * FloatTau / CoreEllipseCount, g = e + spin;
        const F32 cg = std::cos(g), sg = std::sin(g);
        for (S32 k = 0; k < CirclePointCount; k++)
        {
            // The ellipses stand 72 degrees apart, and 2 * e staggers where each one's fade
            // begins: ellipse 1 starts 144 degrees further along than ellipse 0.
            const F32 u = F32(k) * CircleStep, l = u + 2 * e + phase;
            const F32 a = CoreEllipseA * std::cos(l), b = CoreEllipseB * std::sin(l);
            vertices[2 * k] = pos.x + cg * a + sg * b;
            vertices[2 * k + 1] = pos.y + sg * a - cg * b;
            // Alpha grows along the loop in the direction of travel, so the bright end leads and
            // the rest fades out behind it.
            const F32 rgba[] = {teamColor.r, teamColor.g, teamColor.b, u / FloatTau};
            std::copy_n(rgba, 4, &colors[4 * k]);
        }
        drawColorVertexArray(vertices, colors, CirclePointCount, GL_LINE_LOOP);
    }
    drawCircle(pos, CoreRimRadius, &Colors::gray80);
}

void renderSoccerBall(const Point &pos, F32 radius)
{
    drawCircle(pos, radius, &Colors::white);
}

// ---- Pickups ----

void renderRepairItemShape(const Point &pos, bool small, const Color *color, F32 alpha)
{
    // w is half the width of the cross's arms and l their reach from the centre. A colour passed
    // in replaces both the white and the red.
    const F32 half = small ? 8 : 18, w = small ? 2 : 4, l = small ? 6 : 14;
    glColor(color ? *color : Colors::white, alpha);
    drawSquare(pos, half, false);
    const F32 x = pos.x, y = pos.y;
    const F32 cross[] = {x - w, y - l, x + w, y - l, x + w, y - w, x + l, y - w, x + l, y + w, x + w, y + w,
                         x + w, y + l, x - w, y + l, x - w, y + w, x - l, y + w, x - l, y - w, x - w, y - w};
    glColor(color ? *color : Colors::red, alpha);
    drawVertexArray(cross, 12, GL_LINE_LOOP);
}

void renderRepairItem(const Point &pos)
{
    renderRepairItemShape(pos, false, nullptr, 1);
}

void renderEnergyItem(const Point &pos)
{
    drawHollowSquare(pos, 18.0f, &Colors::white);
    renderEnergySymbol(pos, 0.7f);
}

void renderEnergySymbol(const Point &pos, F32 scale)
{
    glPushMatrix();
    glTranslate(pos);
    glScale(scale);
    glColor(Colors::orange67);
    drawVertexArray(EnergySymbol, EnergySymbolPointCount, GL_LINE_LOOP);
    glPopMatrix();
}

// ---- Asteroids, test and resource items ----

void renderAsteroidDesign(const Point &pos, S32 design, F32 scale, const Color *color, F32 alpha)
{
    // Checked before the matrix is pushed, so the early return leaves the stack balanced.
    if (design < 0 || design >= AsteroidDesignCount) return;
    glPushMatrix();
    glTranslate(pos);
    glScale(scale);
    glColor(color ? *color : Color(ItemGrey), alpha);
    drawVertexArray(AsteroidDesigns[design], AsteroidDesignPointCount, GL_LINE_LOOP);
    glPopMatrix();
}

void renderAsteroid(const Point &pos, S32 design, F32 scale)
{
    renderAsteroidDesign(pos, design, scale, nullptr, 1);
}

void renderAsteroidSpawn(const Point &pos, S32 timeUntilSpawnMs)
{
    // 1024 ms before the spawn gives 0.75 and 0 ms gives 1; the max holds times beyond 4096 ms at
    // 0 instead of letting them go negative.
    const F32 alpha = std::max(0.0f, 1 - F32(timeUntilSpawnMs) / AsteroidSpawnFadeMs);
    // At a tenth of its size the design reaches about 8 units, so it fits inside the inner
    // octagon. It applies pos itself, which is why the translation for the octagons comes after
    // it.
    renderAsteroidDesign(pos, 2, 0.1f, &Colors::green, alpha);
    glPushMatrix();
    glTranslate(pos);
    glColor(Colors::green, 0.5f);
    drawVertexArray(SpawnOctagonInner, OctagonPointCount, GL_LINE_LOOP);
    drawVertexArray(SpawnOctagonOuter, OctagonPointCount, GL_LINE_LOOP);
    glPopMatrix();
}

void renderAsteroidSpawnMarker(const Point &pos, F32 editorScale)
{
    glPushMatrix();
    glTranslate(pos);
    glScale(0.8f * editorScale);
    renderAsteroidDesign(Point(0, 0), 2, 0.1f, nullptr, 1);
    drawCircle(Point(0, 0), 13.0f, &Colors::white);
    glPopMatrix();
}

void renderTestItem(const Vector<Point> &outline, F32 alpha)
{
    drawOutline(outline, Colors::yellow, alpha);
}

void renderTestItem(const Point &pos, F32 radius)
{
    F32 vertices[2 * TestItemSides];
    setRegularPoints(vertices, TestItemSides, pos, radius);
    glColor(Colors::yellow);
    drawVertexArray(vertices, TestItemSides, GL_LINE_LOOP);
}

void renderResourceItem(const Vector<Point> &outline, F32 alpha)
{
    drawOutline(outline, Colors::white, alpha);
}

// ---- Icons and spawns ----

void renderSquareIcon(const Point &pos, const Color &color, F32 alpha, const Color &letterColor, char letter)
{
    glColor(color, alpha);
    drawSquare(pos, 8.0f, true);
    renderLetter(letter, pos, letterColor, alpha);
}

void renderLetter(char letter, const Point &pos, const Color &color, F32 alpha)
{
    const char text[] = {letter, '\0'};
    glColor(color, alpha);
    // The cast is needed because islower is undefined for negative char values. Lower-case letters
    // are placed 2 units further toward smaller y than other characters.
    const bool lowerCase = std::islower(static_cast<unsigned char>(letter)) != 0;
    drawCenteredString(pos.x, pos.y - (lowerCase ? 10.0f : 8.0f), 15.0f, text);
}

void renderShipSpawn(const Point &pos, F32 editorScale, const Color &color)
{
    glPushMatrix();
    glTranslate(pos);
    glScale(editorScale);
    renderSquareIcon(Point(0, 0), color, 1, Colors::white, 'S');
    glPopMatrix();
}

} // namespace Vyn
