/*
 * Runs the full-screen lobby chat and its variant for a suspended game. onActivate joins the
 * global chat through the master connection, keys and characters go to the inherited line editor,
 * and Enter issues the line. Whether leaving the screen also leaves the chat depends on which
 * screens lie beneath, so onEscape and onOutOfGameChat consult the screen manager before going
 * back. render draws the screen beneath, then the chat, then the warning box, and calls the
 * virtual renderHeader so that the suspended form changes only the top lines.
 */
#include "client/ChatUserInterface.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/QueryServersUserInterface.h"
#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/MasterServerConnection.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

namespace Vyn
{

namespace
{
constexpr S32 TitleY = 15;
constexpr S32 TitleSize = 24;
constexpr S32 ConnectionY = 44;
constexpr S32 ConnectionSize = 18;
constexpr S32 InstructionsRise = 35;
constexpr S32 InstructionsSize = 18;
constexpr S32 ChattersX = 15;
constexpr S32 ChattersRise = 52;
constexpr S32 MessagesTop = 75;
constexpr S32 MessagesReserved = 145; // of the canvas height, above and below the messages
constexpr S32 CompositionRise = 80;
constexpr S32 NoMasterBoxTop = 200;
constexpr S32 NoMasterBoxBottom = 290;
constexpr S32 NoMasterBoxPadding = 20;
constexpr S32 NoMasterBoxInset = 15;
constexpr S32 NoMasterTitleY = 220;
constexpr S32 NoMasterTextY = 245;
constexpr S32 NoMasterTextSize = 20;

// Gives null when the object is not a ClientGame, which is why the methods below test mChatGame
// before using it.
ClientGame *asClientGame(UIClientGame *game)
{
    return dynamic_cast<ClientGame *>(game);
}

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}
} // namespace

ChatUserInterface::ChatUserInterface(UIClientGame *game) : UserInterface(game), AbstractChat(asClientGame(game)) {}

// True without a game, without a master connection, and while a connection exists but is not
// connected.
bool ChatUserInterface::showsNoMasterBox() const
{
    MasterServerConnection *master = mChatGame ? mChatGame->getConnectionToMaster() : nullptr;
    return !master || !master->isConnected();
}

void ChatUserInterface::onActivate()
{
    if (mChatGame)
        if (MasterServerConnection *master = mChatGame->getConnectionToMaster())
            if (master->isConnected()) master->c2mJoinGlobalChat();
    UIManager *manager = getUIManager();
    const bool overBrowser =
        manager && manager->getPrevScreen() &&
        manager->getPrevScreen() == manager->findScreen(screenKeyOf<QueryServersUserInterface>());
    if (!overBrowser) setPlayersInGlobalChat({});
    setDisableShipKeyboardInput(true);
    // Set on every activation, so a caller that wants the screen beneath left out must call
    // setRenderUnderlyingUI(false) after activating.
    mRenderUnderlyingUI = true;
}

// The base class and the screen's own keys come before the editor, so a key bound to the
// out-of-game chat closes the screen instead of editing the line. Escape counts as handled even
// where onEscape does nothing.
bool ChatUserInterface::onKeyDown(InputCode code)
{
    if (UserInterface::onKeyDown(code)) return true;
    if (code == KEY_ESCAPE)
        onEscape();
    else if (checkInputCode(BINDING_OUTOFGAMECHAT, code))
        onOutOfGameChat();
    else if (code == KEY_ENTER)
        issueChat();
    else
        return mLineEditor.handleKey(code);
    return true;
}

void ChatUserInterface::onTextInput(char ch)
{
    if (ch) mLineEditor.addChar(ch);
}

// Looks through the whole stack, not just the screen beneath: the chat is kept only if the browser
// is somewhere in it and the game screen is not, since the browser goes on using the chat. The
// stack is examined before returning changes it.
void ChatUserInterface::onOutOfGameChat()
{
    UIManager *manager = getUIManager();
    if (!manager) return;
    const bool browserWithoutGame = manager->isScreenInStack(screenKeyOf<QueryServersUserInterface>()) &&
                                    !manager->isScreenInStack(screenKeyOf<GameUserInterface>());
    if (!browserWithoutGame) leaveGlobalChat();
    manager->returnToPreviousScreen();
    playBoop();
}

