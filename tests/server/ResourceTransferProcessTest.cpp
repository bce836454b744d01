// Resource transfers between real processes: a dedicated server on
// 127.0.0.1 that allows data connections and has an admin password, and
// vantrel -getres / -sendres clients, each with user data of its own.
#include "RawRequestConnection.h"
#include "TestClient.h"
#include "VantrelProcess.h"
#include "config/FolderManager.h"
#include "core/Md5Wrapper.h"
#include "game/PasswordDelays.h"
#include "tests/config/IniTestFiles.h"
#include "tests/server/ServerProcess.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlNetInterface.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlSocket.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Vyn;

namespace
{

inline constexpr const char *AdminPassword = "Secret";
constexpr int ServerStartLimitMs = 20000;
// A connect attempt gives up after five challenge requests 2.5 s apart.
constexpr int UnansweredTransferLimitMs = 40000;

// Robot text of about the given size, so that a download takes many pieces.
std::string robotText(size_t bytes, char tag)
{
    std::string text;
    for (int line = 0; text.size() < bytes; line++)
        text += "-- robot " + std::string(1, tag) + " line " + std::to_string(line) + "\n";
    return text;
}

class ResourceTransferProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        for (const char *folder :
             {"server", "server/levels", "server/robots", "serverapp", "serverapp/Vantrel"})
            makeFolder(folder);
        writeText("serverapp/Vantrel/vantrel.ini", "[Host]\nAllowDataConnections=Yes\n");

        const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
        ASSERT_NE(resources, nullptr);
        std::filesystem::copy_file(std::string(resources) + "/levels/crossroads.level",
                                   path("server/levels/crossroads.level"));
        mAddress = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
    }

    // Hosts the level folder and waits until the level is in.
    void startServer()
    {
        mServer = std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-dedicated", "-leveldir", path("server/levels"), "-robotdir",
                                     path("server/robots"), "-hostaddr", mAddress, "-adminpassword",
                                     AdminPassword},
            path("serverapp"), path("server-output.txt"));
        ASSERT_TRUE(VantrelProcess::waitForText(serverLogPath(), "Done. [", ServerStartLimitMs));
    }

    std::string serverLogPath() const { return path("serverapp/Vantrel/vantrel_server.log"); }

    // Connects a transfer of this process to the server and runs it to its
    // end, or for at most ServerStartLimitMs.
    void runInProcess(DataConnection &connection) const
    {
        TNL::RefPtr<TNL::NetInterface> client = new TNL::NetInterface(TNL::Address("IP:127.0.0.1:0"));
        connection.connect(client, TNL::Address(mAddress));
        const U32 start = TNL::getRealMilliseconds();
        while (!connection.isFinished() && TNL::getRealMilliseconds() - start < U32(ServerStartLimitMs))
        {
            client->checkIncomingPackets();
            client->processConnections();
            TNL::platformSleep(1);
        }
    }

    // A client with its own user data and its own level and robot folders
    // under the folder named client.
    // Its standard output goes to output.txt, its standard error to errors.txt.
    std::unique_ptr<VantrelProcess> startClient(const std::string &client, const std::string &command,
                                                const std::string &password, const std::string &name,
                                                const std::string &kind, const std::string &address = "")
    {
        for (const std::string &folder : {client, client + "/levels", client + "/robots", client + "/app"})
            makeFolder(folder);
        return std::make_unique<VantrelProcess>(
            std::vector<std::string>{"-leveldir", path(client + "/levels"), "-robotdir",
                                     path(client + "/robots"), command, address.empty() ? mAddress : address,
                                     password, name, kind},
            path(client + "/app"), path(client + "/output.txt"), path(client + "/errors.txt"));
    }

    // Runs a client to its end; its exit code.
    int transfer(const std::string &command, const std::string &password, const std::string &name,
                 const std::string &kind, int limitMs = ServerStartLimitMs, const std::string &address = "")
    {
        std::unique_ptr<VantrelProcess> client =
            startClient("client", command, password, name, kind, address);
        const int code = client->wait(limitMs);
        mClientOutput = client->output();
        mClientErrors = VantrelProcess::readAll(path("client/errors.txt"));
        return code;
    }

    std::string mAddress;
    std::unique_ptr<VantrelProcess> mServer;
    std::string mClientOutput;
    std::string mClientErrors;
};

