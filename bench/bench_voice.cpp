// Voice codec cost: one voice stream encoded and decoded a second at a time
// (50 frames of 160 samples), on a synthetic voiced signal. Each figure is
// the median over the repetitions; the ratio of the median frame rate to the
// 50 frames a second a live stream needs is its real-time factor.
#include "MedianTable.h"

#include "media/sound/SpeexVoiceCodec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 SampleRate = 8000;
constexpr S32 FramesPerSecond = 50; // what one live stream needs
constexpr S32 FrameSamples = SampleRate / FramesPerSecond;
constexpr S32 Repetitions = 7;

// A second of speech-like sound: a 120 Hz voice with falling harmonics,
// syllables at 4 Hz and a little breath noise.
std::vector<S16> makeVoicedSecond()
{
    std::mt19937 random(46);
    std::normal_distribution<double> breath(0, 300);
    std::vector<S16> samples(SampleRate);
    for (S32 i = 0; i < SampleRate; i++)
    {
        const double t = double(i) / SampleRate;
        double voice = 0;
        for (S32 harmonic = 1; harmonic <= 20; harmonic++)
            voice += std::sin(2 * M_PI * 120 * harmonic * t) / harmonic;
        const double syllable = 0.5 + 0.5 * std::sin(2 * M_PI * 4 * t);
        samples[size_t(i)] = S16(6000 * syllable * voice + breath(random));
    }
    return samples;
}

RefPtr<ByteBuffer> toBuffer(const std::vector<S16> &samples)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(samples.size() * sizeof(S16)));
    std::copy(samples.begin(), samples.end(), reinterpret_cast<S16 *>(buffer->getBuffer()));
    return buffer;
}

void setFrameRate(benchmark::State &state)
{
    state.counters["frames/s"] =
        benchmark::Counter(double(state.iterations()) * FramesPerSecond, benchmark::Counter::kIsRate);
}

void BM_EncodeOneSecond(benchmark::State &state)
{
    const std::vector<S16> second = makeVoicedSecond();
    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    for (auto _ : state)
    {
        RefPtr<ByteBuffer> compressed = encoder->compressBuffer(toBuffer(second));
        benchmark::DoNotOptimize(compressed->getBuffer());
    }
    setFrameRate(state);
}

void BM_DecodeOneSecond(benchmark::State &state)
{
    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    const RefPtr<ByteBuffer> compressed = encoder->compressBuffer(toBuffer(makeVoicedSecond()));
    RefPtr<VoiceDecoder> decoder = new SpeexVoiceDecoder;
    for (auto _ : state)
    {
        RefPtr<ByteBuffer> decoded = decoder->decompressBuffer(compressed);
        benchmark::DoNotOptimize(decoded->getBuffer());
    }
    setFrameRate(state);
}

BENCHMARK(BM_EncodeOneSecond)->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeOneSecond)->Repetitions(Repetitions)->Unit(benchmark::kMicrosecond);

// Each repetition's frames per second with the median, and the median over
// the frames one voice stream needs.
void printSummary(const MedianTable &table)
{
    std::printf("\nFrames per second, per repetition, then the median; real-time factor: median / %d\n",
                FramesPerSecond);
    for (const char *name : {"BM_EncodeOneSecond", "BM_DecodeOneSecond"})
    {
        const std::string figure = std::string(name) + " frames/s";
        table.printSamples(name, figure, 1, "frames/s");
        if (table.count(figure))
            std::printf("  %-44s real-time factor %.0f\n", "", table.median(figure) / FramesPerSecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    initializeInterleaved(argc, argv);
    return runBenchmarks(printSummary);
}
