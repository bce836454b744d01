// Client puzzles, used-nonce tables, nonces and identity tokens: a real
// solve at the server's difficulty, every refusal, rotation and replay.
#include "tnl/tnlAddress.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlClientPuzzle.h"
#include "tnl/tnlIdentityToken.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlSha256.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TNL;

namespace
{

// Far more slices than a difficulty-17 search needs (about 3 on average).
constexpr U32 MaxSolveCalls = 400;
constexpr U32 Token = 0x12345678;

Nonce randomNonce()
{
    Nonce nonce;
    nonce.getRandom();
    return nonce;
}

// Runs the client search to the end, as the handshake does one call per tick.
U32 solve(const Nonce &clientNonce, const Nonce &serverNonce, U32 difficulty, U32 token)
{
    U32 solution = 0;
    for (U32 call = 0; call < MaxSolveCalls; call++)
        if (ClientPuzzles::solvePuzzle(solution, clientNonce, serverNonce, difficulty, token))
            return solution;
    ADD_FAILURE() << "puzzle not solved";
    return 0;
}

// The leading zero bits of SHA-256 over the puzzle input, worked out here
// byte by byte so that the input layout is pinned independently.
U32 leadingZeroBits(U32 solution, U32 token, const Nonce &clientNonce, const Nonce &serverNonce)
{
    std::vector<U8> input = {U8(solution >> 24), U8(solution >> 16), U8(solution >> 8), U8(solution),
                             U8(token >> 24),    U8(token >> 16),    U8(token >> 8),    U8(token)};
    input.insert(input.end(), clientNonce.getData(), clientNonce.getData() + Nonce::NonceSize);
    input.insert(input.end(), serverNonce.getData(), serverNonce.getData() + Nonce::NonceSize);
    U8 digest[Sha256DigestSize];
    computeSha256(input.data(), U32(input.size()), digest);
    U32 bits = 0;
    for (U8 byte : digest)
    {
        for (S32 bit = 7; bit >= 0; bit--, bits++)
            if (byte & (1 << bit)) return bits;
    }
    return bits;
}

class ClientPuzzlesTest : public ::testing::Test
{
  protected:
    PuzzleResult submit(const Nonce &clientNonce, const Nonce &serverNonce)
    {
        U32 solution = solve(clientNonce, serverNonce, DefaultPuzzleDifficulty, Token);
        return mPuzzles.checkSolution(solution, clientNonce, serverNonce, DefaultPuzzleDifficulty, Token);
    }

    ClientPuzzles mPuzzles;
};

} // namespace

TEST(NonceTest, InvalidNoncesEqualNothing)
{
    Nonce a, b;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == a);

    Nonce c = randomNonce();
    Nonce d(c.getData());
    EXPECT_TRUE(d.isValid());
    EXPECT_TRUE(c == d);
}

TEST(NonceTest, TravelsAsItsEightBytes)
{
    Nonce sent = randomNonce();
    BitStream stream;
    stream.writeBits(3, "\x05"); // unaligned, so the bits really move
    sent.write(&stream);
    EXPECT_EQ(stream.getBitPosition(), 3 + Nonce::NonceBitCount);

    stream.setBitPosition(3);
    Nonce received;
    received.read(&stream);
    EXPECT_TRUE(received == sent);

    // A truncated nonce sets the stream's error flag and stays invalid.
    U8 shortPacket[7] = {};
    BitStream truncated(shortPacket, sizeof(shortPacket));
    Nonce partial;
    partial.read(&truncated);
    EXPECT_FALSE(truncated.isValid());
    EXPECT_FALSE(partial.isValid());
}

TEST(ClientPuzzleCheckTest, DigestLayoutAndZeroBitMask)
{
    Nonce client = randomNonce(), server = randomNonce();
    for (U32 solution = 0; solution < 64; solution++)
    {
        U32 zeros = leadingZeroBits(solution, Token, client, server);
        for (U32 difficulty : {0u, zeros, zeros + 1})
            EXPECT_EQ(ClientPuzzles::checkOneSolution(solution, client, server, difficulty, Token),
                      difficulty <= zeros)
                << "solution " << solution << " difficulty " << difficulty;
    }
    // Past the digest's 256 bits nothing passes, and nothing is read beyond it.
    EXPECT_FALSE(ClientPuzzles::checkOneSolution(0, client, server, 257, Token));
    EXPECT_FALSE(ClientPuzzles::checkOneSolution(0, client, server, 0xFFFFFFFF, Token));
}

TEST(ClientPuzzleCheckTest, DifficultyZeroSolvesAtTheStartingCandidate)
{
    U32 solution = 4321;
    EXPECT_TRUE(ClientPuzzles::solvePuzzle(solution, randomNonce(), randomNonce(), 0, Token));
    EXPECT_EQ(solution, 4321u);
}

TEST(ClientPuzzleCheckTest, SearchContinuesAcrossTheTopOfTheRange)
{
    // A slice that starts just below 2^32 must wrap and keep searching.
    Nonce client = randomNonce(), server = randomNonce();
    U32 solution = 0xFFFFFFF0u;
    U32 calls = 0;
    while (!ClientPuzzles::solvePuzzle(solution, client, server, 12, Token) && calls++ < MaxSolveCalls)
    {
    }
    EXPECT_TRUE(ClientPuzzles::checkOneSolution(solution, client, server, 12, Token));
}

