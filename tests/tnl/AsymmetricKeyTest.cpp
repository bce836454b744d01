// Elliptic-curve keys and certificates: blobs round-trip, two keys agree on
// a shared secret, signatures verify only for the right key and bytes, and
// random or damaged blobs and certificates are refused cleanly (the
// sanitizer build checks the library reads nothing out of bounds).
#include "tnl/tnlAsymmetricKey.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlCertificate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace TNL;

namespace
{

// The tests write this value into the last byte of a blob's four-byte size field, so it has to fit
// in a U8. It also has to differ from the 24 used for the deliberately mismatched key.
constexpr U32 KeySize = 32;
// Together with the next constant this sets the fuzz volume: 40 seeds times 6 mutations gives 240
// damaged certificates, and 480 damaged key blobs because both halves are mutated.
constexpr U32 FuzzSeedCount = 40;
constexpr U32 MutationsPerSeed = 6;

RefPtr<ByteBuffer> bufferOf(const std::vector<U8> &bytes)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(bytes.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(buffer->getBuffer(), bytes.data(), bytes.size());
    return buffer;
}

// Returns a copy, so a test can edit the bytes without touching the keys the whole suite shares.
std::vector<U8> bytesOf(const ByteBuffer &buffer)
{
    return std::vector<U8>(buffer.getBuffer(), buffer.getBuffer() + buffer.getBufferSize());
}

// A null on either side compares as different, even against another null, so two failed
// computations never pass for agreement.
bool sameBytes(const ByteBuffer *a, const ByteBuffer *b)
{
    return a && b && bytesOf(*a) == bytesOf(*b);
}

// A certificate as it arrives: written as one byte buffer, read back.
RefPtr<Certificate> receive(const std::vector<U8> &certificateBytes)
{
    BitStream stream;
    stream.writeByteBuffer(bufferOf(certificateBytes));
    // Writing leaves the position after the data; without the rewind the certificate would start
    // reading at the end of what was written.
    stream.setBitPosition(0);
    return new Certificate(&stream);
}

// Flips, overwrites or cuts a few bytes of the input.
std::vector<U8> mutate(std::vector<U8> bytes, std::mt19937 &rng)
{
    // Gives 1 to 4 edits. A cut can empty the vector, and the loop condition then stops before the
    // modulo by a zero size. The result can still equal the input, for instance when two flips hit
    // the same bit, so callers can't assume a mutant is invalid.
    U32 edits = 1 + rng() % 4;
    for (U32 i = 0; i < edits && !bytes.empty(); i++)
    {
        size_t at = rng() % bytes.size();
        switch (rng() % 3)
        {
        case 0:
            bytes[at] ^= U8(1u << (rng() % 8));
            break;
        case 1:
            bytes[at] = U8(rng());
            break;
        default:
            // Keeps only the bytes before the chosen index: at least one byte goes, and index 0
            // leaves nothing.
            bytes.resize(at);
            break;
        }
    }
    return bytes;
}

// Generates two key pairs once for the suite instead of once per test. Tests share them, so they
// must work on copies of the blobs and leave the keys unchanged.
class KeyPairTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        sAlice = new AsymmetricKey(KeySize);
        sBob = new AsymmetricKey(KeySize);
    }
    static void TearDownTestSuite()
    {
        // Drops the suite's references here rather than during static destruction at program exit.
        sAlice = nullptr;
        sBob = nullptr;
    }

    static RefPtr<AsymmetricKey> sAlice;
    static RefPtr<AsymmetricKey> sBob;
};

RefPtr<AsymmetricKey> KeyPairTest::sAlice;
RefPtr<AsymmetricKey> KeyPairTest::sBob;

} // namespace

TEST_F(KeyPairTest, NewKeysHaveBothBlobs)
{
    // Stops the test on failure, because the lines below dereference both blobs.
    ASSERT_TRUE(sAlice->isValid());
    EXPECT_TRUE(sAlice->hasPrivateKey());
    EXPECT_EQ(sAlice->getKeySize(), KeySize);

    const U8 *priv = sAlice->getPrivateKey()->getBuffer();
    const U8 *pub = sAlice->getPublicKey()->getBuffer();
    EXPECT_EQ(priv[0], KeyTypePrivate);
    EXPECT_EQ(pub[0], KeyTypePublic);
    // Byte 0 is the type and bytes 1 to 4 hold the key size, most significant byte first, so 32 is
    // stored as 0, 0, 0, 32.
    for (const U8 *blob : {priv, pub})
        EXPECT_EQ((U32(blob[1]) << 24) | (U32(blob[2]) << 16) | (U32(blob[3]) << 8) | blob[4], KeySize);
}

