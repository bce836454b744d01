// The packet cipher and sealed packets: the feedback form pinned against
// plain AES, round trips, and refusal of any altered bit, short packet,
// wrong key or secret of the wrong size.
#include "tnl/tnlBitStream.h"
#include "tnl/tnlSymmetricCipher.h"

#include <gtest/gtest.h>

#include <tomcrypt.h>

#include <array>
#include <cstring>
#include <vector>

using namespace TNL;

namespace
{

using Block = std::array<U8, SymmetricCipher::BlockSize>;

// The digest follows the body, so a sealed packet is this much longer than its plain form.
constexpr U32 DigestBytes = 5;
constexpr U32 HeaderBytes = 3;

const Block Key = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                   0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const Block InitVector = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Calls the library's AES directly, as a reference that does not depend on the cipher under test.
Block aes(const Block &key, const Block &in)
{
    symmetric_key schedule;
    // A round count of 0 selects the default for the key size.
    rijndael_setup(key.data(), 16, 0, &schedule);
    Block out;
    rijndael_ecb_encrypt(in.data(), out.data(), &schedule);
    return out;
}

// Gives a new cipher on each call. A cipher carries its feedback state from one call to the next,
// so both ends of a round trip must start from equal states.
RefPtr<SymmetricCipher> makeCipher()
{
    return new SymmetricCipher(Key.data(), InitVector.data());
}

std::vector<U8> plainBytes(U32 count)
{
    std::vector<U8> bytes(count);
    for (U32 i = 0; i < count; i++)
        bytes[i] = U8(i * 7 + 3);
    return bytes;
}

// A data packet: 3 header bytes, then a body of bits that ends mid-byte.
struct SealedPacket
{
    std::vector<U8> bytes;
    U32 bodyBits;
};

// The default of 301 bits takes 38 bytes, the last holding only 5 bits. With header and digest the
// packet has 3 + 38 + 5 = 46 bytes.
SealedPacket sealPacket(SymmetricCipher *cipher, U32 bodyBits = 301)
{
    BitStream stream;
    for (U32 i = 0; i < HeaderBytes; i++)
        stream.writeInt(0xA0 + i, 8);
    for (U32 i = 0; i < bodyBits; i++)
        stream.writeFlag((i * 5) % 3 == 0);
    EXPECT_TRUE(stream.hashAndEncrypt(DigestBytes, HeaderBytes, cipher));
    // The byte position is read after sealing, so the copy includes the digest.
    return {std::vector<U8>(stream.getBuffer(), stream.getBuffer() + stream.getBytePosition()), bodyBits};
}

// Takes the bytes by value because the stream works directly on the memory it is given; the
// caller's packet stays intact for further attempts.
bool openPacket(std::vector<U8> bytes, SymmetricCipher *cipher, U32 *openedSize = nullptr)
{
    BitStream stream(bytes.data(), U32(bytes.size()));
    bool opened = stream.decryptAndCheckHash(DigestBytes, HeaderBytes, cipher);
    if (openedSize) *openedSize = stream.getBufferSize();
    return opened;
}

} // namespace

TEST(SymmetricCipherTest, FeedbackFormMatchesPlainAes)
{
    // 17 bytes: the second pad block is AES of the first 16 cipher bytes.
    std::vector<U8> plain = plainBytes(17);
    std::vector<U8> cipherText(17);
    ASSERT_TRUE(makeCipher()->encrypt(plain.data(), cipherText.data(), 17));

    Block pad = aes(Key, InitVector);
    Block firstCipherBlock;
    for (U32 i = 0; i < 16; i++)
    {
        // The pad for the first block is AES of the init vector, and plain XOR pad gives the
        // cipher byte. These bytes are kept as input for the next pad.
        firstCipherBlock[i] = plain[i] ^ pad[i];
        EXPECT_EQ(cipherText[i], firstCipherBlock[i]) << i;
    }
    EXPECT_EQ(cipherText[16], plain[16] ^ aes(Key, firstCipherBlock)[0]);

    std::vector<U8> back(17);
    // Decryption needs a new cipher, since the one used above has moved on from the init vector.
    ASSERT_TRUE(makeCipher()->decrypt(cipherText.data(), back.data(), 17));
    EXPECT_EQ(back, plain);
}

