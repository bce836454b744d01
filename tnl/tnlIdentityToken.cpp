/*
 * Packs an address, a nonce and a salt into one fixed-size block and hashes it, so equal inputs
 * give equal tokens whatever the machine's byte order.
 */
#include "tnl/tnlIdentityToken.h"

#include "tnl/tnlAddress.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlSha256.h"

#include <cstring>

namespace TNL
{

namespace
{

constexpr U32 PortBytes = 2;
constexpr U32 NetNumberBytes = AddressWordCount * 4;
// The writes below must fill this exactly: 2 + 16 + 8 + 12 = 38 bytes.
constexpr U32 TokenInputBytes = PortBytes + NetNumberBytes + Nonce::NonceSize + IdentitySaltSize;

U8 *putLowByteFirst(U8 *out, U32 value, U32 byteCount)
{
    // Port 28000 is 0x6D60 and goes out as 60 6D.
    for (U32 i = 0; i < byteCount; i++)
        *out++ = U8(value >> (8 * i));
    return out;
}

} // namespace

U32 computeIdentityToken(const Address &address, const Nonce &nonce, const U8 salt[IdentitySaltSize])
{
    U8 input[TokenInputBytes];
    U8 *out = putLowByteFirst(input, address.port, PortBytes);
    for (U32 word = 0; word < AddressWordCount; word++)
        out = putLowByteFirst(out, address.netNum[word], 4);
    std::memcpy(out, nonce.getData(), Nonce::NonceSize);
    std::memcpy(out + Nonce::NonceSize, salt, IdentitySaltSize);

    U8 digest[Sha256DigestSize];
    computeSha256(input, TokenInputBytes, digest);
    return U32(digest[0]) | (U32(digest[1]) << 8) | (U32(digest[2]) << 16) | (U32(digest[3]) << 24);
}

} // namespace TNL