TEST_F(ResourceTransferProcessTest, GetresReproducesTheServersLevelByteForByte)
{
    startServer();
    EXPECT_EQ(transfer("-getres", AdminPassword, "crossroads.level", "LEVEL"), 0) << mClientOutput;
    EXPECT_EQ(fileText("client/levels/crossroads.level"), fileText("server/levels/crossroads.level"));
    EXPECT_EQ(mClientOutput.find("Fail"), std::string::npos) << mClientOutput;
    EXPECT_EQ(mClientOutput.find("Error"), std::string::npos) << mClientOutput;
}

TEST_F(ResourceTransferProcessTest, SendresPutsTheRobotInTheServersRobotFolder)
{
    startServer();
    makeFolder("client");
    makeFolder("client/robots");
    const std::string robot = robotText(3000, 's');
    writeText("client/robots/scout.bot", robot);

    EXPECT_EQ(transfer("-sendres", "secret", "scout.bot", "bot"), 0) << mClientOutput;
    EXPECT_EQ(fileText("server/robots/scout.bot"), robot);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("server/robots")), {}), 1);
}

TEST_F(ResourceTransferProcessTest, NameWithAFolderPartIsRefusedBeforeConnecting)
{
    // No server: the client refuses before anything goes out.
    for (const char *command : {"-getres", "-sendres"})
    {
        EXPECT_EQ(transfer(command, AdminPassword, "../crossroads.level", "level"), 1) << command;
        EXPECT_NE(mClientOutput.find("Invalid resource name ../crossroads.level"), std::string::npos)
            << mClientOutput;
    }
    EXPECT_FALSE(std::filesystem::exists(path("client/crossroads.level")));
}

TEST_F(ResourceTransferProcessTest, NamesWithALineFeedAreRefusedOnBothSidesAndNothingIsWritten)
{
    const std::string forged = "nl\nforged log line_x.level";
    for (const char *command : {"-getres", "-sendres"})
    {
        EXPECT_EQ(transfer(command, AdminPassword, forged, "level"), 1) << command;
        EXPECT_NE(mClientOutput.find("Invalid resource name nl\\x0Aforged log line_x.level"),
                  std::string::npos)
            << mClientOutput;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("client/levels")), {}), 0);

    // The same names sent past the client's checks.
    startServer();
    QuietStdoutLog quiet;
    const struct
    {
        bool request;
        std::string name;
    } raw[] = {{false, forged}, {true, "nothere\nVantrel server started [forged]"}};
    for (const auto &entry : raw)
    {
        TNL::RefPtr<DataConnection> connection =
            new RawRequestConnection(entry.request, entry.name, ResourceLevel, AdminPassword);
        runInProcess(*connection);
        EXPECT_TRUE(connection->isFinished()) << entry.name;
        EXPECT_FALSE(connection->hasSucceeded()) << entry.name;
    }

    const std::string log = VantrelProcess::readAll(serverLogPath());
    EXPECT_NE(log.find("Problem opening file " + path("server/levels") +
                       "/nl\\x0Aforged log line_x.level for writing\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Could not find file nothere\\x0AVantrel server started [forged]\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\nVantrel server started [forged]"), std::string::npos) << log;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("server/levels")), {}), 1);
}

// What a transfer prints (on standard output) and its exit code; a refused
// transfer leaves the local file as it was.
struct TransferCase
{
    const char *title;
    const char *command;
    const char *password;
    const char *name;
    const char *kind;
    const char *address; // null: the server's
    int exitCode;
    const char *printed; // "" : nothing about the transfer
    const char *serverLine;
};

