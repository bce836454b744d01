// A reference-counted block of bytes: packet bodies, call arguments, keys,
// file parts. It either owns its memory (allocated here, freed here) or wraps
// memory the caller owns and keeps alive for the buffer's lifetime.
#pragma once

#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class ByteBuffer : public Object
{
public:
    // Owns size new bytes; their contents are undefined.
    explicit ByteBuffer(U32 size = 0);

    // Wraps the caller's bytes without owning them.
    ByteBuffer(U8 *data, U32 size);

    // Frees the bytes when owning.
    ~ByteBuffer() override;

    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    // The bytes with everything written to them. The writable ones may be
    // changed by the caller.
    U8 *getBuffer()
    {
        releaseHeldBits();
        return mData;
    }
    const U8 *getBuffer() const
    {
        storeHeldBits();
        return mData;
    }
    U32 getBufferSize() const { return mBufSize; }
    bool ownsMemory() const { return mOwnsMemory; }

    // Shrinking (or same size) only lowers the size and returns false.
    // Growing reallocates an owning buffer (contents kept) and returns true;
    // a buffer over external memory cannot grow and returns false unchanged.
    virtual bool resize(U32 newSize);

    // Grows by count and copies the bytes to the old end. False (nothing
    // copied) when the buffer cannot grow, which includes count 0 and a
    // count that would overflow the 32-bit size.
    bool appendBuffer(const U8 *bytes, U32 count);

    // Copies external bytes into memory of its own; no-op when owning.
    virtual void takeOwnership();

    // CRC-32 (reflected IEEE table, no pre- or post-inversion) of bytes
    // [start, min(end, size)), starting from crcValue. 0 when start >= size.
    U32 calculateCRC(U32 start, U32 end, U32 crcValue) const;

    // Each result below is a new owning buffer.

    // Base64 text of all bytes plus a NUL, which the size counts.
    RefPtr<ByteBuffer> encodeBase64() const;
    // Bytes of this buffer's Base64 text (read up to the first NUL).
    RefPtr<ByteBuffer> decodeBase64() const;
    // Two lower-case hex digits per byte, high nibble first, plus a NUL.
    RefPtr<ByteBuffer> encodeBase16() const;
    // size / 2 bytes from hex pairs; an odd last character is ignored and a
    // character that is not a hex digit counts as 0.
    RefPtr<ByteBuffer> decodeBase16() const;
    // 16-byte MD5 digest of the first length bytes (0 or more than the size
    // means the whole buffer).
    RefPtr<ByteBuffer> computeMD5Hash(U32 length = 0) const;

protected:
    // Frees owned bytes and forgets them; leaves the buffer empty, not owning.
    void releaseMemory();

    // Every reader of the bytes here calls this first: a subclass that keeps
    // written bits outside them for speed (a bit stream's pending word) puts
    // them into the bytes, and may go on keeping them.
    virtual void storeHeldBits() const {}
    // As storeHeldBits, before the bytes may change: the subclass keeps none
    // outside them from then on.
    virtual void releaseHeldBits() {}

    U8 *mData = nullptr;
    U32 mBufSize = 0;
    bool mOwnsMemory = false;
};

} // namespace TNL
