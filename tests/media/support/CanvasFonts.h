// The build's fonts over the default screen geometry (an 800 by 600
// canvas), for tests that draw text in a TestWindow; the fonts are dropped
// and the geometry restored when it goes. The test target defines
// VANTREL_FONTS_DIR.
#pragma once

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/VideoSystem.h"

namespace Vyn::TestSupport
{

class CanvasFonts
{
  public:
    CanvasFonts()
    {
        VideoSystem::setScreenInfo(&mScreen);
        *GameSettings::getFolderManager() =
            FolderManager("", "", "", "", "", "", "", "", "", "", VANTREL_FONTS_DIR);
        FontManager::initialize(nullptr, true);
        FontManager::setFont(FontRoman);
    }
    ~CanvasFonts()
    {
        FontManager::cleanup();
        VideoSystem::setScreenInfo(nullptr);
    }
    CanvasFonts(const CanvasFonts &) = delete;
    CanvasFonts &operator=(const CanvasFonts &) = delete;

  private:
    ScreenInfo mScreen;
};

} // namespace Vyn::TestSupport
