// The Speex voice codec: a second of real speech through the encoder and
// the decoder, the frame size at the library's default quality and at ours,
// how buffers are cut and joined, and received buffers of any shape.
#include "media/sound/SpeexVoiceCodec.h"

#include <gtest/gtest.h>

#include <speex/speex.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

using namespace Vyn;

namespace
{

constexpr S32 FrameSamples = 160;
constexpr S32 SpeechFrames = 50; // one second at 8000 Hz
// Speech through the 11 kbit/s coder keeps its waveform this well (0.85
// for the test sentence).
constexpr double MinSpeechCorrelation = 0.7;
// At 8000 Hz this is 50 ms, the longest delay the comparison below searches.
constexpr S32 MaxCodecDelaySamples = 400;

// A file that cannot be opened gives an empty vector, which the size check in the first test
// catches. The bytes are copied as they are, so the file must hold samples in the machine's byte
// order, and an odd last byte is dropped.
std::vector<S16> loadSpeech()
{
    std::ifstream in(VANTREL_SPEECH_RAW, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<S16> samples(bytes.size() / sizeof(S16));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(S16));
    return samples;
}

RefPtr<ByteBuffer> toBuffer(const std::vector<S16> &samples)
{
    RefPtr<ByteBuffer> buffer = new ByteBuffer(U32(samples.size() * sizeof(S16)));
    // An empty vector may have a null data pointer, which must not be passed to memcpy.
    if (!samples.empty()) std::memcpy(buffer->getBuffer(), samples.data(), buffer->getBufferSize());
    return buffer;
}

std::vector<S16> toSamples(const ByteBuffer &buffer)
{
    std::vector<S16> samples(buffer.getBufferSize() / sizeof(S16));
    std::memcpy(samples.data(), buffer.getBuffer(), samples.size() * sizeof(S16));
    return samples;
}

// Normalised cross-correlation of b delayed by lag against a.
double correlation(const std::vector<S16> &a, const std::vector<S16> &b, S32 lag)
{
    // Sums only where both signals overlap, and lag must not be negative. Dividing by both
    // energies removes the volume: b at half strength gives the same result. A silent signal has
    // no energy and gives 0 instead of a division by zero.
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i + size_t(lag) < b.size() && i < a.size(); i++)
    {
        const double x = a[i], y = b[i + size_t(lag)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double bestCorrelation(const std::vector<S16> &input, const std::vector<S16> &output)
{
    // Starting at 0 means that a signal matching only when inverted scores nothing.
    double best = 0;
    for (S32 lag = 0; lag <= MaxCodecDelaySamples; lag++)
        best = std::max(best, correlation(input, output, lag));
    return best;
}

// The bytes one frame of speech takes at a quality; the library's default
// when quality is negative.
int speexFrameBytes(const std::vector<S16> &speech, S32 frame, int quality)
{
    // A new encoder for each call keeps earlier frames and settings out of the result. The quality
    // has to be set before encoding, and speech must reach to the end of the frame asked for.
    void *state = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
    if (quality >= 0) speex_encoder_ctl(state, SPEEX_SET_QUALITY, &quality);
    SpeexBits bits;
    speex_bits_init(&bits);
    std::vector<spx_int16_t> samples(speech.begin() + frame * FrameSamples,
                                     speech.begin() + (frame + 1) * FrameSamples);
    speex_encode_int(state, samples.data(), &bits);
    // Bits are rounded up to whole bytes: 11 kbit/s over 20 ms is 220 bits, or 27.5 bytes, which
    // counts as 28.
    const int bytes = speex_bits_nbytes(&bits);
    speex_bits_destroy(&bits);
    speex_encoder_destroy(state);
    return bytes;
}

TEST(SpeexVoiceCodec, OneSecondOfSpeechMakesFiftyFramesAndComesBackRecognisable)
{
    const std::vector<S16> speech = loadSpeech();
    // The fixed length matters below, where frames are cut from the speech by number up to the
    // fiftieth.
    ASSERT_EQ(speech.size(), size_t(SpeechFrames * FrameSamples));

    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    RefPtr<ByteBuffer> samples = toBuffer(speech);
    RefPtr<ByteBuffer> compressed = encoder->compressBuffer(samples);
    ASSERT_FALSE(compressed.isNull());
    EXPECT_EQ(compressed->getBufferSize(), U32(SpeechFrames * SpeexFrameSlotBytes));
    // Compressing consumes what it encodes from the caller's buffer, and 50 whole frames leave
    // nothing over.
    EXPECT_EQ(samples->getBufferSize(), 0u);

    RefPtr<VoiceDecoder> decoder = new SpeexVoiceDecoder;
    RefPtr<ByteBuffer> decoded = decoder->decompressBuffer(compressed);
    ASSERT_EQ(decoded->getBufferSize(), U32(speech.size() * sizeof(S16)));
    const double similarity = bestCorrelation(speech, toSamples(*decoded));
    EXPECT_GT(similarity, MinSpeechCorrelation);
}

// The default quality's frames would be cut by the slot; ours fit, and the
// rest of every slot is zero.
TEST(SpeexVoiceCodec, FramesFitTheirSlotOnlyAtTheChosenQuality)
{
    const std::vector<S16> speech = loadSpeech();
    for (S32 frame : {10, 25, 40})
    {
        EXPECT_GT(speexFrameBytes(speech, frame, -1), SpeexFrameSlotBytes) << frame;
        EXPECT_LE(speexFrameBytes(speech, frame, SpeexVoiceQuality), SpeexFrameSlotBytes) << frame;
        // One step higher no longer fits, so the chosen quality is the best the slot allows.
        EXPECT_GT(speexFrameBytes(speech, frame, SpeexVoiceQuality + 1), SpeexFrameSlotBytes) << frame;
    }

    // The size measured on one frame serves for all 50, which holds because a quality has a
    // constant bit rate here.
    const int used = speexFrameBytes(speech, 25, SpeexVoiceQuality);
    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    RefPtr<ByteBuffer> compressed = encoder->compressBuffer(toBuffer(speech));
    for (S32 frame = 0; frame < SpeechFrames; frame++)
        for (S32 i = used; i < SpeexFrameSlotBytes; i++)
            ASSERT_EQ(compressed->getBuffer()[frame * SpeexFrameSlotBytes + i], 0) << frame << " " << i;
}

TEST(SpeexVoiceCodec, CompressingKeepsTheSamplesOfAnUnfinishedFrame)
{
    // Each 160 samples make one 33-byte slot: 400 samples are two frames, so 66 bytes, with 80
    // samples left. The largest case is 31 frames, 4960 samples in 1023 bytes.
    const struct
    {
        U32 samples;
        U32 compressedBytes; // 0: no buffer
        U32 leftSamples;
    } cases[] = {{400, 66, 80}, {159, 0, 159}, {160, 33, 0}, {0, 0, 0}, {320, 66, 0}, {4960, 1023, 0}};
    for (const auto &c : cases)
    {
        RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
        std::vector<S16> input(c.samples);
        for (size_t i = 0; i < input.size(); i++)
            input[i] = S16(1000 * std::sin(double(i) / 5));
        RefPtr<ByteBuffer> samples = toBuffer(input);
        RefPtr<ByteBuffer> compressed = encoder->compressBuffer(samples);
        EXPECT_EQ(compressed.isNull() ? 0u : compressed->getBufferSize(), c.compressedBytes) << c.samples;
        ASSERT_EQ(samples->getBufferSize(), c.leftSamples * sizeof(S16)) << c.samples;
        if (c.leftSamples > 0)
        {
            // What stays must be the end of the input moved to the front of the buffer; for 400
            // samples it is those from 320 on.
            EXPECT_EQ(std::memcmp(samples->getBuffer(), input.data() + (c.samples - c.leftSamples),
                                  c.leftSamples * sizeof(S16)),
                      0)
                << c.samples;
        }
    }
    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    EXPECT_TRUE(encoder->compressBuffer(nullptr).isNull());
    // An odd byte is not a sample.
    RefPtr<ByteBuffer> odd = new ByteBuffer(2 * FrameSamples + 1);
    std::memset(odd->getBuffer(), 0, odd->getBufferSize());
    EXPECT_EQ(encoder->compressBuffer(odd)->getBufferSize(), U32(SpeexFrameSlotBytes));
    EXPECT_EQ(odd->getBufferSize(), 0u);
}

TEST(SpeexVoiceCodec, EveryStartedSlotDecodesToOneFrame)
{
    // Slots are counted rounding up: 40 bytes are one full slot and 7 bytes of a second, so two
    // frames or 320 samples, and a single byte still gives 160.
    const struct
    {
        U32 bytes;
        U32 samples;
    } cases[] = {{66, 320}, {40, 320}, {0, 0}, {33, 160}, {1, 160}, {1023, 4960}};
    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    RefPtr<ByteBuffer> speech = encoder->compressBuffer(toBuffer(loadSpeech()));
    for (const auto &c : cases)
    {
        RefPtr<VoiceDecoder> decoder = new SpeexVoiceDecoder;
        // Takes the first bytes of the compressed second, which has 1650, so the longest case of
        // 1023 stays within it.
        RefPtr<ByteBuffer> compressed = new ByteBuffer(speech->getBuffer(), c.bytes);
        RefPtr<ByteBuffer> decoded = decoder->decompressBuffer(compressed);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(decoded->getBufferSize(), c.samples * sizeof(S16)) << c.bytes;
    }
}

// Buffers from other players can hold anything up to the call's limit.
TEST(SpeexVoiceCodec, NoiseOfAnyLengthDecodesWithoutHarm)
{
    constexpr U32 MaxVoiceBytes = 1023;
    constexpr S32 Buffers = 300;
    // The fixed seed makes each run decode the same buffers, so a failure can be repeated.
    std::mt19937 random(46);
    // One decoder takes all the buffers in turn, so whatever noise does to its state carries over
    // into the next call.
    RefPtr<VoiceDecoder> decoder = new SpeexVoiceDecoder;
    for (S32 i = 0; i < Buffers; i++)
    {
        // The added 1 lets both ends of the range occur, an empty buffer and a full one.
        const U32 size = U32(random() % (MaxVoiceBytes + 1));
        RefPtr<ByteBuffer> noise = new ByteBuffer(size);
        for (U32 b = 0; b < size; b++)
            noise->getBuffer()[b] = U8(random());
        RefPtr<ByteBuffer> decoded = decoder->decompressBuffer(noise);
        // Rounds up to whole slots: 34 bytes give 66 / 33 = 2 frames, or 640 bytes, and 0 bytes
        // give 32 / 33 = 0.
        ASSERT_EQ(decoded->getBufferSize(), (size + 32) / 33 * FrameSamples * sizeof(S16)) << size;
    }
}

} // namespace
