// The wire forms of call arguments: their bit widths, their limits, and what
// the readers do with malformed input.
#include "RpcArgValues.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlHuffmanStringProcessor.h"
#include "tnl/tnlNetConnection.h"
#include "tnl/tnlRPCArgs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace TNL;
using namespace TNLTest;

namespace
{

// ---- argument forms --------------------------------------------------------

struct ArgumentForm
{
    const char *name;
    std::function<void(BitStream *)> write;
    // The exact number of bits that write must add to an empty stream.
    U32 bits;
};

// Measured with writeString itself, because the encoded length depends on the text. The string
// rows therefore check that an argument takes as many bits as a plain string, not what that number
// is.
U32 stringBits(const char *text)
{
    BitStream stream;
    stream.writeString(text);
    return stream.getBitPosition();
}

TEST(RpcArgs, EachArgumentFormTakesItsBitWidth)
{
    // A ranged value takes just enough bits for its span: 0 to 4 is five values in 3 bits, 0 to
    // 999 needs 10, and 7 to 7 needs none. A vector adds a count of 8 bits, or 24 from 255
    // elements on.
    const ArgumentForm forms[] = {
        {"bool", [](BitStream *s) { writeRpcArg(s, true); }, 1},
        {"U8", [](BitStream *s) { writeRpcArg(s, U8(1)); }, 8},
        {"S8", [](BitStream *s) { writeRpcArg(s, S8(-1)); }, 8},
        {"U16", [](BitStream *s) { writeRpcArg(s, U16(1)); }, 16},
        {"S16", [](BitStream *s) { writeRpcArg(s, S16(-1)); }, 16},
        {"U32", [](BitStream *s) { writeRpcArg(s, U32(1)); }, 32},
        {"S32", [](BitStream *s) { writeRpcArg(s, S32(-1)); }, 32},
        {"F32", [](BitStream *s) { writeRpcArg(s, 1.5f); }, 32},
        {"Int<5>", [](BitStream *s) { writeRpcArg(s, Int<5>(3)); }, 5},
        {"Int<32>", [](BitStream *s) { writeRpcArg(s, Int<32>(3)); }, 32},
        {"SignedInt<7>", [](BitStream *s) { writeRpcArg(s, SignedInt<7>(-3)); }, 7},
        {"RangedU32<0,4>", [](BitStream *s) { writeRpcArg(s, RangedU32<0, 4>(4)); }, 3},
        {"RangedU32<0,999>", [](BitStream *s) { writeRpcArg(s, RangedU32<0, 999>(5)); }, 10},
        {"RangedU32<0,2>", [](BitStream *s) { writeRpcArg(s, RangedU32<0, 2>(1)); }, 2},
        {"RangedU32<7,7>", [](BitStream *s) { writeRpcArg(s, RangedU32<7, 7>(7)); }, 0},
        {"SignedFloat<8>", [](BitStream *s) { writeRpcArg(s, SignedFloat<8>(0.5f)); }, 8},
        {"IPAddress",
         [](BitStream *s) {
             // A 32-bit address and a 16-bit port.
             writeRpcArg(s, IPAddress{1, 2});
         },
         48},
        {"ByteBuffer of 3",
         [](BitStream *s) {
             // The size takes 10 bits and the three bytes 24. A null buffer takes the 10 size bits
             // alone.
             writeRpcArg(s, bufferOf({1, 2, 3}));
         },
         10 + 24},
        {"null ByteBuffer", [](BitStream *s) { writeRpcArg(s, RefPtr<ByteBuffer>()); }, 10},
        {"StringPtr", [](BitStream *s) { writeRpcArg(s, StringPtr("hello")); }, stringBits("hello")},
        {"null StringPtr", [](BitStream *s) { writeRpcArg(s, StringPtr()); }, stringBits("")},
        {"std::string", [](BitStream *s) { writeRpcArg(s, std::string("hello")); }, stringBits("hello")},
        {"StringTableEntry", [](BitStream *s) { writeRpcArg(s, StringTableEntry("hello")); },
         stringBits("hello")},
        {"TestPoint",
         [](BitStream *s) {
             writeRpcArg(s, TestPoint{1, 2});
         },
         64},
        {"empty Vector<U8>", [](BitStream *s) { writeRpcArg(s, Vector<U8>()); }, 8},
        {"Vector<U8> of 254", [](BitStream *s) { writeRpcArg(s, bytesOfLength(254)); }, 8 + 254 * 8},
        {"Vector<U8> of 255", [](BitStream *s) { writeRpcArg(s, bytesOfLength(255)); }, 24 + 255 * 8},
        {"Vector<U8> of 300", [](BitStream *s) { writeRpcArg(s, bytesOfLength(300)); }, 24 + 300 * 8},
        {"Vector<RangedU32<0,999>>",
         [](BitStream *s) {
             // An 8-bit count and two elements of 10 bits: elements are packed at their own width
             // and not padded to bytes.
             writeRpcArg(s, vectorOf<RangedU32<0, 999>>({1, 2}));
         },
         8 + 20},
        {"Vector<SignedFloat<8>>", [](BitStream *s) { writeRpcArg(s, vectorOf<SignedFloat<8>>({0.5f})); },
         16},
        {"Vector<IPAddress>", [](BitStream *s) { writeRpcArg(s, vectorOf<IPAddress>({IPAddress{}})); }, 56},
    };
    for (const ArgumentForm &form : forms)
    {
        // A fresh stream for each form, so its bit position is the width of that form alone.
        BitStream stream;
        form.write(&stream);
        EXPECT_EQ(stream.getBitPosition(), form.bits) << form.name;
    }
}

// A count up to 254 fits the first byte. From 255 on that byte is 255 and 16 more bits hold the
// rest, so 300 is sent as 255 and 45. Exactly 255 still needs the second part, with 0 in it,
// because 255 in the first byte always announces one.
TEST(RpcArgs, VectorCountsEscapeToSixteenBitsFrom255)
{
    const struct
    {
        U32 length;
        U32 shortCount;
        // Signed and wider than the 16-bit field, so -1 cannot be mistaken for a count. The
        // largest, 65535, gives 255 + 65535 = 65790 elements.
        S64 longCount; // -1: none
    } cases[] = {{254, 254, -1}, {255, 255, 0}, {300, 255, 45}, {MaxRpcVectorLength, 255, 65535}};
    for (const auto &c : cases)
    {
        BitStream stream;
        writeRpcArg(&stream, bytesOfLength(c.length));
        auto in = readableCopy(stream, stream.getBitPosition());
        EXPECT_EQ(in->readInt(8), c.shortCount) << c.length;
        if (c.longCount >= 0)
        {
            EXPECT_EQ(S64(in->readInt(16)), c.longCount) << c.length;
        }

        // The first copy has been partly read to look at the raw counts, so the full read starts
        // again on a new one.
        auto again = readableCopy(stream, stream.getBitPosition());
        Vector<U8> read;
        readRpcArg(again.get(), read);
        EXPECT_TRUE(again->isValid());
        EXPECT_EQ(U32(read.size()), c.length);
    }
}

// Seven signed bits run from -64 to 63. The values are read back in the order written, as nothing
// in the stream marks where one ends or what type it is.
TEST(RpcArgs, SignedAndRangedValuesRoundTripAtTheirLimits)
{
    BitStream stream;
    writeRpcArg(&stream, SignedInt<7>(-64));
    writeRpcArg(&stream, SignedInt<7>(63));
    writeRpcArg(&stream, RangedU32<10, 14>(14));
    // The span of the full range plus one does not fit in 32 bits, so a width worked out from the
    // number of values would overflow here.
    writeRpcArg(&stream, RangedU32<0, 0xFFFFFFFF>(0xFFFFFFFF));
    writeRpcArg(&stream, S8(-128));
    writeRpcArg(&stream, S16(-32768));
    auto in = readableCopy(stream, stream.getBitPosition());
    SignedInt<7> low, high;
    RangedU32<10, 14> ranged;
    RangedU32<0, 0xFFFFFFFF> full;
    S8 s8;
    S16 s16;
    readRpcArg(in.get(), low);
    readRpcArg(in.get(), high);
    readRpcArg(in.get(), ranged);
    readRpcArg(in.get(), full);
    readRpcArg(in.get(), s8);
    readRpcArg(in.get(), s16);
    EXPECT_TRUE(in->isValid());
    EXPECT_EQ(S32(low), -64);
    EXPECT_EQ(S32(high), 63);
    EXPECT_EQ(U32(ranged), 14u);
    EXPECT_EQ(U32(full), 0xFFFFFFFFu);
    EXPECT_EQ(s8, -128);
    EXPECT_EQ(s16, -32768);
}

// 99 arrives as 14 and 3 as 10. The reader sees ordinary values in range, so the stream stays
// valid and the receiver cannot tell that they were changed.
TEST(RpcArgs, ValuesOutsideARangeAreClampedOnWriting)
{
    BitStream stream;
    writeRpcArg(&stream, RangedU32<10, 14>(99));
    writeRpcArg(&stream, RangedU32<10, 14>(3));
    auto in = readableCopy(stream, stream.getBitPosition());
    RangedU32<10, 14> high, low;
    readRpcArg(in.get(), high);
    readRpcArg(in.get(), low);
    EXPECT_EQ(U32(high), 14u);
    EXPECT_EQ(U32(low), 10u);
}

// ---- malformed input -------------------------------------------------------

TEST(RpcArgs, ARangedValueBeyondItsRangeSetsTheErrorFlag)
{
    BitStream stream;
    stream.writeInt(7, 3); // 3 bits can say 7; the range 0 to 4 cannot
    auto in = readableCopy(stream, 3);
    RangedU32<0, 4> value;
    readRpcArg(in.get(), value);
    EXPECT_FALSE(in->isValid());
    // The value is still brought into range, so code that uses it before checking the stream does
    // not see 7.
    EXPECT_EQ(U32(value), 4u);
}

TEST(RpcArgs, AStringOverItsLimitSetsTheErrorFlag)
{
    BitStream stream;
    std::string remainder(100, 'r');
    stream.writeFlag(true);  // shares a prefix...
    stream.writeInt(200, 8); // ...of 200 characters, plus 100 more: over 255
    // Written piece by piece because writeString would not produce such a string: 200 + 100 is 300
    // characters.
    HuffmanStringProcessor::writeHuffBuffer(stream, remainder.c_str(), U32(remainder.size()));
    // StringPtr and std::string have separate readers, so the same bytes go through both.
    for (int form = 0; form < 2; form++)
    {
        auto in = readableCopy(stream, stream.getBitPosition());
        if (form == 0)
        {
            StringPtr text;
            readRpcArg(in.get(), text);
            // Besides raising the error, the reader must keep the text it returns within the
            // limit.
            EXPECT_LE(std::strlen(text.getString()), MaxWireStringLength);
        }
        else
        {
            std::string text;
            readRpcArg(in.get(), text);
            EXPECT_LE(text.size(), MaxWireStringLength);
        }
        EXPECT_FALSE(in->isValid()) << form;
    }
}

// The count comes from the sender, so the reader has to stop when the data runs out and not trust
// it for 255 + 65535 = 65,790 elements.
TEST(RpcArgs, AVectorCountBeyondTheDataStopsAtTheEnd)
{
    BitStream stream;
    stream.writeInt(255, 8);
    stream.writeInt(65535, 16); // claims 65,790 strings
    stream.writeString("only");
    stream.writeString("two");
    auto in = readableCopy(stream, stream.getBitPosition());
    Vector<StringPtr> texts;
    readRpcArg(in.get(), texts);
    EXPECT_FALSE(in->isValid());
    // The two real strings and at most one more, from the read that ran past the end.
    EXPECT_LE(texts.size(), 3);
    EXPECT_STREQ(texts[0].getString(), "only");
}

TEST(RpcArgs, AKnownStringTableSlotNeverSentIsTheEmptyEntry)
{
    NetConnection receiver;
    receiver.setTranslatesStrings();
    BitStream stream;
    // A table slot followed by a set flag says that the receiver already knows the string, so no
    // text follows. This receiver was never sent slot 123.
    stream.writeInt(123, ConnectionStringTable::EntryBitSize);
    stream.writeFlag(true);
    auto in = readableCopy(stream, stream.getBitPosition());
    // The entry is looked up in the table attached to the stream, so this has to come before the
    // read.
    in->setStringTable(receiver.getStringTable());
    // Starts out non-null, so a null entry afterwards shows that the read replaced it.
    StringTableEntry entry("something");
    readRpcArg(in.get(), entry);
    // Unlike the cases above, this is not treated as malformed: the stream stays valid and the
    // entry is empty.
    EXPECT_TRUE(in->isValid());
    EXPECT_TRUE(entry.isNull());
}

} // namespace
