/*
 * Pins down the exact bits a BitStream puts on the wire and checks that reading turns those bits
 * back into the values. Expected streams are text of 0s and 1s, low bit first: ScratchStream
 * collects what a write produced, and PatternStream feeds hand-written bits to a read, so a
 * mistake made alike on both sides still shows. Further tests cover growth, refused reads and
 * writes, strings that reuse the previous string's prefix, and byte buffers. The last ones run a
 * stream with its own buffer beside one on wrapped memory and compare values, positions and bytes.
 */
#include "tnl/tnlBitStream.h"
#include "tnl/tnlHuffmanStringProcessor.h"

#include "BitPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

using namespace TNL;
using TNLTest::bytesFromBits;
using TNLTest::lsbFirst;
using TNLTest::streamBits;

namespace
{

constexpr U32 ScratchBytes = 64;

// A writer over a zeroed array of its own.
struct ScratchStream
{
    // Declared before stream because members are built in declaration order and stream takes this
    // vector's data pointer.
    std::vector<U8> bytes = std::vector<U8>(ScratchBytes, 0);
    BitStream stream{bytes.data(), ScratchBytes};
};

// A reader over exactly the bytes of a pattern, limited to its bit count.
struct PatternStream
{
    // The buffer is attached in the body, after the padding byte, since push_back may move the
    // vector's memory and leave an earlier pointer dangling.
    explicit PatternStream(const std::string &bits) : bytes(bytesFromBits(bits))
    {
        bytes.push_back(0); // keeps data() valid for the empty pattern
        stream.setBuffer(bytes.data(), U32(bytes.size()));
        // Read limit first, write limit second, both in bits. A 5-bit pattern sits in a whole
        // byte, yet its sixth bit already counts as past the end, which the bad-input tests rely
        // on.
        stream.setMaxBitSizes(U32(bits.size()), 0);
    }
    std::vector<U8> bytes;
    BitStream stream{nullptr, 0};
};

// The expected string body comes from HuffmanStringProcessor itself, so the string tests check the
// framing around it (prefix flag, prefix length, where the text is cut) and not the Huffman codes.
std::string huffBits(const char *text, U32 maxLength = MaxWireStringLength)
{
    ScratchStream s;
    HuffmanStringProcessor::writeHuffBuffer(s.stream, text, maxLength);
    return streamBits(s.stream);
}

struct WireCase
{
    const char *name;
    std::function<void(BitStream &)> write;
    std::string bits;
    std::function<void(BitStream &)> checkRead;
};

} // namespace

