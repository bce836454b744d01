// Where the game's script events go. The scripting layer, which lies above
// the game, implements the sink with its event manager and hands it to the
// game; a game without one drops the events. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

class ClientInfo;
class VtObject;

// Event numbers, as scripts subscribe to them.
enum ScriptEvent : TNL::S32
{
    TickEvent = 0,
    ShipSpawnedEvent = 1,
    ShipKilledEvent = 2,
    PlayerJoinedEvent = 3,
    PlayerLeftEvent = 4,
    PlayerTeamChangedEvent = 5,
    MsgReceivedEvent = 6,
    NexusOpenedEvent = 7,
    NexusClosedEvent = 8,
    ShipEnteredZoneEvent = 9,
    ShipLeftZoneEvent = 10,
    ScoreChangedEvent = 11,
    ScriptEventCount = 12,
};

class ScriptEventSink
{
  public:
    virtual ~ScriptEventSink() = default;

    // Calls every script subscribed to the event. other is null for events
    // of one object (ShipSpawned, ShipKilled), the zone for zone events.
    virtual void fireEvent(ScriptEvent event, VtObject *subject, VtObject *other) = 0;
    // Tick, with the milliseconds since the previous one.
    virtual void fireTickEvent(TNL::S32 elapsedMs) {}
    // PlayerJoined, PlayerLeft, PlayerTeamChanged of a human player.
    virtual void firePlayerEvent(ScriptEvent event, ClientInfo *player) {}
    // A human's chat; sender is the speaker.
    virtual void fireMsgEvent(const char *message, ClientInfo *sender, bool global) {}
    // teamIndex is 0-based; player may be null.
    virtual void fireScoreEvent(TNL::S32 change, TNL::S32 teamIndex, ClientInfo *player) {}
    // Subscription changes made since the last call take effect.
    virtual void applyPendingSubscriptions() {}
};

} // namespace Vyn
