// A pool of worker threads with two call queues: calls posted for the
// workers run on whichever worker is free, in posting order; calls posted
// for the main thread (by a worker, usually to hand back a result) wait
// until the main thread dispatches them. Posting is safe from any thread;
// dispatchToMain is for the main thread only. The destructor lets the
// workers finish every call already posted for them, then joins them; calls
// still waiting for the main thread are dropped.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace TNL
{

class ThreadQueue : public Object
{
  public:
    using Call = std::function<void()>;

    // Starts threadCount workers (at least one).
    explicit ThreadQueue(U32 threadCount);
    ~ThreadQueue() override;

    ThreadQueue(const ThreadQueue &) = delete;
    ThreadQueue &operator=(const ThreadQueue &) = delete;

    void postToThread(Call call);
    void postToMain(Call call);
    // Runs, on the calling thread, the calls posted for the main thread so
    // far, in posting order; their count.
    U32 dispatchToMain();

    U32 getThreadCount() const { return U32(mWorkers.size()); }

  private:
    void work();

    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<Call> mThreadCalls;
    std::deque<Call> mMainCalls;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};

} // namespace TNL
