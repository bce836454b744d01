/*
 * Runs posted calls on worker threads and passes calls back through a second queue that the main
 * thread drains. One mutex guards both queues and the stop flag, and is released while a call
 * runs. Workers sleep on mWake; the main queue signals nobody and has to be polled.
 */
#include "tnl/tnlThreadQueue.h"

#include "tnl/tnlLog.h"

#include <algorithm>
#include <utility>

namespace TNL
{

ThreadQueue::ThreadQueue(U32 threadCount)
{
    for (U32 i = 0; i < std::max<U32>(threadCount, 1); i++)
        mWorkers.emplace_back([this] { work(); });
}

ThreadQueue::~ThreadQueue()
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Set under the lock, so a worker between its test and its sleep cannot miss the wake-up.
        mStopping = true;
    }
    mWake.notify_all();
    for (std::thread &worker : mWorkers)
        worker.join();
}

void ThreadQueue::postToThread(Call call)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mThreadCalls.push_back(std::move(call));
    }
    mWake.notify_one();
}

void ThreadQueue::postToMain(Call call)
{
    std::lock_guard<std::mutex> guard(mLock);
    mMainCalls.push_back(std::move(call));
}

U32 ThreadQueue::dispatchToMain()
{
    std::deque<Call> due;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Calls posted during this dispatch wait for the next one.
        due.swap(mMainCalls);
    }
    // Outside the lock: a call may post again.
    for (Call &call : due)
        call();
    return U32(due.size());
}

void ThreadQueue::work()
{
    markWorkerThread();
    for (;;)
    {
        Call call;
        {
            std::unique_lock<std::mutex> guard(mLock);
            mWake.wait(guard, [this] { return mStopping || !mThreadCalls.empty(); });
            if (mThreadCalls.empty()) return; // stopping, and nothing left
            call = std::move(mThreadCalls.front());
            mThreadCalls.pop_front();
        }
        call();
    }
}

} // namespace TNL
