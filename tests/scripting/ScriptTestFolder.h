// A started interpreter over a temporary data root: the program's helper
// scripts, and empty levels, robots and screenshots folders that the folder
// manager names. Scripts of a test are files written under the root. The
// instruction budget is small, so that endless scripts end quickly.
#pragma once

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "scripting/LuaScriptRunner.h"
#include "scripting/LuaState.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"

#include <string>
#include <vector>

namespace Vyn
{

constexpr S64 TestInstructionBudget = 2'000'000;

// A runner that counts the terminations its failures cause.
class TestRunner : public LuaScriptRunner
{
  public:
    explicit TestRunner(const std::string &script = "") { setScript(script); }
    void terminate() override { terminations++; }
    int terminations = 0;
};

// A global of the runner's environment, through tostring.
inline std::string scriptGlobal(const LuaScriptRunner &runner, const char *name)
{
    lua_State *L = getLuaState();
    lua_getglobal(L, "tostring");
    lua_getfield(L, LUA_REGISTRYINDEX, runner.getScriptId().c_str());
    lua_getfield(L, -1, name);
    lua_remove(L, -2);
    lua_call(L, 1, 1);
    std::string text = lua_tostring(L, -1);
    lua_settop(L, 0);
    return text;
}

class ScriptTestFolder : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        for (const char *folder : {"levels", "robots", "screenshots"})
            makeFolder(folder);
        useFolders(VANTREL_TEST_SCRIPTS_DIR);
        setScriptInstructionBudget(TestInstructionBudget);
        ASSERT_TRUE(startLua());
    }

    void TearDown() override
    {
        shutdownLua();
        setScriptInstructionBudget(DefaultScriptInstructionBudget);
        setScriptTimeLimit(DefaultScriptTimeLimitMs);
        setScriptObjectBounds(DefaultMaxScriptObjects, DefaultMaxScriptWalls);
        setScriptMemoryLimit(DefaultScriptMemoryLimitBytes);
        setScriptOwnMemoryLimit(DefaultScriptOwnMemoryLimitBytes);
        *GameSettings::getFolderManager() = FolderManager();
        IniTestFolder::TearDown();
    }

    void useFolders(const std::string &scriptsFolder)
    {
        *GameSettings::getFolderManager() =
            FolderManager(path("levels"), path("robots"), "", "", path(""), path(""), path("screenshots"),
                          scriptsFolder, path(""), "", "");
        setScriptsFolder(scriptsFolder);
    }

    // Writes the script and answers its path.
    std::string script(const std::string &name, const std::string &text)
    {
        writeText(name, text);
        return path(name);
    }

    // Runs the text as a script's file (environment, top level, main);
    // false when any step failed.
    bool runText(TestRunner &runner, const std::string &text, const std::string &name = "test.lua")
    {
        runner.setScript(script(name, text));
        return runner.runScript(false);
    }

    std::string globalOf(const LuaScriptRunner &runner, const char *name) { return scriptGlobal(runner, name); }

    // The value of the expression in a script of its own (after the prelude
    // text), through tostring; the first error logged when the script failed.
    std::string evalInScript(const std::string &expression, const std::string &prelude = "")
    {
        LogCapture errors(TNL::LogError);
        TestRunner runner;
        if (!runText(runner, prelude + "\nfunction main() result = tostring(" + expression + ") end"))
            return errors.lines.empty() ? "(failed)" : errors.lines[0];
        return globalOf(runner, "result");
    }

    lua_State *L() const { return getLuaState(); }
};

} // namespace Vyn
