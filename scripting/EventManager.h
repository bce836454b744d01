// The script events: which runners listen to which of the twelve events,
// and raising them. Subscriptions change only when applyPendingSubscriptions
// runs (every frame in the game type's idle, at a level load, at a robot's
// spawn), so handlers may subscribe and unsubscribe while a pass walks the
// lists. Runners are not owned: a runner removes itself when destroyed.
//
// One process-wide instance, made by get and deleted by shutdown at exit.
// It is also the game's ScriptEventSink. Main thread only.
#pragma once

#include "game/ScriptEvents.h"
#include "tnl/tnlTypes.h"

#include <vector>

struct lua_State;

namespace Vyn
{

using TNL::S32;

class LuaPlayerInfo;
class LuaScriptRunner;
class VtObject;

inline constexpr const char *SubscribeNoHandlerFormat =
    "Error subscribing to %s event: couldn't find handler function.  Unsubscribing.";

struct ScriptEventInfo
{
    const char *name;
    const char *handler;
};
extern const ScriptEventInfo ScriptEventTable[ScriptEventCount];

class EventManager : public ScriptEventSink
{
  public:
    static EventManager *get();
    static void shutdown();
    ~EventManager() override = default;

    // ---- Subscriptions ----

    // Nothing when already (pending-)subscribed; without the handler function
    // in the runner's environment, logged (unless silent) and not subscribed.
    void subscribe(LuaScriptRunner *runner, S32 event, S32 context, bool silent);
    void unsubscribe(LuaScriptRunner *runner, S32 event);
    // At once: the runner's first entry of each table for the event goes.
    void removeRunner(LuaScriptRunner *runner, S32 event);
    void applyPendingSubscriptions() override;
    bool isSubscribed(LuaScriptRunner *runner, S32 event) const;
    bool isPendingSubscribed(LuaScriptRunner *runner, S32 event) const;
    bool isPendingUnsubscribed(LuaScriptRunner *runner, S32 event) const;

    // ---- Pause stepping (a test server's robot stepping) ----

    // No subscribers, or paused with no steps left.
    bool shouldSkipEvent(S32 event) const;
    void setPaused(bool paused) { mPaused = paused; }
    bool togglePause() { return mPaused = !mPaused; }
    bool isPaused() const { return mPaused; }
    // Only while paused; each Tick uses one step.
    void setStepCount(S32 steps);
    S32 getStepCount() const { return mStepCount; }

    // ---- Raising; skip is the runner not to call (null: nobody) ----

    void fireEvent(ScriptEvent event);                // NexusOpened, NexusClosed
    void fireEvent(ScriptEvent event, S32 elapsedMs); // Tick
    void fireEvent(ScriptEvent event, VtObject *ship);
    void fireEvent(LuaScriptRunner *skip, ScriptEvent event, LuaPlayerInfo *player);
    void fireEvent(LuaScriptRunner *skip, ScriptEvent event, const char *message, LuaPlayerInfo *sender,
                   bool global);
    // zone null: the one-ship shape.
    void fireEvent(ScriptEvent event, VtObject *ship, VtObject *zone) override;
    void fireEvent(ScriptEvent event, S32 change, S32 teamIndex, LuaPlayerInfo *player);

    // ---- ScriptEventSink ----

    void fireTickEvent(S32 elapsedMs) override { fireEvent(TickEvent, elapsedMs); }
    void firePlayerEvent(ScriptEvent event, ClientInfo *player) override;
    void fireMsgEvent(const char *message, ClientInfo *sender, bool global) override;
    void fireScoreEvent(S32 change, S32 teamIndex, ClientInfo *player) override;

  private:
    struct Subscription
    {
        LuaScriptRunner *runner;
        S32 context;
    };
    // Pushes the arguments and returns their count.
    using ArgPusher = S32 (*)(lua_State *L, const void *args);

    // Calls every subscriber but skip; a zone event stops at the first push
    // or call that throws, the others let it pass.
    void raise(LuaScriptRunner *skip, ScriptEvent event, ArgPusher pusher, const void *args);
    void callHandler(LuaScriptRunner *runner, const char *handler, S32 context);
    void reportZoneEventError(const Subscription &subscription, ScriptEvent event, const char *error);

    bool mPaused = false;
    S32 mStepCount = -1;
    std::vector<Subscription> mSubscribers[ScriptEventCount];
    std::vector<Subscription> mPendingSubscriptions[ScriptEventCount];
    std::vector<LuaScriptRunner *> mPendingUnsubscriptions[ScriptEventCount];
    bool mPendingChanges = false;
};

} // namespace Vyn
