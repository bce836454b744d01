// The connection layer that carries a player's input and the state of the
// one object the player controls, in every data packet, ahead of the events
// and ghost updates of the layers below.
//
// Client to server: the 16-bit checksum of the client's control state, then
// the moves the server has not acknowledged (each rides in the packet that
// first holds it and the next two). Server to client: whether points in this
// packet are relative to the control object and, only when the client's
// checksum differs from the server's, the object's full control state, on
// top of which the client replays its unacknowledged moves.
//
// Packet section (bits), client to server:
//   16 checksum | 8 first move index | 6 move count | moves (Move::pack)
// server to client:
//   1 relative points | 1 control state follows
//   | [18 ghost index | control state (VtObject::writeControlState)]
//
// The server spends moves against a time credit that grows with real time,
// so a client cannot run its object faster than real time. The same class
// serves both sides; the side is the network library's role flag.
//
// Ownership: reference counted as every connection; the control object is
// held weakly. Main thread only.
#pragma once

#include "core/Point.h"
#include "game/objects/Move.h"
#include "game/objects/PointCompressor.h"
#include "tnl/tnlGhostConnection.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U32;
using TNL::U8;

class VtObject;

class ControlObjectConnection : public TNL::GhostConnection, public PointCompressor
{
  public:
    // Moves a client keeps unacknowledged; further moves are dropped.
    static constexpr S32 MaxPendingMoves = 63;
    // Packets that carry each move.
    static constexpr S32 MoveSendPackets = 3;
    static constexpr U8 MoveCountBitCount = 6;
    static constexpr U8 MoveIndexBitCount = 8;
    static constexpr U8 ChecksumBitCount = 16;
    static constexpr U32 ChecksumMask = 0xFFFF;
    static constexpr U8 GhostIndexBitCount = 18;
    static constexpr U32 FirstMoveIndex = 1;
    // Move time the server may bank for the control object.
    static constexpr U32 MaxTimeCreditMs = 512;
    static constexpr U32 ChecksumCrcStart = 0xFFFFFFFF;

    // Relative points cover a box around the reference (level units): the
    // half screen and a margin each way. Offsets travel as offset + half
    // screen + margin, rounded half up.
    static constexpr F32 RelativeHalfScreenWidth = 600;
    static constexpr F32 RelativeHalfScreenHeight = 450;
    static constexpr F32 RelativeMargin = 150;
    static constexpr F32 RelativeHalfWidth = RelativeHalfScreenWidth + RelativeMargin;
    static constexpr F32 RelativeHalfHeight = RelativeHalfScreenHeight + RelativeMargin;
    static constexpr U32 RelativeSpanX = 1500;
    static constexpr U32 RelativeSpanY = 1200;

    ControlObjectConnection();
    // Unlinks the control object.
    ~ControlObjectConnection() override;

    // Server: the object now answers to this connection (the previous one is
    // released); null controls nothing.
    void setControlObject(VtObject *object);
    VtObject *getControlObject() const;

    // Client: keeps a copy of the move until the server acknowledges it;
    // dropped while MaxPendingMoves are pending.
    void queueMove(const Move &move);
    S32 getPendingMoveCount() const { return mPendingMoves.size(); }

    // Server: adds real time to the move time credit. Credit above
    // MaxTimeCreditMs moves the control object on its current move.
    void creditMoveTime(U32 ms);
    U32 getTimeCredit() const { return mTimeCreditMs; }

    // CRC-32 of the control object's ghost index and control state; 0
    // without a control object. Only the low 16 bits travel.
    U32 controlStateChecksum();

    // Points near the reference travel as short offsets while the current
    // packet uses relative points; elsewhere as two raw floats.
    void writeCompressedPoint(const Point &point, TNL::BitStream *stream) override;
    void readCompressedPoint(Point &point, TNL::BitStream *stream) override;
    // The relative form: a flag, then the offsets (11 bits each) when the
    // point lies in the box around the reference, else two raw floats. A
    // flag that cannot be read falls back to the raw floats.
    static void writeRelativePoint(const Point &point, const Point &reference, TNL::BitStream *stream);
    static Point readRelativePoint(const Point &reference, TNL::BitStream *stream);

    // Server: time since the last significant move, unless the player is busy.
    void addIdleTime(U32 ms) { mIdleTimeMs += ms; }
    U32 getIdleTime() const { return mIdleTimeMs; }
    void resetIdleTime() { mIdleTimeMs = 0; }
    void setObjectMovedThisGame(bool moved) { mObjectMovedThisGame = moved; }
    bool getObjectMovedThisGame() const { return mObjectMovedThisGame; }
    void setIsBusy(bool busy) { mIsBusy = busy; }
    bool isBusy() const { return mIsBusy; }

    U8 getFirstPendingIndex() const { return mFirstPendingIndex; }
    // Client: full control states received so far (each a correction).
    U32 getControlStateReads() const { return mControlStateReads; }

    // ---- packet layers ----
    void readPacket(TNL::BitStream *stream) override;
    void writePacket(TNL::BitStream *stream, TNL::PacketNotify *notify) override;
    void packetReceived(TNL::PacketNotify *notify) override;
    TNL::PacketNotify *newPacketNotify() override;
    // Moves must flow continuously: a packet goes out at every chance.
    bool hasDataToSend() override { return true; }

    // a is before b in the wrapping 8-bit move sequence.
    static bool isMoveIndexBefore(U8 a, U8 b) { return TNL::S8(U8(a - b)) < 0; }

  protected:
    struct MovePacketNotify : GhostPacketNotify
    {
        U32 firstUnsentMoveIndex = 0;
        Point controlObjectPosition;
    };

  private:
    void writeClientMoves(TNL::BitStream *stream, MovePacketNotify *notify);
    void writeServerControlState(TNL::BitStream *stream);
    // False when the packet must not be read further.
    bool readServerControlState(TNL::BitStream *stream, bool &replay);
    void readClientMoves(TNL::BitStream *stream);
    void applyClientMove(const Move &move);
    void noteActivity(const Move &move);
    void replayPendingMoves();

    TNL::Vector<Move> mPendingMoves;
    TNL::SafePtr<VtObject> mControlObject;
    U32 mPeerControlChecksum = 0;
    Point mPointReference;
    bool mRelativePoints = false;
    U8 mFirstPendingIndex = FirstMoveIndex;
    U8 mRecentSendStart[MoveSendPackets] = {0, 0, 0};
    U32 mTimeCreditMs = 0;
    U32 mIdleTimeMs = 0;
    F32 mLastMoveAngle = 0;
    bool mObjectMovedThisGame = false;
    bool mIsBusy = false;
    U32 mControlStateReads = 0;
};

} // namespace Vyn
