/*
 * Converts the list-like sections of the main INI file to and from memory, one reader and writer
 * per section apart from the connection lists, which share a reader. Most readers collect values
 * and ignore key names, so the writers are free to renumber the keys. Recent servers, skipped
 * levels and bans are rewritten whole through replaceListKeys. Loadout presets and editor plugins
 * are merged instead, because the file may hold entries there that memory does not, and those have
 * to survive a save.
 */
#include "config/ListSections.h"

#include "core/StringUtils.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

namespace
{
const std::vector<std::string> ConnectionsHelp = {
    HelpRuleLine,
    " AlwaysPingList - Always try to contact these servers (comma separated list); Format: IP:IPAddress:Port",
    "                  Include 'IP:Broadcast:28000' to search LAN for local servers on default port",
    HelpRuleLine,
};

const std::vector<std::string> RecentServersHelp = {
    HelpRuleLine,
    " This section contains a list of the most recent servers seen; used as a fallback if we can't reach the "
    "master",
    " Please be aware that this section will be automatically regenerated, and any changes you make will be "
    "overwritten",
    HelpRuleLine,
};

const std::vector<std::string> LoadoutPresetsHelp = {
    HelpRuleLine,
    " Loadout presets are stored here.  You can manage these manually if you like, but it is usually easier",
    " to let the game do it for you.  Pressing Ctrl-1 will copy your current loadout into the first preset, "
    "etc.",
    " If you do choose to modify these, it is important to note that the modules come first, then the "
    "weapons.",
    " The order is the same as you would enter them when defining a loadout in-game.",
    HelpRuleLine,
};

const std::vector<std::string> EditorPluginsHelp = {
    HelpRuleLine,
    " Editor plugins are lua scripts that can add extra functionality to the editor.  You can specify",
    " here using the following format:",
    " Plugin1=Key1|ScriptName.lua|Script help string",
    " ... etc ...",
    " The names of the presets are not important, and can be changed. Key combos follow the general form of",
    " Ctrl+Alt+Shift+Meta+Super+key (omit unneeded modifiers, you can get correct Input Strings from the ",
    " diagnostics screen).  Scripts should be stored in the plugins folder  in the install directory. Please",
    " see the Vantrel wiki for details.",
    HelpRuleLine,
};

const std::vector<std::string> LevelSkipListHelp = {
    HelpRuleLine,
    " Levels listed here will be skipped and will NOT be loaded, even when they are specified in",
    " on the command line.  You can edit this section, but it is really intended for remote",
    " server management.  You will experience slightly better load times if you clean this section",
    " out from time to time.  The names of the keys are not important, and may be changed.",
    " Example:",
    " SkipLevel1=skip_me.level",
    " SkipLevel2=dont_load_me_either.level",
    " ... etc ...",
    HelpRuleLine,
};

// Built on demand, unlike the constant help lists above, because the delimiter and wildcard come
// from the caller. The examples therefore show the same separators as the ban texts written beside
// them. With "|" and "*" passed in, the second example starts with "BanItem1=*|".
std::vector<std::string> banListHelp(const std::string &d, const std::string &w)
{
    return {
        HelpRuleLine,
        " This section contains a list of bans that this dedicated server has enacted",
        " ",
        " Bans are in the following format:",
        "   IP Address " + d + " nickname " + d + " Start time (ISO time format) " + d +
            " Duration in minutes ",
        " ",
        " Examples:",
        "   BanItem0=123.123.123.123" + d + "kolbrandix" + d + "20110131T123000" + d + "30",
        "   BanItem1=" + w + d + "kolbrandix" + d + "20110131T123000" + d + "120",
        "   BanItem2=123.123.123.123" + d + w + d + "20110131T123000" + d + "30",
        " ",
        " Note: Wildcards (" + w + ") may be used for IP address and nickname",
        " ",
        " Note: ISO time format is in the following format: YYYYMMDDTHH24MISS",
        "   YYYY = four digit year, (e.g. 2011)",
        "     MM = month (01 - 12), (e.g. 01)",
        "     DD = day of the month, (e.g. 31)",
        "      T = Just a one character divider between date and time, (will always be T)",
        "   HH24 = hour of the day (0-23), (e.g. 12)",
        "     MI = minute of the hour, (e.g. 30)",
        "     SS = seconds of the minute, (e.g. 00) (we don't really care about these... yet)",
        HelpRuleLine,
    };
}

const char *const LevelExtension = ".level";

// The section keeps its place in the file but holds only the list from now on;
// keys left over from a longer list would come back at the next start.
void replaceListKeys(CIniFile &ini, const char *section, const char *prefix,
                     const std::vector<std::string> &items)
{
    ini.addSection(section);
    // Must come before setAllValues, which would otherwise write over only the keys it numbers. If
    // five servers were stored and three remain, Server3 and Server4 would stay behind. An empty
    // list leaves the section without keys.
    ini.deleteAllKeys(section);
    ini.setAllValues(section, prefix, items);
}

// Help comments that replace whatever the section had.
void replaceHelp(CIniFile &ini, const char *section, const std::vector<std::string> &help)
{
    ini.addSection(section);
    // The old comments go first, so the help appears once and always matches the current text.
    // Notes a user added to such a section are lost with them.
    ini.deleteSectionComments(section);
    addSectionHelp(ini, section, help);
}

std::string presetKey(S32 index)
{
    // Presets are counted from 0 in memory and from 1 in the file: index 0 gives "Preset1" and
    // index 2 gives "Preset3". Reader and writer both build their keys here, so they cannot drift
    // apart.
    return "Preset" + itos(index + 1);
}
} // namespace

