// Bit-stream throughput on a packet of mixed records (flags, ranged ints,
// floats, a short string), beside a plain 64-bit-accumulator writer and
// reader of the same records that produce the identical bytes (the peer, with
// lookup tables for the string code both ways), and
// a plain memcpy of the same byte count as the physical ceiling. The
// repetitions run interleaved; printed after the table: every repetition's
// time per packet, the medians, and the ratios of the stream's medians to
// the peer's.
#include "MedianTable.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlHuffmanStringProcessor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace TNL;
using Vyn::MedianTable;

namespace
{

// Enough records to fill most of one datagram.
constexpr U32 RecordsPerPacket = 64;
// Both ends of the range count, so a health value is one of 1001 and takes 10 bits (1024 codes).
constexpr U32 MaxHealth = 1000;
constexpr U32 WeaponCount = 17;
constexpr U8 EnergyBits = 10;
constexpr U8 VelocityBits = 12;

// One record in memory. The name points at a string literal from Names, so a record owns nothing
// and can be copied freely.
struct Record
{
    bool alive, shielding, firing, boosting;
    U32 health;
    U32 weapon;
    F32 energy;
    F32 velocityX, velocityY;
    const char *name;
};

// Names that share no long prefix, so every one takes the coded path.
constexpr std::array<const char *, 4> Names = {"Zap", "kitty", "Bob the bold", "ChumpChange"};

// Builds the same records on every call, which lets the separate benchmarks compare their bytes
// and sums. The moduli differ so that the fields vary out of step. Record 30, for instance, is
// alive, shielding and firing but not boosting, with health 1110 % 1001 = 109, weapon 13, energy
// 0.8, velocity (-0.125, 0.25) and the name "Bob the bold".
std::vector<Record> makeRecords()
{
    std::vector<Record> records;
    for (U32 i = 0; i < RecordsPerPacket; i++)
        records.push_back({i % 2 == 0, i % 3 == 0, i % 5 == 0, i % 7 == 0, (i * 37) % (MaxHealth + 1),
                           i % WeaponCount, F32(i % 11) / 10.0f, F32(i % 9) / 8.0f - 0.5f,
                           0.25f - F32(i % 5) / 8.0f, Names[i % Names.size()]});
    return records;
}

// The order and widths used here are the wire form. readRecord, peerWriteRecord and peerReadRecord
// follow the same sequence, so a field added or moved here has to change in all of them.
void writeRecord(BitStream &s, const Record &r)
{
    s.writeFlag(r.alive);
    s.writeFlag(r.shielding);
    s.writeFlag(r.firing);
    s.writeFlag(r.boosting);
    s.writeRangedU32(r.health, 0, MaxHealth);
    s.writeEnum(r.weapon, WeaponCount);
    s.writeFloat(r.energy, EnergyBits);
    s.writeSignedFloat(r.velocityX, VelocityBits);
    s.writeSignedFloat(r.velocityY, VelocityBits);
    s.writeString(r.name);
}

// Folds what it reads into one number, so that the reads have a result the compiler must keep and
// the peer's reader can be compared with it. Of the name only the first byte counts.
U32 readRecord(BitStream &s, char (&name)[StringBufferSize])
{
    U32 sum = 0;
    sum += s.readFlag();
    sum += s.readFlag();
    sum += s.readFlag();
    sum += s.readFlag();
    sum += s.readRangedU32(0, MaxHealth);
    sum += s.readEnum(WeaponCount);
    sum += U32(s.readFloat(EnergyBits) * 100);
    sum += U32(s.readSignedFloat(VelocityBits) * 100);
    sum += U32(s.readSignedFloat(VelocityBits) * 100);
    s.readString(name);
    return sum + U8(name[0]);
}

// Starts from an empty packet, so one PacketStream can serve many iterations. It leaves the
// position behind the last record, and a caller that wants to read the records back has to reset
// the packet first.
U32 writePacket(PacketStream &packet, const std::vector<Record> &records)
{
    packet.reset();
    for (const Record &r : records)
        writeRecord(packet, r);
    return packet.getBytePosition();
}

void BM_BitStreamWriteRecords(benchmark::State &state)
{
    std::vector<Record> records = makeRecords();
    PacketStream packet;
    U32 bytes = 0;
    for (auto _ : state)
    {
        bytes = writePacket(packet, records);
        // Marks the buffer as seen from outside and the memory as changed, so the compiler can't
        // drop the stores of a packet that the next iteration overwrites.
        benchmark::DoNotOptimize(packet.getBuffer());
        benchmark::ClobberMemory();
    }
    // Checked once, outside the timed loop. The iterations all write the same records, so the last
    // packet speaks for the rest.
    if (!packet.isValid()) state.SkipWithError("packet overflowed");
    state.SetBytesProcessed(S64(state.iterations()) * bytes);
    state.counters["packetBytes"] = bytes;
}
BENCHMARK(BM_BitStreamWriteRecords);

void BM_BitStreamReadRecords(benchmark::State &state)
{
    std::vector<Record> records = makeRecords();
    PacketStream packet;
    U32 bytes = writePacket(packet, records);
    char name[StringBufferSize];
    for (auto _ : state)
    {
        // Rewinds to the first record. The bytes written before the loop stay in the buffer, so
        // the packet is written once and read in every iteration.
        packet.reset();
        U32 sum = 0;
        for (U32 i = 0; i < RecordsPerPacket; i++)
            sum += readRecord(packet, name);
        benchmark::DoNotOptimize(sum);
    }
    if (!packet.isValid()) state.SkipWithError("read past the packet");
    state.SetBytesProcessed(S64(state.iterations()) * bytes);
}
BENCHMARK(BM_BitStreamReadRecords);

// The same byte count as one packet of records, copied plainly.
void BM_MemcpyRecordBytes(benchmark::State &state)
{
    PacketStream packet;
    U32 bytes = writePacket(packet, makeRecords());
    // Exactly the packet's bytes, in a buffer of their own, so the copy moves as much data as the
    // record benchmarks report.
    std::vector<U8> source(packet.getBuffer(), packet.getBuffer() + bytes);
    std::vector<U8> destination(bytes);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(S64(state.iterations()) * bytes);
}
BENCHMARK(BM_MemcpyRecordBytes);

// ---- The peer: a plain 64-bit accumulator of the same wire form ----

constexpr U32 HealthBits = rangedU32BitCount(0, MaxHealth);
// 17 weapons need 5 bits, since 4 bits would give only 16 codes.
constexpr U32 WeaponBits = ceilLog2(WeaponCount);
constexpr U32 LookupBits = 11; // the peer's first-level Huffman table

// A mask of the lowest count bits, for 0 to 64: lowBits(10) is 1023. Zero is handled apart because
// shifting a 64-bit value by 64 is undefined.
U64 lowBits(U32 count)
{
    return count ? ~U64(0) >> (64 - count) : 0;
}

// Fills whole words; the tail goes out as its bytes.
class AccumulatorWriter
{
  public:
    explicit AccumulatorWriter(U8 *out) : mStart(out), mOut(out) {}

