// Level upload and download over the game connection: the sender cuts a
// level and its generator into parts, the receiver gathers them into two
// buffers and saves them when the end part arrives. The server takes
// uploads only as its settings allow and plays them only for level
// changers; a client takes only the level it asked for.
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/FileUtils.h"
#include "game/ClientInfo.h"
#include "game/GameConnection.h"
#include "game/GameConnectionOwners.h"
#include "game/LevelHeader.h"
#include "game/LevelTransfer.h"
#include "tnl/tnlLog.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::F32;

namespace
{
// Asked for at each call rather than kept, so a change of level folder counts from the next call
// on.
std::string levelFolder()
{
    return GameSettings::getFolderManager()->getLevelDir();
}

// The first part creates the buffer even when it is null or empty, so a set buffer means that kind
// of part came, not that it holds bytes. The limit is tested before appending: a buffer just under
// MaxTransferBufferBytes still takes one whole part and may end above it. Once the buffer is at or
// over the limit, further parts are left out and dropped is set, which makes finishTransfer refuse
// the whole transfer.
void appendPart(std::optional<std::string> &buffer, const ByteBuffer *data, bool &dropped)
{
    const char *bytes = data ? reinterpret_cast<const char *>(data->getBuffer()) : nullptr;
    const U32 length = data ? data->getBufferSize() : 0;
    if (!buffer)
        buffer.emplace(bytes, length);
    else if (buffer->size() < MaxTransferBufferBytes)
        buffer->append(bytes, length);
    else
        dropped = true;
}
} // namespace

// ---- sending ----

bool GameConnection::transferLevelFile(const std::string &path)
{
    return transferLevelFile(path, levelFolder());
}

// False means nothing was sent, either because an earlier transfer is still under way or because
// the files could not be opened. A caller that must tell these apart has to test mOutgoingTransfer
// first, as sendCurrentLevel does.
bool GameConnection::transferLevelFile(const std::string &path, const std::string &scriptFolder)
{
    if (mOutgoingTransfer && !mOutgoingTransfer->isFinished()) return false;
    std::unique_ptr<LevelFileReader> reader = LevelFileReader::open(path, scriptFolder);
    if (!reader) return false;
    mOutgoingTransfer = std::make_unique<OutgoingLevelTransfer>(std::move(reader));
    // The total goes out ahead of the first parts, so that the receiver has something to measure
    // its progress against.
    s2rTransferFileSize(mOutgoingTransfer->getTotalBytes());
    postTransferParts();
    return true;
}

// Runs once when a transfer starts and again from packetReceived. OutgoingLevelTransfer decides
// which parts are due at each call; the lambda only puts them on this connection.
void GameConnection::postTransferParts()
{
    if (!mOutgoingTransfer) return;
    mOutgoingTransfer->postParts([this](TNL::U8 kind, ByteBuffer *data) { s2rSendDataParts(kind, data); });
}

void GameConnection::packetReceived(TNL::PacketNotify *notify)
{
    // The base class does its own bookkeeping for the delivered packet first; then more parts may
    // follow. Without the call after it, a transfer would stop at whatever transferLevelFile
    // posted at the start.
    ControlObjectConnection::packetReceived(notify);
    postTransferParts();
}

void GameConnection::requestCurrentLevel()
{
    // Opens acceptsDataParts on the client. finishTransfer closes it again, so one request lets in
    // one transfer.
    mLevelDownloadRequested = true;
    c2sRequestCurrentLevel();
}

void GameConnection::sendCurrentLevel()
{
    if (!mSettings->getIniSettings().allowGetMap)
        return s2cDisplayErrorMessage("!!! Getmap command is disabled on this server");
    // After a level-folder change the current level still lies where it was loaded from.
    const std::string folder = mServerGame->getCurrentLevelFolder();
    const std::string path = findLevelFileInFolder(folder, mServerGame->getCurrentLevelFileName());
    // One transfer at a time: requests while one is under way are dropped.
    if (mOutgoingTransfer && !mOutgoingTransfer->isFinished()) return;
    // The busy case has returned above, so a false result here means the files could not be opened
    // and the error text fits.
    if (path.empty() || !transferLevelFile(path, folder))
        s2cDisplayErrorMessage("!!! Server Error, unable to download");
}

// A transfer being sent takes precedence; the receiving side counts only when the sender reports
// no progress.
F32 GameConnection::getTransferProgress()
{
    if (mOutgoingTransfer)
        if (const std::optional<F32> sending = mOutgoingTransfer->getProgress()) return *sending;
    // Also keeps the division below from running with a size of zero.
    if (!mIncomingLevelData || mExpectedTransferSize == 0) return 0;
    // Level and levelgen bytes count together: 300 and 100 bytes of an announced 1000 give 0.4,
    // while 1200 bytes of 1000 are held at 1.
    const size_t received =
        mIncomingLevelData->size() + (mIncomingLevelgenData ? mIncomingLevelgenData->size() : 0);
    // The peer's announced size need not match what it sends.
    return std::min(F32(1), F32(received) / F32(mExpectedTransferSize));
}

// ---- receiving ----

