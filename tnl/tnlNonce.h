// The 64-bit random value that names a connection attempt, serves as a
// puzzle nonce and, in the game and master protocol, as a player identity.
#pragma once

#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

namespace TNL
{

class BitStream;

class Nonce
{
  public:
    static constexpr U32 NonceSize = 8;                 // bytes
    static constexpr U32 NonceBitCount = NonceSize * 8; // on the wire

    // Invalid, all bytes zero.
    Nonce() = default;
    // A valid copy of NonceSize bytes.
    explicit Nonce(const U8 bytes[NonceSize]);

    // NonceSize bytes from the process-wide generator; valid.
    void getRandom();

    bool isValid() const { return mValid; }
    const U8 *getData() const { return mData; }

    // The bytes read as a big-endian number.
    U64 toU64() const;

    // Equal only when both are valid and every byte matches: an invalid
    // nonce differs from every nonce, itself included.
    bool operator==(const Nonce &other) const;
    bool operator!=(const Nonce &other) const { return !(*this == other); }

    // Only the bytes travel. A nonce read whole is valid; a read past the
    // end of the stream sets its error flag and leaves the nonce invalid.
    void write(BitStream *stream) const;
    void read(BitStream *stream);

    // The byte-list form of a player identity in the master protocol: the
    // NonceSize bytes in order, or none for an invalid nonce.
    Vector<U8> toBytes() const;
    // Valid only from exactly NonceSize bytes; any other length leaves an
    // invalid nonce, which matches nothing.
    static Nonce fromBytes(const Vector<U8> &bytes);

  private:
    bool mValid = false;
    U8 mData[NonceSize] = {};
};

} // namespace TNL
