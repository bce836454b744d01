// Runs every section reader and writer of this library over one INI object in
// the main file's load and save orders, with the lists that live outside
// IniSettings held here.
#pragma once

#include "config/HostSection.h"
#include "config/IniFile.h"
#include "config/IniSettings.h"
#include "config/LevelsSection.h"
#include "config/ListSections.h"
#include "config/QuickChatMessages.h"
#include "config/SavedPasswords.h"
#include "config/SettingsSection.h"
#include "config/SoundsDiagnosticsSections.h"

#include <cctype>
#include <string>
#include <vector>

namespace Vyn
{

// Letters, digits and "Button N" as the key-name table numbers them.
inline TNL::S32 testInputCode(const std::string &name)
{
    constexpr TNL::S32 FirstLetter = 11, FirstButton = 233, Unknown = 274;
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return FirstLetter + (std::toupper(static_cast<unsigned char>(name[0])) - 'A');
    const std::string button = "button ";
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind(button, 0) == 0 && lower.size() > button.size())
        return FirstButton + std::stoi(lower.substr(button.size())) - 1;
    return Unknown;
}

struct AllSections
{
    IniSettings settings;
    LoadoutPresetTexts presets;
    std::vector<std::string> skipList;
    std::vector<std::string> bans;
    std::vector<QuickChatNode> quickChat;
    bool noMusicOption = false;

    void load(CIniFile &ini)
    {
        readSoundsSection(noMusicOption, settings, ini);
        readSettingsSection(settings, ini);
        for (TNL::S32 i = 0; i < LoadoutPresetCount; i++)
        {
            std::string text = readLoadoutPresets(ini)[i];
            if (!text.empty()) // the ship code judges validity; here any text counts
                presets[i] = text;
        }
        readEditorPlugins(ini, settings);
        readHostSection(settings, ini);
        readUpdaterSection(ini, settings);
        readDiagnosticsSection(settings, ini);
        readTestingSection(settings, ini);
        readConnections(ini, settings);
        readLevelsSection(ini, settings);
        readLevelSkipList(ini, skipList);
        loadQuickChatMessages(ini, quickChat, testInputCode);
        bans = readServerBanList(ini);
    }

    void save(CIniFile &ini)
    {
        writeHostSection(ini, settings);
        writeRecentForeignServers(ini, settings);
        writeLoadoutPresets(ini, presets);
        writeEditorPlugins(ini, settings);
        writeConnections(ini, settings);
        writeEffectsSection(ini);
        writeSoundsSection(ini, settings);
        writeSettingsSection(ini, settings);
        writeDiagnosticsSection(ini, settings);
        writeLevelsSection(ini);
        writeLevelSkipList(ini, skipList);
        writeUpdaterSection(ini, settings);
        writeTestingSection(ini, settings);
        writeSavedPasswordSections(ini);
        writeQuickChatMessages(ini);
        writeServerBanList(ini, bans, "|", "*");
    }

    // Reads the file into ini, runs the readers, then the writers, then writes.
    bool loadAndSave(CIniFile &ini)
    {
        ini.readFile();
        load(ini);
        save(ini);
        return ini.writeFile();
    }
};

} // namespace Vyn
