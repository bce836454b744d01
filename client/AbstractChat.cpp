/*
 * Keeps the lobby conversation and draws it. One process-wide LobbyState holds the ring of
 * messages, the room's name list and the colours handed to names, while each AbstractChat adds
 * only a game pointer and a line editor. Received lines, own lines and join or leave notices all
 * pass through newMessage, which checks for a mute, fills the next ring slot and may raise a
 * notice on the play screen. Drawing reads that state back from the newest message upwards and
 * wraps each message anew, so no layout is stored.
 */
#include "client/AbstractChat.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/MasterServerConnection.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundSystem.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <map>

namespace Vyn
{

namespace
{
constexpr S32 TimeStampX = 7;
constexpr S32 TimeStampDrop = 5;
constexpr S32 SenderGap = 5;    // after the ">"
// renderMessage starts the text column at the stamp's width plus this gap, but draws the stamp
// itself from TimeStampX. The two are equal, which leaves exactly SenderGap between the ">" and
// the text; changing one alone shifts the text against its prefix.
constexpr S32 TimeStampGap = 7; // after "[hh:mm] "
constexpr S32 WrapMargin = 30;
constexpr S32 CompositionX = 15;
constexpr Color PrivateNoticeColor(0, 0, 1);

constexpr std::array<Color, ChatColorCount> ColorTable = {{
    {0.55f, 0.55f, 0},      {1, 0.55f, 0.55f},     {0, 0.6f, 0},        {0.68f, 1, 0.25f},   {0, 0.63f, 0.63f},
    {0.275f, 0.51f, 0.71f}, {1, 1, 0},             {0.5f, 0.81f, 0.37f}, {0, 0.75f, 1},      {0.93f, 0.91f, 0.67f},
    {1, 0.5f, 1},           {1, 0.73f, 0.53f},     {0.86f, 0.078f, 1},  {0.78f, 0.08f, 0.52f}, {0.93f, 0.5f, 0},
    {0.63f, 0.32f, 0.18f},  {0.5f, 1, 1},          {1, 0.73f, 1},       {0.48f, 0.41f, 0.93f},
}};

// Shared by every chat for the life of the process.
struct LobbyState
{
    std::array<ChatMessage, ChatMessagesRetained> messages;
    U32 messageCount = 0;
    std::vector<std::string> players;
    std::map<std::string, Color> colors;
    U32 lastColorIndex = 0;
};

// The state is built on the first call, so it does not depend on the order in which static objects
// of other source files are initialised.
LobbyState &lobby()
{
    static LobbyState state;
    return state;
}

void playLobbySound(ClientGame *game, U32 profile)
{
    // Without a game there are no settings to read, so the sound plays at full volume.
    const F32 volume = game ? game->getSettings()->getIniSettings().effectsVolume : 1;
    SoundSystem::playSoundEffect(profile, volume);
}

std::string joinedText(const std::string &name)
{
    return "----- Player " + name + " joined the conversation -----";
}

std::string leftText(const std::string &name)
{
    return "----- Player " + name + " left the conversation -----";
}
} // namespace

AbstractChat::AbstractChat(ClientGame *game)
    : mChatGame(game), mLineEditor(ChatLineMaxLength, "", ChatLineDisplayWidth)
{
}

AbstractChat::~AbstractChat() = default;

// ---- messages ----

void AbstractChat::newMessage(const std::string &from, const std::string &message, bool isPrivate, bool isSystem,
                              bool fromSelf)
{
    // This comes first so that a muted sender takes no ring slot, uses up no colour and raises no
    // notice.
    if (mChatGame && mChatGame->isChatMuted(from)) return;
    LobbyState &state = lobby();
    // The count only grows and the slot is its remainder: with 80 slots, message 80 lands in slot
    // 0 and replaces the oldest line. Every field must be set here, since the slot may still hold
    // an old message.
    ChatMessage &slot = state.messages[state.messageCount % ChatMessagesRetained];
    // Own lines skip getColor, so they do not advance the colour table.
    slot.color = fromSelf ? Colors::white : getColor(from);
    slot.message = message;
    slot.from = from;
    slot.time = getShortTimeStamp();
    slot.isPrivate = isPrivate;
    slot.isSystem = isSystem;
    state.messageCount++;
    // Public lines and the player's own lines stay in the lobby; only a private line from someone
    // else interrupts play.
    if (isPrivate && !fromSelf) deliverPrivateMessage(from, message);
}

void AbstractChat::addOwnMessage(const std::string &message, bool isSystem)
{
    newMessage(mChatGame ? mChatGame->getPlayerName() : "", message, false, isSystem, true);
}

void AbstractChat::issueChat()
{
    if (!mLineEditor.isEmpty())
    {
        if (mChatGame)
            if (MasterServerConnection *master = mChatGame->getConnectionToMaster())
                master->c2mSendChat(mLineEditor.c_str());
        // The echo does not wait for the master, and it must come before clearChat empties the
        // editor.
        addOwnMessage(mLineEditor.getString(), false);
    }
    clearChat();
    UserInterface::playBoop();
}

void AbstractChat::deliverPrivateMessage(const std::string &from, const std::string &message)
{
    if (!mChatGame) return;
    UIManager *manager = mChatGame->getUIManager();
    // The server browser shows the lobby lines itself, so a notice would only repeat them.
    if (manager->isCurrentScreen(screenKeyOf<QueryServersUserInterface>())) return;
    const std::string key = UserInterface::getInputCodeString(mChatGame->getSettings(), BINDING_OUTOFGAMECHAT);
    GameUserInterface *play = mChatGame->getGameUserInterface();
    play->displayMessage(PrivateNoticeColor, "Private message from " + from + ": Press [" + key +
                                                 "] to enter chat mode");
    play->displayMessage(PrivateNoticeColor, "> " + message);
}

U32 AbstractChat::getMessageCount()
{
    return lobby().messageCount;
}

const ChatMessage &AbstractChat::getMessage(U32 n)
{
    // An n that has left the ring gives the newer message now in its slot: after 100 messages,
    // asking for 5 returns message 85.
    return lobby().messages[n % ChatMessagesRetained];
}

// ---- colours ----

const Color &AbstractChat::getTableColor(U32 index)
{
    return ColorTable[index % ChatColorCount];
}

Color AbstractChat::getNextColor()
{
    LobbyState &state = lobby();
    // The index moves before it is read, so entry 0 is first handed out after entry 18, when the
    // step wraps.
    state.lastColorIndex = (state.lastColorIndex + 1) % ChatColorCount;
    return ColorTable[state.lastColorIndex];
}

Color AbstractChat::getColor(const std::string &name)
{
    std::map<std::string, Color> &colors = lobby().colors;
    const auto found = colors.find(name);
    if (found != colors.end()) return found->second;
    const Color color = getNextColor();
    // At the limit the whole map is dropped and only the new name goes back in; other names get a
    // new colour when next looked up. The table position is kept, so colours carry on from there.
    // The result is a copy because a reference into the map would dangle after such a clear.
    if (colors.size() >= MaxColoredNames) colors.clear();
    colors.emplace(name, color);
    return color;
}

size_t AbstractChat::getColoredNameCount()
{
    return lobby().colors.size();
}

// ---- the players in the room ----

void AbstractChat::playerJoinedGlobalChat(const std::string &name)
{
    std::vector<std::string> &players = lobby().players;
    // Names are not checked for duplicates: one that joins twice is listed twice and needs two
    // leaves to disappear.
    if (players.size() < MaxLobbyPlayers) players.push_back(name);
    addOwnMessage(joinedText(name), true);
    playLobbySound(mChatGame, SFXPlayerJoined);
}

void AbstractChat::playerLeftGlobalChat(const std::string &name)
{
    std::vector<std::string> &players = lobby().players;
    const auto found = std::find(players.begin(), players.end(), name);
    // A name that was cut off by the list limit also ends here, so its leaving is neither
    // announced nor heard.
    if (found == players.end()) return;
    players.erase(found);
    addOwnMessage(leftText(name), true);
    playLobbySound(mChatGame, SFXPlayerLeft);
}

void AbstractChat::setPlayersInGlobalChat(const std::vector<std::string> &names)
{
    lobby().players.assign(names.begin(), names.begin() + std::min(names.size(), MaxLobbyPlayers));
}

bool AbstractChat::isPlayerInGlobalChat(const std::string &name)
{
    const std::vector<std::string> &players = lobby().players;
    return std::find(players.begin(), players.end(), name) != players.end();
}

const std::vector<std::string> &AbstractChat::getPlayersInGlobalChat()
{
    return lobby().players;
}

void AbstractChat::leaveGlobalChat()
{
    if (!mChatGame) return;
    if (MasterServerConnection *master = mChatGame->getConnectionToMaster()) master->c2mLeaveGlobalChat();
}

// ---- drawing ----

S32 AbstractChat::renderMessage(const ChatMessage &message, S32 y, S32 top, bool render) const
{
    // The prefix is measured first because its width fixes both the column where the text starts
    // and the width left for wrapping. The terms must match the pieces drawn at the end of this
    // method.
    const std::string stamp = "[" + message.time + "] ";
    S32 x = getStringWidth(ChatTimeSize, stamp.c_str()) + TimeStampGap;
    if (!message.isSystem)
        x += getStringWidth(ChatTextSize, message.from.c_str()) + getStringWidth(ChatTextSize, ">") + SenderGap;
    if (message.isPrivate) x += getStringWidth(ChatTextSize, "*");

    const S32 wrapWidth = VideoSystem::getScreenInfo().getGameCanvasWidth() - x - WrapMargin;
    const std::vector<std::string> lines = wrapString(message.message, wrapWidth, ChatTextSize, "");
    // An empty message still takes one row. With y at 200 and three wrapped lines, the first row
    // starts at 200 - 3 * 17 = 149.
    const S32 firstY = y - ChatLineHeight * S32(std::max<size_t>(lines.size(), 1));
    if (!render) return firstY;

    glColor(message.color);
    S32 lineY = firstY;
    for (const std::string &line : lines)
    {
        if (lineY >= top) drawString(x, lineY, ChatTextSize, line.c_str());
        lineY += ChatLineHeight;
    }
    // The prefix belongs to the first row, so it is left out when that row lies above top.
    if (firstY < top) return firstY;
    S32 prefixX = TimeStampX + drawStringAndGetWidth(TimeStampX, firstY + TimeStampDrop, ChatTimeSize, stamp.c_str());
    if (!message.isSystem) prefixX += drawStringAndGetWidth(prefixX, firstY, ChatTextSize, message.from.c_str());
    if (message.isPrivate) prefixX += drawStringAndGetWidth(prefixX, firstY, ChatTextSize, "*");
    if (!message.isSystem) drawString(prefixX, firstY, ChatTextSize, ">");
    return firstY;
}

void AbstractChat::renderMessages(S32 top, U32 count) const
{
    const U32 total = lobby().messageCount;
    if (total == 0 || count == 0) return;
    // Guards the unsigned subtraction: with fewer messages than rows, total - count would wrap
    // round.
    const U32 first = count < total ? total - count : 0;
    const S32 bottom = top + ChatLineHeight * S32(count);

    // Measure the block, then draw it so that it starts at top.
    S32 start = bottom;
    // The first pass draws nothing and only finds the height. With top 100 and count 5, bottom is
    // 185; two one-line messages bring y to 151, so the second pass starts at 100 + 34 = 134 and
    // its upper line lands on 100.
    for (bool render : {false, true})
    {
        S32 y = start;
        for (U32 i = first + count; i-- > first;)
        {
            // When count exceeds total, the loop begins past the newest message and skips down to
            // it.
            if (i >= total) continue;
            if (y <= top) break;
            y = renderMessage(getMessage(i), y, top, render);
        }
        start = top + (bottom - y);
    }
}

void AbstractChat::renderChatters(S32 x, S32 y) const
{
    const std::vector<std::string> &players = lobby().players;
    if (players.empty())
    {
        glColor(Colors::white);
        drawString(x, y, ChattersTextSize, "No other players currently in lobby/chat room");
        return;
    }
    for (size_t i = 0; i < players.size(); i++)
    {
        // Drawing may itself assign a colour, to a name that is listed but has not spoken yet.
        glColor(getColor(players[i]));
        x += drawStringAndGetWidthf(x, y, ChattersTextSize, "%s%s", players[i].c_str(),
                                    i + 1 < players.size() ? "; " : "");
    }
}

void AbstractChat::renderMessageComposition(S32 y) const
{
    FontManager::pushFontContext(InputContext);
    glColor(Colors::cyan);
    drawString(CompositionX, y, ChatTextSize, "> ");
    // Measured inside the input font context, or the text and cursor would not line up with the
    // prompt. The context must be popped again before returning.
    const S32 x = CompositionX + getStringWidth(ChatTextSize, "> ");
    glColor(Colors::white);
    drawString(x, y, ChatTextSize, mLineEditor.getDisplayString().c_str());
    mLineEditor.drawCursor(x, y, ChatTextSize);
    FontManager::popFontContext();
}

} // namespace Vyn
