/*
 * Adapts the text console to the ConsoleWindow interface. The window holds the console pointer for
 * output, drawing and layout, while keys, characters and visibility go through the process-wide
 * references. Both name one console, because the factory refuses to build while a user console
 * exists. Entered lines come back through a plain callback to the stored handler.
 */
#include "client/ui/OglConsoleWindow.h"

#include "client/ui/OglConsole.h"

namespace Vyn
{

namespace
{
// The enter-key callback is a plain function: the handler is process-wide,
// like the console it serves.
std::function<void(const std::string &)> gEnteredLineHandler;

// With no handler set, the line is dropped.
void forwardEnteredLine(OglConsole *, char *line)
{
    if (gEnteredLineHandler) gEnteredLineHandler(line);
}

class OglConsoleWindow : public ConsoleWindow
{
  public:
    explicit OglConsoleWindow(OglConsole *console) : mConsole(console) {}
    ~OglConsoleWindow() override
    {
        // The handler is process-wide and would otherwise outlive the window, along with whatever
        // it captured.
        gEnteredLineHandler = nullptr;
        OglConsole::quit();
    }

    void appendText(const char *text) override { OglConsole::output(mConsole, "%s", text); }
    bool onChar(char character) override { return OglConsole::charInput(character); }
    bool onKeyDown(S32 inputCode, bool shiftDown) override
    {
        return OglConsole::keyDown(inputCode, shiftDown ? OglConsole::ShiftModifier : 0);
    }
    void render(bool cursorBlinkPhase) override
    {
        // The console's render reads the cursor flag, so the blink phase is set first.
        OglConsole::setCursorOn(cursorBlinkPhase);
        OglConsole::render(mConsole);
    }
    bool isVisible() const override { return OglConsole::isVisible(); }
    void show() override { OglConsole::show(); }
    void hide() override { OglConsole::hide(); }
    void setEnteredLineHandler(std::function<void(const std::string &)> handler) override
    {
        gEnteredLineHandler = std::move(handler);
        OglConsole::setEnterKeyCallback(forwardEnteredLine);
    }
    void recreateFontTexture() override
    {
        OglConsole::createFontTexture();
        OglConsole::layout(mConsole);
    }
    void onResize() override { OglConsole::layout(mConsole); }

  private:
    OglConsole *mConsole;
};
} // namespace

std::unique_ptr<ConsoleWindow> makeOglConsoleWindow()
{
    // One console per process: a second window would share the first's.
    if (OglConsole::getUserConsole()) return nullptr;
    OglConsole *console = OglConsole::create();
    if (!console) return nullptr;
    return std::make_unique<OglConsoleWindow>(console);
}

} // namespace Vyn
