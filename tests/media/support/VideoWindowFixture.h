// A fixture that opens the client's own window through the video system,
// under the Xvfb the window suites run in: fresh settings over an empty INI,
// the client's screen geometry, the fonts of the build and a scratch folder
// of its own for files (screenshots go to its "screenshots"). Tests set the
// display mode and read back what the window shows.
#pragma once

#include "TestWindow.h"

#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "core/Color.h"
#include "core/DisplayMode.h"
#include "core/ScreenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Vyn::TestSupport
{

class VideoWindowFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stores "WindowMode" and applies it, as start-up does (no screen change),
    // then presents a frame.
    void applyDisplayMode(DisplayMode mode, bool usesEditorScreenMode = false);
    // Swaps the buffers, as the main loop does after each frame: a software
    // renderer sizes its buffers to a changed window only then.
    void presentFrame() const;

    // The window's drawable as SDL has it now, after pending X events.
    S32 getDrawableWidth() const;
    S32 getDrawableHeight() const;
    // The back buffer over the whole drawable, rows top to bottom.
    Image readWindow() const;
    // A filled rectangle over the canvas in the current projection.
    void fillCanvas(const Color &color) const;

    GameSettings &settings() { return *mSettings; }
    const std::string &scratchDir() const { return mScratchDir; }
    std::string screenshotDir() const { return mScratchDir + "/screenshots"; }

    CIniFile mIni{""}; // never written
    std::unique_ptr<GameSettings> mSettings;
    ScreenInfo mScreen;

  private:
    std::string mScratchDir;
};

} // namespace Vyn::TestSupport
