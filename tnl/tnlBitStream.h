// Bit-granular reader and writer behind every packet, event, call argument
// and ghost update. The encodings below are the wire format every peer
// reads, so each one is exact to the bit.
//
// Bit order: stream bit n is bit (n mod 8) of byte n / 8, bit 0 being the
// least significant. Multi-bit values go least significant bit first. Bits of
// the buffer outside the range being written keep their old values.
//
// Reading never fails loudly: a read past the readable limit sets the error
// flag, returns false or zero and leaves the position alone. Readers check
// isValid() once at the end of a packet or record.
#pragma once

#include "tnl/tnlAssert.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlMath.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace TNL
{

class Address;
class BitStream;
class Socket;
class SymmetricCipher;
enum NetError : U32;

// Bits of the ranged, enumerated and float forms, and of the string fields.
constexpr U32 MaxIntBitCount = 32;
constexpr U32 MaxInt64BitCount = 64;
constexpr U32 StringPrefixLengthBitCount = 8;
// Strings on the wire hold at most 255 characters; buffers hold them plus a NUL.
constexpr U32 MaxWireStringLength = 255;
constexpr U32 StringBufferSize = MaxWireStringLength + 1;
// A prefix is only worth its 8-bit length field when more than this many
// characters are shared with the previous string.
constexpr U32 MinStringPrefixLength = 3;
// A read of at most this many bits takes one load from memory.
constexpr U32 SingleLoadBitCount = 57;
constexpr U32 ByteBufferSizeBitCount = 10;
constexpr U32 MaxWireByteBufferSize = (1 << ByteBufferSizeBitCount) - 1;

// Bits that the range [start, end] takes on the wire (0 for one value).
constexpr U32 rangedU32BitCount(U32 rangeStart, U32 rangeEnd)
{
    U32 span = rangeEnd - rangeStart;
    return span == 0xFFFFFFFF ? MaxIntBitCount : ceilLog2(span + 1);
}

// The form string-table entries take on a stream that a connection's string
// cache is attached to. The cache (ConnectionStringTable, a higher layer)
// implements it.
class StringTableTranslator
{
  public:
    virtual ~StringTableTranslator() = default;
    virtual void writeStringTableEntry(BitStream *stream, const StringTableEntry &entry) = 0;
    virtual StringTableEntry readStringTableEntry(BitStream *stream) = 0;
};

class BitStream : public ByteBuffer
{
  public:
    // Size of a datagram; also the default buffer and the growth slack.
    static constexpr U32 DefaultBufferSize = 1500;

    // Owns a new zeroed 1500-byte buffer that grows on demand.
    BitStream();

    // Wraps the caller's bytes (not owning); both limits byteCount x 8.
    BitStream(U8 *data, U32 byteCount);

    // Wraps the caller's bytes with separate readable and writable sizes,
    // both at most the array's size.
    BitStream(U8 *data, U32 readableBytes, U32 writableBytes);

    // Limits in bytes (x 8) or in bits. Neither may pass the buffer's size.
    void setMaxSizes(U32 readableBytes, U32 writableBytes);
    void setMaxBitSizes(U32 readableBits, U32 writableBits);
    U32 getMaxReadBitPosition() const { return mMaxReadBitNum; }
    U32 getMaxWriteBitPosition() const { return mMaxWriteBitNum; }

    // Position 0, error cleared, previous string emptied, connection string
    // table detached.
    void reset();

    // Frees the old bytes when owning, then wraps the new ones (not owning).
    // The limits are left to the caller.
    void setBuffer(U8 *data, U32 size);
    // ByteBuffer's, telling the stream of the new size. Final, so that the
    // stream's own calls need no virtual dispatch.
    bool resize(U32 newSize) final;
    void takeOwnership() final;

    // The bytes with every written bit in them. The writable one may be
    // changed by the caller, so written bits are not kept back after it.
    U8 *getBuffer()
    {
        dropPendingWord();
        dropReadBits();
        return mData;
    }
    const U8 *getBuffer() const
    {
        storePendingWord();
        return mData;
    }

    // The next bit to read or write. Callers save and restore it to roll
    // back a write or to re-read.
    U32 getBitPosition() const { return mBitNum - gatheredBits(); }
    void setBitPosition(U32 bitPosition)
    {
        // Bits written before the new position may be written or read again.
        if (bitPosition < mWriteEnd) dropPendingWord();
        mReadWord = NoGatheredBits;
        mBitNum = bitPosition;
    }
    // Bytes touched so far: (position + 7) / 8.
    U32 getBytePosition() const { return (getBitPosition() + 7) >> 3; }

    // False once a read passed the end or a write could not grow the buffer.
    bool isValid() const { return !mError; }
    // For readers that detect malformed input themselves.
    void setError() { mError = true; }
    // For writers that roll back an item that overflowed.
    void clearError() { mError = false; }

    // Raw bits. A write that passes the writable limit grows an owning buffer
    // to the needed size plus 1500 bytes; otherwise it sets the error flag,
    // writes nothing and returns false. A failed read leaves the destination
    // unchanged.
    bool writeBits(U32 bitCount, const void *bits);
    bool readBits(U32 bitCount, void *bits);

    // One bit; returns the value written (false when it could not be).
    bool writeFlag(bool value)
    {
        if (!wordsFitWrite(1)) [[unlikely]]
            return writeSlow(value, 1) && value;
        putBits(value, 1);
        return value;
    }
    bool readFlag()
    {
        return bool(readInt64(1));
    }
    // Stores the flag; returns true while the error flag is clear.
    bool readBool(bool *value);

    // The low bitCount (0 to 32) bits; more than 32 is a fatal assertion.
    void writeInt(U32 value, U8 bitCount)
    {
        TNLAssert(bitCount <= MaxIntBitCount, "bitCount must be less then 32, for 64 bit, use writeInt64");
        writeInt64(value, bitCount);
    }
    U32 readInt(U8 bitCount)
    {
        TNLAssert(bitCount <= MaxIntBitCount, "bitCount must be less then 32, for 64 bit, use readInt64");
        return U32(readInt64(bitCount));
    }
    void writeSignedInt(S32 value, U8 bitCount) { writeInt(U32(value), bitCount); }
    // Sign-extended from bit bitCount - 1.
    S32 readSignedInt(U8 bitCount)
    {
        U32 value = readInt(bitCount);
        if (bitCount == 0 || bitCount == MaxIntBitCount) return S32(value);
        U32 signBit = U32(1) << (bitCount - 1);
        return S32((value ^ signBit) - signBit);
    }
    // The low bitCount (0 to 64) bits.
    void writeInt64(U64 value, U8 bitCount)
    {
        TNLAssert(bitCount <= MaxInt64BitCount, "bitCount must be at most 64");
        if (bitCount && wordsFitWrite(bitCount)) [[likely]]
            putBits(value, bitCount);
        else
            writeSlow(value, bitCount);
    }
    U64 readInt64(U8 bitCount)
    {
        TNLAssert(bitCount <= MaxInt64BitCount, "bitCount must be at most 64");
        // Up to the gathered bits: a shift, which also tells that the marker
        // above them is still there, and a mask.
        if (bitCount < MaxInt64BitCount) [[likely]]
        {
            if (const U64 rest = mReadWord >> bitCount) [[likely]]
            {
                const U64 value = mReadWord & ((U64(1) << bitCount) - 1);
                mReadWord = rest;
                return value;
            }
        }
        if (bitCount && bitCount <= SingleLoadBitCount && U64(getBitPosition()) + bitCount <= mFastReadEnd)
            [[likely]]
            return gatherAndTake(bitCount);
        // The slow way only reads the stream and the outcome is stored here,
        // so the buffer, position and ends stay in registers from one
        // inlined field to the next.
        dropReadBits();
        const SlowRead slow = readSlow(bitCount);
        mBitNum = slow.position;
        if (slow.failed) mError = true;
        return slow.value;
    }

    // value - rangeStart in rangedU32BitCount(rangeStart, rangeEnd) bits.
    void writeRangedU32(U32 value, U32 rangeStart, U32 rangeEnd)
    {
        writeInt(value - rangeStart, U8(rangedU32BitCount(rangeStart, rangeEnd)));
    }
    // Not clamped: callers check the result against the range.
    U32 readRangedU32(U32 rangeStart, U32 rangeEnd)
    {
        return readInt(U8(rangedU32BitCount(rangeStart, rangeEnd))) + rangeStart;
    }
    // A value of an enumeration of valueCount values, in ceilLog2 bits.
    void writeEnum(U32 value, U32 valueCount) { writeInt(value, U8(ceilLog2(valueCount))); }
    U32 readEnum(U32 valueCount) { return readInt(U8(ceilLog2(valueCount))); }

    // f in [0, 1] (fatal assertion otherwise) as round(f x (2^n - 1)) in n bits.
    void writeFloat(F32 f, U8 bitCount)
    {
        TNLAssert(f >= 0 && f <= 1, "writeFloat Must be between 0.0 and 1.0");
        // Truncation is the floor here: the value is never negative.
        writeInt(U32(f * unsignedFloatScale(bitCount) + 0.5), bitCount);
    }
    F32 readFloat(U8 bitCount)
    {
        U32 value = readInt(bitCount);
        F64 scale = unsignedFloatScale(bitCount);
        return scale > 0 ? F32(value / scale) : 0;
    }
    // f in [-1, 1] (fatal assertion otherwise) as trunc(f x (2^(n-1) - 1)),
    // a signed integer of n bits.
    void writeSignedFloat(F32 f, U8 bitCount)
    {
        TNLAssert(f >= -1 && f <= 1, "writeSignedFloat Must be between -1.0 and 1.0");
        writeSignedInt(S32(f * signedFloatScale(bitCount)), bitCount);
    }
    F32 readSignedFloat(U8 bitCount)
    {
        S32 value = readSignedInt(bitCount);
        F64 scale = signedFloatScale(bitCount);
        return scale > 0 ? F32(value / scale) : 0;
    }

    // A text of at most maxLength (up to 255) characters, longer ones cut; a
    // null text is the empty one. Shares a prefix with the previous string of
    // this stream when that saves bits, then codes the rest (Huffman or raw).
    void writeString(const char *text, U8 maxLength = MaxWireStringLength);
    // destination holds StringBufferSize bytes and is always NUL-terminated.
    // A prefix plus remainder over 255 characters sets the error flag.
    void readString(char destination[StringBufferSize]);

    // Decodes count characters into destination and, when not null, copy:
    // each from the next bits, where decode(bits) gives {byte value, code
    // length}, a length of 1 to maxCodeBits (at most SingleLoadBitCount).
    // Bits past the readable limit may be anything, so a code that does not
    // end by the limit shows as one: the stream then reads to the limit,
    // sets the error flag, leaves a NUL where that character would have
    // gone and returns false.
    template <typename Decode>
    [[gnu::always_inline]] bool readCodes(U32 count, U32 maxCodeBits, char *destination, char *copy, Decode decode);

    // The entry's text as a string of at most 255 characters; on reading the
    // text goes into the shared string table (case-sensitive). With a
    // connection string table attached, that table's slot form instead.
    void writeStringTableEntry(const StringTableEntry &entry);
    StringTableEntry readStringTableEntry();

    // Attaches a connection's string table (not owned; null detaches).
    void setStringTable(StringTableTranslator *table) { mStringTable = table; }
    StringTableTranslator *getStringTable() const { return mStringTable; }

    // Size in 10 bits, then the bytes. A buffer over 1023 bytes is refused
    // (false, nothing written).
    bool writeByteBuffer(const ByteBuffer *buffer);
    // The destination takes ownership of its bytes and is resized to the
    // count read. Returns false when the stream ran out.
    bool readByteBuffer(ByteBuffer *buffer);

    // Seals a finished packet (defined with the cipher): pads to a byte,
    // appends the first digestBytes (at most 32) of SHA-256 over every byte so
    // far, then enciphers from startByte to the end; the bytes before
    // startByte stay readable. False when the cipher is null or invalid or the
    // digest does not fit.
    bool hashAndEncrypt(U32 digestBytes, U32 startByte, SymmetricCipher *cipher);
    // Opens a received packet of getBufferSize() bytes: deciphers from
    // startByte, then checks the trailing digest and drops it from the size.
    // False (the packet is to be dropped) when the buffer is shorter than
    // digestBytes + startByte, the cipher is null or invalid, or the digest
    // differs. The readable limit is left to the caller.
    bool decryptAndCheckHash(U32 digestBytes, U32 startByte, SymmetricCipher *cipher);

    // Class ids in the registry's width for the type and group (defined with
    // the class registry). readClassId gives -1 for an id beyond the count.
    void writeClassId(U32 classId, U32 classType, U32 classGroup);
    S32 readClassId(U32 classType, U32 classGroup);

  protected:
    // Bytes that the stream alone holds though it does not own them.
    void setPrivateBytes(const U8 *bytes)
    {
        mPrivateBytes = bytes;
        updateFastEnds();
    }

    // What ByteBuffer's readers and writers of the bytes see: the pending
    // word put into them, and for a writer none kept pending or gathered.
    void storeHeldBits() const final { storePendingWord(); }
    void releaseHeldBits() final
    {
        dropPendingWord();
        dropReadBits();
    }

  private:
    void clearStreamState();
    // The marker alone: no bits gathered.
    static constexpr U64 NoGatheredBits = 1;
    U32 gatheredBits() const { return U32(std::bit_width(mReadWord)) - 1; }
    // The low bits (at most 63) of word below their marker.
    static U64 withMarker(U64 word, U32 bits) { return (word & ((U64(1) << bits) - 1)) | U64(1) << bits; }
    // Forgets the gathered bits, the position staying where it is.
    void dropReadBits()
    {
        mBitNum -= gatheredBits();
        mReadWord = NoGatheredBits;
    }
    // Room for bitCount more bits at the position, growing when it can.
    bool reserveWrite(U32 bitCount);
    bool canRead(U32 bitCount) const;

    // Written fields gather in the pending word, the buffer's 64-bit word
    // (little-endian, at offsets that are multiples of 8 from the start)
    // that holds mWriteEnd: its bits below mWriteEnd are in mWriteWord, not
    // yet in the buffer, and the word is stored once it is full, or merged
    // into the buffer's bits above mWriteEnd when the bytes are asked for or
    // the position goes back. A write at mWriteEnd that ends by the fast end
    // takes that way. Only a buffer no one else holds keeps bits pending: in
    // a wrapped one every field is in the bytes as soon as it is written.
    // A read of up to SingleLoadBitCount bits loads the 8 bytes from the
    // field's first byte, which needs no second load; reads lie at or past
    // mWriteEnd, so they never need the pending bits. A field of bitCount (1
    // to 64) bits goes the fast way when it ends by the fast end, which
    // keeps it inside the limit and those bytes inside the buffer; the rest
    // goes the slow way, byte by byte near the end or growing the buffer.
    //
    // Read fields come from the gathered word: mReadWord holds the gathered
    // bits, those from the position up, all inside the readable limit,
    // loaded at once from the bytes, and a marker bit above them (at most
    // bit 63), so that fields read one after another are a shift and a mask
    // each, the shift telling whether the field was gathered. While bits
    // are gathered mBitNum is where they end, the position being mBitNum
    // less their count, so taking a field changes only the word. A change
    // of position, of limits or of the bytes drops them, and so does every
    // slow step before it looks at mBitNum. Writes never meet gathered
    // bits: bits are gathered only by a read that moves past mWriteEnd, so
    // the next write takes the slow way, which drops them. As with writes,
    // only a buffer no one else holds keeps bits gathered from one call to
    // the next: a wrapped one is read from its bytes at every field.
    bool wordsFitWrite(U32 bitCount) const
    {
        return mBitNum == mWriteEnd && U64(mWriteEnd) + bitCount <= mFastWriteEnd;
    }
    bool wordsFitRead(U32 bitCount) const
    {
        return U64(mBitNum) + bitCount <= (bitCount <= SingleLoadBitCount ? mFastReadEnd : mFastWordReadEnd);
    }
    // The bits from position up to the readable limit, at most 64 and at
    // least SingleLoadBitCount where the limit allows; fastEnd is
    // mFastReadEnd, end the readable limit.
    struct Gathered
    {
        U64 word;
        U32 bits;
    };
    static Gathered gatherAt(const U8 *data, U32 position, U32 fastEnd, U32 end)
    {
        if (position < fastEnd) [[likely]]
        {
            const U32 shift = position & 7;
            return {loadWord(data + (position >> 3)) >> shift, std::min(64 - shift, end - position)};
        }
        return gatherNearEnd(data, position, end);
    }
    static Gathered gatherNearEnd(const U8 *data, U32 position, U32 end);
    // Reads a field of 1 to SingleLoadBitCount bits that ends by
    // mFastReadEnd, gathering the bits after it.
    U64 gatherAndTake(U32 bitCount)
    {
        const U32 position = getBitPosition();
        const Gathered gathered = gatherAt(mData, position, mFastReadEnd, mMaxReadBitNum);
        const U32 kept = (gathered.bits - bitCount) & mReadGatherMask;
        mReadWord = withMarker(gathered.word >> bitCount, kept);
        mBitNum = position + bitCount + kept;
        return gathered.word & lowBits(bitCount);
    }
    // Sets the fast ends from the limits, the buffer's size and its owner.
    void updateFastEnds();
    static U64 lowBits(U32 bitCount) { return ~U64(0) >> (64 - bitCount); } // bitCount 1 to 64
    static U64 loadWord(const U8 *bytes)
    {
        U64 word;
        std::memcpy(&word, bytes, sizeof(word));
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        return word;
    }
    static void storeWord(U8 *bytes, U64 word)
    {
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        std::memcpy(bytes, &word, sizeof(word));
    }
    // Adds the field to the pending word; callers checked wordsFitWrite.
    void putBits(U64 value, U32 bitCount)
    {
        const U32 position = mWriteEnd;
        const U32 shift = position & 63;
        value &= lowBits(bitCount);
        U64 word = mWriteWord | (value << shift);
        mBitNum = mWriteEnd = position + bitCount;
        if (shift + bitCount >= 64)
        {
            storeWord(mData + (position >> 6) * sizeof(U64), word);
            word = shift ? value >> (64 - shift) : 0;
        }
        mWriteWord = word;
    }
    // A write fitting the words from a position that is not mWriteEnd, or
    // one that does not fit them.
    void putBitsSlow(U64 value, U32 bitCount);
    // Makes the word holding the position pending, storing the old one.
    void startWordAtPosition();
    // Merges the pending bits into the buffer; they stay pending.
    void storePendingWord() const
    {
        if (const U32 shift = mWriteEnd & 63)
        {
            U8 *word = mData + (mWriteEnd >> 6) * sizeof(U64);
            storeWord(word, (loadWord(word) & ~lowBits(shift)) | mWriteWord);
        }
    }
    // Stores the pending bits and leaves none pending.
    void dropPendingWord()
    {
        storePendingWord();
        forgetPendingWord();
    }
    // For a buffer whose bytes were replaced.
    void forgetPendingWord()
    {
        mWriteWord = 0;
        mWriteEnd = 0;
    }
    // The largest value of the float forms' integers, in double precision
    // like their arithmetic.
    static F64 unsignedFloatScale(U8 bitCount) { return bitCount ? F64(lowBits(bitCount)) : 0; }
    static F64 signedFloatScale(U8 bitCount) { return bitCount > 1 ? F64(lowBits(bitCount - 1U)) : 0; }
    // The same fields at any position inside the limits, byte by byte.
    void putBitsByBytes(U64 value, U32 bitCount);
    static U64 getBitsByBytes(const U8 *data, U32 position, U32 bitCount);
    // A field that is empty, does not fit the words or could not be written
    // (false). The pending word and the fast end, which it may change, are
    // stored here from what it gives back, so that the next inlined field
    // finds them in registers rather than reloading them.
    bool writeSlow(U64 value, U8 bitCount)
    {
        const SlowWrite slow = writeSlowState(value, bitCount);
        mWriteWord = slow.word;
        mFastWriteEnd = slow.fastWriteEnd;
        return slow.written;
    }
    struct SlowWrite
    {
        U64 word;
        U32 fastWriteEnd;
        bool written;
    };
    SlowWrite writeSlowState(U64 value, U8 bitCount);
    // A field that is empty, runs past the limit (failed: the error is to
    // be set) or lies near the buffer's end, and the position after it.
    struct SlowRead
    {
        U64 value;
        U32 position;
        bool failed;
    };
    [[gnu::pure]] SlowRead readSlow(U8 bitCount) const;

    U32 mBitNum = 0;    // the position, or while bits are gathered where they end
    U32 mWriteEnd = 0;  // end of the pending bits, at most the position
    U64 mWriteWord = 0; // the pending bits; zero from bit (mWriteEnd mod 64) up
    bool mError = false;
    U32 mMaxReadBitNum = 0;
    U32 mMaxWriteBitNum = 0;
    U32 mFastWriteEnd = 0;    // whole words, within the writable limit, of a buffer the stream alone holds
    U32 mWordWriteEnd = 0;    // whole words, within the writable limit
    U32 mFastReadEnd = 0;     // 8 bytes from a field's first byte, within the readable limit
    U32 mFastWordReadEnd = 0; // whole words, within the readable limit
    U64 mReadWord = NoGatheredBits; // the gathered bits, from the position up, and the marker
    U32 mReadGatherMask = 0;  // all ones for a buffer the stream alone holds, else 0
    const U8 *mPrivateBytes = nullptr;
    // Per-connection string cache; null until a connection attaches it.
    StringTableTranslator *mStringTable = nullptr;
    // The last string written or read, for prefix sharing.
    char mStringBuffer[StringBufferSize] = {};
};

// One datagram being built or received, in its own 1500-byte array; it
// cannot grow, so a write past 1500 bytes sets the error flag.
class PacketStream : public BitStream
{
  public:
    static constexpr U32 MaxPacketSize = DefaultBufferSize;

    explicit PacketStream(U32 readableBytes = MaxPacketSize);

    // The datagram I/O is defined with the socket, a floor above this one.
    // Sends bytes [0, (position + 7) / 8) as one datagram; the socket's status.
    NetError sendTo(Socket &socket, const Address &address);
    // Receives one datagram into the own array; the stream then holds just
    // those bytes (size and readable limit, nothing writable), position 0.
    // Nothing waiting leaves it empty and gives WouldBlock. continuingPass
    // as for Socket::recvfrom.
    NetError recvFrom(Socket &socket, Address *address, bool continuingPass = false);

  private:
    U8 mPacketBuffer[MaxPacketSize] = {};
};

template <typename Decode>
[[gnu::always_inline]] inline bool BitStream::readCodes(U32 count, U32 maxCodeBits, char *destination, char *copy,
                                                         Decode decode)
{
    // The state in locals: the characters' stores could alias the stream.
    const U8 *const data = mData;
    const U32 fastEnd = mFastReadEnd;
    const U32 end = mMaxReadBitNum;
    U32 bits = gatheredBits();
    U32 position = mBitNum - bits;
    U64 word = mReadWord; // the marker above them may be anything to the codes
    for (U32 i = 0; i < count; i++)
    {
        if (bits < maxCodeBits)
        {
            const Gathered gathered = gatherAt(data, position, fastEnd, end);
            word = gathered.word;
            bits = gathered.bits;
        }
        const auto [byteValue, length] = decode(word);
        if (length > bits) [[unlikely]]
        {
            mBitNum = end;
            mReadWord = NoGatheredBits;
            mError = true;
            destination[i] = 0;
            if (copy) copy[i] = 0;
            return false;
        }
        if (copy) copy[i] = char(byteValue);
        destination[i] = char(byteValue);
        word >>= length;
        bits -= length;
        position += length;
    }
    bits &= mReadGatherMask;
    mBitNum = position + bits;
    mReadWord = withMarker(word, bits);
    return true;
}

} // namespace TNL