    // Bits enter above those already held, so the first bit written is the lowest. Between calls
    // mFill stays within 0 to 63, which keeps the shift below defined.
    void put(U64 value, U32 count) // count 0 to 32
    {
        // Drops whatever lies above the field. Negative velocities arrive with their high bits
        // set, and these would otherwise spill into the fields that follow.
        value &= lowBits(count);
        mAccumulator |= value << mFill;
        mFill += count;
        if (mFill >= 64)
        {
            // Stores the word in the machine's byte order, which gives the stream's byte sequence
            // on a little-endian machine.
            std::memcpy(mOut, &mAccumulator, sizeof(mAccumulator));
            mOut += sizeof(mAccumulator);
            mFill -= 64;
            // The part of the value that no longer fitted starts the next word. With 60 bits held
            // and 10 to add, 4 go into the full word, mFill becomes 6, and the shift by 10 - 6 = 4
            // leaves the upper 6 bits.
            mAccumulator = mFill ? value >> (count - mFill) : 0;
        }
    }
    // Writes the bits still held, rounded up to whole bytes: 13 bits become 2 bytes. The unused
    // bits of the last byte are zero because nothing was ever put above mFill. Call it once, after
    // the last put.
    U32 finish()
    {
        std::memcpy(mOut, &mAccumulator, (mFill + 7) / 8);
        return U32(mOut - mStart) + (mFill + 7) / 8;
    }

