#include "tnl/tnlHuffmanStringProcessor.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"

#include <algorithm>
#include <array>
#include <cstring>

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

struct HuffTables
{
    bool built = false;
    std::array<HuffLeaf, ByteValueCount> leaves;
    std::array<HuffNode, MaxNodeCount> nodes;
    U32 nodeCount = 0;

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

const HuffLeaf &leafOf(U8 byteValue)
{
    return gTables.leaves[byteValue];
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
}

void HuffmanStringProcessor::ensureBuilt()
{
    if (!gTables.built) buildTables();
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
    if (!text)
    {
        stream.writeFlag(false);
        stream.writeInt(0, LengthBitCount);
        return true;
    }
    ensureBuilt();

    U32 length = U32(strnlen(text, std::min(maxLength, MaxStringLength)));
    U32 codedBits = 0;
    for (U32 i = 0; i < length; i++)
        codedBits += leafOf(U8(text[i])).codeLength;

    if (codedBits >= length * BitsPerByte)
    {
        stream.writeFlag(false);
        stream.writeInt(length, LengthBitCount);
        stream.writeBits(length * BitsPerByte, text);
        return true;
    }

    stream.writeFlag(true);
    stream.writeInt(length, LengthBitCount);
    for (U32 i = 0; i < length; i++)
    {
        const HuffLeaf &leaf = leafOf(U8(text[i]));
        stream.writeInt(leaf.code, leaf.codeLength);
    }
    return true;
}

bool HuffmanStringProcessor::readHuffBuffer(BitStream &stream, char *destination, U32 capacity)
{
    ensureBuilt();
    destination[0] = 0;

    bool coded = stream.readFlag();
    U32 length = stream.readInt(LengthBitCount);
    if (!stream.isValid()) return false;
    if (length >= capacity)
    {
        stream.setError();
        return false;
    }

    if (!coded)
    {
        if (!stream.readBits(length * BitsPerByte, destination)) return false;
        destination[length] = 0;
        return true;
    }

    for (U32 i = 0; i < length; i++)
    {
        S16 ref = 0;
        do
        {
            bool bit = stream.readFlag();
            if (!stream.isValid())
            {
                destination[i] = 0;
                return false;
            }
            const HuffNode &node = gTables.nodes[ref];
            ref = bit ? node.child1 : node.child0;
        } while (ref >= 0);
        destination[i] = char(U8(~ref));
    }
    destination[length] = 0;
    return true;
}

} // namespace TNL
