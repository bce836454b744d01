// Music on the wave back end: the menu music and its fade into the silent
// editor, the playlist stepped by next and previous, and music folders that
// are missing, sparse, broken or crowded.
#include "SoundTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Vyn;

namespace
{

constexpr S32 PlaylistLength = 5;
constexpr U32 StepMs = 100;     // frames of the tests that need no real time
// Twenty steps of 100 ms are 2 s, against a fade of 500 ms.
constexpr S32 MaxSteps = 20;    // far more than a fade-out and a start need

class SoundMusicTest : public SoundSystemTest
{
  protected:
    // Frames of StepMs at the location, without waiting; the state machine
    // counts the milliseconds it is given.
    void step(S32 location, S32 count = 1)
    {
        for (S32 i = 0; i < count; i++)
            SoundSystem::processAudio(StepMs, 1, 1, 1, location);
    }

    // Steps a game track change through its fade-out until the new track plays.
    S32 changeTrack(void (*change)())
    {
        // The call only leaves a request, and the old track still counts as playing. The first
        // step lets the request act; without it the loop below would end at once and return the
        // old index. If the steps run out, the expectation fails but the index is still returned.
        change();
        step(MusicLocationGame);
        for (S32 i = 0; i < MaxSteps && !SoundSystem::isMusicPlaying(); i++)
            step(MusicLocationGame);
        EXPECT_TRUE(SoundSystem::isMusicPlaying());
        return SoundSystem::getCurrentTrackIndex();
    }

    std::string makeMusicFolder(const std::string &name, const std::vector<std::string> &files)
    {
        // The name must be new within the test's folder. A file missing from the source folder
        // makes the copy throw, which fails the test there rather than leaving a folder with too
        // few tracks.
        std::filesystem::create_directory(path(name));
        for (const std::string &file : files)
            std::filesystem::copy_file(std::string(VANTREL_MUSIC_DIR) + "/" + file, path(name + "/" + file));
        return path(name);
    }
};

TEST_F(SoundMusicTest, MenuMusicFadesOutOnEnteringTheEditorAndReturnsAfter)
{
    start(VANTREL_MUSIC_DIR);
    ASSERT_TRUE(SoundSystem::hasMusic());
    runFrames(900, MusicLocationMenus);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());

    // The mix so far is 0.9 s long, and this mark is the zero of the fade times below. The return
    // to the menus comes 0.8 s after it.
    const double editorAt = secondsSinceStart();
    runFrames(800, MusicLocationEditor);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicStopped);
    runFrames(300, MusicLocationMenus);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());

    const WaveData wave = finishOutput();
    const double playing = wave.rms(0.4, 0.4);
    EXPECT_GT(playing, Audible);
    // The gain falls in a line over 500 ms, then the stream stops.
    const double early = wave.rms(editorAt + 0.05, 0.1);
    // With the gain falling from 1 to 0 in 500 ms, the early window centres on 0.1 s at about 0.8
    // and the late one on 0.35 s at about 0.3. That is a ratio near 2.7, so 1.5 leaves room for
    // the music's own changes in level.
    const double late = wave.rms(editorAt + 0.3, 0.1);
    EXPECT_GT(early, late * 1.5);
    EXPECT_GT(wave.rms(editorAt + 0.38, WindowSeconds), Silence) << "still fading";
    // The fade ends at 0.5 s and the menus return at 0.8 s, so 0.62 to 0.72 s lies inside the
    // silent gap with room on both sides.
    EXPECT_LT(wave.rms(editorAt + 0.62, 0.1), Silence);
    EXPECT_GT(wave.maxRms(editorAt + 0.85, WindowSeconds), Audible) << "the menu music again";
    // The message is built only when the check fails, so front is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SoundMusicTest, FiveTrackPlaylistStepsForwardAndBack)
{
    const std::string folder = makeMusicFolder("playlist", {"menu.ogg"});
    // The five tracks are copies of one file, so only the index tells them apart. The menu track
    // in the same folder must not count towards the playlist.
    for (S32 i = 0; i < PlaylistLength; i++)
        std::filesystem::copy_file(std::string(VANTREL_MUSIC_DIR) + "/vantrel_theme.ogg",
                                   folder + "/track" + std::to_string(i) + ".ogg");
    start(folder);
    ASSERT_EQ(SoundSystem::getPlaylist().size(), size_t(PlaylistLength));
    step(MusicLocationGame);
    ASSERT_TRUE(SoundSystem::isMusicPlaying());
    ASSERT_EQ(SoundSystem::getCurrentTrackIndex(), 0);

    EXPECT_EQ(changeTrack(SoundSystem::playNextTrack), 1);
    EXPECT_EQ(changeTrack(SoundSystem::playNextTrack), 2);
    EXPECT_EQ(changeTrack(SoundSystem::playNextTrack), 3);
    EXPECT_EQ(changeTrack(SoundSystem::playPrevTrack), 2);
    EXPECT_EQ(changeTrack(SoundSystem::playPrevTrack), 1);
    EXPECT_EQ(changeTrack(SoundSystem::playPrevTrack), 0);
    // Going back from 0 wraps to the last track, 4, and going forward from there wraps to 0.
    EXPECT_EQ(changeTrack(SoundSystem::playPrevTrack), 4);
    EXPECT_EQ(changeTrack(SoundSystem::playNextTrack), 0);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SoundMusicTest, AGameTrackThatEndsGivesWayToTheNext)
{
    std::filesystem::create_directory(path("short"));
    for (const char *name : {"first.ogg", "second.ogg"})
        std::filesystem::copy_file(VANTREL_SHORT_TRACK, path(std::string("short/") + name));
    start(path("short"));
    // Uses the 10 ms frames instead of the long steps, since the track has to play to its end in
    // the mix.
    runFrames(FrameMs, MusicLocationGame);
    ASSERT_TRUE(SoundSystem::isMusicPlaying());
    ASSERT_EQ(SoundSystem::getCurrentTrackIndex(), 0);

    EXPECT_TRUE(runFramesUntil(3000, [] { return SoundSystem::getCurrentTrackIndex() == 1; }, MusicLocationGame));
    // The index can move before the next stream plays, so three more frames give it time to start.
    runFrames(3 * FrameMs, MusicLocationGame);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

TEST_F(SoundMusicTest, OnlyMenuMusicLeavesTheGameSilent)
{
    start(makeMusicFolder("menuonly", {"menu.ogg"}));
    EXPECT_TRUE(SoundSystem::hasMusic());
    EXPECT_TRUE(SoundSystem::getPlaylist().empty());
    step(MusicLocationGame);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicStopped);
    EXPECT_EQ(log.lines, std::vector<std::string>{"Music is invalid for this location"});

    // With an empty playlist there is no track to step to, so neither call may leave a request
    // behind for a later frame.
    SoundSystem::playNextTrack();
    SoundSystem::playPrevTrack();
    EXPECT_EQ(SoundSystem::getMusicRequest(), MusicRequestNone);
    step(MusicLocationMenus);
    EXPECT_TRUE(SoundSystem::isMusicPlaying());
}

