// The lobby chat that the master relays between players on any server: the
// process-wide ring of recent lines, the names present in the chat room with
// one colour each, and per screen a one-line editor for composing. The
// full-screen chat and the server browser are both AbstractChats and show
// the same lines and names. Every text from the master or a player is shown
// as plain text. Main thread only; drawing needs the video context.
#pragma once

#include "client/ui/LineEditor.h"
#include "core/Color.h"
#include "tnl/tnlTypes.h"

#include <array>
#include <string>
#include <vector>

namespace Vyn
{

using namespace TNL;

class ClientGame;

constexpr U32 ChatMessagesRetained = 80;
constexpr U32 ChatColorCount = 19;
constexpr S32 ChatLineMaxLength = 200;
constexpr U32 ChatLineDisplayWidth = 50; // characters shown
constexpr S32 ChatLineHeight = 17;
constexpr S32 ChatTextSize = 14;
constexpr S32 ChatTimeSize = 8;
constexpr S32 ChattersTextSize = 11;
// What a master may make the lobby keep: names listed in the room (a join
// past it is told but not listed; a longer list is cut), and names holding a
// colour (past it every name's colour is handed out afresh).
constexpr size_t MaxLobbyPlayers = 512;
constexpr size_t MaxColoredNames = 512;

struct ChatMessage
{
    ChatMessage() = default;
    ChatMessage(const ChatMessage &) = default;
    ChatMessage &operator=(const ChatMessage &) = default;
    virtual ~ChatMessage() = default;

    Color color;
    std::string message;
    std::string from;
    std::string time; // "%H:%M" when added
    bool isPrivate = false;
    bool isSystem = false; // join and leave notices: no sender, no ">"
};

class AbstractChat
{
  public:
    // game may be null (no lines are sent, no one is muted).
    explicit AbstractChat(ClientGame *game);
    virtual ~AbstractChat();
    AbstractChat(const AbstractChat &) = delete;
    AbstractChat &operator=(const AbstractChat &) = delete;

    // Sends the composed line to the master (when connected) and shows it
    // in white; the line is cleared and the click plays either way.
    virtual void issueChat();

    // Dropped when the sender is muted; a private line from another player
    // also brings up the notice on the play screen.
    void newMessage(const std::string &from, const std::string &message, bool isPrivate, bool isSystem,
                    bool fromSelf);
    // The name's colour, giving it the next table colour on first sight.
    static Color getColor(const std::string &name);
    // Steps through the table (the first name gets colour 1).
    static Color getNextColor();
    static const Color &getTableColor(U32 index);

    void playerJoinedGlobalChat(const std::string &name);
    // An unknown name changes nothing; otherwise the first match goes.
    void playerLeftGlobalChat(const std::string &name);
    static void setPlayersInGlobalChat(const std::vector<std::string> &names);
    static bool isPlayerInGlobalChat(const std::string &name);
    static const std::vector<std::string> &getPlayersInGlobalChat();

    // c2mLeaveGlobalChat when a master connection exists.
    void leaveGlobalChat();
    void clearChat() { mLineEditor.clear(); }
    bool hasTextToSend() const { return !mLineEditor.isEmpty(); }
    LineEditor &getLineEditor() { return mLineEditor; }
    // The two blue lines on the play screen, unless the browser is current.
    void deliverPrivateMessage(const std::string &from, const std::string &message);

    // Messages ever added; message n lives in slot n mod the ring size.
    static U32 getMessageCount();
    // Message n of those ever added (only the last ring-size are kept).
    static const ChatMessage &getMessage(U32 n);
    // Names that have been given a colour so far.
    static size_t getColoredNameCount();

    // ---- drawing ----
    // At most count of the newest lines, newest lowest, top-aligned at top.
    void renderMessages(S32 top, U32 count) const;
    // The names in their colours from (x, y), or the empty-room line.
    void renderChatters(S32 x, S32 y) const;
    // "> " and the line being composed, with the cursor.
    void renderMessageComposition(S32 y) const;

  protected:
    // The local player's own line (white), as shown.
    void addOwnMessage(const std::string &message, bool isSystem);
    ClientGame *mChatGame;
    LineEditor mLineEditor;

  private:
    // Draws (or only measures) one message whose last line ends at y; the
    // y its first line starts at.
    S32 renderMessage(const ChatMessage &message, S32 y, S32 top, bool render) const;
};

} // namespace Vyn
