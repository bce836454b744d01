#include "scripting/LuaSandbox.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"

#include "lauxlib.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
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

    const luaL_Reg loaders[] = {
        {"load", &sandboxedLoad},
        {"loadstring", &sandboxedLoadString},
        {"loadfile", &sandboxedLoadFile},
        {"dofile", &sandboxedDoFile},
    };
    for (const luaL_Reg &loader : loaders)
    {
        lua_pushcfunction(L, loader.func);
        lua_setglobal(L, loader.name);
    }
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