TEST_F(ClientPuzzlesTest, SolutionAtDefaultDifficultyIsAcceptedOnce)
{
    ASSERT_EQ(mPuzzles.getCurrentDifficulty(), 17u);
    Nonce client = randomNonce();
    Nonce server = mPuzzles.getCurrentNonce();
    U32 solution = solve(client, server, DefaultPuzzleDifficulty, Token);

    EXPECT_EQ(mPuzzles.checkSolution(solution, client, server, 17, Token), SolutionAccepted);
    // Replayed under the same server nonce.
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, server, 17, Token), ClientNonceReused);
    // Right zero bits, wrong difficulty value: checked before anything else.
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, server, 16, Token), DifficultyMismatch);
    // A server nonce this server never gave out.
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, randomNonce(), 17, Token), ServerNonceUnknown);
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, Nonce(), 17, Token), ServerNonceUnknown);
}

TEST_F(ClientPuzzlesTest, WrongSolutionsAreRefused)
{
    Nonce client = randomNonce();
    Nonce server = mPuzzles.getCurrentNonce();
    U32 solution = solve(client, server, DefaultPuzzleDifficulty, Token);

    U32 wrong = solution + 1;
    while (ClientPuzzles::checkOneSolution(wrong, client, server, 17, Token))
        wrong++;
    EXPECT_EQ(mPuzzles.checkSolution(wrong, client, server, 17, Token), SolutionWrong);
    // Bound to its token and nonces: the same number under others is wrong.
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, server, 17, Token + 1), SolutionWrong);
    EXPECT_EQ(mPuzzles.checkSolution(solution, randomNonce(), server, 17, Token), SolutionWrong);
    // A refused solution does not use up the client nonce.
    EXPECT_EQ(mPuzzles.checkSolution(solution, client, server, 17, Token), SolutionAccepted);
}

TEST_F(ClientPuzzlesTest, PreviousServerNonceLastsOneRotation)
{
    Nonce first = mPuzzles.getCurrentNonce();
    Nonce acceptedBefore = randomNonce();
    ASSERT_EQ(submit(acceptedBefore, first), SolutionAccepted);

    mPuzzles.tick(PuzzleRotationPeriodMs); // not yet: must be above the period
    EXPECT_TRUE(mPuzzles.getCurrentNonce() == first);

    mPuzzles.tick(PuzzleRotationPeriodMs + 1);
    Nonce second = mPuzzles.getCurrentNonce();
    EXPECT_TRUE(second != first);
    EXPECT_EQ(submit(randomNonce(), first), SolutionAccepted);
    // The previous table kept its entries across the rotation.
    EXPECT_EQ(submit(acceptedBefore, first), ClientNonceReused);
    EXPECT_EQ(submit(randomNonce(), second), SolutionAccepted);

    mPuzzles.tick(2 * PuzzleRotationPeriodMs + 2);
    EXPECT_EQ(submit(randomNonce(), first), ServerNonceUnknown);
    EXPECT_EQ(submit(randomNonce(), second), SolutionAccepted);
}

TEST(UsedNonceTableTest, RemembersManyNoncesUntilReset)
{
    // Enough entries to fill several chunker blocks.
    constexpr U32 NonceCount = 3000;
    UsedNonceTable table;
    U32 buckets = table.getBucketCount();
    EXPECT_EQ(buckets % 2, 1u);
    EXPECT_GE(buckets, 255u);
    EXPECT_LE(buckets, 775u);

    std::vector<Nonce> nonces(NonceCount);
    for (Nonce &nonce : nonces)
    {
        nonce.getRandom();
        ASSERT_TRUE(table.checkAdd(nonce));
    }
    for (const Nonce &nonce : nonces)
        ASSERT_FALSE(table.checkAdd(nonce));

    table.reset();
    for (const Nonce &nonce : nonces)
        ASSERT_TRUE(table.checkAdd(nonce));
}

TEST(IdentityTokenTest, DigestOfAddressNonceAndSalt)
{
    Address address("IP:127.0.0.1:28000");
    const U8 nonceBytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    Nonce nonce(nonceBytes);
    U8 salt[IdentitySaltSize] = {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

    // Port and the four net-number words low byte first, then nonce and salt.
    std::vector<U8> input = {0x60, 0x6D, 0x01, 0x00, 0x00, 0x7F};
    input.resize(2 + 16, 0);
    input.insert(input.end(), nonceBytes, nonceBytes + 8);
    input.insert(input.end(), salt, salt + IdentitySaltSize);
    U8 digest[Sha256DigestSize];
    computeSha256(input.data(), U32(input.size()), digest);
    U32 expected = U32(digest[0]) | (U32(digest[1]) << 8) | (U32(digest[2]) << 16) | (U32(digest[3]) << 24);
    EXPECT_EQ(computeIdentityToken(address, nonce, salt), expected);

    Address otherPort("IP:127.0.0.1:28001");
    EXPECT_NE(computeIdentityToken(otherPort, nonce, salt), expected);
    salt[0]++;
    EXPECT_NE(computeIdentityToken(address, nonce, salt), expected);
}
