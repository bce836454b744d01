// The sections of the main INI file that hold lists: Connections,
// RecentForeignServers, LoadoutPresets, EditorPlugins, LevelSkipList and
// ServerBanList. Readers take every non-empty value of their section whatever
// its key is called; a list section written back holds exactly the current
// list, numbered from 0, and keeps its place in the file.
#pragma once

#include "config/IniFile.h"
#include "config/IniSettings.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

inline constexpr const char *ConnectionsSection = "Connections";
inline constexpr const char *RecentForeignServersSection = "RecentForeignServers";
inline constexpr const char *LoadoutPresetsSection = "LoadoutPresets";
inline constexpr const char *EditorPluginsSection = "EditorPlugins";
inline constexpr const char *LevelSkipListSection = "LevelSkipList";
inline constexpr const char *ServerBanListSection = "ServerBanList";

// The address that makes the server browser search the local network.
inline constexpr const char *DefaultAlwaysPingList = "IP:Broadcast:28000";

// Connections (AlwaysPingList, comma separated) and RecentForeignServers.
void readConnections(const CIniFile &ini, IniSettings &settings);
void writeConnections(CIniFile &ini, const IniSettings &settings);
void writeRecentForeignServers(CIniFile &ini, const IniSettings &settings);

// Loadout presets in their text form (two modules then three weapons, comma
// separated); turning a text into a loadout and judging it valid is the ship
// code's. Preset i is stored under the key "Preset" i+1.
constexpr TNL::S32 LoadoutPresetCount = 3;
using LoadoutPresetTexts = std::array<std::string, LoadoutPresetCount>;
LoadoutPresetTexts readLoadoutPresets(const CIniFile &ini); // "" where a key is missing
// An empty text (an invalid preset) leaves that preset's key as it was.
void writeLoadoutPresets(CIniFile &ini, const LoadoutPresetTexts &presets);

// Replaces pluginBindings; a line with fewer than three "|" items is logged
// and skipped (and kept in the file). No valid line gives the defaults.
void readEditorPlugins(const CIniFile &ini, IniSettings &settings);
void writeEditorPlugins(CIniFile &ini, const IniSettings &settings);

void readLevelSkipList(const CIniFile &ini, std::vector<std::string> &skipList);
// Entries are written lower-cased with ".level" added where it is missing;
// the list in memory is unchanged. The section's comments are replaced by the
// help, and keys with other names are dropped.
void writeLevelSkipList(CIniFile &ini, const std::vector<std::string> &skipList);

// The ban texts of the section, in order, for the ban list to parse.
std::vector<std::string> readServerBanList(const CIniFile &ini);
// banTexts: one text per ban, fields joined by delimiter; wildcard is the ban
// list's "match anything" text. Replaces the section's keys and comments.
void writeServerBanList(CIniFile &ini, const std::vector<std::string> &banTexts, const std::string &delimiter,
                        const std::string &wildcard);

} // namespace Vyn
