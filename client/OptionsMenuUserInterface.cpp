/*
 * Shows the settings as menus and carries the player's choices back. Each menu rebuilds its items
 * on activation, so they start from the current values. Choices return by two paths: items with a
 * callback act at the moment of choice, while yes/no and counter items are read by position in
 * onEscape(), so the indices there have to match the order of the addMenuItem() calls. Each menu
 * ends in leaveMenu(), which saves the settings, so values must be stored before that call.
 */
#include "client/OptionsMenuUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/CounterMenuItem.h"
#include "client/ui/UIManager.h"
#include "config/CmdLineParams.h"
#include "config/GameSettings.h"
#include "config/InputCodeManager.h"
#include "config/Setting.h"
#include "core/Colors.h"
#include "game/GameConnection.h"
#include "media/Joystick.h"
#include "media/VideoSystem.h"

namespace Vyn
{

namespace
{
inline constexpr const char *WindowModeSetting = "WindowMode";
// Positions in these lists double as enum values: the callbacks cast the chosen index to
// DisplayMode, RelAbs or YesNo, and the current value is cast back to choose the entry. Reordering
// the names would store the wrong setting.
const std::vector<std::string> DisplayModeNames = {"WINDOWED", "FULLSCREEN STRETCHED", "FULLSCREEN"};
const std::vector<std::string> ControlModeNames = {"RELATIVE", "ABSOLUTE"};
const std::vector<std::string> VoiceEchoNames = {"DISABLED", "ENABLED"};

// Joysticks found when the input list was last built; -1 before that.
S32 gRememberedJoystickCount = -1;

IniSettings &iniOf(UIClientGame *game)
{
    return game->getSettings()->getIniSettings();
}

DisplayMode getWindowMode(GameSettings *settings)
{
    return settings->getIniSettings().settings.getVal<DisplayMode>(WindowModeSetting);
}

bool isFullScreen(DisplayMode mode)
{
    return mode == DISPLAY_MODE_FULL_SCREEN_STRETCHED || mode == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED;
}

bool currentUsesEditorMode(UIClientGame *game)
{
    const UserInterface *current = game->getUIManager()->getCurrentScreen();
    // With no current screen the answer is false, and the mode is applied as for an ordinary
    // screen.
    return current && current->usesEditorScreenMode();
}

void applyWindowMode(UIClientGame *game, DisplayMode mode)
{
    GameSettings *settings = game->getSettings();
    // Stored first, because applyDisplayMode() is handed the settings and not the mode.
    settings->getIniSettings().settings.setVal<DisplayMode>(WindowModeSetting, mode);
    VideoSystem::applyDisplayMode(settings, false, currentUsesEditorMode(game));
}

void onDisplayModeChosen(UIClientGame *game, S32 index)
{
    GameSettings *settings = game->getSettings();
    // Read before applyWindowMode() overwrites the setting. The next toggle in an editor screen
    // uses it to return to the same kind of full screen.
    settings->getIniSettings().oldDisplayMode = getWindowMode(settings);
    applyWindowMode(game, DisplayMode(index));
}

// Saves the INI file and goes back: how every option menu is left.
void leaveMenu(MenuUserInterface &menu)
{
    // Saving writes what the settings hold now, so a caller has to put its item values there
    // before it calls this.
    menu.getSettings()->save();
    menu.getUIManager()->returnToPreviousScreen();
}

std::vector<std::string> volumeOptions()
{
    // The index of an entry equals its volume step, with mute at 0, so a chosen index can go
    // straight to optionToVolume().
    std::vector<std::string> options = {"0 [MUTE]"};
    for (S32 i = 1; i <= VolumeSteps; i++)
        options.push_back(std::to_string(i));
    return options;
}

ToggleMenuItem *volumeItem(const char *label, F32 volume, MenuItemCallback callback, const char *help, InputCode key)
{
    return new ToggleMenuItem(label, volumeOptions(), volumeToOption(volume), false, std::move(callback), help, key);
}

void onVoiceVolumeChosen(UIClientGame *game, S32 option)
{
    IniSettings &ini = iniOf(game);
    // Taken before the volume changes. Option 0 gives a volume of exactly 0, so the comparison is
    // exact, and the server hears only of a change between muted and audible: step 3 to 5 sends
    // nothing, 3 to 0 sends false and 0 to 3 sends true.
    const bool wasMuted = ini.voiceChatVolume == 0;
    ini.voiceChatVolume = optionToVolume(option);
    ClientGame *client = toClientGame(game);
    // The server sends voice only to players who can hear it.
    if (wasMuted != (option == 0) && client->isConnectedToServer())
        client->getConnectionToServerGame()->s2rVoiceChatEnable(option != 0);
}

void resetHelpMessages(UIClientGame *game, S32)
{
    // Takes effect when the item is chosen, not when the menu is left. The notice goes to the help
    // menu found through the manager, as the callback gets only the game.
    toClientGame(game)->resetInGameHelpMessages();
    game->getUIManager()->getScreen<InGameHelpOptionsUserInterface>()->showFadingNotice(ResetNoticeMs, ResetNoticeTop,
                                                                                        "RESET");
}

} // namespace

S32 volumeToOption(F32 volume)
{
    // The added 0.05 is half a step when there are ten steps, so cutting off the fraction rounds
    // to the nearest one: 0.68 becomes 7.3 and then 7, 0.62 becomes 6.7 and then 6. The next line
    // clamps volumes outside the range, so 1.3 gives the top step and -0.2 gives mute.
    const S32 option = S32((volume + 0.05f) * VolumeSteps);
    return option < 0 ? 0 : option > VolumeSteps ? VolumeSteps : option;
}

F32 optionToVolume(S32 option)
{
    // Both operands are converted first, as integer division would give 0 for each step below the
    // top. The option isn't clamped, so it should lie between 0 and VolumeSteps.
    return F32(option) / F32(VolumeSteps);
}

std::shared_ptr<ToggleMenuItem> makeDisplayModeItem(DisplayMode currentMode)
{
    return std::make_shared<ToggleMenuItem>("DISPLAY MODE:", DisplayModeNames, S32(currentMode), true,
                                            onDisplayModeChosen, "Set the game mode to windowed or fullscreen",
                                            KEY_G);
}

DisplayMode nextDisplayMode(DisplayMode cur, DisplayMode prev, bool editorScreenMode)
{
    // Editor screens switch between windowed and one kind of full screen instead of passing
    // through all the modes. From windowed, a previous unstretched mode comes back as unstretched;
    // if the previous mode was windowed too, stretched is the default.
    if (editorScreenMode)
    {
        if (isFullScreen(cur)) return DISPLAY_MODE_WINDOWED;
        return isFullScreen(prev) ? prev : DISPLAY_MODE_FULL_SCREEN_STRETCHED;
    }
    // Elsewhere the modes cycle in enum order. Unstretched full screen is the last, so it wraps to
    // windowed instead of adding 1.
    return cur == DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED ? DISPLAY_MODE_WINDOWED : DisplayMode(cur + 1);
}

std::vector<std::string> getInputOptions()
{
    std::vector<std::string> options = {"KEYBOARD"};
    const size_t count = Joystick::getDetectedNames().size();
    // Counting from 1 keeps entry 0 for the keyboard, so entry n stands for the detected joystick
    // with index n - 1.
    for (size_t i = 1; i <= count; i++)
        options.push_back("JOYSTICK " + std::to_string(i));
    return options;
}

// ---- OptionsMenuUserInterface ----

OptionsMenuUserInterface::OptionsMenuUserInterface(UIClientGame *game) : MenuUserInterface(game, "OPTIONS MENU:") {}

void OptionsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    clearMenuItems();
    addMenuItem(new MenuItem("INPUT", openScreen<InputOptionsMenuUserInterface>, "Joystick settings, Remap keys", KEY_I));
    addMenuItem(new MenuItem("SOUNDS & MUSIC", openScreen<SoundOptionsMenuUserInterface>,
                             "Change sound and music related options", KEY_S));
    addMenuItem(new MenuItem("IN-GAME HELP", openScreen<InGameHelpOptionsUserInterface>,
                             "Change settings related to in-game tutorial/help", KEY_H));
    // The starting value is derived from the nickname: no when it is unset, yes otherwise. Without
    // a callback, a change here counts only once onEscape() reads it.
    addMenuItem(new YesNoMenuItem("AUTOLOGIN:", getSettings()->isNicknameUnset() ? 0 : 1,
                                  "If selected, you will automatically log in on start, bypassing the first screen",
                                  KEY_A));
    addMenuItem(makeDisplayModeItem(getWindowMode(getSettings())));
}

