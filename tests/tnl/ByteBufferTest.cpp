/*
 * Checks ByteBuffer's memory rules and its conversions: resizing and appending, owned against
 * outside memory, CRC ranges, base 64, base 16 and MD5. Inputs are built with bufferOf, and
 * results are turned back into strings with bytesOf or, where a terminating NUL is part of the
 * size, with textOf. Known vectors fix the exact output, and round trips over the 256 byte values
 * cover the rest.
 */
#include "tnl/tnlByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using namespace TNL;

namespace
{

// Copies by length, so zero bytes inside the string survive. A plain literal argument ends at its
// first NUL, which is why such inputs are passed as std::string with a size.
RefPtr<ByteBuffer> bufferOf(const std::string &bytes)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer->getBuffer(), bytes.data(), bytes.size());
    return buffer;
}

std::string bytesOf(const ByteBuffer &buffer)
{
    return std::string(reinterpret_cast<const char *>(buffer.getBuffer()), buffer.getBufferSize());
}

// A text result: its size counts the terminating NUL.
std::string textOf(const ByteBuffer &buffer)
{
    EXPECT_GE(buffer.getBufferSize(), 1u);
    EXPECT_EQ(buffer.getBuffer()[buffer.getBufferSize() - 1], 0);
    return std::string(reinterpret_cast<const char *>(buffer.getBuffer()), buffer.getBufferSize() - 1);
}

// A count of 1 means the returned pointer is the sole holder. The parameter is a reference, as a
// RefPtr copy would raise the count being checked.
void expectFreshOwner(const RefPtr<ByteBuffer> &buffer)
{
    EXPECT_TRUE(buffer->ownsMemory());
    EXPECT_EQ(buffer->getRefCount(), 1);
}

} // namespace

// The result of resize says whether the buffer grew, not whether the call worked: 10 to 4 and 4 to
// 4 give false although the size is right afterwards, and 4 to 3000 gives true.
TEST(ByteBuffer, ShrinkReportsFalseButTakesTheNewSize)
{
    ByteBuffer buffer(10);
    EXPECT_FALSE(buffer.resize(4));
    EXPECT_EQ(buffer.getBufferSize(), 4u);
    EXPECT_FALSE(buffer.resize(4));
    EXPECT_TRUE(buffer.resize(3000));
    EXPECT_EQ(buffer.getBufferSize(), 3000u);
    buffer.getBuffer()[2999] = 1; // the grown memory is really there
}

TEST(ByteBuffer, ExternalMemoryCannotGrowUntilOwned)
{
    U8 storage[4] = {1, 2, 3, 4};
    ByteBuffer buffer(storage, sizeof(storage));
    EXPECT_FALSE(buffer.ownsMemory());
    EXPECT_FALSE(buffer.resize(8));
    EXPECT_EQ(buffer.getBufferSize(), 4u);
    const U8 more[2] = {5, 6};
    EXPECT_FALSE(buffer.appendBuffer(more, 2));
    EXPECT_EQ(buffer.getBuffer(), storage);

    // Moves the content to memory of its own. The change to storage below must not reach the
    // buffer, and appending works from here on.
    buffer.takeOwnership();
    EXPECT_TRUE(buffer.ownsMemory());
    EXPECT_NE(buffer.getBuffer(), storage);
    storage[0] = 99;
    EXPECT_TRUE(buffer.appendBuffer(more, 2));
    EXPECT_EQ(bytesOf(buffer), std::string("\x01\x02\x03\x04\x05\x06", 6));

    U8 *before = buffer.getBuffer();
    buffer.takeOwnership(); // already owning: untouched
    EXPECT_EQ(buffer.getBuffer(), before);
}

// With 2 bytes present, adding UINT32_MAX would wrap to a size of 1, so the append must be refused
// before it resizes or copies from the one-byte source.
TEST(ByteBuffer, AppendingNothingReportsFalse)
{
    ByteBuffer buffer(2);
    const U8 byte = 7;
    EXPECT_FALSE(buffer.appendBuffer(&byte, 0));
    EXPECT_EQ(buffer.getBufferSize(), 2u);
    // A count that would wrap the size must not shrink the buffer.
    EXPECT_FALSE(buffer.appendBuffer(&byte, UINT32_MAX));
    EXPECT_EQ(buffer.getBufferSize(), 2u);
}

// An end past the buffer is cut to its size, so 0 to 1000 equals 0 to 9. A start at or past the
// size, such as 9 or 50, gives 0, while an empty range inside the buffer, 3 to 3, gives back the
// start value unchanged.
TEST(ByteBuffer, CrcMatchesTheStandardCheckValueAndClampsItsRange)
{
    RefPtr<ByteBuffer> check = bufferOf("123456789");
    // CRC-32's check value is 0xCBF43926 after the final inversion, which
    // this form leaves to the caller.
    EXPECT_EQ(check->calculateCRC(0, 9, 0xFFFFFFFF), ~0xCBF43926u);
    EXPECT_EQ(check->calculateCRC(0, 1000, 0xFFFFFFFF), ~0xCBF43926u);
    EXPECT_EQ(check->calculateCRC(9, 1000, 0xFFFFFFFF), 0u);
    EXPECT_EQ(check->calculateCRC(50, 60, 0xFFFFFFFF), 0u);
    EXPECT_EQ(check->calculateCRC(3, 3, 0x1234), 0x1234u);
    EXPECT_EQ(check->calculateCRC(3, 9, 0xFFFFFFFF), bufferOf("456789")->calculateCRC(0, 6, 0xFFFFFFFF));

    // Chaining: the result of one range is the start value of the next.
    U32 head = check->calculateCRC(0, 4, 0xFFFFFFFF);
    EXPECT_EQ(check->calculateCRC(4, 9, head), ~0xCBF43926u);
}

