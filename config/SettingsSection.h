// The Settings section of the main INI file: the typed settings, window
// placement, master servers, login names, frame rate, server-list sort order,
// line width and the version stamp.
#pragma once

#include "config/IniFile.h"
#include "config/IniSettings.h"

namespace Vyn
{

inline constexpr const char *SettingsSectionName = "Settings";

// Missing keys leave their fields as they were, except the typed settings,
// which fall back to their defaults, and LineWidth, which falls back to 2.
void readSettingsSection(IniSettings &settings, const CIniFile &ini);
void writeSettingsSection(CIniFile &ini, const IniSettings &settings);
void writeWindowPosition(CIniFile &ini, S32 x, S32 y);

} // namespace Vyn
