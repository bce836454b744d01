// The connection of a resource transfer: a client that knows the server's
// owner or administrator password fetches one robot, level or level-generator
// file from the server or sends one to it, as a sequence of text lines in
// ordered calls. The server makes one of these for every incoming connection
// of the class and serves it only while its AllowDataConnections setting is on.
//
//   client                                   server
//   c2sSendOrRequestFile(hash, kind, request, name) ->
//     download:             <- s2rSendLine * n, s2rCommandComplete
//     upload:  <- s2cOkToSend;  s2rSendLine * n, s2rCommandComplete ->
//   the receiving side then disconnects with TransferDoneReason, "done".
//
// Received names are bare file names (FolderManager's finders refuse the
// rest) and received files are written only into the folder of their kind,
// through a temporary file that replaces the target only once the transfer
// is complete. Each connection has its own sender, stepped by the owner of
// its interface (stepDataSenders).
//
// Ownership: reference counted like every connection. Main thread only.
#pragma once

#include "core/ReplacementFile.h"
#include "game/DataSender.h"
#include "tnl/tnlEventConnection.h"

#include <cstdio>
#include <string>

namespace TNL
{
class NetInterface;
}

namespace Vyn
{

class FolderManager;
class GameSettings;

// Why a transfer connection ended, beyond the network library's codes.
constexpr TNL::NetConnection::ReasonCode DataDisallowedReason = TNL::NetConnection::ReasonCode(16);
constexpr TNL::NetConnection::ReasonCode TransferDoneReason = TNL::NetConnection::ReasonCode(20);
inline constexpr const char *TransferDoneText = "done";

enum DataAction : S32
{
    DataSendFile = 0,    // sendres
    DataRequestFile = 1, // getres
    DataServerSide = 3,  // made by the server for an incoming client
};

class DataConnection : public TNL::EventConnection, public DataSendable
{
    TNL_DECLARE_CLASS(DataConnection);

  public:
    // The server's side of an incoming connection.
    DataConnection();
    // The client's side. passwordHash is the salted hash of the password;
    // folders (not owned, must outlive the connection) are where the file
    // is looked for or stored, the process-wide folder manager when null.
    DataConnection(DataAction action, const std::string &passwordHash, const std::string &fileName,
                   ResourceKind kind, const FolderManager *folders = nullptr);
    ~DataConnection() override;

    TNL::U32 getNetClassGroup() const override { return TNL::NetClassGroupGame; }
    // The initiating side sends its request (for a download it first
    // creates the local file).
    void onConnectionEstablished() override;
    // An uncommitted file is discarded; the initiating side notes why it
    // ended.
    void onConnectionClosed(ReasonCode reason, const char *reasonText) override;
    void onConnectAttemptTerminated(ReasonCode reason, const char *reasonText) override;

    // Sends this connection's next piece while its sender has any.
    void sendNextLine();

    // ---- the outcome, on the initiating side ----
    // The attempt or the connection has ended.
    bool isFinished() const { return mFinished; }
    // The file arrived complete and is in place, or the server took the
    // whole upload.
    bool hasSucceeded() const { return mSucceeded; }
    // What the client prints for a failed transfer, one line per reason in
    // the order they arose (its own, then the closing one: "Error sending
    // file: " and the text the connection ended with); "" while it has not
    // failed and for the ends that print nothing (a wrong password).
    const std::string &getFailureText() const { return mFailureText; }

    TNL_DECLARE_RPC(c2sSendOrRequestFile,
                    (TNL::StringPtr passwordHash, TNL::RangedU32<0, MaxResourceKind> kind, bool request,
                     TNL::StringPtr fileName));
    TNL_DECLARE_RPC(s2cOkToSend, ());
    // The calls a data sender makes (DataSendable).
    TNL_DECLARE_RPC_OVERRIDE(s2rSendLine, (TNL::StringPtr line));
    TNL_DECLARE_RPC_OVERRIDE(s2rCommandComplete, (TransferStatus status));

  private:
    const FolderManager &folders() const;
    // The settings of the server game that owns this connection's interface;
    // null unless this side accepted the connection on a server.
    GameSettings *getServerSettings() const;
    bool isPasswordAccepted(const GameSettings &settings, const char *passwordHash) const;
    void serveDownload(const std::string &fileName, S32 kind);
    void acceptUpload(const std::string &fileName, S32 kind);
    // Adds a line to what the initiating side prints for its failure.
    void fail(const std::string &text);

    S32 mAction = DataServerSide;
    S32 mResourceKind = ResourceLevelGen;
    std::string mFileName;
    std::string mPasswordHash;
    // Received lines go to a temporary file that replaces the target only
    // once the transfer is complete.
    ReplacementFile mFile;
    DataSender mDataSender;

    const FolderManager *mFolders = nullptr;
    bool mSentCompletion = false;
    bool mFinished = false;
    bool mSucceeded = false;
    std::string mFailureText;
};

// Sends the next piece of every data connection of the interface that has
// one; the owner calls it once per step after processing the connections.
void stepDataSenders(TNL::NetInterface &netInterface);

} // namespace Vyn
