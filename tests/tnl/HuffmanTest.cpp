/*
 * Checks a Huffman string coder from three sides: its code table, the exact bits it writes, and
 * its handling of cut or oversized input. Streams are spelled as strings of '0' and '1' in stream
 * order: a form bit (1 for coded, 0 for raw), an 8-bit length, then the characters. One helper
 * turns text into such a pattern through the writer, another feeds a pattern to the reader, so
 * each can be tested against a handmade pattern and not only against the other. The coder's tables
 * are built on first use and shared by the whole process.
 */
#include "tnl/tnlHuffmanStringProcessor.h"

#include "tnl/tnlBitStream.h"

#include "BitPatterns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <string>
#include <vector>

using namespace TNL;
using TNLTest::bytesFromBits;
using TNLTest::lsbFirst;
using TNLTest::streamBits;

namespace
{

// The frequency table, transcribed on its own so the test does not trust the
// coder's copy: byte value, frequency. Every other byte has frequency 0.
const std::vector<std::pair<U32, U32>> NonZeroFrequencies = {
    {9, 329},   {10, 21},    {32, 2809},  {33, 68},    {35, 27},    {37, 58},    {38, 3},     {39, 62},
    {40, 4},    {41, 7},     {44, 15},    {45, 65},    {46, 554},   {47, 3},     {48, 394},   {49, 404},
    {50, 189},  {51, 117},   {52, 30},    {53, 51},    {54, 27},    {55, 15},    {56, 34},    {57, 32},
    {58, 80},   {59, 1},     {60, 142},   {61, 3},     {62, 142},   {63, 39},    {65, 144},   {66, 125},
    {67, 44},   {68, 122},   {69, 275},   {70, 70},    {71, 135},   {72, 61},    {73, 127},   {74, 8},
    {75, 12},   {76, 113},   {77, 246},   {78, 122},   {79, 36},    {80, 185},   {81, 1},     {82, 149},
    {83, 309},  {84, 335},   {85, 12},    {86, 11},    {87, 14},    {88, 54},    {89, 151},   {92, 2},
    {95, 211},  {97, 2090},  {98, 344},   {99, 736},   {100, 993},  {101, 2872}, {102, 701},  {103, 605},
    {104, 646}, {105, 1552}, {106, 328},  {107, 305},  {108, 1240}, {109, 735},  {110, 1533}, {111, 1713},
    {112, 562}, {113, 3},    {114, 1775}, {115, 1149}, {116, 1469}, {117, 979},  {118, 407},  {119, 553},
    {120, 59},  {121, 279},  {122, 31},   {126, 68},
};

// Each byte weighs its frequency plus one, so bytes that never occur still get a code: 'e' weighs
// 2873, byte 0 weighs 1.
std::vector<U64> leafWeights()
{
    std::vector<U64> weights(256, 1);
    for (auto [byte, frequency] : NonZeroFrequencies)
        weights[byte] = frequency + 1;
    return weights;
}

// Total weighted code length of an optimal prefix code. Every Huffman tree of
// the weights reaches it, whatever order ties are merged in.
U64 optimalWeightedLength(const std::vector<U64> &weights)
{
    // std::greater puts the smallest weight on top. Each merge adds one bit to all codes below it,
    // so the sum of the merged weights is the total length. Weights 1, 1 and 2 merge to 2 and then
    // 4, total 6, which equals 1*2 + 1*2 + 2*1.
    std::priority_queue<U64, std::vector<U64>, std::greater<U64>> heap(weights.begin(), weights.end());
    U64 total = 0;
    while (heap.size() > 1)
    {
        U64 a = heap.top();
        heap.pop();
        U64 b = heap.top();
        heap.pop();
        total += a + b;
        heap.push(a + b);
    }
    return total;
}

std::string huffBits(const char *text, U32 maxLength)
{
    // Large enough for either form: 255 characters of 15 bits plus the 9-bit header make 3834
    // bits, or 480 bytes.
    std::vector<U8> bytes(512, 0);
    BitStream s(bytes.data(), U32(bytes.size()));
    EXPECT_TRUE(HuffmanStringProcessor::writeHuffBuffer(s, text, maxLength));
    EXPECT_TRUE(s.isValid());
    return streamBits(s);
}

// Reads one coded string from a pattern; returns the text and the stream's
// validity.
std::pair<std::string, bool> decode(const std::string &bits,
                                    U32 capacity = HuffmanStringProcessor::DestinationSize)
{
    std::vector<U8> bytes = bytesFromBits(bits);
    bytes.push_back(0);
    BitStream s(bytes.data(), U32(bytes.size()));
    // The readable part ends at the pattern's last bit, so neither the padding of the last byte
    // nor the extra byte can be read as input.
    s.setMaxBitSizes(U32(bits.size()), 0);
    // The filler makes a missing terminator visible: the text would run on into Z's.
    std::vector<char> out(capacity, 'Z');
    bool ok = HuffmanStringProcessor::readHuffBuffer(s, out.data(), capacity);
    // The returned flag and the stream's state must agree, on good and bad input alike.
    EXPECT_EQ(ok, s.isValid());
    return {std::string(out.data()), s.isValid()};
}

} // namespace

