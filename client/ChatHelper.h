// The chat entry of the play screen: a one-line box that slides up at the
// bottom, in global chat, team chat or command mode. Enter sends the line
// as chat or runs it as a chat command; Tab completes command names and
// their player and team arguments. While it is open the ship takes no
// movement keys and the server counts the player as busy. Passwords typed
// after a password command are shown as asterisks. Main thread only.
#pragma once

#include "client/HelperMenu.h"
#include "client/ui/LineEditor.h"

#include <string>

namespace Vyn
{

enum ChatMode : S32
{
    GlobalChatMode = 0,
    TeamChatMode = 1,
    CommandChatMode = 2,
    NoChatModeYet = 3, // until the first activation
};

constexpr S32 ChatLineMaxLength = 200;
constexpr U32 ChatLineDisplayWidth = 50;
constexpr U32 ChatSlideMs = 65;
constexpr S32 ChatEntryY = 523;
constexpr S32 ChatEntryBandY = 520;
constexpr S32 ChatEntryHeight = 22;
constexpr S32 ChatEntryTextSize = 12;
constexpr S32 ChatEntryBoxX = 15;
constexpr S32 ChatEntryTextX = 18;
constexpr S32 ChatEntryRightMargin = 260;
constexpr S32 InstructionsCommandsPage = 10;

class ChatHelper : public HelperMenu
{
  public:
    ChatHelper();
    ~ChatHelper() override;

    // Right after the manager pushed it: the mode, and busy to the server.
    void activate(S32 mode);
    bool isCmdChat() const;
    // Sends or runs a non-empty line, then closes.
    void issueChat();

    void exitHelper() override;
    void render() override;
    bool processInputCode(InputCode code) override;
    void onTextInput(char ch) override;
    void activateHelp(UIManager *uiManager) override;
    bool isMovementDisabled() const override { return true; }
    bool isChatDisabled() const override { return false; }
    HelperType getType() const override { return ChatHelperType; }

    S32 getMode() const { return mMode; }
    LineEditor &getLineEditor() { return mLineEditor; }
    // "(Global): ", "(Team): ", "(Command): " or "(Command): /".
    std::string getPrompt() const;
    // What the box shows of the line: password words masked.
    std::string getShownText() const;
    // The help of the argument being typed, or "" when none is shown.
    std::string getArgumentHint() const;

  private:
    void completeLine();

    LineEditor mLineEditor;
    S32 mMode = NoChatModeYet;
};

// The line with each character of a password argument replaced by "*".
std::string maskPasswordWords(const std::string &line, bool commandMode);

} // namespace Vyn
