// Message boxes: a framed box over the screen it was opened from, with a
// title, up to nine lines of rich text and an instruction line, closed with
// Esc; extra keys may each run a function. The one box the client uses is
// the error-message screen (connection failures, configuration errors,
// editor problems and notices). Texts may hold "[[...]]" tokens, so a
// message can show the player's own keys as caps; nothing else in them is
// read: they are shown as plain text. Main thread only.
#pragma once

#include "client/ui/UserInterface.h"

#include <array>
#include <functional>
#include <map>

namespace Vyn
{

constexpr S32 MessageBoxBodyLines = 9;
constexpr S32 MessageBoxWrapWidth = 500;
constexpr S32 MessageBoxBodySize = 18;
constexpr S32 MessageBoxInstructionsSize = 18;

using MessageBoxKeyCallback = std::function<void(UIClientGame *game)>;

class AbstractMessageUserInterface : public UserInterface
{
  public:
    explicit AbstractMessageUserInterface(UIClientGame *game);
    ~AbstractMessageUserInterface() override;

    // The screen beneath (unless told not to), then the box.
    void render() override;
    void onActivate() override;
    // The base keys first; Esc returns to the previous screen; a key with a
    // callback runs it (the box stays unless the callback switches).
    bool onKeyDown(InputCode code) override;

    // Nine blank lines (the height of nine lines), no key callbacks, the
    // screen beneath drawn; the title and instruction line stay.
    virtual void clearMessage();

    void setTitle(const std::string &text);
    void setInstr(const std::string &text);
    // Wrapped at 500 pixels; a message of more than nine lines keeps its
    // first nine.
    void setMessage(const std::string &text);
    void setRenderUnderlyingScreen(bool render) { mRenderUnderlyingScreen = render; }
    // Adds or replaces the function of the key.
    void addKeyCallback(InputCode code, MessageBoxKeyCallback callback);
    void quit();

    S32 getLineCount() const { return mLineCount; }
    const UI::SymbolStringPtr &getLine(S32 index) const { return mBody[size_t(index)]; }
    const UI::SymbolStringPtr &getTitle() const { return mTitle; }
    const UI::SymbolStringPtr &getInstructions() const { return mInstructions; }

  private:
    UI::SymbolStringPtr parseLine(const std::string &text, S32 fontSize) const;

    S32 mLineCount = MessageBoxBodyLines;
    std::map<InputCode, MessageBoxKeyCallback> mKeyCallbacks;
    bool mRenderUnderlyingScreen = true;
    std::array<UI::SymbolStringPtr, MessageBoxBodyLines> mBody;
    UI::SymbolStringPtr mTitle;
    UI::SymbolStringPtr mInstructions;
};

class ErrorMessageUserInterface : public AbstractMessageUserInterface
{
  public:
    explicit ErrorMessageUserInterface(UIClientGame *game);

    // The answer of the screen beneath (of the current screen when this box
    // is not current), so that the box keeps the editor's display mode.
    bool usesEditorScreenMode() const override;
};

} // namespace Vyn
