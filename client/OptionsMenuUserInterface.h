// The option menus: the hub (auto-login and the display mode), input
// (keyboard or joystick, preset, key definition, control mode), sound
// (volumes and voice echo), in-game help, and the robots that fill and
// balance a hosted game's teams. Each builds its items from the settings
// when activated; most values apply at once, the rest are read back on Esc,
// which also saves the INI file and goes back. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"
#include "client/ui/ToggleMenuItem.h"
#include "core/DisplayMode.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class KeyDefMenuUserInterface;

constexpr S32 VolumeSteps = 10; // options 0 to 10 stand for 0 to 1
constexpr S32 MinBalancedPlayersLow = 2;
constexpr S32 MinBalancedPlayersHigh = 32;
constexpr U32 ResetNoticeMs = 4000;
constexpr S32 ResetNoticeTop = 400;

// The option a stored volume shows as, and the volume an option stores.
S32 volumeToOption(F32 volume);
F32 optionToVolume(S32 option);

// The "DISPLAY MODE:" item on the current mode; the level editor's menu
// uses it too.
std::shared_ptr<ToggleMenuItem> makeDisplayModeItem(DisplayMode currentMode);
// The mode Alt+Enter goes to from cur, prev having been the mode before it.
DisplayMode nextDisplayMode(DisplayMode cur, DisplayMode prev, bool editorScreenMode);
// The input options' first item: "KEYBOARD", then "JOYSTICK 1" and on.
std::vector<std::string> getInputOptions();

class OptionsMenuUserInterface : public MenuUserInterface
{
  public:
    explicit OptionsMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;

    // Alt+Enter: windowed, stretched, full screen and round again; a screen
    // in the editor's mode swaps between windowed and the last full screen.
    void toggleDisplayMode();
};

class InputOptionsMenuUserInterface : public MenuUserInterface
{
  public:
    explicit InputOptionsMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
    // The joysticks are looked for again; a choice beyond those left
    // becomes the keyboard.
    void onPrimaryInputChanged(S32 index);
};

class SoundOptionsMenuUserInterface : public MenuUserInterface
{
  public:
    explicit SoundOptionsMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
};

class InGameHelpOptionsUserInterface : public MenuUserInterface
{
  public:
    explicit InGameHelpOptionsUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
};

class RobotOptionsMenuUserInterface : public MenuUserInterface
{
  public:
    explicit RobotOptionsMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
};

} // namespace Vyn
