/*
 * Turns a typed chat line into a local handler call or a message to the server, and supplies the
 * candidates for tab completion. One constant table drives both: dispatch searches it by name for
 * a handler, while completion searches it for the kind of argument at a given position. Names
 * missing from the table are forwarded to the server with their arguments. The completion
 * functions return pointers or references to static lists owned here, so callers must not free
 * them. Two helpers stand apart from the table: one rearranges bot arguments, the other screens
 * file names.
 */
#include "client/ChatCommands.h"

#include "client/ChatCommandHandlers.h"
#include "client/ClientGame.h"
#include "game/ClientInfo.h"

#include <algorithm>
#include <strings.h>

namespace Vyn
{

namespace
{
using namespace ChatHandlers;

// One-letter names keep the table rows narrow. The kinds in a row stand in argument order, and the
// number after them must equal how many are listed, since completion uses it as the bound when
// indexing them. Row names must be lowercase, because dispatch lowercases the typed word and then
// compares exactly. The number of rows must also match ChatCommandCount: extra rows do not
// compile, and missing ones leave entries with a null name that the searches would read.
constexpr ChatCommandArgKind P = PlayerNameArg, T = TeamNameArg, I = IntegerArg, X = TextArg;

} // namespace

// clang-format off
const std::array<ChatCommandInfo, ChatCommandCount> chatCommands = {{
    {"dlmap",    dlmapHandler,    {X}, 1, AdvancedCommands, 0, 1, {"<level>"}, "Download the level from the online level database"},
    {"rate",     rateHandler,     {X}, 1, AdvancedCommands, 0, 1, {"<up | neutral | down>"}, "Rate this level on the level database (up or down)"},
    {"password", passwordHandler, {X}, 1, AdvancedCommands, 0, 1, {"<password>"}, "Request admin or level change permissions"},
    {"servvol",  servvolHandler,  {I}, 1, AdvancedCommands, 0, 1, {"<0-10>"}, "Set volume of server"},
    {"getmap",   getmapHandler,   {X}, 1, AdvancedCommands, 1, 1, {"[file]"}, "Save currently playing level in [file], if allowed"},
    {"idle",     idleHandler,     {},  0, AdvancedCommands, 1, 1, {}, "Place client in idle mode (AFK)"},
    {"pm",       pmHandler,       {P, X}, 2, AdvancedCommands, 1, 1, {"<name>", "<message>"}, "Send private message to player"},
    {"mute",     muteHandler,     {P}, 1, AdvancedCommands, 1, 1, {"<name>"}, "Toggle hiding chat messages from <name>"},
    {"vmute",    vmuteHandler,    {P}, 1, AdvancedCommands, 1, 1, {"<name>"}, "Toggle muting voice chat from <name>"},

    {"mvol",  mvolHandler,  {I}, 1, SoundCommands, 2, 1, {"<0-10>"}, "Set music volume"},
    {"svol",  svolHandler,  {I}, 1, SoundCommands, 2, 1, {"<0-10>"}, "Set SFX volume"},
    {"vvol",  vvolHandler,  {I}, 1, SoundCommands, 2, 1, {"<0-10>"}, "Set voice chat volume"},
    {"mnext", mnextHandler, {},  0, SoundCommands, 2, 1, {}, "Play next track in the music list"},
    {"mprev", mprevHandler, {},  0, SoundCommands, 2, 1, {}, "Play previous track in the music list"},

    {"add",           addHandler,           {I}, 1, LevelCommands, 0, 1, {"<time in minutes>"}, "Add time to the current game"},
    {"next",          nextHandler,          {},  0, LevelCommands, 0, 1, {}, "Start next level"},
    {"prev",          prevHandler,          {},  0, LevelCommands, 0, 1, {}, "Replay previous level"},
    {"restart",       restartHandler,       {},  0, LevelCommands, 0, 1, {}, "Restart current level"},
    {"random",        randomHandler,        {},  0, LevelCommands, 0, 1, {}, "Start random level"},
    {"shownextlevel", shownextlevelHandler, {},  0, LevelCommands, 0, 1, {}, "Show name of the next level"},
    {"settime",       settimeHandler,       {I}, 1, LevelCommands, 0, 1, {"<time in minutes>"}, "Set play time for the level"},
    {"setscore",      setscoreHandler,      {I}, 1, LevelCommands, 0, 1, {"<score>"}, "Set score to win the level"},
    {"resetscore",    resetscoreHandler,    {},  0, LevelCommands, 0, 1, {}, "Reset all scores to zero"},
    {"addbot",        addbotHandler,        {X, T, X}, 3, LevelCommands, 1, 2, {"[file]", "[team name or num]", "[args]"}, "Add bot from [file] to [team num], pass [args] to bot"},
    {"addbots",       addbotsHandler,       {I, X, T, X}, 4, LevelCommands, 1, 2, {"[count]", "[file]", "[team name or num]", "[args]"}, "Add [count] bots from [file] to [team num], pass [args] to bot"},
    {"kickbot",       kickbotHandler,       {},  0, LevelCommands, 1, 1, {}, "Kick most recently added bot"},
    {"kickbots",      kickbotsHandler,      {},  0, LevelCommands, 1, 1, {}, "Kick all bots"},

    {"announce",           announceHandler,           {X}, 1, AdminCommands, 0, 1, {"<announcement>"}, "Announce an important message"},
    {"kick",               kickHandler,               {P}, 1, AdminCommands, 0, 1, {"<name>"}, "Kick a player from the game"},
    {"ban",                banHandler,                {P, I}, 2, AdminCommands, 0, 1, {"<name>", "[duration]"}, "Ban a player from the server (IP-based, def. = 60 mins)"},
    {"banip",              banipHandler,              {X, I}, 2, AdminCommands, 0, 1, {"<ip>", "[duration]"}, "Ban an IP address from the server (def. = 60 mins)"},
    {"setlevpass",         setlevpassHandler,         {X}, 1, AdminCommands, 0, 1, {"[passwd]"}, "Set level change password (use blank to clear)"},
    {"setserverpass",      setserverpassHandler,      {X}, 1, AdminCommands, 0, 1, {"<passwd>"}, "Set server password (use blank to clear)"},
    {"leveldir",           leveldirHandler,           {X}, 1, AdminCommands, 0, 1, {"<new level folder>"}, "Set leveldir param on the server (changes levels available)"},
    {"setservername",      setservernameHandler,      {X}, 1, AdminCommands, 0, 1, {"<name>"}, "Set server name"},
    {"setserverdescr",     setserverdescrHandler,     {X}, 1, AdminCommands, 0, 1, {"<descr>"}, "Set server description"},
    {"deletecurrentlevel", deletecurrentlevelHandler, {},  0, AdminCommands, 0, 1, {}, "Mark current level as deleted"},
    {"undeletelevel",      undeletelevelHandler,      {},  0, AdminCommands, 0, 1, {}, "Undelete most recently deleted level"},
    {"gmute",              gmuteHandler,              {P}, 1, AdminCommands, 0, 1, {"<name>"}, "Globally mute/unmute a player"},
    {"rename",             renameHandler,             {P, X}, 2, AdminCommands, 0, 1, {"<from>", "<to>"}, "Give a player a new name"},
    {"maxbots",            maxbotsHandler,            {I}, 1, AdminCommands, 0, 1, {"<count>"}, "Set the maximum bots allowed for this server"},
    {"shuffle",            shuffleHandler,            {},  0, AdminCommands, 0, 1, {}, "Randomly reshuffle teams"},

    {"setownerpass", setownerpassHandler, {X}, 1, OwnerCommands, 0, 1, {"[passwd]"}, "Set owner password"},
    {"setadminpass", setadminpassHandler, {X}, 1, OwnerCommands, 0, 1, {"[passwd]"}, "Set admin password"},
    {"shutdown",     shutdownHandler,     {I, X}, 2, OwnerCommands, 0, 1, {"[time]", "[message]"}, "Start orderly shutdown of server (def. = 10 secs)"},

    {"showcoords", showcoordsHandler, {},  0, DebugCommands, 0, 1, {}, "Show ship coordinates"},
    {"showzones",  showzonesHandler,  {},  0, DebugCommands, 0, 1, {}, "Show bot nav mesh zones"},
    {"showids",    showidsHandler,    {},  0, DebugCommands, 0, 1, {}, "Show object ids"},
    {"showpaths",  showpathsHandler,  {},  0, DebugCommands, 0, 1, {}, "Show robot navigation paths"},
    {"showbots",   showbotsHandler,   {},  0, DebugCommands, 0, 1, {}, "Show all robots"},
    {"pausebots",  pausebotsHandler,  {},  0, DebugCommands, 0, 1, {}, "Pause all bots.  Reissue to start again."},
    {"stepbots",   stepbotsHandler,   {I}, 1, DebugCommands, 1, 1, {"[steps]"}, "Advance bots by number of steps (default = 1)"},
    {"linewidth",  linewidthHandler,  {I}, 1, DebugCommands, 1, 1, {"[number]"}, "Change width of all lines (default = 2)"},
    {"maxfps",     maxfpsHandler,     {I}, 1, DebugCommands, 1, 1, {"<number>"}, "Set maximum speed of game in frames per second"},
    {"lag",        lagHandler,        {I, I, I, I}, 4, DebugCommands, 1, 2, {"<send lag>", "[% of send drop packets]", "[receive lag]", "[% of receive drop packets]"}, "Set additional lag and dropped packets for testing bad networks"},
    {"clearcache", clearcacheHandler, {},  0, DebugCommands, 1, 1, {}, "Clear any cached scripts, forcing them to be reloaded"},
}};
// clang-format on

void dispatchChatCommand(ClientGame &game, const std::string &line)
{
    // The words keep the case in which they were typed; only a copy of the first is lowercased
    // below for the search.
    const Words words = parseCommandWords(line);
    // Must come before any use of words[0], here or in forwardCommandToServer.
    if (words.empty()) return;
    // Checked ahead of the table search, so without a connection even purely local commands end in
    // this error.
    if (!game.hasConnectionToServer())
    {
        game.showErrorLine("!!! Not connected to server");
        return;
    }
    // Makes "PM" and "pm" reach the same row.
    const std::string name = lcase(words[0]);
    for (const ChatCommandInfo &row : chatCommands)
        if (name == row.name)
        {
            // The handler gets both the split words and the untouched line. The return afterwards
            // keeps a handled command from also being forwarded by this function.
            row.handler(game, words, line);
            return;
        }
    // No row matched, so the server gets to decide what the command means.
    forwardCommandToServer(game, words);
}

// Expects at least one word, because words[0] is read unconditionally. The words {"foo", "a", "b"}
// become command "foo" with arguments {"a", "b"}.
void forwardCommandToServer(ClientGame &game, const Words &words)
{
    // Starts at index 1 since the command name travels separately; a command without arguments
    // sends an empty list.
    TNL::Vector<TNL::StringPtr> args;
    for (size_t i = 1; i < words.size(); i++)
        args.push_back(TNL::StringPtr(words[i].c_str()));
    game.sendCommand(StringTableEntry(words[0].c_str()), args);
}

// Ignores case by itself, so callers can pass the word as typed. Returns null for an unknown name;
// otherwise the pointer refers to the constant table and stays valid.
const ChatCommandInfo *findChatCommand(const std::string &name)
{
    for (const ChatCommandInfo &row : chatCommands)
        if (strcasecmp(name.c_str(), row.name) == 0) return &row;
    return nullptr;
}

// argIndex 0 is the command word itself and 1 is its first argument. Null means there is nothing
// to offer. Player and team lists are refilled on each request, so a caller that needs the
// contents beyond the next call must copy them.
const std::vector<std::string> *completionCandidates(ClientGame &game, const std::string &commandWord,
                                                     S32 argIndex)
{
    // commandWord is not consulted here, as it is still being typed.
    if (argIndex == 0) return &sortedCommandNames();
    if (argIndex < 0) return nullptr;
    const ChatCommandInfo *row = findChatCommand(commandWord);
    if (!row || argIndex > row->argCount) return nullptr;

    static std::vector<std::string> playerNames, teamNames;
    // Arguments count from 1 but the kinds from 0. For "pm", argument 1 reads kind 0 and yields
    // player names; argument 2 reads kind 1, which is text, and yields null.
    switch (row->argKinds[size_t(argIndex - 1)])
    {
    case PlayerNameArg:
        // Clearing first drops players who have left since the last request.
        playerNames.clear();
        for (const RefPtr<ClientInfo> &info : game.getClientInfos())
            playerNames.push_back(info->getName().getString());
        return &playerNames;
    case TeamNameArg:
        // Names are added in team index order, not sorted.
        teamNames.clear();
        for (S32 i = 0; i < game.getTeamCount(); i++)
            teamNames.push_back(game.getTeamName(i).getString());
        return &teamNames;
    default:
        return nullptr;
    }
}

const std::vector<std::string> &sortedCommandNames()
{
    // Built on the first call and then reused, which cannot go stale because the table is
    // constant.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const ChatCommandInfo &row : chatCommands)
            list.push_back(row.name);
        // Compares without regard to case, matching how findChatCommand looks names up.
        std::sort(list.begin(), list.end(),
                  [](const std::string &a, const std::string &b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        return list;
    }();
    return names;
}

// Takes arguments with the file first and the team second, and puts the team first. With "Red" at
// index 1, {"bot", "Red", "x"} becomes {"1", "bot", "x"}. Run it once per list: a second pass
// would look up "bot" as a team name. An empty list passes through and returns true.
bool fixupBotArgs(TNL::Vector<StringTableEntry> &args, ClientGame &game)
{
    // Digits are taken as a team index without checking that such a team exists; anything else is
    // looked up by name.
    if (args.size() >= 2 && !isAllDigits(args[1].getString()))
    {
        const S32 team = game.getTeamIndexFromName(args[1].getString());
        // Leaves before anything is written, so on false the arguments are unchanged.
        if (team == NoTeamIndex)
        {
            game.showErrorLine("!!! Invalid team specified");
            return false;
        }
        args[1] = StringTableEntry(itos(team).c_str());
    }
    // A first argument made of digits counts as already in place, so no reordering happens.
    if (args.size() > 0 && isAllDigits(args[0].getString())) return true;
    if (args.size() >= 2)
        std::swap(args[0], args[1]);
    else if (args.size() == 1)
    {
        // Copied out first, because clear() removes the element it comes from.
        const StringTableEntry file = args[0];
        args.clear();
        // With only a file given, "-3" fills the team position so that the file still ends up
        // second.
        args.push_back(StringTableEntry("-3"));
        args.push_back(file);
    }
    return true;
}

// Accepts "arena.level" but rejects an empty name, "maps/arena" and "C:arena". Two adjacent dots
// are refused anywhere, so "my..level" fails as well. Only the text is examined; whether the file
// exists is not.
bool isBareFileName(const std::string &name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

} // namespace Vyn
