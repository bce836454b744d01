#include "tnl/tnlGhostConnection.h"

#include "tnl/tnlNetBase.h"

#include <cstdint>
#include <utility>

namespace TNL
{

GhostConnection::GhostConnection() = default;

GhostConnection::~GhostConnection()
{
    clearGhostRecords();
    deleteLocalGhosts();
}

void GhostConnection::setSendsGhosts(bool on)
{
    if (!on)
    {
        clearGhostRecords();
        return;
    }
    if (mSendsGhosts) return;
    mSendsGhosts = true;
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
    if (!mGhostLookupTable) mGhostLookupTable = std::make_unique<GhostRecord *[]>(GhostLookupTableSize);
}

void GhostConnection::setReceivesGhosts(bool on)
{
    if (on)
    {
        mReceivesGhosts = true;
        return;
    }
    deleteLocalGhosts();
    mReceivesGhosts = false;
}

// ---- record zones ----------------------------------------------------------

void GhostConnection::swapRecords(U32 a, U32 b)
{
    std::swap(mGhostArray[S32(a)], mGhostArray[S32(b)]);
    mGhostArray[S32(a)]->arrayIndex = a;
    mGhostArray[S32(b)]->arrayIndex = b;
}

void GhostConnection::moveIntoUpdateZone(GhostRecord *record)
{
    swapRecords(record->arrayIndex, U32(mGhostZeroUpdateIndex));
    mGhostZeroUpdateIndex++;
}

void GhostConnection::moveOutOfUpdateZone(GhostRecord *record)
{
    mGhostZeroUpdateIndex--;
    swapRecords(record->arrayIndex, U32(mGhostZeroUpdateIndex));
}

GhostRecord *GhostConnection::takeFreeRecord()
{
    if (mGhostFreeIndex == mGhostArray.size())
    {
        GhostRecord *record = new GhostRecord;
        record->index = U32(mGhostRefs.size());
        record->arrayIndex = U32(mGhostArray.size());
        mGhostRefs.push_back(record);
        mGhostArray.push_back(record);
    }
    GhostRecord *record = mGhostArray[mGhostFreeIndex];
    mGhostFreeIndex++;
    return record;
}

void GhostConnection::freeGhostRecord(GhostRecord *record)
{
    if (S32(record->arrayIndex) < mGhostZeroUpdateIndex)
    {
        record->updateMask = 0;
        moveOutOfUpdateZone(record);
    }
    mGhostFreeIndex--;
    swapRecords(record->arrayIndex, U32(mGhostFreeIndex));
}

// ---- records and objects ---------------------------------------------------

GhostRecord *&GhostConnection::lookupBucket(NetObject *object)
{
    return mGhostLookupTable[std::uintptr_t(object) % GhostLookupTableSize];
}

GhostRecord *GhostConnection::findRecord(NetObject *object)
{
    if (!mGhostLookupTable) return nullptr;
    for (GhostRecord *record = lookupBucket(object); record; record = record->nextLookupInfo)
        if (record->object == object) return record;
    return nullptr;
}

void GhostConnection::markInScope(NetObject *object)
{
    if (!mSendsGhosts || !mScoping || !object->isGhostable()) return;
    if (object->isLocalConnectionsOnly() && !isLocalConnection()) return;
    NetClassRep *rep = object->getNetClassRep();
    if (!rep || U32(rep->getClassId(getNetClassGroup())) >= mGhostClassCount) return;

    if (GhostRecord *existing = findRecord(object))
    {
        existing->flags |= GhostRecord::InScope;
        return;
    }
    if (U32(mGhostFreeIndex) >= MaxGhostCount) return;

    GhostRecord *record = takeFreeRecord();
    record->updateMask = AllUpdateBits;
    moveIntoUpdateZone(record);
    record->flags = GhostRecord::InScope | GhostRecord::AwaitingCreate;
    record->object = object;
    record->connection = this;
    record->updateSkipCount = 0;

    record->prevObjectRef = nullptr;
    record->nextObjectRef = object->mFirstObjectRef;
    if (object->mFirstObjectRef) object->mFirstObjectRef->prevObjectRef = record;
    object->mFirstObjectRef = record;

    GhostRecord *&bucket = lookupBucket(object);
    record->nextLookupInfo = bucket;
    bucket = record;
}

void GhostConnection::unlinkRecord(GhostRecord *record)
{
    NetObject *object = record->object;
    if (record->prevObjectRef)
        record->prevObjectRef->nextObjectRef = record->nextObjectRef;
    else
        object->mFirstObjectRef = record->nextObjectRef;
    if (record->nextObjectRef) record->nextObjectRef->prevObjectRef = record->prevObjectRef;
    record->prevObjectRef = nullptr;
    record->nextObjectRef = nullptr;

    for (GhostRecord **link = &lookupBucket(object); *link; link = &(*link)->nextLookupInfo)
        if (*link == record)
        {
            *link = record->nextLookupInfo;
            break;
        }
    record->nextLookupInfo = nullptr;
    record->object = nullptr;
}

void GhostConnection::detachGhost(GhostRecord *record)
{
    record->flags |= GhostRecord::AwaitingDelete;
    if (record->updateMask == 0)
    {
        record->updateMask = AllUpdateBits;
        moveIntoUpdateZone(record);
    }
    if (record->object) unlinkRecord(record);
}

void GhostConnection::clearGhostRecords()
{
    while (mGhostFreeIndex > 0)
    {
        GhostRecord *record = mGhostArray[0];
        detachGhost(record);
        freeGhostRecord(record);
    }
    for (GhostRecord *record : mGhostRefs)
        delete record;
    mGhostRefs.clear();
    mGhostArray.clear();
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
}

// ---- lookups ---------------------------------------------------------------

S32 GhostConnection::getGhostIndex(NetObject *object)
{
    if (!object) return -1;
    if (!mSendsGhosts) return object->mNetIndex;
    GhostRecord *record = findRecord(object);
    if (!record || (record->flags & GhostRecord::NotAvailable)) return -1;
    return S32(record->index);
}

NetObject *GhostConnection::ghostAt(S32 index)
{
    if (index < 0 || index >= mLocalGhosts.size()) return nullptr;
    return mLocalGhosts[index];
}

NetObject *GhostConnection::objectAtGhostIndex(S32 index)
{
    if (index < 0 || index >= mGhostRefs.size()) return nullptr;
    return mGhostRefs[index]->object;
}

// ---- local ghosts ----------------------------------------------------------

void GhostConnection::installLocalGhost(S32 index, NetObject *ghost)
{
    TNLAssert(index >= 0 && U32(index) < MaxGhostCount, "Ghost index out of range.");
    if (index >= mLocalGhosts.size()) mLocalGhosts.resize(index + 1);
    ghost->mNetFlags = NetObject::IsGhost;
    ghost->mNetIndex = index;
    ghost->mOwningConnection = this;
    mLocalGhosts[index] = ghost;
}

void GhostConnection::deleteLocalGhosts()
{
    for (RefPtr<NetObject> &slot : mLocalGhosts)
    {
        if (slot.isNull()) continue;
        // Kept alive through the call even when the slot holds the last reference.
        RefPtr<NetObject> ghost = slot;
        ghost->onGhostRemoved();
        ghost->mOwningConnection = nullptr;
        slot = nullptr;
    }
}

} // namespace TNL
