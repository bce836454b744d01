/*
 * Moves one resource file over a connection, as text lines in either direction. Once connected,
 * the client sends its request; the server checks its settings, the back-off and the password in
 * that order, then starts its sender or opens a file and invites the client to send. Whichever
 * side sends is advanced by stepDataSenders, and the receiver collects the lines in mFile until
 * the completion call commits it and disconnects. The client's outcome is left in flags and a text
 * that the callbacks fill in along the way.
 */
#include "game/DataConnection.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "core/Md5Wrapper.h"
#include "game/Game.h"
#include "game/GameNetInterface.h"
#include "game/PasswordDelays.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Vyn
{

using namespace TNL;

namespace
{

// The server's refusals go to the server log with its other admin actions.
constexpr U32 TransferLogType = ServerFilter | LogConnection;

// Goes to the log only: the client is closed with DataDisallowedReason and an empty text, and
// words its own message in onConnectionClosed.
const char *const DisallowedLogText =
    "This server does not allow remote access to resources.  It can be enabled in the server's INI file.";
const char *const BadPasswordText = "Incorrect password";
const char *const FolderErrorText = "Error resolving folder";
const char *const WriteErrorText = "Problem writing to file";

// Data connections alive in the process. While there are none, stepping the
// senders need not look at a server's game connections, every tick.
U32 gDataConnectionCount = 0;

} // namespace

// ---- DataConnection ----

TNL_IMPLEMENT_NETCONNECTION(DataConnection, true);

DataConnection::DataConnection()
{
    // Both constructors must count, as the destructor subtracts for either: a missed one would let
    // the count reach zero, or wrap below it, while transfers are still alive.
    gDataConnectionCount++;
}

DataConnection::DataConnection(DataAction action, const std::string &passwordHash,
                               const std::string &fileName, ResourceKind kind, const FolderManager *folders)
    : mAction(action), mResourceKind(kind), mFileName(fileName), mPasswordHash(passwordHash),
      mFolders(folders)
{
    gDataConnectionCount++;
}

DataConnection::~DataConnection()
{
    gDataConnectionCount--;
}

const FolderManager &DataConnection::folders() const
{
    return mFolders ? *mFolders : *GameSettings::getFolderManager();
}

GameSettings *DataConnection::getServerSettings() const
{
    if (!isConnectionToClient()) return nullptr;
    auto *gameInterface = dynamic_cast<GameNetInterface *>(getInterface());
    Game *game = gameInterface ? gameInterface->getGame() : nullptr;
    return game && game->isServer() ? game->getSettings() : nullptr;
}

bool DataConnection::isPasswordAccepted(const GameSettings &settings, const char *passwordHash) const
{
    // A role whose password is not set can never be matched, whatever hash arrives.
    for (const std::string *password : {&settings.getOwnerPassword(), &settings.getAdminPassword()})
        if (!password->empty() && md5.hashWithSalt(*password) == passwordHash) return true;
    return false;
}

void DataConnection::fail(const std::string &text)
{
    // The server side keeps no failure text, so handlers that run on both sides may call this
    // without checking the role.
    if (mAction == DataServerSide) return;
    if (!mFailureText.empty()) mFailureText += '\n';
    mFailureText += text;
}

void DataConnection::onConnectionEstablished()
{
    EventConnection::onConnectionEstablished();
    if (!isConnectionToServer()) return;

    const RangedU32<0, MaxResourceKind> kind{U32(mResourceKind)};
    if (mAction == DataSendFile)
    {
        c2sSendOrRequestFile(mPasswordHash.c_str(), kind, false, mFileName.c_str());
        return;
    }

    // A download opens its local file before asking, so the first line to arrive has somewhere to
    // go and a local failure ends the attempt before any request is sent.
    const std::string folder = getResourceFolder(folders(), mResourceKind);
    if (folder.empty()) logTyped(LogWarning, "Error resolving folder!");
    const std::string path = joinPathWithSlash(folder, mFileName);
    if (!isValidResourceName(mFileName) || !mFile.open(path, FileAccess::Shared, ExistingFile::Superseded))
    {
        fail(std::string("Problem opening file ") + escapeControlBytes(path) + " for writing");
        disconnect(CodeError, TransferDoneText);
        return;
    }
    c2sSendOrRequestFile(mPasswordHash.c_str(), kind, true, mFileName.c_str());
}

void DataConnection::onConnectionClosed(ReasonCode reason, const char *reasonText)
{
    EventConnection::onConnectionClosed(reason, reasonText);
    // s2rCommandComplete commits before it disconnects, so a completed file is already in place by
    // now.
    mFile.discard();
    if (mAction == DataServerSide) return;

    mFinished = true;
    if (mSucceeded) return;
    // An upload gets no confirming call: the server's closing reason is the confirmation, and it
    // counts only once the sender has finished. A download has already set mSucceeded in
    // s2rCommandComplete.
    if (reason == TransferDoneReason && mAction == DataSendFile && mSentCompletion)
    {
        mSucceeded = true;
        return;
    }

    // Any other end (a wrong password among them) fails without a word. The
    // text may be the server's: it reaches a terminal escaped.
    const std::string text = escapeControlBytes(reasonText ? reasonText : "");
    if (reason == CodeError)
        fail("Error sending file: " + text);
    else if (reason == DataDisallowedReason)
        fail("Data connections are disallowed on this server!");
}

void DataConnection::onConnectAttemptTerminated(ReasonCode reason, const char *reasonText)
{
    EventConnection::onConnectAttemptTerminated(reason, reasonText);
    if (mAction == DataServerSide) return;
    mFinished = true;
    fail("Failed to connect");
}

void DataConnection::sendNextLine()
{
    if (mDataSender.isDone()) return;
    mDataSender.sendNextLine();
    // Set on the step that finishes the sender; onConnectionClosed needs it to accept the server's
    // closing as success.
    if (mDataSender.isDone()) mSentCompletion = true;
}

void DataConnection::serveDownload(const std::string &fileName, S32 kind)
{
    const DataSenderResult result = mDataSender.initialize(this, folders(), fileName, kind, false);
    if (result == SenderReady) return;

    // The log gets this text escaped, as it is built with a name the client chose; the client
    // receives it unescaped and escapes it itself in onConnectionClosed.
    const std::string text = getTransferErrorText(result, fileName);
    logTyped(TransferLogType, "%s", escapeControlBytes(text).c_str());
    disconnect(CodeError, text.c_str());
}

void DataConnection::acceptUpload(const std::string &fileName, S32 kind)
{
    const std::string folder = getResourceFolder(folders(), kind);
    if (folder.empty())
    {
        logTyped(TransferLogType, "Error resolving folder!");
        disconnect(CodeError, FolderErrorText);
        return;
    }

    const std::string path = joinPathWithSlash(folder, fileName);
    // Only a bare name stays inside the folder.
    if (!isValidResourceName(fileName) || !mFile.open(path, FileAccess::Shared, ExistingFile::Superseded))
    {
        // The full path goes to the log only; the client is sent the general text.
        logTyped(TransferLogType, "Problem opening file %s for writing", escapeControlBytes(path).c_str());
        disconnect(CodeError, WriteErrorText);
        return;
    }
    // Sent only once the file is open, because the client starts its sender on this call and lines
    // can follow at once.
    s2cOkToSend();
}

TNL_IMPLEMENT_RPC(DataConnection, c2sSendOrRequestFile,
                  (TNL::StringPtr passwordHash, TNL::RangedU32<0, MaxResourceKind> kind, bool request,
                   TNL::StringPtr fileName),
                  (passwordHash, kind, request, fileName), TNL::NetClassGroupGameMask, OrderedGuaranteed,
                  DirClientToServer, 0)
{
    GameSettings *settings = getServerSettings();
    if (!settings)
    {
        disconnect(CodeError, "Not a server");
        return;
    }
    if (!settings->getIniSettings().allowDataConnections)
    {
        logTyped(TransferLogType, "%s", DisallowedLogText);
        disconnect(DataDisallowedReason, "");
        return;
    }
    // The role passwords' back-off, shared with game connections: a guesser
    // gains nothing by making a connection per guess. An attempt while the
    // host waits is refused unchecked, and unlogged.
    auto *gameInterface = dynamic_cast<GameNetInterface *>(getInterface());
    PasswordDelays *delays = gameInterface ? &gameInterface->getRolePasswordDelays() : nullptr;
    const U32 now = getRealMilliseconds();
    // While the address has to wait, the password is not compared and the attempt is not reported
    // to wrong(), yet the client gets the same refusal as for a wrong password.
    const bool checked = !delays || delays->mayTry(getRemoteAddress(), now);
    if (!checked || !isPasswordAccepted(*settings, passwordHash.getString()))
    {
        if (checked) logTyped(TransferLogType, "Incorrect password!");
        if (checked && delays) delays->wrong(getRemoteAddress(), nullptr, now);
        disconnect(CodeBadLogin, BadPasswordText);
        return;
    }

    // A further request on the same connection abandons an upload that an earlier one left open.
    mFile.discard();
    if (request)
        serveDownload(fileName.getString(), S32(kind.value));
    else
        acceptUpload(fileName.getString(), S32(kind.value));
}

TNL_IMPLEMENT_RPC(DataConnection, s2cOkToSend, (), (), TNL::NetClassGroupGameMask, OrderedGuaranteed, DirAny,
                  0)
{
    // Only an uploading client has a file to send.
    if (!isConnectionToServer() || mAction != DataSendFile) return;

    const DataSenderResult result = mDataSender.initialize(this, folders(), mFileName, mResourceKind, true);
    if (result == SenderReady) return;
    const std::string text = getTransferErrorText(result, mFileName);
    // Records the first line of the failure; closing with the same text then adds a second,
    // prefixed with "Error sending file: ".
    fail(text);
    disconnect(CodeError, text.c_str());
}

TNL_IMPLEMENT_RPC(DataConnection, s2rSendLine, (TNL::StringPtr line), (line), TNL::NetClassGroupGameMask,
                  OrderedGuaranteed, DirAny, 0)
{
    const char *text = line.getString();
    // Written exactly as it arrived: no line ending is added here, so the sender's text must
    // already contain it.
    mFile.write(text, std::strlen(text));
}

TNL_IMPLEMENT_RPC(DataConnection, s2rCommandComplete, (TransferStatus status), (status),
                  TNL::NetClassGroupGameMask, OrderedGuaranteed, DirAny, 0)
{
    if (mFile.isOpen())
    {
        // Taken before the commit so that the failure messages below can name the file.
        const std::string target = mFile.getTargetPath();
        if (!mFile.commit())
        {
            if (mAction == DataServerSide)
                logTyped(TransferLogType, "Problem writing to file %s", escapeControlBytes(target).c_str());
            fail("Problem writing to file " + target);
            disconnect(CodeError, WriteErrorText);
            return;
        }
        // Must be set before the disconnect: onConnectionClosed has no other way to recognise a
        // finished download as a success.
        if (mAction == DataRequestFile) mSucceeded = true;
    }
    disconnect(TransferDoneReason, TransferDoneText);
}

// Nothing else in this code advances a transfer, so the owner must keep calling this. Each call
// gives every data connection one step, which lets several transfers progress side by side.
void stepDataSenders(NetInterface &netInterface)
{
    if (gDataConnectionCount == 0) return;
    const Vector<RefPtr<NetConnection>> &connections = netInterface.getConnectionList();
    for (S32 i = 0; i < connections.size(); i++)
        if (auto *connection = dynamic_cast<DataConnection *>(connections[i].getPointer()))
            connection->sendNextLine();
}

} // namespace Vyn
