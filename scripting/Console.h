// The script runner behind the client's pull-down console: each entered line
// runs at once in the console's environment, which lasts between lines, so a
// variable set on one line is there on the next. A statement may span lines:
// a line that leaves it incomplete waits for the next. Errors go to the
// console, never to the log, and never stop it. The global print of every
// script writes here. One process-wide instance; main thread only.
#pragma once

#include "scripting/ConsoleWindow.h"
#include "scripting/LuaScriptRunner.h"

#include <memory>
#include <string>

namespace Vyn
{

class Console : public LuaScriptRunner
{
  public:
    static constexpr size_t OutputBytes = 4096;
    // The cursor blinks with the millisecond clock divided by this.
    static constexpr TNL::U32 CursorBlinkMs = 100;

    // Script name "console", context ConsoleContext, no window yet.
    Console();
    // Quits the window and closes the interpreter state when it still exists.
    ~Console() override;

    // The client's window maker; without one the console stays windowless.
    void setWindowFactory(ConsoleWindowFactory factory) { mWindowFactory = std::move(factory); }
    // Makes the window; when there is one, prepares the environment and
    // takes the window's entered lines.
    void initialize();
    void quit();

    // The base environment, in the console context.
    bool prepareEnvironment() override;
    const char *getErrorMessagePrefix() const override { return "Console"; }

    void runLine(const std::string &line);
    // Formats into an OutputBytes buffer and appends the result as plain
    // text; nothing without a window.
    void output(const char *format, ...) TNL_PRINTF(2, 3);
    bool hasPendingInput() const { return !mPendingInput.empty(); }

    // ---- Forwarded to the window; nothing useful without one ----
    bool isReady() const;
    bool onChar(char character);
    bool onKeyDown(TNL::S32 inputCode);
    void render();
    bool isVisible() const;
    void show();
    void hide();
    void toggleVisibility();
    void onDisplayRecreated();
    void onResize();

  private:
    // Runs the compiled chunk on top and prints what it returns.
    void runChunk(lua_State *L);

    std::unique_ptr<ConsoleWindow> mWindow;
    ConsoleWindowFactory mWindowFactory;
    std::string mPendingInput;
};

extern Console gConsole;

} // namespace Vyn
