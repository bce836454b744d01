#include "scripting/navigation/ZonePathSearch.h"

#include <algorithm>
#include <cmath>

namespace Vyn
{

namespace
{
constexpr S32 TableSize = MaxZoneCount; // at least the zone builder's limit
constexpr U16 MarkerStep = 2;

// Per zone id.
U16 gListMarker[TableSize];
U16 gParent[TableSize];
F32 gCostG[TableSize];
// Per open item.
U16 gItemZone[TableSize];
F32 gItemF[TableSize];
F32 gItemH[TableSize];
// Heap of open-item ids at positions 1 to the open count; 0 is unused.
U16 gHeap[TableSize + 1];

U16 gOnClosedList = 0;
U16 gOnOpenList = 0;

void advanceMarkers()
{
    if (gOnClosedList > PathMarkerResetAbove)
    {
        std::fill(std::begin(gListMarker), std::end(gListMarker), U16(0));
        gOnClosedList = 0;
    }
    gOnClosedList += MarkerStep;
    gOnOpenList = gOnClosedList - 1;
}

F32 itemF(S32 position)
{
    return gItemF[gHeap[position]];
}

// The top leaves; the last item moves to the top and sinks. Ties go down.
void removeTop(S32 &openCount)
{
    openCount--;
    gHeap[1] = gHeap[openCount + 1];
    for (S32 u = 1;;)
    {
        S32 v = u;
        if (2 * u + 1 <= openCount)
        {
            if (itemF(u) >= itemF(2 * u)) v = 2 * u;
            if (itemF(v) >= itemF(2 * u + 1)) v = 2 * u + 1;
        }
        else if (2 * u <= openCount)
        {
            if (itemF(u) >= itemF(2 * u)) v = 2 * u;
        }
        if (u == v) return;
        std::swap(gHeap[u], gHeap[v]);
        u = v;
    }
}

// A new item rises past parents of equal cost; an improved one only past
// dearer ones.
void rise(S32 position, bool passEqual)
{
    while (position > 1)
    {
        const F32 own = itemF(position), parent = itemF(position / 2);
        if (!(parent > own || (passEqual && parent == own))) return;
        std::swap(gHeap[position], gHeap[position / 2]);
        position /= 2;
    }
}

// An open zone reached at a lower cost takes the new parent and moves up.
void improveOpenZone(U16 zone, U16 current, F32 stepCost, S32 openCount)
{
    const F32 cost = std::trunc(gCostG[current] + stepCost);
    if (!(gCostG[zone] > cost)) return;
    gCostG[zone] = cost;
    gParent[zone] = current;
    for (S32 position = 1; position <= openCount; position++)
    {
        U16 item = gHeap[position];
        if (gItemZone[item] != zone) continue;
        gItemF[item] = cost + gItemH[item];
        rise(position, false);
        return;
    }
}

Vector<Point> buildPath(const BotZoneList &zones, U16 startZone, U16 goalZone, const Point &target)
{
    Vector<Point> path;
    path.push_back(target);
    path.push_back(zones[goalZone]->getCenter());
    // Parents always lead back to the start; the bound only guards the loop.
    U16 zone = goalZone;
    for (S32 steps = 0; zone != startZone && steps < TableSize; steps++)
    {
        path.push_back(getBorderMidpoint(zones, gParent[zone], zone));
        zone = gParent[zone];
        path.push_back(zones[zone]->getCenter());
    }
    return path;
}
} // namespace

U16 getPathSearchClosedMarker()
{
    return gOnClosedList;
}

U16 getPathSearchZoneMarker(U16 zone)
{
    return zone < TableSize ? gListMarker[zone] : 0;
}

Vector<Point> findPath(const BotZoneList &zones, U16 startZone, U16 goalZone, const Point &target)
{
    const S32 zoneCount = std::min(zones.size(), TableSize);
    if (startZone >= zoneCount || goalZone >= zoneCount) return Vector<Point>();

    advanceMarkers();
    gCostG[startZone] = 0;
    gItemZone[0] = startZone;
    gItemH[0] = gItemF[0] = zoneCentreDistance(zones, startZone, goalZone);
    gHeap[1] = 0;
    S32 openCount = 1;
    S32 lastItem = 0;

    for (;;)
    {
        const U16 current = gItemZone[gHeap[1]];
        if (current == goalZone) break;

        gListMarker[current] = gOnClosedList;
        removeTop(openCount);

        for (const ZoneNeighbour &link : zones[current]->getNeighbours())
        {
            const U16 zone = link.zoneId;
            if (zone >= zoneCount || gListMarker[zone] == gOnClosedList) continue;
            if (gListMarker[zone] == gOnOpenList || lastItem + 1 >= TableSize)
            {
                improveOpenZone(zone, current, link.cost, openCount);
                continue;
            }

            const S32 item = ++lastItem;
            gItemZone[item] = zone;
            gItemH[item] = zoneCentreDistance(zones, zone, goalZone);
            gCostG[zone] = gCostG[current] + link.cost;
            gItemF[item] = gItemH[item] + gCostG[zone];
            gParent[zone] = current;
            gHeap[openCount + 1] = U16(item);
            rise(openCount + 1, true);
            openCount++;
            gListMarker[zone] = gOnOpenList;
        }

        if (gListMarker[goalZone] == gOnOpenList) break;
        if (openCount == 0) return Vector<Point>();
    }
    return buildPath(zones, startZone, goalZone, target);
}

} // namespace Vyn
