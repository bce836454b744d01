// Resource transfers between client data connections and a server game's
// interface over 127.0.0.1: downloads and uploads of each kind, every
// refusal with what it leaves on disk, interrupted uploads and concurrent
// downloads.
#include "game/DataConnection.h"
#include "RawRequestConnection.h"
#include "TestGame.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "core/Md5Wrapper.h"
#include "tests/config/IniTestFiles.h"
#include "tests/tnl/LogCapture.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::NetInterface;

namespace
{

// Longest wait of one pumpUntil call, in milliseconds. A stalled transfer then fails its test
// instead of hanging the whole run.
constexpr U32 TransferLimitMs = 20000;
inline constexpr const char *AdminPassword = "Secret";

// Bytes of every value but zero, lines of several lengths, more than one piece.
std::string sampleText(size_t length, char seed)
{
    // Each pass adds exactly one byte, so the text ends at the length asked for. The formula gives
    // 1 to 255: with seed 'u' (117) the first byte is 1 + 117 % 255 = 118. Zero has to stay out
    // because a zero byte ends its piece on the way. Going through U8 keeps a negative char from
    // turning into a huge size_t.
    std::string text;
    for (size_t i = 0; text.size() < length; i++)
        text += (i % 37 == 36) ? '\n' : char(1 + (i * 7 + size_t(U8(seed))) % 255);
    return text;
}

// One server game and any number of clients, all in the test's own process and thread. start()
// only opens a connection; nothing moves until pumpOnce() gives both sides a turn, so a test must
// go through finish() or pumpUntil() before it looks at results. The folder trees "server",
// "client" and "other" stand for the disks of separate machines.
class DataConnectionTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        // Parents are listed before their children. The client has no scripts folder since level
        // generators arrive among its levels, and "other" needs only levels because just one level
        // is downloaded there.
        for (const char *folder : {"server", "server/levels", "server/robots", "server/scripts", "client",
                                   "client/levels", "client/robots", "other", "other/levels"})
            makeFolder(folder);

