// Where the game's script events go. The scripting layer, which lies above
// the game, implements the sink with its event manager and hands it to the
// game; a game without one drops the events. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

class VtObject;

// Event numbers, as scripts subscribe to them.
enum ScriptEvent : TNL::S32
{
    ShipSpawnedEvent = 1,
    ShipKilledEvent = 2,
    ShipEnteredZoneEvent = 9,
    ShipLeftZoneEvent = 10,
};

class ScriptEventSink
{
  public:
    virtual ~ScriptEventSink() = default;

    // Calls every script subscribed to the event. other is null for events
    // of one object.
    virtual void fireEvent(ScriptEvent event, VtObject *subject, VtObject *other) = 0;
};

} // namespace Vyn
