/*
 * Moves bit fields between callers and a byte buffer, least significant bit first. A field travels
 * either through 64-bit words, with written bits held back in a pending word, or byte by byte near
 * the buffer's end, where a word access would run past it. The slow ways check the limits before
 * bits move: writes through reserveWrite(), which may grow the buffer, and reads through
 * canRead(). Gathered read bits are dropped before mBitNum is used as the position, and pending
 * bits are stored before the buffer is resized.
 */
#include "tnl/tnlBitStream.h"

#include "tnl/tnlAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace TNL
{

namespace
{
constexpr U32 BitsPerByte = 8;
} // namespace

BitStream::BitStream() : ByteBuffer(DefaultBufferSize)
{
    // Zeroed so that the unwritten tail bits of the last byte sent are not
    // stale heap contents.
    std::memset(mData, 0, mBufSize);
    setMaxSizes(DefaultBufferSize, DefaultBufferSize);
    clearStreamState();
}

BitStream::BitStream(U8 *data, U32 byteCount) : ByteBuffer(data, byteCount)
{
    setMaxSizes(byteCount, byteCount);
    clearStreamState();
}

BitStream::BitStream(U8 *data, U32 readableBytes, U32 writableBytes)
    : ByteBuffer(data, std::max(readableBytes, writableBytes))
{
    setMaxSizes(readableBytes, writableBytes);
    clearStreamState();
}

void BitStream::setMaxSizes(U32 readableBytes, U32 writableBytes)
{
    setMaxBitSizes(readableBytes * BitsPerByte, writableBytes * BitsPerByte);
}

void BitStream::setMaxBitSizes(U32 readableBits, U32 writableBits)
{
    U64 bufferBits = U64(mBufSize) * BitsPerByte;
    TNLAssert(readableBits <= bufferBits && writableBits <= bufferBits, "Stream limits beyond the buffer.");
    mMaxReadBitNum = readableBits;
    mMaxWriteBitNum = writableBits;
    updateFastEnds();
}

void BitStream::updateFastEnds()
{
    // For the default 1500 bytes, 187 whole words end at bit 11968 and byteWordBits is 12000 - 56
    // = 11944. Fields ending beyond these take the byte-by-byte way.
    const U64 wordBits = U64(mBufSize / sizeof(U64)) * sizeof(U64) * BitsPerByte;
    // A field's first byte at most 8 before the end: it starts at bit
    // 8 x (size - 8) + 7 at the latest, so it ends by 8 x size - 56.
    const U64 byteWordBits = mBufSize >= sizeof(U64) ? U64(mBufSize) * BitsPerByte - 56 : 0;
    mWordWriteEnd = U32(std::min<U64>(mMaxWriteBitNum, wordBits));
    // A fast end of 0 sends every write to a wrapped buffer through putBitsSlow(), which leaves
    // nothing pending.
    mFastWriteEnd = mOwnsMemory || mData == mPrivateBytes ? mWordWriteEnd : 0;
    mFastWordReadEnd = U32(std::min<U64>(mMaxReadBitNum, wordBits));
    mFastReadEnd = U32(std::min<U64>(mMaxReadBitNum, byteWordBits));
    mReadGatherMask = mOwnsMemory || mData == mPrivateBytes ? ~0u : 0u;
    dropReadBits();
}

bool BitStream::resize(U32 newSize)
{
    // Pending bits must reach the old bytes first, since resizing may move them. The fast ends
    // depend on the size and are computed anew even if resizing failed.
    dropPendingWord();
    bool grown = ByteBuffer::resize(newSize);
    updateFastEnds();
    return grown;
}

void BitStream::takeOwnership()
{
    dropPendingWord();
    ByteBuffer::takeOwnership();
    updateFastEnds();
}

void BitStream::clearStreamState()
{
    dropPendingWord();
    dropReadBits();
    mBitNum = 0;
    mError = false;
    mStringTable = nullptr;
    mStringBuffer[0] = 0;
}

void BitStream::reset()
{
    clearStreamState();
}

void BitStream::setBuffer(U8 *data, U32 size)
{
    // The old bytes may be gone or, when they are the new ones, replaced.
    forgetPendingWord();
    releaseMemory();
    mData = data;
    mBufSize = size;
    mOwnsMemory = false;
    // Position, error flag and limits stay as they were. The caller must set limits that fit the
    // new size, because the slow ways check only the limits and not mBufSize.
    updateFastEnds();
}

// ---- raw bits ----------------------------------------------------------

bool BitStream::reserveWrite(U32 bitCount)
{
    U64 end = U64(mBitNum) + bitCount;
    if (end <= mMaxWriteBitNum) return true;

    // Rounds up to bytes and adds slack: 32 bits at position 11990 end at 12022, which needs 1503
    // bytes, so the buffer grows to 3003. The last test below keeps the new size in bits within a
    // U32.
    U64 newSize = (end + BitsPerByte - 1) / BitsPerByte + DefaultBufferSize;
    // Only an owning buffer can grow; resize would otherwise shrink a larger
    // buffer whose limit was set below its size.
    if (!mOwnsMemory || newSize <= mBufSize || newSize > U64(0xFFFFFFFF) / BitsPerByte)
    {
        mError = true;
        return false;
    }
    U32 oldSize = mBufSize;
    if (!resize(U32(newSize)))
    {
        mError = true;
        return false;
    }
    std::memset(mData + oldSize, 0, mBufSize - oldSize);
    // Growing opens the whole buffer to reading as well as writing, replacing any lower limits set
    // before.
    setMaxBitSizes(mBufSize * BitsPerByte, mBufSize * BitsPerByte);
    return true;
}

bool BitStream::canRead(U32 bitCount) const
{
    return U64(mBitNum) + bitCount <= mMaxReadBitNum;
}

void BitStream::startWordAtPosition()
{
    storePendingWord();
    const U32 shift = mBitNum & 63;
    // Bits already in the word below the position are loaded so that storing the full word later
    // keeps them. Position 70 is bit 6 of word 1, so 6 bits are kept. With shift 0 there are none,
    // and lowBits() does not accept 0.
    mWriteWord = shift ? loadWord(mData + (mBitNum >> 6) * sizeof(U64)) & lowBits(shift) : 0;
    mWriteEnd = mBitNum;
}

void BitStream::putBitsSlow(U64 value, U32 bitCount)
{
    if (U64(mBitNum) + bitCount <= mWordWriteEnd)
    {
        startWordAtPosition();
        putBits(value, bitCount);
        if (mFastWriteEnd < mWordWriteEnd) dropPendingWord(); // someone else may read the bytes
    }
    else
    {
        dropPendingWord();
        putBitsByBytes(value, bitCount);
    }
}

void BitStream::putBitsByBytes(U64 value, U32 bitCount)
{
    U32 position = mBitNum;
    mBitNum += bitCount;
    while (bitCount)
    {
        // Each round fills the rest of one byte. Six bits at position 13 put three in bits 5 to 7
        // of byte 1 (mask 0xE0), then three in bits 0 to 2 of byte 2 (mask 0x07).
        U32 shift = position & 7;
        U32 count = std::min(BitsPerByte - shift, bitCount);
        U8 mask = U8(lowBits(count) << shift);
        U8 &byte = mData[position >> 3];
        byte = U8((byte & ~mask) | ((U32(value) << shift) & mask));
        value >>= count;
        position += count;
        bitCount -= count;
    }
}

U64 BitStream::getBitsByBytes(const U8 *data, U32 position, U32 bitCount)
{
    U64 value = 0;
    U32 done = 0;
    while (done < bitCount)
    {
        U32 shift = position & 7;
        U32 count = std::min(BitsPerByte - shift, bitCount - done);
        U64 bits = (data[position >> 3] >> shift) & lowBits(count);
        value |= bits << done;
        position += count;
        done += count;
    }
    return value;
}

BitStream::Gathered BitStream::gatherNearEnd(const U8 *data, U32 position, U32 end)
{
    // At or past the end this gives 0 bits, which readCodes() sees as a code longer than what is
    // left.
    const U32 bits = position < end ? std::min(end - position, SingleLoadBitCount) : 0;
    return {getBitsByBytes(data, position, bits), bits};
}

bool BitStream::writeBits(U32 bitCount, const void *bits)
{
    dropReadBits();
    if (bitCount == 0) return true;
    // Room for the whole run is reserved at once, so the pieces below need no checks and a failure
    // writes nothing.
    if (!reserveWrite(bitCount)) return false;

    const U8 *source = static_cast<const U8 *>(bits);
    U32 wholeBytes = bitCount / BitsPerByte;
    if ((mBitNum & 7) == 0)
    {
        // Aligned whole bytes need no shifting.
        dropPendingWord();
        std::memcpy(mData + (mBitNum >> 3), source, wholeBytes);
        mBitNum += wholeBytes * BitsPerByte;
    }
    else
    {
        for (U32 i = 0; i < wholeBytes; i++)
            wordsFitWrite(BitsPerByte) ? putBits(source[i], BitsPerByte) : putBitsSlow(source[i], BitsPerByte);
    }
    // The last bits come from the low end of the next source byte: 20 bits are two bytes and the
    // low four bits of the third.
    if (U32 tail = bitCount % BitsPerByte)
        wordsFitWrite(tail) ? putBits(source[wholeBytes], tail) : putBitsSlow(source[wholeBytes], tail);
    return true;
}

bool BitStream::readBits(U32 bitCount, void *bits)
{
    // While bits are gathered, mBitNum lies past the true position, so canRead() would test the
    // wrong place.
    dropReadBits();
    if (bitCount == 0) return true;
    if (!canRead(bitCount))
    {
        mError = true;
        return false;
    }

    U8 *destination = static_cast<U8 *>(bits);
    U32 wholeBytes = bitCount / BitsPerByte;
    if ((mBitNum & 7) == 0)
    {
        std::memcpy(destination, mData + (mBitNum >> 3), wholeBytes);
        mBitNum += wholeBytes * BitsPerByte;
    }
    else
    {
        // Inside the limit, so none of these fails.
        for (U32 i = 0; i < wholeBytes; i++)
            destination[i] = U8(readInt64(BitsPerByte));
    }
    if (U32 tail = bitCount % BitsPerByte) destination[wholeBytes] = U8(readInt64(U8(tail)));
    return true;
}

bool BitStream::readBool(bool *value)
{
    *value = readFlag();
    // The error flag stays set, so an earlier failed read also gives false here.
    return !mError;
}

BitStream::SlowWrite BitStream::writeSlowState(U64 value, U8 bitCount)
{
    dropReadBits();
    const bool written = bitCount && reserveWrite(bitCount);
    if (written) putBitsSlow(value, bitCount);
    return {mWriteWord, mFastWriteEnd, written};
}

BitStream::SlowRead BitStream::readSlow(U8 bitCount) const
{
    if (bitCount == 0) return {0, mBitNum, false};
    if (!canRead(bitCount)) return {0, mBitNum, true};
    // Past a single load: one or two whole words.
    if (wordsFitRead(bitCount))
    {
        const U8 *word = mData + (mBitNum >> 6) * sizeof(U64);
        const U32 shift = mBitNum & 63;
        U64 value = loadWord(word) >> shift;
        // 64 bits at position 10 take 54 from the first word and 10 from the next, moved up by 54.
        // Shift 0 never gets here, so the shift by 64 - shift stays below 64.
        if (shift + bitCount > 64) value |= loadWord(word + sizeof(U64)) << (64 - shift);
        return {value & lowBits(bitCount), mBitNum + bitCount, false};
    }
    // The field lies near the buffer's end.
    return {getBitsByBytes(mData, mBitNum, bitCount), mBitNum + bitCount, false};
}

// ---- strings and buffers -------------------------------------------------

void BitStream::writeStringTableEntry(const StringTableEntry &entry)
{
    if (mStringTable)
    {
        mStringTable->writeStringTableEntry(this, entry);
        return;
    }
    writeString(entry.getString(), MaxWireStringLength);
}

StringTableEntry BitStream::readStringTableEntry()
{
    if (mStringTable)
        return mStringTable->readStringTableEntry(this);
    char text[StringBufferSize];
    readString(text);
    return StringTableEntry(text, true);
}

bool BitStream::writeByteBuffer(const ByteBuffer *buffer)
{
    dropReadBits();
    U32 size = buffer->getBufferSize();
    // This refusal leaves the error flag alone, so only the return value tells of it.
    if (size > MaxWireByteBufferSize) return false;
    // Size field and bytes are reserved together, so a stream without room never ends up with a
    // size that has no data after it.
    if (!reserveWrite(ByteBufferSizeBitCount + size * BitsPerByte)) return false;
    writeInt(size, ByteBufferSizeBitCount);
    return writeBits(size * BitsPerByte, buffer->getBuffer());
}

bool BitStream::readByteBuffer(ByteBuffer *buffer)
{
    U32 size = readInt(ByteBufferSizeBitCount);
    if (!isValid()) return false;
    // Owning comes first because the resize may have to grow the buffer. The 10-bit size keeps it
    // to at most 1023 bytes, whatever the stream says.
    buffer->takeOwnership();
    buffer->resize(size);
    if (buffer->getBufferSize() != size)
    {
        mError = true;
        return false;
    }
    return readBits(size * BitsPerByte, buffer->getBuffer());
}

// ---- packets ---------------------------------------------------------------

PacketStream::PacketStream(U32 readableBytes)
    : BitStream(mPacketBuffer, std::min(readableBytes, MaxPacketSize), MaxPacketSize)
{
    // The array is a member, so the base class sees it as wrapped memory. Declaring it private
    // turns on pending and gathered bits for as long as mData points at it.
    setPrivateBytes(mPacketBuffer);
}

} // namespace TNL