        auto settings = std::make_shared<GameSettings>();
        // Transfers are allowed and an admin password is set from the outset, so a test that
        // changes nothing gets a server that accepts them. The refusal test switches both per
        // case.
        settings->getIniSettings().allowDataConnections = true;
        settings->setAdminPassword(AdminPassword, false);
        mServer = std::make_unique<TestGame>(true, settings);
        *GameSettings::getFolderManager() = folders("server");
        // The manager behind GameSettings::getFolderManager() is a static one and now holds the
        // server's tree. Clients in the same process therefore need managers of their own, which
        // start() passes to each connection by pointer.
        mClientFolders = folders("client");
        mOtherFolders = folders("other");
    }

    FolderManager folders(const std::string &root) const
    {
        // The arguments go by position: levels first, robots second, scripts eighth. The empty
        // strings hold the places of folders that these transfers don't use.
        return FolderManager(path(root + "/levels"), path(root + "/robots"), "", "", "", "", "",
                             path(root + "/scripts"), "", "", "");
    }

    // The settings object the server game itself holds, so a change made through this reference is
    // in force for the next request.
    GameSettings &serverSettings() { return *mServer->getSettings(); }

    // Starts a transfer from a client interface of its own.
    TNL::RefPtr<DataConnection> start(DataConnection *connection)
    {
        // Port 0 lets the system choose a free port, so several clients can be open at once
        // without colliding.
        TNL::RefPtr<NetInterface> client = new NetInterface(TNL::Address("IP:127.0.0.1:0"));
        // EXPECT and not ASSERT, because the fatal gtest macros return without a value and can't
        // be used in a function that returns one.
        EXPECT_TRUE(client->isValid());
        // pumpOnce() walks this list, so an interface left out of it would never send or receive.
        // The reference also keeps the interface alive after this function returns.
        mClientInterfaces.push_back(client);
        // This only begins the connection. The server's address is asked of its interface, so no
        // port number has to be agreed on here.
        connection->connect(client, mServer->getNetInterface()->getLocalAddress());
        return connection;
    }

    // Builds an ordinary client connection. Without a folders argument it reads and writes in the
    // "client" tree; the concurrent download passes mOtherFolders to keep its results apart.
    TNL::RefPtr<DataConnection> start(DataAction action, const std::string &password, const std::string &name,
                                      ResourceKind kind, const FolderManager *folders = nullptr)
    {
        // The connection gets the salted hash of the password, not its text. The folder manager
        // goes in as a pointer to a fixture member, which lives until the test is over; a local
        // manager in a test would have to outlast the transfer.
        return start(new DataConnection(action, md5.hashWithSalt(password), name, kind,
                                        folders ? folders : &mClientFolders));
    }

    // One pass of both sides, as the server's step and the client's loop run.
    void pumpOnce()
    {
        // The order within a pass isn't critical, as what one side misses now it gets on the next
        // pass. What matters is that both sides read packets, process connections and step their
        // senders: downloads are fed by the server's senders and uploads by the client's.
        NetInterface *server = mServer->getNetInterface();
        server->checkIncomingPackets();
        server->processConnections();
        stepDataSenders(*server);
        for (NetInterface *client : mClientInterfaces)
        {
            stepDataSenders(*client);
            client->checkIncomingPackets();
            client->processConnections();
        }
        // Gives loopback packets a moment to arrive and keeps the waiting loop from using a full
        // processor core.
        TNL::platformSleep(1);
    }

    // Pumps until done() holds, or returns false once the time is up. The condition is tested
    // before the first pass, so one that already holds returns true without any pumping.
    template <class Done> bool pumpUntil(Done done)
    {
        const U32 start = TNL::getRealMilliseconds();
        while (!done())
        {
            // Unsigned subtraction keeps the elapsed time right even when the millisecond counter
            // wraps: from 0xFFFFFFF0 to 0x10 is still 32.
            if (TNL::getRealMilliseconds() - start > TransferLimitMs) return false;
            pumpOnce();
        }
        return true;
    }

    // Waits until every listed connection has finished, which says nothing about success: a
    // refused transfer finishes too, so callers check hasSucceeded() afterwards. The list holds
    // plain pointers, and the caller's RefPtr must keep the connections alive meanwhile.
    bool finish(std::initializer_list<DataConnection *> connections)
    {
        return pumpUntil(
            [&]
            {
                for (DataConnection *connection : connections)
                    if (!connection->isFinished()) return false;
                return true;
            });
    }

    // The names in a folder, to see that no temporary file stayed behind.
    std::vector<std::string> namesIn(const std::string &folder) const
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(path(folder)))
            names.push_back(entry.path().filename().string());
        // A directory is iterated in no particular order, so the names are sorted to compare with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order: the client interfaces are released first, then the
    // folder managers that connections point to, and the server last. Keep this order when adding
    // members.
    std::unique_ptr<TestGame> mServer;
    FolderManager mClientFolders;
    FolderManager mOtherFolders;
    std::vector<TNL::RefPtr<NetInterface>> mClientInterfaces;
};

