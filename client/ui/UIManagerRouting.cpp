// The screen manager's answers to connections that end: which text each
// reason code of a game server and of the master server shows, where the
// screens unwind to, and the server-password prompt.
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIClientGame.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "tnl/tnlNetConnection.h"

namespace Vyn
{

namespace
{
using Code = TNL::NetConnection::ReasonCode;
// onConnectionTerminated answers this code with the password prompt, so
// getServerConnectionEndedText gives no text for it.
constexpr U32 NeedServerPasswordCode = 15;
constexpr U32 AnonymousDoneCode = 18;

struct CodeText
{
    U32 code;
    const char *text;
};

// Rows are found by code, so their order has no meaning. A code without a row still gets a
// message, built from the server's own text or the bare number.
const CodeText ServerTexts[] = {
    {Code::CodeTimeout, "Your connection timed out.  Please try again later."},
    {Code::CodeIdle, "The server kicked you because you were idle too long.\n\n"
                     "Feel free to rejoin the game when you are ready."},
    {Code::CodeKicked, "You were kicked off the server by an admin.\n\n"
                       "You can try another server, host your own, or try the server that kicked you again "
                       "later."},
    {Code::CodeFloodControl, "Your connection was rejected by the server because you sent too many connection "
                             "requests.\n\nPlease try a different game server, or try again later."},
    {Code::CodePuzzle, "Unable to connect to the server.  Disconnected for this reason:\n\n"
                       "Invalid puzzle solution\n\nPlease try a different game server, or try again later."},
    {Code::CodeShutdown, "Remote server shut down.\n\nPlease try a different server, or host a game of your own!"},
    {Code::CodeServerFull, "Could not connect to server because server is full.\n\n"
                           "Please try a different server, or try again later."},
    {Code::CodeBanned, "You are banned from playing on this server.\n\n"
                       "Contact the server administrator if you think this was in error."},
};

// Timeout, self-disconnect, CodeError and AnonymousDoneCode are settled in
// getMasterConnectionEndedText before this table is searched, so a row for one of them here would
// have no effect.
const CodeText MasterTexts[] = {
    {Code::CodeBadLogin,
     "Unable to log you in with the username/password you provided. If you have an account, please verify "
     "your password. Otherwise, you chose a reserved name; please try another.\n\n"
     "Please check your credentials and try again."},
    {Code::CodeDuplicateId,
     "Your connection was rejected by the server because you sent a duplicate player id. Player ids are "
     "generated randomly, and collisions are extremely rare.\n\nPlease restart Vantrel and try again.  "
     "Statistically speaking, you should never see this message again!"},
    {Code::CodeBadName, "Your connection was rejected by the server because you sent a username that contained "
                        "illegal characters.\n\nPlease try a different name."},
};

// Searches from begin up to but not including end. Null means that no row matched and the caller
// has to build a fallback text.
const char *findText(const CodeText *begin, const CodeText *end, U32 code)
{
    for (const CodeText *entry = begin; entry != end; entry++)
        if (entry->code == code) return entry->text;
    return nullptr;
}

// The name-entry screen with the refusal's code, when a layer above has
// given its factory.
void activateNameEntry(UIManager &manager, U32 reason)
{
    UserInterface *nameEntry = manager.getScreen(screenKeyOf<NameEntryUserInterface>());
    if (!nameEntry) return;
    // The reason has to be set before activation, so that the screen already holds it when it
    // opens. A name-entry screen that takes no reasons is still opened.
    if (auto *withReason = dynamic_cast<ReactivationReasonScreen *>(nameEntry))
        withReason->setReactivationReason(S32(reason));
    manager.activateScreen(nameEntry);
}
} // namespace

// An empty optional means that nothing is to be shown; an unknown code yields a text instead. The
// table row is tried first, then reasonText, then the number: a reason of 200 with no row and no
// reasonText ends in "Error number: 200".
std::optional<std::string> getServerConnectionEndedText(U32 reason, const std::string &reasonText)
{
    if (reason == Code::CodeSelfDisconnect || reason == NeedServerPasswordCode) return std::nullopt;
    if (const char *text = findText(std::begin(ServerTexts), std::end(ServerTexts), reason)) return text;
    if (!reasonText.empty()) return "Disconnected for this reason:\n\n" + reasonText;
    return "Disconnected for unknown reason:\n\nError number: " + std::to_string(reason);
}

// Timeouts get their text here because getMasterConnectionEndedText gives none for them;
// onConnectionToMasterTerminated decides whether it is shown.
const char *getMasterTimeoutText()
{
    return "My attempt to connect to the Master Server failed because the server did not respond.  Either the "
           "server is down, or, more likely, you are not connected to the Internet or your firewall is blocking "
           "the connection.\n\nI will continue trying, but you will not see this message again until you "
           "successfully connect or restart Vantrel.";
}

std::optional<std::string> getMasterConnectionEndedText(U32 reason, const std::string &reasonText)
{
    if (reason == Code::CodeTimeout || reason == Code::CodeSelfDisconnect || reason == AnonymousDoneCode)
        return std::nullopt;
    if (reason == Code::CodeError)
        return "Unable to connect to the server.  Received message:\n\n" + reasonText +
               "\n\nPlease try a different game server, or try again later.";
    if (const char *text = findText(std::begin(MasterTexts), std::end(MasterTexts), reason)) return text;
    // Reason 40 without reasonText gives "MasterServer Error #40"; with the reasonText "Bad
    // version" it gives "40 Bad version". The number is kept either way, since the message asks
    // the player to report it.
    const std::string code = reasonText.empty() ? "MasterServer Error #" + std::to_string(reason)
                                                : std::to_string(reason) + " " + reasonText;
    return "Unable to connect to the master server, with error code:\n\n" + code +
           "\n\nCheck your Internet Connection and firewall settings.\n\n"
           "Please report this error code to the Vantrel developers.";
}

std::string getPunchThroughFailedText(const std::string &reasonText)
{
    std::string text = "Error when trying to punch through firewall.\n\nServer did not respond or rejected you.\n\n"
                       "Unable to join game.  Please try a different server.";
    if (!reasonText.empty()) text += "\n\n" + reasonText;
    return text;
}

bool opensNameEntryForServerCode(U32 reason)
{
    return reason == Code::CodeKicked || reason == Code::CodeFloodControl;
}

bool opensNameEntryForMasterCode(U32 reason)
{
    return reason == Code::CodeBadLogin || reason == Code::CodeBadName;
}

// The box may still hold an earlier message, so it is cleared before it is filled. Activation
// comes last, when title, instructions and message are complete.
void UIManager::showErrorMessageScreen(const std::string &title, const std::string &instructions,
                                       const std::string &message)
{
    ErrorMessageUserInterface *box = getErrorMessageUserInterface();
    box->clearMessage();
    box->setTitle(title);
    box->setInstr(instructions);
    box->setMessage(message);
    activateScreen(box);
}

void UIManager::displayMessageBox(const std::string &title, const std::string &instructions,
                                  const std::vector<std::string> &lines)
{
    std::string message;
    for (const std::string &line : lines)
        message += line + "\n";
    showErrorMessageScreen(title, instructions, message);
}

// The screens are unwound first, even for a reason that shows no text, so that a prompt or error
// box opened afterwards lies over the screen returned to and not over the game that has ended.
void UIManager::onConnectionTerminated(const TNL::Address &address, U32 reason, const std::string &reasonText)
{
    // The editor takes precedence over the main menu, so a connection started over an open editor
    // ends back in it. With neither an editor in the stack nor a previous screen, the stack is
    // left as it is.
    if (isScreenInStack(screenKeyOf<EditorUserInterface>()))
        returnToScreen(findScreen(screenKeyOf<EditorUserInterface>()));
    else if (hasPrevScreen())
        returnToScreen(getScreen(screenKeyOf<MainMenuUserInterface>()));

    if (reason == NeedServerPasswordCode)
    {
        // A refused password must not be sent again.
        if (mSettings && mClientGame)
            mSettings->forgetServerPassword(address.toString(), mClientGame->getRequestedServerName());
        auto *prompt = getScreen<ServerPasswordEntryUserInterface>();
        // The prompt must know the address before it opens, since this is where the next attempt
        // goes.
        prompt->setAddressToConnectTo(address);
        activateScreen(prompt);
        return;
    }
    const std::optional<std::string> message = getServerConnectionEndedText(reason, reasonText);
    if (!message) return;
    // Name entry is activated before the error box, so the box ends up as the current screen.
    if (opensNameEntryForServerCode(reason)) activateNameEntry(*this, reason);
    showErrorMessageScreen(ConnectionTerminatedTitle, "", *message);
}

// Unlike the end of a game connection, this unwinds no screens; a message goes over whatever is
// current.
void UIManager::onConnectionToMasterTerminated(U32 reason, const std::string &reasonText, bool established)
{
    if (reason == Code::CodeTimeout)
    {
        // A timeout is reported only while connecting, and once: when mMasterFailureShown is set,
        // later timeouts stay silent. An established connection that times out shows nothing and
        // leaves the flag alone.
        if (established || mMasterFailureShown) return;
        mMasterFailureShown = true;
        showErrorMessageScreen(ConnectionTerminatedTitle, "", getMasterTimeoutText());
        return;
    }
    const std::optional<std::string> message = getMasterConnectionEndedText(reason, reasonText);
    if (!message) return;
    if (opensNameEntryForMasterCode(reason)) activateNameEntry(*this, reason);
    showErrorMessageScreen(ConnectionTerminatedTitle, "", *message);
}

void UIManager::onConnectionToServerRejected(const std::string &reasonText)
{
    // The main menu goes up first so that the box lies over it. Without such a screen the box is
    // still shown.
    if (UserInterface *mainMenu = getScreen(screenKeyOf<MainMenuUserInterface>())) activateScreen(mainMenu);
    showErrorMessageScreen(ConnectionTerminatedTitle, "", getPunchThroughFailedText(reasonText));
}

} // namespace Vyn
