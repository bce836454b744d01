// Voice codecs: an encoder cuts captured samples into whole compressed
// frames, a decoder turns received frames back into samples. Samples are
// 16-bit signed mono at 8000 Hz in machine order; a compressed buffer is
// whole frames of getMaxCompressedFrameSize() bytes each, back to back, with
// no header. A codec keeps state between frames, so one encoder serves one
// outgoing stream and one decoder one incoming stream. Main thread only.
#pragma once

#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::RefPtr;
using TNL::S16;
using TNL::S32;
using TNL::U32;
using TNL::U8;

class VoiceEncoder : public TNL::Object
{
  public:
    ~VoiceEncoder() override;

    virtual S32 getSamplesPerFrame() = 0;
    virtual S32 getMaxCompressedFrameSize() = 0;
    // Compresses getSamplesPerFrame() samples into dest; returns the bytes
    // written, one whole frame slot.
    virtual S32 compressFrame(const S16 *samples, U8 *dest) = 0;

    // Compresses every whole frame the buffer holds and leaves the samples
    // that do not fill a frame at the start of the buffer, so that capture
    // appends behind them. Null, with the buffer unchanged, when it holds
    // less than one frame.
    RefPtr<ByteBuffer> compressBuffer(const RefPtr<ByteBuffer> &samples);
};

class VoiceDecoder : public TNL::Object
{
  public:
    ~VoiceDecoder() override;

    virtual S32 getSamplesPerFrame() = 0;
    virtual S32 getMaxCompressedFrameSize() = 0;
    // Decodes the frame at the start of the available bytes into
    // getSamplesPerFrame() samples; returns the bytes consumed, one frame
    // slot even when fewer were available.
    virtual S32 decompressFrame(S16 *dest, const U8 *frame, S32 available) = 0;

    // One frame of samples per started frame slot: a short last frame is
    // decoded from the bytes that remain. An empty buffer gives an empty one.
    RefPtr<ByteBuffer> decompressBuffer(const RefPtr<ByteBuffer> &compressed);
};

} // namespace Vyn
