/*
 * Implements the counting and the watcher list behind RefPtr and SafePtr. When decRef reaches zero
 * the object is deleted, and its SafePtrData destructor nulls the weak pointers still linked to
 * it. The list nodes are the SafePtrs themselves, so watch and detach allocate nothing.
 */
#include "tnl/tnlObject.h"

namespace TNL
{

RefPtrData::~RefPtrData()
{
    TNLAssert(mRefCount == 0, "Error! Object deleted with non-zero reference count!");
}

void RefPtrData::deleteSelf()
{
    delete this;
}

void RefPtrData::decRef()
{
    mRefCount--;
    if (mRefCount == 0)
        deleteSelf();
}

SafePtrData::~SafePtrData()
{
    SafePtrBase *watcher = mFirstWatcher;
    while (watcher)
    {
        SafePtrBase *next = watcher->mNextWatcher;
        watcher->mTarget = nullptr;
        watcher->mPrevWatcher = nullptr;
        watcher->mNextWatcher = nullptr;
        watcher = next;
    }
    mFirstWatcher = nullptr;
}

void Object::deleteSelf()
{
    delete this;
}

void SafePtrBase::detach()
{
    if (!mTarget)
        return;
    // Without a previous node this one is the head, so the target's head pointer moves instead.
    if (mPrevWatcher)
        mPrevWatcher->mNextWatcher = mNextWatcher;
    else
        mTarget->mFirstWatcher = mNextWatcher;
    if (mNextWatcher)
        mNextWatcher->mPrevWatcher = mPrevWatcher;
    mTarget = nullptr;
    mPrevWatcher = nullptr;
    mNextWatcher = nullptr;
}

void SafePtrBase::watch(SafePtrData *target)
{
    // Also nulls both links, so the new head needs no previous link set.
    detach();
    mTarget = target;
    if (!target)
        return;
    mNextWatcher = target->mFirstWatcher;
    if (mNextWatcher)
        mNextWatcher->mPrevWatcher = this;
    target->mFirstWatcher = this;
}

} // namespace TNL