// Signed values are two's complement: 3 in three bits is 011 and appears as 110, -4 is 100 and
// appears as 001. Ranged values travel as the offset from the minimum: 7 of 5..9 is offset 2 among
// five values, so 010. Unsigned floats scale by 2^bits - 1 and round: 0.25 * 15 = 3.75 gives 4.
// Signed floats scale by 2^(bits-1) - 1 and truncate: -0.5 * 127 = -63.5 gives -63.
TEST(BitStreamWire, EachFormWritesItsBitsAndReadsBack)
{
    const std::string zeros30(30, '0'), zeros62(62, '0');
    // Rows with empty bits are fields that take no room: a width of 0 reads as 0, and the range
    // 42..42 is known without sending anything. The 32, 33 and 64 bit rows set both the highest
    // and the lowest bit, so a lost or swapped half shows up.
    const std::vector<WireCase> cases = {
        {"int 5 in 3", [](BitStream &s) { s.writeInt(5, 3); }, "101",
         [](BitStream &s) { EXPECT_EQ(s.readInt(3), 5u); }},
        {"int in 0 bits", [](BitStream &s) { s.writeInt(7, 0); }, "",
         [](BitStream &s) { EXPECT_EQ(s.readInt(0), 0u); }},
        {"int 6 in 4", [](BitStream &s) { s.writeInt(6, 4); }, "0110",
         [](BitStream &s) { EXPECT_EQ(s.readInt(4), 6u); }},
        {"int keeps only the low bits", [](BitStream &s) { s.writeInt(0x1FF, 8); }, "11111111",
         [](BitStream &s) { EXPECT_EQ(s.readInt(8), 0xFFu); }},
        {"int 32 bits whole", [](BitStream &s) { s.writeInt(0x80000001, 32); }, "1" + zeros30 + "1",
         [](BitStream &s) { EXPECT_EQ(s.readInt(32), 0x80000001u); }},
        {"signed -1 in 4", [](BitStream &s) { s.writeSignedInt(-1, 4); }, "1111",
         [](BitStream &s) { EXPECT_EQ(s.readSignedInt(4), -1); }},
        {"signed -2 in 4", [](BitStream &s) { s.writeSignedInt(-2, 4); }, "0111",
         [](BitStream &s) { EXPECT_EQ(s.readSignedInt(4), -2); }},
        {"signed 3 in 3", [](BitStream &s) { s.writeSignedInt(3, 3); }, "110",
         [](BitStream &s) { EXPECT_EQ(s.readSignedInt(3), 3); }},
        {"signed -4 in 3", [](BitStream &s) { s.writeSignedInt(-4, 3); }, "001",
         [](BitStream &s) { EXPECT_EQ(s.readSignedInt(3), -4); }},
        {"signed 32 bits", [](BitStream &s) { s.writeSignedInt(-2, 32); }, "0" + std::string(31, '1'),
         [](BitStream &s) { EXPECT_EQ(s.readSignedInt(32), -2); }},
        {"int64 in 64", [](BitStream &s) { s.writeInt64(0x8000000000000001ull, 64); }, "1" + zeros62 + "1",
         [](BitStream &s) { EXPECT_EQ(s.readInt64(64), 0x8000000000000001ull); }},
        {"int64 in 33", [](BitStream &s) { s.writeInt64(0x100000003ull, 33); }, "11" + zeros30 + "1",
         [](BitStream &s) { EXPECT_EQ(s.readInt64(33), 0x100000003ull); }},
        {"ranged 7 of 5..9", [](BitStream &s) { s.writeRangedU32(7, 5, 9); }, "010",
         [](BitStream &s) { EXPECT_EQ(s.readRangedU32(5, 9), 7u); }},
        {"ranged single value", [](BitStream &s) { s.writeRangedU32(42, 42, 42); }, "",
         [](BitStream &s) { EXPECT_EQ(s.readRangedU32(42, 42), 42u); }},
        {"ranged 999 of 0..999", [](BitStream &s) { s.writeRangedU32(999, 0, 999); }, "1110011111",
         [](BitStream &s) { EXPECT_EQ(s.readRangedU32(0, 999), 999u); }},
        {"ranged full 32-bit range", [](BitStream &s) { s.writeRangedU32(0xFFFFFFFF, 0, 0xFFFFFFFF); },
         std::string(32, '1'), [](BitStream &s) { EXPECT_EQ(s.readRangedU32(0, 0xFFFFFFFF), 0xFFFFFFFFu); }},
        {"enum 18 of 19", [](BitStream &s) { s.writeEnum(18, 19); }, "01001",
         [](BitStream &s) { EXPECT_EQ(s.readEnum(19), 18u); }},
        {"enum 1 of 2", [](BitStream &s) { s.writeEnum(1, 2); }, "1",
         [](BitStream &s) { EXPECT_EQ(s.readEnum(2), 1u); }},
        {"float 1.0 in 8", [](BitStream &s) { s.writeFloat(1.0f, 8); }, "11111111",
         [](BitStream &s) { EXPECT_EQ(s.readFloat(8), 1.0f); }},
        {"float 0.5 in 8 rounds to 128", [](BitStream &s) { s.writeFloat(0.5f, 8); }, "00000001",
         [](BitStream &s) { EXPECT_FLOAT_EQ(s.readFloat(8), 128.0f / 255.0f); }},
        {"float 0.25 in 4 rounds to 4", [](BitStream &s) { s.writeFloat(0.25f, 4); }, "0010",
         [](BitStream &s) { EXPECT_FLOAT_EQ(s.readFloat(4), 4.0f / 15.0f); }},
        {"float 0 in 8", [](BitStream &s) { s.writeFloat(0.0f, 8); }, "00000000",
         [](BitStream &s) { EXPECT_EQ(s.readFloat(8), 0.0f); }},
        {"signed float -0.5 in 8 truncates to -63", [](BitStream &s) { s.writeSignedFloat(-0.5f, 8); },
         "10000011", [](BitStream &s) { EXPECT_FLOAT_EQ(s.readSignedFloat(8), -63.0f / 127.0f); }},
        {"signed float 1.0 in 8", [](BitStream &s) { s.writeSignedFloat(1.0f, 8); }, "11111110",
         [](BitStream &s) { EXPECT_EQ(s.readSignedFloat(8), 1.0f); }},
        {"signed float -1.0 in 8", [](BitStream &s) { s.writeSignedFloat(-1.0f, 8); }, "10000001",
         [](BitStream &s) { EXPECT_EQ(s.readSignedFloat(8), -1.0f); }},
        {"flag true", [](BitStream &s) { EXPECT_TRUE(s.writeFlag(true)); }, "1",
         [](BitStream &s) { EXPECT_TRUE(s.readFlag()); }},
        {"flag false", [](BitStream &s) { EXPECT_FALSE(s.writeFlag(false)); }, "0",
         [](BitStream &s)
         {
             bool value = true;
             EXPECT_TRUE(s.readBool(&value));
             EXPECT_FALSE(value);
         }},
    };

    for (const WireCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        ScratchStream writer;
        c.write(writer.stream);
        EXPECT_EQ(streamBits(writer.stream), c.bits);
        EXPECT_TRUE(writer.stream.isValid());

        PatternStream reader(c.bits);
        c.checkRead(reader.stream);
        EXPECT_TRUE(reader.stream.isValid());
        // The read must use up exactly the field's bits; one too few or too many would shift
        // whatever follows it in a longer stream.
        EXPECT_EQ(reader.stream.getBitPosition(), c.bits.size());
    }
}

// 5 | 0xFF << 3 is 0x7FD: the first byte gets 0xFD and the three bits left over make 0x07 in the
// second.
TEST(BitStreamWire, ThreeBitsThenAByteCrossTheByteBoundary)
{
    ScratchStream s;
    s.stream.writeInt(5, 3);
    s.stream.writeInt(0xFF, 8);
    EXPECT_EQ(s.bytes[0], 0xFD);
    EXPECT_EQ(s.bytes[1], 0x07);
    EXPECT_EQ(s.stream.getBitPosition(), 11u);
}

