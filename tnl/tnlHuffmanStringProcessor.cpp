#include "tnl/tnlHuffmanStringProcessor.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace TNL
{

namespace
{

constexpr U32 ByteValueCount = 256;
constexpr U32 BitsPerByte = 8;

// Character frequencies of typical English game text, by byte value. Both
// ends build the same code from it, so it is part of the wire format.
// clang-format off
constexpr std::array<U32, ByteValueCount> CharFrequencies = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 329, 21, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2809, 68, 0, 27, 0, 58, 3, 62, 4, 7, 0, 0, 15, 65, 554, 3,
    394, 404, 189, 117, 30, 51, 27, 15, 34, 32, 80, 1, 142, 3, 142, 39,
    0, 144, 125, 44, 122, 275, 70, 135, 61, 127, 8, 12, 113, 246, 122, 36,
    185, 1, 149, 309, 335, 12, 11, 14, 54, 151, 0, 0, 2, 0, 0, 211,
    0, 2090, 344, 736, 993, 2872, 701, 605, 646, 1552, 328, 305, 1240, 735, 1533, 1713,
    562, 3, 1775, 1149, 1469, 979, 407, 553, 59, 279, 31, 0, 0, 0, 68, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

struct HuffLeaf
{
    U32 weight = 0;
    U8 codeLength = 0;
    U8 byteValue = 0;
    U32 code = 0;
};

// A child of 0 or more is a node index; a negative child v is the leaf of
// byte value ~v.
struct HuffNode
{
    U32 weight = 0;
    S16 child0 = 0;
    S16 child1 = 0;
};

// The root slot plus one node per merge of 256 leaves.
constexpr U32 MaxNodeCount = ByteValueCount;

// Decoding looks up the next LookupBits bits at once: an entry is either a
// byte value and its code length, or, for a longer code, where the second
// table for those bits starts; that one is looked up with the next
// secondBits bits (the longest code's length beyond LookupBits) and holds
// byte values and code lengths only.
constexpr U32 LookupBits = 11;
constexpr U32 LookupSize = 1 << LookupBits;
constexpr U16 LookupSecondBit = 0x8000; // the rest is the second table's start
constexpr U32 LookupLengthShift = 8;    // a leaf: length above the byte value

struct HuffTables
{
    bool built = false;
    std::array<HuffLeaf, ByteValueCount> leaves;
    std::array<HuffNode, MaxNodeCount> nodes;
    U32 nodeCount = 0;
    std::array<U16, LookupSize> lookup;
    std::vector<U16> second;
    // The code lengths of both tables' leaves again (0 elsewhere), loaded
    // beside the entry so that the next code's bits wait on one load only.
    std::array<U8, LookupSize> lookupLength;
    std::vector<U8> secondLength;
    U32 secondBits = 0;

    U32 weightOf(S16 ref) const { return ref >= 0 ? nodes[ref].weight : leaves[U8(~ref)].weight; }
};

HuffTables gTables;

void assignCodes(S16 ref, U32 code, U32 depth)
{
    if (ref < 0)
    {
        HuffLeaf &leaf = gTables.leaves[U8(~ref)];
        leaf.code = code;
        leaf.codeLength = U8(depth);
        return;
    }
    const HuffNode &node = gTables.nodes[ref];
    assignCodes(node.child0, code, depth + 1);
    assignCodes(node.child1, code | (U32(1) << depth), depth + 1);
}

// Merges the two lightest entries of the work list until one is left and
// returns it. Ties keep the earlier entry, which fixes the code exactly.
S16 mergeLightest(std::array<S16, ByteValueCount> &work)
{
    U32 count = ByteValueCount;
    while (count > 1)
    {
        U32 smallest = 0xFFFFFFFE, second = 0xFFFFFFFF;
        U32 smallestIndex = 0, secondIndex = 0;
        for (U32 i = 0; i < count; i++)
        {
            U32 weight = gTables.weightOf(work[i]);
            if (weight < smallest)
            {
                second = smallest;
                secondIndex = smallestIndex;
                smallest = weight;
                smallestIndex = i;
            }
            else if (weight < second)
            {
                second = weight;
                secondIndex = i;
            }
        }

        S16 newNode = S16(gTables.nodeCount++);
        gTables.nodes[newNode] = {smallest + second, work[smallestIndex], work[secondIndex]};

        U32 low = std::min(smallestIndex, secondIndex);
        U32 high = std::max(smallestIndex, secondIndex);
        work[low] = newNode;
        if (secondIndex != count - 1) work[high] = work[count - 1];
        count--;
    }
    return work[0];
}

// A lookup table of 2^bits entries for the codes below node ref, which lie
// depth bits deep: each bit pattern walked down from ref, least significant
// bit first, to the leaf it reaches or the node it stops at.
void fillLookup(S16 ref, U32 depth, U32 bits, U16 *table)
{
    for (U32 pattern = 0; pattern < (1u << bits); pattern++)
    {
        S16 at = ref;
        U32 steps = 0;
        while (at >= 0 && steps < bits)
        {
            const HuffNode &node = gTables.nodes[at];
            at = (pattern >> steps++) & 1 ? node.child1 : node.child0;
        }
        table[pattern] = at < 0 ? U16(((depth + steps) << LookupLengthShift) | U8(~at)) : U16(at);
    }
}

void buildLookup()
{
    U32 longest = 0;
    for (const HuffLeaf &leaf : gTables.leaves)
        longest = std::max<U32>(longest, leaf.codeLength);
    gTables.secondBits = longest > LookupBits ? longest - LookupBits : 0;

    fillLookup(0, 0, LookupBits, gTables.lookup.data());
    for (U16 &entry : gTables.lookup)
    {
        if (entry >> LookupLengthShift) continue; // a leaf: every code has a length
        const S16 node = S16(entry);
        const size_t start = gTables.second.size();
        TNLAssert(start < LookupSecondBit, "Huffman second tables too large.");
        gTables.second.resize(start + (size_t(1) << gTables.secondBits));
        fillLookup(node, LookupBits, gTables.secondBits, gTables.second.data() + start);
        entry = U16(LookupSecondBit | start);
    }
    auto lengthOf = [](U16 entry) { return entry & LookupSecondBit ? U8(0) : U8(entry >> LookupLengthShift); };
    for (U32 i = 0; i < LookupSize; i++)
        gTables.lookupLength[i] = lengthOf(gTables.lookup[i]);
    gTables.secondLength.resize(gTables.second.size());
    for (size_t i = 0; i < gTables.second.size(); i++)
        gTables.secondLength[i] = lengthOf(gTables.second[i]);
}

// A character read by readCodes and the bits its code took.
struct Decoded
{
    U8 byteValue;
    U32 length;
};

// Decodes count codes into destination (and copy), as readCodes does.
[[gnu::always_inline]] inline bool decodeCodes(BitStream &stream, char *destination, char *copy, U32 count)
{
    // The tables in locals: the characters' stores could alias them.
    const U16 *const lookup = gTables.lookup.data();
    const U16 *const second = gTables.second.data();
    const U8 *const lookupLength = gTables.lookupLength.data();
    const U8 *const secondLength = gTables.secondLength.data();
    const U64 secondMask = (U64(1) << gTables.secondBits) - 1;
    return stream.readCodes(count, LookupBits + gTables.secondBits, destination, copy, [=](U64 bits) {
        const size_t index = bits & (LookupSize - 1);
        U16 entry = lookup[index];
        U32 length = lookupLength[index];
        if (entry & LookupSecondBit)
        {
            const size_t at = (entry & ~LookupSecondBit) + ((bits >> LookupBits) & secondMask);
            entry = second[at];
            length = secondLength[at];
        }
        return Decoded{U8(entry), length};
    });
}

void ensureTablesBuilt()
{
    if (!gTables.built) HuffmanStringProcessor::buildTables();
}

// The text after its flag and length; copy, when not null, receives the
// same characters as they are decoded.
[[gnu::always_inline]] inline bool readTextAfterHeader(BitStream &stream, bool coded, U32 length, char *destination,
                                                       char *copy, U32 capacity)
{
    ensureTablesBuilt();
    destination[0] = 0;
    if (copy) copy[0] = 0;
    if (length >= capacity)
    {
        stream.setError();
        return false;
    }

    if (!coded)
    {
        // Raw bytes are all read or none.
        if (U64(stream.getBitPosition()) + length * BitsPerByte > stream.getMaxReadBitPosition())
        {
            stream.setError();
            return false;
        }
        stream.readCodes(length, BitsPerByte, destination, copy,
                         [](U64 bits) { return Decoded{U8(bits), BitsPerByte}; });
    }
    else if (!decodeCodes(stream, destination, copy, length))
        return false;
    destination[length] = 0;
    if (copy) copy[length] = 0;
    return true;
}

// The flag, the length and the text.
[[gnu::always_inline]] inline bool readText(BitStream &stream, char *destination, char *copy, U32 capacity)
{
    const bool coded = stream.readFlag();
    const U32 length = stream.readInt(HuffmanStringProcessor::LengthBitCount);
    if (!stream.isValid())
    {
        destination[0] = 0;
        if (copy) copy[0] = 0;
        return false;
    }
    return readTextAfterHeader(stream, coded, length, destination, copy, capacity);
}

const HuffLeaf &leafOf(U8 byteValue)
{
    return gTables.leaves[byteValue];
}

// Appends each character's bits, (code, length) from codeOf, to the
// pending word, written whenever the next would not fit.
template <typename CodeOf>
[[gnu::always_inline]] inline void writeCodes(BitStream &stream, const char *text, U32 length, U64 pending,
                                              U32 pendingBits, CodeOf codeOf)
{
    for (U32 i = 0; i < length; i++)
    {
        const auto [code, codeLength] = codeOf(U8(text[i]));
        if (pendingBits + codeLength > MaxInt64BitCount)
        {
            stream.writeInt64(pending, U8(pendingBits));
            pending = 0;
            pendingBits = 0;
        }
        pending |= U64(code) << pendingBits;
        pendingBits += codeLength;
    }
    stream.writeInt64(pending, U8(pendingBits));
}

// leadBits bits of lead (a prefix header, or nothing), then the flag, the
// length and the text, coded when that is shorter. The header goes out in
// the same word as the first codes.
[[gnu::always_inline]] inline void writeText(BitStream &stream, const char *text, U32 length, U32 lead, U32 leadBits)
{
    ensureTablesBuilt();
    U32 codedBits = 0;
    for (U32 i = 0; i < length; i++)
        codedBits += gTables.leaves[U8(text[i])].codeLength;
    const bool coded = codedBits < length * BitsPerByte;

    const U64 header = lead | U64(coded) << leadBits | U64(length) << (leadBits + 1);
    const U32 headerBits = leadBits + 1 + HuffmanStringProcessor::LengthBitCount;
    struct Code
    {
        U32 bits, length;
    };
    if (coded)
        writeCodes(stream, text, length, header, headerBits, [](U8 byteValue) {
            const HuffLeaf &leaf = gTables.leaves[byteValue];
            return Code{leaf.code, leaf.codeLength};
        });
    else
        writeCodes(stream, text, length, header, headerBits, [](U8 byteValue) { return Code{byteValue, BitsPerByte}; });
}

} // namespace

void HuffmanStringProcessor::buildTables()
{
    TNLAssert(!gTables.built, "Cannot build tables twice!");
    gTables.built = true;

    std::array<S16, ByteValueCount> work;
    for (U32 i = 0; i < ByteValueCount; i++)
    {
        gTables.leaves[i] = {CharFrequencies[i] + 1, 0, U8(i), 0};
        work[i] = S16(~S16(i));
    }
    gTables.nodeCount = 1; // node 0 is the root, filled in below

    S16 root = mergeLightest(work);
    TNLAssert(root >= 0, "Wrong wrap type!");
    gTables.nodes[0] = gTables.nodes[root];
    assignCodes(0, 0, 0);
    buildLookup();
    // Decoding takes each code from one load of the stream.
    for (const HuffLeaf &leaf : gTables.leaves)
        TNLAssert(leaf.codeLength <= SingleLoadBitCount, "Huffman code longer than a load.");
}

void HuffmanStringProcessor::ensureBuilt()
{
    ensureTablesBuilt();
}

U32 HuffmanStringProcessor::getCode(U8 byteValue)
{
    ensureBuilt();
    return leafOf(byteValue).code;
}

U32 HuffmanStringProcessor::getCodeLength(U8 byteValue)
{
    ensureBuilt();
    return leafOf(byteValue).codeLength;
}

bool HuffmanStringProcessor::writeHuffBuffer(BitStream &stream, const char *text, U32 maxLength)
{
    if (!text) text = "";
    writeText(stream, text, U32(strnlen(text, std::min(maxLength, MaxStringLength))), 0, 0);
    return true;
}

bool HuffmanStringProcessor::readHuffBuffer(BitStream &stream, char *destination, U32 capacity)
{
    return readText(stream, destination, nullptr, capacity);
}


// ---- strings on a bit stream ----
// These BitStream members live with the coder they inline.

void BitStream::writeString(const char *text, U8 maxLength)
{
    if (!text) text = "";
    U32 limit = std::min<U32>(maxLength, MaxWireStringLength);

    U32 shared = 0;
    while (shared < limit && text[shared] && text[shared] == mStringBuffer[shared])
        shared++;

    // Copied only up to the NUL: the comparison above never looks past it.
    // Strings are short, so a plain loop beats two library calls.
    U32 length = shared;
    for (; length < limit && text[length]; length++)
        mStringBuffer[length] = text[length];
    mStringBuffer[length] = 0;
    mStringBuffer[limit] = 0;

    // The prefix flag, and its length when set, lead the text's header.
    if (shared >= MinStringPrefixLength)
        writeText(*this, text + shared, length - shared, 1 | shared << 1, 1 + StringPrefixLengthBitCount);
    else
        writeText(*this, text, length, 0, 1);
}

void BitStream::readString(char destination[StringBufferSize])
{
    // The text goes to both at once: copying it after would read back bytes
    // still on their way to memory.
    constexpr U32 HeaderBits = 1 + 1 + HuffmanStringProcessor::LengthBitCount; // no prefix, then the text's
    const U32 start = getBitPosition();
    U32 header = 0;
    // Both headers at one go where they fit and the first says no prefix.
    if (!mError && U64(start) + HeaderBits <= mMaxReadBitNum && !((header = readInt(HeaderBits)) & 1))
        readTextAfterHeader(*this, (header >> 1) & 1, header >> 2, mStringBuffer, destination, StringBufferSize);
    else
    {
        setBitPosition(start);
        U32 prefix = 0;
        if (readFlag())
        {
            prefix = readInt(StringPrefixLengthBitCount);
            std::memcpy(destination, mStringBuffer, prefix);
        }
        // The remainder must fit behind the prefix; a longer one is malformed.
        readText(*this, mStringBuffer + prefix, destination + prefix, StringBufferSize - prefix);
    }
    mStringBuffer[MaxWireStringLength] = 0;
    destination[MaxWireStringLength] = 0;
}

} // namespace TNL
