// Effects on the wave back end: what reaches the output, the 16-source
// rule with its priorities, queueing limits, failed start-ups and positions
// that are not numbers.
#include "SoundTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace Vyn;

namespace
{

constexpr F32 Infinity = std::numeric_limits<F32>::infinity();
// NaN compares false with every number, itself included, so an order built on plain comparisons
// could not place it.
constexpr F32 NotANumber = std::numeric_limits<F32>::quiet_NaN();

using EffectList = std::vector<RefPtr<SoundEffect>>;

// One effect of the id every `step` units along the x axis, the nearest first.
EffectList playAlongXAxis(U32 id, S32 count, F32 firstDistance, F32 step)
{
    // With a step above zero the index doubles as the rank by distance from the origin, which the
    // tests below use to say who should get a source.
    EffectList effects;
    for (S32 i = 0; i < count; i++)
        effects.push_back(SoundSystem::playSoundEffect(id, Point(firstDistance + step * F32(i), 0)));
    return effects;
}

S32 countWithSource(const EffectList &effects)
{
    // The list must hold no null. Effects stay in it after losing their source, so one list can be
    // counted again after more frames.
    S32 count = 0;
    for (const RefPtr<SoundEffect> &effect : effects)
        count += effect->hasSource() ? 1 : 0;
    return count;
}

class SoundEffectsTest : public SoundSystemTest
{
};

TEST_F(SoundEffectsTest, ShipExplosionAtTheListenerFollowsSilence)
{
    start();
    ASSERT_TRUE(SoundSystem::isInitialised());
    // Listener and effect share one point, so distance takes nothing from the loudness.
    SoundSystem::setListenerParams(Point(400, -300), Point());
    runFrames(300);
    const double playedAt = secondsSinceStart();
    SoundSystem::playSoundEffect(SFXShipExplode, Point(400, -300));
    runFrames(600);

    const WaveData wave = finishOutput();
    ASSERT_GT(wave.seconds(), 0.8);
    // Thirty frames of 10 ms put playedAt at 0.3, so the silent span runs from 0 to 0.25 s, one
    // window short of the start. The loud window is then sought from 0.3 s on.
    EXPECT_LT(wave.rms(0, playedAt - 0.05), Silence);
    EXPECT_GT(wave.maxRms(playedAt, WindowSeconds, playedAt + 0.5), Audible);
}

TEST_F(SoundEffectsTest, TwentyOneShotsPlayTheSixteenNearest)
{
    start();
    // The effects stand at 10, 20 and so on to 200 units. With 16 sources, indexes 0 to 15 win,
    // which is 10 to 160 units; the four one-shots left over are dropped from the list by the same
    // frame.
    const EffectList effects = playAlongXAxis(SFXCoreExplode, 20, 10, 10);
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);

    EXPECT_EQ(SoundSystem::countPlayingSources(), NumSoundSources);
    EXPECT_EQ(SoundSystem::getListedEffectCount(), NumSoundSources);
    for (S32 i = 0; i < 20; i++)
        EXPECT_EQ(effects[size_t(i)]->hasSource(), i < NumSoundSources) << "effect " << i;
}

TEST_F(SoundEffectsTest, FarLoopingEffectsWaitListedAndStartWhenSourcesFree)
{
    start();
    // Short near one-shots take every source; the far loops rank below them.
    const EffectList near = playAlongXAxis(SFXBounceWall, NumSoundSources, 10, 10);
    EffectList loops;
    // The size is read before each push, so the loops stand at 300, 320, 340 and 360 units, all
    // beyond the farthest near effect at 160.
    for (U32 id : {SFXShipTurbo, SFXShieldActive, SFXSensorActive, SFXCloakActive})
        loops.push_back(SoundSystem::playSoundEffect(id, Point(300 + F32(loops.size()) * 20, 0)));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);

    EXPECT_EQ(countWithSource(near), NumSoundSources);
    EXPECT_EQ(countWithSource(loops), 0);
    // A loop without a source keeps its place in the list, where a one-shot would be dropped: 16
    // playing and 4 waiting.
    EXPECT_EQ(SoundSystem::getListedEffectCount(), NumSoundSources + 4);

    // No call restarts the loops: the frames alone must hand them the sources that the ending
    // one-shots give up.
    ASSERT_TRUE(runFramesUntil(3000, [&] { return countWithSource(loops) == 4; }));
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 4);
    EXPECT_EQ(SoundSystem::countPlayingSources(), 4);
}

