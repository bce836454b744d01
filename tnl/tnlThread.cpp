#include "tnl/tnlThread.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlLog.h"

namespace TNL
{

Thread::Thread() = default;

Thread::~Thread()
{
    if (!mThread.joinable()) return;
    // A finished body only has its return left to run: joining costs
    // nothing. A running one is not waited for, nor can a body join itself.
    if (mState->finished.load(std::memory_order_acquire) && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
    else
        mThread.detach();
}

void Thread::start()
{
    TNLAssert(!mState, "A thread can be started only once");
    mState = std::make_shared<RunState>();
    std::shared_ptr<RunState> state = mState;
    mThread = std::thread(
        [this, state]
        {
            // A body may delete its object: it must not start before the
            // handle is stored, or that store would hit freed memory.
            state->launched.wait(false, std::memory_order_acquire);
            markWorkerThread();
            state->exitCode = run();
            state->finished.store(true, std::memory_order_release);
        });
    // Through the local copy: once launched, this object may be gone.
    state->launched.store(true, std::memory_order_release);
    state->launched.notify_one();
}

void Thread::join()
{
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

bool Thread::getExitCode(U32 &exitCode) const
{
    if (!mState || !mState->finished.load(std::memory_order_acquire)) return false;
    exitCode = mState->exitCode;
    return true;
}

} // namespace TNL