TEST_F(DataConnectionTest, DownloadOfEachKindArrivesByteForByteInTheFolderOfItsKind)
{
    // A level generator is the odd case: the server reads it from scripts, but the client stores
    // it in its level folder.
    const struct
    {
        const char *serverFile;
        const char *name;
        ResourceKind kind;
        const char *clientFile;
    } cases[] = {{"server/robots/r.bot", "r.bot", ResourceBot, "client/robots/r.bot"},
                 {"server/levels/a.level", "a.level", ResourceLevel, "client/levels/a.level"},
                 {"server/scripts/g.levelgen", "g.levelgen", ResourceLevelGen, "client/levels/g.levelgen"}};
    for (const auto &entry : cases)
    {
        // The seed is the first letter of the name, so the three files differ and one delivered in
        // place of another would show.
        const std::string text = sampleText(700, entry.name[0]);
        writeText(entry.serverFile, text);
        TNL::RefPtr<DataConnection> client = start(DataRequestFile, AdminPassword, entry.name, entry.kind);
        ASSERT_TRUE(finish({client})) << entry.name;
        EXPECT_TRUE(client->hasSucceeded()) << client->getFailureText();
        EXPECT_EQ(client->getFailureText(), "");
        EXPECT_EQ(fileText(entry.clientFile), text) << entry.name;
    }
    // Checked after all three downloads. The exact lists show that nothing landed in a wrong
    // folder and that no temporary file remained.
    EXPECT_EQ(namesIn("client/levels"), (std::vector<std::string>{"a.level", "g.levelgen"}));
    EXPECT_EQ(namesIn("client/robots"), std::vector<std::string>{"r.bot"});
}

TEST_F(DataConnectionTest, UploadReplacesTheFileInTheServersFolderOfItsKind)
{
    const std::string text = sampleText(900, 'u');
    writeText("client/robots/r.bot", text);
    // The old file is much shorter than the 900 bytes sent and has other text, so neither a
    // skipped replacement nor an append could pass the comparison below.
    writeText("server/robots/r.bot", "old robot");

    TNL::RefPtr<DataConnection> client = start(DataSendFile, AdminPassword, "r.bot", ResourceBot);
    ASSERT_TRUE(finish({client}));
    EXPECT_TRUE(client->hasSucceeded()) << client->getFailureText();
    EXPECT_EQ(fileText("server/robots/r.bot"), text);
    EXPECT_EQ(namesIn("server/robots"), std::vector<std::string>{"r.bot"});
}

