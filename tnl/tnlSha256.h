// SHA-256 digests for identity tokens, client puzzles, packet seals and
// signed hashes.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{

constexpr U32 Sha256DigestSize = 32; // bytes

// Digest of count bytes; bytes may be null when count is 0.
void computeSha256(const U8 *bytes, U32 count, U8 digest[Sha256DigestSize]);

} // namespace TNL
