// The picture pages of the help screen: the modules with their ships and
// the game objects, each drawn by its own renderer with fixed inputs and
// animated by the game's clock.
#include "client/ClientGame.h"
#include "client/InstructionsUserInterface.h"
#include "client/MenuSupport.h"
#include "game/items/CoreItem.h"
#include "game/items/SpeedZone.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/ForceField.h"
#include "game/ship/ForceFieldProjector.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/render/ItemRenderers.h"
#include "media/render/ShipRenderer.h"
#include "media/render/TeleporterRenderer.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlPlatform.h"

#include <GL/gl.h>

#include <cmath>

namespace Vyn
{

namespace
{

constexpr S32 HeadingSize = 20;
constexpr F32 ModuleShipRadius = 24;
// Scales the ship of a module row and each object picture. renderCorePicture divides it out again,
// so a change here leaves the core's size alone.
constexpr F32 PictureScale = 0.7f;
constexpr S32 ObjectNameSize = 20;
constexpr S32 ObjectTextSize = 17;
constexpr S32 ObjectWrapWidth = 350;
constexpr F32 CoreScale = 0.55f;
constexpr F32 AsteroidScale = F32(Asteroid::BaseRadius * 8 / AsteroidDesignRadius); // the starting size
constexpr F32 HalfPi = F32(M_PI / 2);

const Color White(1, 1, 1);
const Color Green(0, 1, 0);
const Color Cyan(0, 1, 1);
const Color Yellow(1, 1, 0);
const Color TeamBlue(0, 0, 1);
const Color Red(1, 0, 0);
const Color Grey5(0.5f);

// One text line of the modules page. An empty name marks a line that continues the module above
// it.
struct ModuleRow
{
    const char *name;
    const char *description;
};

// renderModulePicture picks its effects by position in this table (0 the boost trails, 8 the
// resource item), so a row inserted or moved here needs the row numbers there changed too.
const ModuleRow Modules[] = {
    {"Boost: ", "Turbo (A), Pulse (K)"},
    {"Shield: ", "Reflects incoming projectiles (A)"},
    {"Armor: ", "Reduces damage, makes ship harder to control (P)"},
    {"", "Incoming bouncers do more damage"},
    {"Repair: ", "Repair self and nearby damaged objects (A)"},
    {"Sensor: ", "See further and reveal hidden objects (P)"},
    {"", "Deploy spy bugs (A)"},
    {"Cloak: ", "Make ship invisible to enemies (A)"},
    {"Engineer: ", "Collect resources to build special objects (A)"},
};

const char *const ModuleIntro[] = {
    "Modules have up to 3 modes: Passive, Active, and Kinetic (P/A/K)",
    "Passive mode is always active and costs no energy (e.g. Armor).",
    "Use Active mode by pressing module's activation key (e.g. Shield).",
    "Double-click activation key to use module's Kinetic mode.",
};

// Name and description drawn below one picture; both are empty for a cell that stays blank.
struct ObjectRow
{
    const char *name;
    const char *description;
};

// The position is the index that renderInstructionObject switches on, so the table and the switch
// must keep the same order. The empty entries 5, 10 and 11 have no case there and leave their
// cells without a picture.
const ObjectRow Objects[InstructionObjectCount] = {
    {"Phaser", "The default weapon"},
    {"Bouncer", "Bounces off walls"},
    {"Triple", "Fires three diverging shots"},
    {"Burst", "Explosive projectile"},
    {"Seeker", "Homing projectile"},
    {"", ""},
    {"Friendly Mine", "Team's mines show trigger radius"},
    {"Enemy Mine", "These are much harder to see"},
    {"Friendly Spy Bug", "Lets you surveil the area"},
    {"Enemy Spy Bug", "Destroy these when you find them"},
    {"", ""},
    {"", ""},
    {"Repair Item", "Repairs damage to ship"},
    {"Energy Item", "Restores ship's energy"},
    {"Active Turret", "Fires at enemy team\n(regular & self-repairing)"},
    {"Neutral Turret", "Repair to take team ownership"},
    {"Force Field Emitter", "Only allows owners to pass\n(regular & self-repairing)"},
    {"Neutral Emitter", "Repair to take team ownership"},
    {"Teleporter", "Warps ship to another location"},
    {"Flag", "Objective item in some game types"},
    {"Loadout Zone", "Updates ship configuration"},
    {"Nexus", "Bring flags here in Nexus game"},
    {"Goal Zone", "Put flags and Soccer balls here"},
    {"Asteroid", "Silent but deadly"},
    {"Test Item", "Bouncy ball"},
    {"Resource Item", "Use with engineer module"},
    {"Soccer Ball", "Push into enemy goal in Soccer game"},
    {"Core", "Kill the enemy's; defend yours OR DIE!"},
    {"GoFast", "Makes ship go fast"},
};

// Without a ClientGame the time is 0, so the pictures driven by it stand still instead of failing.
U32 gameTime(UIClientGame *game)
{
    ClientGame *client = toClientGame(game);
    return client ? client->getCurrentTime() : 0;
}

// A ship of shape 0 at the row's place, turned to point right.
void renderModuleShip(F32 y, F32 thrust, F32 health, F32 alpha, U32 time, const bool rings[4])
{
    const F32 thrusts[ThrustCount] = {thrust, 0, 0, 0};
    // This push is not undone here. The caller may draw more in the ship's own coordinates and
    // must then call glPopMatrix, as renderModulePicture does.
    glPushMatrix();
    glTranslate(60.0f, y, 0);
    glScale(PictureScale);
    glRotatef(-90, 0, 0, 1);
    renderShipShape(0, TeamBlue, alpha, thrusts, health, ModuleShipRadius, time, rings[0], rings[1], rings[2],
                    rings[3]);
}

// Two lines fading from yellow to black, given in the ship's unturned coordinates, so they must be
// drawn before the ship's matrix is popped. The quarter turn maps y to x: -17 and -50 become 60 -
// 11.9 = 48.1 and 60 - 35 = 25 on the canvas, behind a ship at x 60.
void renderBoostTrails()
{
    const F32 vertices[] = {-20, -17, -20, -50, 20, -17, 20, -50};
    const F32 colors[] = {1, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1};
    drawColorVertexArray(vertices, colors, 4, GL_LINES);
}

// Turns the row number into ship settings, draws the ship, then adds extras on top of it in the
// same matrix. Rows 3 and 6 are continuation lines and are not passed in.
void renderModulePicture(S32 row, F32 y, U32 time, const Vector<Point> &resourceOutline)
{
    bool rings[4] = {}; // shield, sensor, repair, armor
    F32 thrust = 1, health = 1, alpha = 1;
    if (row == 0) thrust = ThrustBoostFactor;
    if (row == 1) rings[0] = true;
    if (row == 2) rings[3] = true;
    if (row == 4)
    {
        rings[2] = true;
        // Climbs from 0 to just above 1 (2047 * 0.0005 = 1.02) and drops back to 0 every 2048
        // units of time, so the ship seems to be repaired over and over.
        health = F32(time % 2048) * 0.0005f;
    }
    if (row == 5) rings[1] = true;
    if (row == 7)
    {
        const F32 x = F32(time % 1024) * 0.001f;
        // Bit 1024 of the time alternates fading out and in, which joins the two ramps without a
        // jump: time 512 gives 1 - 0.512 = 0.488 on the way down, time 1536 gives 0.512 on the way
        // up.
        alpha = (time & 1024) ? x : 1 - x;
    }
    renderModuleShip(y, thrust, health, alpha, time, rings);
    if (row == 0) renderBoostTrails();
    if (row == 8) renderResourceItem(resourceOutline);
    // Matches the push in renderModuleShip; without it each row would leave one more matrix on the
    // stack and shift what is drawn next.
    glPopMatrix();
}

// The shared shape of the three zone pictures, 300 by 60 around the origin, which the page scale
// brings down to 210 by 42. The corners run round the edge in order, and rectangleFill depends on
// that.
Vector<Point> rectangleOutline()
{
    Vector<Point> outline;
    outline.push_back(Point(-150, -30));
    outline.push_back(Point(150, -30));
    outline.push_back(Point(150, 30));
    outline.push_back(Point(-150, 30));
    return outline;
}

// Splits the rectangle into two triangles along the diagonal from corner 0 to corner 2, giving six
// points.
Vector<Point> rectangleFill()
{
    const Vector<Point> o = rectangleOutline();
    Vector<Point> fill;
    for (S32 i : {0, 1, 2, 0, 2, 3})
        fill.push_back(o[i]);
    return fill;
}

// Draws an emitter facing right. The field ends at the x given, level with the mount, rather than
// at a wall; fieldEndX is not read when the emitter is disabled. The field goes first so that the
// projector is drawn over its start.
void renderEmitter(const Point &mount, const Color &color, bool enabled, F32 fieldEndX)
{
    const Point normal(1, 0);
    const Vector<Point> outline = ForceFieldProjector::getProjectorGeometry(mount, normal);
    if (enabled)
    {
        const Point start = getForceFieldStartPoint(mount, normal, 1);
        renderForceField(getForceFieldGeometry(start, Point(fieldEndX, mount.y), 1), color, true);
    }
    renderForceFieldProjector(outline, mount, color, enabled, 1);
}

// Takes the panel positions from a temporary CoreItem, so the picture follows the same geometry
// code as the game, and copies them into the renderer's own struct. Each panel gets an equal share
// of the default health, so the core looks undamaged.
void renderCorePicture(U32 realTime)
{
    CoreItem core;
    const CoreItem::PanelGeometry geometry = core.getPanelGeometry(realTime);
    CorePanelGeometry panels;
    F32 healths[CorePanelCount];
    for (S32 i = 0; i < CorePanelCount; i++)
    {
        panels.corners[i] = geometry.corners[i];
        panels.midpoints[i] = geometry.edgeMidpoints[i];
        healths[i] = CoreItem::DefaultHealth / CorePanelCount;
    }
    // Replaces the page scale instead of adding to it: 0.7 * (0.55 / 0.7) = 0.55. This holds only
    // while the caller has applied PictureScale, and the caller's glPopMatrix undoes it.
    glScale(CoreScale / PictureScale);
    renderCore(Point(0, 0), TeamBlue, realTime, panels, healths, CoreItem::DefaultHealth / CorePanelCount);
}

} // namespace

// Draws the picture for one entry of Objects around the origin; the caller sets the position and
// scale and restores the matrix afterwards. An index without a case draws nothing.
void renderInstructionObject(S32 index, U32 time, U32 realTime, const Vector<Point> &testOutline,
                             const Vector<Point> &resourceOutline)
{
    const Point origin(0, 0);
    switch (index)
    {
    // The first three entries of Objects double as indices for getProjectileInfo, so they cannot
    // be reordered by themselves.
    case 0: case 1: case 2: {
        const ProjectileInfo &kind = getProjectileInfo(index);
        renderProjectile(origin, {kind.projectileColors[0], kind.projectileColors[1], kind.scale}, time);
        break;
    }
    case 3: renderBurst(origin, 1); break;
    case 4: renderSeeker(origin, 0, 400, S32(time), F32(getWeaponInfo(WeaponSeeker).projectileVelocity)); break;
    case 6: renderMine(origin, true, true); break;
    case 7: renderMine(origin, true, false); break;
    case 8: renderSpyBug(origin, TeamBlue, true, true); break;
    case 9: renderSpyBug(origin, TeamBlue, false, true); break;
    case 12: renderRepairItem(origin); break;
    case 13: renderEnergyItem(origin); break;
    case 14:
        renderTurret(TeamBlue, Point(-40, 15), Point(0, -1), true, 1, -HalfPi, 0);
        renderTurret(TeamBlue, Point(40, 15), Point(0, -1), true, 1, -HalfPi, 1);
        break;
    case 15: renderTurret(White, Point(0, 15), Point(0, -1), false, 0, -HalfPi, 0); break;
    case 16:
        renderEmitter(Point(-50, -25), Red, true, 50);
        renderEmitter(Point(-50, 25), Red, true, 50);
        break;
    case 17: renderEmitter(Point(-7.5f, 0), White, false, 0); break;
    case 18: renderTeleporter(origin, 0, true, time, 1, 1, 75, 1, Vector<Point>(), 100); break;
    case 19: renderFlag(origin, Red); break;
    case 20: renderLoadoutZone(TeamBlue, rectangleOutline(), rectangleFill(), origin, 0); break;
    // The flag is false for times 0 to 2500 of each 5000 and true for the rest, so the page shows
    // the Nexus in both states in turn.
    case 21: renderNexus(rectangleOutline(), rectangleFill(), origin, 0, time % 5000 > 2500, 0); break;
    case 22: renderGoalZone(Grey5, rectangleOutline(), rectangleFill(), origin, 0, false, 0, 0, false); break;
    // Moves to the next asteroid design every 2891 units of time and wraps after the last one:
    // time 6000 gives 6000 / 2891 = 2, the third design if there are that many.
    case 23: renderAsteroid(Point(0, -10), S32((time / 2891) % AsteroidDesignCount), AsteroidScale); break;
    case 24: renderTestItem(testOutline); break;
    case 25: renderResourceItem(resourceOutline); break;
    case 26: renderSoccerBall(origin); break;
    case 27: renderCorePicture(realTime); break;
    case 28: {
        Vector<Point> points, outline;
        // Fills both lists from a start and an end 64 apart; only the points are needed for
        // drawing.
        SpeedZone::generatePoints(Point(-32, 0), Point(32, 0), points, outline);
        renderSpeedZone(points);
        break;
    }
    default: break;
    }
}

void InstructionsUserInterface::renderModules() const
{
    // The count must match ModuleIntro.
    for (S32 i = 0; i < 4; i++)
    {
        glColor(i < 2 ? White : Green);
        drawCenteredString(40 + 26 * i, HeadingSize, ModuleIntro[i]);
    }
    glColor(Cyan);
    drawCenteredString(164, HeadingSize, "THE MODULES");

    const U32 time = gameTime(getGame());
    // ty is the top of the text and py the middle of the ship, 10 lower. Both move by the same
    // step, so the picture stays level with its name.
    S32 ty = 199, py = 209, nameWidth = 0;
    for (S32 row = 0; row < S32(std::size(Modules)); row++)
    {
        const ModuleRow &module = Modules[row];
        if (row > 0)
        {
            // A continuation line sits closer to the line above: rows 2, 3 and 4 stand at y 289,
            // 314 and 359.
            const S32 step = module.name[0] ? 45 : 25;
            ty += step;
            py += step;
        }
        if (module.name[0])
        {
            glColor(Yellow);
            // The width is kept across rows, so a continuation line, which draws no name, starts
            // its text below the description of the module it belongs to.
            nameWidth = drawStringAndGetWidth(105, ty, HeadingSize, module.name);
            renderModulePicture(row, F32(py), time, mResourceItemOutline);
        }
        glColor(White);
        drawString(105 + nameWidth, ty, HeadingSize, module.description);
    }
}

// Fills a grid of two columns, each cell 400 wide and 165 high, row by row. For k = 3 the cell
// starts at (400, 165), its picture is centred at (600, 255) and its name stands at y 310. The
// second loop condition lets the last page end early.
void InstructionsUserInterface::renderObjects(S32 firstIndex) const
{
    const U32 time = gameTime(getGame());
    // The core is animated by real time, not the game's time. mRealClock replaces the system clock
    // when it is set.
    const U32 realTime = mRealClock ? mRealClock() : TNL::getRealMilliseconds();
    for (S32 k = 0; k < InstructionObjectsPerPage && firstIndex + k < InstructionObjectCount; k++)
    {
        const S32 index = firstIndex + k;
        const S32 x0 = (k % 2) * 400, y0 = (k / 2) * 165;
        // Pictures may change the matrix themselves, as the core does, so each one gets its own
        // push and pop, and the texts after it use plain canvas coordinates.
        glPushMatrix();
        glTranslate(F32(x0 + 200), F32(y0 + 90), 0);
        glScale(PictureScale);
        renderInstructionObject(index, time, realTime, mTestItemOutline, mResourceItemOutline);
        glPopMatrix();

        glColor(Yellow);
        drawCenteredString(x0 + 200, y0 + 145, ObjectNameSize, Objects[index].name);
        glColor(White);
        S32 j = 0;
        for (const std::string &line : wrapString(Objects[index].description, ObjectWrapWidth, ObjectNameSize, ""))
            drawCenteredString(x0 + 200, y0 + 145 + 25 + 24 * j++, ObjectTextSize, line.c_str());
    }
}

} // namespace Vyn
