/*
 * Gives a script's Lua state its global functions, its read-only enumeration tables and the
 * ModuleInfo and WeaponInfo tables. exportGlobalFunctions fills the shared function map, Geom
 * included, then turns its records into plain globals or fields of a namespace table; the
 * enumeration and info tables are written to the state directly. Scripts read and write files by
 * bare name in the screenshots folder, and links are not followed. A write must fit both the
 * running script's quota and one shared by the whole process, and is charged to both before its
 * bytes go out.
 */
#include "scripting/LuaGlobals.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/PolygonClipper.h"
#include "game/objects/ObjType.h"
#include "game/objects/WeaponInfo.h"
#include "lua/binding/LuaArgs.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "scripting/Console.h"
#include "scripting/LuaState.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"

#include "lauxlib.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Vyn
{

namespace
{
// Key of these functions in the shared map. exportGlobalFunctions compares against it to set them
// as plain globals, so no Lua table of this name is made.
constexpr const char *GlobalNamespace = "global";

// ---- Files of the screenshots folder ----

std::string screenshotPath(const std::string &fileName)
{
    return joinPath(GameSettings::getFolderManager()->getScreenshotDir(), fileName);
}

// Scripts' files are regular files met directly: a link is not followed, a
// special file is refused, and a new file is made here, never elsewhere
// through a link (only when mayMake allows it). -1 when refused.
int openScriptFile(const std::string &path, bool write, bool append,
                   const std::function<bool()> &mayMake = {})
{
    // Reading never creates a file, and append and mayMake play no part in it.
    if (!write) return openRegularFile(path, O_RDONLY | O_NOFOLLOW);
    const int appendFlag = append ? O_APPEND : 0;
    const int existing = openRegularFile(path, O_WRONLY | O_NOFOLLOW | appendFlag);
    // Only a missing file leads on to creation. A link or another failure leaves a different errno
    // and is returned as the refusal it is.
    if (existing >= 0 || errno != ENOENT) return existing;
    // Asked only when a new file is really needed, so the callback running tells the caller that
    // the file did not exist.
    if (mayMake && !mayMake()) return -1;
    // O_EXCL makes this fail if something has appeared under the name since the first attempt,
    // rather than open it.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | appendFlag, 0644);
}

// A failed fstat counts as size 0, which readScriptFile treats like an empty file.
off_t fileSize(int fd)
{
    struct stat status = {};
    return ::fstat(fd, &status) == 0 ? status.st_size : 0;
}

// ---- What scripts' writes add to the folder ----

// All scripts of the process together.
ScriptQuota gAllScriptWrites;

// Whether a script may make one more file and grow files by growth bytes;
// a refusal is logged once for the script, or once for all.
bool mayWrite(ScriptQuota *script, S32 files, size_t growth)
{
    // The script's own limits come first, and a null script skips them, leaving only the shared
    // ones. A total that lands exactly on a limit still passes; one file or byte more is refused.
    if (script && (script->filesWritten + files > MaxScriptFilesMade ||
                   script->bytesWritten + growth > MaxScriptBytesWritten))
    {
        if (!script->writeRefusalLogged)
            TNL::logTyped(TNL::LogError,
                          "writeToFile refused: a script may make %d files and grow files by %zu bytes",
                          MaxScriptFilesMade, MaxScriptBytesWritten);
        script->writeRefusalLogged = true;
        return false;
    }
    if (gAllScriptWrites.filesWritten + files > MaxFilesMadeByScripts ||
        gAllScriptWrites.bytesWritten + growth > MaxBytesWrittenByScripts)
    {
        if (!gAllScriptWrites.writeRefusalLogged)
            TNL::logTyped(
                TNL::LogError,
                "writeToFile refused: scripts together may make %d files and grow files by %zu bytes",
                MaxFilesMadeByScripts, MaxBytesWrittenByScripts);
        gAllScriptWrites.writeRefusalLogged = true;
        return false;
    }
    return true;
}

// Does not check limits, so mayWrite must have agreed first. A null script charges only the shared
// quota.
void chargeWrite(ScriptQuota *script, S32 files, size_t growth)
{
    for (ScriptQuota *quota : {script, &gAllScriptWrites})
        if (quota)
        {
            quota->filesWritten += files;
            quota->bytesWritten += growth;
        }
}

// Replaces or extends one file, or does nothing when a limit or the file system refuses. The order
// matters: open, measure, check the quotas, charge, and only then change the contents. The caller
// gets no sign of a refusal.
void writeScriptFile(const std::string &fileName, const std::string &text, bool append)
{
    if (text.size() > MaxScriptFileBytes) return;
    ScriptQuota *quota = getRunningScriptQuota();
    makeSureFolderExists(GameSettings::getFolderManager()->getScreenshotDir());
    // Opened without truncating, so that a refused append leaves the file as it was.
    bool made = false;
    const int fd = openScriptFile(screenshotPath(fileName), true, append,
                                  [&]
                                  {
                                      // A new file grows by the whole text, so both the file and
                                      // its bytes are checked before it is created; a refusal
                                      // leaves no empty file behind.
                                      made = mayWrite(quota, 1, text.size());
                                      return made;
                                  });
    if (fd < 0) return;
    const size_t oldSize = size_t(fileSize(fd));
    const size_t newSize = append ? oldSize + text.size() : text.size();
    // Only added bytes count. With 100 bytes on disk, appending 40 gives a growth of 40, while
    // replacing them with 40 gives 0 and not a negative number, which would wrap in size_t.
    const size_t growth = newSize > oldSize ? newSize - oldSize : 0;
    // The append limit is on the whole resulting file, as the text alone was checked at the top. A
    // file just made has already passed mayWrite and is not asked about twice.
    if ((append && newSize > MaxScriptFileBytes) || (!made && !mayWrite(quota, 0, growth)))
    {
        ::close(fd);
        return;
    }
    // Charged before writing, so a write that stops short still costs its full growth.
    chargeWrite(quota, made ? 1 : 0, growth);
    // The old contents go only here, after the checks have passed. If truncating fails, nothing is
    // written over them.
    if (append || ::ftruncate(fd, 0) == 0)
    {
        // write may take fewer bytes than offered, so the loop carries on from where it stopped.
        // An error or a zero count ends it and leaves what was written so far.
        for (size_t written = 0; written < text.size();)
        {
            const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
            if (count <= 0) break;
            written += size_t(count);
        }
    }
    ::close(fd);
}

// Returns an empty string for a file that is missing, refused, empty or over the limit, so callers
// cannot tell these apart. A file that is too large is not read in part.
std::string readScriptFile(const std::string &fileName)
{
    const int fd = openScriptFile(screenshotPath(fileName), false, false);
    if (fd < 0) return "";
    std::string text;
    const off_t size = fileSize(fd);
    if (size > 0 && size_t(size) <= MaxScriptReadFileBytes)
    {
        text.resize(size_t(size));
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t count = ::read(fd, text.data() + done, text.size() - done);
            if (count <= 0) break;
            done += size_t(count);
        }
        // The file may have shrunk since it was measured, or a read may have failed; this cuts the
        // unfilled tail of zero bytes.
        text.resize(done);
    }
    ::close(fd);
    return text;
}

// ---- The functions of "global" ----

// The arguments through the global tostring, joined by tabs.
std::string joinArguments(lua_State *L)
{
    // Counted before tostring is pushed, so that the function is not taken for one of the
    // arguments.
    const S32 count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    std::string text;
    for (S32 i = 1; i <= count; i++)
    {
        // lua_call consumes the function it calls, so a copy is pushed each time and the original
        // stays for the next argument. Looking it up as a global means a script's own tostring is
        // honoured.
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char *piece = lua_tostring(L, -1);
        // lua_tostring gives null for a result that is neither a string nor a number, such as nil
        // or a table.
        if (!piece) luaL_error(L, "'tostring' must return a string to 'print'");
        if (i > 1) text += '\t';
        text += piece;
        // The result is popped only after its text has been copied, because the characters belong
        // to Lua.
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return text;
}

int logprint(lua_State *L)
{
    // A script cannot write lines that pass for the program's.
    const std::string text = TNL::escapeContinuedLines(joinArguments(L));
    // The text goes through "%s", so percent signs in a script's message are not read as formats.
    TNL::logTyped(TNL::LuaBotMessage, "%s", text.c_str());
    return 0;
}

int print(lua_State *L)
{
    const std::string text = joinArguments(L);
    gConsole.output("%s\n", text.c_str());
    return 0;
}

// Needs low <= high, which both callers check first. Shifting the draw allows negative bounds: for
// -2 and 3 it draws from 0 to 5 and adds -2. The callers' bounds come from luaL_checkint, so the
// difference fits 32 unsigned bits.
lua_Integer randomBetween(lua_Integer low, lua_Integer high)
{
    return low + lua_Integer(TNL::Random::readI(0, TNL::U32(high - low)));
}

// Follows the forms of Lua's math.random, which exportGlobalFunctions replaces with it: no
// argument gives a fraction, one gives an integer from 1 up to it, and two give an integer between
// them. An empty interval raises a Lua error.
int getRandomNumber(lua_State *L)
{
    switch (lua_gettop(L))
    {
    case 0:
        lua_pushnumber(L, TNL::Random::readF());
        return 1;
    case 1:
    {
        const lua_Integer high = luaL_checkint(L, 1);
        luaL_argcheck(L, 1 <= high, 1, "interval is empty");
        lua_pushinteger(L, randomBetween(1, high));
        return 1;
    }
    case 2:
    {
        const lua_Integer low = luaL_checkint(L, 1);
        const lua_Integer high = luaL_checkint(L, 2);
        luaL_argcheck(L, low <= high, 2, "interval is empty");
        lua_pushinteger(L, randomBetween(low, high));
        return 1;
    }
    default:
        return luaL_error(L, "wrong number of arguments");
    }
}

int getMachineTime(lua_State *L)
{
    lua_pushnumber(L, TNL::getRealMilliseconds());
    return 1;
}

int findFile(lua_State *L)
{
    checkGlobalFunctionArgs(L, GlobalNamespace, "findFile");
    const std::string name = argToString(L, 1);
    const std::string path = GameSettings::getFolderManager()->findScriptFile(name);
    if (path.empty())
    {
        // The name comes from the script, so control bytes are escaped before it reaches the log.
        TNL::logTyped(TNL::LogError, "Could not find script file \"%s\"...",
                      TNL::escapeControlBytes(name).c_str());
        return pushNilResult(L);
    }
    return pushStringResult(L, path);
}

// Returns nothing to the script, whether or not the write went through. Empty text is dropped, so
// this cannot be used to clear a file.
int writeToFile(lua_State *L)
{
    const S32 list = checkGlobalFunctionArgs(L, GlobalNamespace, "writeToFile");
    const std::string fileName = scriptFileName(argToString(L, 1));
    const std::string text = argToString(L, 2);
    // List 1 is the profile with the third, boolean argument. With list 0 argument 3 does not
    // exist, so it must not be read, and the file is replaced.
    if (!fileName.empty() && !text.empty()) writeScriptFile(fileName, text, list == 1 && argToBool(L, 3));
    return 0;
}

int readFromFile(lua_State *L)
{
    checkGlobalFunctionArgs(L, GlobalNamespace, "readFromFile");
    const std::string fileName = scriptFileName(argToString(L, 1));
    // nil means that the name had no usable last part; a file that cannot be read gives an empty
    // string instead.
    if (fileName.empty()) return pushNilResult(L);
    return pushStringResult(L, readScriptFile(fileName));
}

// ---- Enumeration tables ----

const LuaEnumMember ModuleMembers[] = {
    {"Shield", true, ModuleShield},     {"Turbo", true, ModuleTurbo}, {"Sensor", true, ModuleSensor},
    {"Repair", true, ModuleRepair},     {"Engineer", true, ModuleEngineer},
    {"Cloak", true, ModuleCloak},       {"Armor", true, ModuleArmor}, {nullptr, false, 0},
};

// registerModuleAndWeaponInfo keys WeaponInfo with the same offset, so WeaponInfo[Weapon.Phaser]
// finds its entry. Changing the offset in one place only would break that lookup.
constexpr S32 scriptWeapon(WeaponType type)
{
    return type + LuaWeaponEnumOffset;
}

const LuaEnumMember WeaponMembers[] = {
    {"Phaser", true, scriptWeapon(WeaponPhaser)}, {"Bouncer", true, scriptWeapon(WeaponBouncer)},
    {"Triple", true, scriptWeapon(WeaponTriple)}, {"Burst", true, scriptWeapon(WeaponBurst)},
    {"Seeker", true, scriptWeapon(WeaponSeeker)}, {"Mine", true, scriptWeapon(WeaponMine)},
    {"Turret", true, scriptWeapon(WeaponTurret)}, {"SpyBug", true, scriptWeapon(WeaponSpyBug)},
    {nullptr, false, 0},
};

// The values are written out as literals, here and in the event tables below, so nothing in these
// tables follows a renumbering elsewhere.
const LuaEnumMember GameTypeMembers[] = {
    {"Vanmatch", true, 0}, {"Nexus", true, 1},     {"Rabbit", true, 2}, {"CTF", true, 3}, {"Core", true, 4},
    {"HTF", true, 5},      {"Retrieve", true, 6}, {"Soccer", true, 7}, {"ZC", true, 8},  {nullptr, false, 0},
};

const LuaEnumMember ScoringEventMembers[] = {
    {"KillEnemy", true, 0},
    {"KillSelf", true, 1},
    {"KillTeammate", true, 2},
    {"KillEnemyTurret", true, 3},
    {"KillOwnTurret", true, 4},
    {"KilledByAsteroid", true, 5},
    {"KilledByTurret", true, 6},
    {"CaptureFlag", true, 7},
    {"CaptureZone", true, 8},
    {"UncaptureZone", true, 9},
    {"HoldFlagInZone", true, 10},
    {"RemoveFlagFromEnemyZone", true, 11},
    {"RabbitHoldsFlag", true, 12},
    {"RabbitKilled", true, 13},
    {"RabbitKills", true, 14},
    {"ReturnFlagsToNexus", true, 15},
    {"ReturnFlagToZone", true, 16},
    {"LostFlag", true, 17},
    {"ReturnTeamFlag", true, 18},
    {"ScoreGoalEnemyTeam", true, 19},
    {"ScoreGoalHostileTeam", true, 20},
    {"ScoreGoalOwnTeam", true, 21},
    {"EnemyCoreDestroyed", true, 22},
    {"OwnCoreDestroyed", true, 23},
    {nullptr, false, 0},
};

const LuaEnumMember EventMembers[] = {
    {"Tick", true, 0},
    {"ShipSpawned", true, 1},
    {"ShipKilled", true, 2},
    {"PlayerJoined", true, 3},
    {"PlayerLeft", true, 4},
    {"PlayerTeamChanged", true, 5},
    {"MsgReceived", true, 6},
    {"NexusOpened", true, 7},
    {"NexusClosed", true, 8},
    {"ShipEnteredZone", true, 9},
    {"ShipLeftZone", true, 10},
    {"ScoreChanged", true, 11},
    {nullptr, false, 0},
};

// "TelerporterExit" is the name scripts use.
const LuaEnumMember EngineerBuildObjectMembers[] = {
    {"Turret", true, 0}, {"ForceFieldProjector", true, 1}, {"Teleporter", true, 2},
    {"TelerporterExit", true, 3}, {nullptr, false, 0},
};

const LuaEnumMember ClipTypeMembers[] = {
    {"Intersection", true, ClipIntersection},
    {"Union", true, ClipUnion},
    {"Difference", true, ClipDifference},
    {"Xor", true, ClipXor},
    {nullptr, false, 0},
};

// Negative, so that they cannot be mistaken for the one-based team numbers scripts get from
// getLeadingTeam.
const LuaEnumMember TeamMembers[] = {
    {"Neutral", true, -1},
    {"Hostile", true, -2},
    {nullptr, false, 0},
};

// Builds the list from ObjTypeTable, so a new type needs no entry here. Types not meant for Lua
// stay in the list with include false, and registerEnumTable skips them.
std::vector<LuaEnumMember> objTypeMembers()
{
    std::vector<LuaEnumMember> members;
    for (const ObjTypeInfo &type : ObjTypeTable)
        members.push_back({type.name, type.inLua, type.number});
    // registerEnumTable has no length to go by and stops at the null name.
    members.push_back({nullptr, false, 0});
    return members;
}
} // namespace

// Fills the process-wide map once; later calls find the key and return, so it can run for each new
// Lua state.
void registerGlobalFunctions()
{
    auto &functions = getLuaGlobalFunctionMap();
    if (functions.count(GlobalNamespace)) return;
    const LuaArgProfile any = {{{Arg::Any, Arg::End}}, 1};
    const LuaArgProfile none = {{{Arg::End}}, 1};
    const LuaArgProfile name = {{{Arg::Str, Arg::End}}, 1};
    functions[GlobalNamespace] = {
        {"logprint", any, &luaEntry<logprint>},
        {"print", any, &luaEntry<print>},
        {"getRandomNumber", none, &luaEntry<getRandomNumber>},
        {"getMachineTime", none, &luaEntry<getMachineTime>},
        {"findFile", name, &luaEntry<findFile>},
        {"writeToFile", {{{Arg::Str, Arg::Str, Arg::End}, {Arg::Str, Arg::Str, Arg::Bool, Arg::End}}, 2},
         &luaEntry<writeToFile>},
        {"readFromFile", name, &luaEntry<readFromFile>},
    };
}

// Needs the math library to be open in L already, since the closing lines assign to its table.
// Leaves the stack as it found it.
void exportGlobalFunctions(lua_State *L)
{
    registerGlobalFunctions();
    registerGeomFunctions();
    for (const auto &[nameSpace, records] : getLuaGlobalFunctionMap())
    {
        const bool plain = nameSpace == GlobalNamespace;
        // For a namespace the new table stays on the stack while its functions are set as fields,
        // then is popped by the setglobal after the loop.
        if (!plain) lua_newtable(L);
        for (const GlobalFunctionRecord &record : records)
        {
            lua_pushcfunction(L, record.function);
            if (plain)
                lua_setglobal(L, record.name);
            else
                lua_setfield(L, -2, record.name);
        }
        if (!plain) lua_setglobal(L, nameSpace.c_str());
    }
    // Runs after the loop because getRandomNumber must be a global by then; earlier, math.random
    // would be set to nil. A line that fails has its message dropped and does not stop the other.
    for (const char *line : {"math.random = getRandomNumber", "math.tau = math.pi * 2"})
        if (luaL_dostring(L, line) != 0) lua_pop(L, 1);
}

// Makes the table by running generated Lua. The global itself is an empty table: reads fall
// through to __index, and because no key is ever stored, an assignment always meets __newindex and
// raises an error. Looping over it with pairs therefore finds nothing. Returns false, with the
// source and message on stderr, if the chunk fails.
bool registerEnumTable(lua_State *L, const char *name, const LuaEnumMember *members)
{
    std::string text = std::string(name) + " = setmetatable({}, {" + "__index = {";
    // Names go into the source unquoted, so they must be valid Lua identifiers. Team gives
    // "Neutral=-1,Hostile=-2,"; Lua accepts the trailing comma.
    for (const LuaEnumMember *member = members; member->name; member++)
        if (member->include) text += std::string(member->name) + "=" + std::to_string(member->value) + ",";
    text += "},";
    text += "__newindex = function(table, key, value) error(\"Attempt to modify read-only table\") end,";
    // Makes getmetatable return false and setmetatable fail, so a script cannot swap the
    // protection out.
    text += "__metatable = false} )";

    if (luaL_loadbuffer(L, text.data(), text.size(), name) == 0 && lua_pcall(L, 0, 0, 0) == 0) return true;
    const char *message = lua_tostring(L, -1);
    std::fprintf(stderr, "%s\n\n%s\n", text.c_str(), message ? message : "");
    lua_pop(L, 1);
    return false;
}

void registerEnumTables(lua_State *L)
{
    // Held in a local because the call below reads through the pointer into it.
    const std::vector<LuaEnumMember> objTypes = objTypeMembers();
    registerEnumTable(L, "ObjType", objTypes.data());
    registerEnumTable(L, "Module", ModuleMembers);
    registerEnumTable(L, "Weapon", WeaponMembers);
    registerEnumTable(L, "GameType", GameTypeMembers);
    registerEnumTable(L, "ScoringEvent", ScoringEventMembers);
    registerEnumTable(L, "Event", EventMembers);
    registerEnumTable(L, "EngineerBuildObject", EngineerBuildObjectMembers);
    registerEnumTable(L, "ClipType", ClipTypeMembers);
    registerEnumTable(L, "Team", TeamMembers);
}

void registerModuleAndWeaponInfo(lua_State *L)
{
    lua_createtable(L, 0, ModuleCount);
    for (S32 type = 0; type < ModuleCount; type++)
    {
        lua_createtable(L, 0, 2);
        lua_pushstring(L, getModuleInfo(type).name);
        lua_setfield(L, -2, "name");
        lua_pushinteger(L, type);
        lua_setfield(L, -2, "classId");
        // Keys are the module numbers and start at 0, so ModuleInfo[Module.Shield] works, but
        // ipairs, which starts at 1, passes over the first entry.
        lua_rawseti(L, -2, type);
    }
    lua_setglobal(L, "ModuleInfo");

    lua_createtable(L, 0, WeaponCount);
    for (S32 type = 0; type < WeaponCount; type++)
    {
        const WeaponInfo weapon = getWeaponInfo(type);
        // Ten fields: the name, six integers, two floats and a boolean.
        lua_createtable(L, 0, 10);
        lua_pushstring(L, weapon.name.getString());
        lua_setfield(L, -2, "name");
        const struct
        {
            const char *field;
            lua_Integer value;
        } integers[] = {{"classId", type},
                        {"fireDelay", weapon.fireDelay},
                        {"minEnergy", weapon.minEnergy},
                        {"energyDrain", weapon.energyDrain},
                        {"projectileVelocity", weapon.projectileVelocity},
                        {"projectileLifeTime", weapon.projectileLifeTime}};
        for (const auto &integer : integers)
        {
            lua_pushinteger(L, integer.value);
            lua_setfield(L, -2, integer.field);
        }
        setFloatField(L, "damage", weapon.damage);
        // The weapon stores a factor, while scripts get the resulting damage: 20 with a factor of
        // 0.5 is shown as 10.
        setFloatField(L, "damageSelf", weapon.damage * weapon.damageSelf);
        lua_pushboolean(L, weapon.canDamageTeammate);
        lua_setfield(L, -2, "canDamageTeammate");
        // The key carries the offset of the Weapon enumeration, while classId holds the bare type
        // number.
        lua_rawseti(L, -2, type + LuaWeaponEnumOffset);
    }
    lua_setglobal(L, "WeaponInfo");
}

// Keeps what follows the last slash or backslash, so no folder part survives: "a/b\c.txt" gives
// "c.txt". A name ending in a separator, "." and ".." give an empty string, which callers take as
// unusable.
std::string scriptFileName(const std::string &name)
{
    const size_t lastSeparator = name.find_last_of("/\\");
    std::string fileName = lastSeparator == std::string::npos ? name : name.substr(lastSeparator + 1);
    return fileName == "." || fileName == ".." ? std::string() : fileName;
}

} // namespace Vyn