TEST(HuffmanCode, KnownCodesOfTheTable)
{
    // The two heaviest bytes, 'e' and space, have the shortest codes, and bytes of weight 1 the
    // longest. Exact codes need pinning because another order of ties gives a tree that is just as
    // short but reads differently.
    EXPECT_EQ(HuffmanStringProcessor::getCodeLength('e'), 4u);
    EXPECT_EQ(lsbFirst(HuffmanStringProcessor::getCode('e'), 4), "1111");
    EXPECT_EQ(HuffmanStringProcessor::getCodeLength(' '), 4u);
    EXPECT_EQ(lsbFirst(HuffmanStringProcessor::getCode(' '), 4), "1110");
    EXPECT_EQ(HuffmanStringProcessor::getCodeLength(0), 15u);
    EXPECT_EQ(HuffmanStringProcessor::getCodeLength(255), 15u);
    EXPECT_EQ(HuffmanStringProcessor::getCodeLength('z'), 10u);
}

TEST(HuffmanCode, IsAnOptimalCompletePrefixCode)
{
    std::vector<U64> weights = leafWeights();
    U64 weightedLength = 0;
    // A code of length L fills 2^(15 - L) units: 2048 for 4 bits, 1 for 15 bits. A prefix code
    // whose sum is exactly 32768 leaves no bit pattern unused.
    U64 kraftSum = 0; // in units of 2^-15
    U32 shortest = 99, longest = 0;
    for (U32 b = 0; b < 256; b++)
    {
        U32 length = HuffmanStringProcessor::getCodeLength(U8(b));
        // These bounds must hold before the shift below, which would go wrong for a length above
        // 15.
        ASSERT_GE(length, 1u);
        ASSERT_LE(length, 15u);
        weightedLength += weights[b] * length;
        kraftSum += U64(1) << (15 - length);
        shortest = std::min(shortest, length);
        longest = std::max(longest, length);
    }
    EXPECT_EQ(kraftSum, U64(1) << 15);
    EXPECT_EQ(weightedLength, optimalWeightedLength(weights));
    EXPECT_EQ(shortest, 4u);
    EXPECT_EQ(longest, 15u);
}

TEST(HuffmanWire, CodedRawAndEmptyForms)
{
    const std::string empty = "0" + lsbFirst(0, 8);
    // The writer takes the shorter form. "ee " needs 12 bits coded against 24 raw, so it is coded;
    // byte 0xFF alone needs 15 bits coded against 8 raw, so the rare pair stays raw. Empty text,
    // null and a maximum of 0 all give the raw form with length 0.
    const struct
    {
        const char *name;
        const char *text;
        U32 maxLength;
        std::string bits;
    } cases[] = {
        {"coded", "ee ", 255, "1" + lsbFirst(3, 8) + "1111" + "1111" + "1110"},
        {"empty text", "", 255, empty},
        {"null text", nullptr, 255, empty},
        {"rare bytes go raw", "\x01\xFF", 255, "0" + lsbFirst(2, 8) + lsbFirst(0x01, 8) + lsbFirst(0xFF, 8)},
        {"cut to the maximum", "eeee", 2, "1" + lsbFirst(2, 8) + "1111" + "1111"},
        {"maximum 0", "eeee", 0, empty},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(huffBits(c.text, c.maxLength), c.bits);
        auto [text, valid] = decode(c.bits);
        EXPECT_TRUE(valid);
        // Null reads back as empty text, and std::string cannot be built from null, hence the
        // substitution.
        EXPECT_EQ(text, std::string(c.text ? c.text : "").substr(0, c.maxLength));
    }
}

TEST(HuffmanWire, LengthNeverPasses255)
{
    // The length field has 8 bits, so 400 characters are cut to 255 even when the caller allows
    // 1000. At 4 bits for each 'e', the stream is 9 + 1020 = 1029 bits long.
    std::string longText(400, 'e');
    for (U32 maxLength : {255u, 1000u})
    {
        std::string bits = huffBits(longText.c_str(), maxLength);
        EXPECT_EQ(bits.substr(0, 9), "1" + lsbFirst(255, 8));
        EXPECT_EQ(bits.size(), 9u + 255u * 4u);
        EXPECT_EQ(decode(bits).first, std::string(255, 'e'));
    }
}