struct Base64Case
{
    const char *bytes;
    const char *text;
};

// Empty because TEST_P needs just the parameter type, and the vectors come from the instantiation
// below.
class ByteBufferBase64 : public ::testing::TestWithParam<Base64Case>
{
};

TEST_P(ByteBufferBase64, EncodesAndDecodesTheStandardVectors)
{
    RefPtr<ByteBuffer> encoded = bufferOf(GetParam().bytes)->encodeBase64();
    expectFreshOwner(encoded);
    EXPECT_EQ(textOf(*encoded), GetParam().text);

    // Decoding reads the encoder's output, NUL included.
    RefPtr<ByteBuffer> decoded = encoded->decodeBase64();
    expectFreshOwner(decoded);
    EXPECT_EQ(bytesOf(*decoded), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, ByteBufferBase64,
                         ::testing::Values(Base64Case{"", ""}, Base64Case{"f", "Zg=="}, Base64Case{"fo", "Zm8="},
                                           Base64Case{"foo", "Zm9v"}, Base64Case{"foob", "Zm9vYg=="},
                                           Base64Case{"fooba", "Zm9vYmE="}, Base64Case{"foobar", "Zm9vYmFy"}),
                         [](const ::testing::TestParamInfo<Base64Case> &info) {
                             // Test names must be unique within the suite, and these are built
                             // from the input length alone, so a second vector of the same length
                             // would clash.
                             return "Length" + std::to_string(std::strlen(info.param.bytes));
                         });

TEST(ByteBuffer, Base64OfEveryByteValueRoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; i++)
        all.push_back(char(i));
    RefPtr<ByteBuffer> encoded = bufferOf(all)->encodeBase64();
    EXPECT_EQ(encoded->getBufferSize(), 344u + 1); // 4 * ceil(256 / 3) plus the NUL
    EXPECT_EQ(bytesOf(*encoded->decodeBase64()), all);
}

// Checks a bound and no particular bytes: whatever is made of bad input, the result may not be
// longer than the text.
TEST(ByteBuffer, MalformedBase64StaysWithinTheText)
{
    for (const char *text : {"a", "!!!!", "Zg=", "===="})
    {
        RefPtr<ByteBuffer> decoded = bufferOf(text)->decodeBase64();
        EXPECT_LE(decoded->getBufferSize(), std::strlen(text)) << text;
    }
}

TEST(ByteBuffer, Base16EncodesLowerCaseHighNibbleFirst)
{
    RefPtr<ByteBuffer> encoded = bufferOf(std::string("\x00\xAB", 2))->encodeBase16();
    expectFreshOwner(encoded);
    EXPECT_EQ(encoded->getBufferSize(), 5u);
    EXPECT_EQ(textOf(*encoded), "00ab");
    EXPECT_EQ(textOf(*bufferOf("")->encodeBase16()), "");
}

TEST(ByteBuffer, Base16DecodesEitherCaseAndTreatsOtherCharactersAsZero)
{
    const std::string expected("\x00\xAB", 2);
    EXPECT_EQ(bytesOf(*bufferOf("00AB")->decodeBase16()), expected);
    EXPECT_EQ(bytesOf(*bufferOf("00ab")->decodeBase16()), expected);
    EXPECT_EQ(bytesOf(*bufferOf("zz")->decodeBase16()), std::string(1, '\0'));
    EXPECT_EQ(bytesOf(*bufferOf("9fF")->decodeBase16()), "\x9f"); // odd last character ignored
    EXPECT_EQ(bufferOf("7")->decodeBase16()->getBufferSize(), 0u);

    std::string all;
    for (int i = 0; i < 256; i++)
        all.push_back(char(i));
    RefPtr<ByteBuffer> encoded = bufferOf(all)->encodeBase16();
    // Leaves 512 digits, two for each of the 256 bytes. Shrinking returns false, so the result is
    // not checked.
    encoded->resize(encoded->getBufferSize() - 1); // drop the NUL
    EXPECT_EQ(bytesOf(*encoded->decodeBase16()), all);
}

TEST(ByteBuffer, Md5DigestsTheWholeBufferOrAPrefix)
{
    // Uses EXPECT because ASSERT macros cannot stand in a function that returns a value.
    auto hexOf = [](const RefPtr<ByteBuffer> &digest) {
        EXPECT_EQ(digest->getBufferSize(), 16u);
        expectFreshOwner(digest);
        return textOf(*digest->encodeBase16());
    };
    // RFC 1321 test suite.
    EXPECT_EQ(hexOf(bufferOf("")->computeMD5Hash(0)), "d41d8cd98f00b204e9800998ecf8427e");
    // A length of 0 stands for the whole buffer, as does leaving it out; the digest is that of abc
    // and not of an empty input. The first 3 bytes of abcdef give the same one.
    EXPECT_EQ(hexOf(bufferOf("abc")->computeMD5Hash(0)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hexOf(bufferOf("message digest")->computeMD5Hash()), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(hexOf(bufferOf("abcdef")->computeMD5Hash(3)), "900150983cd24fb0d6963f7d28e17f72");
    // A length beyond the buffer digests only what is there.
    EXPECT_EQ(hexOf(bufferOf("abc")->computeMD5Hash(500)), "900150983cd24fb0d6963f7d28e17f72");
}
