/*
 * Holds a block of bytes and converts it to CRC, Base64, hex and MD5 results. Whether the block is
 * owned decides what may happen to it: owned memory can be reallocated and is freed on release,
 * while wrapped memory can only shrink until takeOwnership() copies it. The converting methods
 * first call storeHeldBits(), so that bits a subclass still holds reach the bytes before they are
 * read. Each conversion leaves the source bytes alone and returns a new owning buffer.
 */
#include "tnl/tnlByteBuffer.h"

#include <tomcrypt.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace TNL
{

namespace
{

constexpr U32 CrcTableSize = 256;
constexpr U32 CrcPolynomial = 0xEDB88320; // IEEE 802.3, reflected
constexpr U32 MD5DigestBytes = 16;

// Built on first use; the first call happens on the main thread.
U32 gCrcTable[CrcTableSize];
bool gCrcTableBuilt = false;

// Each entry is the CRC effect of one byte value, worked out by eight single-bit steps. For 128,
// seven shifts bring the value down to 1 and the eighth turns it into the polynomial, so entry 128
// is 0xEDB88320.
void buildCrcTable()
{
    for (U32 i = 0; i < CrcTableSize; i++)
    {
        U32 value = i;
        for (U32 bit = 0; bit < 8; bit++)
            value = (value & 1) ? (value >> 1) ^ CrcPolynomial : value >> 1;
        gCrcTable[i] = value;
    }
    gCrcTableBuilt = true;
}

// libtomcrypt rejects null inputs even for zero lengths.
const unsigned char *nonNull(const U8 *data)
{
    static const unsigned char empty = 0;
    return data ? data : &empty;
}

U8 hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return U8(c - '0');
    if (c >= 'a' && c <= 'f')
        return U8(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return U8(c - 'A' + 10);
    return 0;
}

} // namespace

ByteBuffer::ByteBuffer(U32 size) : mData(static_cast<U8 *>(std::malloc(size))), mBufSize(size), mOwnsMemory(true)
{
}

ByteBuffer::ByteBuffer(U8 *data, U32 size) : mData(data), mBufSize(size), mOwnsMemory(false)
{
}

ByteBuffer::~ByteBuffer()
{
    releaseMemory();
}

void ByteBuffer::releaseMemory()
{
    // Clearing the fields afterwards makes a second call harmless, so the destructor can follow an
    // earlier release without freeing twice.
    if (mOwnsMemory)
        std::free(mData);
    mData = nullptr;
    mBufSize = 0;
    mOwnsMemory = false;
}

bool ByteBuffer::resize(U32 newSize)
{
    // Tested before ownership, so wrapped memory can shrink too. The block itself keeps its
    // length; only the recorded size drops.
    if (newSize <= mBufSize)
    {
        mBufSize = newSize;
        return false;
    }
    if (!mOwnsMemory)
        return false;
    // The block may move here, so pointers taken from getBuffer() earlier must not be used after a
    // successful growth.
    mData = static_cast<U8 *>(std::realloc(mData, newSize));
    mBufSize = newSize;
    return true;
}

bool ByteBuffer::appendBuffer(const U8 *bytes, U32 count)
{
    U32 oldSize = mBufSize;
    // A wrapped sum would read as a shrink.
    if (count > UINT32_MAX - oldSize || !resize(oldSize + count))
        return false;
    std::memcpy(mData + oldSize, bytes, count);
    return true;
}

void ByteBuffer::takeOwnership()
{
    if (mOwnsMemory)
        return;
    // The wrapped block is left to its owner, and only the pointer to it is replaced.
    U8 *copy = static_cast<U8 *>(std::malloc(mBufSize));
    if (mBufSize)
        std::memcpy(copy, mData, mBufSize);
    mData = copy;
    mOwnsMemory = true;
}

U32 ByteBuffer::calculateCRC(U32 start, U32 end, U32 crcValue) const
{
    storeHeldBits();
    // An empty range behaves differently by position: start at or past the size gives 0, while end
    // <= start inside the buffer returns crcValue unchanged.
    if (start >= mBufSize)
        return 0;
    if (!gCrcTableBuilt)
        buildCrcTable();
    if (end > mBufSize)
        end = mBufSize;
    for (U32 i = start; i < end; i++)
        crcValue = (crcValue >> 8) ^ gCrcTable[(mData[i] ^ crcValue) & 0xFF];
    return crcValue;
}

RefPtr<ByteBuffer> ByteBuffer::encodeBase64() const
{
    storeHeldBits();
    // The encoder writes its own NUL after the text.
    unsigned long outLength = mBufSize / 3 * 4 + 9;
    RefPtr<ByteBuffer> result = new ByteBuffer(U32(outLength));
    // outLength goes in as the room available and comes back as the text length without the NUL.
    // For 5 bytes the room is 5 / 3 * 4 + 9 = 13, the text is 8 characters and the final size is
    // 9.
    if (base64_encode(nonNull(mData), mBufSize, result->getBuffer(), &outLength) != CRYPT_OK)
        outLength = 0;
    result->getBuffer()[outLength] = 0;
    result->resize(U32(outLength) + 1);
    return result;
}

RefPtr<ByteBuffer> ByteBuffer::decodeBase64() const
{
    storeHeldBits();
    U32 textLength = mData ? U32(strnlen(reinterpret_cast<const char *>(mData), mBufSize)) : 0;
    // Decoded bytes never outnumber the text; zeroed (with one spare byte so
    // the block is never empty) so a failed decode exposes no stale heap bytes.
    unsigned long outLength = textLength;
    RefPtr<ByteBuffer> result = new ByteBuffer(textLength + 1);
    std::memset(result->getBuffer(), 0, textLength + 1);
    base64_decode(nonNull(mData), textLength, result->getBuffer(), &outLength);
    result->resize(outLength < textLength ? U32(outLength) : textLength);
    return result;
}

RefPtr<ByteBuffer> ByteBuffer::encodeBase16() const
{
    storeHeldBits();
    static const char digits[] = "0123456789abcdef";
    RefPtr<ByteBuffer> result = new ByteBuffer(mBufSize * 2 + 1);
    U8 *out = result->getBuffer();
    for (U32 i = 0; i < mBufSize; i++)
    {
        *out++ = U8(digits[mData[i] >> 4]);
        *out++ = U8(digits[mData[i] & 0xF]);
    }
    *out = 0;
    return result;
}

RefPtr<ByteBuffer> ByteBuffer::decodeBase16() const
{
    storeHeldBits();
    // The division also drops the NUL that encodeBase16() counts: 3 bytes encode to size 7, and 7
    // / 2 gives 3 bytes back.
    U32 byteCount = mBufSize / 2;
    RefPtr<ByteBuffer> result = new ByteBuffer(byteCount);
    const char *text = reinterpret_cast<const char *>(mData);
    for (U32 i = 0; i < byteCount; i++)
        result->getBuffer()[i] = U8(hexDigitValue(text[i * 2]) << 4 | hexDigitValue(text[i * 2 + 1]));
    return result;
}

RefPtr<ByteBuffer> ByteBuffer::computeMD5Hash(U32 length) const
{
    storeHeldBits();
    if (length == 0 || length > mBufSize)
        length = mBufSize;
    RefPtr<ByteBuffer> result = new ByteBuffer(MD5DigestBytes);
    hash_state state;
    md5_init(&state);
    md5_process(&state, nonNull(mData), length);
    md5_done(&state, result->getBuffer());
    return result;
}

} // namespace TNL
