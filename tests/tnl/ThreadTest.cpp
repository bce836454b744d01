/*
 * Runs worker threads, their logging and the call queue on real threads. Workers report through
 * atomics that the test thread polls with waitFor, so a worker that never reports fails its test
 * after a bounded wait. The Thread subclasses each stage one lifetime or hand-over question:
 * results read after a flag, an object deleted while its body runs, an object deleted by its own
 * body, and lines logged off the main thread. The queue tests post calls to workers and collect
 * the answers by dispatching on the test thread.
 */
#include "tnl/tnlThread.h"
#include "tnl/tnlThreadQueue.h"

#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace TNL;

namespace
{
// Counts polls, not clock time: each poll adds a sleep, so the real limit stretches when sleeps
// overrun or the condition is slow.
constexpr U32 WaitLimitMs = 20000;

// The worker shape the game uses: inputs copied in, results in its own
// fields, a completion flag set last.
class SquareThread : public Thread
{
  public:
    explicit SquareThread(U32 input) : mInput(input) {}

    U32 run() override
    {
        mResult = mInput * mInput;
        mBodyThread = std::this_thread::get_id();
        mDone.store(true, std::memory_order_release);
        return mInput + 1;
    }

    // The acquire load pairs with the release store in run: a thread that gets true here also sees
    // the plain fields mResult and mBodyThread written before it.
    bool isDone() const { return mDone.load(std::memory_order_acquire); }

    U32 mInput;
    U32 mResult = 0;
    std::thread::id mBodyThread;
    std::atomic<bool> mDone{false};
};

// Tests before sleeping, so a condition that already holds costs no delay, and once more after the
// last sleep. The condition may run many times, always on the caller's thread, and may do work of
// its own, as the queue test's dispatching does.
template <class Condition> bool waitFor(Condition condition)
{
    for (U32 waited = 0; waited < WaitLimitMs; waited++)
    {
        if (condition()) return true;
        platformSleep(1);
    }
    return condition();
}

// Blocks until released through state outside the object, so it can
// outlive the object without touching it.
struct Gate
{
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
    std::atomic<bool> finished{false};
};

class GatedThread : public Thread
{
  public:
    explicit GatedThread(Gate *gate) : mGate(gate) {}
    U32 run() override
    {
        // Copied to the stack because the test deletes this object once started is set; reading
        // mGate after that would touch freed memory.
        Gate *gate = mGate;
        gate->started.store(true);
        while (!gate->open.load())
            std::this_thread::yield();
        gate->finished.store(true);
        return 0;
    }

  private:
    Gate *mGate;
};
} // namespace

TEST(Thread, BodyRunsOnItsOwnThreadAndReportsThroughItsFlag)
{
    auto *worker = new SquareThread(12);
    U32 exitCode = 0;
    EXPECT_FALSE(worker->getExitCode(exitCode));
    worker->start();
    ASSERT_TRUE(waitFor([&] { return worker->isDone(); }));
    EXPECT_EQ(worker->mResult, 144u);
    EXPECT_NE(worker->mBodyThread, std::this_thread::get_id());
    // The flag is set inside run, before it returns, so seeing it does not mean the exit code is
    // there yet. That needs its own wait.
    ASSERT_TRUE(waitFor([&] { return worker->getExitCode(exitCode); }));
    EXPECT_EQ(exitCode, 13u);
    delete worker;
}

TEST(Thread, DeletingRightAfterTheFlagIsSafe)
{
    // The owner's usual order: see the flag, read, delete at once.
    for (U32 i = 0; i < 50; i++)
    {
        auto *worker = new SquareThread(i);
        worker->start();
        ASSERT_TRUE(waitFor([&] { return worker->isDone(); }));
        EXPECT_EQ(worker->mResult, i * i);
        delete worker;
    }
}

TEST(Thread, UnstartedThreadDeletesCleanly)
{
    SquareThread worker(3);
    U32 exitCode = 0;
    EXPECT_FALSE(worker.getExitCode(exitCode));
}

TEST(Thread, DestructorDoesNotWaitForTheBody)
{
    Gate gate;
    auto *worker = new GatedThread(&gate);
    worker->start();
    // Past its last access to the object, but not finished.
    ASSERT_TRUE(waitFor([&] { return gate.started.load(); }));
    delete worker;
    // The gate is still closed, so the body cannot have finished. A destructor that joined the
    // thread would hang on the delete above rather than fail here.
    EXPECT_FALSE(gate.finished.load());
    gate.open.store(true);
    // This wait also keeps the gate, a local of this frame, alive until the body has made its last
    // store to it.
    EXPECT_TRUE(waitFor([&] { return gate.finished.load(); }));
}

TEST(ThreadDeathTest, SecondStartIsAnError)
{
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // which matters in a process that has already run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both starts happen in the child process. The empty pattern matches any output, so exit code
    // 1 is the whole check.
    EXPECT_EXIT(
        {
            SquareThread worker(2);
            worker.start();
            worker.start();
        },
        ::testing::ExitedWithCode(1), "");
}

