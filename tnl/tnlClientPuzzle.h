// Client puzzles: proof-of-work that a server hands out in its challenge
// response and checks in the connect request, so that a flood of requests
// costs the sender far more than the server. Replays are caught by two
// tables of the client nonces already accepted, one per live server nonce.
#pragma once

#include "tnl/tnlDataChunker.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

// Leading zero bits a solution's digest must have; the server never changes it.
constexpr U32 DefaultPuzzleDifficulty = 17;
// A server nonce is replaced after this long, and is still accepted for one
// more period as the previous nonce.
constexpr U32 PuzzleRotationPeriodMs = 30000;
// One slice of the client's search, and how long it keeps slicing per call.
constexpr U32 PuzzleSolveSliceCandidates = 50000;
constexpr U32 PuzzleSolveTimeLimitMs = 30;

// Bucket counts are 2k + 1 for a random k in this range (255 to 775).
constexpr U32 UsedNonceBucketHalfMin = 127;
constexpr U32 UsedNonceBucketHalfMax = 387;

// The client nonces accepted under one server nonce.
class UsedNonceTable
{
  public:
    UsedNonceTable();
    UsedNonceTable(const UsedNonceTable &) = delete;
    UsedNonceTable &operator=(const UsedNonceTable &) = delete;

    // Drops every entry at once and picks a new odd bucket count.
    void reset();

    // False when the nonce is already in the table; otherwise adds it.
    bool checkAdd(const Nonce &nonce);

    U32 getBucketCount() const { return mBucketCount; }

  private:
    struct Entry
    {
        Nonce nonce;
        Entry *next;
    };

    // Holds both the bucket array and the entries.
    DataChunker mChunker;
    Entry **mBuckets = nullptr;
    U32 mBucketCount = 0;
};

enum PuzzleResult
{
    SolutionAccepted = 0,
    SolutionWrong = 1,
    ServerNonceUnknown = 2,
    ClientNonceReused = 3,
    DifficultyMismatch = 4,
};

// One per network interface; main thread only.
class ClientPuzzles
{
  public:
    // Difficulty 17, both server nonces random, both tables empty.
    ClientPuzzles();

    // Rotates the server nonce once more than 30000 ms (unsigned difference)
    // passed since the last rotation.
    void tick(U32 currentTimeMs);

    U32 getCurrentDifficulty() const { return mCurrentDifficulty; }
    const Nonce &getCurrentNonce() const { return mCurrentNonce; }

    // Server check of a connect request's puzzle, tested in the order of the
    // result values from DifficultyMismatch down; an accepted solution uses up
    // its client nonce under that server nonce.
    PuzzleResult checkSolution(U32 solution, const Nonce &clientNonce, const Nonce &serverNonce,
                               U32 difficulty, U32 identityToken);

    // True when SHA-256 of (solution and token, 4 bytes big-endian each, then
    // the client and server nonce bytes) starts with difficulty zero bits.
    // Difficulty 0 always passes; one above the digest's 256 bits never does.
    static bool checkOneSolution(U32 solution, const Nonce &clientNonce, const Nonce &serverNonce,
                                 U32 difficulty, U32 identityToken);

    // One time slice of the client's search, starting at solution: slices of
    // 50000 candidates until one passes (stored in solution, true) or more
    // than 30 ms went by (solution = the next candidate to try, false).
    static bool solvePuzzle(U32 &solution, const Nonce &clientNonce, const Nonce &serverNonce, U32 difficulty,
                            U32 identityToken);

  private:
    U32 mCurrentDifficulty = DefaultPuzzleDifficulty;
    U32 mLastRotationTimeMs = 0;
    Nonce mCurrentNonce;
    Nonce mPreviousNonce;
    // Swapped on rotation, so the two tables trade roles without copying.
    UsedNonceTable mTables[2];
    UsedNonceTable *mCurrentTable = &mTables[0];
    UsedNonceTable *mPreviousTable = &mTables[1];
};

} // namespace TNL