void OptionsMenuUserInterface::onEscape()
{
    // Position of the AUTOLOGIN item as added in onActivate(), from zero. An item inserted before
    // it would shift this number.
    constexpr S32 AutologinItem = 3;
    getSettings()->setAutoLogin(getMenuItem(AutologinItem)->getIntValue() != 0);
    leaveMenu(*this);
}

void OptionsMenuUserInterface::toggleDisplayMode()
{
    IniSettings &ini = getSettings()->getIniSettings();
    const DisplayMode cur = getWindowMode(getSettings());
    // Copied before the next line replaces it, as nextDisplayMode() needs both modes. In an editor
    // screen, toggling from unstretched goes to windowed and remembers unstretched; the second
    // toggle finds it here and goes back.
    const DisplayMode prev = ini.oldDisplayMode;
    ini.oldDisplayMode = cur;
    applyWindowMode(getGame(), nextDisplayMode(cur, prev, currentUsesEditorMode(getGame())));
}

// ---- InputOptionsMenuUserInterface ----

InputOptionsMenuUserInterface::InputOptionsMenuUserInterface(UIClientGame *game)
    : MenuUserInterface(game, "INPUT OPTIONS:")
{
}

void InputOptionsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    GameSettings *settings = getSettings();
    // Comes before the item list is built, because getInputOptions() counts the joysticks detected
    // so far.
    Joystick::startJoystickSubsystem();
    Joystick::openSelectedJoystick(settings, true);
    // The keyboard takes entry 0, so joystick index 0 is shown as entry 1.
    const S32 input =
        settings->getInputMode() == INPUT_MODE_JOYSTICK ? InputCodeManager::getSelectedJoystickIndex() + 1 : 0;
    std::vector<std::string> presets;
    Joystick::getPresetNames(presets);

    clearMenuItems();
    addMenuItem(new ToggleMenuItem(
        "PRIMARY INPUT:", getInputOptions(), input, true,
        [](UIClientGame *game, S32 index) {
            game->getUIManager()->getScreen<InputOptionsMenuUserInterface>()->onPrimaryInputChanged(index);
        },
        "Specify whether you want to play with your keyboard or joystick", KEY_P, KEY_I));
    addMenuItem(new ToggleMenuItem(
        "JOYSTICK:", presets, Joystick::getSelectedPresetIndex(), true,
        [](UIClientGame *game, S32 index) {
            const std::vector<JoystickPreset> &list = Joystick::getPresets();
            // As an unsigned number a negative index becomes very large, so this one comparison
            // turns away both ends of the range.
            if (U32(index) >= list.size()) return;
            // The setting holds the preset's identifier, not its position, so it still names the
            // same preset if the list order changes.
            iniOf(game).settings.setVal<std::string>("JoystickType", list[size_t(index)].identifier);
            Joystick::setSelectedPresetIndex(index);
        },
        "Choose which joystick to use in joystick mode", KEY_J));
    addMenuItem(new MenuItem(
        "DEFINE KEYS / BUTTONS",
        [](UIClientGame *game, S32) {
            UIManager *manager = game->getUIManager();
            manager->activateScreen(manager->getScreen(screenKeyOf<KeyDefMenuUserInterface>()));
        },
        "Remap keyboard or joystick controls", KEY_D, KEY_K));
    addMenuItem(new ToggleMenuItem(
        "CONTROLS:", ControlModeNames, S32(settings->getIniSettings().settings.getVal<RelAbs>("ControlMode")), true,
        [](UIClientGame *game, S32 index) { iniOf(game).settings.setVal<RelAbs>("ControlMode", RelAbs(index)); },
        "Set controls to absolute (normal) or relative (like a tank) mode", KEY_C));
}

