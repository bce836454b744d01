#include "VideoWindowFixture.h"

#include "config/FolderManager.h"
#include "media/RenderUtils.h"
#include "media/VideoSystem.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace Vyn::TestSupport
{

namespace
{
// run-in-xvfb.sh preloads the GL driver (with the sanitizer runtime) for the
// test program only: tools the tests start must not inherit it.
[[maybe_unused]] const bool PreloadDropped = [] { return unsetenv("LD_PRELOAD") == 0; }();

constexpr S32 InitAttempts = 3;
constexpr U32 InitRetryDelayMs = 100;

std::string makeScratchDir()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir =
        ::testing::TempDir() + "vantrel-video-" + test->test_suite_name() + "-" + test->name();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
// The GL driver that closing the display would unload stays mapped, so that
// the leak check at exit can still name (and suppress) what it keeps.
void keepLoadedLibraries()
{
    std::ifstream maps("/proc/self/maps");
    std::set<std::string> paths;
    for (std::string line; std::getline(maps, line);)
    {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            paths.insert(line.substr(slash));
    }
    for (const std::string &path : paths)
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

S32 getDrawableSize(bool width)
{
    SDL_PumpEvents();
    S32 w = 0, h = 0;
    SDL_GL_GetDrawableSize(VideoSystem::getWindow(), &w, &h);
    return width ? w : h;
}
} // namespace

void VideoWindowFixture::SetUp()
{
    mScratchDir = makeScratchDir();
    mSettings = std::make_unique<GameSettings>(mIni);
    *GameSettings::getFolderManager() = FolderManager(
        "", "", "", "", mScratchDir, mScratchDir, screenshotDir(), "", mScratchDir, "", VANTREL_FONTS_DIR);
    mSettings->getIniSettings().oldDisplayMode = DISPLAY_MODE_UNKNOWN;
    VideoSystem::setScreenInfo(&mScreen);
    // Reopening the display soon after closing it fails now and then under
    // Xvfb ("x11 not available"); the program opens it once, tests many times.
    bool open = false;
    for (S32 attempt = 0; attempt < InitAttempts && !open; attempt++)
    {
        if (attempt > 0) SDL_Delay(InitRetryDelayMs);
        open = VideoSystem::initVideo();
    }
    ASSERT_TRUE(open) << SDL_GetError();
    keepLoadedLibraries();
}

void VideoWindowFixture::TearDown()
{
    VideoSystem::shutdown(mSettings.get());
    VideoSystem::setDisplayModeListener(nullptr);
    VideoSystem::setScreenInfo(nullptr);
    mSettings.reset();
}

void VideoWindowFixture::applyDisplayMode(DisplayMode mode, bool usesEditorScreenMode)
{
    mSettings->getIniSettings().settings.setVal<DisplayMode>("WindowMode", mode);
    VideoSystem::applyDisplayMode(mSettings.get(), false, usesEditorScreenMode);
    presentFrame();
}

void VideoWindowFixture::presentFrame() const
{
    SDL_GL_SwapWindow(VideoSystem::getWindow());
}

S32 VideoWindowFixture::getDrawableWidth() const
{
    return getDrawableSize(true);
}

S32 VideoWindowFixture::getDrawableHeight() const
{
    return getDrawableSize(false);
}

Image VideoWindowFixture::readWindow() const
{
    return readBackBuffer(getDrawableWidth(), getDrawableHeight());
}

void VideoWindowFixture::fillCanvas(const Color &color) const
{
    glColor(color);
    drawFilledRect(0.0f, 0.0f, F32(mScreen.getGameCanvasWidth()), F32(mScreen.getGameCanvasHeight()));
}

} // namespace Vyn::TestSupport
