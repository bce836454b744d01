// Incoming voice: one Speex decoder and one voice effect per talking
// player, so that each player's packets play back to back on their own
// stream. Packets are decoded and queued at the voice volume the sound
// system applies. Main thread only.
#pragma once

#include "media/sound/SoundEffect.h"
#include "media/sound/VoiceCodec.h"
#include "tnl/tnlStringTable.h"

#include <map>

namespace Vyn
{

class VoicePlayback
{
  public:
    // Decodes the packet and plays it behind what the sender's stream holds.
    void play(const TNL::StringTableEntry &sender, const RefPtr<ByteBuffer> &voice);
    // The sender's voice is playing now.
    bool isTalking(const TNL::StringTableEntry &sender) const;
    // A player who left takes their stream along.
    void forget(const TNL::StringTableEntry &sender);
    void clear() { mStreams.clear(); }

  private:
    struct Stream
    {
        RefPtr<VoiceDecoder> decoder;
        RefPtr<SoundEffect> effect;
    };
    std::map<TNL::U32, Stream> mStreams; // by string-table index of the name
};

} // namespace Vyn
