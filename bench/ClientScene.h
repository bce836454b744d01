// What benchmarks of the program's own client share: a scratch folder for
// everything the program writes, settings that use it, and the video system
// on a screen of its own; the video is shut down and the folder removed
// after the derived scene has let go of its games.
#pragma once

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "core/ScreenInfo.h"
#include "media/VideoSystem.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace Vyn
{

struct ClientScene
{
    std::string folder;
    CIniFile ini{""};
    ScreenInfo screen;
    std::shared_ptr<GameSettings> settings;

    ClientScene() = default;
    ClientScene(const ClientScene &) = delete;
    ClientScene &operator=(const ClientScene &) = delete;

    ~ClientScene()
    {
        if (settings) VideoSystem::shutdown(settings.get());
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }

    // The folder, the settings (with these command-line arguments) and the
    // video system; `beforeSettings` may write files into the folder first.
    template <typename Prepare>
    bool openVideo(const std::vector<std::string> &arguments, Prepare beforeSettings)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return false;
        folder = pattern;
        beforeSettings(folder);
        settings = std::make_shared<GameSettings>(ini);
        *GameSettings::getFolderManager() =
            FolderManager(folder, "", "", "", folder, folder, folder, "", folder, "", VANTREL_FONTS_DIR);
        if (!arguments.empty()) settings->readCmdLineParams(arguments);
        settings->onFinishedLoading();
        GameSettings::getFolderManager()->setLevelDir(folder);
        settings->getIniSettings().oldDisplayMode = DISPLAY_MODE_UNKNOWN;
        VideoSystem::setScreenInfo(&screen);
        return VideoSystem::initVideo();
    }

    bool openVideo()
    {
        return openVideo({}, [](const std::string &) {});
    }
};

} // namespace Vyn
