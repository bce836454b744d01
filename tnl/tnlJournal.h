// Record and playback of everything nondeterministic that enters the library:
// clock readings, socket creation, datagrams sent and received. Recording
// appends each journaled call's result to a journal file; playback returns the
// recorded results instead of asking the system. Calls are journaled only
// while the journal runs one of its entries, so with no entry running (the
// program's normal state) every call takes its normal path.
//
// Journal file: bytes 0 to 3 hold the total number of bits in the file,
// these 32 included, little-endian; the records follow as one bit stream.
// Records carry no headers: each call adds exactly its own values in call
// order, so playback must run the same entries in the same order.
//
// Main thread only. A damaged or short file never crashes playback: the
// first call that cannot be replayed logs under LogFatalError, playback
// stops, and that call and all later ones take their normal path.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class BitStream;

// Names of the journaled call sites beyond the clocks' (tnlPlatform.h).
namespace JournalToken
{
inline constexpr char SocketConstruct[] = "Socket::Socket";
inline constexpr char SocketDestruct[] = "Socket::~Socket";
inline constexpr char SocketSendTo[] = "Socket::sendto";
inline constexpr char SocketRecvFrom[] = "Socket::recvfrom";
} // namespace JournalToken

// Exactly one may exist at a time; a second is a fatal assertion. While it
// exists it is the platform layer's value journal.
class Journal : public Object, public ValueJournal
{
  public:
    enum Mode : U32
    {
        Off = 0,
        Recording = 1,
        Playback = 2,
    };

    // Bytes 0 to 3 of the file hold the bit count.
    static constexpr U32 HeaderBytes = 4;
    static constexpr U32 HeaderBits = HeaderBytes * 8;

    Journal();
    // Writes what is pending, closes the file and switches the journal off.
    ~Journal() override;

    // Opens the file for writing (replacing it) and starts recording.
    // False, and the journal unchanged, when it cannot be opened.
    bool record(const char *fileName);

    // Reads the whole file and starts playback, limited to the bit count
    // its header gives (and to the bytes really there). False, with the
    // journal unchanged, when the file cannot be read.
    bool load(const char *fileName);

    static Mode getMode();

    // Writes the records made since the last sync and the new bit count.
    static void syncWriteStream();

    // After each played-back call: false, with a LogFatalError line and
    // playback stopped, when the read failed or passed the last readable
    // bit.
    static bool checkReadPosition();

    // Playback stops being readable at this bit (only lowers the limit).
    static void setLastReadablePosition(U32 bitPosition);
    // Breaks into the debugger when the block counter reaches this number
    // (0: never).
    static void setBreakBlock(U32 blockNumber);
    // Played-back calls so far.
    static U32 getBlockCount();

    // Token numbers: the registered names sorted, numbered from 1.
    // 0 and "INVALID" for anything not registered.
    static U32 getTokenNumber(const char *name);
    static const char *getTokenName(U32 number);

    // Hooks for the journaled call sites. beginReadBlock gives the stream
    // to read the call's values from when the call plays back (and counts a
    // block), else null; endReadBlock then checks the read. beginWriteBlock
    // gives the stream to append the values to when the call records, else
    // null; endWriteBlock then syncs.
    static BitStream *beginReadBlock(const char *token);
    static bool endReadBlock();
    static BitStream *beginWriteBlock(const char *token);
    static void endWriteBlock();

    // One value of a journaled call (journaledValue in tnlPlatform.h).
    bool replayBits(const char *token, U32 bitCount, U64 &value) override;
    void recordBits(const char *token, U32 bitCount, U64 value) override;

  protected:
    // Runs body as one entry: the journaled calls inside it record or play
    // back. Entries may nest.
    template <class Body> void runEntry(Body &&body)
    {
        EntryScope scope;
        body();
    }

  private:
    class EntryScope
    {
      public:
        EntryScope();
        ~EntryScope();
        EntryScope(const EntryScope &) = delete;
        EntryScope &operator=(const EntryScope &) = delete;

      private:
        bool mWasInside;
    };

    static void stop();
};

} // namespace TNL