TEST(BitStreamWire, WordsAreLeastSignificantByteFirst)
{
    ScratchStream s;
    s.stream.writeInt(0x12345678, 32);
    EXPECT_EQ(s.bytes[0], 0x78);
    EXPECT_EQ(s.bytes[1], 0x56);
    EXPECT_EQ(s.bytes[2], 0x34);
    EXPECT_EQ(s.bytes[3], 0x12);
}

// Writes into the middle of a byte must mask. 0xAA with bits 3 to 6 cleared is 0x82; six ones from
// bit 6 then set its top two bits, giving 0xC2, and the low four of the next byte, giving 0xAF.
TEST(BitStreamWire, BitsOutsideTheWrittenRangeKeepTheirValues)
{
    std::vector<U8> bytes = {0xAA, 0xAA, 0xAA};
    BitStream s(bytes.data(), U32(bytes.size()));
    s.setBitPosition(3);
    s.writeInt(0, 4);
    EXPECT_EQ(bytes[0], 0x82);
    s.setBitPosition(6);
    s.writeInt(0x3F, 6);
    EXPECT_EQ(bytes[0], 0xC2);
    EXPECT_EQ(bytes[1], 0xAF);
    EXPECT_EQ(bytes[2], 0xAA);
}

TEST(BitStreamWire, AlignedByteArrayLiesUnchangedInTheBuffer)
{
    ScratchStream s;
    s.stream.writeInt(0x5A, 8);
    ASSERT_TRUE(s.stream.writeBits(24, "abc"));
    EXPECT_EQ(std::memcmp(s.bytes.data() + 1, "abc", 3), 0);
}

TEST(BitStreamWire, RawBitsRoundTripAtEveryOffset)
{
    U8 source[9];
    // 0x3B is odd, so the nine bytes differ from one another and a byte copied to the wrong place
    // is noticed.
    for (U32 i = 0; i < sizeof(source); i++)
        source[i] = U8(0x3B * (i + 1) + 0x51);

    // Counts run 1, 8, 15 up to 71 and so pass through the eight remainders modulo 8, combined
    // here with eight start offsets. The furthest run ends at 7 + 71 = 78 bits, inside the
    // buffer's 128, so the bit behind it can be checked.
    for (U32 offset = 0; offset < 8; offset++)
        for (U32 count = 1; count <= sizeof(source) * 8; count += 7)
        {
            SCOPED_TRACE(testing::Message() << "offset " << offset << " count " << count);
            std::vector<U8> bytes(16, 0xFF);
            BitStream s(bytes.data(), U32(bytes.size()));
            s.setBitPosition(offset);
            ASSERT_TRUE(s.writeBits(count, source));
            EXPECT_EQ(s.getBitPosition(), offset + count);
            std::string written = streamBits(s);
            EXPECT_EQ(written.substr(0, offset), std::string(offset, '1'));

            U8 back[9] = {};
            s.setBitPosition(offset);
            ASSERT_TRUE(s.readBits(count, back));
            for (U32 bit = 0; bit < count; bit++)
                ASSERT_EQ((back[bit / 8] >> (bit % 8)) & 1, (source[bit / 8] >> (bit % 8)) & 1)
                    << "bit " << bit;

            // The bit after the run is untouched.
            U32 after = offset + count;
            EXPECT_EQ((bytes[after / 8] >> (after % 8)) & 1, 1);
        }
}

// EXPECT_EXIT runs the block in a child process and needs exit code 1 plus the message on stderr.
// 33 is the first refused width, as the wire table writes and reads 32 bits whole.
TEST(BitStreamDeathTest, IntegersWiderThan32BitsAreFatal)
{
    EXPECT_EXIT(
        {
            ScratchStream s;
            s.stream.writeInt(1, 33);
        },
        testing::ExitedWithCode(1), "bitCount must be less then 32, for 64 bit, use writeInt64");
    EXPECT_EXIT(
        {
            ScratchStream s;
            s.stream.readInt(33);
        },
        testing::ExitedWithCode(1), "bitCount must be less then 32, for 64 bit, use readInt64");
}

// Both bounds themselves are accepted, as the wire table shows for 0.0 and 1.0; a value beyond
// either one ends the process.
TEST(BitStreamDeathTest, FloatsOutsideZeroToOneAreFatal)
{
    EXPECT_EXIT(
        {
            ScratchStream s;
            s.stream.writeFloat(1.5f, 8);
        },
        testing::ExitedWithCode(1), "writeFloat Must be between 0.0 and 1.0");
    EXPECT_EXIT(
        {
            ScratchStream s;
            s.stream.writeFloat(-0.01f, 8);
        },
        testing::ExitedWithCode(1), "writeFloat Must be between 0.0 and 1.0");
}

