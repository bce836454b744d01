/*
 * Supplies the single-frame steps that the buffer loops of VoiceEncoder and VoiceDecoder call,
 * using Speex's narrow-band mode. Each object keeps one codec state and one bit buffer from
 * construction to destruction. The state carries over between frames, so each voice stream needs
 * its own object and its frames in order.
 */
#include "media/sound/SpeexVoiceCodec.h"

#include <speex/speex.h>

#include <cstring>
#include <vector>

namespace Vyn
{

SpeexVoiceEncoder::SpeexVoiceEncoder()
{
    speex_bits_init(&mBits);
    mState = speex_encoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
    int quality = SpeexVoiceQuality;
    speex_encoder_ctl(mState, SPEEX_SET_QUALITY, &quality);
}

SpeexVoiceEncoder::~SpeexVoiceEncoder()
{
    speex_encoder_destroy(mState);
    speex_bits_destroy(&mBits);
}

S32 SpeexVoiceEncoder::getSamplesPerFrame()
{
    int frameSize = 0;
    speex_encoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &frameSize);
    return frameSize;
}

S32 SpeexVoiceEncoder::compressFrame(const S16 *samples, U8 *dest)
{
    // The library's input is not const.
    std::vector<spx_int16_t> frame(samples, samples + getSamplesPerFrame());
    speex_bits_reset(&mBits);
    speex_encode_int(mState, frame.data(), &mBits);
    const int written = speex_bits_write(&mBits, reinterpret_cast<char *>(dest), SpeexFrameSlotBytes);
    // A 28-byte frame leaves 5 bytes to zero. The destination must have room for the whole slot,
    // whatever the frame's size.
    std::memset(dest + written, 0, size_t(SpeexFrameSlotBytes - written));
    return SpeexFrameSlotBytes;
}

SpeexVoiceDecoder::SpeexVoiceDecoder()
{
    speex_bits_init(&mBits);
    mState = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_NB));
}

SpeexVoiceDecoder::~SpeexVoiceDecoder()
{
    speex_decoder_destroy(mState);
    speex_bits_destroy(&mBits);
}

S32 SpeexVoiceDecoder::getSamplesPerFrame()
{
    int frameSize = 0;
    speex_decoder_ctl(mState, SPEEX_GET_FRAME_SIZE, &frameSize);
    return frameSize;
}

S32 SpeexVoiceDecoder::decompressFrame(S16 *dest, const U8 *frame, S32 available)
{
    speex_bits_read_from(&mBits, reinterpret_cast<const char *>(frame), available);
    if (speex_decode_int(mState, &mBits, dest) != 0)
        std::memset(dest, 0, size_t(getSamplesPerFrame()) * sizeof(S16));
    // The full slot counts as consumed even when fewer bytes were available, which ends the loop
    // in decompressBuffer.
    return SpeexFrameSlotBytes;
}

} // namespace Vyn
