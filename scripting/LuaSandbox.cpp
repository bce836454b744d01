#include "scripting/LuaSandbox.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "lua/binding/LuaClassRegistry.h"
#include "lua/binding/LuaValues.h"
#include "scripting/LuaState.h"

#include "lauxlib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <system_error>

#include <unistd.h>

namespace Vyn
{

namespace
{
namespace fs = std::filesystem;

constexpr char BinaryChunkMark = LUA_SIGNATURE[0];

// Hands the pieces of another reader on, ending the input at once when its
// first byte marks a binary chunk: the interpreter then compiles nothing.
struct TextOnlyReader
{
    lua_Reader read;
    void *data;
    bool started = false;
    bool refused = false;
};

const char *readTextOnly(lua_State *L, void *data, size_t *size)
{
    auto *reader = static_cast<TextOnlyReader *>(data);
    const char *piece = reader->read(L, reader->data, size);
    if (reader->started || !piece || *size == 0) return piece;
    reader->started = true;
    if (piece[0] != BinaryChunkMark) return piece;
    reader->refused = true;
    *size = 0;
    return nullptr;
}

// lua_load that refuses binary chunks; the result and stack as lua_load's.
int loadTextOnly(lua_State *L, lua_Reader read, void *data, const char *chunkName)
{
    TextOnlyReader reader{read, data};
    const int status = lua_load(L, &readTextOnly, &reader, chunkName);
    if (status != 0 || !reader.refused) return status;
    lua_pop(L, 1);
    lua_pushstring(L, BinaryChunkRefusal);
    return LUA_ERRSYNTAX;
}

struct StringPiece
{
    const char *text;
    size_t size;
};

const char *readStringPiece(lua_State *, void *data, size_t *size)
{
    auto *piece = static_cast<StringPiece *>(data);
    if (piece->size == 0) return nullptr;
    *size = piece->size;
    piece->size = 0;
    return piece->text;
}

struct FileReader
{
    std::FILE *file;
    bool extraLine = false; // keeps line numbers after a skipped "#" line
    char buffer[LUAL_BUFFERSIZE];
};

const char *readFilePiece(lua_State *, void *data, size_t *size)
{
    auto *reader = static_cast<FileReader *>(data);
    if (reader->extraLine)
    {
        reader->extraLine = false;
        *size = 1;
        return "\n";
    }
    *size = std::fread(reader->buffer, 1, sizeof(reader->buffer), reader->file);
    return *size > 0 ? reader->buffer : nullptr;
}

void skipCommandLine(FileReader &reader)
{
    int c = std::getc(reader.file);
    if (c == '#')
    {
        reader.extraLine = true;
        while ((c = std::getc(reader.file)) != EOF && c != '\n')
            ;
        if (c == '\n') c = std::getc(reader.file);
    }
    if (c != EOF) std::ungetc(c, reader.file);
}

// The environment of the nearest Lua function that is calling, the script
// that wants the chunk (a C function in between, such as pcall, has the
// global table as its environment).
void pushCallerEnvironment(lua_State *L)
{
    lua_Debug caller;
    for (int level = 1; lua_getstack(L, level, &caller); level++)
    {
        if (!lua_getinfo(L, "Sf", &caller)) break;
        if (caller.what[0] != 'C')
        {
            lua_getfenv(L, -1);
            lua_remove(L, -2);
            return;
        }
        lua_pop(L, 1);
    }
    lua_pushvalue(L, LUA_GLOBALSINDEX);
}

// The chunk just loaded (status 0) gets the caller's environment; results
// as the standard loaders give them: the function, or nil and the message.
int loadResult(lua_State *L, int status)
{
    if (status != 0)
    {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    pushCallerEnvironment(L);
    lua_setfenv(L, -2);
    return 1;
}

int sandboxedLoadString(lua_State *L)
{
    size_t size = 0;
    const char *text = luaL_checklstring(L, 1, &size);
    const char *chunkName = luaL_optstring(L, 2, text);
    StringPiece piece{text, size};
    return loadResult(L, loadTextOnly(L, &readStringPiece, &piece, chunkName));
}

// The base library's reader of load: calls the function at position 1 and
// keeps each piece in the reserved slot 3.
const char *readFromFunction(lua_State *L, void *, size_t *size)
{
    luaL_checkstack(L, 2, "too many nested functions");
    lua_pushvalue(L, 1);
    lua_call(L, 0, 1);
    if (lua_isnil(L, -1))
    {
        *size = 0;
        return nullptr;
    }
    if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
    lua_replace(L, 3);
    return lua_tolstring(L, 3, size);
}

int sandboxedLoad(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    const char *chunkName = luaL_optstring(L, 2, "=(load)");
    lua_settop(L, 3);
    return loadResult(L, loadTextOnly(L, &readFromFunction, nullptr, chunkName));
}

std::vector<std::string> readableScriptFolders()
{
    return GameSettings::getFolderManager()->getHelperScriptFolderList();
}

// Compiles a file scripts may read; the status and stack as lua_load's.
int loadReadableFile(lua_State *L, const char *name)
{
    const std::string path = findReadableScriptFile(name, readableScriptFolders());
    if (path.empty())
    {
        lua_pushfstring(L, "cannot open %s (not a file in the script folders)", name);
        return LUA_ERRFILE;
    }
    std::string error;
    if (loadTextFile(L, path, error)) return 0;
    lua_pushstring(L, error.c_str());
    return LUA_ERRFILE;
}

int sandboxedLoadFile(lua_State *L)
{
    return loadResult(L, loadReadableFile(L, luaL_checkstring(L, 1)));
}

int sandboxedDoFile(lua_State *L)
{
    const char *name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (loadResult(L, loadReadableFile(L, name)) != 1) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - 1;
}

void removeGlobal(lua_State *L, const char *name)
{
    lua_pushnil(L);
    lua_setglobal(L, name);
}

// os keeps its two clock functions only.
void reduceOsLibrary(lua_State *L)
{
    lua_getglobal(L, "os");
    lua_newtable(L);
    for (const char *kept : {"clock", "time"})
    {
        lua_getfield(L, -2, kept);
        lua_setfield(L, -2, kept);
    }
    lua_setglobal(L, "os");
    lua_pop(L, 1);
}

// ---- Environments ----

// The function a getfenv or setfenv argument names: the function itself, or
// the one running at the level (the caller, 1, when optional and absent).
void pushNamedFunction(lua_State *L, bool optional)
{
    if (lua_isfunction(L, 1))
    {
        lua_pushvalue(L, 1);
        return;
    }
    const int level = optional ? luaL_optint(L, 1, 1) : luaL_checkint(L, 1);
    luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
    lua_Debug record;
    if (lua_getstack(L, level, &record) == 0) luaL_argerror(L, 1, "invalid level");
    lua_getinfo(L, "f", &record);
    if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

// As the standard getfenv, except that the shared global table (the
// environment of the thread, of C functions and of the helper scripts)
// reads as the calling script's own environment.
int sandboxedGetFenv(lua_State *L)
{
    pushNamedFunction(L, true);
    if (lua_iscfunction(L, -1))
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    else
        lua_getfenv(L, -1);
    if (lua_rawequal(L, -1, LUA_GLOBALSINDEX))
    {
        lua_pop(L, 1);
        pushCallerEnvironment(L);
    }
    return 1;
}

// As the standard setfenv, for a script's own functions only: not for the
// thread (level 0), C functions or functions that run in the shared global
// table.
int sandboxedSetFenv(lua_State *L)
{
    luaL_checktype(L, 2, LUA_TTABLE);
    if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0)
        return luaL_error(L, "'setfenv' cannot change the environment of the thread");
    pushNamedFunction(L, false);
    if (lua_iscfunction(L, -1)) return luaL_error(L, "'setfenv' cannot change environment of given object");
    lua_getfenv(L, -1);
    const bool shared = lua_rawequal(L, -1, LUA_GLOBALSINDEX);
    lua_pop(L, 1);
    if (shared) return luaL_error(L, "'setfenv' cannot change the environment of a shared function");
    lua_pushvalue(L, 2);
    lua_setfenv(L, -2);
    return 1;
}

// ---- Garbage collection ----

using Clock = std::chrono::steady_clock;
std::optional<Clock::time_point> gLastFullCollection;

// The options that cannot hurt other scripts. One interpreter serves every
// script: stopping the collector or changing its pace is refused, and full
// collections run at most once per ScriptCollectIntervalMs (the calls in
// between do nothing); collections and steps count as work.
int sandboxedCollectGarbage(lua_State *L)
{
    static const char *const options[] = {"stop", "restart",  "collect",    "count",
                                          "step", "setpause", "setstepmul", nullptr};
    const int option = luaL_checkoption(L, 1, "collect", options);
    const char *name = options[option];
    if (std::strcmp(name, "count") == 0)
    {
        lua_pushnumber(L, lua_gc(L, LUA_GCCOUNT, 0) + lua_gc(L, LUA_GCCOUNTB, 0) / 1024.0);
        return 1;
    }
    if (std::strcmp(name, "collect") == 0)
    {
        const Clock::time_point now = Clock::now();
        if (!gLastFullCollection ||
            now - *gLastFullCollection >= std::chrono::milliseconds(ScriptCollectIntervalMs))
        {
            gLastFullCollection = now;
            lua_chargework(L, ScriptCollectWorkPerKb * lua_gc(L, LUA_GCCOUNT, 0));
            lua_gc(L, LUA_GCCOLLECT, 0);
        }
        lua_pushinteger(L, 0);
        return 1;
    }
    if (std::strcmp(name, "step") == 0)
    {
        const int kilobytes = std::clamp(luaL_optint(L, 2, 0), 0, MaxScriptCollectStepKb);
        lua_chargework(L, ScriptCollectStepWork + ScriptCollectWorkPerKb * kilobytes);
        lua_pushboolean(L, lua_gc(L, LUA_GCSTEP, kilobytes));
        return 1;
    }
    if (std::strcmp(name, "restart") == 0)
    {
        lua_pushinteger(L, lua_gc(L, LUA_GCRESTART, 0));
        return 1;
    }
    return luaL_error(L, "collectgarbage option '%s' is not allowed", name);
}

// ---- Protected calls ----

// As the standard xpcall, with the handler guarded (guardMessageHandler).
int sandboxedXpcall(lua_State *L)
{
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    guardMessageHandler(L, 2);
    lua_insert(L, 1);
    const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

// ---- Shared tables ----

// Makes the table at index read-only, with every table reachable from it
// through values and metatables, except the global table.
void freezeTables(lua_State *L, int index)
{
    index = absoluteLuaIndex(L, index);
    if (lua_isreadonly(L, index) || lua_rawequal(L, index, LUA_GLOBALSINDEX)) return;
    lua_setreadonly(L, index, 1);
    luaL_checkstack(L, 3, "tables nested too deep");
    for (lua_pushnil(L); lua_next(L, index); lua_pop(L, 1))
        if (lua_istable(L, -1)) freezeTables(L, -1);
    if (lua_getmetatable(L, index))
    {
        freezeTables(L, -1);
        lua_pop(L, 1);
    }
}

// Every library table scripts share (string, table, math, the enumerations,
// the classes and their method tables, also of classes without a global),
// and the metatable of strings.
void freezeSharedTables(lua_State *L)
{
    for (lua_pushnil(L); lua_next(L, LUA_GLOBALSINDEX); lua_pop(L, 1))
        if (lua_istable(L, -1)) freezeTables(L, -1);
    for (const auto &[className, registrar] : getLuaClassRegistrars())
    {
        luaL_getmetatable(L, className.c_str());
        if (lua_istable(L, -1)) freezeTables(L, -1);
        lua_pop(L, 1);
    }
    lua_pushliteral(L, "");
    if (lua_getmetatable(L, -1))
    {
        freezeTables(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

bool isInsideFolder(const fs::path &path, const fs::path &folder)
{
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}
} // namespace

void applySandbox(lua_State *L)
{
    reduceOsLibrary(L);
    for (const char *name : {"io", "package", "require", "module", "debug", "newproxy"})
        removeGlobal(L, name);

    const luaL_Reg replacements[] = {
        {"load", &sandboxedLoad},
        {"loadstring", &sandboxedLoadString},
        {"loadfile", &sandboxedLoadFile},
        {"dofile", &sandboxedDoFile},
        {"getfenv", &sandboxedGetFenv},
        {"setfenv", &sandboxedSetFenv},
        {"collectgarbage", &sandboxedCollectGarbage},
        {"xpcall", &sandboxedXpcall},
    };
    for (const luaL_Reg &replacement : replacements)
    {
        lua_pushcfunction(L, replacement.func);
        lua_setglobal(L, replacement.name);
    }
    freezeSharedTables(L);
}

bool loadTextFile(lua_State *L, const std::string &path, std::string &error)
{
    const int descriptor = openRegularFile(path, O_RDONLY);
    std::FILE *file = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (!file)
    {
        if (descriptor >= 0) ::close(descriptor);
        error = "cannot open " + path;
        return false;
    }
    FileReader reader{file, false, {}};
    skipCommandLine(reader);
    const std::string chunkName = "@" + path;
    const int status = loadTextOnly(L, &readFilePiece, &reader, chunkName.c_str());
    std::fclose(file);
    if (status == 0) return true;
    const char *message = lua_tostring(L, -1);
    error = message ? message : "";
    lua_pop(L, 1);
    return false;
}

std::string findReadableScriptFile(const std::string &name, const std::vector<std::string> &folders)
{
    if (name.empty()) return "";
    for (const std::string &folder : folders)
    {
        std::error_code code;
        const fs::path root = fs::canonical(folder.empty() ? fs::path(".") : fs::path(folder), code);
        if (code) continue;
        const fs::path given(name);
        const fs::path file = fs::canonical(given.is_absolute() ? given : root / given, code);
        if (!code && isInsideFolder(file, root) && fs::is_regular_file(file, code)) return file.string();
    }
    return "";
}

} // namespace Vyn
