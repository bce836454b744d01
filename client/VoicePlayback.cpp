/*
 * Turns voice packets into sound, keeping a decoder and an effect for each sender under the name's
 * index. Empty packets and those that decode to nothing are dropped.
 */
#include "client/VoicePlayback.h"

#include "media/sound/SoundSystem.h"
#include "media/sound/SpeexVoiceCodec.h"

namespace Vyn
{

void VoicePlayback::play(const TNL::StringTableEntry &sender, const RefPtr<ByteBuffer> &voice)
{
    if (voice.isNull() || voice->getBufferSize() == 0) return;
    Stream &stream = mStreams[sender.getIndex()];
    if (stream.decoder.isNull()) stream.decoder = new SpeexVoiceDecoder;
    RefPtr<ByteBuffer> samples = stream.decoder->decompressBuffer(voice);
    if (samples.isNull() || samples->getBufferSize() == 0) return;
    // The first decoded packet starts the effect; later ones are appended to it, so they play in
    // order.
    if (stream.effect.isNull())
        stream.effect = SoundSystem::playVoiceBuffer(samples, 1.0f);
    else
        SoundSystem::appendVoiceBuffer(stream.effect, samples);
}

bool VoicePlayback::isTalking(const TNL::StringTableEntry &sender) const
{
    const auto found = mStreams.find(sender.getIndex());
    return found != mStreams.end() && found->second.effect && found->second.effect->hasSource();
}

void VoicePlayback::forget(const TNL::StringTableEntry &sender)
{
    mStreams.erase(sender.getIndex());
}

} // namespace Vyn