TEST(SymmetricCipherTest, InPlaceAcrossCallsMatchesOneCall)
{
    std::vector<U8> plain = plainBytes(100);
    std::vector<U8> whole(100);
    makeCipher()->encrypt(plain.data(), whole.data(), 100);

    std::vector<U8> pieces = plain;
    RefPtr<SymmetricCipher> cipher = makeCipher();
    // Stops inside a block on purpose: the next call has to go on with pad byte 7 instead of
    // starting a new pad.
    cipher->encrypt(pieces.data(), pieces.data(), 7);
    cipher->encrypt(pieces.data() + 7, pieces.data() + 7, 93);
    EXPECT_EQ(pieces, whole);

    RefPtr<SymmetricCipher> decipher = makeCipher();
    // Split at 40 instead of 7, as the receiver need not cut the data where the sender did.
    decipher->decrypt(pieces.data(), pieces.data(), 40);
    decipher->decrypt(pieces.data() + 40, pieces.data() + 40, 60);
    EXPECT_EQ(pieces, plain);
}

TEST(SymmetricCipherTest, CounterRestartsFromInitVectorPlusWords)
{
    // The first word wraps: 0x03020100 + 0xFFFFFFFF = 0x030200FF. The carry is dropped, so the
    // second word becomes 0x07060504 + 2 and no more.
    const U32 words[4] = {0xFFFFFFFFu, 2, 3, 0};
    RefPtr<SymmetricCipher> cipher = makeCipher();
    cipher->setupCounter(words[0], words[1], words[2], words[3]);
    // Enciphering a zero byte yields the pad byte itself, which exposes the counter block through
    // AES.
    U8 zero = 0, out = 0;
    cipher->encrypt(&zero, &out, 1);

    // Each 32-bit word (low byte first) plus its value, wrapping per word.
    Block counter = InitVector;
    for (U32 w = 0; w < 4; w++)
    {
        // Put together byte by byte, so the expected value does not depend on the host's byte
        // order.
        U32 value = 0;
        for (U32 b = 0; b < 4; b++)
            value |= U32(counter[4 * w + b]) << (8 * b);
        value += words[w];
        for (U32 b = 0; b < 4; b++)
            counter[4 * w + b] = U8(value >> (8 * b));
    }
    EXPECT_EQ(out, aes(Key, counter)[0]);
}

TEST(SymmetricCipherTest, SecretOfThirtyTwoBytesIsKeyThenInitVector)
{
    RefPtr<ByteBuffer> secret = new ByteBuffer(SymmetricCipher::SecretSize);
    std::memcpy(secret->getBuffer(), Key.data(), 16);
    std::memcpy(secret->getBuffer() + 16, InitVector.data(), 16);
    RefPtr<SymmetricCipher> fromSecret = new SymmetricCipher(secret);
    ASSERT_TRUE(fromSecret->isValid());
    EXPECT_EQ(fromSecret->getErrorText(), nullptr);

    std::vector<U8> plain = plainBytes(40), a(40), b(40);
    fromSecret->encrypt(plain.data(), a.data(), 40);
    makeCipher()->encrypt(plain.data(), b.data(), 40);
    EXPECT_EQ(a, b);
}

TEST(SymmetricCipherTest, SecretsOfOtherSizesAreRefused)
{
    // Covers an empty secret, one of key length only, and the sizes just below and above the 32
    // bytes required.
    for (U32 size : {0u, 16u, 31u, 33u})
    {
        RefPtr<ByteBuffer> secret = new ByteBuffer(size);
        if (size > 0) std::memset(secret->getBuffer(), 0x5A, size);
        RefPtr<SymmetricCipher> cipher = new SymmetricCipher(secret);
        EXPECT_FALSE(cipher->isValid()) << size;
        EXPECT_STREQ(cipher->getErrorText(), SymmetricCipher::InvalidSecretText);

        // Nothing is enciphered with a stand-in key.
        std::vector<U8> data = plainBytes(20), before = data;
        // A refusal must leave the buffer as it was, since input and output are the same memory
        // here.
        EXPECT_FALSE(cipher->encrypt(data.data(), data.data(), 20));
        EXPECT_EQ(data, before);
        BitStream stream;
        stream.writeInt(1, 8);
        // The stream has to pass the cipher's refusal on instead of reporting a sealed packet.
        EXPECT_FALSE(stream.hashAndEncrypt(DigestBytes, 0, cipher));
    }
    EXPECT_FALSE(SymmetricCipher(nullptr).isValid());
}

