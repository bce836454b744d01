// What the ship layer asks of teleporters, which live with the level items
// above it: a ship's half-built teleporter, and the placement test and
// construction that an engineer's teleporter build needs. The teleporter
// class implements TeleporterFace beside its object base; the level items'
// layer implements TeleporterBuilder and hands it to the deploy request.
// Main thread only.
#pragma once

#include "core/Point.h"

namespace Vyn
{

class GridDatabase;
class Ship;
class VtObject;

class TeleporterFace
{
  public:
    virtual ~TeleporterFace() = default;

    // The half-built teleporter destroys itself (and leaves the game).
    virtual void onDestroyed() = 0;
    // Adds a destination; whether it has at least one.
    virtual void addDest(const Point &destination) = 0;
    virtual bool hasAnyDestination() const = 0;
};

class TeleporterBuilder
{
  public:
    virtual ~TeleporterBuilder() = default;

    // No wall, turret, force field, projector or core of another team than
    // the ship's lies too near the position.
    virtual bool teleporterPlacementIsClear(const Point &position, GridDatabase *database, Ship *ship) = 0;
    // A new entrance at the position built by the ship, in no game yet (it
    // carries the Engineerable part); null when none can be made.
    virtual VtObject *makeTeleporter(const Point &position, Ship *ship) = 0;
};

} // namespace Vyn
