/*
 * Runs argument lists through the command line parser and checks which value list each one fills,
 * or which message and exit code it yields. parseCmdLineParams files values in a
 * CmdLineParamValues indexed by ParamId and hands back a result, while
 * GameSettings::readCmdLineParams ends the process on a bad line, so that path is tested with
 * death tests. The later tests cover the option tables, the low-level argument taker, the layout
 * of the help text and the commands that run and then exit. Those commands need readCmdLineParams
 * first, then runCmdLineDirectives, with a CmdLineServices object set beforehand if a transfer or
 * the rules are to reach it.
 */
#include "config/CmdLineParams.h"
#include "CaseTitles.h"
#include "config/GameSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::S32;
using Args = std::vector<std::string>;
using Values = std::vector<std::string>;

namespace
{

// One row of the parser table: an argument list, without a program name in front, and the outcome
// expected from it.
struct ParseCase
{
    const char *title;
    Args args;
    // Where the option itself is unknown, as with "-Name", this names a list that has to stay
    // empty.
    ParamId id;          // where the values go
    // Checked on failure rows too, so it also states what a failed parse leaves behind.
    Values values;       // expected values of id
    const char *failure; // expected message without its newline; nullptr for success
};

// Each option with good values and with its values missing, plus the cases
// where an argument is no value.
void PrintTo(const ParseCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// An argument that begins with a dash does not count as a value for an option with a fixed number
// of values, so "-winpos -10 20" fails as if the position were missing. "-levels" is looser: its
// first value may not begin with a dash, but after that it takes everything, "-help" included. A
// success row must fill exactly one list, because the test counts the filled ones. Titles have to
// stay distinct once their punctuation has become "_", since they turn into test names.
const ParseCase ParseCases[] = {
    {"name", {"-name", "Bob"}, LOGIN_NAME, {"Bob"}, nullptr},
    {"name empty", {"-name", ""}, LOGIN_NAME, {""}, nullptr},
    {"name missing", {"-name"}, LOGIN_NAME, {}, "You must enter a nickname with the -name option"},
    {"password", {"-password", "pw"}, LOGIN_PASSWORD, {"pw"}, nullptr},
    {"password missing",
     {"-password"},
     LOGIN_PASSWORD,
     {},
     "You must enter a password with the -password option"},
    {"window twice", {"-window", "-window"}, WINDOW_MODE, {"true", "true"}, nullptr},
    {"fullscreen", {"-fullscreen"}, FULLSCREEN_MODE, {"true"}, nullptr},
    {"fullscreen-stretch", {"-fullscreen-stretch"}, FULLSCREEN_STRETCH, {"true"}, nullptr},
    {"flag with a value", {"-window", "7"}, WINDOW_MODE, {"true"}, "Unknown cmd line parameter found: 7"},
    {"winpos", {"-winpos", "10", "20"}, WINDOW_POS, {"10", "20"}, nullptr},
    {"winpos negative",
     {"-winpos", "-10", "20"},
     WINDOW_POS,
     {},
     "You must specify the x and y position of the window with the -winpos option"},
    {"winpos one",
     {"-winpos", "10"},
     WINDOW_POS,
     {},
     "You must specify the x and y position of the window with the -winpos option"},
    {"winwidth", {"-winwidth", "400"}, WINDOW_WIDTH, {"400"}, nullptr},
    {"winwidth missing",
     {"-winwidth", "-dedicated"},
     WINDOW_WIDTH,
     {},
     "You must specify the width of the game window with the -winwidth option"},
    {"usestick", {"-usestick", "2"}, USE_STICK, {"2"}, nullptr},
    {"usestick missing",
     {"-usestick"},
     USE_STICK,
     {},
     "You must specify the joystick you want to use with the -usestick option"},
    {"nomusic", {"-nomusic"}, NO_MUSIC, {"true"}, nullptr},
    {"master", {"-master", "IP:1.2.3.4:25955"}, MASTER_ADDRESS, {"IP:1.2.3.4:25955"}, nullptr},
    {"master missing",
     {"-master"},
     MASTER_ADDRESS,
     {},
     "You must specify a master server address with -master option"},
    {"dedicated", {"-dedicated"}, DEDICATED, {"true"}, nullptr},
    {"serverpassword", {"-serverpassword", "s"}, SERVER_PASSWORD, {"s"}, nullptr},
    {"serverpassword missing",
     {"-serverpassword"},
     SERVER_PASSWORD,
     {},
     "You must enter a password with the -serverpassword option"},
    {"ownerpassword", {"-ownerpassword", "o"}, OWNER_PASSWORD, {"o"}, nullptr},
    {"ownerpassword missing",
     {"-ownerpassword"},
     OWNER_PASSWORD,
     {},
     "You must specify an owner password with the -ownerpassword option"},
    {"adminpassword", {"-adminpassword", "a"}, ADMIN_PASSWORD, {"a"}, nullptr},
    {"adminpassword missing",
     {"-adminpassword"},
     ADMIN_PASSWORD,
     {},
     "You must specify an admin password with the -adminpassword option"},
    {"noadminpassword", {"-noadminpassword"}, NO_ADMIN_PASSWORD, {"true"}, nullptr},
    {"levelchangepassword", {"-levelchangepassword", "l"}, LEVEL_CHANGE_PASSWORD, {"l"}, nullptr},
    {"levelchangepassword missing",
     {"-levelchangepassword"},
     LEVEL_CHANGE_PASSWORD,
     {},
     "You must specify an level-change password with the -levelchangepassword option"},
    {"nolevelchangepassword", {"-nolevelchangepassword"}, NO_LEVEL_CHANGE_PASSWORD, {"true"}, nullptr},
    {"hostname", {"-hostname", "My host"}, HOST_NAME, {"My host"}, nullptr},
    {"hostname missing",
     {"-hostname"},
     HOST_NAME,
     {},
     "You must specify a server name with the -hostname option"},
    {"hostdescr", {"-hostdescr", "A b"}, HOST_DESCRIPTION, {"A b"}, nullptr},
    {"hostdescr missing",
     {"-hostdescr"},
     HOST_DESCRIPTION,
     {},
     "You must specify a description (use quotes) with the -hostdescr option"},
    {"maxplayers twice",
     {"-maxplayers", "10", "-maxplayers", "20"},
     MAX_PLAYERS_PARAM,
     {"10", "20"},
     nullptr},
    {"maxplayers missing",
     {"-maxplayers"},
     MAX_PLAYERS_PARAM,
     {},
     "You must specify the max number of players on your server with the -maxplayers option"},
    {"hostaddr", {"-hostaddr", "IP:Any:28001"}, HOST_ADDRESS, {"IP:Any:28001"}, nullptr},
    {"hostaddr missing",
     {"-hostaddr"},
     HOST_ADDRESS,
     {},
     "You must specify a host address for the host to listen on (e.g. IP:Any:28000 or "
     "IP:192.169.1.100:5500)"},
    {"levels take the rest",
     {"-levels", "a.level", "-help", "b"},
     LEVEL_LIST,
     {"a.level", "-help", "b"},
     nullptr},
    {"levels missing",
     {"-levels", "-help"},
     LEVEL_LIST,
     {},
     "You must specify one or more levels to load with the -levels option"},
    {"rootdatadir", {"-rootdatadir", "/data"}, ROOT_DATA_DIR, {"/data"}, nullptr},
    {"rootdatadir missing",
     {"-rootdatadir"},
     ROOT_DATA_DIR,
     {},
     "You must specify the root data folder with the -rootdatadir option"},
    {"leveldir", {"-leveldir", "lv"}, LEVEL_DIR, {"lv"}, nullptr},
    {"leveldir missing",
     {"-leveldir"},
     LEVEL_DIR,
     {},
     "You must specify a levels subfolder with the -leveldir option"},
    {"inidir", {"-inidir", "i"}, INI_DIR, {"i"}, nullptr},
    {"inidir missing",
     {"-inidir"},
     INI_DIR,
     {},
     "You must specify a the folder where your INI file is stored with the -inidir option"},
    {"logdir", {"-logdir", "l"}, LOG_DIR, {"l"}, nullptr},
    {"logdir missing", {"-logdir"}, LOG_DIR, {}, "You must specify your log folder with the -logdir option"},
    {"scriptsdir", {"-scriptsdir", "s"}, SCRIPTS_DIR, {"s"}, nullptr},
    {"scriptsdir missing",
     {"-scriptsdir"},
     SCRIPTS_DIR,
     {},
     "You must specify the folder where your Lua scripts are stored with the -scriptsdir option"},
    {"robotdir", {"-robotdir", "r"}, ROBOT_DIR, {"r"}, nullptr},
    {"robotdir missing",
     {"-robotdir"},
     ROBOT_DIR,
     {},
     "You must specify the robots folder with the -robotdir option"},
    {"screenshotdir", {"-screenshotdir", "s"}, SCREENSHOT_DIR, {"s"}, nullptr},
    {"screenshotdir missing",
     {"-screenshotdir"},
     SCREENSHOT_DIR,
     {},
     "You must specify your screenshots folder with the -screenshotdir option"},
    {"sfxdir", {"-sfxdir", "s"}, SFX_DIR, {"s"}, nullptr},
    {"sfxdir missing",
     {"-sfxdir"},
     SFX_DIR,
     {},
     "You must specify your sounds folder with the -sfxdir option"},
    {"musicdir", {"-musicdir", "m"}, MUSIC_DIR, {"m"}, nullptr},
    {"musicdir missing",
     {"-musicdir"},
     MUSIC_DIR,
     {},
     "You must specify your music folder with the -musicdir option"},
    {"plugindir", {"-plugindir", "p"}, PLUGIN_DIR, {"p"}, nullptr},
    {"plugindir missing",
     {"-plugindir"},
     PLUGIN_DIR,
     {},
     "You must specify your plugins folder with the -plugindir option"},
    {"fontsdir", {"-fontsdir", "f"}, FONTS_DIR, {"f"}, nullptr},
    {"fontsdir missing",
     {"-fontsdir"},
     FONTS_DIR,
     {},
     "You must specify your fonts folder with the -fontsdir option"},
    {"loss", {"-loss", "0.5"}, SIMULATED_LOSS, {"0.5"}, nullptr},
    {"loss missing",
     {"-loss"},
     SIMULATED_LOSS,
     {},
     "You must specify a loss rate between 0 and 1 with the -loss option"},
    {"lag", {"-lag", "100"}, SIMULATED_LAG, {"100"}, nullptr},
    {"lag missing", {"-lag"}, SIMULATED_LAG, {}, "You must specify a lag (in ms) with the -lag option"},
    {"stutter", {"-stutter", "5"}, SIMULATED_STUTTER, {"5"}, nullptr},
    {"stutter missing",
     {"-stutter"},
     SIMULATED_STUTTER,
     {},
     "You must specify a value (in ms) with the -stutter option.  Values clamped to 0-1000"},
    {"forceupdate", {"-forceupdate"}, FORCE_UPDATE, {"true"}, nullptr},
    {"getres",
     {"-getres", "IP:1.2.3.4:28000", "pw", "x", "LEVEL"},
     GET_RESOURCE,
     {"IP:1.2.3.4:28000", "pw", "x", "LEVEL"},
     nullptr},
    {"getres three",
     {"-getres", "a", "b", "c"},
     GET_RESOURCE,
     {},
     "Usage: vantrel getres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>"},
    {"sendres three",
     {"-sendres", "a", "b", "c", "-x"},
     SEND_RESOURCE,
     {},
     "Usage: vantrel sendres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>"},
    {"rules", {"-rules"}, SHOW_RULES, {"true"}, nullptr},
    {"help", {"-help"}, SHOW_HELP, {"true"}, nullptr},
    {"wrong case", {"-Name", "Bob"}, LOGIN_NAME, {}, "Unknown cmd line parameter found: -Name"},
    {"no dash", {"name"}, LOGIN_NAME, {}, "Unknown cmd line parameter found: name"},
    {"lone dash", {"-"}, LOGIN_NAME, {}, "Unknown cmd line parameter found: -"},
};

class CmdLineParseTest : public ::testing::TestWithParam<ParseCase>
{
};

// Runs once for each row, with a fresh set of value lists, so nothing carries over from one row to
// the next.
TEST_P(CmdLineParseTest, FilesValuesOrReportsTheRowsMessage)
{
    const ParseCase &entry = GetParam();
    CmdLineParamValues values;
    CmdLineParseResult result = parseCmdLineParams(entry.args, values);

    // Compared before looking at the outcome, so failures are held to it as well. "-winpos 10"
    // must leave WINDOW_POS empty rather than half filled, while "-window 7" keeps the "true"
    // stored before the parser met the stray 7.
    EXPECT_EQ(values[entry.id], entry.values);
    if (entry.failure)
    {
        EXPECT_FALSE(result.ok);
        // The parser ends its message with a newline that the table leaves out. The conversion to
        // std::string is needed to append it, as two C strings cannot be added.
        EXPECT_EQ(result.message, std::string(entry.failure) + "\n");
        EXPECT_EQ(result.exitCode, 1);
    }
    else
    {
        EXPECT_TRUE(result.ok) << result.message;
        // Counts lists, not values: "-winpos 10 20" stores two values but adds 1 here. A value
        // filed under a second id as well would make this 2, which the check of entry.id alone
        // would not notice.
        S32 filled = 0;
        for (const Values &list : values)
            filled += !list.empty();
        EXPECT_EQ(filled, 1) << "values reached another parameter";
    }
}

// CaseTitleName turns the title "winpos one" into the suffix "winpos_one". GoogleTest accepts
// letters, digits and underscores in such a suffix and refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Table, CmdLineParseTest, ::testing::ValuesIn(ParseCases), CaseTitleName());

// An empty command line is a success, not an error, and sets no defaults in the lists.
TEST(CmdLineParamsTest, NoArgumentsLeaveEveryListEmpty)
{
    CmdLineParamValues values;
    EXPECT_TRUE(parseCmdLineParams({}, values).ok);
    for (const Values &list : values)
        EXPECT_TRUE(list.empty());
}

// Guards the rule that a ParamId belongs to at most one row across the option table and the
// directive table together. Two rows sharing an id would file their values into the same list, and
// neither could be told from the other afterwards.
TEST(CmdLineParamsTest, TablesHoldEveryOptionOnceWithItsOwnList)
{
    // Shared by both loops, so a clash between the two tables is found as well as one inside a
    // table. The ids index it directly and must therefore lie below PARAM_COUNT.
    std::vector<bool> used(PARAM_COUNT, false);
    for (const CmdLineParamInfo &row : getCmdLineOptions())
    {
        EXPECT_FALSE(used[row.paramId]) << row.name;
        used[row.paramId] = true;
        // An option without parameters cannot lack a value and so has no error text; an option
        // that takes values must have one. The comparison of two booleans checks both directions
        // at once.
        EXPECT_EQ(row.argKind == NO_PARAMETERS, std::string(row.errorText).empty()) << row.name;
    }
    for (const CmdLineDirectiveInfo &row : getCmdLineDirectives())
    {
        EXPECT_FALSE(used[row.paramId]) << row.name;
        used[row.paramId] = true;
    }
    // This id marks no real option, so a row that carries it was left without a list of its own.
    EXPECT_FALSE(used[PARAM_ID_UNUSED]);
}

// takeCmdLineArgs gets the index of the first possible value and returns the index of the first
// argument it did not take, or -1 when there are too few values. It appends to the list it is
// given, so the expectations below build on one another and the calls cannot be reordered.
TEST(CmdLineParamsTest, TakingArgumentsCountsOnlyValues)
{
    Values values;
    // Takes indexes 1 to 4 and returns 5, leaving "d" for the caller. The empty string at index 2
    // counts as a value.
    EXPECT_EQ(takeCmdLineArgs(1, {"-x", "a", "", "b", "c", "d"}, FOUR_REQUIRED, values), 5);
    EXPECT_EQ(values, (Values{"a", "", "b", "c"}));
    // With nothing to take, the index comes back unchanged and "true" is appended, which is how a
    // flag shows that it was given.
    EXPECT_EQ(takeCmdLineArgs(1, {"-x"}, NO_PARAMETERS, values), 1);
    // "-b" is no value, so one of two is found. The failed call leaves the list as it was: the
    // final comparison has no extra "a" before or after "true".
    EXPECT_EQ(takeCmdLineArgs(1, {"-x", "a", "-b"}, TWO_REQUIRED, values), -1);
    // Here a leading dash does not stop the taking. Three arguments from index 0 give 3, the size
    // of the list, so a parser would have nothing left to read.
    EXPECT_EQ(takeCmdLineArgs(0, {"a", "-b", "c"}, ALL_REMAINING, values), 3);
    EXPECT_EQ(values, (Values{"a", "", "b", "c", "true", "a", "-b", "c"}));
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test program and
// the objects of this process stay as they were. The empty pattern accepts whatever was written to
// stderr; the exit code is what counts.
TEST(CmdLineParamsDeathTest, ParsingFailureEndsTheProcessWithCode1)
{
    GameSettings settings;
    EXPECT_EXIT(settings.readCmdLineParams({"-bogus"}), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(settings.readCmdLineParams({"-name"}), ::testing::ExitedWithCode(1), "");
    Values values;
    EXPECT_EXIT(GameSettings::consumeArgs(1, {"-winpos", "1"}, TWO_REQUIRED, "needs two", values),
                ::testing::ExitedWithCode(1), "");
    // With enough values the call returns normally, so it can run in the test process itself:
    // start 1 plus two values gives 3.
    EXPECT_EQ(GameSettings::consumeArgs(1, {"-winpos", "1", "2"}, TWO_REQUIRED, "needs two", values), 3);
}

// ---- Help ----

std::string goldenHelp()
{
    // Binary mode keeps line ends as they are in the file; a translation would hide or create
    // differences from the generated text.
    std::ifstream in(std::string(VANTREL_CONFIG_TEST_DATA) + "/cmdline_help.txt", std::ios::binary);
    // A file that could not be opened yields an empty string here rather than an error, so the
    // caller has to check for that.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CmdLineHelpTest, MatchesTheGoldenText)
{
    std::string golden = goldenHelp();
    // Stops at a missing or empty golden file, which would otherwise show up as a mismatch of the
    // whole help text.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(formatCmdLineHelp(), golden);
}

// In each group the descriptions start in one column, set by the widest label of that group. Label
// widths are counted without the leading dash.
TEST(CmdLineHelpTest, RowsLineUpOnTheGroupsLabelWidth)
{
    std::string help = formatCmdLineHelp();
    // "name <string>" has 13 characters and its group is 18 wide, so five spaces of padding and
    // the one that opens " -- " make the six seen here.
    EXPECT_NE(help.find("\t-name <string>      -- Specify your username\n"), std::string::npos);
    // Searching backwards from position 0 can match at position 0 and nowhere else, so this tests
    // how the text begins without scanning the rest.
    EXPECT_EQ(help.rfind("\n\nPlayer-oriented options\n\t-name", 0), 0u);

    // Label widths 18, 28, 30, 20, 13, 78 and 5: the " -- " of each group's widest row.
    const char *widest[] = {
        "\t-fullscreen-stretch -- ",
        "\t-levelchangepassword <string> -- ",
        "\t-leveldir <folder or subfolder> -- ",
        "\t-screenshotdir <path> -- ",
        "\t-stutter <int> -- ",
        "\t-getres <server address> <admin password> <resource name> <LEVEL|LEVELGEN|BOT>  -- ",
        "\t-rules -- "};
    // The "-getres" label is 77 characters without its dash, one short of its group's 78, which is
    // why it has two spaces before the dashes while the other rows have one.
    for (const char *row : widest)
        EXPECT_NE(help.find(row), std::string::npos) << row;

    // Group 5 wraps at 110 - 78 = 32 columns, continuing after W + 5 spaces.
    std::string continuation = "\t" + std::string(83, ' ') + "remote server, with same\n";
    // The 83 spaces are the 78 of the label, one for its dash and four for " -- ", so wrapped text
    // continues right under the start of the description.
    EXPECT_NE(help.find(continuation), std::string::npos);
}

// A piece shorter than the width is kept whole. Otherwise the cut falls at the last space that
// leaves at most that many characters before it, and the space itself is dropped.
TEST(CmdLineHelpTest, WrapCutsBeforeTheLastSpaceThatFits)
{
    // The space at index 7 still fits, leaving "aaa bbb" with exactly 7 characters.
    EXPECT_EQ(wrapCmdLineText("aaa bbb ccc", 7), (Values{"aaa bbb", "ccc"}));
    EXPECT_EQ(wrapCmdLineText("aaa bbb", 7), (Values{"aaa", "bbb"})); // a piece of exactly w is cut too
    // With no space in reach the word is cut by force into pieces of width + 1, here 5 characters.
    // The space before "k" then goes, as leading spaces do in the next check.
    EXPECT_EQ(wrapCmdLineText("abcdefghij k", 4), (Values{"abcde", "fghij", "k"}));
    EXPECT_EQ(wrapCmdLineText("  lead", 10), (Values{"lead"}));
    // Text of nothing but spaces gives no lines at all, not one empty line.
    EXPECT_EQ(wrapCmdLineText("   ", 10), Values{});
    EXPECT_EQ(wrapCmdLineText("", 10), Values{});
}

// Asking for help is no failure, so the exit code is 0, unlike the 1 of a bad command line. The
// list passed in is what the parser stores for a flag.
TEST(CmdLineHelpDeathTest, HelpPrintsAndExitsWithCode0)
{
    GameSettings settings;
    EXPECT_EXIT(printHelp(settings, {"true"}), ::testing::ExitedWithCode(0), "");
}

// ---- Run-and-exit dispatch ----

class RecordingServices : public CmdLineServices
{
  public:
    // Reports through stderr because the call happens in the child process of a death test: the
    // parent can match that text but would never see a member changed there.
    void transferResource(GameSettings &, const std::string &address, const std::string &password,
                          const std::string &name, const std::string &type, S32 direction) override
    {
        std::fprintf(stderr, "transfer %s %s %s %s %d\n", address.c_str(), password.c_str(), name.c_str(),
                     type.c_str(), direction);
        // The transfer ends the process by itself, so the code 0 expected for transfers comes from
        // here.
        exitCmdLine(0);
    }
    // Returns to its caller, so the exit with code 0 expected after "-rules" has to come from
    // runCmdLineDirectives.
    void printRules() override { std::fprintf(stderr, "rules printed\n"); }
};

TEST(CmdLineDirectivesTest, NothingGivenReturns)
{
    GameSettings settings;
    settings.readCmdLineParams({"-name", "x", "-window"});
    settings.runCmdLineDirectives(); // returns
    // Getting this far is the whole check: had a plain option such as "-window" ended the process,
    // the test program would have gone with it.
    SUCCEED();
}

// When several commands are given, their order in the directive table decides, not their order on
// the command line, and the chosen one ends the process before another can run.
TEST(CmdLineDirectivesDeathTest, TheFirstCommandOfTheTableRuns)
{
    // Handed over by address and declared before the settings objects, so it is destroyed after
    // them.
    RecordingServices services;
    GameSettings settings;
    settings.setCmdLineServices(&services);
    // "-help" comes first on the line, yet the transfer is expected to run.
    settings.readCmdLineParams({"-help", "-getres", "IP:127.0.0.1:28000", "pw", "a.level", "LEVEL"});
    // The last number is the direction: 0 for fetching a resource, 1 for sending one in the check
    // below.
    EXPECT_EXIT(settings.runCmdLineDirectives(), ::testing::ExitedWithCode(0),
                "transfer IP:127.0.0.1:28000 pw a.level LEVEL 0");

    GameSettings sender;
    sender.setCmdLineServices(&services);
    // "-sendres" takes exactly four values, so "-rules" is read as a second command and then loses
    // to the transfer.
    sender.readCmdLineParams({"-sendres", "IP:127.0.0.1:28000", "pw", "bot", "BOT", "-rules"});
    EXPECT_EXIT(sender.runCmdLineDirectives(), ::testing::ExitedWithCode(0), "transfer .* bot BOT 1");

    GameSettings rules;
    rules.setCmdLineServices(&services);
    rules.readCmdLineParams({"-rules"});
    EXPECT_EXIT(rules.runCmdLineDirectives(), ::testing::ExitedWithCode(0), "rules printed");
}

// No services object is set here. The transfer command must then end with code 1 rather than
// return as though it had worked.
TEST(CmdLineDirectivesDeathTest, TransfersWithoutTheGameLayersFail)
{
    GameSettings settings;
    settings.readCmdLineParams({"-getres", "a", "b", "c", "d"});
    EXPECT_EXIT(settings.runCmdLineDirectives(), ::testing::ExitedWithCode(1), "");
}

} // namespace
