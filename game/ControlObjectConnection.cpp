/*
 * Exchanges a player's moves and the controlled object's state at the head of each packet, before
 * the ghost layer handles its own part. The client sends a checksum and its recent moves; the
 * server applies those it has not seen, within a time budget, and compares the checksum with its
 * own when it next writes. On a mismatch it sends the full state, which the client loads before
 * replaying its queued moves. The server's section also fixes the mode and reference for
 * compressed points, so it must precede the ghost data.
 */
#include "game/ControlObjectConnection.h"

#include "game/objects/VtObject.h"
#include "tnl/tnlBitStream.h"

#include <cmath>

namespace Vyn
{

ControlObjectConnection::ControlObjectConnection() = default;

ControlObjectConnection::~ControlObjectConnection()
{
    // Another connection may have taken the object over since, so the link is cleared only while
    // it still points here.
    if (VtObject *object = mControlObject.getPointer())
        if (object->getControllingClient<ControlObjectConnection>() == this)
            object->setControllingClient(nullptr);
}

void ControlObjectConnection::setControlObject(VtObject *object)
{
    // Releasing comes before linking: if the same object is set again, the reverse order would
    // leave it with no controlling client.
    if (VtObject *previous = mControlObject.getPointer()) previous->setControllingClient(nullptr);
    mControlObject = object;
    if (object) object->setControllingClient(this);
}

VtObject *ControlObjectConnection::getControlObject() const
{
    return mControlObject.getPointer();
}

void ControlObjectConnection::queueMove(const Move &move)
{
    // 63 is the largest count the 6-bit field in writeClientMoves can carry, so a longer queue
    // would not fit its packet format.
    if (mPendingMoves.size() < MaxPendingMoves) mPendingMoves.push_back(move);
}

void ControlObjectConnection::creditMoveTime(U32 ms)
{
    mTimeCreditMs += ms;
    if (mTimeCreditMs <= MaxTimeCreditMs) return;

    // A silent client's object keeps going on its last move.
    if (VtObject *object = getControlObject())
    {
        Move move = object->getCurrentMove();
        // Only the excess is spent here: with 500 banked, adding 32 gives 532, so the object runs
        // 20 ms on its current move and the credit returns to 512. Without an object the excess is
        // dropped.
        move.time = mTimeCreditMs - MaxTimeCreditMs;
        object->setCurrentMove(move);
        object->idle(IdlePathServerClientMove);
    }
    mTimeCreditMs = MaxTimeCreditMs;
}

U32 ControlObjectConnection::controlStateChecksum()
{
    VtObject *object = getControlObject();
    if (!object) return 0;

    TNL::PacketStream stream;
    const S32 ghostIndex = getGhostIndex(object);
    stream.writeInt(U32(ghostIndex), GhostIndexBitCount);
    object->writeControlState(&stream);
    // Fills the last byte with zero bits, since the CRC runs over whole bytes and both sides must
    // hash the same ones. At bit 21 the padding is (8 - 5) % 8 = 3; at bit 24 it is 0.
    const U32 padding = (8 - stream.getBitPosition() % 8) % 8;
    stream.writeInt(0, U8(padding));
    return stream.calculateCRC(0, stream.getBytePosition(), ChecksumCrcStart);
}

// ---- relative points ----

void ControlObjectConnection::writeCompressedPoint(const Point &point, TNL::BitStream *stream)
{
    if (mRelativePoints)
        writeRelativePoint(point, mPointReference, stream);
    else
        point.write(stream);
}

void ControlObjectConnection::readCompressedPoint(Point &point, TNL::BitStream *stream)
{
    if (mRelativePoints)
        point = readRelativePoint(mPointReference, stream);
    else
        point.read(stream);
}

// Offsets are rounded to whole units and shifted to be non-negative: a point 10.4 to the right of
// the reference gives floor(10.4 + 600 + 150 + 0.5) = 760, which readRelativePoint turns back into
// +10.
void ControlObjectConnection::writeRelativePoint(const Point &point, const Point &reference,
                                                 TNL::BitStream *stream)
{
    // Summed step by step in single precision, as the peer rounds.
    const F32 u =
        std::floor(F32(F32(point.x - reference.x) + RelativeHalfScreenWidth) + RelativeMargin + 0.5f);
    const F32 v =
        std::floor(F32(F32(point.y - reference.y) + RelativeHalfScreenHeight) + RelativeMargin + 0.5f);
    // Tested as floats, before the casts, because a negative value has no defined conversion to
    // U32. An offset of 751 gives 1501 and travels raw, as does a NaN, which fails the
    // comparisons.
    if (stream->writeFlag(u >= 0 && u <= F32(RelativeSpanX) && v >= 0 && v <= F32(RelativeSpanY)))
    {
        stream->writeRangedU32(U32(u), 0, RelativeSpanX);
        stream->writeRangedU32(U32(v), 0, RelativeSpanY);
    }
    else
        point.write(stream);
}

Point ControlObjectConnection::readRelativePoint(const Point &reference, TNL::BitStream *stream)
{
    Point point;
    if (!stream->readFlag())
    {
        point.read(stream);
        return point;
    }
    const U32 u = stream->readRangedU32(0, RelativeSpanX);
    const U32 v = stream->readRangedU32(0, RelativeSpanY);
    point.x = reference.x + (F32(u) - RelativeHalfWidth);
    point.y = reference.y + (F32(v) - RelativeHalfHeight);
    return point;
}

// ---- writing ----

TNL::PacketNotify *ControlObjectConnection::newPacketNotify()
{
    return new MovePacketNotify;
}

void ControlObjectConnection::writePacket(TNL::BitStream *stream, TNL::PacketNotify *notify)
{
    if (isConnectionToServer())
        writeClientMoves(stream, static_cast<MovePacketNotify *>(notify));
    else
        writeServerControlState(stream);
    GhostConnection::writePacket(stream, notify);
}

void ControlObjectConnection::writeClientMoves(TNL::BitStream *stream, MovePacketNotify *notify)
{
    // Slot 0 holds where the packet three back ended. With one move queued per packet from the
    // start, the first three end at 2, 3 and 4, so the fourth starts at 2, move 1 having travelled
    // three times. Acknowledged moves have left the queue, hence the clamp below.
    U8 start = mRecentSendStart[0];
    if (isMoveIndexBefore(start, mFirstPendingIndex)) start = mFirstPendingIndex;

    stream->writeInt(controlStateChecksum() & ChecksumMask, ChecksumBitCount);
    stream->writeInt(start, MoveIndexBitCount);

    S32 skip = TNL::S8(U8(start - mFirstPendingIndex));
    if (skip > mPendingMoves.size()) skip = mPendingMoves.size();
    stream->writeInt(U32(mPendingMoves.size() - skip), MoveCountBitCount);

    // The first move is packed against a default Move and each later one against its predecessor,
    // so a packet decodes without any earlier packet.
    const Move reference;
    for (S32 i = skip; i < mPendingMoves.size(); i++)
        mPendingMoves[i].pack(stream, i == skip ? &reference : &mPendingMoves[i - 1], true);

    notify->firstUnsentMoveIndex = U8(mFirstPendingIndex + mPendingMoves.size());
    if (VtObject *object = getControlObject()) notify->controlObjectPosition = object->getPos();

    mRecentSendStart[0] = mRecentSendStart[1];
    mRecentSendStart[1] = mRecentSendStart[2];
    mRecentSendStart[2] = U8(notify->firstUnsentMoveIndex);
}

void ControlObjectConnection::writeServerControlState(TNL::BitStream *stream)
{
    VtObject *object = getControlObject();
    const S32 ghostIndex = object ? getGhostIndex(object) : -1;
    if (object) mPointReference = object->getPos();

    mRelativePoints = ghostIndex != -1;
    stream->writeFlag(mRelativePoints);

    const bool differs = (controlStateChecksum() & ChecksumMask) != mPeerControlChecksum;
    // Without a ghosted object the flag can still be set, but no state follows; the client takes
    // that pair of flags as the order to clear its control object.
    if (stream->writeFlag(differs) && ghostIndex != -1)
    {
        stream->writeInt(U32(ghostIndex), GhostIndexBitCount);
        object->writeControlState(stream);
    }
}

// ---- reading ----

void ControlObjectConnection::readPacket(TNL::BitStream *stream)
{
    if (isConnectionToClient())
    {
        readClientMoves(stream);
        GhostConnection::readPacket(stream);
        return;
    }

    bool replay = false;
    if (!readServerControlState(stream, replay)) return;
    GhostConnection::readPacket(stream);
    // Replay waits for the ghost layer, so the queued moves run in a world that already has this
    // packet's updates.
    if (replay) replayPendingMoves();
}

bool ControlObjectConnection::readServerControlState(TNL::BitStream *stream, bool &replay)
{
    mRelativePoints = stream->readFlag();
    if (!stream->readFlag()) return true;

    if (!mRelativePoints)
    {
        mControlObject = nullptr;
        return true;
    }

    const U32 ghostIndex = stream->readInt(GhostIndexBitCount);
    VtObject *object = dynamic_cast<VtObject *>(ghostAt(S32(ghostIndex)));
    if (!object)
    {
        // The state's length is unknown, so nothing after it can be read;
        // events in the rest would be lost, so the connection ends instead.
        mControlObject = nullptr;
        setErrorText("Invalid packet.");
        return false;
    }

    mControlObject = object;
    object->readControlState(stream);
    mControlStateReads++;
    mPointReference = object->getPos();
    replay = true;
    return true;
}

void ControlObjectConnection::replayPendingMoves()
{
    VtObject *object = getControlObject();
    if (!object) return;
    for (const Move &pending : mPendingMoves)
    {
        Move move = pending;
        move.prepare();
        object->setCurrentMove(move);
        object->idle(IdlePathClientReplay);
    }
    object->onMovesReplayed();
}

void ControlObjectConnection::readClientMoves(TNL::BitStream *stream)
{
    mPeerControlChecksum = stream->readInt(ChecksumBitCount);
    U8 first = U8(stream->readInt(MoveIndexBitCount));
    U32 count = stream->readInt(MoveCountBitCount);

    Move move;
    // Repeated moves must still be unpacked, as each is coded against the one before. If 7 is
    // expected and the packet holds 5 to 8, then 5 and 6 are read and discarded.
    while (isMoveIndexBefore(first, mFirstPendingIndex) && count > 0)
    {
        move.unpack(stream, true);
        count--;
        first++;
    }

    // Moves that every packet carrying them lost are gone; the next one
    // received is the next one applied.
    if (count > 0 && isMoveIndexBefore(mFirstPendingIndex, first)) mFirstPendingIndex = first;

    for (; count > 0 && stream->isValid(); count--)
    {
        move.unpack(stream, true);
        if (!stream->isValid()) break;
        applyClientMove(move);
        mFirstPendingIndex++;
    }
}

void ControlObjectConnection::applyClientMove(const Move &move)
{
    VtObject *object = getControlObject();
    // A move the credit cannot pay for is lost, not deferred: readClientMoves advances its index
    // either way.
    if (mTimeCreditMs < move.time || !object || object->isDeleted()) return;

    mTimeCreditMs -= move.time;
    object->setCurrentMove(move);
    object->idle(IdlePathServerClientMove);
    noteActivity(move);
}

void ControlObjectConnection::noteActivity(const Move &move)
{
    const bool significant =
        move.x != 0 || move.y != 0 || move.fire || move.isAnyModActive() || move.angle != mLastMoveAngle;
    if (significant)
    {
        mObjectMovedThisGame = true;
        if (!mIsBusy) mIdleTimeMs = 0;
    }
    mLastMoveAngle = move.angle;
}

void ControlObjectConnection::packetReceived(TNL::PacketNotify *notify)
{
    MovePacketNotify *moveNotify = static_cast<MovePacketNotify *>(notify);
    if (isConnectionToServer())
    {
        const U8 firstUnsent = U8(moveNotify->firstUnsentMoveIndex);
        // An acknowledged packet that ended at 8 removes 5, 6 and 7 from a queue starting at 5.
        // The comparison survives the wrap: 254 is before 2, their 8-bit difference being -4.
        while (isMoveIndexBefore(mFirstPendingIndex, firstUnsent) && !mPendingMoves.empty())
        {
            mPendingMoves.erase(0);
            mFirstPendingIndex++;
        }
    }
    // On the client, this position was noted in the same call that wrote the packet's checksum. If
    // the server finds that checksum equal it sends no state, and this serves as the reference.
    mPointReference = moveNotify->controlObjectPosition;
    GhostConnection::packetReceived(notify);
}

} // namespace Vyn