void InputOptionsMenuUserInterface::onPrimaryInputChanged(S32 index)
{
    GameSettings *settings = getSettings();
    Joystick::startJoystickSubsystem();
    // Counted anew on each change, since joysticks may have come or gone while the menu was open.
    const S32 count = S32(Joystick::getDetectedNames().size());
    // The options are replaced only when the number of joysticks differs from the remembered one.
    // The item count is tested because the list is empty until the menu is first activated, and
    // getMenuItem(0) relies on PRIMARY INPUT being the first item.
    if (count != gRememberedJoystickCount && getMenuItemCount() > 0)
    {
        auto *item = static_cast<ToggleMenuItem *>(getMenuItem(0));
        item->setOptions(getInputOptions());
        // A joystick unplugged since the list was made: back to the keyboard.
        if (count < index)
        {
            item->setIndex(0);
            index = 0;
        }
        if (gRememberedJoystickCount == 0 && count == 1) item->setIndex(1);
        gRememberedJoystickCount = count;
    }
    // Entry 0 is the keyboard, so the joystick index is one less: entry 2 selects joystick index
    // 1. An index reset to 0 above ends in keyboard mode.
    if (index > 0)
    {
        settings->getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
        InputCodeManager::setSelectedJoystickIndex(index - 1);
    }
    else
        settings->getInputCodeManager().setInputMode(INPUT_MODE_KEYBOARD);
    // Gets no index of its own, so the input mode and the joystick index have to be stored first.
    // It runs for the keyboard choice as well.
    Joystick::openSelectedJoystick(settings, true);
}