TEST_F(DataConnectionTest, RefusalsEndTheTransferWithTheirReasonAndTouchNoFile)
{
    // Each file has its own text, so an overwrite from either side can be recognised. secret.level
    // really exists one folder above the levels, which means "../secret.level" is refused for its
    // name and not for want of a file. The client's r.bot exists so that the upload with a wrong
    // password has something to send.
    writeText("server/levels/a.level", "server level");
    writeText("server/secret.level", "outside the level folder");
    writeText("client/robots/r.bot", "client robot");
    writeText("server/robots/r.bot", "server robot");

    // State of the server for a case: Disallowed turns data connections off, NoPasswords clears
    // the admin password, and Normal leaves both as SetUp() made them.
    enum Setup
    {
        Normal,
        Disallowed,
        NoPasswords,
    };
    const struct
    {
        Setup setup;
        bool raw; // the request as given, past the client's own checks
        DataAction action;
        // Only used when raw is false; the raw branch below always sends AdminPassword.
        const char *password;
        // A std::string, as some rows build the name with path() and a plain pointer into that
        // temporary would dangle.
        std::string name;
        ResourceKind kind;
        // Start of the failure text expected on the client. It is a prefix because some messages
        // go on with a path that differs from machine to machine; an empty string demands that
        // there be no text at all.
        const char *clientText;
        std::string serverLine;
    } cases[] = {
        {Disallowed, false, DataRequestFile, AdminPassword, "a.level", ResourceLevel,
         "Data connections are disallowed on this server!",
         "This server does not allow remote access to resources.  It can be enabled in the server's INI "
         "file."},
        // A wrong password fails without a word on the client.
        {Normal, false, DataRequestFile, "wrong", "a.level", ResourceLevel, "", "Incorrect password!"},
        {Normal, false, DataSendFile, "wrong", "r.bot", ResourceBot, "", "Incorrect password!"},
        {NoPasswords, false, DataRequestFile, "", "a.level", ResourceLevel, "", "Incorrect password!"},
        {Normal, false, DataRequestFile, AdminPassword, "missing.level", ResourceLevel,
         "Error sending file: Could not find file missing.level", "Could not find file missing.level"},
        {Normal, true, DataRequestFile, AdminPassword, "../secret.level", ResourceLevel,
         "Error sending file: Could not find file ../secret.level", "Could not find file ../secret.level"},
        {Normal, true, DataRequestFile, AdminPassword, path("server/secret.level"), ResourceLevel,
         "Error sending file: Could not find file ", "Could not find file "},
        {Normal, true, DataSendFile, AdminPassword, "../escaped.bot", ResourceBot,
         "Error sending file: Problem writing to file", "Problem opening file "},
        {Normal, true, DataSendFile, AdminPassword, path("escaped.bot"), ResourceBot,
         "Error sending file: Problem writing to file", "Problem opening file "},
        // A control byte could forge a line of the server's log: refused, and
        // the name printed escaped.
        {Normal, true, DataSendFile, AdminPassword, "nl\nforged log line_x.bot", ResourceBot,
         "Error sending file: Problem writing to file",
         "Problem opening file " + path("server/robots/nl\\x0Aforged log line_x.bot") + " for writing"},
        {Normal, true, DataRequestFile, AdminPassword, "a.level\x1b[2J", ResourceLevel,
         "Error sending file: Could not find file a.level", "Could not find file a.level\\x1B[2J"},
    };
    for (const auto &entry : cases)
    {
        SCOPED_TRACE(entry.name + " " + entry.password);
        // Both settings are written on every pass, so no case inherits the setup of the one before
        // it.
        serverSettings().getIniSettings().allowDataConnections = entry.setup != Disallowed;
        serverSettings().setAdminPassword(entry.setup == NoPasswords ? "" : AdminPassword, false);
        // The client's copy is there before and must stay as it was.
        writeText("client/levels/a.level", "client level");
        // Created anew for each case, after the settings are changed, so the last captured line
        // belongs to this request.
        LogCapture serverLog(TNL::ServerFilter);

        // RawRequestConnection takes the place of the client's own checks, letting names that a
        // normal client would stop reach the server.
        TNL::RefPtr<DataConnection> client =
            entry.raw ? start(new RawRequestConnection(entry.action == DataRequestFile, entry.name,
                                                       entry.kind, AdminPassword))
                      : start(entry.action, entry.password, entry.name, entry.kind);
        ASSERT_TRUE(finish({client}));
        EXPECT_FALSE(client->hasSucceeded());
        if (*entry.clientText)
        {
            // rfind with position 0 can match only at the start, which makes this a starts-with
            // test: any mismatch gives npos and not 0.
            EXPECT_EQ(client->getFailureText().rfind(entry.clientText, 0), 0u) << client->getFailureText();
        }
        else
            EXPECT_EQ(client->getFailureText(), "");
        // Fatal on purpose, because back() on an empty vector is undefined.
        ASSERT_FALSE(serverLog.lines.empty());
        EXPECT_EQ(serverLog.lines.back().rfind(entry.serverLine, 0), 0u) << serverLog.lines.back();

        EXPECT_EQ(fileText("client/levels/a.level"), "client level");
        EXPECT_EQ(namesIn("client/levels"), std::vector<std::string>{"a.level"});
        EXPECT_EQ(fileText("server/robots/r.bot"), "server robot");
        EXPECT_EQ(namesIn("server/robots"), std::vector<std::string>{"r.bot"});
        // The two places an escaped upload would reach: the absolute name leads to the test folder
        // itself, and "../escaped.bot" leads from server/robots up to server.
        EXPECT_FALSE(std::filesystem::exists(path("escaped.bot")));
        EXPECT_FALSE(std::filesystem::exists(path("server/escaped.bot")));
    }
}