  private:
    U8 *mStart;
    U8 *mOut;
    U64 mAccumulator = 0;
    U32 mFill = 0;
};

// Refills 8 bytes at a time; the input has 8 bytes of slack after its end.
class AccumulatorReader
{
  public:
    explicit AccumulatorReader(const U8 *in) : mIn(in) {}

    // Returns the next bits without consuming them. A refill leaves at least 56 bits available, so
    // that is the most a caller may ask for.
    U64 peek(U32 count)
    {
        if (mAvailable < count) refill();
        return mAccumulator & lowBits(count);
    }
    void skip(U32 count)
    {
        mAccumulator >>= count;
        mAvailable -= count;
    }
    U64 get(U32 count)
    {
        U64 value = peek(count);
        skip(count);
        return value;
    }

  private:
    // Tops up without a loop. The whole load is merged in, but only the full bytes that fit are
    // counted. With 13 bits left, mIn moves by 50 >> 3 = 6 bytes and mAvailable becomes 13 | 56 =
    // 61. The few extra bits above that are loaded again next time at the same place, so the OR
    // doesn't change them.
    void refill()
    {
        U64 word;
        // Loads 8 bytes however few are left, hence the slack behind the input.
        std::memcpy(&word, mIn, sizeof(word));
        mAccumulator |= word << mAvailable;
        mIn += (63 - mAvailable) >> 3;
        mAvailable |= 56;
    }

    const U8 *mIn;
    U64 mAccumulator = 0;
    U32 mAvailable = 0;
};

// The string code's decoding tables, from the codes the processor hands out:
// LookupBits at once, and a second table behind each prefix of longer codes.
struct PeerHuffman
{
    struct Entry
    {
        U8 byte = 0;
        U8 length = 0; // 0: look up the second table
        // Position in seconds plus one, so that 0 can mean that this prefix has no second table
        // yet.
        U16 second = 0;
    };
    std::vector<Entry> first = std::vector<Entry>(1 << LookupBits);
    std::vector<std::vector<Entry>> seconds;
    U32 longestCode = 0;

    PeerHuffman()
    {
        for (U32 b = 0; b < 256; b++)
            longestCode = std::max(longestCode, HuffmanStringProcessor::getCodeLength(U8(b)));
        // All second tables have the size that the longest code needs, so decode can index any of
        // them with the same bits.
        const U32 secondBits = longestCode - LookupBits;
        for (U32 b = 0; b < 256; b++)
        {
            const U32 code = HuffmanStringProcessor::getCode(U8(b));
            const U32 length = HuffmanStringProcessor::getCodeLength(U8(b));
            if (length <= LookupBits)
            {
                // The code sits in the low bits of the index and the bits above it belong to
                // whatever follows, so the entry is repeated for each value of those. A 9-bit code
                // fills 4 of the 2048 entries: code, code + 512, code + 1024 and code + 1536.
                for (U32 fill = 0; fill < (1u << (LookupBits - length)); fill++)
                    first[code | (fill << length)] = {U8(b), U8(length), 0};
                continue;
            }
            // Codes that share their first 11 bits share one second table, made when the first of
            // them turns up.
            Entry &prefix = first[code & lowBits(LookupBits)];
            if (prefix.second == 0)
            {
                seconds.emplace_back(size_t(1) << secondBits);
                prefix.second = U16(seconds.size());
            }
            // Taken only after the emplace_back above, which may move the tables and would leave
            // an earlier reference dangling.
            std::vector<Entry> &table = seconds[prefix.second - 1];
            const U32 rest = code >> LookupBits, restLength = length - LookupBits;
            // The same repetition for the bits behind the prefix. The entry keeps the full code
            // length, not the rest, so decode skips once for both levels. Were the longest code 15
            // bits, a 13-bit code would fill 4 of 16 entries.
            for (U32 fill = 0; fill < (1u << (secondBits - restLength)); fill++)
                table[rest | (fill << restLength)] = {U8(b), U8(length), 0};
        }
    }