TEST_F(KeyPairTest, BlobsLoadBackAsTheirHalves)
{
    RefPtr<AsymmetricKey> publicOnly =
        new AsymmetricKey(sAlice->getPublicKey()->getBuffer(), sAlice->getPublicKey()->getBufferSize());
    ASSERT_TRUE(publicOnly->isValid());
    EXPECT_FALSE(publicOnly->hasPrivateKey());
    EXPECT_TRUE(publicOnly->getPrivateKey().isNull());
    EXPECT_EQ(publicOnly->getKeySize(), KeySize);
    EXPECT_TRUE(sameBytes(publicOnly->getPublicKey(), sAlice->getPublicKey()));

    // Through a stream, as a key travels in the handshake.
    BitStream stream;
    stream.writeByteBuffer(sAlice->getPrivateKey());
    stream.setBitPosition(0);
    RefPtr<AsymmetricKey> full = new AsymmetricKey(&stream);
    ASSERT_TRUE(full->isValid());
    EXPECT_TRUE(full->hasPrivateKey());
    EXPECT_TRUE(sameBytes(full->getPublicKey(), sAlice->getPublicKey()));

    // A public export under the private type byte is still only public.
    std::vector<U8> relabelled = bytesOf(*sAlice->getPublicKey());
    // Changes the type byte alone. The test requires only that no private half appears, not that
    // the key is valid or invalid.
    relabelled[0] = KeyTypePrivate;
    RefPtr<AsymmetricKey> relabelledKey = new AsymmetricKey(relabelled.data(), U32(relabelled.size()));
    EXPECT_FALSE(relabelledKey->hasPrivateKey());
}

TEST_F(KeyPairTest, SharedSecretAgreesBetweenTheTwoSides)
{
    // Each side gets only the other's public blob, so agreement can't come from a private half
    // leaking across.
    RefPtr<AsymmetricKey> alicePublic =
        new AsymmetricKey(sAlice->getPublicKey()->getBuffer(), sAlice->getPublicKey()->getBufferSize());
    RefPtr<AsymmetricKey> bobPublic =
        new AsymmetricKey(sBob->getPublicKey()->getBuffer(), sBob->getPublicKey()->getBufferSize());

    RefPtr<ByteBuffer> aliceSecret = sAlice->computeSharedSecretKey(bobPublic);
    RefPtr<ByteBuffer> bobSecret = sBob->computeSharedSecretKey(alicePublic);
    ASSERT_FALSE(aliceSecret.isNull());
    EXPECT_EQ(aliceSecret->getBufferSize(), SharedSecretKeySize);
    EXPECT_TRUE(sameBytes(aliceSecret, bobSecret));

    RefPtr<AsymmetricKey> other = new AsymmetricKey(KeySize);
    EXPECT_FALSE(sameBytes(other->computeSharedSecretKey(bobPublic), aliceSecret));
}

TEST_F(KeyPairTest, SharedSecretNeedsAPrivateHalfAndEqualSizes)
{
    RefPtr<AsymmetricKey> bobPublic =
        new AsymmetricKey(sBob->getPublicKey()->getBuffer(), sBob->getPublicKey()->getBufferSize());
    RefPtr<AsymmetricKey> smaller = new AsymmetricKey(24);
    ASSERT_TRUE(smaller->isValid());

    // The three refusals differ: no private half on the calling key, sizes 24 against 32, and no
    // peer key at all.
    EXPECT_TRUE(bobPublic->computeSharedSecretKey(sAlice).isNull());
    EXPECT_TRUE(smaller->computeSharedSecretKey(bobPublic).isNull());
    EXPECT_TRUE(sAlice->computeSharedSecretKey(nullptr).isNull());

    // A blob that claims the right size but holds a key on another curve.
    std::vector<U8> claimed = bytesOf(*smaller->getPublicKey());
    // Rewrites the low byte of the size field from 24 to 32, leaving the key data as it was.
    claimed[4] = U8(KeySize);
    RefPtr<AsymmetricKey> mislabelled = new AsymmetricKey(claimed.data(), U32(claimed.size()));
    // The false size is not caught at load. The key counts as valid, and the mismatch shows only
    // when a secret is computed.
    ASSERT_TRUE(mislabelled->isValid());
    EXPECT_TRUE(sAlice->computeSharedSecretKey(mislabelled).isNull());
}

