/*
 * Sorts command-line arguments into value lists and builds the help text from the same two tables.
 * The parser matches an argument against the options, then the commands, lets takeCmdLineArgs
 * append the values to the list chosen by the row's parameter id, and goes on from the index it
 * returns. Parsing runs no action and prints nothing; a failure goes back as a result. The help
 * walks the groups in order and measures a group's widest label before laying out its rows. The
 * command actions print or hand the work to the services held by the settings, then end the
 * process.
 */
#include "config/CmdLineParams.h"

#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/StringUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Vyn
{
using TNL::S32;

namespace
{

// Row order matters only for the help, where the rows of a group appear in table order; values are
// filed by paramId, so a row need not stand at its enum position. The number of rows must equal
// CmdLineOptionCount: a larger constant would leave a last row with a null name, which the parser
// and the help turn into a std::string. Flags can leave the error text empty because they never
// lack arguments.
const std::array<CmdLineParamInfo, CmdLineOptionCount> Options = {{
    {"name", ONE_REQUIRED, LOGIN_NAME, 0, "<string>", "Specify your username",
     "You must enter a nickname with the -name option"},
    {"password", ONE_REQUIRED, LOGIN_PASSWORD, 0, "<string>", "Specify your password",
     "You must enter a password with the -password option"},
    {"window", NO_PARAMETERS, WINDOW_MODE, 0, "", "Start in windowed mode", ""},
    {"fullscreen", NO_PARAMETERS, FULLSCREEN_MODE, 0, "", "Start in fullscreen mode (no stretching)", ""},
    {"fullscreen-stretch", NO_PARAMETERS, FULLSCREEN_STRETCH, 0, "",
     "Start in fullscreen mode (gaphics stretched to fill monitor)", ""},
    {"winpos", TWO_REQUIRED, WINDOW_POS, 0, "<int> <int>",
     "Specify x,y location of game window (note that this is the position of the UL corner of the game "
     "canvas, and does not account for the window frame)",
     "You must specify the x and y position of the window with the -winpos option"},
    {"winwidth", ONE_REQUIRED, WINDOW_WIDTH, 0, "<int>",
     "Specify width of game window. Height will be set automatically. Note that the specified width is the "
     "width of the game canvas itself, and does not take account of window borders. Therefore, the entire "
     "window width will exceed the size specified slightly.",
     "You must specify the width of the game window with the -winwidth option"},
    {"usestick", ONE_REQUIRED, USE_STICK, 0, "<int>",
     "Specify which joystick or other input device to use. Default is 1.",
     "You must specify the joystick you want to use with the -usestick option"},
    {"nomusic", NO_PARAMETERS, NO_MUSIC, 0, "", "Disable music for this session only", ""},
    {"master", ONE_REQUIRED, MASTER_ADDRESS, 0, "<address>",
     "Use master server (game finder) at specified address",
     "You must specify a master server address with -master option"},
    {"dedicated", NO_PARAMETERS, DEDICATED, 1, "",
     "Run as a dedicated game server (i.e. no game window, console mode)", ""},
    {"serverpassword", ONE_REQUIRED, SERVER_PASSWORD, 1, "<string>",
     "Specify a server password (players will need to know this to connect to your server)",
     "You must enter a password with the -serverpassword option"},
    {"ownerpassword", ONE_REQUIRED, OWNER_PASSWORD, 1, "<string>",
     "Specify an owner password (allowing those with the password to have all admin priveleges and power "
     "over "
     "admins) when you host a game or run a dedicated server",
     "You must specify an owner password with the -ownerpassword option"},
    {"adminpassword", ONE_REQUIRED, ADMIN_PASSWORD, 1, "<string>",
     "Specify an admin password (allowing those with the password to kick players and change their teams) "
     "when "
     "you host a game or run a dedicated server",
     "You must specify an admin password with the -adminpassword option"},
    {"noadminpassword", NO_PARAMETERS, NO_ADMIN_PASSWORD, 1, "",
     "Overrides admin password specified in the INI (or cmd line), and will not allow anyone to have admin "
     "permissions",
     ""},
    {"levelchangepassword", ONE_REQUIRED, LEVEL_CHANGE_PASSWORD, 1, "<string>",
     "Specify the password required for players to be able to change levels on your server when you host a "
     "game or run a dedicated server",
     "You must specify an level-change password with the -levelchangepassword option"},
    {"nolevelchangepassword", NO_PARAMETERS, NO_LEVEL_CHANGE_PASSWORD, 1, "",
     "Overrides level change password specified in the INI (or cmd line), and will allow any player to "
     "change "
     "levels",
     ""},
    {"hostname", ONE_REQUIRED, HOST_NAME, 1, "<string>",
     "Set the name that will appear in the server browser when searching for servers",
     "You must specify a server name with the -hostname option"},
    {"hostdescr", ONE_REQUIRED, HOST_DESCRIPTION, 1, "<string>",
     "Set a brief description of the server, which will be visible when players browse for game servers. Use "
     "double quotes (\") for descriptions containing spaces.",
     "You must specify a description (use quotes) with the -hostdescr option"},
    {"maxplayers", ONE_REQUIRED, MAX_PLAYERS_PARAM, 1, "<int>",
     "Max players allowed in a game (default is 128)",
     "You must specify the max number of players on your server with the -maxplayers option"},
    {"hostaddr", ONE_REQUIRED, HOST_ADDRESS, 1, "<address>",
     "Specify host address for the server to listen to when hosting",
     "You must specify a host address for the host to listen on (e.g. IP:Any:28000 or "
     "IP:192.169.1.100:5500)"},
    {"levels", ALL_REMAINING, LEVEL_LIST, 2, "<level 1> [level 2]...",
     "Specify the levels to play. Note that all remaining items on the command line will be interpreted as "
     "levels, so this must be the last parameter.",
     "You must specify one or more levels to load with the -levels option"},
    {"rootdatadir", ONE_REQUIRED, ROOT_DATA_DIR, 3, "<path>",
     "Equivalent to setting the -inidir, -logdir, -robotdir, -screenshotdir, and -leveldir parameters. The "
     "application will automatially append \"/robots\", \"/screenshots\", and \"/levels\" to path as "
     "appropriate.",
     "You must specify the root data folder with the -rootdatadir option"},
    {"leveldir", ONE_REQUIRED, LEVEL_DIR, 2, "<folder or subfolder>",
     "Load all levels in specified system folder, or a subfolder under the levels folder. Levels will be "
     "loaded in alphabetical order by level-file name. Admins can create custom level lists by copying "
     "selected levels into folders or subfolders, and rename the files to get them to load in the proper "
     "order.",
     "You must specify a levels subfolder with the -leveldir option"},
    {"inidir", ONE_REQUIRED, INI_DIR, 3, "<path>", "Folder where INI file is stored",
     "You must specify a the folder where your INI file is stored with the -inidir option"},
    {"logdir", ONE_REQUIRED, LOG_DIR, 3, "<path>", "Folder where logfiles will be written",
     "You must specify your log folder with the -logdir option"},
    {"scriptsdir", ONE_REQUIRED, SCRIPTS_DIR, 3, "<path>", "Folder where Lua helper scripts are stored",
     "You must specify the folder where your Lua scripts are stored with the -scriptsdir option"},
    {"robotdir", ONE_REQUIRED, ROBOT_DIR, 3, "<path>", "Folder where robot scripts are stored",
     "You must specify the robots folder with the -robotdir option"},
    {"screenshotdir", ONE_REQUIRED, SCREENSHOT_DIR, 3, "<path>", "Folder where screenshots are stored",
     "You must specify your screenshots folder with the -screenshotdir option"},
    {"sfxdir", ONE_REQUIRED, SFX_DIR, 3, "<path>", "Folder where sounds are stored",
     "You must specify your sounds folder with the -sfxdir option"},
    {"musicdir", ONE_REQUIRED, MUSIC_DIR, 3, "<path>", "Folder where game music stored",
     "You must specify your music folder with the -musicdir option"},
    {"plugindir", ONE_REQUIRED, PLUGIN_DIR, 3, "<path>", "Folder where editor plugins are stored",
     "You must specify your plugins folder with the -plugindir option"},
    {"fontsdir", ONE_REQUIRED, FONTS_DIR, 3, "<path>", "Folder where fonts are stored",
     "You must specify your fonts folder with the -fontsdir option"},
    {"loss", ONE_REQUIRED, SIMULATED_LOSS, 4, "<float>",
     "Simulate the specified amount of packet loss, from 0 (no loss) to 1 (all packets lost) Note: Client "
     "only!",
     "You must specify a loss rate between 0 and 1 with the -loss option"},
    {"lag", ONE_REQUIRED, SIMULATED_LAG, 4, "<int>",
     "Simulate the specified amount of server lag (in milliseconds) Note: Client only!",
     "You must specify a lag (in ms) with the -lag option"},
    {"stutter", ONE_REQUIRED, SIMULATED_STUTTER, 4, "<int>",
     "Simulate VPS CPU stutter (in milliseconds/second) Note: Server only!",
     "You must specify a value (in ms) with the -stutter option.  Values clamped to 0-1000"},
    {"forceupdate", NO_PARAMETERS, FORCE_UPDATE, 4, "", "Trick game into thinking it needs to update", ""},
}};

// The four parts match FOUR_REQUIRED and the order in which transfer reads the values.
constexpr const char *ResourceArgText =
    "<server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>";

// These names are matched with a leading dash like the options, and their values go into the same
// array of lists. A name repeated from the options would never be reached, and a repeated paramId
// would mix the values of two parameters.
const std::array<CmdLineDirectiveInfo, CmdLineDirectiveCount> Directives = {{
    {"getres", FOUR_REQUIRED, GET_RESOURCE, 5, getResCallback, ResourceArgText,
     "Retrieve a resource from a remote server, with same requirements as -sendres.",
     "Usage: vantrel getres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>"},
    {"sendres", FOUR_REQUIRED, SEND_RESOURCE, 5, sendResCallback, ResourceArgText,
     "Send a resource to a remote server. Address must be specified in the form IP:nnn.nnn.nnn.nnn:port. The "
     "server must be running, have an admin password set, and have resource management enabled ([Host] "
     "section in the vantrel.ini file).",
     "Usage: vantrel sendres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>"},
    {"rules", NO_PARAMETERS, SHOW_RULES, 6, rulesCallback, "",
     "Print a list of \"rules of the game\" and other possibly useful data", ""},
    {"help", NO_PARAMETERS, SHOW_HELP, 6, printHelp, "", "Display this message", ""},
}};

// Indexed by helpGroup, so the order follows the numbers in the tables. A newline inside a text
// starts a new paragraph, which formatGroupHeader wraps separately.
const char *const HelpGroupTexts[CmdLineHelpGroupCount] = {
    "Player-oriented options",
    "Options for hosting",
    "Specifying levels",
    "Specifying folders\n"
    "All of the following options can be specified with either a relative or absolute path. They are "
    "primarily "
    "intended to make installation on certain Linux platforms more flexible; they are not meant for daily "
    "use "
    "by average users.\n"
    "In most cases, -rootdatadir is the only parameter in this section you will need.",
    "Developer-oriented options",
    "Advanced server management commands",
    "Other commands",
};

// Printed one per line as they stand, without wrapping. The parentheses mark two adjacent literals
// as one note.
const char *const HelpNotes[] = {
    "<param> denotes a required parameter",
    "[param] denotes an optional parameter",
    "address is an address in the form ip address:port. (e.g. 192.168.1.55:25955)",
    "string means a parameter consisting of some combination of letters and numbers (e.g. Grambol_22).",
    ("   In many cases, spaces can be included by enclosing entire string in double quotes (\"Solid Gold "
     "Levels\")."),
    "integer means an integer number must be specified (e.g. 4)",
    "float means a floating point number must be specified (e.g. 3.5)",
};

// Must not be below the largest result of requiredArgCount: a kind needing five values would fail
// however many were given, because counting stops at four. transfer also relies on it as the
// number of values it reads.
constexpr S32 MaxCountedArgs = 4; // available arguments are counted up to this many

// An argument can serve as a value unless it starts with a dash.
bool isValueAvailable(const std::vector<std::string> &args, S32 index)
{
    // An empty argument, such as a password given as "", counts as a value. The bounds test comes
    // first so that args is not indexed past its end.
    return index < S32(args.size()) && (args[index].empty() || args[index][0] != '-');
}

S32 requiredArgCount(CmdLineArgKind kind)
{
    // For ALL_REMAINING the number is a minimum, since its list needs at least one entry; for the
    // other kinds it is the exact count taken.
    switch (kind)
    {
    case NO_PARAMETERS:
        return 0;
    case TWO_REQUIRED:
        return 2;
    case FOUR_REQUIRED:
        return 4;
    case ONE_REQUIRED:
    case ALL_REMAINING:
    default:
        return 1;
    }
}

std::string helpLabel(const char *name, const char *argText)
{
    // A flag such as window gives just its name, without a trailing space. The width measurement
    // and the rows both use this label, so the padding in formatRow fits.
    std::string label = name;
    if (argText[0] != '\0') label += std::string(" ") + argText;
    return label;
}

// The greatest label length among the group's rows of both tables.
size_t groupLabelWidth(S32 group)
{
    // Both tables are measured so that options and commands placed in one group would share a
    // column. For group 0 the result is 18, reached by winpos with its two arguments and by
    // fullscreen-stretch.
    size_t width = 0;
    for (const CmdLineParamInfo &row : Options)
        if (row.helpGroup == group) width = std::max(width, helpLabel(row.name, row.argText).size());
    for (const CmdLineDirectiveInfo &row : Directives)
        if (row.helpGroup == group) width = std::max(width, helpLabel(row.name, row.argText).size());
    return width;
}

std::string formatGroupHeader(S32 group)
{
    std::string text = "\n";
    Words lines;
    std::string rest = HelpGroupTexts[group];
    // Each round stores the text before a newline, then erases that text together with the
    // newline. What follows the last newline, or the whole heading when it has none, is pushed
    // after the loop.
    for (size_t end; (end = rest.find('\n')) != std::string::npos; rest.erase(0, end + 1))
        lines.push_back(rest.substr(0, end));
    lines.push_back(rest);

    for (const std::string &line : lines)
    {
        // Together with the newline that text starts with, this leaves two blank lines above the
        // heading and one above each later paragraph.
        text += "\n";
        for (const std::string &piece : wrapCmdLineText(line, CmdLineHelpWidth))
            text += piece + "\n";
    }
    return text;
}

std::string formatRow(const std::string &label, const char *helpText, size_t width)
{
    // The width must be at least the label's length, or the unsigned subtraction wraps round to a
    // huge count. formatGroup ensures this by passing the group's widest label.
    std::string fill(width - label.size(), ' ');
    // Lines up continuation lines with the first one. With width 18, the first line has a dash, 18
    // columns of label and fill, and 4 of separator, 23 after the tab; the others have 22 of
    // indent and one more space.
    std::string indent(width + 4, ' ');
    std::string text;
    // The help text gets the columns the label leaves, 110 - 18 = 92 in group 0. The tab, dash and
    // separator are not counted in CmdLineHelpWidth.
    Words pieces = wrapCmdLineText(trim(helpText, " "), S32(CmdLineHelpWidth - width));
    for (size_t i = 0; i < pieces.size(); i++)
        text += (i == 0) ? "\t-" + label + fill + " -- " + pieces[i] + "\n"
                         : "\t" + indent + " " + pieces[i] + "\n";
    return text;
}

std::string formatGroup(S32 group)
{
    size_t width = groupLabelWidth(group);
    std::string text;
    // The heading is written together with the first matching row, so a group without rows adds
    // nothing to the help.
    bool headerDone = false;
    auto addRow = [&](const char *name, const char *argText, const char *helpText)
    {
        if (!headerDone) text += formatGroupHeader(group);
        headerDone = true;
        text += formatRow(helpLabel(name, argText), helpText, width);
    };

    for (const CmdLineParamInfo &row : Options)
        if (row.helpGroup == group) addRow(row.name, row.argText, row.helpText);
    for (const CmdLineDirectiveInfo &row : Directives)
        if (row.helpGroup == group) addRow(row.name, row.argText, row.helpText);
    return text;
}

void transfer(GameSettings &settings, const std::vector<std::string> &values, S32 direction)
{
    CmdLineServices *services = settings.getCmdLineServices();
    // exitCmdLine does not return, so the call further down can rely on a service and four values.
    // Parsing appends, so when the command was given twice the first four values are used.
    if (!services || values.size() < size_t(MaxCountedArgs))
    {
        std::printf("Resource transfers are not available\n");
        exitCmdLine(1);
    }
    services->transferResource(settings, values[0], values[1], values[2], values[3], direction);
    // Reached only when the service returns instead of ending the process itself.
    exitCmdLine(0);
}

} // namespace

CmdLineServices::~CmdLineServices() = default;

const std::array<CmdLineParamInfo, CmdLineOptionCount> &getCmdLineOptions()
{
    return Options;
}

const std::array<CmdLineDirectiveInfo, CmdLineDirectiveCount> &getCmdLineDirectives()
{
    return Directives;
}

// Counting comes before taking, so a failure leaves values untouched. For "-winpos 10 20" with
// first = 1, two values are available and 3 is returned; for "-winpos 10 -5" the dash stops the
// count at one and -1 is returned.
S32 takeCmdLineArgs(S32 first, const std::vector<std::string> &args, CmdLineArgKind kind,
                    std::vector<std::string> &values)
{
    S32 available = 0;
    while (available < MaxCountedArgs && isValueAvailable(args, first + available))
        available++;

    S32 needed = requiredArgCount(kind);
    if (available < needed) return -1;

    // A flag consumes nothing, so a stray word after it is left for the parser, which reports it
    // as an unknown parameter.
    if (kind == NO_PARAMETERS)
    {
        values.push_back("true");
        return first;
    }

    // The level list takes everything that follows, dashes or not.
    S32 last = (kind == ALL_REMAINING) ? S32(args.size()) : first + needed;
    // For "-levels a -b" with first = 1, the count stops at one, which is enough; last is then 3,
    // so both "a" and "-b" are stored and the parser's loop ends.
    values.insert(values.end(), args.begin() + first, args.begin() + last);
    return last;
}

CmdLineParseResult parseCmdLineParams(const std::vector<std::string> &args, CmdLineParamValues &values)
{
    const S32 count = S32(args.size());
    // The loop has no increment of its own: takeCmdLineArgs returns the next index to parse, which
    // is past the current argument unless it is -1.
    for (S32 i = 0; i < count;)
    {
        const std::string &arg = args[i];
        CmdLineArgKind kind = NO_PARAMETERS;
        ParamId id = PARAM_COUNT;
        const char *errorText = "";

        // PARAM_COUNT stands for "no match yet". Testing it in both loops makes the first match
        // win and gives options precedence over commands.
        for (const CmdLineParamInfo &row : Options)
            if (id == PARAM_COUNT && arg == std::string("-") + row.name)
                kind = row.argKind, id = row.paramId, errorText = row.errorText;
        for (const CmdLineDirectiveInfo &row : Directives)
            if (id == PARAM_COUNT && arg == std::string("-") + row.name)
                kind = row.argKind, id = row.paramId, errorText = row.errorText;

        // This must come before values[id] is used, since PARAM_COUNT is one past the last list.
        if (id == PARAM_COUNT) return {false, "Unknown cmd line parameter found: " + arg + "\n", 1};

        i = takeCmdLineArgs(i + 1, args, kind, values[id]);
        // Values filed from earlier arguments stay in their lists when a later one fails.
        if (i < 0) return {false, std::string(errorText) + "\n", 1};
    }
    return {};
}

std::vector<std::string> wrapCmdLineText(const std::string &text, S32 width)
{
    std::vector<std::string> pieces;
    // The clamp keeps a zero or negative width from becoming zero or a huge unsigned number.
    const size_t w = size_t(std::max(width, 1));
    size_t pos = 0;
    while (pos < text.size())
    {
        while (pos < text.size() && text[pos] == ' ')
            pos++;
        if (pos == text.size()) break; // only spaces were left: no empty piece

        // One character more than the width is read, so that a space right after a full piece is
        // seen. With width 5, "ab cde fg" first reads "ab cde" and is cut to "ab", then reads "cde
        // fg" and is cut to "cde", and last gives "fg".
        std::string piece = text.substr(pos, w + 1);
        size_t lastSpace = piece.rfind(' ');
        // A piece shorter than the width is the end of the text and stays whole. Leading spaces
        // were skipped, so the space found is never at index 0 and at least one character remains,
        // which keeps pos advancing. Without a space the piece keeps its extra character: at width
        // 5, "abcdefgh" becomes "abcdef" and "gh".
        if (piece.size() >= w && lastSpace != std::string::npos) piece.erase(lastSpace);
        pos += piece.size();
        pieces.push_back(piece);
    }
    return pieces;
}

std::string formatCmdLineHelp()
{
    std::string text;
    // Group numbers set the order of the sections; a row whose helpGroup is outside this range
    // would not be shown.
    for (S32 group = 0; group < CmdLineHelpGroupCount; group++)
        text += formatGroup(group);

    text += "\n\nNotes:\n";
    for (const char *note : HelpNotes)
        text += std::string("   \t") + note + "\n";
    return text;
}

void printHelp(GameSettings &, const std::vector<std::string> &)
{
    // fputs writes the text as it is, so a percent sign in a help text needs no escaping.
    std::fputs(formatCmdLineHelp().c_str(), stdout);
    exitCmdLine(0);
}

void rulesCallback(GameSettings &settings, const std::vector<std::string> &)
{
    attachToParentConsole();
    // Without services no rules are printed, yet the exit code is still 0, unlike in transfer.
    if (CmdLineServices *services = settings.getCmdLineServices()) services->printRules();
    exitCmdLine(0);
}

void getResCallback(GameSettings &settings, const std::vector<std::string> &values)
{
    // The direction is the only difference between this command and sendres; the checks and the
    // exit codes come from transfer.
    transfer(settings, values, ResourceFetch);
}

void sendResCallback(GameSettings &settings, const std::vector<std::string> &values)
{
    transfer(settings, values, ResourceSend);
}

void exitCmdLine(S32 exitCode)
{
    std::fflush(stdout);
    // std::exit destroys static objects but does not unwind the stack, so destructors of local
    // objects in the callers do not run.
    std::exit(exitCode);
}

} // namespace Vyn
