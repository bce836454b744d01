// The Host section of the main INI file: how a game that this program hosts
// is named, protected, limited and rotated.
#pragma once

#include "config/IniFile.h"
#include "config/IniSettings.h"

namespace Vyn
{

inline constexpr const char *HostSectionName = "Host";

// Missing keys leave their fields as they were. AlertsVolume ends in 0..1;
// a MaxFPS below 1 keeps the previous frame-rate limit.
void readHostSection(IniSettings &settings, const CIniFile &ini);
void writeHostSection(CIniFile &ini, const IniSettings &settings);

} // namespace Vyn