// Fits a folder entry, but its temporary sibling (the name and a suffix) does not.
const std::string UnopenableName = std::string(244, 'n') + ".level";

const TransferCase TransferCases[] = {
    {"a complete download", "-getres", AdminPassword, "crossroads.level", "level", nullptr, 0, "", nullptr},
    {"a complete upload", "-sendres", AdminPassword, "mine.level", "level", nullptr, 0, "", nullptr},
    {"a bad address", "-getres", AdminPassword, "crossroads.level", "level", "nowhere", 1,
     "Invalid address: Use format IP:nnn.nnn.nnn.nnn:port\n", nullptr},
    {"a bad kind word", "-getres", AdminPassword, "crossroads.level", "levels", nullptr, 1,
     "Invalid resource type: Please sepecify BOT, LEVEL, or LEVELGEN\n", nullptr},
    {"a wrong password", "-getres", "wrong", "crossroads.level", "level", nullptr, 1, "",
     "Incorrect password!\n"},
    {"a missing file", "-getres", AdminPassword, "gone.level", "level", nullptr, 1,
     "Error sending file: Could not find file gone.level\n", "Could not find file gone.level\n"},
    // Failures on the client's side: its own line, then the closing one.
    {"a missing file to send", "-sendres", AdminPassword, "absent.level", "level", nullptr, 1,
     "Could not open file absent.level\nError sending file: Could not open file absent.level\n", nullptr},
    {"a local file that cannot be opened", "-getres", AdminPassword, UnopenableName.c_str(), "level", nullptr,
     1, " for writing\nError sending file: done\n", nullptr},
};

TEST_F(ResourceTransferProcessTest, ExitCodesAndWhatEachTransferPrints)
{
    startServer();
    for (const TransferCase &entry : TransferCases)
    {
        SCOPED_TRACE(entry.title);
        makeFolder("client");
        makeFolder("client/levels");
        writeText("client/levels/mine.level", fileText("server/levels/crossroads.level"));
        if (std::string(entry.command) == "-getres")
            writeText(std::string("client/levels/") + entry.name, "my own copy");

        EXPECT_EQ(transfer(entry.command, entry.password, entry.name, entry.kind, ServerStartLimitMs,
                           entry.address ? entry.address : ""),
                  entry.exitCode);
        if (*entry.printed)
        {
            EXPECT_NE(mClientOutput.find(entry.printed), std::string::npos) << mClientOutput;
        }
        for (const char *word : {"assword", "Error", "Fail", "Invalid"})
            if (!*entry.printed || std::string(entry.printed).find(word) == std::string::npos)
            {
                EXPECT_EQ(mClientOutput.find(word), std::string::npos) << word << " in " << mClientOutput;
            }
        EXPECT_EQ(mClientErrors.find(entry.name), std::string::npos) << mClientErrors;
        if (entry.serverLine)
        {
            EXPECT_NE(VantrelProcess::readAll(serverLogPath()).find(entry.serverLine), std::string::npos);
        }
        if (std::string(entry.command) == "-getres")
        {
            EXPECT_EQ(fileText(std::string("client/levels/") + entry.name),
                      entry.exitCode == 0 ? fileText(std::string("server/levels/") + entry.name) : "my own copy");
        }
        for (const auto &file : std::filesystem::directory_iterator(path("client/levels")))
            EXPECT_EQ(file.path().filename().string().find(".part"), std::string::npos) << file.path();
    }
    EXPECT_EQ(fileText("server/levels/mine.level"), fileText("server/levels/crossroads.level"));

    // A server that refuses data connections.
    mServer.reset();
    writeText("serverapp/Vantrel/vantrel.ini", "[Host]\nAllowDataConnections=No\n");
    startServer();
    EXPECT_EQ(transfer("-getres", AdminPassword, "crossroads.level", "level"), 1);
    EXPECT_NE(mClientOutput.find("Data connections are disallowed on this server!\n"), std::string::npos)
        << mClientOutput;
}