TEST(HuffmanWire, EveryByteValueRoundTrips)
{
    std::string all;
    // Byte 0 is left out because it ends the text. The other 255 values together just reach the
    // longest length allowed.
    for (U32 b = 1; b < 256; b++)
    {
        char one[2] = {char(b), 0};
        EXPECT_EQ(decode(huffBits(one, 255)).first, one) << "byte " << b;
        all += char(b);
    }
    EXPECT_EQ(decode(huffBits(all.c_str(), 255)).first, all);

    const char *chat = "Zap! gg, 2 flags left -- (red team) ~ wins #1?";
    // Makes sure that ordinary chat takes the coded form; otherwise the round trip below would
    // only test raw bytes.
    EXPECT_EQ(huffBits(chat, 255)[0], '1');
    EXPECT_EQ(decode(huffBits(chat, 255)).first, chat);
}

TEST(HuffmanBadInput, StreamEndingInsideACharacterKeepsWhatWasRead)
{
    // The length promises two characters, but the second code stops after two of its four bits.
    auto [text, valid] = decode("1" + lsbFirst(2, 8) + "1111" + "11");
    EXPECT_FALSE(valid);
    EXPECT_EQ(text, "e");

    // The raw form is all or nothing: the 'a' is complete, yet it is dropped because two more
    // bytes were promised.
    auto [rawText, rawValid] = decode("0" + lsbFirst(3, 8) + lsbFirst('a', 8));
    EXPECT_FALSE(rawValid);
    EXPECT_EQ(rawText, "");
}

// Decoding takes codes from words of the stream by lookups; a string cut at
// any bit must read as reading code by code would: the whole characters
// before the cut, then an error with the position at the cut.
TEST(HuffmanBadInput, EveryCutOfALongStringKeepsTheWholeCharactersBeforeIt)
{
    std::string text;
    // Four copies make the string long enough to span many words, while the full 192 characters
    // stay under the limit of 255, so the writer cuts nothing.
    for (S32 i = 0; i < 4; i++)
        text += "Zap! gg, 2 flags left -- (red team) ~ wins #1?";
    text += "\x01\x7f\xfe\xff QXZ"; // the longest codes
    const std::string bits = huffBits(text.c_str(), 255);
    ASSERT_EQ(bits[0], '1') << "the coded form";

    constexpr U32 HeaderBits = 1 + HuffmanStringProcessor::LengthBitCount;
    std::vector<U32> ends; // where each character's code ends
    U32 end = HeaderBits;
    // Each entry is the bit position just after a character's code. For "ee " they would be 13, 17
    // and 21.
    for (char c : text)
        ends.push_back(end += HuffmanStringProcessor::getCodeLength(U8(c)));
    ASSERT_EQ(end, bits.size());

    // Cuts start after the header, so the length can always be read and only the characters are
    // incomplete.
    for (U32 cut = HeaderBits; cut <= bits.size(); cut++)
    {
        SCOPED_TRACE(testing::Message() << "cut at bit " << cut);
        std::vector<U8> bytes = bytesFromBits(bits);
        // Four 1 bits are the code of 'e', so a reader that strayed past the cut would produce
        // extra e's and be noticed.
        bytes.resize(bytes.size() + 16, 0xFF); // bits past the cut that must not count
        BitStream s(bytes.data(), U32(bytes.size()));
        s.setMaxBitSizes(cut, 0);
        char out[HuffmanStringProcessor::DestinationSize];
        const bool ok = HuffmanStringProcessor::readHuffBuffer(s, out);
        // Counts the codes that end at or before the cut. With ends at 13, 17 and 21, a cut at 18
        // leaves two whole characters.
        const size_t whole = size_t(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
        ASSERT_EQ(ok, cut == bits.size());
        ASSERT_EQ(std::string(out), text.substr(0, whole));
        ASSERT_EQ(s.getBitPosition(), cut);
    }
}

TEST(HuffmanBadInput, LengthBeyondTheDestinationIsAnError)
{
    std::string bits = "0" + lsbFirst(3, 8) + lsbFirst('a', 8) + lsbFirst('b', 8) + lsbFirst('c', 8);
    // Three letters need four bytes with the terminator, so a capacity of 3 fails and gives empty
    // text, while 4 is just enough.
    auto [text, valid] = decode(bits, 3);
    EXPECT_FALSE(valid);
    EXPECT_EQ(text, "");
    EXPECT_EQ(decode(bits, 4).first, "abc");
}

TEST(HuffmanDeathTest, BuildingTwiceIsFatal)
{
    // The tables must exist first, so that the explicit build below is the second one. That call
    // ends its process, which is why it runs in the child of a death test.
    HuffmanStringProcessor::getCode('a'); // builds
    EXPECT_EXIT(HuffmanStringProcessor::buildTables(), testing::ExitedWithCode(1),
                "Cannot build tables twice!");
}
