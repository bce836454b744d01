// The bit form of the game statistics record, as the master server reads it:
// this side writes version 3 and reads versions 0 to 3. Values go least
// significant bit first; texts use the stream's text coding (255 characters
// at most). Reading input from the network never trusts its counts: lists
// grow with the data read, and any fault leaves the record invalid.
#pragma once

#include "stats/GameStats.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

constexpr U8 CurrentStatsVersion = 3;

// List counts: one byte below the escape value, else the escape and 16 bits
// more, so a list holds at most MaxStatsListCount entries.
constexpr U32 StatsListEscape = 255;
constexpr U32 StatsListCountBits = 8;
constexpr U32 StatsListExtraBits = 16;
constexpr U32 MaxStatsListCount = StatsListEscape + 0xFFFF;

constexpr U32 StatsVersionBits = 8;
constexpr U32 StatsChecksumBits = 32;
constexpr U32 StatsColorBits = 24;
constexpr U32 StatsSmallBits = 8;     // the short forms of the compressed integers
constexpr U32 StatsEntryTypeBits = 8; // weapon and module numbers
// Version 0 fields.
constexpr U32 StatsV0CountBits = 16;
constexpr U32 StatsV0TeamSwitchBits = 8;

// A flag for 0; else a flag and either 8 bits (v - 1 for 1 .. 128, v + 256
// for -128 .. -1) or 32 bits.
void writeSignedCompressed(TNL::BitStream &stream, S32 value);
S32 readSignedCompressed(TNL::BitStream &stream);
// A flag for 0; else a flag and either 8 bits (up to 255) or 32 bits.
void writeUnsignedCompressed(TNL::BitStream &stream, U32 value);
U32 readUnsignedCompressed(TNL::BitStream &stream);

// Counts above MaxStatsListCount are written as that many; the writer sends
// only that many entries.
void writeStatsListCount(TNL::BitStream &stream, U32 count);
U32 readStatsListCount(TNL::BitStream &stream);

// The record's checksum: start bit s (where the version byte is), bit count n
// (from there to the end of the team list). Sums, from absolute bit n, s bits
// in 64-bit pieces plus s itself, then folds the high half onto the low one.
// Bits at or past the stream's readable end count as 0; the stream's
// position and error state are left as they were.
U32 computeStatsChecksum(TNL::BitStream &stream, U32 startBit, U32 bitCount);

// Appends version 3, the record and its checksum, whatever stats.version says.
void writeVersionedGameStats(TNL::BitStream &stream, const VersionedGameStats &stats);
// Fills the record and sets version and valid. A version above 3, a read
// error, a record without teams or a wrong checksum leave valid false; what
// was read stays.
void readVersionedGameStats(TNL::BitStream &stream, VersionedGameStats &stats);

// The record as an argument of a remote procedure call: the form above.
inline void writeRpcArg(TNL::BitStream *stream, const VersionedGameStats &stats)
{
    writeVersionedGameStats(*stream, stats);
}
inline void readRpcArg(TNL::BitStream *stream, VersionedGameStats &stats)
{
    readVersionedGameStats(*stream, stats);
}

} // namespace Vyn
