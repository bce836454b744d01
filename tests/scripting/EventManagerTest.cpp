// Script events through the event manager: deferred subscriptions, pause
// stepping, destroyed runners and the runner left out of its own message.

#include "ScriptTestFolder.h"
#include "scripting/EventManager.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

// Counts its handlers' calls in the global "calls".
const char *const Listener = R"(
calls = 0
function onTick(ms) calls = calls + 1; lastMs = ms end
function onMsgReceived(text, sender, global) calls = calls + 1; lastText = text end
function main() end
)";

// The event manager is shared by the whole process, so it is shut down after each test, before the
// script folder goes. Runners are locals of the test body and are already destroyed by then.
class EventManagerTest : public ScriptTestFolder
{
  protected:
    void TearDown() override
    {
        EventManager::shutdown();
        ScriptTestFolder::TearDown();
    }

    // The script's main is empty, so the runner starts without subscriptions and the test decides
    // when to add them. EXPECT is used because ASSERT cannot return from a function with a value.
    std::unique_ptr<TestRunner> listener()
    {
        auto runner = std::make_unique<TestRunner>();
        runner->setScriptContext(LevelgenContext);
        EXPECT_TRUE(runText(*runner, Listener));
        return runner;
    }

    EventManager &events() { return *EventManager::get(); }
};

struct SubscriptionCase
{
    const char *name;
    std::vector<int> steps; // 1 subscribe, 0 unsubscribe, then applied
    bool subscribed;
};

// Requests only queue up until they are applied. With {1, 2, 0, 1} the runner is subscribed at the
// 2, the 0 queues its removal, and the last 1 cancels that, so one tick gives one call.
// Subscribing twice must also give one call, not two.
TEST_F(EventManagerTest, DeferredSubscriptionsSettleAtTheNextApplication)
{
    const SubscriptionCase cases[] = {
        {"subscribe twice", {1, 1}, true},
        {"subscribe then unsubscribe", {1, 0}, false},
        {"unsubscribe then subscribe again", {1, 0, 1}, true},
        // 2: applied in between; the second subscribe takes the pending
        // unsubscription back.
        {"subscribed, unsubscribe then subscribe again", {1, 2, 0, 1}, true},
        {"subscribed, then unsubscribe", {1, 2, 0}, false},
    };
    for (const SubscriptionCase &c : cases)
    {
        // A new runner for each case starts with calls at 0, and the one before is destroyed at
        // the end of its turn.
        std::unique_ptr<TestRunner> runner = listener();
        for (int step : c.steps)
        {
            if (step == 1) events().subscribe(runner.get(), TickEvent, LevelgenContext, false);
            if (step == 0) events().unsubscribe(runner.get(), TickEvent);
            if (step == 2) events().applyPendingSubscriptions();
        }
        events().applyPendingSubscriptions();
        EXPECT_EQ(events().isSubscribed(runner.get(), TickEvent), c.subscribed) << c.name;
        events().fireEvent(TickEvent, 33);
        EXPECT_EQ(globalOf(*runner, "calls"), c.subscribed ? "1" : "0") << c.name;
    }
}

// The listener script defines no handler for this event, so the subscription is dropped. The log
// capture exists before the request is made, and comparing the whole list proves that the error is
// logged just once.
TEST_F(EventManagerTest, AMissingHandlerLeavesNoSubscription)
{
    std::unique_ptr<TestRunner> runner = listener();
    LogCapture errors(TNL::LogError);
    events().subscribe(runner.get(), ShipKilledEvent, LevelgenContext, false);
    events().applyPendingSubscriptions();
    EXPECT_FALSE(events().isSubscribed(runner.get(), ShipKilledEvent));
    EXPECT_EQ(errors.lines, std::vector<std::string>{"Error subscribing to ShipKilled event: couldn't find handler "
                                                     "function.  Unsubscribing."});
}

// While paused, a step count of 2 lets two of the three ticks through, so calls is 2. The third
// tick is dropped, not kept for later: after the pause ends, one more tick gives 3.
TEST_F(EventManagerTest, PausedTicksPassOnlyForTheStepCount)
{
    std::unique_ptr<TestRunner> runner = listener();
    events().subscribe(runner.get(), TickEvent, LevelgenContext, false);
    events().applyPendingSubscriptions();

    events().setStepCount(5); // ignored while running
    events().setPaused(true);
    events().setStepCount(2);
    for (int i = 0; i < 3; i++)
        events().fireEvent(TickEvent, 10);
    EXPECT_EQ(globalOf(*runner, "calls"), "2");
    EXPECT_EQ(globalOf(*runner, "lastMs"), "10");

    events().setPaused(false);
    events().fireEvent(TickEvent, 10);
    EXPECT_EQ(globalOf(*runner, "calls"), "3");
}

TEST_F(EventManagerTest, ADestroyedRunnerIsNeverCalled)
{
    std::unique_ptr<TestRunner> kept = listener();
    std::unique_ptr<TestRunner> gone = listener();
    // The added main replaces the empty one defined earlier in the same text, so these runners
    // subscribe themselves from the script. Running the text again also sets calls back to 0.
    ASSERT_TRUE(runText(*gone, std::string(Listener) + "function main() vt:subscribe(Event.Tick) end", "gone.lua"));
    ASSERT_TRUE(runText(*kept, std::string(Listener) + "function main() vt:subscribe(Event.Tick) end", "kept.lua"));
    events().applyPendingSubscriptions();
    // Its unsubscription is still pending when it dies.
    ASSERT_TRUE(runText(*gone, std::string(Listener) + "function main() vt:unsubscribe(Event.Tick) end", "un.lua"));
    // Destroyed with its removal still queued. The first tick comes before the queue is applied
    // and the second after it, so neither the subscription list nor the queue may still lead to
    // the dead runner. The other runner hears both ticks.
    gone.reset();
    events().fireEvent(TickEvent, 33);
    events().applyPendingSubscriptions();
    events().fireEvent(TickEvent, 33);
    EXPECT_EQ(globalOf(*kept, "calls"), "2");
}

// Both runners are subscribed in the same way, so the sender's 0 comes from its being passed as
// the sender and not from a missing subscription.
TEST_F(EventManagerTest, TheSenderDoesNotHearItsOwnMessage)
{
    std::unique_ptr<TestRunner> sender = listener();
    std::unique_ptr<TestRunner> other = listener();
    events().subscribe(sender.get(), MsgReceivedEvent, LevelgenContext, false);
    events().subscribe(other.get(), MsgReceivedEvent, LevelgenContext, false);
    events().applyPendingSubscriptions();
    events().fireEvent(sender.get(), MsgReceivedEvent, "hi all", nullptr, true);
    EXPECT_EQ(globalOf(*sender, "calls"), "0");
    EXPECT_EQ(globalOf(*other, "calls"), "1");
    EXPECT_EQ(globalOf(*other, "lastText"), "hi all");
}

} // namespace