TEST_F(SoundEffectsTest, PriorityFallsWithDistanceAndAFarEffectStillPlaysAlone)
{
    start();
    SoundSystem::setListenerParams(Point(100, 100), Point());
    const RefPtr<SoundEffect> far = SoundSystem::playSoundEffect(SFXPhaser, Point(100, 700));
    const RefPtr<SoundEffect> relative = SoundSystem::playSoundEffect(SFXFlagCapture, 1.0f);
    const RefPtr<SoundEffect> halfway = SoundSystem::playSoundEffect(SFXPhaser, Point(350, 100));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);

    // The values fit 1 - distance / 500: 600 units away gives -0.2 and 250 units gives 0.5. The
    // effect played without a position keeps 1. A priority below zero still gets a source here, as
    // three effects compete for 16.
    EXPECT_NEAR(far->getPriority(), -0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(relative->getPriority(), 1.0f);
    EXPECT_NEAR(halfway->getPriority(), 0.5f, 1e-5f);
    EXPECT_TRUE(far->hasSource());
    EXPECT_EQ(SoundSystem::countPlayingSources(), 3);
}

TEST_F(SoundEffectsTest, TheHundredAndFirstEffectIsReturnedButNotListed)
{
    start();
    EffectList effects;
    for (S32 i = 0; i < MaxListedEffects + 1; i++)
        effects.push_back(SoundSystem::playSoundEffect(SFXUIBoop, 1.0f));
    // A full list refuses the newcomer, but the caller still gets an effect it can hold and
    // enqueue later.
    EXPECT_EQ(SoundSystem::getListedEffectCount(), MaxListedEffects);
    ASSERT_FALSE(effects.back().isNull());
    EXPECT_EQ(effects.back()->getId(), U32(SFXUIBoop));

    // Once frames have dropped the one-shots beyond the sources there is room.
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    EXPECT_EQ(SoundSystem::getListedEffectCount(), NumSoundSources);
    // Enqueuing twice must add one entry, not two, so the count rises from 16 to 17.
    SoundSystem::enqueueEffect(effects.back());
    SoundSystem::enqueueEffect(effects.back());
    EXPECT_EQ(SoundSystem::getListedEffectCount(), NumSoundSources + 1);
}

// Ids come from the network: those outside the table never play; id 1 is an
// ordinary row.
TEST_F(SoundEffectsTest, IdsOutsideTheTablePlayNothingAndIdOnePlays)
{
    start();
    // The first id is one past the last row, the edge of the range check; the last would be -1 if
    // read as signed.
    for (U32 id : {U32(SFXProfileCount), 1000u, 0xFFFFFFFFu})
    {
        const RefPtr<SoundEffect> effect = SoundSystem::playSoundEffect(id, Point(1, 1), Point(), 1.0f);
        ASSERT_FALSE(effect.isNull());
        EXPECT_EQ(effect->getProfile(), nullptr);
        // Each call that takes an effect has to accept one whose profile is null and leave the
        // list empty.
        SoundSystem::enqueueEffect(effect);
        SoundSystem::setMovementParams(effect, Point(2, 2), Point());
        SoundSystem::appendVoiceBuffer(effect, makeTone(160, 400));
        SoundSystem::stopSoundEffect(effect);
    }
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 0);

    const RefPtr<SoundEffect> one = SoundSystem::playSoundEffect(SFXMessageNoSound, 1.0f);
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    EXPECT_TRUE(one->hasSource());
    EXPECT_EQ(SoundSystem::countPlayingSources(), 1);
}

TEST_F(SoundEffectsTest, StoppedEffectLeavesTheListAndItsSource)
{
    start();
    const RefPtr<SoundEffect> turbo = SoundSystem::playSoundEffect(SFXShipTurbo, Point(5, 5));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    ASSERT_TRUE(turbo->hasSource());
    SoundSystem::setMovementParams(turbo, Point(50, 60), Point(1, 1));
    EXPECT_EQ(turbo->getPosition().x, 50);

    // No frame runs between the stop and the checks, so the source has to be given back within the
    // call itself.
    SoundSystem::stopSoundEffect(turbo);
    EXPECT_FALSE(turbo->hasSource());
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 0);
    EXPECT_EQ(SoundSystem::countPlayingSources(), 0);
}

