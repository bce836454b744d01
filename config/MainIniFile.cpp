/*
 * Runs a full load or save of the main INI file by calling the section readers and writers in a
 * fixed order. Most sections fill the IniSettings inside GameSettings, while presets, key
 * bindings, the skip list and bans go to their own holders there. A load includes a save, which
 * adds missing entries to the file, and only then is the quick-chat tree built from the completed
 * data.
 */
#include "config/MainIniFile.h"

#include "config/GameSettings.h"
#include "config/HostSection.h"
#include "config/LevelsSection.h"
#include "config/ListSections.h"
#include "config/SavedPasswords.h"
#include "config/SettingsSection.h"
#include "config/SoundsDiagnosticsSections.h"

namespace Vyn
{
using TNL::S32;

namespace
{

const char *const HeaderComments[] = {
    "Vantrel configuration file",
    "=============================",
    " This file is intended to be user-editable, but some settings here may be overwritten by the game.",
    (" If you specify any cmd line parameters that conflict with these settings, "
     "the cmd line options will be used."),
    " First, some basic terminology:",
    " [section]",
    " key=value",
    "",
};

// Handed to the quick-chat loader as its converter, so that loader needs no knowledge of the input
// code manager.
S32 keyNameToInputCode(const std::string &name)
{
    return InputCodeManager::stringToInputCode(name);
}

void readLoadoutPresetsInto(const CIniFile &ini, GameSettings &settings)
{
    LoadoutPresetTexts presets = readLoadoutPresets(ini);
    // The index is that of the preset in memory, so the text stored under "Preset1" goes to preset
    // 0.
    for (S32 i = 0; i < LoadoutPresetCount; i++)
    {
        // A text that is no loadout leaves the preset as it was.
        const std::string loadout = settings.readLoadoutPreset(presets[i]);
        if (!loadout.empty()) settings.setLoadoutPreset(loadout, i);
    }
}

void readSections(const CIniFile &ini, GameSettings &settings)
{
    IniSettings &values = settings.getIniSettings();
    readSoundsSection(settings.isCmdLineParamSpecified(NO_MUSIC), values, ini);
    readSettingsSection(values, ini);
    readLoadoutPresetsInto(ini, settings);
    readEditorPlugins(ini, values);
    readHostSection(values, ini);
    readUpdaterSection(ini, values);
    readDiagnosticsSection(values, ini);
    readTestingSection(values, ini);
    settings.getInputCodeManager().readKeyBindings(ini);
    readConnections(ini, values);
    readLevelsSection(ini, values);
    readLevelSkipList(ini, settings.getLevelSkipList());
    settings.getBanList().loadBanList(readServerBanList(ini));
}

void readQuickChatTree(const CIniFile &ini)
{
    // A reload replaces the tree: the menu only ever walks the first one.
    getQuickChatNodeTree().clear();
    loadQuickChatMessages(ini, getQuickChatNodeTree(), keyNameToInputCode);
}

} // namespace

std::vector<QuickChatNode> &getQuickChatNodeTree()
{
    // Created on the first call and shared by all callers through the reference. A reload clears
    // this same vector, so references or pointers to its nodes must not be kept across a load.
    static std::vector<QuickChatNode> tree;
    return tree;
}

void writeHeaderComments(CIniFile &ini)
{
    // One existing header comment is enough to skip them all, so repeated saves do not stack up
    // copies and a header the user has changed is left alone.
    if (ini.getHeaderCommentCount() > 0) return;
    for (const char *comment : HeaderComments)
        ini.addHeaderComment(comment);
}

void loadSettingsFromIni(CIniFile &ini, GameSettings &settings)
{
    ini.readFile();
    readSections(ini, settings);
    // The result is not checked: if the file cannot be written, loading still goes on with the
    // values in memory.
    saveSettingsToIni(ini, settings);
    // After the save, which gives a file without messages the default ones:
    // read before, a first run's quick chat would have nothing to offer.
    readQuickChatTree(ini);
    settings.onFinishedLoading();
}

bool saveSettingsToIni(CIniFile &ini, GameSettings &settings)
{
    const IniSettings &values = settings.getIniSettings();
    writeHeaderComments(ini);
    writeHostSection(ini, values);
    writeRecentForeignServers(ini, values);
    writeLoadoutPresets(ini, settings.getLoadoutPresets());
    writeEditorPlugins(ini, values);
    writeConnections(ini, values);
    writeEffectsSection(ini);
    writeSoundsSection(ini, values);
    writeSettingsSection(ini, values);
    writeDiagnosticsSection(ini, values);
    writeLevelsSection(ini);
    writeLevelSkipList(ini, settings.getLevelSkipList());
    writeUpdaterSection(ini, values);
    writeTestingSection(ini, values);
    writeSavedPasswordSections(ini);
    settings.getInputCodeManager().writeKeyBindings(ini);
    writeQuickChatMessages(ini);
    // The delimiter and wildcard go along so that the help text describes the format of the very
    // lines being written.
    writeServerBanList(ini, settings.getBanList().getBanLines(), BanList::getDelimiter(),
                       BanList::getWildcard());
    return ini.writeFile();
}

} // namespace Vyn
