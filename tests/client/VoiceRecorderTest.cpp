// The voice recorder on a game hosted in this process, with a headless test
// client as the team mate who hears it, a loopback device as the speakers
// and a stand-in microphone behind the sound system's capture calls.
//
// Bounds: each join and each awaited arrival at most 20 s; the sine takes 1 s.
#include "SoundTestFixture.h"
#include "tests/server/ServerLoopback.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/ui/UIManager.h"
#include "media/sound/SampleSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Vyn;

namespace
{

// A microphone hearing a 440 Hz sine up to the length of the recording, as
// the recorder's rounds find it when they come on time: nothing at the start,
// then a first round's samples, then a round's more at each poll. On the
// real clock a stalled test would make one round too long for a packet.
class SineMicrophone : public SampleSource
{
  public:
    explicit SineMicrophone(U32 totalSamples) : mTotal(totalSamples) {}

    bool open(U32, U32) override
    {
        opens++;
        mRounds = 0;
        return mOpen = true;
    }
    U32 getAvailableSamples() override
    {
        if (!mOpen) return 0;
        polls++;
        const U32 heardMs = mRounds == 0 ? 0 : VoiceFirstRoundMs + (mRounds - 1) * VoiceRoundMs;
        mRounds++;
        return std::min(mTotal, heardMs * (VoiceSampleRate / 1000)) - read;
    }
    void readSamples(void *samples, U32 count) override
    {
        S16 *out = static_cast<S16 *>(samples);
        for (U32 i = 0; i < count; i++, read++)
            out[i] = S16(8000 * std::sin(2 * M_PI * 440 * read / VoiceSampleRate));
    }
    void close() override { mOpen = false; }

    bool isOpen() const { return mOpen; }
    U32 read = 0;
    U32 opens = 0;
    U32 polls = 0;

  private:
    U32 mTotal;
    U32 mRounds = 0; // polls since the device opened
    bool mOpen = false;
};

// A microphone that gives a fixed number of samples at every poll; one that
// gives none never opens.
class ChunkMicrophone : public SampleSource
{
  public:
    explicit ChunkMicrophone(U32 chunk, bool opens = true) : mChunk(chunk), mOpens(opens) {}
    bool open(U32, U32) override { return mOpen = mOpens; }
    U32 getAvailableSamples() override
    {
        if (mOpen) polls++;
        return mOpen ? mChunk : 0;
    }
    void readSamples(void *samples, U32 count) override
    {
        S16 *out = static_cast<S16 *>(samples);
        for (U32 i = 0; i < count; i++)
            out[i] = S16(i % 40 < 20 ? 5000 : -5000);
    }
    void close() override { mOpen = false; }

    bool isOpen() const { return mOpen; }
    U32 polls = 0;

  private:
    U32 mChunk;
    bool mOpens;
    bool mOpen = false;
};

class VoiceRecorderTest : public ServerLoopback
{
  protected:
    void SetUp() override
    {
        ServerLoopback::SetUp();
        SoundSystem::init(true, VANTREL_SFX_DIR, path(""), 1.0f);
    }

    void TearDown() override
    {
        game.reset();
        SoundSystem::setSampleSource(nullptr);
        SoundSystem::shutdown();
        ServerLoopback::TearDown();
    }

    // The host in the play screen and a team mate, both synced.
    void hostWithTeamMate(SampleSource &microphone)
    {
        SoundSystem::setSampleSource(&microphone);
        host();
        settings->setLoginCredentials("Host", "", false);
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        game->joinLocalGame(server->getNetInterface());
        mate = &join("Mate");
        ASSERT_TRUE(pumpAll([&] { return game->getClientCount() == 2 && game->isConnectedToServer(); }));
    }

    bool pumpAll(const std::function<bool()> &done, U32 limitMs = ConnectLimitMs)
    {
        return pumpGames({server.get(), mate ? static_cast<Game *>(mate) : server.get(), game.get()}, limitMs,
                         done);
    }

    GameUserInterface &play() { return *game->getGameUserInterface(); }
    VoiceRecorder &recorder() { return play().getVoiceRecorder(); }
    InputCode voiceKey() { return UserInterface::getInputCode(settings.get(), BINDING_VOICECHAT); }

    size_t mateVoiceBytes() const
    {
        size_t bytes = 0;
        for (const auto &frame : mate->voiceFrames)
            bytes += frame.bytes.size();
        return bytes;
    }

    std::string lastMessage()
    {
        const auto lines = play().getMessageArea().getLines();
        return lines.empty() ? "" : lines.back().text;
    }