bool GameConnection::acceptsDataParts() const
{
    // On a client the request flag alone decides, so parts that arrive unasked, or after the end
    // part, are ignored.
    if (isConnectionToServer()) return mLevelDownloadRequested;
    if (!isServerSide()) return false;
    const IniSettings &ini = mSettings->getIniSettings();
    // With allowMapUpload on, any player may upload; with only allowAdminMapUpload on, the player
    // must be an admin. This is tested for each part, so a setting or role that changes midway
    // affects the parts still to come.
    return ini.allowMapUpload || (ini.allowAdminMapUpload && mClientInfo->isAdmin());
}

// partKind is a set of bits: LevelgenPart picks the buffer and TransferEndPart closes the
// transfer. Both may be set on one part, so its data is stored before the transfer is finished.
void GameConnection::receiveDataPart(TNL::U8 partKind, const ByteBuffer *data)
{
    if (!acceptsDataParts()) return;
    appendPart(partKind & LevelgenPart ? mIncomingLevelgenData : mIncomingLevelData, data,
               mIncomingPartsDropped);
    if (partKind & TransferEndPart) finishTransfer();
}

void GameConnection::finishTransfer()
{
    // Once any part was left out the text has a gap, so nothing is saved, not even the buffer that
    // is whole.
    if (mIncomingPartsDropped)
        showTransferError("!!! Upload failed -- level is too large",
                          "!!! Level download failed -- level is too large");
    else if (mIncomingLevelData && !mIncomingLevelData->empty())
        saveReceivedLevel(*mIncomingLevelData, mIncomingLevelgenData ? &*mIncomingLevelgenData : nullptr);
    // Runs after every outcome, including the early returns of saveReceivedLevel, or the next
    // transfer would be appended to this one. It must come after the save, which reads the buffers
    // by reference.
    mIncomingLevelData.reset();
    mIncomingLevelgenData.reset();
    mIncomingPartsDropped = false;
    mLevelDownloadRequested = false;
}

// A server reports to its peer over the connection, a client on its own screen, so each caller
// passes both wordings.
void GameConnection::showTransferError(const char *serverReply, const char *clientLine)
{
    if (isServerSide())
        s2cDisplayErrorMessage(serverReply);
    else if (mClientGame)
        mClientGame->showErrorLine(clientLine);
}

void GameConnection::saveReceivedLevel(const std::string &level, const std::string *levelgen)
{
    const bool onServer = isServerSide();
    // A levelgen that is not allowed refuses the whole upload; the level is not saved without it.
    if (onServer && levelgen && !mSettings->getIniSettings().allowLevelgenUpload)
        return s2cDisplayErrorMessage("!!! Server does not allow levelgen upload");

    const LevelHeader header = readLevelHeaderText(level.data(), U32(level.size()));
    const std::string levelName = header.levelName.value_or("");
    const char *prefix = onServer ? UploadedLevelPrefix : DownloadedLevelPrefix;
    const TransferFileNames names = makeTransferFileNames(prefix, levelName, levelFolder());
    const std::string &levelFileName = names.level;
    const std::string &levelgenFileName = names.levelgen;
    // The levelgen is stored under a new name, so the level's script line has to be changed to
    // match. From here on text, not level, is what gets measured, saved and added to the game.
    const std::string text = levelgen ? rewriteScriptLine(level, levelgenFileName) : level;
    // Checked before anything is written, against the rewritten level plus the levelgen.
    if (onServer && !uploadsHaveRoom(levelFolder(), names, text.size() + (levelgen ? levelgen->size() : 0)))
    {
        TNL::logTyped(TNL::ServerFilter, "%s %s Upload refused: the uploads fill their folder",
                      remoteAddressText().c_str(),
                      TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str());
        return s2cDisplayErrorMessage("!!! Upload failed -- server has no room for more uploads");
    }

    switch (saveTransferFiles(levelFolder(), levelFileName, text, levelgenFileName, levelgen))
    {
    case SavedLevel::LevelFailed:
        return showTransferError("!!! Upload failed -- server can't write file", "!!! Unable to save level");
    case SavedLevel::LevelgenFailed:
        return showTransferError("!!! Levelgen Upload failed -- server can't write file",
                                 "!!! Unable to save levelgen");
    case SavedLevel::Saved:
        break;
    }

    // A client is done once the files are saved; only a server goes on to add the level to its
    // list.
    if (!onServer)
    {
        if (mClientGame) mClientGame->showSuccessLine("Level download completed");
        return;
    }
    // Player and level names come from the peer, so their control bytes are escaped before they
    // reach the log.
    TNL::logTyped(TNL::ServerFilter, "%s %s Uploaded %s", remoteAddressText().c_str(),
                  TNL::escapeControlBytes(mClientInfo->getName().getString()).c_str(),
                  TNL::escapeControlBytes(levelFileName).c_str());
    addUploadedLevel(text, levelFileName);
}

void GameConnection::addUploadedLevel(const std::string &levelText, const std::string &fileName)
{
    // Every upload joins the levels (the upload settings let it in); only a
    // level changer's also switches to it, anyone else hears the refusal.
    const S32 index = mServerGame->addLevelFromText(levelText, fileName, levelFolder());
    handleLevelChangeRequest(index, false);
}

} // namespace Vyn
