// Connection security costs: a client's puzzle search at the server's
// difficulty (what a connecting client waits for, spread over ticks) and the
// packet cipher's throughput, raw and as a sealed datagram.
#include "tnl/tnlBitStream.h"
#include "tnl/tnlClientPuzzle.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlSymmetricCipher.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace TNL;

namespace
{

constexpr U32 Token = 0x5EC0A7E5;
// A full datagram body behind the 3 readable header bytes.
constexpr U32 PacketBytes = 1400;
constexpr U32 PacketHeaderBytes = 3;
constexpr U32 PacketDigestBytes = 5;

const U8 Key[SymmetricCipher::BlockSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
const U8 InitVector[SymmetricCipher::BlockSize] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

// Each iteration is one whole solve with fresh nonces, driven through the
// time-sliced calls the handshake makes.
void BM_SolvePuzzleAtDefaultDifficulty(benchmark::State &state)
{
    U64 candidates = 0;
    for (auto _ : state)
    {
        Nonce client, server;
        client.getRandom();
        server.getRandom();
        U32 solution = 0;
        while (!ClientPuzzles::solvePuzzle(solution, client, server, DefaultPuzzleDifficulty, Token))
        {
        }
        candidates += solution + 1;
        benchmark::DoNotOptimize(solution);
    }
    state.counters["candidates/solve"] = benchmark::Counter(F64(candidates) / F64(state.iterations()));
    state.counters["candidates/s"] = benchmark::Counter(F64(candidates), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SolvePuzzleAtDefaultDifficulty)->Unit(benchmark::kMillisecond)->MinTime(5.0);

void BM_CheckPuzzleSolution(benchmark::State &state)
{
    Nonce client, server;
    client.getRandom();
    server.getRandom();
    U32 candidate = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ClientPuzzles::checkOneSolution(candidate++, client, server, DefaultPuzzleDifficulty, Token));
}
BENCHMARK(BM_CheckPuzzleSolution);

using CipherPass = bool (SymmetricCipher::*)(const U8 *, U8 *, U32);

// One datagram's worth of bytes per iteration, restarted from a packet counter.
void runCipherPass(benchmark::State &state, CipherPass pass)
{
    RefPtr<SymmetricCipher> cipher = new SymmetricCipher(Key, InitVector);
    std::vector<U8> data(PacketBytes, 0x42);
    for (auto _ : state)
    {
        cipher->setupCounter(1, 2, 0, 0);
        (cipher.getPointer()->*pass)(data.data(), data.data(), PacketBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(S64(state.iterations()) * PacketBytes);
}

void BM_CipherEncrypt(benchmark::State &state)
{
    runCipherPass(state, &SymmetricCipher::encrypt);
}
BENCHMARK(BM_CipherEncrypt);

void BM_CipherDecrypt(benchmark::State &state)
{
    runCipherPass(state, &SymmetricCipher::decrypt);
}
BENCHMARK(BM_CipherDecrypt);

// Seal then open one full datagram: the per-packet cost a connection pays.
void BM_SealAndOpenPacket(benchmark::State &state)
{
    RefPtr<SymmetricCipher> sender = new SymmetricCipher(Key, InitVector);
    RefPtr<SymmetricCipher> receiver = new SymmetricCipher(Key, InitVector);
    std::vector<U8> body(PacketBytes - PacketHeaderBytes, 0x42);
    for (auto _ : state)
    {
        PacketStream out;
        out.writeBits(PacketHeaderBytes * 8, "hdr");
        out.writeBits(U32(body.size()) * 8, body.data());
        sender->setupCounter(7, 6, 0, 0);
        out.hashAndEncrypt(PacketDigestBytes, PacketHeaderBytes, sender);

        BitStream in(out.getBuffer(), out.getBytePosition());
        receiver->setupCounter(7, 6, 0, 0);
        if (!in.decryptAndCheckHash(PacketDigestBytes, PacketHeaderBytes, receiver))
            state.SkipWithError("sealed packet did not open");
    }
    state.SetBytesProcessed(S64(state.iterations()) * PacketBytes);
}
BENCHMARK(BM_SealAndOpenPacket);

} // namespace

BENCHMARK_MAIN();