    std::unique_ptr<ClientGame> game;
    TestClient *mate = nullptr;
    LoopbackOutput output;
};

TEST_F(VoiceRecorderTest, ASecondOfSineReachesTheTeamMateInSmallPacketsAndEchoesBack)
{
    settings->getIniSettings().settings.setVal<YesNo>("VoiceEcho", YesNo::Yes);
    SineMicrophone microphone(VoiceSampleRate);
    hostWithTeamMate(microphone);
    if (HasFatalFailure()) return;
    pumpAll([] { return false; }, 1000); // the join alerts fade first
    const double pressedAt = output.seconds();

    play().onKeyDown(voiceKey());
    ASSERT_TRUE(recorder().isRecording());
    ASSERT_TRUE(pumpAll([&] { return microphone.read >= VoiceSampleRate; }));
    play().onKeyUp(voiceKey());
    ASSERT_TRUE(pumpAll([&] { return !recorder().isRecording(); }));
    EXPECT_FALSE(microphone.isOpen());

    // 8000 samples are 50 frames of 33 bytes; the last round's part frame stays.
    ASSERT_TRUE(pumpAll([&] { return mateVoiceBytes() >= 49 * 33; }));
    for (const auto &frame : mate->voiceFrames)
    {
        EXPECT_EQ(frame.sender, "Host");
        EXPECT_LT(frame.bytes.size(), MaxVoicePacketBytes);
        EXPECT_EQ(frame.bytes.size() % 33, 0u);
    }
    EXPECT_GT(mate->voiceFrames.size(), 5u); // one packet a round

    // The echo plays on the host's own speakers.
    pumpAll([] { return false; }, 400);
    SoundSystem::shutdown();
    const WaveData &wave = output.mix();
    EXPECT_LT(wave.maxRms(pressedAt - 0.3, 0.05, pressedAt), Silence);
    EXPECT_GT(wave.maxRms(pressedAt, 0.05), Audible);
}

TEST_F(VoiceRecorderTest, AServerWithoutVoiceGetsTheRefusalAndNothingIsCaptured)
{
    settings->getIniSettings().enableServerVoiceChat = false;
    ChunkMicrophone microphone(800);
    hostWithTeamMate(microphone);
    if (HasFatalFailure()) return;

    play().onKeyDown(voiceKey());
    EXPECT_FALSE(recorder().isRecording());
    EXPECT_EQ(lastMessage(), VoiceNotAllowedText);
    EXPECT_EQ(microphone.polls, 0u);
    EXPECT_FALSE(SoundSystem::isRecording());
}

TEST_F(VoiceRecorderTest, AShortTapProcessesTwiceSendsItsWholeFramesAndStops)
{
    ChunkMicrophone microphone(800); // 100 ms a poll: five frames
    hostWithTeamMate(microphone);
    if (HasFatalFailure()) return;

    play().onKeyDown(voiceKey());
    play().onKeyUp(voiceKey());
    ASSERT_TRUE(recorder().isRecording());
    EXPECT_EQ(microphone.polls, 1u); // what the device held at the start, dropped
    recorder().idle(VoiceFirstRoundMs - 1);
    EXPECT_EQ(microphone.polls, 1u);
    recorder().idle(1);
    EXPECT_EQ(microphone.polls, 2u);
    EXPECT_TRUE(recorder().isRecording());
    recorder().idle(VoiceRoundMs);
    EXPECT_EQ(microphone.polls, 3u);
    EXPECT_FALSE(recorder().isRecording());
    EXPECT_FALSE(microphone.isOpen());

    EXPECT_TRUE(pumpAll([&] { return mateVoiceBytes() >= 10 * 33u; }));
    EXPECT_EQ(mate->voiceFrames.size(), 2u);
}

TEST_F(VoiceRecorderTest, OversizedRoundsAreDroppedAndADeadMicrophoneIsSilent)
{
    ChunkMicrophone flood(6000); // 37 frames: 1221 bytes a round
    hostWithTeamMate(flood);
    if (HasFatalFailure()) return;
    play().onKeyDown(voiceKey());
    recorder().idle(VoiceFirstRoundMs);
    recorder().idle(VoiceRoundMs);
    play().onKeyUp(voiceKey());
    recorder().idle(VoiceRoundMs);
    recorder().idle(VoiceRoundMs);
    EXPECT_FALSE(recorder().isRecording());
    pumpAll([] { return false; }, QuietMs);
    EXPECT_TRUE(mate->voiceFrames.empty());

    ChunkMicrophone dead(800, false);
    SoundSystem::setSampleSource(&dead);
    const size_t messages = play().getMessageArea().getLines().size();
    play().onKeyDown(voiceKey());
    EXPECT_FALSE(recorder().isRecording());
    EXPECT_EQ(play().getMessageArea().getLines().size(), messages);
    play().onKeyUp(voiceKey());
}

} // namespace