TEST_F(DataConnectionTest, UploadOfAMissingLocalFileEndsWithoutTouchingTheServersCopy)
{
    // Only the server has r.bot; the client's robot folder stays empty, so the upload fails on the
    // client before there is anything to send.
    writeText("server/robots/r.bot", "server robot");
    TNL::RefPtr<DataConnection> client = start(DataSendFile, AdminPassword, "r.bot", ResourceBot);
    ASSERT_TRUE(finish({client}));
    EXPECT_FALSE(client->hasSucceeded());
    // Not in the robot folder, nor in the working folder it falls back to.
    // Its own line, then the closing one.
    EXPECT_EQ(client->getFailureText(),
              "Could not open file r.bot\nError sending file: Could not open file r.bot");
    // The client can be finished while the server still holds its end of the connection. The disk
    // is examined only after the server has let go, when any clean-up has been done.
    ASSERT_TRUE(pumpUntil([&] { return mServer->getNetInterface()->getConnectionList().empty(); }));
    EXPECT_EQ(fileText("server/robots/r.bot"), "server robot");
    EXPECT_EQ(namesIn("server/robots"), std::vector<std::string>{"r.bot"});
}

TEST_F(DataConnectionTest, InterruptedUploadLeavesTheServersFileAsItWas)
{
    // Forty pieces make the upload long enough to still be under way when the first bytes show up
    // on the server's disk.
    writeText("client/robots/r.bot", sampleText(40 * ResourcePieceBytes, 'i'));
    writeText("server/robots/r.bot", "server robot");

    TNL::RefPtr<DataConnection> client = start(DataSendFile, AdminPassword, "r.bot", ResourceBot);
    // Wait until the first pieces are on the server's disk.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            // An upload in progress is written under another name beside r.bot. A non-empty file
            // of any other name therefore proves that data has arrived while the old robot is
            // still in place.
            for (const std::string &name : namesIn("server/robots"))
                if (name != "r.bot" && std::filesystem::file_size(path("server/robots/" + name)) > 0)
                    return true;
            return false;
        }));
    client->disconnect(TNL::NetConnection::CodeSelfDisconnect, "");
    // The server must first notice the disconnect and drop the connection; checking sooner could
    // still find the partial file.
    ASSERT_TRUE(pumpUntil([&] { return mServer->getNetInterface()->getConnectionList().empty(); }));

    EXPECT_FALSE(client->hasSucceeded());
    EXPECT_EQ(fileText("server/robots/r.bot"), "server robot");
    EXPECT_EQ(namesIn("server/robots"), std::vector<std::string>{"r.bot"});
}

TEST_F(DataConnectionTest, TwoDownloadsAtOnceBothComplete)
{
    // One file is an exact number of pieces and the other ends in a short piece of 17 bytes, so
    // both kinds of ending are covered. The different seeds would reveal pieces swapped between
    // the two transfers.
    const std::string first = sampleText(12 * ResourcePieceBytes, '1');
    const std::string second = sampleText(9 * ResourcePieceBytes + 17, '2');
    writeText("server/levels/first.level", first);
    writeText("server/levels/second.level", second);

    TNL::RefPtr<DataConnection> a = start(DataRequestFile, AdminPassword, "first.level", ResourceLevel);
    TNL::RefPtr<DataConnection> b =
        start(DataRequestFile, AdminPassword, "second.level", ResourceLevel, &mOtherFolders);
    // The second request arrives while the first download is under way.
    ASSERT_TRUE(pumpUntil([&] { return mServer->getNetInterface()->getConnectionList().size() == 2; }));
    // The server was seen holding both connections at once, so from here on its senders take turns
    // for two clients.
    ASSERT_TRUE(finish({a, b}));

    EXPECT_TRUE(a->hasSucceeded()) << a->getFailureText();
    EXPECT_TRUE(b->hasSucceeded()) << b->getFailureText();
    // Each client has a folder tree of its own, so a file written through the wrong connection's
    // folders would be missing here.
    EXPECT_EQ(fileText("client/levels/first.level"), first);
    EXPECT_EQ(fileText("other/levels/second.level"), second);
}

} // namespace