TEST_F(KeyPairTest, SignaturesVerifyOnlyForTheirKeyAndBytes)
{
    RefPtr<ByteBuffer> message = bufferOf({'s', 'i', 'g', 'n', ' ', 'm', 'e'});
    RefPtr<ByteBuffer> signature = sAlice->hashAndSign(*message);
    ASSERT_FALSE(signature.isNull());

    RefPtr<AsymmetricKey> alicePublic =
        new AsymmetricKey(sAlice->getPublicKey()->getBuffer(), sAlice->getPublicKey()->getBufferSize());
    EXPECT_TRUE(alicePublic->verifySignature(*message, *signature));
    EXPECT_FALSE(sBob->verifySignature(*message, *signature));
    // Signing needs the private half; a public-only key returns null.
    EXPECT_TRUE(alicePublic->hashAndSign(*message).isNull());

    std::vector<U8> altered = bytesOf(*message);
    altered[0] ^= 1;
    EXPECT_FALSE(alicePublic->verifySignature(*bufferOf(altered), *signature));

    std::vector<U8> badSignature = bytesOf(*signature);
    // Flips one bit in the middle, so the signature keeps its length and only its content is
    // wrong.
    badSignature[badSignature.size() / 2] ^= 0x10;
    EXPECT_FALSE(alicePublic->verifySignature(*message, *bufferOf(badSignature)));
    EXPECT_FALSE(alicePublic->verifySignature(*message, *bufferOf({})));
}

TEST(AsymmetricKeyTest, SizesTheLibraryCannotServeGiveInvalidKeys)
{
    for (U32 size : {0u, 67u, 0xFFFFFFFFu})
    {
        RefPtr<AsymmetricKey> key = new AsymmetricKey(size);
        EXPECT_FALSE(key->isValid()) << size;
        EXPECT_TRUE(key->getPublicKey().isNull());
    }
    // A complete header claiming size 32 with no key data after it. The second check passes a
    // length of 3, which ends inside the size field.
    const U8 header[5] = {KeyTypePublic, 0, 0, 0, 32};
    EXPECT_FALSE(AsymmetricKey(header, 5).isValid());
    EXPECT_FALSE(AsymmetricKey(header, 3).isValid());
}

TEST_F(KeyPairTest, CertificateRoundTripsAndValidatesWithItsSigner)
{
    RefPtr<ByteBuffer> payload = bufferOf({'m', 'a', 's', 't', 'e', 'r'});
    // The arguments are the payload, the key being certified and the signer, so this certificate
    // vouches for Bob's key under Alice's signature.
    RefPtr<Certificate> made = new Certificate(*payload, sBob, sAlice);
    ASSERT_TRUE(made->isValid());
    EXPECT_TRUE(made->validate(sAlice));

    RefPtr<Certificate> received = receive(bytesOf(*made));
    ASSERT_TRUE(received->isValid());
    EXPECT_TRUE(sameBytes(received->getPayload(), payload));
    EXPECT_TRUE(sameBytes(received->getPublicKey()->getPublicKey(), sBob->getPublicKey()));
    EXPECT_TRUE(received->validate(sAlice));
    // Bob's key is the one carried inside, not the one that signed, so validating against it must
    // fail.
    EXPECT_FALSE(received->validate(sBob));
}