// ---- Connections and RecentForeignServers ----

void readConnections(const CIniFile &ini, IniSettings &settings)
{
    // Both lists are emptied before they are filled, so nothing from an earlier load remains after
    // a reload.
    settings.alwaysPingList.clear();
    // Without an AlwaysPingList key the default address is parsed instead, so a new file starts
    // with one entry that searches the local network.
    parseString(ini.getValue(ConnectionsSection, "AlwaysPingList", DefaultAlwaysPingList),
                settings.alwaysPingList, ',');

    settings.recentForeignServers.clear();
    ini.getAllValues(RecentForeignServersSection, settings.recentForeignServers);
}

void writeConnections(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, ConnectionsSection, ConnectionsHelp);
    // The comma is also what readConnections splits on, so an entry must not contain one or it
    // would come back as two.
    ini.setValue(ConnectionsSection, "AlwaysPingList", listToString(settings.alwaysPingList, ','), true);
}

void writeRecentForeignServers(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, RecentForeignServersSection, RecentServersHelp);
    replaceListKeys(ini, RecentForeignServersSection, "Server", settings.recentForeignServers);
}

// ---- LoadoutPresets ----

LoadoutPresetTexts readLoadoutPresets(const CIniFile &ini)
{
    LoadoutPresetTexts presets;
    for (S32 i = 0; i < LoadoutPresetCount; i++)
        presets[i] = ini.getValue(LoadoutPresetsSection, presetKey(i), "");
    return presets;
}

void writeLoadoutPresets(CIniFile &ini, const LoadoutPresetTexts &presets)
{
    addSectionHelp(ini, LoadoutPresetsSection, LoadoutPresetsHelp);
    // The section is not cleared first, unlike the numbered lists: a preset skipped for its empty
    // text would otherwise lose the text the user has in the file.
    for (S32 i = 0; i < LoadoutPresetCount; i++)
        if (!presets[i].empty()) ini.setValue(LoadoutPresetsSection, presetKey(i), presets[i], true);
}

// ---- EditorPlugins ----

