// Program start-up up to the choice of road: the settings, the user data
// folder with its first-run copy of the resources, the default folder
// options, the command line, the data folders, the log files, the INI files,
// the migration of preferences after an update, scripting, the run-and-exit
// commands and sound. main then takes the dedicated or the client road and
// enters the main loop. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyn
{

class CmdLineServices;
class GameSettings;

// The build that last wrote the INI file; older files are migrated.
constexpr TNL::S32 BuildVersion = 6819;
// Builds below which a migration step applies.
constexpr TNL::S32 MaxBotsFixVersion = 1840;
constexpr TNL::S32 MasterListResetVersion = 3737;
constexpr TNL::S32 GameOggRemovalVersion = 6059;
constexpr TNL::S32 ConnectionSpeedResetVersion = 6800;
constexpr TNL::S32 OldMaxBotsDefault = 127;
constexpr TNL::S32 MaxBotsAfterFix = 10;

inline constexpr const char *UserDataFolderName = "Vantrel";
inline constexpr const char *StandaloneMarker = ".standalone";
inline constexpr const char *StandaloneMarkerText = "standalone.txt";
inline constexpr const char *JoystickPresetsFileName = "joystick_presets.ini";
// Copied into the user data folder, in this order.
inline constexpr const char *ResourceFolders[] = {"levels", "robots", "scripts", "editor_plugins", "music"};

// Runs start-up to just before the road is chosen and returns the settings.
// args: the words after the program's name. Ends the process itself for an
// unknown option (code 1) and after a run-and-exit command (code 0).
// cmdLineServices (not owned) may be null.
std::shared_ptr<GameSettings> startUp(std::vector<std::string> args, CmdLineServices *cmdLineServices);

// A ".standalone" or "standalone.txt" marker, or a vantrel.ini that can be
// appended to, in the working (executable's) folder.
bool isStandalone();

// $APPDATA, else $XDG_DATA_HOME, else ~/.local/share, joined with
// UserDataFolderName.
std::string getUserDataFolder();

// Creates the user data folder with any missing parents, then copies the
// resources into it; a failure is printed and start-up goes on.
void createUserDataFolder();

// The user data folder lacks one of the ResourceFolders: it was made by
// hand, or one was deleted, and the resources are copied again.
bool lacksResourceFolders(const std::string &userDir);

// Copies the resource folders (with their sub-folders) and the joystick
// presets file from the executable's folder into the user data folder; a
// copy replaces the file of the same name there, so an update's resources
// reach the user. Runs at the folder's creation, after an update and when
// the folder lacks one of the resource folders.
void copyResources();
// The same from the folder source into the folder target.
void copyResources(const std::string &source, const std::string &target);

// Puts -rootdatadir, -sfxdir and -fontsdir with their defaults before the
// user's arguments, each unless the list already holds the option.
void setupFolders(std::vector<std::string> &args);

// There is no updater program on this platform: the setting and the
// forceupdate option are read and nothing is launched.
void startUpdaterIfEnabled(GameSettings &settings);
void launchUpdater(bool forceUpdate);

// Brings the settings of an INI file written by an older build up to date;
// the changes reach the file when the settings are next saved.
void migrateAfterUpdate(GameSettings &settings, bool standalone);

// Console windows are a matter of another platform: always false.
bool ownsConsoleWindow();

} // namespace Vyn
