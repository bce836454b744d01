// The full-screen lobby chat, opened by the out-of-game chat key from any
// screen, over the dimmed screen beneath; and its form for a suspended game,
// which the player cannot leave with Escape. Made on first use by the
// screen manager and kept. Main thread only.
#pragma once

#include "client/AbstractChat.h"
#include "client/ui/UserInterface.h"
#include "config/BindingSet.h"

namespace Vyn
{

inline constexpr const char *ChatTitle = "GAME LOBBY / GLOBAL CHAT";
inline constexpr const char *NoMasterTitle = "Not connected to Master Server";
inline constexpr const char *NoMasterText = "Your chat messages cannot be relayed";

class ChatUserInterface : public UserInterface, public AbstractChat
{
  public:
    explicit ChatUserInterface(UIClientGame *game);

    void render() override;
    // Joins the global chat when the master is connected; the player list
    // is emptied unless the browser is beneath (the master refills it).
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void onTextInput(char ch) override;

    virtual void renderHeader();
    // Escape: back to the browser beneath, keeping the chat; else as the
    // out-of-game chat key.
    virtual void onEscape();
    // Leaves the chat unless the browser is beneath without a game, and
    // returns to the previous screen.
    void onOutOfGameChat();

    void setRenderUnderlyingUI(bool render) { mRenderUnderlyingUI = render; }
    bool isRenderingUnderlyingUI() const { return mRenderUnderlyingUI; }
    // Whether the box about the missing master is drawn.
    bool showsNoMasterBox() const;

  protected:
    // The game server line under the title, in colour (red when none).
    void renderConnectionLine(const Color *color) const;

  private:
    bool mRenderUnderlyingUI = false;
    U32 mMessageLines = 0; // from the canvas height at the first render
};

class SuspendedUserInterface : public ChatUserInterface
{
  public:
    explicit SuspendedUserInterface(UIClientGame *game);
    void renderHeader() override;
    // The suspended game cannot be left from here.
    void onEscape() override {}
};

} // namespace Vyn
