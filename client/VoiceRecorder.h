// The play screen's voice recorder: while the voice key is held it captures
// the microphone through the sound system, levels the samples with an
// automatic gain, encodes them with the Speex voice encoder and sends them to
// the server through the game type. The first round runs 250 ms after the
// start, then one every 100 ms; a stop request lets one more round run and
// stops on the round after, so a short tap still sends what it captured.
// Main thread only; the capture device is polled in each round.
#pragma once

#include "core/Color.h"
#include "core/Timer.h"
#include "media/sound/VoiceCodec.h"
#include "tnl/tnlByteBuffer.h"

namespace Vyn
{

class ClientGame;

constexpr U32 VoiceFirstRoundMs = 250;
constexpr U32 VoiceRoundMs = 100;
constexpr TNL::U8 VoiceStopRounds = 2;
// Encoded rounds of this size or more are dropped, never sent.
constexpr U32 MaxVoicePacketBytes = 1024;
constexpr S32 MaxVoiceSample = 32767;
// The gain never levels below the peak plus this, so silence stays silence.
constexpr S32 VoiceGainHeadroom = 2048;
constexpr F32 VoiceGainDecay = 0.95f; // per round
constexpr S32 VoiceMeterBars = 50;
inline constexpr const char *VoiceNotAllowedText = "!!! Voice chat not allowed on this server";

// One round of automatic gain over count new samples: the gain level decays
// by 5% and never falls below the peak + 2048; from 2049 on the samples are
// scaled to full range by 32767 / gain level. Returns the peak after gain.
S32 applyVoiceGain(S16 *samples, size_t count, S32 &gainLevel);

// Bar d (1-based) of the level meter: green to yellow below 25, then to red.
Color voiceMeterBarColor(S32 bar);

class VoiceRecorder
{
  public:
    explicit VoiceRecorder(ClientGame *game);
    ~VoiceRecorder();
    VoiceRecorder(const VoiceRecorder &) = delete;
    VoiceRecorder &operator=(const VoiceRecorder &) = delete;

    // Refused with an error line without a connection that allows voice;
    // silently nothing when no capture device opens.
    void start();
    void requestStop();
    void idle(U32 timeDelta);
    void process();
    void stop();
    // The level meter, while recording.
    void render() const;

    bool isRecording() const { return mRecording; }
    S32 getPeak() const { return mPeak; }
    S32 getGainLevel() const { return mGainLevel; }

  private:
    bool isVoiceAllowed() const;
    void send(const RefPtr<ByteBuffer> &encoded);

    ClientGame *mGame;
    TNL::U8 mStopCountdown = 0;
    Timer mProcessTimer = Timer(VoiceFirstRoundMs);
    RefPtr<VoiceEncoder> mEncoder;
    bool mRecording = false;
    S32 mPeak = 0;
    S32 mGainLevel = 0;
    RefPtr<ByteBuffer> mSampleBuffer;
};

} // namespace Vyn