// With the browser directly beneath, this only goes back: the chat is not left and no sound is
// played, even if the game screen is further down the stack, where the chat key would leave it.
void ChatUserInterface::onEscape()
{
    UIManager *manager = getUIManager();
    if (manager && manager->getPrevScreen() &&
        manager->getPrevScreen() == manager->findScreen(screenKeyOf<QueryServersUserInterface>()))
    {
        manager->returnToPreviousScreen();
        return;
    }
    onOutOfGameChat();
}

// ---- drawing ----

void ChatUserInterface::renderConnectionLine(const Color *color) const
{
    GameConnection *server = mChatGame ? mChatGame->getConnectionToServerGame() : nullptr;
    // A non-null server implies a non-null mChatGame, so the second test may use the pointer.
    if (!server || !mChatGame->isConnectedToServer())
    {
        glColor(color ? *color : Colors::red);
        drawCenteredString(ConnectionY, ConnectionSize, "Not currently connected to any game server");
        return;
    }
    glColor(color ? *color : Colors::yellow);
    const std::string name = server->getServerName();
    if (name.empty())
        drawCenteredString(ConnectionY, ConnectionSize, "Connected to game server with no name");
    else
        drawCenteredString(ConnectionY, ConnectionSize, ("Connected to game server \"" + name + "\"").c_str());
}

void ChatUserInterface::renderHeader()
{
    glColor(Colors::green);
    drawCenteredString(TitleY, TitleSize, ChatTitle);
    renderConnectionLine(nullptr);
}

// The order of drawing is the layering: the screen beneath is dimmed before any chat text appears,
// and the warning box comes last so that it covers the messages.
void ChatUserInterface::render()
{
    UIManager *manager = getUIManager();
    if (mRenderUnderlyingUI && manager && manager->hasPrevScreen())
    {
        manager->renderPrevScreen(this);
        dimScreen(GameScreenDimAlpha);
    }
    const S32 height = screenInfo().getGameCanvasHeight();
    // Computed once and then kept, so a later change of canvas height does not alter it; a result
    // of 0 is tried again on the next frame. A canvas of 600 leaves 455 for messages. The lower
    // bound of 0 keeps a canvas under 145 from turning negative and then into a huge U32.
    if (mMessageLines == 0) mMessageLines = U32(std::max(height - MessagesReserved, 0) / ChatLineHeight);

    renderHeader();
    glColor(Colors::green);
    drawCenteredString(height - InstructionsRise, InstructionsSize, "Type your message | ENTER to send | ESC exits");
    renderChatters(ChattersX, height - ChattersRise);
    renderMessages(MessagesTop, mMessageLines);
    renderMessageComposition(height - CompositionRise);

    if (!showsNoMasterBox()) return;
    const S32 width = getStringWidth(NoMasterTextSize, NoMasterText);
    // The box is sized from the lower text alone, so a longer title would not widen it. With a
    // canvas of 800 and a text of 400, x is 200 - 20 = 180 and the right edge 180 + 400 + 40 =
    // 620, the same margin on both sides.
    const S32 x = (screenInfo().getGameCanvasWidth() - width) / 2 - NoMasterBoxPadding;
    drawFilledCutCornerBox(x, NoMasterBoxTop, x + width + 2 * NoMasterBoxPadding, NoMasterBoxBottom,
                           NoMasterBoxInset, Colors::red40, 1, Colors::red);
    glColor(Colors::white);
    drawCenteredString(NoMasterTitleY, NoMasterTextSize, NoMasterTitle);
    drawCenteredString(NoMasterTextY, NoMasterTextSize, NoMasterText);
}

// ---- SuspendedUserInterface ----

SuspendedUserInterface::SuspendedUserInterface(UIClientGame *game) : ChatUserInterface(game) {}

// The state is read on each frame, so the title changes as soon as the game resumes while this
// screen is still open. The connection line is green here whether or not a server is connected.
void SuspendedUserInterface::renderHeader()
{
    if (mChatGame && mChatGame->isSuspended())
    {
        glColor(Colors::white);
        drawCenteredString(TitleY, TitleSize, "-- GAME SUSPENDED -- ");
    }
    else
    {
        glColor(Colors::red);
        drawCenteredString(TitleY, TitleSize, "!! GAME RESTARTED !! ");
    }
    renderConnectionLine(&Colors::green);
}

} // namespace Vyn
