// Five small sections of the main INI file: Sounds (volumes and the effect
// set), Effects (help comments only), Diagnostics (log-type switches and the
// raw-input display), Updater and Testing.
#pragma once

#include "config/IniFile.h"
#include "config/IniSettings.h"

namespace Vyn
{

// musicDisabledOption: the nomusic command-line option was given. Volumes end
// in 0..1 whatever the file holds.
void readSoundsSection(bool musicDisabledOption, IniSettings &settings, const CIniFile &ini);
void writeSoundsSection(CIniFile &ini, const IniSettings &settings);

void writeEffectsSection(CIniFile &ini);

void readDiagnosticsSection(IniSettings &settings, const CIniFile &ini);
void writeDiagnosticsSection(CIniFile &ini, const IniSettings &settings);

// UseUpdater is off only for "no" in any letter case; a missing key means on.
void readUpdaterSection(const CIniFile &ini, IniSettings &settings);
void writeUpdaterSection(CIniFile &ini, const IniSettings &settings);

void readTestingSection(IniSettings &settings, const CIniFile &ini);
void writeTestingSection(CIniFile &ini, const IniSettings &settings);

} // namespace Vyn
