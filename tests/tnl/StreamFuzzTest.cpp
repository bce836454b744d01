// Random bytes fed to every bit-stream reader: whatever arrives from the
// network must decode to something or set the error flag, never read or
// write out of bounds (the sanitizer build checks the bounds).
#include "tnl/tnlBitStream.h"
#include "tnl/tnlHuffmanStringProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace TNL;

namespace
{

constexpr U32 SeedCount = 24;
constexpr U32 MaxInputBytes = 96;
constexpr U32 MaxReadsPerInput = 400;

// Returns 0 to 96 random bytes plus one padding zero, so callers must take size() - 1 as the input
// length. The caller's rng also drives the reads that follow, so one seed replays a whole case.
std::vector<U8> randomBytes(std::mt19937 &rng)
{
    std::vector<U8> bytes(rng() % (MaxInputBytes + 1));
    for (U8 &b : bytes)
        b = U8(rng());
    bytes.push_back(0); // a valid address even for an empty input
    return bytes;
}

void expectTerminated(const char *text, U32 capacity)
{
    // strnlen returns capacity when it finds no NUL, so the strict comparison is what proves
    // termination, without reading past the buffer.
    ASSERT_LT(strnlen(text, capacity), capacity);
}

using Reader = std::function<void(BitStream &, std::mt19937 &)>;

// Each reader checks what it can promise about its own result.
const std::vector<std::pair<const char *, Reader>> &readers()
{
    static const std::vector<std::pair<const char *, Reader>> list = {
        {"flag", [](BitStream &s, std::mt19937 &) { s.readFlag(); }},
        {"bool",
         [](BitStream &s, std::mt19937 &)
         {
             bool value;
             s.readBool(&value);
         }},
        {"int",
         [](BitStream &s, std::mt19937 &rng)
         {
             U8 bits = U8(rng() % 33);
             // Worked out before the read, because readInt moves the position. The 64-bit sum
             // cannot wrap.
             bool fits = U64(s.getBitPosition()) + bits <= s.getMaxReadBitPosition();
             U32 value = s.readInt(bits);
             if (!fits)
             {
                 EXPECT_EQ(value, 0u);
             }
             // The shift is done in 64 bits because bits may be 32, which would be undefined for a
             // 32-bit operand. With 0 bits the only value allowed is 0.
             EXPECT_LT(U64(value), U64(1) << bits);
         }},
        {"signed int", [](BitStream &s, std::mt19937 &rng) { s.readSignedInt(U8(rng() % 33)); }},
        {"int64", [](BitStream &s, std::mt19937 &rng) { s.readInt64(U8(rng() % 65)); }},
        {"ranged",
         [](BitStream &s, std::mt19937 &rng)
         {
             U32 start = rng() % 1000;
             s.readRangedU32(start, start + rng() % 5000);
         }},
        {"enum", [](BitStream &s, std::mt19937 &rng) { s.readEnum(1 + rng() % 200); }},
        {"float",
         [](BitStream &s, std::mt19937 &rng)
         {
             F32 f = s.readFloat(U8(rng() % 33));
             EXPECT_GE(f, 0.0f);
             EXPECT_LE(f, 1.0f);
         }},
        {"signed float",
         [](BitStream &s, std::mt19937 &rng)
         {
             U8 bits = U8(rng() % 33);
             F32 f = s.readSignedFloat(bits);
             // The most negative pattern lies one step below -1.
             if (bits >= 2)
             {
                 // With 8 bits the divisor is 127 and the lowest value allowed is -128/127. With 1
                 // bit the divisor would be 0, and with 0 bits the shift count would be negative,
                 // hence the condition above.
                 EXPECT_GE(f, -1.0f - 1.0f / F32((U64(1) << (bits - 1)) - 1));
             }
             EXPECT_LE(f, 1.0f);
         }},
        {"bits",
         [](BitStream &s, std::mt19937 &rng)
         {
             U8 out[40];
             // Asks for 0 to 320 bits, so the largest request fills out exactly.
             s.readBits(rng() % (sizeof(out) * 8 + 1), out);
         }},
        {"string",
         [](BitStream &s, std::mt19937 &)
         {
             char text[StringBufferSize];
             s.readString(text);
             expectTerminated(text, StringBufferSize);
         }},
        {"huffman buffer",
         [](BitStream &s, std::mt19937 &rng)
         {
             // At least 1, to leave room for the terminator. The vector is allocated at exactly
             // this size, so a write past capacity also leaves the allocation, where a sanitizer
             // can see it.
             U32 capacity = 1 + rng() % HuffmanStringProcessor::DestinationSize;
             std::vector<char> text(capacity);
             HuffmanStringProcessor::readHuffBuffer(s, text.data(), capacity);
             expectTerminated(text.data(), capacity);
         }},
        {"string table entry",
         [](BitStream &s, std::mt19937 &)
         {
             StringTableEntry entry = s.readStringTableEntry();
             EXPECT_LE(std::strlen(entry.getString()), MaxWireStringLength);
         }},
        {"byte buffer",
         [](BitStream &s, std::mt19937 &)
         {
             ByteBuffer buffer;
             // The size is checked only after a successful read; a failed one promises nothing
             // about the buffer.
             if (s.readByteBuffer(&buffer))
             {
                 EXPECT_LE(buffer.getBufferSize(), MaxWireByteBufferSize);
             }
         }},
    };
    return list;
}

void expectWithinLimits(const BitStream &s)
{
    // A fatal assertion in a helper returns from the helper only, so the calling loop goes on
    // after a failure.
    ASSERT_LE(s.getBitPosition(), s.getMaxReadBitPosition());
}

} // namespace

TEST(StreamFuzz, EachReaderAloneRunsOutCleanly)
{
    for (const auto &[name, read] : readers())
        for (U32 seed = 1; seed <= SeedCount; seed++)
        {
            SCOPED_TRACE(testing::Message() << name << " seed " << seed);
            // Seeding anew for each reader gives all of them the same input bytes for a given
            // seed.
            std::mt19937 rng(seed);
            std::vector<U8> bytes = randomBytes(rng);
            BitStream s(bytes.data(), U32(bytes.size()));
            // The limit leaves out the padding byte, so an empty input has a real address but
            // nothing to read.
            s.setMaxSizes(U32(bytes.size() - 1), 0);
            for (U32 i = 0; i < MaxReadsPerInput && s.isValid(); i++)
            {
                read(s, rng);
                expectWithinLimits(s);
            }
        }
}

TEST(StreamFuzz, MixedReadersOnOnePacket)
{
    // Runs 96 seeds, 1000 to 1095, apart from the 1 to 24 used above.
    for (U32 seed = 1000; seed < 1000 + SeedCount * 4; seed++)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        PacketStream packet;
        std::vector<U8> bytes = randomBytes(rng);
        std::memcpy(packet.getBuffer(), bytes.data(), bytes.size() - 1);
        packet.setMaxSizes(U32(bytes.size() - 1), 0);

        // Unlike the single-reader test, this loop does not stop when the stream turns invalid, so
        // the readers must also keep their promises on a stream already in error.
        for (U32 i = 0; i < MaxReadsPerInput; i++)
        {
            const auto &[name, read] = readers()[rng() % readers().size()];
            SCOPED_TRACE(name);
            read(packet, rng);
            expectWithinLimits(packet);
        }
        // Bytes this short cannot feed that many reads.
        EXPECT_FALSE(packet.isValid());
    }
}
