// The command line: the table of options whose values serve the rest of the
// run, the table of run-and-exit commands, the parser that files every
// argument into the value list of its parameter, and the help text built from
// both tables. GameSettings owns the value lists and ends the process when
// parsing fails; the parser here only reports. The run-and-exit actions end
// the process themselves.
#pragma once

#include "tnl/tnlTypes.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

class GameSettings;

enum CmdLineArgKind : TNL::S32
{
    NO_PARAMETERS, // a flag: each occurrence stores "true"
    ONE_REQUIRED,
    TWO_REQUIRED,
    FOUR_REQUIRED,
    ALL_REMAINING, // every remaining argument, at least one
};

// Index of the value list that receives an option's values.
enum ParamId : TNL::S32
{
    LOGIN_NAME = 0,
    LOGIN_PASSWORD,
    WINDOW_MODE,
    FULLSCREEN_MODE,
    FULLSCREEN_STRETCH,
    WINDOW_POS,
    WINDOW_WIDTH,
    USE_STICK,
    NO_MUSIC,
    MASTER_ADDRESS,
    DEDICATED,
    SERVER_PASSWORD,
    OWNER_PASSWORD,
    ADMIN_PASSWORD,
    NO_ADMIN_PASSWORD,
    LEVEL_CHANGE_PASSWORD,
    NO_LEVEL_CHANGE_PASSWORD,
    HOST_NAME,
    HOST_DESCRIPTION,
    MAX_PLAYERS_PARAM,
    HOST_ADDRESS,
    LEVEL_LIST,
    ROOT_DATA_DIR,
    PLUGIN_DIR,
    LEVEL_DIR,
    INI_DIR,
    LOG_DIR,
    SCRIPTS_DIR,
    ROBOT_DIR,
    SCREENSHOT_DIR,
    SFX_DIR,
    MUSIC_DIR,
    FONTS_DIR,
    SIMULATED_LOSS,
    SIMULATED_LAG,
    SIMULATED_STUTTER,
    FORCE_UPDATE,
    GET_RESOURCE,
    SEND_RESOURCE,
    SHOW_RULES,
    PARAM_ID_UNUSED, // no option stores here
    SHOW_HELP,

    PARAM_COUNT = 42,
};

// One value list per parameter, in the order the arguments gave them.
using CmdLineParamValues = std::array<std::vector<std::string>, PARAM_COUNT>;

// The action of a run-and-exit command; it ends the process.
using CmdLineAction = void (*)(GameSettings &settings, const std::vector<std::string> &values);

struct CmdLineParamInfo
{
    const char *name; // without the leading dash; compared exactly
    CmdLineArgKind argKind;
    ParamId paramId;
    TNL::S32 helpGroup;  // 0 to CmdLineHelpGroupCount - 1
    const char *argText; // shown after the name in the help; "" for flags
    const char *helpText;
    const char *errorText; // printed when the arguments are missing
};

struct CmdLineDirectiveInfo
{
    const char *name;
    CmdLineArgKind argKind;
    ParamId paramId;
    TNL::S32 helpGroup;
    CmdLineAction action;
    const char *argText;
    const char *helpText;
    const char *errorText; // the usage line
};

constexpr TNL::S32 CmdLineOptionCount = 37;
constexpr TNL::S32 CmdLineDirectiveCount = 4;
constexpr TNL::S32 CmdLineHelpGroupCount = 7;
constexpr TNL::S32 CmdLineHelpWidth = 110; // columns of the wrapped help

const std::array<CmdLineParamInfo, CmdLineOptionCount> &getCmdLineOptions();
const std::array<CmdLineDirectiveInfo, CmdLineDirectiveCount> &getCmdLineDirectives();

// What parsing found wrong: the text to print (with its newline) and the exit code.
struct CmdLineParseResult
{
    bool ok = true;
    std::string message;
    TNL::S32 exitCode = 0;
};

// Files args (the arguments after the program's name) into values; values
// are appended, never replaced. Stops at the first failure: an argument that
// is no option, or an option without the arguments it needs (an argument
// starting with "-" is never a value, except under -levels).
CmdLineParseResult parseCmdLineParams(const std::vector<std::string> &args, CmdLineParamValues &values);

// Takes the arguments of one option of the given kind starting at index
// first: appends them to values and returns the index of the next argument
// to parse, or -1 when the option lacks arguments.
TNL::S32 takeCmdLineArgs(TNL::S32 first, const std::vector<std::string> &args, CmdLineArgKind kind,
                         std::vector<std::string> &values);

// The help: both tables grouped, word-wrapped, then the notes.
std::string formatCmdLineHelp();

// Pieces of text at most width characters long (one more where a word does
// not fit), cut before the last space that keeps them within width.
std::vector<std::string> wrapCmdLineText(const std::string &text, TNL::S32 width);

// The run-and-exit actions; each ends the process.
void printHelp(GameSettings &settings, const std::vector<std::string> &values);
void rulesCallback(GameSettings &settings, const std::vector<std::string> &values);
void getResCallback(GameSettings &settings, const std::vector<std::string> &values);
void sendResCallback(GameSettings &settings, const std::vector<std::string> &values);

// What the run-and-exit commands need of the game's higher layers (the
// resource transfer and the rules text); start-up hands an implementation to
// GameSettings before the commands run.
class CmdLineServices
{
  public:
    virtual ~CmdLineServices();

    // Fetches the named resource from the server (ResourceFetch) or sends the
    // local one to it (ResourceSend); prints its own messages and ends the process.
    virtual void transferResource(GameSettings &settings, const std::string &serverAddress,
                                  const std::string &adminPassword, const std::string &resourceName,
                                  const std::string &resourceType, TNL::S32 direction) = 0;
    // Prints the rules of the game to standard output.
    virtual void printRules() = 0;
};

constexpr TNL::S32 ResourceFetch = 0;
constexpr TNL::S32 ResourceSend = 1;

// Ends the process with the exit code after flushing standard output.
[[noreturn]] void exitCmdLine(TNL::S32 exitCode);

} // namespace Vyn
