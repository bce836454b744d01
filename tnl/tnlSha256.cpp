#include "tnl/tnlSha256.h"

#include <tomcrypt.h>

namespace TNL
{

void computeSha256(const U8 *bytes, U32 count, U8 digest[Sha256DigestSize])
{
    hash_state state;
    sha256_init(&state);
    // The library checks its input pointer even for an empty input.
    if (count > 0) sha256_process(&state, bytes, count);
    sha256_done(&state, digest);
}

} // namespace TNL
