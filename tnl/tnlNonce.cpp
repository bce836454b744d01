/*
 * Holds an eight-byte nonce with a validity flag, and converts it to and from streams, integers
 * and byte lists. Comparison and toBytes consult the flag; write and toU64 use the bytes as they
 * stand.
 */
#include "tnl/tnlNonce.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlRandom.h"

#include <cstring>

namespace TNL
{

Nonce::Nonce(const U8 bytes[NonceSize]) : mValid(true)
{
    std::memcpy(mData, bytes, NonceSize);
}

void Nonce::getRandom()
{
    Random::read(mData, NonceSize);
    mValid = true;
}

U64 Nonce::toU64() const
{
    // The first byte ends up highest: 01 02 followed by six zero bytes gives 0x0102000000000000.
    U64 value = 0;
    for (U32 i = 0; i < NonceSize; i++)
        value = (value << 8) | mData[i];
    return value;
}

bool Nonce::operator==(const Nonce &other) const
{
    return mValid && other.mValid && std::memcmp(mData, other.mData, NonceSize) == 0;
}

void Nonce::write(BitStream *stream) const
{
    stream->writeBits(NonceBitCount, mData);
}

void Nonce::read(BitStream *stream)
{
    // Reading into a local keeps the old bytes when the read fails; only the flag changes.
    U8 bytes[NonceSize];
    mValid = stream->readBits(NonceBitCount, bytes);
    if (mValid) std::memcpy(mData, bytes, NonceSize);
}

Vector<U8> Nonce::toBytes() const
{
    Vector<U8> bytes;
    if (!mValid) return bytes;
    for (U32 i = 0; i < NonceSize; i++)
        bytes.push_back(mData[i]);
    return bytes;
}

Nonce Nonce::fromBytes(const Vector<U8> &bytes)
{
    if (U32(bytes.size()) != NonceSize) return Nonce();
    U8 data[NonceSize];
    for (U32 i = 0; i < NonceSize; i++)
        data[i] = bytes[S32(i)];
    return Nonce(data);
}

} // namespace TNL