void InputOptionsMenuUserInterface::onEscape()
{
    // The callbacks have already stored each choice, so nothing is read from the items here.
    leaveMenu(*this);
}

// ---- SoundOptionsMenuUserInterface ----

SoundOptionsMenuUserInterface::SoundOptionsMenuUserInterface(UIClientGame *game)
    : MenuUserInterface(game, "SOUND OPTIONS:")
{
}

void SoundOptionsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    IniSettings &ini = getSettings()->getIniSettings();
    clearMenuItems();
    addMenuItem(volumeItem(
        "SFX VOLUME:", ini.effectsVolume,
        [](UIClientGame *game, S32 option) { iniOf(game).effectsVolume = optionToVolume(option); },
        "Set sound effects volume", KEY_S));
    // When the command line turns music off, a plain message stands in place of the volume item,
    // so the stored music volume can't be changed from this menu.
    if (getSettings()->isCmdLineParamSpecified(NO_MUSIC))
        addMenuItem(new MessageMenuItem("MUSIC MUTED FROM COMMAND LINE", Colors::red));
    else
        addMenuItem(volumeItem(
            "MUSIC VOLUME:", ini.getMusicVolume(),
            [](UIClientGame *game, S32 option) { iniOf(game).setMusicVolume(optionToVolume(option)); },
            "Set music volume", KEY_M));
    // Uses a named callback because it has to compare the old volume with the new one before
    // deciding whether to tell the server.
    addMenuItem(volumeItem("VOICE CHAT VOLUME:", ini.voiceChatVolume, onVoiceVolumeChosen, "Set voice chat volume",
                           KEY_V));
    addMenuItem(new ToggleMenuItem(
        "VOICE ECHO:", VoiceEchoNames, S32(ini.settings.getVal<YesNo>("VoiceEcho")), true,
        [](UIClientGame *game, S32 index) { iniOf(game).settings.setVal<YesNo>("VoiceEcho", YesNo(index)); },
        "Toggle whether you hear your voice on voice chat", KEY_E));
}

