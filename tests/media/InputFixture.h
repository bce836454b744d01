// Fresh input state for each test: settings over an empty INI, a temporary
// INI folder (where a test may write joystick_presets.ini), the screen
// geometry, cleared key states and event state, the first controller
// selected and the presets read again (only the generic one unless written).
#pragma once

#include "RecordingInputClient.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "core/ScreenInfo.h"
#include "media/Event.h"
#include "media/Joystick.h"
#include "media/VideoSystem.h"
#include "tests/core/TempFolder.h"

#include <memory>
#include <string>

namespace Vyn::TestSupport
{

class InputFixture : public TempFolder
{
  protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        mSettings = std::make_unique<GameSettings>(mIni);
        *GameSettings::getFolderManager() =
            FolderManager("", "", "", "", path(""), path(""), path("screenshots"), "", path(""), "", "");
        VideoSystem::setScreenInfo(&mScreen);
        Event::resetState();
        InputCodeManager::resetStates();
        InputCodeManager::setSelectedJoystickIndex(0);
        readJoystickPresets(mSettings.get());
        mGame = std::make_unique<RecordingClientGame>(*mSettings);
    }

    void TearDown() override
    {
        mGame.reset();
        VideoSystem::setScreenInfo(nullptr);
        mSettings.reset();
        TempFolder::TearDown();
    }

    void writePresets(const std::string &text)
    {
        writeText(JoystickPresetsIniFile, text);
        readJoystickPresets(mSettings.get());
    }

    GameSettings &settings() { return *mSettings; }
    RecordingClientGame &game() { return *mGame; }
    RecordingScreen &screen() { return mGame->screen; }

    CIniFile mIni{""}; // never written
    ScreenInfo mScreen;

  private:
    std::unique_ptr<GameSettings> mSettings;
    std::unique_ptr<RecordingClientGame> mGame;
};

} // namespace Vyn::TestSupport