TEST_F(ResourceTransferProcessTest, WrongPasswordsDelayTheNextTransferFromTheHost)
{
    startServer();
    makeFolder("client");
    makeFolder("client/levels");
    QuietStdoutLog quiet;
    const FolderManager folders(path("client/levels"), "", "", "", "", "", "", "", "", "", "");
    // One download with its own connection, as a guesser makes them.
    const auto download = [&](const char *password)
    {
        TNL::RefPtr<DataConnection> connection = new DataConnection(
            DataRequestFile, md5.hashWithSalt(password), "crossroads.level", ResourceLevel, &folders);
        runInProcess(*connection);
        EXPECT_TRUE(connection->isFinished());
        return connection->hasSucceeded();
    };

    // The free wrong ones, then two more once each wait is over: 4 s to wait.
    // Each wait counts from a moment no later than the server's own.
    for (U32 i = 0; i < PasswordDelays::FreeWrongPasswords; i++)
        EXPECT_FALSE(download("wrong"));
    U32 lastWrong = 0;
    for (U32 count = PasswordDelays::FreeWrongPasswords; count < PasswordDelays::FreeWrongPasswords + 2;
         count++)
    {
        TNL::platformSleep(PasswordDelays::delayAfter(count) + 100);
        lastWrong = TNL::getRealMilliseconds();
        EXPECT_FALSE(download("wrong"));
    }
    // Even the right password waits its turn.
    const U32 wait = PasswordDelays::delayAfter(PasswordDelays::FreeWrongPasswords + 2);
    while (!download(AdminPassword))
    {
        ASSERT_LT(TNL::getRealMilliseconds() - lastWrong, wait + U32(ServerStartLimitMs)) << "never served";
        TNL::platformSleep(400);
    }
    EXPECT_GE(TNL::getRealMilliseconds() - lastWrong, wait);
    EXPECT_EQ(fileText("client/levels/crossroads.level"), fileText("server/levels/crossroads.level"));

    // Only the attempts that were checked are logged.
    const std::string log = VantrelProcess::readAll(serverLogPath());
    EXPECT_EQ(countOccurrences(log, "Incorrect password!"), PasswordDelays::FreeWrongPasswords + 2) << log;
}

TEST_F(ResourceTransferProcessTest, TransferToAServerThatIsNotRunningFailsAfterTheTimeout)
{
    EXPECT_EQ(transfer("-getres", AdminPassword, "crossroads.level", "level", UnansweredTransferLimitMs), 1);
    EXPECT_NE(mClientOutput.find("Failed to connect\n"), std::string::npos) << mClientOutput;
    EXPECT_FALSE(std::filesystem::exists(path("client/levels/crossroads.level")));
}

TEST_F(ResourceTransferProcessTest, TwoDownloadsFromTwoClientsAtOnceBothComplete)
{
    // Big enough that the two are under way at the same time.
    const std::string first = robotText(12000, '1');
    const std::string second = robotText(10000, '2');
    writeText("server/robots/first.bot", first);
    writeText("server/robots/second.bot", second);
    startServer();

    std::unique_ptr<VantrelProcess> a = startClient("a", "-getres", AdminPassword, "first.bot", "bot");
    std::unique_ptr<VantrelProcess> b = startClient("b", "-getres", AdminPassword, "second", "BOT");
    EXPECT_EQ(a->wait(), 0) << a->output();
    EXPECT_EQ(b->wait(), 0) << b->output();
    EXPECT_EQ(fileText("a/robots/first.bot"), first);
    // Stored under the name asked for; the server's finder added the extension.
    EXPECT_EQ(fileText("b/robots/second"), second);
}

} // namespace