TEST_F(SoundEffectsTest, PositionsThatAreNotNumbersRankLastAndPlayAtTheOrigin)
{
    start();
    SoundSystem::setListenerParams(Point(NotANumber, Infinity), Point());
    const EffectList near = playAlongXAxis(SFXCoreExplode, NumSoundSources, 10, 10);
    EffectList odd;
    // The value 1e30 is finite, but its square is too large for a float and becomes infinity, so a
    // squared distance is no number to rank by either.
    for (Point position : {Point(NotANumber, 0), Point(1e30f, 0), Point(Infinity, -Infinity)})
        odd.push_back(SoundSystem::playSoundEffect(SFXCoreExplode, position));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    EXPECT_EQ(countWithSource(near), NumSoundSources);
    EXPECT_EQ(countWithSource(odd), 0);

    // Stopping the near effects frees the sources. The first three odd ones were one-shots dropped
    // by the frame above, so of the six in the list just the three added next can get one.
    for (const RefPtr<SoundEffect> &effect : near)
        SoundSystem::stopSoundEffect(effect);
    for (Point position : {Point(NotANumber, NotANumber), Point(-1e25f, 3), Point(Infinity, 0)})
        odd.push_back(SoundSystem::playSoundEffect(SFXCoreExplode, position));
    // Moving an effect is a second way for such values to come in, so the last one is also given a
    // bad position and velocity before its first frame.
    SoundSystem::setMovementParams(odd.back(), Point(NotANumber, Infinity), Point(NotANumber, 0));
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationNone);
    EXPECT_EQ(countWithSource(odd), 3);
    EXPECT_EQ(SoundSystem::countPlayingSources(), 3);
}

TEST_F(SoundEffectsTest, AMissingEffectFileTurnsSoundOffWithOneLine)
{
    // Works on a copy in the test's own folder, so the shared effects keep their file.
    std::filesystem::copy(VANTREL_SFX_DIR, path("sfx"));
    std::filesystem::remove(path("sfx/ship_explode.wav"));
    start("", path("sfx"));

    EXPECT_FALSE(SoundSystem::isInitialised());
    const std::string line =
        "Failure (1) loading sound file '" + path("sfx/ship_explode.wav") + "': Game will proceed without sound.";
    // The whole log is compared: the warning about the empty music folder, which a successful
    // start brings, must not follow the failure.
    EXPECT_EQ(log.lines, std::vector<std::string>{line});

    const RefPtr<SoundEffect> effect = SoundSystem::playSoundEffect(SFXPlayerJoined, 1.0f);
    ASSERT_FALSE(effect.isNull());
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationGame);
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 0);
    EXPECT_FALSE(effect->hasSource());
    EXPECT_FALSE(SoundSystem::hasMusic());
    EXPECT_FALSE(SoundSystem::startRecording());
}

TEST_F(SoundEffectsTest, BothEffectSetsLoad)
{
    for (bool modernSet : {true, false})
    {
        start("", VANTREL_SFX_DIR, modernSet);
        EXPECT_TRUE(SoundSystem::isInitialised()) << modernSet;
        // Shutting down lets the next round start anew with the other set; the log is not cleared,
        // so both warnings add up.
        SoundSystem::shutdown();
    }
    EXPECT_EQ(log.lines.size(), 2u) << "one no-music warning per start";
}

TEST_F(SoundEffectsTest, EverythingIsQuietBeforeStartUp)
{
    // There is no start in this test. Playing must still return an effect, so callers can use it
    // without a null check.
    const RefPtr<SoundEffect> effect = SoundSystem::playSoundEffect(SFXShipExplode, Point(1, 2));
    ASSERT_FALSE(effect.isNull());
    SoundSystem::processAudio(FrameMs, 1, 1, 1, MusicLocationMenus);
    SoundSystem::processAudio(1);
    SoundSystem::playNextTrack();
    EXPECT_EQ(SoundSystem::getListedEffectCount(), 0);
    EXPECT_EQ(SoundSystem::countPlayingSources(), 0);
    EXPECT_FALSE(SoundSystem::startRecording());
    EXPECT_FALSE(SoundSystem::isMusicPlaying());
}

} // namespace
