// Stand-ins for the screen and the client game that the input events reach:
// the screen records every call as a line ("down Button 1", "up Stick 1
// Left", "text q", "moved") and consumes the codes it is told to; the game
// holds the stick values and the settings and counts display-mode toggles.
#pragma once

#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "media/InputTargets.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Vyn::TestSupport
{

class RecordingScreen : public InputScreen
{
  public:
    bool onKeyDown(InputCode code) override
    {
        calls.push_back("down " + InputCodeManager::inputCodeToString(code));
        return consumed.count(code) != 0;
    }
    void onKeyUp(InputCode code) override
    {
        calls.push_back("up " + InputCodeManager::inputCodeToString(code));
    }
    void onTextInput(char ch) override { calls.push_back(std::string("text ") + ch); }
    void onMouseMoved() override { calls.push_back("moved"); }
    bool usesEditorScreenMode() const override { return editor; }

    std::vector<std::string> calls;
    std::set<InputCode> consumed;
    bool editor = false;
};

class RecordingClientGame : public InputClientGame
{
  public:
    explicit RecordingClientGame(GameSettings &settings) : mSettings(settings) {}

    InputScreen *getCurrentInputScreen() override { return hasScreen ? &screen : nullptr; }
    StickValues &getStickValues() override { return sticks; }
    void toggleDisplayMode() override
    {
        toggles++;
        if (onToggle) onToggle();
    }
    ScreenshotScreens *getScreenshotScreens() override { return screenshotScreens; }
    GameSettings *getSettings() override { return &mSettings; }

    RecordingScreen screen;
    bool hasScreen = true;
    StickValues sticks{};
    S32 toggles = 0;
    std::function<void()> onToggle; // stands in for the options menu
    ScreenshotScreens *screenshotScreens = nullptr;

  private:
    GameSettings &mSettings;
};

} // namespace Vyn::TestSupport