TEST(BitStreamBadInput, ReadsPastTheEndSetTheErrorAndReturnZero)
{
    PatternStream p("10110");
    BitStream &s = p.stream;

    // Five bits are readable, so position 5 is the end: a flag read there gives false, sets the
    // error and does not move.
    s.setBitPosition(5);
    EXPECT_FALSE(s.readFlag());
    EXPECT_FALSE(s.isValid());
    EXPECT_EQ(s.getBitPosition(), 5u);

    // Three bits remain from here, too few for the widths below. A failed read must not use up the
    // part that is there, so the position stays at 2.
    s.setBitPosition(2);
    EXPECT_EQ(s.readInt(4), 0u);
    EXPECT_EQ(s.readSignedInt(4), 0);
    EXPECT_EQ(s.readInt64(40), 0u);
    EXPECT_EQ(s.readFloat(8), 0.0f);
    EXPECT_EQ(s.readSignedFloat(8), 0.0f);
    EXPECT_EQ(s.getBitPosition(), 2u);

    U8 untouched[2] = {0x11, 0x22};
    EXPECT_FALSE(s.readBits(12, untouched));
    EXPECT_EQ(untouched[0], 0x11);
    EXPECT_EQ(untouched[1], 0x22);

    bool value = true;
    s.setBitPosition(0);
    EXPECT_FALSE(s.readBool(&value)) << "the error stays set after a good read";
    EXPECT_TRUE(value);

    // Clears the error and also rewinds: the pattern's first three bits, 101, read as 5.
    s.reset();
    EXPECT_TRUE(s.isValid());
    EXPECT_EQ(s.readInt(3), 0b101u);
}

TEST(BitStreamGrowth, OwningStreamGrowsByTheNeededSizePlusSlack)
{
    BitStream s;
    EXPECT_EQ(s.getBufferSize(), 1500u);
    EXPECT_EQ(s.getMaxWriteBitPosition(), 12000u);

    // The field covers bits 11999 and 12000, so 12001 bits, or 1501 bytes, are needed. Growth adds
    // 1500 bytes on top, giving 3001, and the read limit rises with the write limit so the new
    // bits can be read back.
    s.setBitPosition(11999);
    s.writeInt(0b11, 2);
    ASSERT_TRUE(s.isValid());
    EXPECT_EQ(s.getBufferSize(), 1501u + 1500u);
    EXPECT_EQ(s.getMaxWriteBitPosition(), 3001u * 8);
    EXPECT_EQ(s.getMaxReadBitPosition(), 3001u * 8);

    s.setBitPosition(11999);
    EXPECT_EQ(s.readInt(2), 0b11u);
}

TEST(BitStreamGrowth, ExternalBufferRefusesAWritePastItsEnd)
{
    std::vector<U8> bytes(4, 0);
    BitStream s(bytes.data(), 4);
    // Leaves one free bit of 32. The two-bit write that follows is refused as a whole: no part of
    // it is stored and the position stays at 31.
    s.writeInt(1, 31);
    EXPECT_FALSE(s.writeBits(2, "\x03"));
    EXPECT_FALSE(s.isValid());
    EXPECT_EQ(s.getBitPosition(), 31u);
    EXPECT_EQ(bytes[3], 0);

    // The error set above does not block a write that fits; bit 31 is the top bit of the fourth
    // byte, hence 0x80. writeFlag returns the flag's value when it succeeds, so false for a true
    // flag means it was refused.
    EXPECT_TRUE(s.writeFlag(true)) << "the last bit still fits";
    EXPECT_FALSE(s.writeFlag(true));
    EXPECT_EQ(s.getBitPosition(), 32u);
    EXPECT_EQ(bytes[3], 0x80);
    EXPECT_EQ(s.getBufferSize(), 4u);
}

// Unlike a plain BitStream, this one must not grow: 1500 * 8 = 12000 bits fill it, and one more
// flag is refused with position and size unchanged.
TEST(BitStreamGrowth, PacketStreamStopsAt1500Bytes)
{
    PacketStream packet;
    std::vector<U8> payload(PacketStream::MaxPacketSize, 0x5A);
    ASSERT_TRUE(packet.writeBits(12000, payload.data()));
    EXPECT_TRUE(packet.isValid());

    EXPECT_FALSE(packet.writeFlag(true));
    EXPECT_FALSE(packet.isValid());
    EXPECT_EQ(packet.getBitPosition(), 12000u);
    EXPECT_EQ(packet.getBufferSize(), 1500u);
}

// A string is a flag, an 8-bit prefix length if the flag is 1, then the coded rest. It is compared
// with the string sent just before: GhostBeta shares 5 characters with GhostAlpha, and GhoUnder
// shares 3 with GhostBeta, the shortest prefix sent as a length. Strings must therefore be read in
// the order they were written.
TEST(BitStreamStrings, SharedPrefixIsSentAsALengthWhenLongerThanTwo)
{
    ScratchStream s;
    s.stream.writeString("GhostAlpha");
    const std::string first = "0" + huffBits("GhostAlpha");
    EXPECT_EQ(streamBits(s.stream), first);

    s.stream.writeString("GhostBeta");
    const std::string second = "1" + lsbFirst(5, 8) + huffBits("Beta");
    EXPECT_EQ(streamBits(s.stream), first + second);

    s.stream.writeString("GhoUnder");
    const std::string third = "1" + lsbFirst(3, 8) + huffBits("Under");
    EXPECT_EQ(streamBits(s.stream), first + second + third);

    PatternStream reader(streamBits(s.stream));
    char text[StringBufferSize];
    for (const char *expected : {"GhostAlpha", "GhostBeta", "GhoUnder"})
    {
        reader.stream.readString(text);
        EXPECT_STREQ(text, expected);
    }
    EXPECT_TRUE(reader.stream.isValid());
}

TEST(BitStreamStrings, TwoSharedCharactersSendTheWholeText)
{
    ScratchStream s;
    s.stream.writeString("abd");
    U32 start = s.stream.getBitPosition();
    s.stream.writeString("abc");
    EXPECT_EQ(streamBits(s.stream).substr(start), "0" + huffBits("abc"));
}

