/*
 * Issues server nonces, checks proof-of-work solutions against them and searches for such
 * solutions. Solver and checker share checkOneSolution(), so both hash the same byte layout. A
 * solution is tied to one of two live server nonces, and each has its own table of client nonces
 * already used. tick() must be called regularly to retire the older nonce together with its table.
 */
#include "tnl/tnlClientPuzzle.h"

#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"
#include "tnl/tnlSha256.h"

#include <cstring>
#include <utility>

namespace TNL
{

namespace
{

constexpr U32 BitsPerByte = 8;
constexpr U32 PuzzleInputBytes = 4 + 4 + 2 * Nonce::NonceSize;
constexpr U32 MaxPuzzleDifficulty = Sha256DigestSize * BitsPerByte;

U8 *putBigEndian(U8 *out, U32 value)
{
    // The shift is signed so that the loop can end below zero. 0x01020304 is written as 01 02 03
    // 04, and the returned pointer is where the next field goes.
    for (S32 shift = 24; shift >= 0; shift -= 8)
        *out++ = U8(value >> shift);
    return out;
}

bool hasLeadingZeroBits(const U8 digest[Sha256DigestSize], U32 bitCount)
{
    U32 index = 0;
    // Stops with 1 to 8 bits left for the mask, which keeps index inside the digest even for 256
    // bits. For 17 bits, two bytes must be zero and the mask 0x80 tests the top bit of the third;
    // for 0 bits the mask is 0 and everything passes.
    while (bitCount > BitsPerByte)
    {
        if (digest[index++] != 0) return false;
        bitCount -= BitsPerByte;
    }
    U8 mask = U8(0xFF << (BitsPerByte - bitCount));
    return (digest[index] & mask) == 0;
}

} // namespace

// ---- used-nonce table -------------------------------------------------------

UsedNonceTable::UsedNonceTable() : mChunker(DefaultChunkSize)
{
    reset();
}

void UsedNonceTable::reset()
{
    // Frees the old bucket array along with the entries, so a new array has to be allocated and
    // zeroed before the table is used again.
    mChunker.freeBlocks();
    mBucketCount = 2 * Random::readI(UsedNonceBucketHalfMin, UsedNonceBucketHalfMax) + 1;
    U32 arrayBytes = mBucketCount * U32(sizeof(Entry *));
    mBuckets = static_cast<Entry **>(mChunker.alloc(arrayBytes));
    std::memset(mBuckets, 0, arrayBytes);
}

bool UsedNonceTable::checkAdd(const Nonce &nonce)
{
    // A reference to the bucket head, so that the new entry can be linked in front of the chain
    // below.
    Entry *&bucket = mBuckets[nonce.toU64() % mBucketCount];
    for (Entry *walk = bucket; walk; walk = walk->next)
        if (walk->nonce == nonce) return false;
    Entry *entry = new (mChunker.alloc(sizeof(Entry))) Entry{nonce, bucket};
    bucket = entry;
    return true;
}

// ---- puzzles ----------------------------------------------------------------

ClientPuzzles::ClientPuzzles()
{
    mCurrentNonce.getRandom();
    mPreviousNonce.getRandom();
}

void ClientPuzzles::tick(U32 currentTimeMs)
{
    // The unsigned difference survives a clock wrap: from 0xFFFFF000 to 0x00007000 it is 32768 ms,
    // which rotates.
    if (currentTimeMs - mLastRotationTimeMs <= PuzzleRotationPeriodMs) return;
    mLastRotationTimeMs = currentTimeMs;
    mPreviousNonce = mCurrentNonce;
    // Swapping first means the reset hits the table of the nonce being dropped. The nonces
    // accepted under the still valid previous one stay recorded.
    std::swap(mCurrentTable, mPreviousTable);
    mCurrentTable->reset();
    mCurrentNonce.getRandom();
}

PuzzleResult ClientPuzzles::checkSolution(U32 solution, const Nonce &clientNonce, const Nonce &serverNonce,
                                          U32 difficulty, U32 identityToken)
{
    if (difficulty != mCurrentDifficulty) return DifficultyMismatch;

    UsedNonceTable *table;
    if (serverNonce == mCurrentNonce)
        table = mCurrentTable;
    else if (serverNonce == mPreviousNonce)
        table = mPreviousTable;
    else
        return ServerNonceUnknown;

    // The proof is checked before the table is touched, so a wrong solution neither uses up the
    // client nonce nor takes table memory.
    if (!checkOneSolution(solution, clientNonce, serverNonce, difficulty, identityToken))
        return SolutionWrong;
    if (!table->checkAdd(clientNonce)) return ClientNonceReused;
    return SolutionAccepted;
}

bool ClientPuzzles::checkOneSolution(U32 solution, const Nonce &clientNonce, const Nonce &serverNonce,
                                     U32 difficulty, U32 identityToken)
{
    if (difficulty > MaxPuzzleDifficulty) return false;

    U8 input[PuzzleInputBytes];
    U8 *out = putBigEndian(input, solution);
    out = putBigEndian(out, identityToken);
    std::memcpy(out, clientNonce.getData(), Nonce::NonceSize);
    std::memcpy(out + Nonce::NonceSize, serverNonce.getData(), Nonce::NonceSize);

    U8 digest[Sha256DigestSize];
    computeSha256(input, PuzzleInputBytes, digest);
    return hasLeadingZeroBits(digest, difficulty);
}

bool ClientPuzzles::solvePuzzle(U32 &solution, const Nonce &clientNonce, const Nonce &serverNonce,
                                U32 difficulty, U32 identityToken)
{
    U32 startMs = getRealMilliseconds();
    U32 candidate = solution;
    for (;;)
    {
        // Counted rather than compared with candidate + 50000, so a search
        // that wraps past 2^32 keeps going.
        for (U32 tried = 0; tried < PuzzleSolveSliceCandidates; tried++, candidate++)
        {
            if (checkOneSolution(candidate, clientNonce, serverNonce, difficulty, identityToken))
            {
                solution = candidate;
                return true;
            }
        }
        // The clock is read only between slices, so every call tries at least one full slice
        // unless it finds a solution, and may run past the limit.
        if (getRealMilliseconds() - startMs > PuzzleSolveTimeLimitMs)
        {
            solution = candidate;
            return false;
        }
    }
}

} // namespace TNL
