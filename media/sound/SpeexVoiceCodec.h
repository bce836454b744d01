// The voice codec on the wire: Speex narrow band, 160 samples (20 ms) a
// frame, each frame in a 33-byte slot. Main thread only.
#pragma once

#include "media/sound/VoiceCodec.h"

#include <speex/speex_bits.h>

namespace Vyn
{

constexpr S32 SpeexFrameSlotBytes = 33;
// The highest quality whose frames (28 bytes) fit the slot: the library's
// default quality makes 38-byte frames, which the slot would cut.
constexpr S32 SpeexVoiceQuality = 6;

class SpeexVoiceEncoder : public VoiceEncoder
{
  public:
    SpeexVoiceEncoder();
    ~SpeexVoiceEncoder() override;
    SpeexVoiceEncoder(const SpeexVoiceEncoder &) = delete;
    SpeexVoiceEncoder &operator=(const SpeexVoiceEncoder &) = delete;

    S32 getSamplesPerFrame() override;
    S32 getMaxCompressedFrameSize() override { return SpeexFrameSlotBytes; }
    // Writes the frame's bits and zeroes the rest of its slot.
    S32 compressFrame(const S16 *samples, U8 *dest) override;

  private:
    SpeexBits mBits;
    void *mState;
};

class SpeexVoiceDecoder : public VoiceDecoder
{
  public:
    SpeexVoiceDecoder();
    ~SpeexVoiceDecoder() override;
    SpeexVoiceDecoder(const SpeexVoiceDecoder &) = delete;
    SpeexVoiceDecoder &operator=(const SpeexVoiceDecoder &) = delete;

    S32 getSamplesPerFrame() override;
    S32 getMaxCompressedFrameSize() override { return SpeexFrameSlotBytes; }
    // A frame that does not decode (a corrupt stream) gives silence.
    S32 decompressFrame(S16 *dest, const U8 *frame, S32 available) override;

  private:
    SpeexBits mBits;
    void *mState;
};

} // namespace Vyn
