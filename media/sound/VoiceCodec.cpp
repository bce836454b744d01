/*
 * Cuts voice buffers into codec frames and joins the results, leaving the work on each frame to
 * the derived codec. Compression consumes whole frames from the caller's buffer and leaves the
 * remainder there, so the caller can append new samples and call again. Decompression leaves its
 * input unchanged.
 */
#include "media/sound/VoiceCodec.h"

#include <cstring>
#include <vector>

namespace Vyn
{

// Samples are copied through frame-sized arrays: a buffer's bytes need not
// be aligned for 16-bit access.

VoiceEncoder::~VoiceEncoder() = default;

RefPtr<ByteBuffer> VoiceEncoder::compressBuffer(const RefPtr<ByteBuffer> &samples)
{
    if (samples.isNull()) return nullptr;
    const U32 samplesPerFrame = U32(getSamplesPerFrame());
    const U32 frameBytes = U32(getMaxCompressedFrameSize());
    const U32 sampleCount = samples->getBufferSize() / sizeof(S16);
    const U32 frames = sampleCount / samplesPerFrame;
    // Less than one frame: the samples stay in the buffer for a later call.
    if (frames == 0) return nullptr;

    RefPtr<ByteBuffer> compressed = new ByteBuffer(frames * frameBytes);
    std::vector<S16> frame(samplesPerFrame);
    U32 written = 0;
    for (U32 i = 0; i < frames; i++)
    {
        std::memcpy(frame.data(), samples->getBuffer() + i * samplesPerFrame * sizeof(S16),
                    samplesPerFrame * sizeof(S16));
        written += U32(compressFrame(frame.data(), compressed->getBuffer() + written));
    }
    // The buffer was allocated for frames of the maximum size; this trims it to what was written.
    compressed->resize(written);

    const U32 usedBytes = frames * samplesPerFrame * sizeof(S16);
    const U32 leftoverBytes = (sampleCount - frames * samplesPerFrame) * sizeof(S16);
    // With 160 samples a frame, 400 samples make 2 frames, and the remaining 80 samples (160
    // bytes) move to the front.
    std::memmove(samples->getBuffer(), samples->getBuffer() + usedBytes, leftoverBytes);
    samples->resize(leftoverBytes);
    return compressed;
}

VoiceDecoder::~VoiceDecoder() = default;

RefPtr<ByteBuffer> VoiceDecoder::decompressBuffer(const RefPtr<ByteBuffer> &compressed)
{
    if (compressed.isNull()) return nullptr;
    const U32 samplesPerFrame = U32(getSamplesPerFrame());
    const U32 frameBytes = U32(getMaxCompressedFrameSize());
    const U32 size = compressed->getBufferSize();
    // Rounds up so that a cut last frame still gets decoded: 70 bytes in 33-byte frames give 102 /
    // 33 = 3.
    const U32 frames = (size + frameBytes - 1) / frameBytes;

    RefPtr<ByteBuffer> decoded = new ByteBuffer(frames * samplesPerFrame * sizeof(S16));
    std::vector<S16> frame(samplesPerFrame);
    U32 consumed = 0;
    for (U32 i = 0; i < frames && consumed < size; i++)
    {
        consumed += U32(decompressFrame(frame.data(), compressed->getBuffer() + consumed, S32(size - consumed)));
        std::memcpy(decoded->getBuffer() + i * samplesPerFrame * sizeof(S16), frame.data(),
                    samplesPerFrame * sizeof(S16));
    }
    return decoded;
}

} // namespace Vyn