void readEditorPlugins(const CIniFile &ini, IniSettings &settings)
{
    // Replaced, not appended to: a reload would otherwise double every binding.
    settings.pluginBindings.clear();
    std::vector<std::string> values;
    ini.getAllValues(EditorPluginsSection, values);
    for (const std::string &value : values)
    {
        // Declared inside the loop so that each line starts with a fresh binding and nothing from
        // a rejected line carries over into the next.
        PluginBinding binding;
        if (parsePluginBinding(value, binding))
            settings.pluginBindings.push_back(binding);
        else
            TNL::logTyped(TNL::LogError,
                          "Error parsing EditorPlugin defnition in INI: too few values (read: %s)",
                          value.c_str());
    }
    // The defaults also apply when the section holds only unusable lines. Removing every plugin
    // from the file therefore brings the defaults back, and the next save writes them out.
    if (settings.pluginBindings.empty()) settings.pluginBindings = IniSettings::getDefaultPluginBindings();
}

void writeEditorPlugins(CIniFile &ini, const IniSettings &settings)
{
    addSectionHelp(ini, EditorPluginsSection, EditorPluginsHelp);

    // The keys that became bindings (and empty ones) are written afresh below;
    // lines the reader could not use stay for the user to mend.
    S32 section = ini.findSection(EditorPluginsSection);
    // Runs from the last key to the first because a deletion moves the later keys down by one.
    // Going forward, deleting key 2 would put the old key 3 in its place and the loop would step
    // past it.
    for (S32 key = ini.getKeyCount(section) - 1; key >= 0; key--)
    {
        PluginBinding unused;
        std::string value = ini.getValue(section, key, "");
        // The same parser decides here and in readEditorPlugins, so a line is removed only if the
        // reader could have turned it into a binding.
        if (value.empty() || parsePluginBinding(value, unused))
            ini.deleteKey(EditorPluginsSection, ini.getKeyName(section, key));
    }

    S32 number = 0;
    for (const PluginBinding &binding : settings.pluginBindings)
    {
        // Takes the next number whose key is free, so a kept line is not overwritten. If an
        // unusable line still sits under Plugin0, the first binding tries Plugin0, finds it taken
        // and becomes Plugin1. The counter is not reset between bindings, so the second starts its
        // search at Plugin2.
        std::string key;
        do
            key = "Plugin" + itos(number++);
        while (ini.findKey(section, key) >= 0);
        ini.setValue(EditorPluginsSection, key, pluginBindingToString(binding), true);
    }
}

// ---- LevelSkipList ----

void readLevelSkipList(const CIniFile &ini, std::vector<std::string> &skipList)
{
    skipList.clear();
    ini.getAllValues(LevelSkipListSection, skipList);
}

void writeLevelSkipList(CIniFile &ini, const std::vector<std::string> &skipList)
{
    replaceHelp(ini, LevelSkipListSection, LevelSkipListHelp);
    std::vector<std::string> names;
    for (const std::string &entry : skipList)
    {
        // Lower-casing comes before the search so that the extension is recognised in any case:
        // "Arena" becomes "arena.level", while "Arena.LEVEL" becomes "arena.level" without a
        // second extension. The search accepts the extension anywhere in the name, not just at its
        // end.
        std::string name = lcase(entry);
        if (name.find(LevelExtension) == std::string::npos) name += LevelExtension;
        names.push_back(name);
    }
    replaceListKeys(ini, LevelSkipListSection, "SkipLevel", names);
}

// ---- ServerBanList ----

std::vector<std::string> readServerBanList(const CIniFile &ini)
{
    std::vector<std::string> bans;
    ini.getAllValues(ServerBanListSection, bans);
    return bans;
}

void writeServerBanList(CIniFile &ini, const std::vector<std::string> &banTexts, const std::string &delimiter,
                        const std::string &wildcard)
{
    // The comments are replaced on every save because they quote the delimiter and wildcard passed
    // in; the keys are replaced separately below.
    replaceHelp(ini, ServerBanListSection, banListHelp(delimiter, wildcard));
    replaceListKeys(ini, ServerBanListSection, "BanItem", banTexts);
}

} // namespace Vyn
