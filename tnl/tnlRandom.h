// The process-wide random generator: sequence numbers, nonces, puzzle
// nonces, keys, arranged secrets, player ids and game randomness all draw
// from it. It is libtomcrypt's Yarrow, fed at first use from the operating
// system's entropy so that no value can be predicted from the clock.
//
// Main thread only: there is no lock.
#pragma once

#include "tnl/tnlTypes.h"

namespace TNL
{
namespace Random
{

// Bytes of operating-system entropy mixed in when the generator starts.
constexpr U32 SystemSeedBytes = 32;
// Yarrow is re-keyed once more than this many entropy bytes were added.
constexpr U32 ReseedEntropyBytes = 15;

// count bytes from the generator.
void read(U8 *destination, U32 count);

// Four generator bytes, the first the most significant.
U32 readU32();

// A value in [min, max]. min == max returns min without drawing; the full
// range (0, 0xFFFFFFFF) returns readU32(). max < min is a fatal assertion.
U32 readI(U32 min, U32 max);

// readU32() / 4294967295, in [0, 1] with both ends included.
F32 readF();

// Bit 0 of one generator byte.
bool readB();

// Mixes count bytes into the pool; once more than 15 bytes were added since
// the last re-key the generator is re-keyed from the pool.
void addEntropy(const U8 *bytes, U32 count);

// libtomcrypt's generator record (a prng_state *) and the index under which
// the Yarrow descriptor is registered, for the key code that hands both to
// the library. Both initialise the generator on first use.
void *getGenerator();
int getGeneratorIndex();

} // namespace Random
} // namespace TNL
