// Base of the worker threads: one virtual body run once on its own
// operating-system thread. A worker is created with new, filled with its
// job's inputs, started, and kept by its owner as a plain pointer. Its body
// touches only its own fields, sockets, files or database handle, and sets a
// completion flag of its own class as its last access to the object; the
// owner polls that flag from the main loop, reads the results, then deletes
// the object. Deleting it while the body can still touch it is an error.
// A fire-and-forget worker instead deletes itself as the last act of its
// run(); nobody else may then keep or delete it. Bodies log through the
// worker queue of the log (markWorkerThread).
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <atomic>
#include <memory>
#include <thread>

namespace TNL
{

class Thread : public Object
{
  public:
    // No thread runs yet.
    Thread();

    // Does not wait for a body still running; it is left to finish alone.
    ~Thread() override;

    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Starts the operating-system thread, which calls run() and keeps its
    // result as the thread's exit code. Once per object (a second start is
    // a fatal assertion).
    void start();

    // The thread body.
    virtual U32 run() = 0;

    // Waits until the operating-system thread has ended; nothing for a
    // thread never started or already joined, or when called from its body.
    void join();
    // True, with the exit code, once run() has returned.
    bool getExitCode(U32 &exitCode) const;

  private:
    // What the operating-system thread writes after run() returns. It is
    // shared so that finishing never touches the object, which the owner
    // may already have deleted.
    struct RunState
    {
        std::atomic<bool> launched{false}; // start() has stored the handle
        std::atomic<bool> finished{false};
        U32 exitCode = 0;
    };

    std::shared_ptr<RunState> mState;
    std::thread mThread;
};

} // namespace TNL