TEST(BitStreamStrings, NullEmptyAndOverlongTexts)
{
    // The first 0 says there is no shared prefix, the second marks the body as raw and not Huffman
    // coded, and the length is 0. Null takes the same form as "", so a reader cannot tell them
    // apart.
    const std::string empty = "0" + std::string("0") + lsbFirst(0, 8);
    {
        ScratchStream s;
        s.stream.writeString(nullptr);
        EXPECT_EQ(streamBits(s.stream), empty);
    }
    {
        ScratchStream s;
        s.stream.writeString("");
        EXPECT_EQ(streamBits(s.stream), empty);
    }
    {
        ScratchStream s;
        s.stream.writeString("abcdef", 3);
        EXPECT_EQ(streamBits(s.stream), "0" + huffBits("abc"));
        // The cut text is the previous string: abc shares all three.
        U32 start = s.stream.getBitPosition();
        // The limit applies before the comparison: abcxyz is cut to abc, equals the previous
        // string, and goes out as prefix length 3 with an empty body.
        s.stream.writeString("abcxyz", 3);
        EXPECT_EQ(streamBits(s.stream).substr(start), "1" + lsbFirst(3, 8) + huffBits(""));

        PatternStream reader(streamBits(s.stream));
        char text[StringBufferSize];
        reader.stream.readString(text);
        EXPECT_STREQ(text, "abc");
        reader.stream.readString(text);
        EXPECT_STREQ(text, "abc");
    }
}

// If the old string were kept, GhostBeta would go out as prefix 5 plus Beta, which a reader
// starting fresh could not rebuild.
TEST(BitStreamStrings, ResetForgetsThePreviousString)
{
    ScratchStream s;
    s.stream.writeString("GhostAlpha");
    s.stream.reset();
    s.stream.writeString("GhostBeta");
    EXPECT_EQ(streamBits(s.stream), "0" + huffBits("GhostBeta"));
}

// The stream claims 200 shared characters, though a new reader has no previous string, and 100
// more: 300 in all, over the limit of 255. The read must report an error and stay inside the
// caller's buffer.
TEST(BitStreamBadInput, PrefixPlusRemainderOver255IsAReadError)
{
    // Prefix 200, then a raw remainder of 100 bytes.
    std::string bits = "1" + lsbFirst(200, 8) + "0" + lsbFirst(100, 8);
    for (int i = 0; i < 100; i++)
        bits += lsbFirst('x', 8);
    PatternStream reader(bits);

    // guard lies directly behind text, so an overrun changes its 0x7E bytes. With the same fill in
    // text, a missing terminator makes strnlen run to the full size.
    struct Guarded
    {
        char text[StringBufferSize];
        char guard[16];
    } out;
    std::memset(&out, 0x7E, sizeof(out));
    reader.stream.readString(out.text);

    EXPECT_FALSE(reader.stream.isValid());
    EXPECT_LT(strnlen(out.text, StringBufferSize), StringBufferSize);
    for (char c : out.guard)
        ASSERT_EQ(c, 0x7E);
}

