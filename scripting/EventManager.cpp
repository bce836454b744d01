/*
 * Keeps the runners that listen to each script event and calls their Lua handlers when the game
 * raises it. Requests to subscribe or unsubscribe wait in pending lists until
 * applyPendingSubscriptions carries them into mSubscribers, the list that raise walks;
 * removeRunner edits all three lists at once. The fireEvent overloads hand raise a pointer to
 * their arguments and a function that pushes them, so one loop serves every argument shape. The
 * sink methods first turn a ClientInfo into the LuaPlayerInfo that is pushed for the scripts.
 */
#include "scripting/EventManager.h"

#include "core/DatabaseObject.h"
#include "game/ClientInfo.h"
#include "game/LuaPlayerInfo.h"
#include "game/objects/VtObject.h"
#include "lua/binding/LuaException.h"
#include "scripting/LuaScriptRunner.h"
#include "scripting/LuaState.h"
#include "tnl/tnlLog.h"

#include <algorithm>

namespace Vyn
{

// Indexed by ScriptEvent value, so the rows must stay in the order of that enum; a swapped row
// would look up and call another event's handler. The second column is the function name searched
// for in the runner's environment.
const ScriptEventInfo ScriptEventTable[ScriptEventCount] = {
    {"Tick", "onTick"},
    {"ShipSpawned", "onShipSpawned"},
    {"ShipKilled", "onShipKilled"},
    {"PlayerJoined", "onPlayerJoined"},
    {"PlayerLeft", "onPlayerLeft"},
    {"PlayerTeamChanged", "onPlayerTeamChanged"},
    {"MsgReceived", "onMsgReceived"},
    {"NexusOpened", "onNexusOpened"},
    {"NexusClosed", "onNexusClosed"},
    {"ShipEnteredZone", "onShipEnteredZone"},
    {"ShipLeftZone", "onShipLeftZone"},
    {"ScoreChanged", "onScoreChanged"},
};

namespace
{
EventManager *gEventManager = nullptr;

// Erasing one entry is enough, because subscribe and unsubscribe do not list a runner twice for
// the same event. Without a match the list stays as it is.
template <class List, class Match> void eraseFirst(List &list, Match match)
{
    auto found = std::find_if(list.begin(), list.end(), match);
    if (found != list.end()) list.erase(found);
}

template <class List, class Match> bool containsMatch(const List &list, Match match)
{
    return std::find_if(list.begin(), list.end(), match) != list.end();
}

bool isZoneEvent(ScriptEvent event)
{
    return event == ShipEnteredZoneEvent || event == ShipLeftZoneEvent;
}

// This and the two records below live on the stack of the fireEvent that fills them, which works
// because raise uses them only until it returns.
struct MsgArgs
{
    const char *message;
    LuaPlayerInfo *sender;
    bool global;
};

struct ZoneArgs
{
    VtObject *ship;
    VtObject *zone;
};

struct ScoreArgs
{
    S32 change;
    S32 teamIndex;
    LuaPlayerInfo *player;
};
} // namespace

EventManager *EventManager::get()
{
    // Made on first use, so a call after shutdown gives a new manager without subscriptions.
    if (!gEventManager) gEventManager = new EventManager();
    return gEventManager;
}

void EventManager::shutdown()
{
    delete gEventManager;
    gEventManager = nullptr;
}

// ---- Subscriptions ----

void EventManager::subscribe(LuaScriptRunner *runner, S32 event, S32 context, bool silent)
{
    // Subscribed with its unsubscription pending: taking the unsubscription
    // back keeps the one subscription (dropping the request instead would
    // leave the runner believing itself subscribed while it is not).
    if (isSubscribed(runner, event) && isPendingUnsubscribed(runner, event))
    {
        eraseFirst(mPendingUnsubscriptions[event], [runner](LuaScriptRunner *r) { return r == runner; });
        return;
    }
    if (isSubscribed(runner, event) || isPendingSubscribed(runner, event)) return;
    lua_State *L = getLuaState();
    if (!L) return;

    // A lookup that raises (the environment's own __index) throws to the caller.
    const bool found = loadFunction(L, runner->getScriptId().c_str(), ScriptEventTable[event].handler);
    if (found)
    {
        // Matters for a runner that subscribed, unsubscribed and subscribes again before the lists
        // are applied. If the old request stayed, the next unsubscribe would see it, return early
        // and leave the new subscription standing.
        eraseFirst(mPendingUnsubscriptions[event], [runner](LuaScriptRunner *r) { return r == runner; });
        mPendingSubscriptions[event].push_back({runner, context});
        mPendingChanges = true;
    }
    else if (!silent)
        TNL::logTyped(TNL::LogError, SubscribeNoHandlerFormat, ScriptEventTable[event].name);
    // Drops whatever the lookup left on the stack, which is shared with the other scripts.
    clearLuaStack(L);
}

void EventManager::unsubscribe(LuaScriptRunner *runner, S32 event)
{
    if ((!isSubscribed(runner, event) && !isPendingSubscribed(runner, event)) ||
        isPendingUnsubscribed(runner, event))
        return;
    eraseFirst(mPendingSubscriptions[event], [runner](const Subscription &s) { return s.runner == runner; });
    // Recorded even if the runner was only pending; applying it then finds nothing to erase. A
    // runner already in mSubscribers is still called until the lists are applied, even later in
    // the pass that is running.
    mPendingUnsubscriptions[event].push_back(runner);
    mPendingChanges = true;
}

void EventManager::removeRunner(LuaScriptRunner *runner, S32 event)
{
    // Does not wait for the pending lists to be applied, because a runner being destroyed must not
    // stay behind as a dangling pointer in any of the three tables.
    eraseFirst(mSubscribers[event], [runner](const Subscription &s) { return s.runner == runner; });
    eraseFirst(mPendingSubscriptions[event], [runner](const Subscription &s) { return s.runner == runner; });
    eraseFirst(mPendingUnsubscriptions[event], [runner](LuaScriptRunner *r) { return r == runner; });
}

void EventManager::applyPendingSubscriptions()
{
    // Spares the frequent calls a walk over every list. The flag may be set with nothing left to
    // do, as when a request was taken back, and then costs one empty pass.
    if (!mPendingChanges) return;
    for (S32 event = 0; event < ScriptEventCount; event++)
        for (LuaScriptRunner *runner : mPendingUnsubscriptions[event])
            eraseFirst(mSubscribers[event], [runner](const Subscription &s) { return s.runner == runner; });
    for (S32 event = 0; event < ScriptEventCount; event++)
    {
        mSubscribers[event].insert(mSubscribers[event].end(), mPendingSubscriptions[event].begin(),
                                   mPendingSubscriptions[event].end());
        mPendingSubscriptions[event].clear();
        mPendingUnsubscriptions[event].clear();
    }
    mPendingChanges = false;
}

bool EventManager::isSubscribed(LuaScriptRunner *runner, S32 event) const
{
    return containsMatch(mSubscribers[event], [runner](const Subscription &s) { return s.runner == runner; });
}

bool EventManager::isPendingSubscribed(LuaScriptRunner *runner, S32 event) const
{
    return containsMatch(mPendingSubscriptions[event],
                         [runner](const Subscription &s) { return s.runner == runner; });
}

bool EventManager::isPendingUnsubscribed(LuaScriptRunner *runner, S32 event) const
{
    return containsMatch(mPendingUnsubscriptions[event], [runner](LuaScriptRunner *r) { return r == runner; });
}

// ---- Pause stepping ----

bool EventManager::shouldSkipEvent(S32 event) const
{
    // While paused, this holds back every event, not just Tick. With the count at 1 events still
    // go out; at 0 or below they stop until setStepCount grants more.
    return mSubscribers[event].empty() || (mPaused && mStepCount < 1);
}

void EventManager::setStepCount(S32 steps)
{
    if (mPaused) mStepCount = steps;
}

// ---- Raising ----

void EventManager::raise(LuaScriptRunner *skip, ScriptEvent event, ArgPusher pusher, const void *args)
{
    if (shouldSkipEvent(event)) return;
    lua_State *L = getLuaState();
    if (!L) return;

    // By index, read afresh: a handler may destroy runners (removeRunner
    // then shortens the list at once), so no iterator is kept across calls.
    for (size_t i = 0; i < mSubscribers[event].size(); i++)
    {
        // A copy, not a reference: the handler may change the list and move or erase this entry,
        // while the error report still needs its runner and context.
        const Subscription subscription = mSubscribers[event][i];
        if (subscription.runner == skip) continue;
        if (!isZoneEvent(event))
        {
            // Each subscriber gets an empty stack and freshly pushed arguments, so nothing an
            // earlier handler left behind can pass for an argument. The count that the pusher
            // returns is not used here.
            lua_settop(L, 0);
            pusher(L, args);
            callHandler(subscription.runner, ScriptEventTable[event].handler, subscription.context);
            continue;
        }
        // Only zone events are guarded, and only against LuaException. For the others an error
        // leaves raise and reaches whoever fired the event.
        try
        {
            lua_settop(L, 0);
            pusher(L, args);
            callHandler(subscription.runner, ScriptEventTable[event].handler, subscription.context);
        }
        catch (const LuaException &error)
        {
            reportZoneEventError(subscription, event, error.what());
            // Ends the whole pass, so subscribers after the failing one do not get this event.
            return;
        }
    }
}

void EventManager::callHandler(LuaScriptRunner *runner, const char *handler, S32 context)
{
    // Written before every call, because subscribers of one event may have different contexts.
    writeScriptContext(getLuaState(), context);
    runner->callScriptFunction(handler, 0);
}

void EventManager::reportZoneEventError(const Subscription &subscription, ScriptEvent event, const char *error)
{
    // Decided by the context given at subscription: a failing robot is logged through its runner
    // and shut down, while any other script is only logged and keeps its subscription.
    if (subscription.context != RobotContext)
        TNL::logTyped(TNL::LogError, "Error firing event %s: %s", ScriptEventTable[event].name,
                      TNL::escapeContinuedLines(error).c_str());
    else
    {
        subscription.runner->logError("Error handling event %s: %s. Shutting bot down.",
                                      ScriptEventTable[event].name, error);
        // The event comes from inside a ship's zone tracking, perhaps that
        // of this very robot: its owner leaves through the delete list.
        subscription.runner->deleteOwnerLater();
    }
    clearLuaStack(getLuaState());
}

void EventManager::fireEvent(ScriptEvent event)
{
    raise(nullptr, event, [](lua_State *, const void *) -> S32 { return 0; }, nullptr);
}

void EventManager::fireEvent(ScriptEvent event, S32 elapsedMs)
{
    // raise tests this too, but the early return also keeps a skipped Tick from using up a step.
    // After setStepCount(2) in a pause, two delivered Ticks take the count from 2 to 1 to 0, and
    // the third is skipped.
    if (shouldSkipEvent(event)) return;
    raise(nullptr, event, [](lua_State *L, const void *args) -> S32 {
        lua_pushinteger(L, *static_cast<const S32 *>(args));
        return 1;
    }, &elapsedMs);
    if (event == TickEvent) mStepCount--;
}

void EventManager::fireEvent(ScriptEvent event, VtObject *ship)
{
    raise(nullptr, event, [](lua_State *L, const void *args) -> S32 {
        // The constness comes only from passing the object through const void *. The ship must not
        // be null here; the overload that also takes a zone sorts that case out beforehand.
        const_cast<VtObject *>(static_cast<const VtObject *>(args))->push(L);
        return 1;
    }, ship);
}

void EventManager::fireEvent(LuaScriptRunner *skip, ScriptEvent event, LuaPlayerInfo *player)
{
    raise(skip, event, [](lua_State *L, const void *args) -> S32 {
        return pushPlayerInfoResult(L, const_cast<LuaPlayerInfo *>(static_cast<const LuaPlayerInfo *>(args)));
    }, player);
}

void EventManager::fireEvent(LuaScriptRunner *skip, ScriptEvent event, const char *message,
                             LuaPlayerInfo *sender, bool global)
{
    const MsgArgs msg = {message, sender, global};
    raise(skip, event, [](lua_State *L, const void *args) -> S32 {
        const MsgArgs &a = *static_cast<const MsgArgs *>(args);
        lua_pushstring(L, a.message);
        pushPlayerInfoResult(L, a.sender);
        lua_pushboolean(L, a.global);
        return 3;
    }, &msg);
}

void EventManager::fireEvent(ScriptEvent event, VtObject *ship, VtObject *zone)
{
    // A null ship selects the shape without arguments, whatever the zone is.
    if (!ship) return fireEvent(event); // NexusOpened, NexusClosed
    if (!zone) return fireEvent(event, ship);
    const ZoneArgs zoneArgs = {ship, zone};
    raise(nullptr, event, [](lua_State *L, const void *args) -> S32 {
        const ZoneArgs &a = *static_cast<const ZoneArgs *>(args);
        a.ship->push(L);
        a.zone->push(L);
        // The handler receives four values: ship, zone, the zone's type number and its
        // user-assigned id.
        lua_pushinteger(L, a.zone->getObjectTypeNumber());
        lua_pushinteger(L, a.zone->getUserAssignedId());
        return 4;
    }, &zoneArgs);
}

void EventManager::fireEvent(ScriptEvent event, S32 change, S32 teamIndex, LuaPlayerInfo *player)
{
    const ScoreArgs score = {change, teamIndex, player};
    raise(nullptr, event, [](lua_State *L, const void *args) -> S32 {
        const ScoreArgs &a = *static_cast<const ScoreArgs *>(args);
        lua_pushinteger(L, a.change);
        // Scripts count teams from 1, so team index 0 is passed as 1.
        lua_pushinteger(L, a.teamIndex + 1);
        pushPlayerInfoResult(L, a.player);
        return 3;
    }, &score);
}

// ---- ScriptEventSink ----

void EventManager::firePlayerEvent(ScriptEvent event, ClientInfo *player)
{
    // Tested before getPlayerInfo, so that the script-side player object is not asked for when
    // nobody would receive it. The player must not be null, unlike in the two methods below.
    if (!shouldSkipEvent(event)) fireEvent(nullptr, event, player->getPlayerInfo());
}

void EventManager::fireMsgEvent(const char *message, ClientInfo *sender, bool global)
{
    // A message may come without a sender; the null is then handed on to pushPlayerInfoResult in
    // the sender's place.
    if (!shouldSkipEvent(MsgReceivedEvent))
        fireEvent(nullptr, MsgReceivedEvent, message, sender ? sender->getPlayerInfo() : nullptr, global);
}

void EventManager::fireScoreEvent(S32 change, S32 teamIndex, ClientInfo *player)
{
    if (!shouldSkipEvent(ScoreChangedEvent))
        fireEvent(ScoreChangedEvent, change, teamIndex, player ? player->getPlayerInfo() : nullptr);
}

} // namespace Vyn
