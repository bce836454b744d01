#include "tnl/tnlBitStream.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlHuffmanStringProcessor.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace TNL
{

namespace
{
constexpr U32 BitsPerByte = 8;

constexpr U64 lowBitMask(U32 bitCount)
{
    return bitCount >= 64 ? ~U64(0) : (U64(1) << bitCount) - 1;
}

U64 loadLittleEndian(const U8 *bytes)
{
    U64 word;
    std::memcpy(&word, bytes, sizeof(word));
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

void storeLittleEndian(U8 *bytes, U64 word)
{
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(bytes, &word, sizeof(word));
}

// Replaces bits [shift, shift + count) of the word at bytes with value's low bits.
void storeWordBits(U8 *bytes, U64 value, U32 shift, U32 count)
{
    U64 mask = lowBitMask(count) << shift;
    U64 word = loadLittleEndian(bytes);
    storeLittleEndian(bytes, (word & ~mask) | ((value << shift) & mask));
}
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
}

void BitStream::clearStreamState()
{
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
    releaseMemory();
    mData = data;
    mBufSize = size;
    mOwnsMemory = false;
}

// ---- raw bits ----------------------------------------------------------

bool BitStream::reserveWrite(U32 bitCount)
{
    U64 end = U64(mBitNum) + bitCount;
    if (end <= mMaxWriteBitNum) return true;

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
    mMaxReadBitNum = mMaxWriteBitNum = mBufSize * BitsPerByte;
    return true;
}

bool BitStream::canRead(U32 bitCount) const
{
    return U64(mBitNum) + bitCount <= mMaxReadBitNum;
}

// Fields go through the buffer's 64-bit words (little-endian, at offsets
// that are multiples of 8 from the start), at most two per field. Reusing
// the same word addresses lets each load be served from the previous store;
// unaligned overlapping words would stall on every small write. Near the end
// of a buffer whose size is not a multiple of 8, fields go byte by byte.
bool BitStream::wordsFit(U32 position, U32 bitCount) const
{
    U32 lastWordEnd = (((position + bitCount - 1) >> 6) + 1) * sizeof(U64);
    return lastWordEnd <= mBufSize;
}

void BitStream::putBits(U64 value, U32 bitCount)
{
    U32 position = mBitNum;
    mBitNum += bitCount;
    if (wordsFit(position, bitCount))
    {
        U8 *word = mData + (position >> 6) * sizeof(U64);
        U32 shift = position & 63;
        U32 firstCount = std::min(bitCount, 64 - shift);
        storeWordBits(word, value, shift, firstCount);
        if (firstCount < bitCount)
            storeWordBits(word + sizeof(U64), value >> firstCount, 0, bitCount - firstCount);
        return;
    }
    while (bitCount)
    {
        U32 shift = position & 7;
        U32 count = std::min(BitsPerByte - shift, bitCount);
        U8 mask = U8(lowBitMask(count) << shift);
        U8 &byte = mData[position >> 3];
        byte = U8((byte & ~mask) | ((U32(value) << shift) & mask));
        value >>= count;
        position += count;
        bitCount -= count;
    }
}

U64 BitStream::getBits(U32 bitCount) const
{
    U32 position = mBitNum;
    if (wordsFit(position, bitCount))
    {
        const U8 *word = mData + (position >> 6) * sizeof(U64);
        U32 shift = position & 63;
        U32 firstCount = std::min(bitCount, 64 - shift);
        U64 value = (loadLittleEndian(word) >> shift) & lowBitMask(firstCount);
        if (firstCount < bitCount)
            value |= (loadLittleEndian(word + sizeof(U64)) & lowBitMask(bitCount - firstCount)) << firstCount;
        return value;
    }

    U64 value = 0;
    U32 done = 0;
    while (done < bitCount)
    {
        U32 shift = position & 7;
        U32 count = std::min(BitsPerByte - shift, bitCount - done);
        U64 bits = (mData[position >> 3] >> shift) & lowBitMask(count);
        value |= bits << done;
        position += count;
        done += count;
    }
    return value;
}

bool BitStream::writeBits(U32 bitCount, const void *bits)
{
    if (bitCount == 0) return true;
    if (!reserveWrite(bitCount)) return false;

    const U8 *source = static_cast<const U8 *>(bits);
    U32 wholeBytes = bitCount / BitsPerByte;
    if ((mBitNum & 7) == 0)
    {
        // Aligned whole bytes need no shifting.
        std::memcpy(mData + (mBitNum >> 3), source, wholeBytes);
        mBitNum += wholeBytes * BitsPerByte;
    }
    else
    {
        for (U32 i = 0; i < wholeBytes; i++)
            putBits(source[i], BitsPerByte);
    }
    if (U32 tail = bitCount % BitsPerByte) putBits(source[wholeBytes], tail);
    return true;
}

bool BitStream::readBits(U32 bitCount, void *bits)
{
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
        for (U32 i = 0; i < wholeBytes; i++)
        {
            destination[i] = U8(getBits(BitsPerByte));
            mBitNum += BitsPerByte;
        }
    }
    if (U32 tail = bitCount % BitsPerByte)
    {
        destination[wholeBytes] = U8(getBits(tail));
        mBitNum += tail;
    }
    return true;
}

bool BitStream::writeFlag(bool value)
{
    if (!reserveWrite(1)) return false;
    putBits(value ? 1 : 0, 1);
    return value;
}

bool BitStream::readFlag()
{
    if (!canRead(1))
    {
        mError = true;
        return false;
    }
    bool value = (mData[mBitNum >> 3] >> (mBitNum & 7)) & 1;
    mBitNum++;
    return value;
}

bool BitStream::readBool(bool *value)
{
    *value = readFlag();
    return !mError;
}

// ---- integers and reals --------------------------------------------------

void BitStream::writeInt(U32 value, U8 bitCount)
{
    TNLAssert(bitCount <= MaxIntBitCount, "bitCount must be less then 32, for 64 bit, use writeInt64");
    writeInt64(value, bitCount);
}

U32 BitStream::readInt(U8 bitCount)
{
    TNLAssert(bitCount <= MaxIntBitCount, "bitCount must be less then 32, for 64 bit, use readInt64");
    return U32(readInt64(bitCount));
}

void BitStream::writeSignedInt(S32 value, U8 bitCount)
{
    writeInt(U32(value), bitCount);
}

S32 BitStream::readSignedInt(U8 bitCount)
{
    U32 value = readInt(bitCount);
    if (bitCount == 0 || bitCount == MaxIntBitCount) return S32(value);
    U32 signBit = U32(1) << (bitCount - 1);
    return S32((value ^ signBit) - signBit);
}

void BitStream::writeInt64(U64 value, U8 bitCount)
{
    TNLAssert(bitCount <= MaxInt64BitCount, "bitCount must be at most 64");
    if (bitCount && reserveWrite(bitCount)) putBits(value, bitCount);
}

U64 BitStream::readInt64(U8 bitCount)
{
    TNLAssert(bitCount <= MaxInt64BitCount, "bitCount must be at most 64");
    if (bitCount == 0) return 0;
    if (!canRead(bitCount))
    {
        mError = true;
        return 0;
    }
    U64 value = getBits(bitCount);
    mBitNum += bitCount;
    return value;
}

void BitStream::writeRangedU32(U32 value, U32 rangeStart, U32 rangeEnd)
{
    writeInt(value - rangeStart, U8(rangedU32BitCount(rangeStart, rangeEnd)));
}

U32 BitStream::readRangedU32(U32 rangeStart, U32 rangeEnd)
{
    return readInt(U8(rangedU32BitCount(rangeStart, rangeEnd))) + rangeStart;
}

void BitStream::writeEnum(U32 value, U32 valueCount)
{
    writeInt(value, U8(ceilLog2(valueCount)));
}

U32 BitStream::readEnum(U32 valueCount)
{
    return readInt(U8(ceilLog2(valueCount)));
}

namespace
{
F64 unsignedFloatScale(U8 bitCount)
{
    return F64(lowBitMask(bitCount));
}
F64 signedFloatScale(U8 bitCount)
{
    return bitCount ? F64(lowBitMask(bitCount - 1)) : 0;
}
} // namespace

void BitStream::writeFloat(F32 f, U8 bitCount)
{
    TNLAssert(f >= 0 && f <= 1, "writeFloat Must be between 0.0 and 1.0");
    writeInt(U32(std::floor(f * unsignedFloatScale(bitCount) + 0.5)), bitCount);
}

F32 BitStream::readFloat(U8 bitCount)
{
    U32 value = readInt(bitCount);
    F64 scale = unsignedFloatScale(bitCount);
    return scale > 0 ? F32(value / scale) : 0;
}

void BitStream::writeSignedFloat(F32 f, U8 bitCount)
{
    TNLAssert(f >= -1 && f <= 1, "writeSignedFloat Must be between -1.0 and 1.0");
    writeSignedInt(S32(f * signedFloatScale(bitCount)), bitCount);
}

F32 BitStream::readSignedFloat(U8 bitCount)
{
    S32 value = readSignedInt(bitCount);
    F64 scale = signedFloatScale(bitCount);
    return scale > 0 ? F32(value / scale) : 0;
}

// ---- strings and buffers -------------------------------------------------

void BitStream::writeString(const char *text, U8 maxLength)
{
    if (!text) text = "";
    U32 limit = std::min<U32>(maxLength, MaxWireStringLength);

    U32 shared = 0;
    while (shared < limit && text[shared] && text[shared] == mStringBuffer[shared])
        shared++;

    // Copy only up to the NUL: the comparison above never looks past it.
    U32 length = shared + U32(strnlen(text + shared, limit - shared));
    std::memcpy(mStringBuffer + shared, text + shared, length - shared);
    mStringBuffer[length] = 0;
    mStringBuffer[limit] = 0;

    if (writeFlag(shared >= MinStringPrefixLength))
    {
        writeInt(shared, StringPrefixLengthBitCount);
        HuffmanStringProcessor::writeHuffBuffer(*this, text + shared, limit - shared);
    }
    else
        HuffmanStringProcessor::writeHuffBuffer(*this, text, limit);
}

void BitStream::readString(char destination[StringBufferSize])
{
    if (readFlag())
    {
        U32 prefix = readInt(StringPrefixLengthBitCount);
        // The remainder must fit behind the prefix; a longer one is malformed.
        HuffmanStringProcessor::readHuffBuffer(*this, mStringBuffer + prefix, StringBufferSize - prefix);
    }
    else
        HuffmanStringProcessor::readHuffBuffer(*this, mStringBuffer, StringBufferSize);

    mStringBuffer[MaxWireStringLength] = 0;
    std::memcpy(destination, mStringBuffer, StringBufferSize);
}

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
    U32 size = buffer->getBufferSize();
    if (size > MaxWireByteBufferSize) return false;
    if (!reserveWrite(ByteBufferSizeBitCount + size * BitsPerByte)) return false;
    writeInt(size, ByteBufferSizeBitCount);
    return writeBits(size * BitsPerByte, buffer->getBuffer());
}

bool BitStream::readByteBuffer(ByteBuffer *buffer)
{
    U32 size = readInt(ByteBufferSizeBitCount);
    if (!isValid()) return false;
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
}

} // namespace TNL
