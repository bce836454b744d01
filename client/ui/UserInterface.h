// The base of every screen of the client: menus, the play screen, the
// editor, message boxes, prompts, help pages and the rest. A screen belongs
// to one client game and is made, kept and switched by that game's screen
// manager; input reaches the current screen through the input events. The
// base keeps the time since the last input, answers the diagnostics and
// lobby-chat keys, tests key presses against bindings, plays the interface
// click and lays out message boxes; the free functions below are the
// drawings several screens share.
//
// Main thread only; drawing needs the video system's context and the fonts.
#pragma once

#include "client/ui/ScreenKey.h"
#include "client/ui/SymbolString.h"
#include "config/InputCode.h"
#include "core/Color.h"
#include "media/InputTargets.h"
#include "tnl/tnlTypes.h"

#include <string>

namespace Vyn
{

using namespace TNL;

class GameSettings;
class UIClientGame;
class UIManager;

// Message boxes: style 1 is an error box (dark red, white border, text size
// 18), style 2 a notice (translucent black, blue border, text size 30).
enum MessageBoxStyle : S32
{
    MessageBoxStyleError = 1,
    MessageBoxStyleNotice = 2,
};

constexpr S32 MessageBoxMinWidth = 500;
constexpr S32 MessageBoxLinePadding = 20; // added to the widest line
constexpr S32 MessageBoxCornerInset = 15;
constexpr S32 MessageBoxTitleSize = 30;

// Where a message box goes on the canvas.
struct MessageBoxGeometry
{
    S32 top = 0;
    S32 height = 0;
    S32 width = 0;
    S32 xInset = 0; // of the box's left and right edges from the canvas's
};

S32 getMessageBoxTextSize(S32 style);
// The text form: lines of text under an optional title, an optional
// instruction line at the bottom.
MessageBoxGeometry getMessageBoxGeometry(S32 style, S32 lineCount, bool hasTitle, bool hasInstructions,
                                         S32 widestLine, S32 vertOffset);
// The rich-text form: title and instruction heights (0 for none).
MessageBoxGeometry getRichMessageBoxGeometry(S32 style, S32 lineCount, S32 titleHeight, S32 instructionsHeight,
                                             S32 widestLine, S32 vertOffset);

class UserInterface : public InputScreen
{
  public:
    explicit UserInterface(UIClientGame *game);
    ~UserInterface() override;
    UserInterface(const UserInterface &) = delete;
    UserInterface &operator=(const UserInterface &) = delete;

    // ---- Called by the screen manager and the input events ----

    virtual void render();
    virtual void idle(U32 timeDelta); // counts the time since the last input
    // True when the picture changes only through input or the screen's
    // fields: nothing on it moves, fades or counts down while it is left
    // alone. The screen manager then draws it again only after a change.
    virtual bool isStill() const { return false; }
    // The screen became current by activation.
    virtual void onActivate();
    // Another screen becomes current; when it runs in the other screen mode
    // the display mode is applied again.
    virtual void onDeactivate(bool nextUsesEditorScreenMode);
    // The screen became current again by a return.
    virtual void onReactivate();
    virtual void onDisplayModeChange();
    bool usesEditorScreenMode() const override;
    // "Master Server - " and the state while a master connection is being made.
    virtual void renderMasterStatus();
    // The diagnostics and lobby-chat keys open their screens; true when the
    // key was used. Every screen calls it first.
    bool onKeyDown(InputCode code) override;
    void onKeyUp(InputCode code) override;
    void onTextInput(char ch) override;
    void onMouseMoved() override; // counts as input
    virtual void onMouseDragged();

    // ---- For the screens ----

    UIClientGame *getGame() const { return mGame; }
    UIManager *getUIManager() const;
    GameSettings *getSettings() const;
    void activate();
    void reactivate();
    U32 getTimeSinceLastInput() const { return mTimeSinceLastInput; }
    bool isShipKeyboardInputDisabled() const { return mDisableShipKeyboardInput; }
    void setDisableShipKeyboardInput(bool disable) { mDisableShipKeyboardInput = disable; }

    // The code bound to a binding in the current input mode, binding it, its name.
    static InputCode getInputCode(GameSettings *settings, S32 binding);
    static void setInputCode(GameSettings *settings, S32 binding, InputCode code);
    static std::string getInputCodeString(GameSettings *settings, S32 binding);
    // The pressed code matches the binding: a Ctrl or Alt combination by its
    // base key with that modifier alone held; any other code after keypad
    // keys are folded onto the main keys (unless keypad keys are bound).
    bool checkInputCode(S32 binding, InputCode code) const;

    // The interface click.
    static void playBoop();

    // A framed box with a title (size 30), lines and an instruction line, all
    // centred, in the caller's colour; empty texts take no room.
    static void renderMessageBox(const std::string &title, const std::string &instructions, const std::string *lines,
                                 S32 lineCount, S32 vertOffset, S32 style);
    // The same with rich text; title and instructions may be null.
    static void renderMessageBox(const UI::SymbolString *title, const UI::SymbolString *instructions,
                                 const UI::SymbolStringPtr *lines, S32 lineCount, S32 vertOffset, S32 style);

  protected:
    U32 mTimeSinceLastInput = 0;
    bool mDisableShipKeyboardInput = true;

  private:
    UIClientGame *mGame;
};

// ---- Drawings shared by several screens ----

// Black over the whole canvas at alpha.
void dimScreen(F32 alpha);
// A filled bar with outline: grey when selected, dark blue otherwise.
void drawMenuItemHighlight(S32 x1, S32 y1, S32 x2, S32 y2, bool isSelected);
// A cut-corner box from (xInset, y) to (canvas width - xInset, y + height).
void drawMessageBoxFrame(S32 y, S32 height, S32 xInset, S32 cornerInset, const Color &fillColor, F32 fillAlpha,
                         const Color &borderColor);
// The Lua command console, drawn with the scissor test off.
void renderConsole();
// With the DumpKeys setting on: the names of the codes held down and the raw
// joystick buttons down, across the middle of the canvas.
void renderDumpKeys(GameSettings *settings);

} // namespace Vyn
