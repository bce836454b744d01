// Bit patterns written in stream order ("101" is bit 0 = 1, bit 1 = 0,
// bit 2 = 1), so expected wire forms read the way the stream lays them out.
#pragma once

#include "tnl/tnlBitStream.h"

#include <string>
#include <vector>

namespace TNLTest
{

// Bits [0, bit position) of the stream, in stream order.
inline std::string streamBits(const TNL::BitStream &stream)
{
    std::string bits;
    const TNL::U8 *data = stream.getBuffer();
    for (TNL::U32 i = 0; i < stream.getBitPosition(); i++)
        bits += ((data[i / 8] >> (i % 8)) & 1) ? '1' : '0';
    return bits;
}

// The bytes holding a pattern; the unused tail bits of the last byte are 0.
inline std::vector<TNL::U8> bytesFromBits(const std::string &bits)
{
    std::vector<TNL::U8> bytes((bits.size() + 7) / 8);
    for (size_t i = 0; i < bits.size(); i++)
        if (bits[i] == '1') bytes[i / 8] |= TNL::U8(1u << (i % 8));
    return bytes;
}

// The low count bits of value, least significant first.
inline std::string lsbFirst(TNL::U64 value, TNL::U32 count)
{
    std::string bits;
    for (TNL::U32 i = 0; i < count; i++)
        bits += ((value >> i) & 1) ? '1' : '0';
    return bits;
}

} // namespace TNLTest