TEST(SealedPacketTest, RoundTripsAndDropsTheDigest)
{
    // Covers an empty body, a single bit, a full byte, an end in mid-byte, and 1000 bytes spanning
    // many cipher blocks.
    for (U32 bodyBits : {0u, 1u, 8u, 301u, 8000u})
    {
        RefPtr<SymmetricCipher> sender = makeCipher(), receiver = makeCipher();
        // Both sides must set the same counter words before the packet is handled, or the pads
        // differ.
        sender->setupCounter(17, 16, 2, 0);
        receiver->setupCounter(17, 16, 2, 0);
        SealedPacket packet = sealPacket(sender, bodyBits);
        // Rounds the bits up to whole bytes: 301 bits give 3 + 38 = 41, and 1 bit gives 4.
        U32 bodyBytes = HeaderBytes + (bodyBits + 7) / 8;
        ASSERT_EQ(packet.bytes.size(), bodyBytes + DigestBytes);
        // The header stays readable.
        EXPECT_EQ(packet.bytes[0], 0xA0);

        std::vector<U8> bytes = packet.bytes;
        BitStream stream(bytes.data(), U32(bytes.size()));
        ASSERT_TRUE(stream.decryptAndCheckHash(DigestBytes, HeaderBytes, receiver)) << bodyBits;
        EXPECT_EQ(stream.getBufferSize(), bodyBytes);
        // Skips the clear header so that reading starts at the first body bit.
        stream.setBitPosition(HeaderBytes * 8);
        for (U32 i = 0; i < bodyBits; i++)
            ASSERT_EQ(stream.readFlag(), (i * 5) % 3 == 0) << i;
    }
}

TEST(SealedPacketTest, EveryAlteredBitIsRefused)
{
    SealedPacket packet = sealPacket(makeCipher());
    U32 opened = 0;
    ASSERT_TRUE(openPacket(packet.bytes, makeCipher(), &opened));
    // Flips each of the 368 bits of the 46-byte packet in turn. That includes the clear header, so
    // the digest must cover it as well as the body.
    for (U32 bit = 0; bit < packet.bytes.size() * 8; bit++)
    {
        std::vector<U8> altered = packet.bytes;
        altered[bit / 8] ^= U8(1u << (bit % 8));
        ASSERT_FALSE(openPacket(altered, makeCipher())) << "bit " << bit;
    }
}

TEST(SealedPacketTest, ShortPacketsWrongKeysAndWrongCountersAreRefused)
{
    SealedPacket packet = sealPacket(makeCipher());

    // The sizes are nothing at all, 7 bytes (one short of header plus digest), and the packet
    // without its last byte.
    for (U32 size : {0u, HeaderBytes + DigestBytes - 1, U32(packet.bytes.size()) - 1})
        EXPECT_FALSE(
            openPacket(std::vector<U8>(packet.bytes.begin(), packet.bytes.begin() + size), makeCipher()))
            << size;

    Block otherKey = Key;
    otherKey[15] ^= 1;
    RefPtr<SymmetricCipher> wrongKey = new SymmetricCipher(otherKey.data(), InitVector.data());
    EXPECT_FALSE(openPacket(packet.bytes, wrongKey));

    RefPtr<SymmetricCipher> shifted = makeCipher();
    // Adds 1 to the first counter word only, which is enough to change the pad.
    shifted->setupCounter(1, 0, 0, 0);
    EXPECT_FALSE(openPacket(packet.bytes, shifted));
    EXPECT_FALSE(openPacket(packet.bytes, nullptr));

    // A header-and-digest-only packet still opens.
    RefPtr<SymmetricCipher> sender = makeCipher();
    BitStream empty;
    empty.writeInt(0xA0, 8);
    // The header length passed is 1, matching the single byte written, so the body is empty and
    // the packet is 6 bytes long.
    ASSERT_TRUE(empty.hashAndEncrypt(DigestBytes, 1, sender));
    std::vector<U8> bytes(empty.getBuffer(), empty.getBuffer() + empty.getBytePosition());
    BitStream stream(bytes.data(), U32(bytes.size()));
    EXPECT_TRUE(stream.decryptAndCheckHash(DigestBytes, 1, makeCipher()));
}
