/*
 * Copies the hosting settings between an IniSettings object and the Host section of an INI model,
 * one key per field. Reading hands each field's present value to the getter as the fallback, so
 * the caller fills the fields with defaults first. Writing puts the help block in place and then
 * stores the fields, in memory only; the file changes when CIniFile::writeFile runs. Both
 * directions must use the same key for a field, or a saved setting would not come back.
 */
#include "config/HostSection.h"

#include "tnl/tnlLog.h"

#include <string>
#include <vector>

namespace Vyn
{

namespace
{
const char *const Section = HostSectionName;

// Built on the first call and then shared by later ones. Each entry becomes one comment line; its
// leading space belongs to the text, because the INI writer puts the semicolon directly in front.
const std::vector<std::string> &hostHelp()
{
    // Adjacent literals without a comma join into one entry, which is how long lines are wrapped
    // here; a comma lost between two entries would fuse two help lines. New wording reaches a file
    // only when its Host section has no comments yet, since addSectionHelp leaves an existing
    // block alone.
    static const std::vector<std::string> help = {
        HelpRuleLine,
        " The Host section contains entries that configure the game when you are hosting",
        " ServerName - The name others will see when they are browsing for servers (max 20 chars)",
        " ServerAddress - The address of your server, e.g. IP:localhost:1234 or IP:192.0.2.44:8000 or "
        "IP:myserver.example.org:8888 (leave blank to let the system decide)",
        " ServerDescription - A one line description of your server.  Please include nickname and physical "
        "location!",
        " ServerPassword - You can require players to use a password to play on your server.  Leave blank to "
        "grant "
        "access to all.",
        " OwnerPassword - Super admin password.  Gives admin rights + power over admins.  Do not give this "
        "out!",
        " AdminPassword - Use this password to manage players & change levels on your server.",
        " LevelChangePassword - Use this password to change levels on your server.  Leave blank to grant "
        "access to "
        "all.",
        " LevelDir - Specify where level files are stored; can be overridden on command line with -leveldir "
        "param.",
        " MaxPlayers - The max number of players that can play on your server.",
        " MaxBots - The max number of bots allowed on this server.",
        " BotsBalanceTeams - Enable bot auto-balancing in each level.",
        " MinBalancedPlayers - The minimum number of players ensured in each map.  Bots will be added up to "
        "this "
        "number.",
        " BotsAlwaysBalanceTeams - If set to true, the teams will always be balanced, even if the minimum "
        "number of "
        "players has been met.",
        " EnableServerVoiceChat - If false, prevents any voice chat in a server.",
        " AlertsVolume - Volume of audio alerts when players join or leave game from 0 (mute) to 10 (full "
        "bore).",
        " MaxFPS - Maximum FPS the dedicaetd server will run at.  Higher values use more CPU, lower may "
        "increase lag "
        "(default = 100).",
        " RandomLevels - When current level ends, this can enable randomly switching to any available "
        "levels.",
        " SkipUploads - When current level ends, enables skipping all uploaded levels.",
        " AllowGetMap - When getmap is allowed, anyone can download the current level using the /getmap "
        "command.",
        " AllowDataConnections - When data connections are allowed, anyone with the admin password can "
        "upload or "
        "download levels, bots, or",
        "                        levelGen scripts.  This feature is probably insecure, and should be "
        "DISABLED unless "
        "you require the functionality.",
        " LogStats - Save game stats locally to built-in sqlite database (saves the same stats as are sent "
        "to the "
        "master)",
        " DefaultRobotScript - If user adds a robot, this script is used if none is specified",
        " GlobalLevelScript - Specify a levelgen that will get run on every level",
        " MySqlStatsDatabaseCredentials - If MySql integration has been compiled in (which it probably "
        "hasn't been), "
        "you can specify the",
        "                                 database server, database name, login, and password as a comma "
        "delimeted "
        "list",
        " VoteLength - number of seconds the voting will last, zero will disable voting.",
        " VoteRetryLength - When vote fail, the vote caller is unable to vote until after this number of "
        "seconds.",
        " Vote Strengths - Vote will pass when sum of all vote strengths is bigger then zero.",
        HelpRuleLine,
    };
    return help;
}

// The field is both fallback and target. A key with nothing after its equals sign empties the
// field; only an absent key keeps it.
void readText(const CIniFile &ini, const char *key, std::string &field)
{
    field = ini.getValue(Section, key, field);
}

// Takes the number at the start of the value, so "12 players" gives 12. No range is checked here;
// limits are up to the caller.
void readInt(const CIniFile &ini, const char *key, S32 &field)
{
    field = ini.getValueI(Section, key, field);
}

// A present value is true only when it spells yes, in upper or lower case: YES gives true, while
// True, On and 1 give false.
void readYesNo(const CIniFile &ini, const char *key, bool &field)
{
    field = ini.getValueYN(Section, key, field);
}
} // namespace

void readHostSection(IniSettings &s, const CIniFile &ini)
{
    readText(ini, "ServerName", s.serverName);
    readText(ini, "ServerAddress", s.serverAddress);
    readText(ini, "ServerDescription", s.serverDescription);
    readText(ini, "ServerPassword", s.serverPassword);
    readText(ini, "OwnerPassword", s.ownerPassword);
    readText(ini, "AdminPassword", s.adminPassword);
    readText(ini, "LevelChangePassword", s.levelChangePassword);
    readText(ini, "LevelDir", s.levelDir);
    readInt(ini, "MaxPlayers", s.maxPlayers);
    // Keeps the value as written beside the parsed number, so the two can differ: "16 max" gives
    // maxPlayers 16 and maxPlayersText "16 max".
    s.maxPlayersText = ini.getValue(Section, "MaxPlayers");
    readInt(ini, "MaxBots", s.maxBots);
    readYesNo(ini, "BotsBalanceTeams", s.botsBalanceTeams);
    readInt(ini, "MinBalancedPlayers", s.minBalancedPlayers);
    // Only the upper end is capped; a negative number passes through. The warning comes before the
    // assignment because it prints the number that was asked for.
    if (s.minBalancedPlayers > MaxRobotCount)
    {
        TNL::logTyped(TNL::LogConfigurationError,
                      "MinBalancedPlayers %d is more than the %d robots a server runs; %d used",
                      s.minBalancedPlayers, MaxRobotCount, MaxRobotCount);
        s.minBalancedPlayers = MaxRobotCount;
    }
    readYesNo(ini, "BotsAlwaysBalanceTeams", s.botsAlwaysBalanceTeams);
    readYesNo(ini, "EnableServerVoiceChat", s.enableServerVoiceChat);
    // The file counts the volume in tenths, the field as a fraction: 7 stands for 0.7, while 15
    // ends as 1 and -2 as 0. The fallback is turned into tenths first because the getter's result
    // is converted back wherever it came from.
    s.alertsVolume = clampToUnitRange(
        tenthsToVolume(ini.getValueI(Section, "AlertsVolume", volumeToTenths(s.alertsVolume))));
    readYesNo(ini, "AllowGetMap", s.allowGetMap);
    readYesNo(ini, "AllowDataConnections", s.allowDataConnections);
    // Goes through a local so that a number below 1 never reaches the field: with 100 in the
    // field, MaxFPS=0 leaves 100, and the next write puts 100 in place of the 0.
    S32 maxFps = ini.getValueI(Section, "MaxFPS", s.maxDedicatedFps);
    if (maxFps >= 1) s.maxDedicatedFps = maxFps;
    readYesNo(ini, "LogStats", s.logStats);
    readYesNo(ini, "RandomLevels", s.randomLevels);
    readYesNo(ini, "SkipUploads", s.skipUploads);
    readYesNo(ini, "AllowMapUpload", s.allowMapUpload);
    readYesNo(ini, "AllowAdminMapUpload", s.allowAdminMapUpload);
    readYesNo(ini, "AllowLevelgenUpload", s.allowLevelgenUpload);
    readYesNo(ini, "VoteEnable", s.voteEnable);
    readInt(ini, "VoteLength", s.voteLength);
    readInt(ini, "VoteLengthToChangeTeam", s.voteLengthToChangeTeam);
    readInt(ini, "VoteRetryLength", s.voteRetryLength);
    // By the help text a vote passes when the strengths add up to more than zero, so the sign
    // matters and no range is imposed: -1 stays -1.
    readInt(ini, "VoteYesStrength", s.voteYesStrength);
    readInt(ini, "VoteNoStrength", s.voteNoStrength);
    readInt(ini, "VoteNothingStrength", s.voteNothingStrength);
    readYesNo(ini, "AllowTeamChanging", s.allowTeamChanging);
    readText(ini, "DefaultRobotScript", s.defaultRobotScript);
    readText(ini, "GlobalLevelScript", s.globalLevelScript);
}

// Each call passes true for create: a missing key is appended and an existing one is overwritten
// where it stands. The order of the calls therefore sets the layout of a new section but does not
// rearrange an old one. Keys not named here stay as they are.
void writeHostSection(CIniFile &ini, const IniSettings &s)
{
    addSectionHelp(ini, Section, hostHelp());
    ini.setValue(Section, "ServerName", s.serverName, true);
    ini.setValue(Section, "ServerAddress", s.serverAddress, true);
    ini.setValue(Section, "ServerDescription", s.serverDescription, true);
    ini.setValue(Section, "ServerPassword", s.serverPassword, true);
    ini.setValue(Section, "OwnerPassword", s.ownerPassword, true);
    ini.setValue(Section, "AdminPassword", s.adminPassword, true);
    ini.setValue(Section, "LevelChangePassword", s.levelChangePassword, true);
    ini.setValue(Section, "LevelDir", s.levelDir, true);
    // Stores the number, not maxPlayersText, so a value read as "16 max" is saved as 16.
    ini.setValueI(Section, "MaxPlayers", s.maxPlayers, true);
    ini.setValueI(Section, "MaxBots", s.maxBots, true);
    ini.setValueYN(Section, "BotsBalanceTeams", s.botsBalanceTeams, true);
    ini.setValueI(Section, "MinBalancedPlayers", s.minBalancedPlayers, true);
    ini.setValueYN(Section, "BotsAlwaysBalanceTeams", s.botsAlwaysBalanceTeams, true);
    ini.setValueYN(Section, "EnableServerVoiceChat", s.enableServerVoiceChat, true);
    ini.setValueYN(Section, "AllowTeamChanging", s.allowTeamChanging, true);
    // Back to the file's scale of whole tenths; a finer fraction does not survive a save and
    // reload.
    ini.setValueI(Section, "AlertsVolume", volumeToTenths(s.alertsVolume), true);
    ini.setValueYN(Section, "AllowGetMap", s.allowGetMap, true);
    ini.setValueYN(Section, "AllowDataConnections", s.allowDataConnections, true);
    ini.setValueI(Section, "MaxFPS", s.maxDedicatedFps, true);
    ini.setValueYN(Section, "LogStats", s.logStats, true);
    ini.setValueYN(Section, "RandomLevels", s.randomLevels, true);
    ini.setValueYN(Section, "SkipUploads", s.skipUploads, true);
    ini.setValueYN(Section, "AllowMapUpload", s.allowMapUpload, true);
    ini.setValueYN(Section, "AllowAdminMapUpload", s.allowAdminMapUpload, true);
    ini.setValueYN(Section, "AllowLevelgenUpload", s.allowLevelgenUpload, true);
    ini.setValueYN(Section, "VoteEnable", s.voteEnable, true);
    ini.setValueI(Section, "VoteLength", s.voteLength, true);
    ini.setValueI(Section, "VoteLengthToChangeTeam", s.voteLengthToChangeTeam, true);
    ini.setValueI(Section, "VoteRetryLength", s.voteRetryLength, true);
    ini.setValueI(Section, "VoteYesStrength", s.voteYesStrength, true);
    ini.setValueI(Section, "VoteNoStrength", s.voteNoStrength, true);
    ini.setValueI(Section, "VoteNothingStrength", s.voteNothingStrength, true);
    ini.setValue(Section, "DefaultRobotScript", s.defaultRobotScript, true);
    ini.setValue(Section, "GlobalLevelScript", s.globalLevelScript, true);
}

} // namespace Vyn
