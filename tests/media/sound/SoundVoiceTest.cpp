// Voice on the wave back end: packets played back to back on one voice
// effect, the 32 voice buffers, a stopped voice starting again, and capture
// through a stand-in microphone into the voice encoder.
#include "SoundTestFixture.h"
#include "media/sound/SampleSource.h"
#include "media/sound/SpeexVoiceCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace Vyn;

namespace
{

constexpr U32 PacketSamples = 160; // 20 ms
constexpr double PacketSeconds = double(PacketSamples) / VoiceSampleRate;

// Plays back prepared samples as if spoken into it, a chunk per poll.
class StandInMicrophone : public SampleSource
{
  public:
    StandInMicrophone(std::vector<S16> samples, U32 chunk) : mSamples(std::move(samples)), mChunk(chunk) {}

    bool open(U32 sampleRate, U32 bufferSamples) override
    {
        openedAt = sampleRate;
        openedBuffer = bufferSamples;
        return mOpen = true;
    }
    U32 getAvailableSamples() override
    {
        return mOpen ? U32(std::min<size_t>(mChunk, mSamples.size() - mRead)) : 0;
    }
    void readSamples(void *samples, U32 count) override
    {
        std::memcpy(samples, mSamples.data() + mRead, count * sizeof(S16));
        mRead += count;
    }
    void close() override { mOpen = false; }

    U32 openedAt = 0;
    U32 openedBuffer = 0;

  private:
    std::vector<S16> mSamples;
    U32 mChunk;
    size_t mRead = 0;
    bool mOpen = false;
};

// The length of the sounding stretch that starts at the first loud window.
double soundingSeconds(const WaveData &wave, double from)
{
    const double start = wave.firstLoud(from, 0.01, Audible);
    if (start < 0) return 0;
    double end = start;
    while (end + 0.01 <= wave.seconds() && wave.rms(end, 0.01) > Audible)
        end += 0.01;
    return end - start;
}

class SoundVoiceTest : public SoundSystemTest
{
};

// The first packet waits for a source; each later one is queued behind the
// playing one while voice buffers remain, so 40 packets play as 32.
TEST_F(SoundVoiceTest, PacketsPlayBackToBackUntilTheVoiceBuffersRunOut)
{
    start();
    const RefPtr<SoundEffect> voice = SoundSystem::playVoiceBuffer(makeTone(PacketSamples, 500), 1.0f);
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    ASSERT_TRUE(voice->hasSource());
    for (S32 i = 1; i < 40; i++)
        SoundSystem::appendVoiceBuffer(voice, makeTone(PacketSamples, 500));
    runFrames(1100);

    const WaveData wave = finishOutput();
    const double seconds = soundingSeconds(wave, 0);
    EXPECT_NEAR(seconds, NumVoiceBuffers * PacketSeconds, 4 * PacketSeconds);
}

TEST_F(SoundVoiceTest, AStoppedVoiceStartsAgainWithTheNextPacket)
{
    start();
    const RefPtr<SoundEffect> voice = new SoundEffect(SFXVoice, getSFXProfiles(true), 1.0f, Point(), Point());
    SoundSystem::appendVoiceBuffer(voice, makeTone(PacketSamples, 700));
    SoundSystem::appendVoiceBuffer(voice, new ByteBuffer(0));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    ASSERT_TRUE(voice->hasSource());

    ASSERT_TRUE(runFramesUntil(1000, [&] { return !voice->hasSource(); })) << "the packet ends";
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 0);
    SoundSystem::appendVoiceBuffer(voice, makeTone(PacketSamples, 700));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    EXPECT_TRUE(voice->hasSource());
    EXPECT_EQ(SoundSystem::countPlayingSources(), 1);
}

TEST_F(SoundVoiceTest, WithoutACaptureDeviceRecordingDoesNotStart)
{
    start();
    EXPECT_FALSE(SoundSystem::startRecording());
    EXPECT_FALSE(SoundSystem::isRecording());
    RefPtr<ByteBuffer> buffer = new ByteBuffer(0);
    SoundSystem::captureSamples(buffer);
    EXPECT_EQ(buffer->getBufferSize(), 0u);
}

// What the voice recorder does each frame: append what was captured and
// send the whole frames, keeping the rest for the next round.
TEST_F(SoundVoiceTest, CapturedSamplesBecomeWholeFramesWithNothingLost)
{
    constexpr U32 Chunk = 130;
    constexpr U32 Rounds = 10;
    std::vector<S16> spoken(Chunk * Rounds);
    for (size_t i = 0; i < spoken.size(); i++)
        spoken[i] = S16(i * 37);
    StandInMicrophone microphone(spoken, Chunk);
    start();
    SoundSystem::setSampleSource(&microphone);
    ASSERT_TRUE(SoundSystem::startRecording());
    EXPECT_EQ(microphone.openedAt, VoiceSampleRate);
    EXPECT_EQ(microphone.openedBuffer, CaptureBufferSamples);

    RefPtr<VoiceEncoder> encoder = new SpeexVoiceEncoder;
    RefPtr<ByteBuffer> samples = new ByteBuffer(0);
    U32 compressedBytes = 0;
    for (U32 round = 0; round < Rounds; round++)
    {
        SoundSystem::captureSamples(samples);
        if (RefPtr<ByteBuffer> frames = encoder->compressBuffer(samples)) compressedBytes += frames->getBufferSize();
    }
    SoundSystem::stopRecording();
    EXPECT_FALSE(SoundSystem::isRecording());

    const U32 frames = Chunk * Rounds / PacketSamples;
    EXPECT_EQ(compressedBytes, frames * U32(SpeexFrameSlotBytes));
    const U32 left = Chunk * Rounds - frames * PacketSamples;
    ASSERT_EQ(samples->getBufferSize(), left * sizeof(S16));
    EXPECT_EQ(std::memcmp(samples->getBuffer(), spoken.data() + frames * PacketSamples, left * sizeof(S16)), 0);
}

} // namespace
