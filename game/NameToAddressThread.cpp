/*
 * Runs the lookup on the worker thread, storing the address before mDone publishes it.
 */
#include "game/NameToAddressThread.h"

namespace Vyn
{

TNL::U32 NameToAddressThread::run()
{
    mAddress.set(mAddressText);
    mDone.store(true, std::memory_order_release);
    return 0;
}

} // namespace Vyn
