/*
 * Compiles and runs the lines entered in the console window and shows their results or errors
 * there. The window's handler passes each line to runLine, which joins it to any unfinished input,
 * compiles the whole and lets runChunk call it. Messages return to the window through output. The
 * remaining methods forward to the window and do nothing, or answer false, while there is none.
 */
#include "scripting/Console.h"

#include "config/InputCode.h"
#include "config/InputCodeManager.h"
#include "scripting/LuaState.h"
#include "tnl/tnlPlatform.h"

#include <cstdarg>
#include <cstdio>

namespace Vyn
{

Console gConsole;

namespace
{
// A syntax error at the end of the input: the statement goes on.
constexpr const char *IncompleteInputMark = "'<eof>'";

bool isIncompleteInput(const std::string &message)
{
    const std::string mark = IncompleteInputMark;
    // The size test comes first, because the unsigned subtraction would wrap for a message shorter
    // than the mark.
    return message.size() >= mark.size() && message.compare(message.size() - mark.size(), mark.size(), mark) == 0;
}

std::string popMessage(lua_State *L)
{
    const char *text = lua_tostring(L, -1);
    // Copied before the pop, after which Lua may free the string.
    std::string message = text ? text : "(error object is not a string)";
    lua_pop(L, 1);
    return message;
}
} // namespace

Console::Console()
{
    mScriptName = "console";
    mScriptContext = ConsoleContext;
}

Console::~Console()
{
    quit();
    if (getLuaState()) shutdownLua();
}

void Console::initialize()
{
    mWindow = mWindowFactory ? mWindowFactory() : nullptr;
    if (!mWindow) return;
    prepareEnvironment();
    // The handler captures this, so the window must not outlive the console; the destructor drops
    // it through quit.
    mWindow->setEnteredLineHandler([this](const std::string &line) { runLine(line); });
}

void Console::quit()
{
    mWindow.reset();
}

bool Console::prepareEnvironment()
{
    const bool prepared = LuaScriptRunner::prepareEnvironment();
    if (lua_State *L = getLuaState()) writeScriptContext(L, ConsoleContext);
    return prepared;
}

void Console::runLine(const std::string &line)
{
    lua_State *L = getLuaState();
    if (!L || (mPendingInput.empty() && line.empty())) return;
    clearLuaStack(L);
    // The whole statement is compiled again with each line: "for i=1,2 do" and "print(i)" wait
    // here until "end" completes them. An empty line counts only while input is pending.
    mPendingInput = mPendingInput.empty() ? line : mPendingInput + "\n" + line;

    const int status = luaL_loadbuffer(L, mPendingInput.data(), mPendingInput.size(), "ConsoleInput");
    if (status == 0)
    {
        setEnvironment();
        runChunk(L);
    }
    else if (status == LUA_ERRSYNTAX)
    {
        const std::string message = popMessage(L);
        if (isIncompleteInput(message))
        {
            clearLuaStack(L);
            return;
        }
        output("%s\n", message.c_str());
    }
    else
    {
        clearLuaStack(L);
        return;
    }
    mPendingInput.clear();
    clearLuaStack(L);
}

void Console::runChunk(lua_State *L)
{
    if (callWithContext(L, 0, LUA_MULTRET, 0) != 0)
    {
        output("%s\n", popMessage(L).c_str());
        return;
    }
    // The stack was cleared before loading and the call consumed the chunk, so everything left is
    // a result. Entering "return 1, 2" gives 2 here, and print is then slid beneath both as the
    // function to call.
    const int results = lua_gettop(L);
    if (results == 0) return;
    lua_getglobal(L, "print");
    lua_insert(L, 1);
    if (callWithContext(L, results, 0, 0) != 0) output("Error printing results.");
}

void Console::output(const char *format, ...)
{
    if (!mWindow) return;
    char text[OutputBytes];
    va_list args;
    va_start(args, format);
    // Text beyond 4095 characters is cut, leaving room for the terminating zero.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    mWindow->appendText(text);
}

bool Console::isReady() const
{
    return mWindow && getLuaState();
}

bool Console::onChar(char character)
{
    return mWindow && mWindow->onChar(character);
}

bool Console::onKeyDown(TNL::S32 inputCode)
{
    return mWindow && mWindow->onKeyDown(inputCode, InputCodeManager::getState(KEY_SHIFT));
}

void Console::render()
{
    // The phase flips every 100 ms: 0 to 99 gives false, 100 to 199 true.
    if (mWindow) mWindow->render((TNL::getRealMilliseconds() / CursorBlinkMs) & 1);
}

bool Console::isVisible() const
{
    return mWindow && mWindow->isVisible();
}

void Console::show()
{
    if (mWindow) mWindow->show();
}

void Console::hide()
{
    if (mWindow) mWindow->hide();
}

void Console::toggleVisibility()
{
    if (isVisible())
        hide();
    else
        show();
}

void Console::onDisplayRecreated()
{
    if (!mWindow) return;
    mWindow->recreateFontTexture();
    mWindow->onResize();
}

void Console::onResize()
{
    if (mWindow) mWindow->onResize();
}

} // namespace Vyn
