// The client's chat commands: the one fixed table of the 56 commands a
// player types in the chat entry as a line starting with "/" (or without
// the slash in command mode), the dispatch that runs a row's handler or
// hands an unknown command to the server, and the candidate lists of tab
// completion. The in-game help pages read the same table.
//
// Every handler checks the local player's rights and its arguments first;
// a refusal shows one "!!! " line and sends nothing. Rights shown here are
// only the client's view: the server checks every request again. Main
// thread only.
#pragma once

#include "core/StringUtils.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

using TNL::S32;
using TNL::StringTableEntry;

class ClientGame;

enum ChatCommandArgKind : S32
{
    PlayerNameArg = 0,
    TeamNameArg = 1,
    IntegerArg = 2,
    TextArg = 3,
};

// Help pages of the commands, in table order.
enum ChatCommandCategory : S32
{
    AdvancedCommands = 0,
    SoundCommands = 1,
    LevelCommands = 2,
    AdminCommands = 3,
    OwnerCommands = 4,
    DebugCommands = 5,
};

constexpr size_t MaxCommandArgs = 9;
constexpr size_t ChatCommandCount = 56;

// words is the whole parsed line (word 0 the command word as typed); line
// is the line as typed, for the commands that take the rest of it verbatim.
using ChatCommandHandler = void (*)(ClientGame &game, const Words &words, const std::string &line);

struct ChatCommandInfo
{
    const char *name; // lower case, no slash; unique
    ChatCommandHandler handler;
    std::array<ChatCommandArgKind, MaxCommandArgs> argKinds;
    S32 argCount;     // arguments shown in help and offered to completion
    S32 helpCategory; // ChatCommandCategory; rows ascend by it
    S32 helpGroup;    // a rise from one row to the next draws a separator
    S32 helpLines;    // 1: help on the command's line; else on its own line
    std::array<const char *, MaxCommandArgs> argHelp;
    const char *helpText;
};

extern const std::array<ChatCommandInfo, ChatCommandCount> chatCommands;

// Runs one command line, with or without its leading "/". Without a
// connection to a game server only the not-connected line is shown.
void dispatchChatCommand(ClientGame &game, const std::string &line);
// A command the table does not hold goes to the server as typed.
void forwardCommandToServer(ClientGame &game, const Words &words);
// The row named so ignoring case, or null.
const ChatCommandInfo *findChatCommand(const std::string &name);
// Completion candidates: argIndex 0 the sorted command names; k the
// player or team names for argument k of the command; null for none. The
// lists are refilled on every call and live until the next one.
const std::vector<std::string> *completionCandidates(ClientGame &game, const std::string &commandWord,
                                                     S32 argIndex);
// The 56 names, ordered ignoring case; filled on the first call.
const std::vector<std::string> &sortedCommandNames();

// The server wants the team first, then the bot file, then the bot's own
// arguments; the player types the file first. A team named by word becomes
// its index; false, with the refusal shown, for an unknown team.
bool fixupBotArgs(TNL::Vector<StringTableEntry> &args, ClientGame &game);

// A file name for /getmap: a bare name in the current folder, no folder
// part, no "..", not absolute.
bool isBareFileName(const std::string &name);

} // namespace Vyn