TEST_F(SoundMusicTest, PauseResumeAndFadeInRequests)
{
    start(makeMusicFolder("menu", {"menu.ogg"}));
    step(MusicLocationMenus);
    ASSERT_EQ(SoundSystem::getMusicState(), MusicPlaying);

    // Pausing and resuming are requests too: the state is read after a step because the frame
    // carries them out.
    SoundSystem::pauseMusic();
    step(MusicLocationMenus);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicPaused);
    SoundSystem::resumeMusic();
    step(MusicLocationMenus);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicPlaying);

    // 500 ms of fade, then the stop.
    SoundSystem::fadeOutMusic();
    // Seven steps are 700 ms, the 500 ms of the fade and two steps to spare for the stop.
    step(MusicLocationMenus, 7);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicStopped);
    EXPECT_EQ(SoundSystem::getMusicRequest(), MusicRequestPlay) << "the stream's end asks for the next start";

    SoundSystem::playMusicFadeIn();
    step(MusicLocationMenus);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicFadingIn);
    // One step leaves the fade-in under way; ten more, a full second, must bring it to its end.
    step(MusicLocationMenus, 10);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicPlaying);
}

TEST_F(SoundMusicTest, MissingAndEmptyFoldersMeanNoMusic)
{
    const struct
    {
        // The first folder is never made; the second is the empty one from the fixture's set-up.
        std::string folder;
        std::string line;
    } cases[] = {
        {path("absent"), "Could not read music files from folder \"" + path("absent") +
                             "\".  Game will proceed without music"},
        {path("nomusic"),
         "No music files found in folder \"" + path("nomusic") + "\".  Game will proceed without music"},
    };
    for (const auto &c : cases)
    {
        // Each case compares the whole log, so lines of the case before must go first.
        log.lines.clear();
        start(c.folder);
        EXPECT_TRUE(SoundSystem::isInitialised());
        EXPECT_FALSE(SoundSystem::hasMusic());
        step(MusicLocationMenus);
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        SoundSystem::shutdown();
    }
}

TEST_F(SoundMusicTest, CrowdedFolderOfBrokenTracksFailsEachStart)
{
    constexpr S32 BrokenTracks = 2000;
    std::filesystem::create_directory(path("broken"));
    for (S32 i = 0; i < BrokenTracks; i++)
    {
        // The stream closes at the end of each round, so the contents are on disk before sound
        // starts.
        std::ofstream out(path("broken/track" + std::to_string(i) + ".ogg"), std::ios::binary);
        out << "OggS not really " << i;
    }
    std::ofstream(path("broken/readme.txt")) << "not music";
    start(path("broken"));
    ASSERT_EQ(SoundSystem::getPlaylist().size(), size_t(BrokenTracks));

    step(MusicLocationGame);
    EXPECT_EQ(SoundSystem::getMusicState(), MusicStopped);
    // One frame tries one track and logs one line. Running on through 2000 broken files in a
    // single frame would show here as more lines.
    ASSERT_EQ(log.lines.size(), 1u);
    // The name is looked up by index, because the test assumes no order for the files of the
    // folder.
    const std::string first = SoundSystem::getPlaylist()[size_t(SoundSystem::getCurrentTrackIndex())];
    EXPECT_EQ(log.lines[0], "Failed to create music stream for: " + path("broken/" + first));

    SoundSystem::playMusic();
    step(MusicLocationGame);
    EXPECT_EQ(log.lines.size(), 2u);
}

} // namespace
