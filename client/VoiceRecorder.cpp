/*
 * Records speech in timed rounds and sends each one encoded. start() opens the device, idle()
 * calls process() when the timer fires, and process() captures, adjusts the loudness, encodes and
 * sends. Stopping is delayed: requestStop() sets a countdown that process() works off before
 * stop() handles the last samples and closes the device. mRecording guards this cycle, and
 * mSampleBuffer is used only while it is set.
 */
#include "client/VoiceRecorder.h"

#include "client/ClientGame.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "game/gametypes/GameType.h"
#include "media/RenderUtils.h"
#include "media/sound/SoundSystem.h"
#include "media/sound/SpeexVoiceCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Vyn
{

namespace
{
constexpr S32 MeterLeft = 10, MeterRight = 110, MeterTop = 130, MeterBottom = 145;
constexpr S32 MeterFirstBarX = 12, MeterBarStep = 2;
constexpr S32 MeterMidBar = VoiceMeterBars / 2;
} // namespace

// gainLevel carries over between rounds. It decays by a factor but is raised at once when the new
// peak plus the headroom is higher, so loud input lowers the gain immediately. The result is the
// peak after scaling.
S32 applyVoiceGain(S16 *samples, size_t count, S32 &gainLevel)
{
    S32 peak = 0;
    for (size_t i = 0; i < count; i++)
        peak = std::max(peak, std::abs(S32(samples[i])));
    gainLevel = S32(F32(gainLevel) * VoiceGainDecay);
    if (gainLevel < peak + VoiceGainHeadroom) gainLevel = peak + VoiceGainHeadroom;
    // The level is at least the peak plus the headroom here, so this holds only for silence, where
    // the peak is 0.
    if (gainLevel <= VoiceGainHeadroom) return peak;

    const F32 factor = F32(MaxVoiceSample) / F32(gainLevel);
    for (size_t i = 0; i < count; i++)
        samples[i] = S16(std::clamp(S32(F32(samples[i]) * factor), -MaxVoiceSample, MaxVoiceSample));
    return S32(F32(peak) * factor);
}

Color voiceMeterBarColor(S32 bar)
{
    if (bar < MeterMidBar) return Color(F32(bar) / MeterMidBar, 1, 0);
    return Color(1, 1 - F32(bar - MeterMidBar) / MeterMidBar, 0);
}

VoiceRecorder::VoiceRecorder(ClientGame *game) : mGame(game), mEncoder(new SpeexVoiceEncoder) {}

// Nothing is sent while the screen goes away: the device is only closed.
VoiceRecorder::~VoiceRecorder()
{
    if (mRecording) SoundSystem::stopRecording();
}

bool VoiceRecorder::isVoiceAllowed() const
{
    GameConnection *connection = mGame ? mGame->getConnectionToServerGame() : nullptr;
    return connection && connection->isVoiceToPeerEnabled();
}

void VoiceRecorder::start()
{
    if (!isVoiceAllowed())
    {
        if (mGame) mGame->showErrorLine(VoiceNotAllowedText);
        return;
    }
    if (mRecording) return;
    if (!SoundSystem::startRecording()) return;

    mSampleBuffer = new ByteBuffer(0);
    mRecording = true;
    mPeak = 0;
    mStopCountdown = 0;
    mProcessTimer.reset(VoiceFirstRoundMs);
    // What the device held before the key went down is not this message.
    SoundSystem::captureSamples(mSampleBuffer);
    mSampleBuffer->resize(0);
}

void VoiceRecorder::requestStop()
{
    // A repeated request must not restart a countdown already under way.
    if (mStopCountdown == 0) mStopCountdown = VoiceStopRounds;
}

void VoiceRecorder::idle(U32 timeDelta)
{
    if (!mRecording || !mProcessTimer.update(timeDelta)) return;
    mProcessTimer.reset(VoiceRoundMs);
    process();
}

void VoiceRecorder::process()
{
    if (!mRecording) return;
    if (!isVoiceAllowed()) requestStop();
    // From a countdown of 2, one more round is captured and the next calls stop(). The countdown
    // is 0 by then, so while voice is allowed the process() call inside stop() passes this branch.
    if (mStopCountdown != 0 && --mStopCountdown == 0)
    {
        stop();
        return;
    }

    // The gain is applied from this offset on, so that samples already in the buffer are not
    // scaled twice.
    const U32 oldBytes = mSampleBuffer->getBufferSize();
    SoundSystem::captureSamples(mSampleBuffer);
    const U32 newBytes = mSampleBuffer->getBufferSize() - oldBytes;
    if (newBytes < sizeof(S16)) return;

    // The buffer's memory is malloc'd, so the samples are aligned.
    S16 *samples = reinterpret_cast<S16 *>(mSampleBuffer->getBuffer() + oldBytes);
    mPeak = applyVoiceGain(samples, newBytes / sizeof(S16), mGainLevel);
    send(mEncoder->compressBuffer(mSampleBuffer));
}

void VoiceRecorder::send(const RefPtr<ByteBuffer> &encoded)
{
    if (encoded.isNull() || encoded->getBufferSize() == 0 || encoded->getBufferSize() >= MaxVoicePacketBytes) return;
    auto *gameType = dynamic_cast<GameType *>(mGame ? mGame->getGameType() : nullptr);
    if (!gameType) return;
    const bool echo = mGame->getSettings()->getIniSettings().settings.getVal<YesNo>("VoiceEcho") == YesNo::Yes;
    gameType->c2sVoiceChat(echo, encoded);
}

void VoiceRecorder::stop()
{
    if (!mRecording) return;
    // Has to run while mRecording is still true, or process() would return at once and the last
    // samples would be lost.
    process();
    mRecording = false;
    SoundSystem::stopRecording();
    mSampleBuffer = nullptr;
    mStopCountdown = 0;
}

void VoiceRecorder::render() const
{
    if (!mRecording) return;
    const F32 level = F32(mPeak) / MaxVoiceSample;
    glColor(Colors::white);
    drawVertLine(MeterLeft, MeterTop, MeterBottom);
    drawVertLine(MeterRight, MeterTop, MeterBottom);
    const F32 bars = level * VoiceMeterBars;
    // The bound is strict: a level worth 10.5 bars draws 1 to 10, the tenth at x = 12 + 2 * 9 =
    // 30, and silence draws none.
    for (S32 d = 1; F32(d) < bars; d++)
    {
        glColor(voiceMeterBarColor(d));
        const S32 x = MeterFirstBarX + MeterBarStep * (d - 1);
        drawVertLine(x, MeterTop, MeterBottom);
    }
}

} // namespace Vyn
