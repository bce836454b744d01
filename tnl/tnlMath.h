// Small integer helpers shared by the bit streams and the class registry.
#pragma once

#include "tnl/tnlTypes.h"

#include <array>

namespace TNL
{

namespace Detail
{
// floor(log2(b)) for every byte value b (0 maps to 0).
constexpr std::array<U8, 256> makeFloorLog2ByteTable()
{
    std::array<U8, 256> table{};
    for (U32 b = 2; b < 256; b++)
        table[b] = U8(table[b / 2] + 1);
    return table;
}
inline constexpr std::array<U8, 256> FloorLog2ByteTable = makeFloorLog2ByteTable();
} // namespace Detail

// floor(log2(n)); 0 for n = 0.
constexpr U32 floorLog2(U32 n)
{
    if (n >> 24) return 24 + Detail::FloorLog2ByteTable[n >> 24];
    if (n >> 16) return 16 + Detail::FloorLog2ByteTable[n >> 16];
    if (n >> 8) return 8 + Detail::FloorLog2ByteTable[n >> 8];
    return Detail::FloorLog2ByteTable[n];
}

constexpr bool isPow2(U32 n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// Number of bits that can hold the values 0 to n - 1: 1 gives 0, 2 gives 1,
// 3 and 4 give 2, 5 gives 3. 0 gives 0.
constexpr U32 ceilLog2(U32 n)
{
    return n <= 1 ? 0 : floorLog2(n) + (isPow2(n) ? 0 : 1);
}

} // namespace TNL
