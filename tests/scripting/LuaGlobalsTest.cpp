// The global functions and enumeration tables every script sees, and file
// access kept inside the screenshots folder.

#include "ScriptTestFolder.h"
#include "scripting/Console.h"
#include "scripting/LuaGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Vyn;

namespace
{

// Expressions run inside a real script, and the result comes back as text. A raised error comes
// back in that same text, so one helper can compare values and another can search for messages.
class LuaGlobalsTest : public ScriptTestFolder
{
  protected:
    // One value of the expression (a call without results gives nil).
    std::string eval(const std::string &expression) { return evalInScript("(" + expression + ")"); }
    // A substring is enough here, because Lua puts the script's position in front of an error
    // message.
    bool raises(const std::string &expression, const std::string &text)
    {
        return eval(expression).find(text) != std::string::npos;
    }
};

TEST_F(LuaGlobalsTest, EnumerationTablesAreReadOnly)
{
    // Results are compared as text, so an entry a table lacks must read as "nil". The false from
    // getmetatable means the guarding metatable is hidden: a script that got hold of it could take
    // the write guard away.
    const struct
    {
        const char *expression;
        const char *value;
    } cases[] = {
        {"ObjType.Ship", "1"},           {"ObjType.Seeker", "35"},        {"ObjType.BotNavMeshZone", "nil"},
        {"ObjType.WallEdge", "nil"},     {"Module.Armor", "6"},           {"Weapon.Phaser", "7"},
        {"Weapon.SpyBug", "14"},         {"GameType.ZC", "8"},            {"ScoringEvent.OwnCoreDestroyed", "23"},
        {"Event.ScoreChanged", "11"},    {"EngineerBuildObject.TelerporterExit", "3"},
        {"ClipType.Xor", "3"},           {"Team.Hostile", "-2"},          {"getmetatable(ObjType)", "false"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;
    // An assignment is a statement and eval takes an expression, so the write is wrapped in a
    // function that is called at once.
    EXPECT_TRUE(raises("(function() ObjType.Ship = 2 end)()", "Attempt to modify read-only table"));
    EXPECT_TRUE(raises("(function() Team.Red = 1 end)()", "Attempt to modify read-only table"));
}

TEST_F(LuaGlobalsTest, ModuleAndWeaponInfoComeFromTheTables)
{
    // The info tables are indexed by the enumeration's value, which need not equal classId:
    // Weapon.Phaser is key 7 with classId 0, while Module.Armor is 6 in both. Keys without an
    // entry, such as ModuleInfo[7] and WeaponInfo[6], give nil, not an error. The damage is
    // rounded to three places so that the comparison does not hang on its binary form.
    const struct
    {
        const char *expression;
        const char *value;
    } cases[] = {
        {"ModuleInfo[0].name", "Shield"},
        {"ModuleInfo[Module.Armor].classId", "6"},
        {"ModuleInfo[7]", "nil"},
        {"WeaponInfo[Weapon.Phaser].classId", "0"},
        {"WeaponInfo[7].name", "Phaser"},
        {"WeaponInfo[14].name", "Spy Bug"},
        {"WeaponInfo[Weapon.Mine].projectileLifeTime", "-1"},
        {"WeaponInfo[Weapon.Bouncer].fireDelay", "100"},
        {"string.format('%.3f', WeaponInfo[Weapon.Bouncer].damageSelf)", "0.060"},
        {"WeaponInfo[Weapon.Turret].canDamageTeammate", "true"},
        {"WeaponInfo[6]", "nil"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(eval(c.expression), c.value) << c.expression;
}

TEST_F(LuaGlobalsTest, AnEnumerationThatDoesNotCompileIsLeftOut)
{
    // A name with spaces cannot be a Lua identifier, which makes the whole table fail; the entry
    // with a null name closes the list.
    const LuaEnumMember broken[] = {{"not a name", true, 1}, {nullptr, false, 0}};
    EXPECT_FALSE(registerEnumTable(L(), "Broken", broken));
    // A refused table must leave no global behind, not even an empty one.
    lua_getglobal(L(), "Broken");
    EXPECT_TRUE(lua_isnil(L(), -1));
    lua_settop(L(), 0);
}

TEST_F(LuaGlobalsTest, RandomNumbersKeepTheirIntervals)
{
    // Both ends belong to the interval, so 5 to 5 can only give 5. A single argument is the upper
    // end of an interval that starts at 1.
    EXPECT_EQ(eval("getRandomNumber(5, 5)"), "5");
    EXPECT_EQ(eval("getRandomNumber(1)"), "1");
    EXPECT_EQ(eval("math.random == getRandomNumber"), "true");
    EXPECT_EQ(eval("math.tau == 2 * math.pi"), "true");
    // Without arguments the result is a fraction, and both 0 and 1 are accepted.
    EXPECT_EQ(eval("(function() local r = getRandomNumber() return r >= 0 and r <= 1 end)()"), "true");
    // Two hundred draws from the six whole numbers -3 to 2; one value out of range or with a
    // fraction makes the function return false.
    EXPECT_EQ(eval("(function() for i = 1, 200 do local r = getRandomNumber(-3, 2) "
                   "if r < -3 or r > 2 or r ~= math.floor(r) then return false end end return true end)()"),
              "true");
    // One argument of 0 means the interval from 1 to 0, which is as empty as 3 to 2.
    EXPECT_TRUE(raises("getRandomNumber(0)", "interval is empty"));
    EXPECT_TRUE(raises("getRandomNumber(3, 2)", "interval is empty"));
    EXPECT_TRUE(raises("getRandomNumber(1, 2, 3)", "wrong number of arguments"));
    EXPECT_EQ(eval("type(getMachineTime())"), "number");
}

TEST_F(LuaGlobalsTest, LogprintJoinsWithTabs)
{
    LogCapture messages(TNL::LuaBotMessage);
    EXPECT_EQ(eval("logprint(1, nil, true)"), "nil");
    EXPECT_EQ(messages.lines, std::vector<std::string>{"1\tnil\ttrue"});
    // A __tostring that returns a table must raise an error instead of putting something odd in
    // the log.
    EXPECT_TRUE(raises("logprint(setmetatable({}, {__tostring = function() return {} end}))",
                       "'tostring' must return a string to 'print'"));
}

TEST_F(LuaGlobalsTest, FilesStayInTheScreenshotsFolder)
{
    // Only the last part of the name counts, so '../x' becomes screenshots/x and nothing appears
    // one folder up.
    EXPECT_EQ(eval("writeToFile('../x', 'a')"), "nil");
    EXPECT_EQ(fileText("screenshots/x"), "a");
    EXPECT_FALSE(std::filesystem::exists(path("x")));
    // The third argument appends, turning "a" into "ab"; the next write leaves it out and replaces
    // the content with "c".
    eval("writeToFile('/tmp/../etc/x', 'b', true)");
    EXPECT_EQ(fileText("screenshots/x"), "ab");
    eval("writeToFile('x', 'c')");
    EXPECT_EQ(fileText("screenshots/x"), "c");
    // The four backslashes shrink to one by the time Lua has read its string, so the name is ..\x:
    // a backslash separates folders too.
    EXPECT_EQ(eval("readFromFile('..\\\\x')"), "c");

    // A name that leaves no file gives nil, whereas a proper name without a file behind it gives
    // an empty string.
    EXPECT_EQ(eval("readFromFile('')"), "nil");
    EXPECT_EQ(eval("readFromFile('..')"), "nil");
    EXPECT_EQ(eval("readFromFile('missing')"), "");
    eval("writeToFile('..', 'a') writeToFile('.', 'a') writeToFile('empty', '')");
    EXPECT_FALSE(std::filesystem::exists(path("screenshots/empty")));
    EXPECT_TRUE(raises("writeToFile('x')", "Could not validate params for function global::writeToFile()"));
}

TEST_F(LuaGlobalsTest, WrittenFilesStayUnderTheirSizeAndLinksAreNotFollowed)
{
    eval("writeToFile('big', string.rep('x', " + std::to_string(MaxScriptFileBytes - 1) + "))");
    EXPECT_EQ(std::filesystem::file_size(path("screenshots/big")), MaxScriptFileBytes - 1);
    // The file is one byte below the limit, so two more would end one byte above it. The append is
    // refused whole, not cut to fit.
    eval("writeToFile('big', 'yy', true)");
    EXPECT_EQ(std::filesystem::file_size(path("screenshots/big")), MaxScriptFileBytes - 1)
        << "an append beyond the limit is refused";
    // An oversized replacement must be turned down before the old file is emptied, so the earlier
    // size still stands.
    eval("writeToFile('big', string.rep('z', " + std::to_string(MaxScriptFileBytes + 1) + "))");
    EXPECT_EQ(std::filesystem::file_size(path("screenshots/big")), MaxScriptFileBytes - 1);

    // The link lies inside the folder but points out of it. Writing must leave the target alone,
    // and reading gives the same empty string as a missing file.
    writeText("secret", "keep");
    std::filesystem::create_symlink(path("secret"), path("screenshots/link"));
    eval("writeToFile('link', 'overwritten')");
    EXPECT_EQ(fileText("secret"), "keep");
    EXPECT_EQ(eval("readFromFile('link')"), "");
}

TEST_F(LuaGlobalsTest, FindFileSearchesTheScriptFolders)
{
    // The script asks without the extension, and the answer is the full path with it.
    writeText("robots/walker.lua", "");
    EXPECT_EQ(eval("findFile('walker')"), path("robots/walker.lua"));
    LogCapture errors(TNL::LogError);
    EXPECT_EQ(eval("findFile('nowhere')"), "nil");
    EXPECT_TRUE(errors.contains("Could not find script file \"nowhere\"..."));
}

} // namespace
