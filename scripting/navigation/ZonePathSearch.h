// The route between two navigation zones: an A* search over the zone graph
// whose open list is a binary heap, kept in fixed process-wide tables sized
// for MaxZoneCount zones so that a search allocates nothing but its result.
// The tables tell this search's open and closed zones from earlier searches'
// by marker values that change with each search; they are cleared only when
// the markers run out. Main thread only; searches never overlap.
#pragma once

#include "scripting/navigation/BotNavMeshZone.h"

namespace Vyn
{

// The route from the start zone to the goal zone, from the destination back:
// the target point, the goal zone's centre, then for each step back the
// border midpoint crossed and the centre of the zone before it, ending with
// the start zone's centre. Empty when the goal cannot be reached, or when an
// id is not an index of the list or the tables. The heuristic is the distance
// between zone centres; a step costs its link's cost (0 across mesh borders
// and teleporters), so over mesh links the search runs nearest-centre-first.
Vector<Point> findPath(const BotZoneList &zones, U16 startZone, U16 goalZone, const Point &target);

// The marker of this search's closed zones: it grows by 2 per search and
// starts again from 0 (with the tables cleared) once past PathMarkerResetAbove.
U16 getPathSearchClosedMarker();
// A zone's list marker as the last search left it: the closed marker for a
// zone it closed, the closed marker - 1 for one it left open.
U16 getPathSearchZoneMarker(U16 zone);
inline constexpr U16 PathMarkerResetAbove = 0xfffc;

} // namespace Vyn