namespace
{
// Deletes itself at once: its body may end before start() has returned.
class SelfDeletingThread : public Thread
{
  public:
    explicit SelfDeletingThread(std::atomic<U32> *finished) : mFinished(finished) {}
    U32 run() override
    {
        // Fetched before the delete, since the member is gone afterwards; the counter itself
        // belongs to the test.
        std::atomic<U32> *finished = mFinished;
        delete this;
        finished->fetch_add(1);
        return 0;
    }

  private:
    std::atomic<U32> *mFinished;
};

// Logs from its body, then says so.
class LoggingThread : public Thread
{
  public:
    explicit LoggingThread(std::atomic<bool> *done) : mDone(done) {}
    U32 run() override
    {
        logTyped(LogError, "from the worker %d", 1);
        logTyped(LogError, "from the worker %d", 2);
        // Set after both log calls, so a test that sees it knows both lines have been handed over.
        mDone->store(true);
        return 0;
    }

  private:
    std::atomic<bool> *mDone;
};
} // namespace

TEST(Thread, BodyMayDeleteItsObjectAtOnce)
{
    // Fire and forget: nothing leaks, nothing is touched after the delete.
    constexpr U32 Workers = 100;
    std::atomic<U32> finished{0};
    for (U32 i = 0; i < Workers; i++)
        (new SelfDeletingThread(&finished))->start();
    // Waiting for all 100 also keeps the counter, a local, alive until the last worker has added
    // to it.
    EXPECT_TRUE(waitFor([&] { return finished.load() == Workers; }));
}

TEST(Thread, BodyLinesReachTheSinksThroughTheMainThread)
{
    LogCapture capture(LogError);
    std::atomic<bool> done{false};
    auto *worker = new LoggingThread(&done);
    worker->start();
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    EXPECT_TRUE(capture.lines.empty()); // queued, not written from the worker

    // Logging on the main thread first delivers what workers queued, so their two lines come
    // before "main". The explicit delivery below then finds nothing left and the count stays 3.
    logTyped(LogError, "main");
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"from the worker 1", "from the worker 2", "main"}));
    deliverWorkerLogLines();
    EXPECT_EQ(capture.lines.size(), 3u);
    ASSERT_TRUE(waitFor([&] { U32 code; return worker->getExitCode(code); }));
    delete worker;
}

TEST(ThreadQueue, WorkersRunTheCallsAndTheirAnswersWaitForTheMainThread)
{
    RefPtr<ThreadQueue> queue = new ThreadQueue(3);
    EXPECT_EQ(queue->getThreadCount(), 3u);
    const std::thread::id mainThread = std::this_thread::get_id();
    constexpr U32 Calls = 50;
    std::atomic<U32> offMain{0};
    std::vector<U32> answers; // touched by the main thread only
    // i is captured by value because the loop moves on while workers run; the rest is captured by
    // reference and outlives the calls, as the wait below sees all of them through.
    for (U32 i = 0; i < Calls; i++)
        queue->postToThread(
            [&, i]
            {
                if (std::this_thread::get_id() != mainThread) offMain++;
                queue->postToMain([&answers, i] { answers.push_back(i * i); });
            });

    U32 dispatched = 0;
    EXPECT_TRUE(waitFor(
        [&]
        {
            // One dispatch may find only some of the answers, so the counts are summed over the
            // polls until they reach 50.
            dispatched += queue->dispatchToMain();
            return dispatched == Calls;
        }));
    EXPECT_EQ(offMain.load(), Calls);
    ASSERT_EQ(answers.size(), Calls);
    // Three workers finish in no fixed order. Squares grow with i, so after sorting, position i
    // must hold i * i.
    std::vector<U32> sorted = answers;
    std::sort(sorted.begin(), sorted.end());
    for (U32 i = 0; i < Calls; i++)
        EXPECT_EQ(sorted[i], i * i);
    EXPECT_EQ(queue->dispatchToMain(), 0u);
}

TEST(ThreadQueue, MainCallsRunInPostingOrderAndTheEndFinishesThePostedWork)
{
    // Declared outside the block because the queue's end still runs calls that write here.
    std::atomic<U32> ran{0};
    std::vector<int> order;
    {
        RefPtr<ThreadQueue> queue = new ThreadQueue(0); // still one worker
        EXPECT_EQ(queue->getThreadCount(), 1u);
        for (int i = 0; i < 3; i++)
            queue->postToMain([&order, i] { order.push_back(i); });
        EXPECT_EQ(queue->dispatchToMain(), 3u);
        // Nothing waits for these calls. Leaving the block drops the last reference to the queue,
        // and the count of 20 shows that its end ran them all.
        for (int i = 0; i < 20; i++)
            queue->postToThread([&ran] { ran++; });
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ran.load(), 20u);
}
