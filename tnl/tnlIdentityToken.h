// Identity tokens: a server's stateless proof that a client receives packets
// at the address it claims. The server hands a token out in its challenge
// response and expects it back in the connect request; only the server that
// made a token (it holds the salt) can check it.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

class Address;
class Nonce;

// Random bytes a network interface draws once and mixes into its tokens.
constexpr U32 IdentitySaltSize = 12;

// SHA-256 over the port (2 bytes), the four net-number words (4 bytes each),
// every field low byte first, then the nonce's 8 bytes and the salt; the
// token is digest bytes 0 to 3, low byte first.
U32 computeIdentityToken(const Address &address, const Nonce &nonce, const U8 salt[IdentitySaltSize]);

} // namespace TNL
