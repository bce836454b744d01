// Fixed-width scalar names used across the network library and the game.
#pragma once

#include <cstddef>
#include <cstdint>

namespace TNL
{

using U8 = std::uint8_t;
using S8 = std::int8_t;
using U16 = std::uint16_t;
using S16 = std::int16_t;
using U32 = std::uint32_t;
using S32 = std::int32_t;
using U64 = std::uint64_t;
using S64 = std::int64_t;
using F32 = float;
using F64 = double;

constexpr U32 BIT(U32 n) { return U32(1) << n; }

} // namespace TNL

// printf-style functions carry this so the compiler checks every call site;
// user text (names, chat, level names) must only ever be an argument.
#define TNL_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
