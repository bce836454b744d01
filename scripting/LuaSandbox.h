// What confines scripts once the helper scripts have run: the libraries
// they lose, loaders that accept text chunks only, library tables that are
// read-only, environments that stay each script's own, and a garbage
// collector no script can stop. dofile and loadfile read only regular files
// inside the scripts, levels and robots folders; chunks that load,
// loadstring, loadfile and dofile compile run in the environment of the
// script that loaded them. getfenv never yields the shared global table
// (it reads as the caller's environment) and setfenv changes only a
// script's own functions. Main thread only.
#pragma once

#include "lua.h"

#include <string>
#include <vector>

namespace Vyn
{

inline constexpr const char *BinaryChunkRefusal = "binary chunks are not accepted";

// collectgarbage("collect") collects at most this often; a step does at
// most MaxScriptCollectStepKb. Both are charged as work: a step
// ScriptCollectStepWork, and each kilobyte collected or stepped
// ScriptCollectWorkPerKb.
constexpr int ScriptCollectIntervalMs = 1000;
constexpr int ScriptCollectStepWork = 1000;
constexpr int ScriptCollectWorkPerKb = 64;
constexpr int MaxScriptCollectStepKb = 1024;

// Removes io, package, require, module, debug and newproxy, keeps only
// clock and time of os, installs the text-only loaders, the confined
// getfenv, setfenv and collectgarbage, an xpcall whose handler cannot hold
// on to a stopped script, and makes every table the global table holds
// (and the string metatable) read-only.
void applySandbox(lua_State *L);

// Compiles the file as a text chunk named "@<path>" onto the stack (a first
// line starting with "#" is skipped). False, with the message, when the file
// is not a regular file, cannot be read, is binary or does not compile.
bool loadTextFile(lua_State *L, const std::string &path, std::string &error);

// The real path of a file that scripts may read: the name as an absolute
// path, or under one of the folders (the first that has it), as long as it
// resolves to a regular file inside that folder. "" when there is none.
std::string findReadableScriptFile(const std::string &name, const std::vector<std::string> &folders);

} // namespace Vyn
