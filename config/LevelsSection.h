// The Levels section of the main INI file (a user-edited list of level files)
// and the per-player records of the user-settings file.
#pragma once

#include "config/IniFile.h"
#include "config/IniSettings.h"

#include <map>
#include <string>

namespace Vyn
{

inline constexpr const char *LevelsSectionName = "Levels";

// Replaces levelList with the non-empty values of the Levels section, ordered
// by key name compared without regard to ASCII case (Level10 before Level2).
// A missing section leaves the list as it was.
void readLevelsSection(const CIniFile &ini, IniSettings &settings);
// Adds the section and its instructions; the keys are the user's.
void writeLevelsSection(CIniFile &ini);

constexpr S32 LevelupItemCount = 9;

// Which level-up items one player has already seen (usersettings.ini, one
// section per player name).
struct UserSettings
{
    std::string name;
    bool levelupItemsAlreadySeen[LevelupItemCount] = {};
};

using UserSettingsMap = std::map<std::string, UserSettings>; // by exact name

// One record per section of the user-settings file; a name already in the map
// keeps its record.
void readLevelupItemsSeen(const CIniFile &userIni, UserSettingsMap &users);
// Stores the named player's flags (a record with all flags clear is created
// when missing) and writes the user-settings file at once; a file that
// cannot be written leaves the record in memory and is not reported.
void writeLevelupItemsSeen(const std::string &name, CIniFile &userIni, UserSettingsMap &users);

} // namespace Vyn
