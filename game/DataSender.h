// The sending half of a resource transfer: the resource kinds with their
// folders and finders, the interface of a connection that takes lines, and
// the sender that holds one file in memory as pieces and hands them out one
// at a time. Main thread only.
#pragma once

#include "tnl/tnlBitStream.h"
#include "tnl/tnlNetEvent.h"
#include "tnl/tnlRPCArgs.h"
#include "tnl/tnlStringPtr.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

class FolderManager;

using TNL::S32;
using TNL::U32;

// What a transfer carries; 0 to MaxResourceKind travel on the wire.
enum ResourceKind : S32
{
    ResourceBot = 0,
    ResourceLevel = 1,
    ResourceLevelGen = 2,
    ResourceNone = 4,
};
constexpr U32 MaxResourceKind = ResourceLevelGen;

// A file travels in pieces of at most this many bytes, one per line call.
constexpr U32 ResourcePieceBytes = TNL::MaxWireStringLength;
// Files whose pieces would reach this many bytes are refused (1028 full
// pieces still go).
constexpr U32 MaxResourceBytes = 0x40000;
// Status of the completion call; only 0 is ever sent.
constexpr U32 MaxTransferStatus = 4;

using TransferStatus = TNL::RangedU32<0, MaxTransferStatus>;

enum DataSenderResult : S32
{
    SenderReady = 0,
    SenderOpenFailed = 1, // unreadable or empty
    SenderNotFound = 2,
    SenderTooBig = 3,
};

// "bot", "level" or "levelgen" in any letter case; ResourceNone otherwise.
ResourceKind getResourceKind(const std::string &word);

// A name a transfer may carry, on either side: a bare file name without a
// control byte (below 0x20, or 0x7F), which could forge a log line.
bool isValidResourceName(const std::string &name);

// The file the finder of the kind finds for a bare name; "" when none. With
// fallBackToName (the sending client) a bare name that no finder knows is
// taken as a path in the working folder. Names that are not valid resource
// names never find anything, on either side.
std::string findResourceFile(const FolderManager &folders, const std::string &name, S32 kind,
                             bool fallBackToName);

// Where received files of the kind go: the robot folder for bots, the level
// folder for levels and level generators; "" for any other kind.
std::string getResourceFolder(const FolderManager &folders, S32 kind);

// The message for a non-zero DataSender::initialize result.
std::string getTransferErrorText(S32 code, const std::string &name);

// A connection that takes the lines of a file and its completion.
class DataSendable
{
  public:
    virtual ~DataSendable();

    virtual void s2rSendLine(TNL::StringPtr line) = 0;
    virtual TNL::NetEvent *s2rSendLine_newEvent(TNL::StringPtr line) = 0;
    virtual void s2rSendLine_handler(TNL::StringPtr line) = 0;
    virtual void s2rCommandComplete(TransferStatus status) = 0;
    virtual TNL::NetEvent *s2rCommandComplete_newEvent(TransferStatus status) = 0;
    virtual void s2rCommandComplete_handler(TransferStatus status) = 0;
};

class DataSender
{
  public:
    DataSender() = default;
    ~DataSender();
    DataSender(const DataSender &) = delete;
    DataSender &operator=(const DataSender &) = delete;

    // Loads the file of the name and kind (see findResourceFile) for target,
    // which must outlive the sending (the sender is a member of its target).
    // On any failure nothing is kept and the sender stays done.
    DataSenderResult initialize(DataSendable *target, const FolderManager &folders, const std::string &name,
                                S32 kind, bool fallBackToName);

    // Sends the next piece, or the completion after the last one, which
    // leaves the sender done. Does nothing while done.
    void sendNextLine();
    bool isDone() const { return mDone; }
    S32 getLineCount() const { return S32(mLines.size()); }

  private:
    // Reads the pieces; false when the file cannot be opened.
    bool readPieces(const std::string &path);

    bool mDone = true;
    S32 mNextLine = 0;
    std::vector<std::string> mLines;
    DataSendable *mTarget = nullptr;
    S32 mResourceKind = ResourceNone;
};

} // namespace Vyn