    // Peeks as many bits as the longest code has, but consumes only the length of the code found.
    // No code is the start of another, so the bits behind it can't change the result.
    U8 decode(AccumulatorReader &in) const
    {
        const U64 bits = in.peek(longestCode);
        const Entry &e = first[bits & lowBits(LookupBits)];
        if (e.length)
        {
            in.skip(e.length);
            return e.byte;
        }
        const Entry &l = seconds[e.second - 1][bits >> LookupBits];
        in.skip(l.length);
        return l.byte;
    }
};

// The string code's encoding table, copied once from the processor's codes.
struct PeerCodes
{
    std::array<U32, 256> code{};
    std::array<U8, 256> length{};

    PeerCodes()
    {
        for (U32 b = 0; b < 256; b++)
        {
            code[b] = HuffmanStringProcessor::getCode(U8(b));
            length[b] = U8(HuffmanStringProcessor::getCodeLength(U8(b)));
        }
    }

    U32 codedBits(const char *text) const
    {
        U32 bits = 0;
        for (const char *c = text; *c; c++)
            bits += length[U8(*c)];
        return bits;
    }
};

void peerWriteRecord(AccumulatorWriter &w, const PeerCodes &codes, const Record &r)
{
    w.put(r.alive, 1);
    w.put(r.shielding, 1);
    w.put(r.firing, 1);
    w.put(r.boosting, 1);
    w.put(r.health, HealthBits);
    w.put(r.weapon, WeaponBits);
    // Scales 0 to 1 onto 0 to 1023 and rounds to the nearest step: 0.5 gives 511.5 + 0.5 = 512.
    w.put(U32(r.energy * F64(lowBits(EnergyBits)) + 0.5), EnergyBits);
    // Scales by 2047 and truncates towards zero, so -0.5 becomes -1023, which put masks to 3073 in
    // 12 bits. The step through S32 is needed because converting a negative floating-point value
    // straight to unsigned is undefined.
    w.put(U32(S32(r.velocityX * F64(lowBits(VelocityBits - 1)))), VelocityBits);
    w.put(U32(S32(r.velocityY * F64(lowBits(VelocityBits - 1)))), VelocityBits);
    // The names share no prefix: no prefix flag, then the code or the raw bytes.
    const U32 length = U32(std::strlen(r.name));
    // Decided once for the whole name. The code is used only if it is strictly shorter than 8 bits
    // a character, so a tie goes out raw.
    const bool coded = codes.codedBits(r.name) < length * 8;
    w.put(0, 1);
    w.put(coded, 1);
    // Counts characters, not bits, in both forms.
    w.put(length, HuffmanStringProcessor::LengthBitCount);
    for (U32 i = 0; i < length; i++)
    {
        const U8 c = U8(r.name[i]);
        if (coded)
            w.put(codes.code[c], codes.length[c]);
        else
            w.put(c, 8);
    }
}

// Flips the sign bit and subtracts its weight: for 12 bits, 3073 ^ 2048 = 1025, and 1025 - 2048 =
// -1023. The bits above the field must be zero, as get returns them.
S32 signExtend(U64 value, U32 bits)
{
    const U32 sign = U32(1) << (bits - 1);
    return S32((U32(value) ^ sign) - sign);
}

U32 peerReadRecord(AccumulatorReader &in, const PeerHuffman &huffman, char (&name)[StringBufferSize])
{
    U32 sum = 0;
    for (S32 i = 0; i < 4; i++)
        sum += U32(in.get(1));
    sum += U32(in.get(HealthBits));
    sum += U32(in.get(WeaponBits));
    // Narrowed to F32 before the multiplication, since the truncation to an integer can turn on
    // the last bit and the sum has to equal readRecord's.
    sum += U32(F32(F64(in.get(EnergyBits)) / F64(lowBits(EnergyBits))) * 100);
    sum += U32(F32(signExtend(in.get(VelocityBits), VelocityBits) / F64(lowBits(VelocityBits - 1))) * 100);
    sum += U32(F32(signExtend(in.get(VelocityBits), VelocityBits) / F64(lowBits(VelocityBits - 1))) * 100);
    in.skip(U32(in.peek(1)) ? 1 + StringPrefixLengthBitCount : 1); // no prefix is ever shared here
    const bool coded = in.get(1);
    const U32 length = U32(in.get(HuffmanStringProcessor::LengthBitCount));
    for (U32 i = 0; i < length; i++)
        name[i] = char(coded ? huffman.decode(in) : U8(in.get(8)));
    // The wire carries a length and no terminator. For an empty name this also makes the first
    // byte, which the sum uses, zero.
    name[length] = 0;
    return sum + U8(name[0]);
}

U32 peerWritePacket(U8 *out, const PeerCodes &codes, const std::vector<Record> &records)
{
    AccumulatorWriter w(out);
    for (const Record &r : records)
        peerWriteRecord(w, codes, r);
    return w.finish();
}

void BM_AccumulatorWriteRecords(benchmark::State &state)
{
    std::vector<Record> records = makeRecords();
    PacketStream packet;
    const U32 expected = writePacket(packet, records);
    std::vector<U8> out(PacketStream::MaxPacketSize + sizeof(U64));
    // Built before the loop, so the timing covers the table lookups but not the making of the
    // table.
    const PeerCodes codes;
    U32 bytes = 0;
    for (auto _ : state)
    {
        bytes = peerWritePacket(out.data(), codes, records);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Compares the sizes first and then the bytes, outside the timing. A peer that wrote something
    // else would make the ratio meaningless, so the run is reported as an error.
    if (bytes != expected || std::memcmp(out.data(), packet.getBuffer(), bytes) != 0)
        state.SkipWithError("the peer's bytes differ from the stream's");
    state.SetBytesProcessed(S64(state.iterations()) * bytes);
}
BENCHMARK(BM_AccumulatorWriteRecords);

void BM_AccumulatorReadRecords(benchmark::State &state)
{
    std::vector<Record> records = makeRecords();
    PacketStream packet;
    const U32 bytes = writePacket(packet, records);
    std::vector<U8> in(packet.getBuffer(), packet.getBuffer() + bytes);
    in.resize(bytes + sizeof(U64)); // the reader's slack
    const PeerHuffman huffman;
    char name[StringBufferSize];
    U32 sum = 0;
    for (auto _ : state)
    {
        AccumulatorReader reader(in.data());
        // Restarted for each packet, so that after the loop it holds the sum of one packet, to be
        // set against the stream's.
        sum = 0;
        for (U32 i = 0; i < RecordsPerPacket; i++)
            sum += peerReadRecord(reader, huffman, name);
        benchmark::DoNotOptimize(sum);
    }
    packet.reset();
    U32 streamSum = 0;
    for (U32 i = 0; i < RecordsPerPacket; i++)
        streamSum += readRecord(packet, name);
    if (sum != streamSum) state.SkipWithError("the peer read other values than the stream");
    state.SetBytesProcessed(S64(state.iterations()) * bytes);
}
BENCHMARK(BM_AccumulatorReadRecords);

// Looks the samples up by benchmark name plus " real_time", so renaming a benchmark function means
// changing the strings here too.
void printSummary(const MedianTable &table)
{
    constexpr double Micro = 1e-3; // the table's times are in ns
    const char *Figure = " real_time";
    std::printf("\nTime per packet, per repetition, then the median\n");
    for (const char *name : {"BM_BitStreamWriteRecords", "BM_AccumulatorWriteRecords", "BM_BitStreamReadRecords",
                             "BM_AccumulatorReadRecords", "BM_MemcpyRecordBytes"})
        table.printSamples(name, name + std::string(Figure), Micro, "us");
    std::printf("\nRatios of the medians (the stream against the peer and the copy)\n");
    table.printRatio("write / accumulator write", "BM_BitStreamWriteRecords real_time",
                     "BM_AccumulatorWriteRecords real_time");
    table.printRatio("read / accumulator read", "BM_BitStreamReadRecords real_time",
                     "BM_AccumulatorReadRecords real_time");
    table.printRatio("write / memcpy", "BM_BitStreamWriteRecords real_time", "BM_MemcpyRecordBytes real_time");
    table.printRatio("read / memcpy", "BM_BitStreamReadRecords real_time", "BM_MemcpyRecordBytes real_time");
}

} // namespace

int main(int argc, char **argv)
{
    Vyn::initializeInterleaved(argc, argv);
    return Vyn::runBenchmarks(printSummary);
}
