// Bit-stream throughput on a packet of mixed records (flags, ranged ints,
// floats, a short string), beside a plain memcpy of the same byte count as
// the physical ceiling.
#include "tnl/tnlBitStream.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

using namespace TNL;

namespace
{

// Enough records to fill most of one datagram.
constexpr U32 RecordsPerPacket = 64;
constexpr U32 MaxHealth = 1000;
constexpr U32 WeaponCount = 17;
constexpr U8 EnergyBits = 10;
constexpr U8 VelocityBits = 12;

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

std::vector<Record> makeRecords()
{
    std::vector<Record> records;
    for (U32 i = 0; i < RecordsPerPacket; i++)
        records.push_back({i % 2 == 0, i % 3 == 0, i % 5 == 0, i % 7 == 0, (i * 37) % (MaxHealth + 1),
                           i % WeaponCount, F32(i % 11) / 10.0f, F32(i % 9) / 8.0f - 0.5f,
                           0.25f - F32(i % 5) / 8.0f, Names[i % Names.size()]});
    return records;
}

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
        benchmark::DoNotOptimize(packet.getBuffer());
        benchmark::ClobberMemory();
    }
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

} // namespace

BENCHMARK_MAIN();