TEST_F(KeyPairTest, CertificateRefusesBadInputs)
{
    RefPtr<ByteBuffer> payload = bufferOf({1, 2, 3});
    RefPtr<Certificate> made = new Certificate(*payload, sBob, sAlice);
    std::vector<U8> bytes = bytesOf(*made);

    std::vector<U8> extra = bytes;
    // A single trailing byte makes the certificate invalid: the contents must fill the buffer
    // exactly.
    extra.push_back(0);
    EXPECT_FALSE(receive(extra)->isValid());
    // Calling validate on an invalid certificate is allowed and returns false, so no isValid check
    // has to come first.
    EXPECT_FALSE(receive(extra)->validate(sAlice));

    std::vector<U8> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(receive(cut)->isValid());
    EXPECT_FALSE(receive({})->isValid());

    // Altered payload: still well formed, but the signature no longer holds.
    std::vector<U8> altered = bytes;
    altered[2] ^= 0x01;
    RefPtr<Certificate> forged = receive(altered);
    // Validity covers the structure only; the signature is checked by validate, so a caller needs
    // both to trust the contents.
    EXPECT_TRUE(forged->isValid());
    EXPECT_FALSE(forged->validate(sAlice));

    std::vector<U8> bigPayload(MaxCertificatePayloadSize + 1, 7);
    EXPECT_FALSE(Certificate(*bufferOf(bigPayload), sBob, sAlice).isValid());
    // The unsigned suffix matters: a plain 0 could also convert to the stream pointer another
    // constructor takes, making the call ambiguous.
    RefPtr<AsymmetricKey> invalid = new AsymmetricKey(0u);
    EXPECT_FALSE(Certificate(*payload, invalid, sAlice).isValid());
    EXPECT_FALSE(Certificate(*payload, sBob, invalid).isValid());
}

TEST_F(KeyPairTest, RandomAndDamagedBlobsAreRefusedCleanly)
{
    std::vector<U8> privateBlob = bytesOf(*sAlice->getPrivateKey());
    std::vector<U8> publicBlob = bytesOf(*sAlice->getPublicKey());
    RefPtr<ByteBuffer> message = bufferOf({'x'});
    for (U32 seed = 0; seed < FuzzSeedCount; seed++)
    {
        // Each seed restarts the generator, so the number printed on failure is enough to
        // reproduce that round.
        std::mt19937 rng(seed);
        // Lengths run from 0 to 199, so the empty blob is a possible input too.
        std::vector<U8> noise(rng() % 200);
        for (U8 &b : noise)
            b = U8(rng());
        // Random bytes behind a well-formed header reach the library's parser.
        std::vector<U8> headed = {U8(rng() % 2), 0, 0, 0, U8(KeySize)};
        headed.insert(headed.end(), noise.begin(), noise.end());
        EXPECT_FALSE(AsymmetricKey(noise.data(), U32(noise.size())).isValid()) << seed;
        EXPECT_FALSE(AsymmetricKey(headed.data(), U32(headed.size())).isValid()) << seed;
        EXPECT_FALSE(sAlice->verifySignature(*message, *bufferOf(noise)));

        for (U32 m = 0; m < MutationsPerSeed; m++)
        {
            for (const std::vector<U8> *blob : {&privateBlob, &publicBlob})
            {
                std::vector<U8> damaged = mutate(*blob, rng);
                RefPtr<AsymmetricKey> key = new AsymmetricKey(damaged.data(), U32(damaged.size()));
                // Whatever loads must work or refuse, never misbehave.
                if (key->isValid()) sBob->computeSharedSecretKey(key);
            }
        }
    }
}

TEST_F(KeyPairTest, RandomAndDamagedCertificatesAreRefusedCleanly)
{
    RefPtr<Certificate> made = new Certificate(*bufferOf({4, 5, 6, 7}), sBob, sAlice);
    std::vector<U8> bytes = bytesOf(*made);
    for (U32 seed = 0; seed < FuzzSeedCount; seed++)
    {
        std::mt19937 rng(seed);
        std::vector<U8> noise(rng() % 300);
        for (U8 &b : noise)
            b = U8(rng());
        // Checks validate rather than isValid, since noise could happen to parse but can't carry
        // Alice's signature.
        EXPECT_FALSE(receive(noise)->validate(sAlice)) << seed;

        for (U32 m = 0; m < MutationsPerSeed; m++)
        {
            RefPtr<Certificate> damaged = receive(mutate(bytes, rng));
            // The result is ignored because a mutant can come out identical to the original and
            // then validate correctly; the call is there to exercise the parser and the signature
            // check.
            damaged->validate(sAlice);
        }
    }
}