void SoundOptionsMenuUserInterface::onEscape()
{
    // The volumes and the echo choice were written as they were chosen; what remains is to save
    // them.
    leaveMenu(*this);
}

// ---- InGameHelpOptionsUserInterface ----

InGameHelpOptionsUserInterface::InGameHelpOptionsUserInterface(UIClientGame *game)
    : MenuUserInterface(game, "IN-GAME HELP OPTIONS:")
{
}

void InGameHelpOptionsUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    clearMenuItems();
    // Has no callback, so the choice waits in the item until onEscape() reads it at index 0.
    addMenuItem(new YesNoMenuItem("SHOW IN-GAME HELP:", getSettings()->isShowingInGameHelp() ? 1 : 0,
                                  "Show help/tutorial messages in game", KEY_H));
    addMenuItem(new MenuItem("RESET HELP MESSAGES", resetHelpMessages,
                             "Reset all help/tutorial messages to their unseen state", KEY_R));
}

void InGameHelpOptionsUserInterface::onEscape()
{
    const bool on = getMenuItem(0)->getIntValue() != 0;
    // The running game and the settings each get the value: the first call informs the game, the
    // second gives leaveMenu() the value to save.
    toClientGame(getGame())->setShowingInGameHelp(on);
    getSettings()->setShowingInGameHelp(on);
    leaveMenu(*this);
}

// ---- RobotOptionsMenuUserInterface ----

RobotOptionsMenuUserInterface::RobotOptionsMenuUserInterface(UIClientGame *game)
    : MenuUserInterface(game, "ROBOT OPTIONS:")
{
}

void RobotOptionsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    const IniSettings &ini = getSettings()->getIniSettings();
    clearMenuItems();
    // None of these three items has a callback. Their values stay in the menu until onEscape(), so
    // moving or inserting an item means changing the indices there.
    addMenuItem(new YesNoMenuItem("ROBOTS BALANCE TEAMS:", ini.botsBalanceTeams ? 1 : 0,
                                  "Toggle to have robots automatically added to the game and balance the teams",
                                  KEY_B));
    // The counter moves in steps of 1 between MinBalancedPlayersLow and MinBalancedPlayersHigh,
    // which is why onEscape() stores its value without another range check.
    addMenuItem(new CounterMenuItem("MINIMUM PLAYERS:", ini.minBalancedPlayers, 1, MinBalancedPlayersLow,
                                    MinBalancedPlayersHigh, "bots", "",
                                    "Bots will be added until total player count meets this value", KEY_M));
    addMenuItem(new YesNoMenuItem("FORCE TEAM BALANCE:", ini.botsAlwaysBalanceTeams ? 1 : 0,
                                  "Force teams to balance, even if the minimum player count has been met", KEY_F));
}

void RobotOptionsMenuUserInterface::onEscape()
{
    IniSettings &ini = getSettings()->getIniSettings();
    // Indices 0, 1 and 2 follow the order of onActivate(), and all three values have to be stored
    // before leaveMenu() saves.
    ini.botsBalanceTeams = getMenuItem(0)->getIntValue() != 0;
    ini.minBalancedPlayers = getMenuItem(1)->getIntValue();
    ini.botsAlwaysBalanceTeams = getMenuItem(2)->getIntValue() != 0;
    leaveMenu(*this);
}

} // namespace Vyn
