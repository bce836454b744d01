/*
 * Keeps the sending side's table of ghost records, along with the handshake, scoping and ghosting
 * periods around it. An object without a record passes from markInScope to addToScope, which takes
 * a free record, links it to the object and queues it with every update bit set. The record then
 * moves between the zones of mGhostArray until detachGhost queues its deletion and freeGhostRecord
 * returns it for reuse. prepareWritePacket renews the scope bits and has to run before the packet
 * is written. On the receiving side, installed ghosts fill slots by index until deleteLocalGhosts
 * empties them.
 */
#include "tnl/tnlGhostConnection.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlMath.h"
#include "tnl/tnlNetBase.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace TNL
{

GhostConnection::GhostConnection() = default;

GhostConnection::~GhostConnection()
{
    // Settled here, while this class's packetDropped still runs.
    dropAllPending();
    // Must follow the settling above, because the update notes of unsettled packets point at these
    // records.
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
    // Turning the role on twice must not reach the resets below: with the limits at 0, records in
    // use would count as free.
    if (mSendsGhosts) return;
    mSendsGhosts = true;
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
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

// ---- ghosting periods ------------------------------------------------------

void GhostConnection::activateGhosting()
{
    if (!mSendsGhosts) return;
    mGhostingSequence++;
    logTyped(LogGhostConnection, "Ghosting activated - %d", S32(mGhostingSequence));
    // Scoping starts at once, so records can gather while the peer's answer is on its way;
    // mGhosting waits for rpcReadyForNormalGhosts.
    mScoping = true;
    rpcStartGhosting(mGhostingSequence);
}

void GhostConnection::resetGhosting()
{
    if (!mSendsGhosts) return;
    mGhosting = false;
    mScoping = false;
    rpcEndGhosting();
    // Makes a late answer to the old start mismatch. If the start carried 1, the reset moves to 2,
    // an answer of 1 is ignored, and the next activation sends 3.
    mGhostingSequence++;
    // No deletion is sent for each record, since rpcEndGhosting makes the peer remove all its
    // ghosts at once.
    clearGhostRecords();
}

void GhostConnection::onStartGhosting() {}

void GhostConnection::onEndGhosting() {}

// DirAny lets either end send this call, so the body itself checks the role and treats a call to a
// connection that receives no ghosts as a protocol error.
TNL_IMPLEMENT_RPC(GhostConnection, rpcStartGhosting, (U32 sequence), (sequence), NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    logTyped(LogGhostConnection, "Got GhostingStarting %d", S32(sequence));
    if (!mReceivesGhosts)
    {
        setErrorText("Invalid packet.");
        return;
    }
    onStartGhosting();
    rpcReadyForNormalGhosts(sequence);
}

TNL_IMPLEMENT_RPC(GhostConnection, rpcReadyForNormalGhosts, (U32 sequence), (sequence), NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    logTyped(LogGhostConnection, "Got ready for normal ghosts %d %d", S32(sequence), S32(mGhostingSequence));
    if (!mSendsGhosts)
    {
        setErrorText("Invalid packet.");
        return;
    }
    // An answer to an earlier start belongs to a period that is over.
    if (sequence == mGhostingSequence) mGhosting = true;
}

TNL_IMPLEMENT_RPC(GhostConnection, rpcEndGhosting, (), (), NetClassGroupGameMask, OrderedGuaranteed, DirAny,
                  0)
{
    if (!mReceivesGhosts)
    {
        setErrorText("Invalid packet.");
        return;
    }
    deleteLocalGhosts();
    onEndGhosting();
}

// ---- handshake -------------------------------------------------------------

U32 GhostConnection::ownGhostClassCount() const
{
    return NetClassRep::getNetClassCount(getNetClassGroup(), NetClassTypeObject);
}

void GhostConnection::setGhostClassCount(U32 count)
{
    // Count and bit size are set together because class ids travel in that many bits; both ends
    // must settle on the same count to read them alike.
    mGhostClassCount = count;
    mGhostClassBitSize = U8(ceilLog2(count));
}

void GhostConnection::writeConnectRequest(BitStream *stream)
{
    EventConnection::writeConnectRequest(stream);
    stream->writeInt(ownGhostClassCount(), GhostClassCountBitCount);
}

bool GhostConnection::readConnectRequest(BitStream *stream, ReasonCode &reason)
{
    if (!EventConnection::readConnectRequest(stream, reason)) return false;
    U32 peerCount = stream->readInt(GhostClassCountBitCount);
    // The lower count wins: with 40 classes at the peer and 35 here, both sides use 35, which
    // writeConnectAccept sends back.
    setGhostClassCount(std::min(peerCount, ownGhostClassCount()));
    return true;
}

void GhostConnection::writeConnectAccept(BitStream *stream)
{
    EventConnection::writeConnectAccept(stream);
    stream->writeInt(mGhostClassCount, GhostClassCountBitCount);
}

bool GhostConnection::readConnectAccept(BitStream *stream, ReasonCode &reason)
{
    if (!EventConnection::readConnectAccept(stream, reason)) return false;
    U32 count = stream->readInt(GhostClassCountBitCount);
    if (count > ownGhostClassCount())
    {
        logTyped(LogConnection, "Connection failed due to a disagreement on the number of RPCs supported.");
        return false;
    }
    setGhostClassCount(count);
    return true;
}

// ---- record zones ----------------------------------------------------------

void GhostConnection::swapRecords(U32 a, U32 b)
{
    std::swap(mGhostArray[S32(a)], mGhostArray[S32(b)]);
    // arrayIndex must always equal the record's position, as the zone tests read it. The ghost
    // index stays untouched, so a swap never changes the name the peer knows.
    mGhostArray[S32(a)]->arrayIndex = a;
    mGhostArray[S32(b)]->arrayIndex = b;
}

void GhostConnection::moveIntoUpdateZone(GhostRecord *record)
{
    // Expects an idle record. It trades places with the first idle one, then the limit passes over
    // it: with the limit at 2, a record at 5 goes to 2 and the limit becomes 3.
    swapRecords(record->arrayIndex, U32(mGhostZeroUpdateIndex));
    mGhostZeroUpdateIndex++;
}

void GhostConnection::moveOutOfUpdateZone(GhostRecord *record)
{
    // The limit drops first, so that it names the last record of the zone. With the limit at 3, a
    // record at 0 swaps with the one at 2 and is then idle.
    mGhostZeroUpdateIndex--;
    swapRecords(record->arrayIndex, U32(mGhostZeroUpdateIndex));
}

GhostRecord *GhostConnection::takeFreeRecord()
{
    // The table grows only when no freed record is left. Both arrays grow together, so the new
    // ghost index equals the old record count.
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
    if (isInUpdateZone(record))
    {
        record->updateMask = 0;
        moveOutOfUpdateZone(record);
    }
    // By now the record is idle, so swapping it with the last used one keeps the zones whole. With
    // limits 2 and 5, freeing position 1 first lowers the update limit to 1, then the used limit
    // to 4, and the record from 4 lands at 1, among the idle ones.
    mGhostFreeIndex--;
    swapRecords(record->arrayIndex, U32(mGhostFreeIndex));
}

// A record sits in the update zone exactly while its mask is not 0, so the
// packet writer visits only records with something to send.
void GhostConnection::addUpdateBits(GhostRecord *record, U32 bits)
{
    if (bits == 0) return;
    if (!isInUpdateZone(record)) moveIntoUpdateZone(record);
    record->updateMask |= bits;
}

void GhostConnection::clearUpdateBits(GhostRecord *record, U32 bits)
{
    if (record->updateMask == 0) return;
    record->updateMask &= ~bits;
    if (record->updateMask == 0 && isInUpdateZone(record)) moveOutOfUpdateZone(record);
}

// ---- records and objects ---------------------------------------------------

// Scope ids are reused as objects go, so the connections' bit tables stay as
// long as the most objects alive at once.
namespace
{
U32 gNextScopeId = 1;
std::vector<U32> gFreeScopeIds;
} // namespace

U32 GhostConnection::takeScopeId()
{
    if (gFreeScopeIds.empty()) return gNextScopeId++;
    const U32 id = gFreeScopeIds.back();
    gFreeScopeIds.pop_back();
    return id;
}

void GhostConnection::releaseScopeId(U32 id)
{
    if (id) gFreeScopeIds.push_back(id);
}

void GhostConnection::addToScope(NetObject *object)
{
    NetClassRep *rep = object->getNetClassRep();
    if (!rep || rep->getClassType() != NetClassTypeObject || !rep->isInGroup(getNetClassGroup())) return;
    // The peer does not share classes from this id on, so it could not create such a ghost.
    if (U32(rep->getClassId(getNetClassGroup())) >= mGhostClassCount) return;
    if (U32(mGhostFreeIndex) >= MaxGhostCount) return;

    GhostRecord *record = takeFreeRecord();
    record->updateMask = AllUpdateBits;
    moveIntoUpdateZone(record);
    // Assigned, not added: a reused record still carries flags from its last object, such as
    // AwaitingDelete.
    record->flags = GhostRecord::AwaitingCreate;
    record->object = object;
    record->connection = this;
    record->lastUpdate = nullptr;
    record->updateSkipCount = 0;

    record->prevObjectRef = nullptr;
    record->nextObjectRef = object->mFirstObjectRef;
    if (object->mFirstObjectRef) object->mFirstObjectRef->prevObjectRef = record;
    object->mFirstObjectRef = record;

    if (!object->mScopeId) object->mScopeId = takeScopeId();
    const U32 id = object->mScopeId;
    if (id >= mRecordIndices.size())
    {
        // Doubles the id and rounds up to whole 64-bit words: id 100 gives 256 entries and 4
        // words. Ids start at 1, so the result is always above the id.
        const size_t ids = (size_t(id) * 2 + 63) & ~size_t(63);
        mRecordIndices.resize(ids, 0);
        mRecordBits.resize(ids / 64, 0);
        mInScopeBits.resize(ids / 64, 0);
    }
    record->scopeId = id;
    mRecordIndices[id] = record->index;
    mRecordBits[id >> 6] |= U64(1) << (id & 63);
    mInScopeBits[id >> 6] |= U64(1) << (id & 63);
}

bool GhostConnection::markRecordedInScope(const U64 *idBits, size_t wordCount)
{
    // True here means there is nothing left to do, as markInScope would ignore each object too.
    if (!mSendsGhosts || !mScoping) return true;
    const size_t known = std::min(wordCount, mRecordBits.size());
    // A bit beyond the table belongs to an object without a record. All checks come before the
    // first mark, so a false answer leaves the scope bits unchanged.
    for (size_t w = known; w < wordCount; w++)
        if (idBits[w]) return false;
    for (size_t w = 0; w < known; w++)
        if (idBits[w] & ~mRecordBits[w]) return false;
    for (size_t w = 0; w < known; w++)
        mInScopeBits[w] |= idBits[w];
    return true;
}

void GhostConnection::setScopeAlways(NetObject *object)
{
    if (!mSendsGhosts) return;
    markInScope(object);
    // The flag lives in the record, so nothing is remembered for an object that markInScope
    // ignored and that has no record.
    if (GhostRecord *record = findRecord(object)) record->flags |= GhostRecord::AlwaysInScope;
}

void GhostConnection::clearScopeAlways(NetObject *object)
{
    if (!mSendsGhosts) return;
    if (GhostRecord *record = findRecord(object)) record->flags &= ~U32(GhostRecord::AlwaysInScope);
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

    const U32 id = record->scopeId;
    // Scope ids are reused, so a bit left set would lead the id's next owner to this record. The
    // stale entry in mRecordIndices does no harm, because hasRecord tests the bit first.
    mRecordBits[id >> 6] &= ~(U64(1) << (id & 63));
    mInScopeBits[id >> 6] &= ~(U64(1) << (id & 63));
    record->object = nullptr;
}

void GhostConnection::detachGhost(GhostRecord *record)
{
    record->flags |= GhostRecord::AwaitingDelete;
    // An idle record needs a nonzero mask to enter the update zone, where the packet writer will
    // find the deletion. One with bits pending is already there.
    if (record->updateMask == 0)
    {
        record->updateMask = AllUpdateBits;
        moveIntoUpdateZone(record);
    }
    if (record->object) unlinkRecord(record);
}

void GhostConnection::clearGhostRecords()
{
    // Notes in flight hold pointers to the records deleted below, so they have to go first.
    forgetNotesInFlight();
    while (mGhostFreeIndex > 0)
    {
        GhostRecord *record = mGhostArray[0];
        detachGhost(record);
        record->lastUpdate = nullptr;
        freeGhostRecord(record);
    }
    for (GhostRecord *record : mGhostRefs)
        delete record;
    mGhostRefs.clear();
    mGhostArray.clear();
    mGhostZeroUpdateIndex = 0;
    mGhostFreeIndex = 0;
}

// ---- scoping ---------------------------------------------------------------

void GhostConnection::prepareWritePacket()
{
    EventConnection::prepareWritePacket();
    if (!mSendsGhosts) return;
    if (U32(mGhostFreeIndex) > NearlyFullGhostCount) freeIdleRecords();
    // Aging clears scope bits and the query sets them again. In the reverse order, objects just
    // marked would look out of scope.
    ageUpdateZone();
    if (NetObject *scopeObject = mScopeObject) scopeObject->scopeQuery(this);
}

// The table is nearly full: idle records lose InScope, and those that had
// already lost it in the previous pass are deleted to make room. Detaching
// moves a record to the update limit, below the walk, so the walk goes on
// with the next position.
void GhostConnection::freeIdleRecords()
{
    for (S32 i = mGhostZeroUpdateIndex; i < mGhostFreeIndex; i++)
    {
        GhostRecord *record = mGhostArray[i];
        if (record->flags & GhostRecord::AlwaysInScope) continue;
        if (isInScope(record))
            setOutOfScope(record);
        else
            detachGhost(record);
    }
}

void GhostConnection::ageUpdateZone()
{
    // Idle records are not visited and keep their scope bit. One that gains update bits joins this
    // walk at the next packet and must then be marked again by the query.
    for (S32 i = 0; i < mGhostZeroUpdateIndex; i++)
    {
        GhostRecord *record = mGhostArray[i];
        record->updateSkipCount++;
        if (!(record->flags & GhostRecord::AlwaysInScope)) setOutOfScope(record);
    }
}

bool GhostConnection::hasDataToSend()
{
    return EventConnection::hasDataToSend() || mGhostZeroUpdateIndex != 0;
}

// ---- lookups ---------------------------------------------------------------

S32 GhostConnection::getGhostIndex(NetObject *object)
{
    if (!object) return -1;
    if (!mSendsGhosts) return object->mNetIndex;
    GhostRecord *record = findRecord(object);
    // An object whose creation is waiting or still in flight also gives -1, since the peer may not
    // have the ghost yet.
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
    // Indices may arrive with gaps: index 7 in a table of 3 makes it 8 long and leaves slots 3 to
    // 6 null, which ghostAt and deleteLocalGhosts accept.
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
        // During this call the ghost still has its slot and its owning connection. The call must
        // not install ghosts, as growing the table could move the slots under this loop.
        ghost->onGhostRemoved();
        ghost->mOwningConnection = nullptr;
        slot = nullptr;
    }
}

} // namespace TNL
