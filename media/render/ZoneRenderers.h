// Drawing the polygon objects of a level and its line-like items: plain,
// loadout, goal, slip and Nexus zones with their symbols, speed zones, text
// items, navigation zones and robot paths. Polygon objects hand in their
// outline (a closed ring) and their fill (a triangle list).
//
// Immediate drawing at world coordinates in the current transform; the
// matrices pushed are popped and the line width is left at the default.
// Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{

using namespace TNL;

constexpr S32 GearTeeth = 7;
constexpr S32 GearPointCount = 4 * GearTeeth;
constexpr F32 LoadoutSymbolSize = 20;
constexpr F32 GoalSymbolSize = 24;
constexpr F32 NexusSymbolSize = 20;
// A text item with exactly this text shows the logo instead.
extern const char *const LogoTextItemText;

// ---- Polygons ----

// color null keeps the current colour (and alpha).
void renderPolygonFill(const Vector<Point> &fill, const Color *color, F32 alpha = 1);
void renderPolygonOutline(const Vector<Point> &outline, const Color &color, F32 alpha, F32 lineWidth);
void renderPolygon(const Vector<Point> &fill, const Vector<Point> &outline, const Color &fillColor,
                   const Color &outlineColor, F32 alpha = 1);

// ---- Zones ----

// Loadout zones and plain zones: a half-bright fill under the outline.
void renderZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill);
// glow 0 .. 1 blends towards yellow; flashPhase runs 0 .. 1.
void renderGoalZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill,
                    const Point &centre, F32 labelAngle, bool flashing, F32 glow, F32 flashPhase,
                    bool classicFlash);
// The fill and outline colours renderGoalZone draws.
void getGoalZoneColors(const Color &color, bool flashing, F32 glow, F32 flashPhase, bool classicFlash,
                       Color &fillColor, Color &outlineColor);
void renderGoalZoneSimple(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill);
void renderGoalSymbol(const Point &centre, F32 size, F32 angle);
void renderNexus(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre, F32 angle,
                 bool open, F32 glow);
// The zone of renderNexus without its symbol (the editor's dock).
void renderNexusZoneShape(const Vector<Point> &outline, const Vector<Point> &fill, bool open, F32 glow);
// The colour a Nexus shows: open ones glow towards yellow, closed ones are burnt orange.
Color getNexusColor(bool open, F32 glow);
void renderNexusSymbol(const Point &centre, F32 size, F32 angle);
void renderLoadoutZone(const Color &color, const Vector<Point> &outline, const Vector<Point> &fill,
                       const Point &centre, F32 angle);
// A seven-toothed gear of outer radius size.
void renderLoadoutSymbol(const Point &centre, F32 size, F32 angle);
// The gear's line loop around the origin, unrotated.
void buildLoadoutGearPoints(F32 size, Point points[GearPointCount]);
void renderSlipZone(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre);
// The two arrows of a speed zone: the first half of the points and the second.
void renderSpeedZone(const Vector<Point> &points);

// ---- Lines and text ----

void renderTextItem(const Point &start, const Point &end, F32 size, const std::string &text,
                    const Color &color);
// color null keeps the current colour.
void renderLine(const Vector<Point> &points, const Color *color);

// ---- Robots' navigation ----

void renderNavZone(const Vector<Point> &outline, const Vector<Point> &fill, const Point &centre, S32 zoneId);
// One segment per neighbour along the shared border: point pairs.
void renderNavZoneBorders(const Vector<Point> &borderSegments);
void renderRobotPath(const Point &from, const Point &to, const Vector<Point> &path);

} // namespace Vyn
