// Loading and saving the main INI file as a whole: every section reader in
// load order, then the whole file written back at once, so that keys missing
// from the file appear with their values and every section carries its help
// comments. Main thread only.
#pragma once

#include "config/IniFile.h"
#include "config/QuickChatMessages.h"

#include <vector>

namespace Vyn
{

class GameSettings;

inline constexpr const char *MainIniFileName = "vantrel.ini";
inline constexpr const char *UserSettingsIniFileName = "usersettings.ini";

// Reads the file into ini (a missing file leaves ini as it was), runs every
// section reader into settings, saves the file, then applies the settings
// (GameSettings::onFinishedLoading). The quick-chat tree is rebuilt.
void loadSettingsFromIni(CIniFile &ini, GameSettings &settings);

// Runs every section writer in save order and writes the file; false when
// the file could not be written (the settings in memory stay as they are).
bool saveSettingsToIni(CIniFile &ini, GameSettings &settings);

// The eight header comments, added only while ini has no header comment.
void writeHeaderComments(CIniFile &ini);

// The process-wide quick-chat tree the quick-chat menu walks, in depth-first
// order between two boundary nodes; rebuilt by every load.
std::vector<QuickChatNode> &getQuickChatNodeTree();

} // namespace Vyn