TEST(BitStreamBadInput, StringsAfterAnErrorReadEmptyAndKeepTheirPlace)
{
    ScratchStream s;
    s.stream.writeString("GhostAlpha");
    s.stream.writeString("GhostBeta"); // shares a prefix
    const U32 written = s.stream.getBitPosition();

    char text[StringBufferSize];
    s.stream.setBitPosition(0);
    s.stream.readString(text);
    EXPECT_STREQ(text, "GhostAlpha");
    // Set by hand between the two reads. The second string was sent as prefix length 5 plus the
    // body Beta; the prefix is still restored from GhostAlpha, but the body is not.
    s.stream.setError();
    s.stream.readString(text);
    EXPECT_STREQ(text, "Ghost") << "the shared prefix, but no remainder";
    EXPECT_LT(s.stream.getBitPosition(), written) << "the remainder was not read";

    // Without a shared prefix the result is empty. The position still moves over the prefix flag,
    // the compression flag and the length, but not over the characters.
    ScratchStream plain;
    plain.stream.writeString("Zap");
    plain.stream.setBitPosition(0);
    plain.stream.setError();
    plain.stream.readString(text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(plain.stream.getBitPosition(), 2u + HuffmanStringProcessor::LengthBitCount) << "flags and length";
}

TEST(BitStreamStrings, StringTableEntryTravelsAsItsText)
{
    ScratchStream s;
    StringTableEntry alpha("Alpha");
    s.stream.writeStringTableEntry(alpha);
    EXPECT_EQ(streamBits(s.stream), "0" + huffBits("Alpha"));

    PatternStream reader(streamBits(s.stream));
    StringTableEntry back = reader.stream.readStringTableEntry();
    EXPECT_EQ(back, alpha);
    EXPECT_TRUE(reader.stream.isValid());
}

// The size counts bytes and no padding follows it: after the leading flag and ten size bits the
// payload starts at bit 11. 0x01 shows as 10000000 and 0x80 as 00000001 because the low bit goes
// first.
TEST(BitStreamBuffers, ByteBufferIsA10BitSizeThenTheBytes)
{
    U8 payload[3] = {0x01, 0x80, 0xFF};
    ByteBuffer source(payload, 3);
    ScratchStream s;
    s.stream.writeInt(1, 1); // unaligned on purpose
    ASSERT_TRUE(s.stream.writeByteBuffer(&source));
    EXPECT_EQ(streamBits(s.stream), "1" + lsbFirst(3, 10) + "10000000" + "00000001" + "11111111");

    PatternStream reader(streamBits(s.stream));
    reader.stream.readFlag();
    // One byte of outside memory is too small and cannot grow, so the read has to switch the
    // destination to memory of its own.
    U8 external[1] = {0};
    ByteBuffer destination(external, 1);
    ASSERT_TRUE(reader.stream.readByteBuffer(&destination));
    EXPECT_TRUE(destination.ownsMemory());
    ASSERT_EQ(destination.getBufferSize(), 3u);
    EXPECT_EQ(std::memcmp(destination.getBuffer(), payload, 3), 0);
}

// Ten bits count up to 1023. A size of 1024 would need an eleventh, so the write returns false
// before storing anything and, unlike a write past the end, leaves the stream valid.
TEST(BitStreamBuffers, ByteBufferOver1023BytesIsRefused)
{
    ByteBuffer big(1024);
    ScratchStream s;
    EXPECT_FALSE(s.stream.writeByteBuffer(&big));
    EXPECT_EQ(s.stream.getBitPosition(), 0u);
    EXPECT_TRUE(s.stream.isValid());

    BitStream roomy;
    ByteBuffer largest(1023);
    std::memset(largest.getBuffer(), 0, 1023);
    EXPECT_TRUE(roomy.writeByteBuffer(&largest));
    EXPECT_EQ(roomy.getBitPosition(), 10u + 1023u * 8);
}

TEST(CeilLog2, BitsThatHoldZeroToNMinusOne)
{
    // n counts values, so the largest one to store is n - 1: 19 values end at 18, binary 10010,
    // which takes 5 bits, and 257 end at 256, which takes 9. Pairs around a power of two catch an
    // error by one; those at 2^31 catch overflow in 32-bit arithmetic.
    const std::pair<U32, U32> cases[] = {
        {1, 0},
        {2, 1},
        {3, 2},
        {4, 2},
        {5, 3},
        {19, 5},
        {37, 6},
        {122, 7},
        {256, 8},
        {257, 9},
        {0x10000, 16},
        {0x10001, 17},
        {0x80000000u, 31},
        {0x80000001u, 32},
        {0xFFFFFFFFu, 32},
    };
    for (auto [n, bits] : cases)
        EXPECT_EQ(ceilLog2(n), bits) << "n = " << n;
    EXPECT_EQ(rangedU32BitCount(0, 4), 3u);
    EXPECT_EQ(rangedU32BitCount(0, 999), 10u);
}

// A stream on its own buffer holds written bits back in a word; a wrapped
// buffer gets each field at once. Rewinds, patches, reads and growth in the
// middle of writing must leave the same bytes in both.
TEST(BitStreamWire, HeldBackBitsMatchWrittenThroughOnes)
{
    // The steps return a value so that both streams can be compared; the comma expression makes
    // the pure writes return 0.
    const std::vector<std::function<U32(BitStream &)>> steps = {
        [](BitStream &s) { return s.writeInt(0x2A, 7), 0u; },
        [](BitStream &s) { return s.writeInt64(0x0123456789ABCDEFull, 61), 0u; },
        [](BitStream &s) { return s.writeString("patched later"), 0u; },
        [](BitStream &s) {
            // The end has to be saved and set again, or the following steps would overwrite
            // earlier fields. The patch covers bits 3 to 7 of the first byte.
            const U32 end = s.getBitPosition();
            s.setBitPosition(3);
            s.writeInt(0x0A, 5); // a header patched afterwards
            s.setBitPosition(end);
            return 0u;
        },
        [](BitStream &s) {
            const U32 end = s.getBitPosition();
            // Covers bits 2 to 21 and so takes in the patched header; a patch that reads could not
            // see yet would give a different value.
            s.setBitPosition(2);
            const U32 read = s.readInt(20);
            s.setBitPosition(end);
            return read;
        },
        [](BitStream &s) { return U32(s.writeFlag(true)); },
        [](BitStream &s) {
            const U8 raw[3] = {0x11, 0x22, 0x33};
            return U32(s.writeBits(21, raw));
        },
        [](BitStream &s) { return s.writeInt(0x3FF, 10), 0u; },
    };
    // The loop below ends soon after 100 bytes past one default buffer, so four times that size is
    // enough for a stream that cannot grow its memory.
    std::vector<U8> wrapped(4 * BitStream::DefaultBufferSize, 0x5A);
    BitStream through(wrapped.data(), U32(wrapped.size()));
    BitStream held;
    std::memset(held.getBuffer(), 0x5A, held.getBufferSize());
    // Past the first buffer, so the owned one grows.
    while (held.getBytePosition() < BitStream::DefaultBufferSize + 100)
        for (const auto &step : steps)
        {
            ASSERT_EQ(step(held), step(through));
            ASSERT_EQ(held.getBitPosition(), through.getBitPosition());
        }
    ASSERT_TRUE(held.isValid());
    ASSERT_TRUE(through.isValid());
    const U32 bytes = held.getBytePosition();
    ASSERT_GT(bytes, BitStream::DefaultBufferSize);
    // Leaves out the last byte, which may be partly written and is compared under a mask below.
    EXPECT_EQ(std::memcmp(held.getBuffer(), wrapped.data(), bytes - 1), 0);
    // The wrapped buffer keeps the fill past the end; the grown one has zeros there.
    const U8 lastMask = U8((1u << ((held.getBitPosition() - 1) % 8 + 1)) - 1);
    EXPECT_EQ(held.getBuffer()[bytes - 1] & lastMask, wrapped[bytes - 1] & lastMask);
}

// A stream on its own buffer gathers read bits ahead in a word; a wrapped
// buffer is read from its bytes at every field. Rewinds, re-reads, patches,
// bytes changed through getBuffer() and reads past the end must read the
// same in both.
TEST(BitStreamWire, GatheredReadsMatchReadsFromTheBytes)
{
    // In the records Bob the bolder is directly followed by Bob the bold, which then goes out as a
    // 12-character prefix with an empty rest. Other neighbours share nothing and are sent whole.
    const char *names[] = {"Bob the bold", "Zap", "kitty", "Bob the bolder", ""};
    const auto writeRecords = [&](BitStream &s) {
        for (U32 i = 0; s.getBytePosition() < 1200; i++)
        {
            s.writeString(names[i % 5]);
            s.writeInt(i * 37 % 8192, 13);
            s.writeString(names[(i + 2) % 5]);
            s.writeFlag(i % 3 == 0);
        }
    };
    // Folds a text into one number, so string reads return the same type as the other steps. The
    // length is the start value: Zap gives ((3 * 131 + 90) * 131 + 97) * 131 + 112 = 8301582.
    const auto textValue = [](const char *text) {
        U64 value = std::strlen(text);
        for (const char *c = text; *c; c++)
            value = value * 131 + U8(*c);
        return value;
    };
    // The first four steps read one record in the order writeRecords writes it, so the two have to
    // be changed together.
    const std::vector<std::function<U64(BitStream &)>> steps = {
        [&](BitStream &s) {
            char text[StringBufferSize];
            s.readString(text);
            return textValue(text);
        },
        [](BitStream &s) { return U64(s.readInt(13)); },
        [&](BitStream &s) {
            char text[StringBufferSize];
            s.readString(text);
            return textValue(text);
        },
        [](BitStream &s) { return U64(s.readFlag()); },
        [](BitStream &s) { // the rest of the steps leave the position as they found it
            const U32 at = s.getBitPosition();
            const U64 value = s.readInt64(61) ^ s.readInt64(64) ^ s.readInt(0);
            s.setBitPosition(at);
            return value;
        },
        [](BitStream &s) {
            const U32 at = s.getBitPosition();
            const U32 old = s.readInt(9);
            s.setBitPosition(at);
            // The complement changes all nine bits, for example 0x0A5 to 0x15A, so the read after
            // it must see the patch and not bits gathered earlier.
            s.writeInt(~old, 9);
            s.setBitPosition(at);
            const U64 patched = s.readInt(9);
            s.setBitPosition(at);
            s.writeInt(old, 9);
            s.setBitPosition(at);
            return patched;
        },
        [](BitStream &s) {
            const U32 at = s.getBitPosition();
            s.setBitPosition(at + 5);
            const U32 old = s.readInt(4);
            s.setBitPosition(at);
            // Reads up to the place of the patch and writes there without a rewind between. The
            // next read goes on behind the patch, so the result joins bits 0 to 4 and 9 to 14,
            // counted from at.
            U64 value = s.readInt(5);
            s.writeInt(0x9, 4); // right after a read, over bits it gathered
            value |= U64(s.readInt(6)) << 5;
            s.setBitPosition(at + 5);
            s.writeInt(old, 4);
            s.setBitPosition(at);
            return value;
        },
        [](BitStream &s) {
            const U32 at = s.getBitPosition();
            const U64 first = s.readInt(3);
            // Picks the byte after the one where the 20-bit read begins: with at = 10 the read
            // covers bits 13 to 32 and the byte is 2, bits 16 to 23. The cap keeps the flip inside
            // the buffer near its end, and flipping twice brings the old value back.
            const U32 byte = std::min((at + 3) / 8 + 1, s.getBufferSize() - 1);
            s.getBuffer()[byte] ^= 0xFF; // bits already gathered by the last read
            const U64 value = first | U64(s.readInt(20)) << 3;
            s.getBuffer()[byte] ^= 0xFF;
            s.setBitPosition(at);
            return value;
        },
        [](BitStream &s) {
            const U32 at = s.getBitPosition();
            U8 raw[3] = {};
            const bool read = s.readBits(21, raw);
            s.setBitPosition(at);
            return U64(read) | U64(raw[0]) << 8 | U64(raw[1]) << 16 | U64(raw[2]) << 24;
        },
    };
    const auto check = [&](BitStream &held) {
        writeRecords(held);
        const U32 readable = held.getBitPosition() - 37; // the last record runs past the end
        std::vector<U8> wrapped(held.getBuffer(), held.getBuffer() + held.getBufferSize());
        BitStream through(wrapped.data(), U32(wrapped.size()));
        for (BitStream *s : {&held, &through})
        {
            // Drops the previous string left over from writing, so both streams decode the first
            // record from the same state.
            s->reset();
            s->setMaxBitSizes(readable, s->getBufferSize() * 8);
        }
        // Runs until three rounds have failed; the cap of 2000 ends the test if reads stop
        // failing. Steps left in a failing round still run with the error set and must agree too.
        U32 errors = 0;
        for (U32 round = 0; errors < 3; round++)
        {
            ASSERT_LT(round, 2000u);
            for (const auto &step : steps)
            {
                ASSERT_EQ(step(held), step(through)) << "round " << round;
                ASSERT_EQ(held.getBitPosition(), through.getBitPosition()) << "round " << round;
                ASSERT_EQ(held.isValid(), through.isValid()) << "round " << round;
            }
            if (!held.isValid())
            {
                // Go on from a little before the failed read.
                errors++;
                for (BitStream *s : {&held, &through})
                {
                    s->clearError();
                    // Backs up 40 bits after the first failure and 80 after the second, which can
                    // land in the middle of a record. What is read there need not be a real name,
                    // but both streams have to misread it alike.
                    s->setBitPosition(s->getBitPosition() - 40 * errors);
                }
            }
        }
        EXPECT_EQ(std::memcmp(held.getBuffer(), wrapped.data(), wrapped.size()), 0);
    };
    BitStream owned;
    check(owned);
    PacketStream packet;
    check(packet);
}

// The readers a stream inherits from ByteBuffer see every written bit, those
// still held in the pending word included: each gives for the stream what it
// gives for a buffer written through, so two streams that differ only in
// their last field differ there too.
TEST(BitStreamInheritedReaders, SeeEveryWrittenBit)
{
    using Bytes = std::vector<U8>;
    const auto bytesOf = [](const RefPtr<ByteBuffer> &buffer)
    { return Bytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getBufferSize()); };
    // read is given the written byte count; readers that work on the whole buffer ignore it.
    struct Reader
    {
        const char *name;
        std::function<Bytes(const ByteBuffer &, U32 writtenBytes)> read;
        bool tellsApart = true; // a decoder of text maps most bytes to 0
    };
    const Reader readers[] = {
        {"calculateCRC",
         [](const ByteBuffer &b, U32 n)
         {
             const U32 crc = b.calculateCRC(0, n, 0xFFFFFFFF);
             return Bytes{U8(crc), U8(crc >> 8), U8(crc >> 16), U8(crc >> 24)};
         }},
        {"computeMD5Hash", [&](const ByteBuffer &b, U32 n) { return bytesOf(b.computeMD5Hash(n)); }},
        {"encodeBase16", [&](const ByteBuffer &b, U32) { return bytesOf(b.encodeBase16()); }},
        {"decodeBase16", [&](const ByteBuffer &b, U32) { return bytesOf(b.decodeBase16()); }, false},
        {"encodeBase64", [&](const ByteBuffer &b, U32) { return bytesOf(b.encodeBase64()); }},
        {"getBuffer", [](const ByteBuffer &b, U32 n) { return Bytes(b.getBuffer(), b.getBuffer() + n); }},
    };
    struct LastField
    {
        const char *name;
        std::function<void(BitStream &, bool other)> write;
    };
    // The two values differ at the very end of the stream, 0x41 and 0xC1 in their top bit alone,
    // so a reader that missed the pending bits would give the same result for both.
    const LastField lastFields[] = {
        {"flag", [](BitStream &s, bool other) { s.writeFlag(other); }},
        {"2-bit weapon index", [](BitStream &s, bool other) { s.writeInt(other ? 2 : 1, 2); }},
        {"float's top byte", [](BitStream &s, bool other) { s.writeInt(other ? 0xC1 : 0x41, 8); }},
    };
    // 3 bits: nothing stored yet; 146: past two stored words, as a ghost
    // index and four floats are.
    const U32 prefixBitCounts[] = {3, 146};
    const auto writeAll = [](BitStream &s, U32 prefixBits, const LastField &last, bool other)
    {
        for (U32 i = 0; i < prefixBits; i++)
            s.writeFlag(i % 3 == 0);
        last.write(s, other);
    };

    for (U32 prefixBits : prefixBitCounts)
        for (const LastField &last : lastFields)
            for (bool packet : {false, true})
            {
                SCOPED_TRACE(testing::Message() << prefixBits << " bits, then a " << last.name
                                                << (packet ? " in a packet stream" : " in an owning stream"));
                std::vector<Bytes> results[2];
                for (bool other : {false, true})
                {
                    std::unique_ptr<BitStream> held =
                        packet ? std::make_unique<PacketStream>() : std::make_unique<BitStream>();
                    writeAll(*held, prefixBits, last, other);
                    // As large as the stream's own buffer and zeroed, because the base 16 and base
                    // 64 readers go over the whole of it. The results match if the unwritten part
                    // of the stream's buffer is zero as well.
                    std::vector<U8> wrapped(held->getBufferSize(), 0);
                    BitStream through(wrapped.data(), U32(wrapped.size()));
                    writeAll(through, prefixBits, last, other);
                    const ByteBuffer expected(wrapped.data(), U32(wrapped.size()));
                    const U32 writtenBytes = held->getBytePosition();

                    const ByteBuffer &inherited = *held;
                    for (const Reader &reader : readers)
                    {
                        results[other].push_back(reader.read(inherited, writtenBytes));
                        EXPECT_EQ(results[other].back(), reader.read(expected, writtenBytes)) << reader.name;
                    }
                }
                // The comparison above would also pass for a reader that ignored the last field in
                // both buffers; here the field's two values must lead to different results.
                for (size_t r = 0; r < std::size(readers); r++)
                    if (readers[r].tellsApart)
                    {
                        EXPECT_NE(results[0][r], results[1][r]) << readers[r].name;
                    }
            }
}
