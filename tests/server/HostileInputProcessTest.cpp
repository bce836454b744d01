// A real dedicated server against what a hostile player, a careless script
// writer or a careless admin sends it: overlong names and messages by level,
// upload and script. After each the server answers a ping, admits a new
// player and stays within its memory bound.
//
// Bounds: the server start waits at most 20 s, each join and each awaited
// line at most 10 s.
#include "tests/server/ServerProcess.h"

#include "game/GameNetInterface.h"
#include "game/PasswordDelays.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

using namespace Vyn;

namespace
{

constexpr U32 DeliveryLimitMs = 10000;
constexpr U32 RetryPauseMs = 400;
// A flooding player's notices wait until its penalty (at most 8 s) drained.
constexpr U32 BusyDrainLimitMs = 20000;

std::string arenaWithTeam(const std::string &teamName)
{
    return "LevelFormat 2\nGameType 10 8\nLevelName Hostile\nTeam " + teamName +
           " 0 0 1\n"
           "BarrierMaker 50 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
           "Spawn 0 -600 -600\nSpawn 0 600 600\n";
}

class HostileInputProcessTest : public ServerProcess
{
  protected:
    void SetUp() override
    {
        ServerProcess::SetUp();
        mClientSettings = std::make_shared<GameSettings>(); // a plain loopback link
    }

    static bool hasTeamOfNameLength(const TestClient &client, size_t length)
    {
        const std::string prefix = "s2cAddTeam \"" + std::string(length, 'T') + "\"";
        for (const std::string &event : client.gameTypeEvents)
            if (event.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST_F(HostileInputProcessTest, OverlongTeamNameByUploadIsCutAndLoadsAgainAfterARestart)
{
    const std::string hostile = arenaWithTeam(std::string(17000, 'T'));
    startServer(arenaWithTeam("Blue"), {}, "[Host]\nAllowMapUpload=Yes\n");
    TestClient &uploader = join("Uploader");
    writeText("hostile.level", hostile);
    ASSERT_TRUE(uploader.getConnection()->transferLevelFile(path("hostile.level"), path("")));

    // Every player is a level changer with no password set: the upload plays.
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return hasTeamOfNameLength(uploader, MaxTeamNameLength); }))
        << serverLog();
    EXPECT_NE(serverLog().find("Team name of 17000 characters is longer than 255; cut"), std::string::npos);
    expectServerWell("AfterUpload");

    // The saved upload is in the rotation after a restart.
    restartServer();
    TestClient &changer = join("Changer");
    changer.getConnection()->c2sRequestLevelChange(1, false);
    EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return hasTeamOfNameLength(changer, MaxTeamNameLength); }))
        << serverLog();
    expectServerWell("AfterRestart");
}

// Its name and every message are 20,000 characters long; the private
// message goes to a name no player can have, then to the one who joined.
const char *const LoudBot = R"(
function getName() return ("B"):rep(20000) end
function main() vt:subscribe(Event.PlayerJoined) end
function onPlayerJoined(p)
    local long = ("m"):rep(20000)
    bot:globalMsg(long)
    bot:teamMsg(long)
    bot:privateMsg(long, ("n"):rep(20000))
    bot:privateMsg(long, "Listener")
end
)";

TEST_F(HostileInputProcessTest, OverlongRobotNameAndMessagesAreCut)
{
    makeFolder("robots");
    writeText("robots/loud.bot", LoudBot);
    startServer(arenaWithTeam("Blue") + "Robot 0 loud.bot\n",
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", path("robots")});
    TestClient &listener = join("Listener");
    // A joining player's own messages race its first ghosts: those already in hear them.
    join("Trigger");

    const std::string robot(MaxPlayerNameLength, 'B');
    const std::string line(TNL::MaxWireStringLength, 'm');
    EXPECT_TRUE(pump(DeliveryLimitMs,
                     [&] { return listener.hasLine("private chat " + robot + " to Listener: " + line); }))
        << serverLog() << testing::PrintToString(listener.lines).substr(0, 3000);
    EXPECT_TRUE(listener.hasLine("chat " + robot + ": " + line));
    EXPECT_TRUE(listener.hasLine("team chat " + robot + ": " + line));
    EXPECT_NE(serverLog().find("Robot name of 20000 characters is longer than 32; cut"), std::string::npos);
    expectServerWell("Newcomer");
}

// A level of about 400 KB: the old sender queued all of it per request.
std::string bulkyLevel()
{
    std::string level = arenaWithTeam("Blue");
    const std::string comment = "# " + std::string(998, 'c') + "\n";
    for (int i = 0; i < 400; i++)
        level += comment;
    return level;
}

TEST_F(HostileInputProcessTest, GetmapFloodSendsOneTransferAtATimeInAWindow)
{
    constexpr int Requests = 2000;
    startServer(bulkyLevel(), {}, "[Host]\nAllowGetMap=Yes\n");
    const size_t before = serverResidentBytes();
    TestClient &getter = join("Getter");
    for (int i = 0; i < Requests; i++)
        getter.getConnection()->c2sRequestCurrentLevel();
    // Calls are handled in order: this answer comes after every request.
    getter.getConnection()->c2sSubmitPassword("not a password");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return getter.hasLine("s2cWrongPassword"); }));
    EXPECT_EQ(getter.countLines("s2rTransferFileSize"), 1u);
    // 2,000 transfers of 400 KB queued at once would be 800 MB.
    EXPECT_LE(serverResidentBytes(), before + (size_t(100) << 20)) << "before: " << before;
    expectServerWell("Newcomer");
}

// ---- logins and slots ----

// The server's clock, as near as the test can read it.
U32 nowMs()
{
    return TNL::getRealMilliseconds();
}

TEST_F(HostileInputProcessTest, WrongRolePasswordsDelayTheNextAttemptAcrossReconnects)
{
    startServer(arenaWithTeam("Blue"), {"-adminpassword", "Secret"});
    TestClient *guesser = &join("Guesser");
    const auto guess = [&](const char *password)
    {
        const size_t replies = guesser->countLines("s2cWrongPassword") + guesser->countLines("s2cSetRole");
        guesser->getConnection()->submitPassword(password);
        EXPECT_TRUE(pump(DeliveryLimitMs,
                         [&] {
                             return guesser->countLines("s2cWrongPassword") +
                                        guesser->countLines("s2cSetRole") >
                                    replies;
                         }))
            << testing::PrintToString(guesser->lines) << serverLog();
        return guesser->hasLine("s2cSetRole 2 1");
    };
    // The free wrong ones, then two more once each wait is over: 4 s to wait.
    // Each wait counts from a moment no later than the server's own.
    for (U32 i = 0; i < PasswordDelays::FreeWrongPasswords; i++)
        EXPECT_FALSE(guess("wrong"));
    U32 lastWrong = 0;
    for (U32 count = PasswordDelays::FreeWrongPasswords; count < PasswordDelays::FreeWrongPasswords + 2;
         count++)
    {
        settle(PasswordDelays::delayAfter(count) + 100);
        lastWrong = nowMs();
        EXPECT_FALSE(guess("wrong"));
    }
    const U32 wait = PasswordDelays::delayAfter(PasswordDelays::FreeWrongPasswords + 2);

    // A new connection from the same host waits as long.
    // Attempts while it waits count towards the connection's limit of wrong
    // ones: a few a second stay far below it.
    guesser->disconnect();
    guesser = &join("Guesser2");
    while (!guess("Secret"))
    {
        ASSERT_LT(nowMs() - lastWrong, wait + DeliveryLimitMs) << "never granted";
        settle(RetryPauseMs);
    }
    EXPECT_GE(nowMs() - lastWrong, wait);

    // Logged once each, not per attempt.
    const std::string log = VantrelProcess::readAll(path("app/Vantrel/vantrel.log"));
    EXPECT_EQ(countOccurrences(log, "provided incorrect password"), 1u) << log;
    EXPECT_EQ(countOccurrences(log, "its next attempts wait"), 1u) << log;
    expectServerWell("Newcomer");
}

TEST_F(HostileInputProcessTest, WrongServerPasswordsDelayTheNextConnectFromTheHost)
{
    startServer(arenaWithTeam("Blue"), {"-serverpassword", "Door"});
    const auto tryConnect = [&](const std::string &password)
    {
        clients.push_back(std::make_unique<TestClient>("Knocker", mClientSettings));
        TestClient &client = *clients.back();
        client.connect(mAddress, password);
        EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return client.isConnected() || client.connectionEnd; }));
        const bool admitted = client.isConnected();
        clients.pop_back();
        return admitted;
    };
    U32 lastWrong = 0; // no later than the server's own moment
    for (U32 i = 0; i < PasswordDelays::FreeWrongPasswords; i++)
    {
        lastWrong = nowMs();
        EXPECT_FALSE(tryConnect("wrong"));
    }
    const U32 wait = PasswordDelays::delayAfter(PasswordDelays::FreeWrongPasswords);
    while (!tryConnect("Door"))
    {
        ASSERT_LT(nowMs() - lastWrong, wait + DeliveryLimitMs) << "never admitted";
        settle(RetryPauseMs);
    }
    EXPECT_GE(nowMs() - lastWrong, wait);
    EXPECT_EQ(countOccurrences(serverLog(), "its next attempts wait"), 1u);
    expectServerWell("Newcomer", WellResidentBytes, "Door");
}

// The loopback exemption off, as for a host on the network.
class LimitedLoopback
{
  public:
    LimitedLoopback() { setenv(LimitLoopbackVariable, "1", 1); }
    ~LimitedLoopback() { unsetenv(LimitLoopbackVariable); }
};

TEST_F(HostileInputProcessTest, OneHostTakesAtMostItsShareOfTheSlots)
{
    {
        LimitedLoopback limited;
        startServer(arenaWithTeam("Blue"), {"-maxplayers", "8"});
    }
    U32 admitted = 0;
    for (int i = 0; i < 8; i++)
    {
        clients.push_back(std::make_unique<TestClient>("Hog" + std::to_string(i), mClientSettings));
        TestClient &hog = *clients.back();
        hog.connect(mAddress);
        ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return hog.isConnected() || hog.connectionEnd; }));
        if (hog.isConnected())
            admitted++;
        else
            EXPECT_EQ(hog.connectionEnd->reason, U32(ReasonServerFull));
    }
    EXPECT_EQ(admitted, MaxConnectionsPerHost);
    EXPECT_EQ(countOccurrences(serverLog(), "Refusing further connections from IP:127.0.0.1:0"), 1u)
        << serverLog();

    // The host's places come back as its connections go.
    clients.clear();
    expectServerWell("Newcomer");
}

// ---- notices, robots and log lines ----

TEST_F(HostileInputProcessTest, RenameAndBusySpamPassTheFloodCheck)
{
    constexpr int Spam = 1000;
    startServer(arenaWithTeam("Blue"), {});
    TestClient &witness = join("Witness");
    TestClient &spammer = join("Spammer");
    for (int i = 0; i < Spam; i++)
    {
        spammer.getConnection()->c2sRenameClient(("Spammer" + std::to_string(i)).c_str());
        spammer.getConnection()->c2sSetIsBusy(i % 2 == 0);
    }
    spammer.getConnection()->c2sSetIsBusy(false);
    // Answered after every request before it.
    spammer.getConnection()->c2sSubmitPassword("not a password");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return spammer.hasLine("s2cWrongPassword"); }));
    settle(500);
    // A burst passes three notices of each kind, then waits.
    const auto renames =
        std::count_if(witness.gameTypeEvents.begin(), witness.gameTypeEvents.end(),
                      [](const std::string &line) { return line.rfind("s2cRenameClient", 0) == 0; });
    EXPECT_GE(renames, 1);
    EXPECT_LE(renames, 4);
    EXPECT_LE(witness.countLines("s2cSetIsBusy"), 4u);

    // The busy state it ends in is told once the wait is over.
    const auto lastBusy = [&]
    {
        for (auto line = witness.lines.rbegin(); line != witness.lines.rend(); ++line)
            if (line->rfind("s2cSetIsBusy", 0) == 0) return *line;
        return std::string();
    };
    EXPECT_TRUE(pump(BusyDrainLimitMs, [&] { return lastBusy().ends_with(" 0"); })) << lastBusy();
    EXPECT_LE(witness.countLines("s2cSetIsBusy"), 5u);
    expectServerWell("Newcomer");
}

TEST_F(HostileInputProcessTest, BalancingBeyondTheRobotCapIsClampedAndHonoursMaxBots)
{
    constexpr U32 MaxBots = 10;
    const std::string level =
        "LevelFormat 2\nGameType 10 8\nLevelName Teams\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
        "BarrierMaker 50 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
        "Spawn 0 -600 -600\nSpawn 1 600 600\n";
    for (const char *wanted : {"1000000", "2147483647"})
    {
        SCOPED_TRACE(wanted);
        startServer(
            level, {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-robotdir", VANTREL_RESOURCE_ROBOTS_DIR},
            std::string("[Host]\nBotsBalanceTeams=Yes\nMaxBots=10\nMinBalancedPlayers=") + wanted + "\n");
        EXPECT_NE(serverLog().find(std::string("MinBalancedPlayers ") + wanted +
                                   " is more than the 255 robots a server runs; 255 used"),
                  std::string::npos)
            << serverLog();
        join("Human");
        TestClient &browser = join("Browser");
        const auto robots = [&]
        {
            browser.pingReply.reset();
            browser.queryReply.reset();
            browser.ping(mAddress);
            pump(DeliveryLimitMs, [&] { return browser.pingReply.has_value(); });
            browser.query(mAddress);
            pump(DeliveryLimitMs, [&] { return browser.queryReply.has_value(); });
            return browser.queryReply ? browser.queryReply->botCount : 0;
        };
        // The first balancing runs 2 s into the level.
        EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return robots() == MaxBots; })) << robots();
        expectServerWell("Newcomer");
        EXPECT_EQ(robots(), MaxBots);
        clients.clear();
        mServer->signal(SIGTERM);
        EXPECT_EQ(mServer->wait(), 0);
        mServer.reset();
    }
}

// ---- outside text on its way to a log or a player ----

// One hostile text per path: a line feed starting a forged line, a carriage
// return, a terminal escape, the C1 controls U+0085 and U+009B, the line and
// paragraph separators, and a trailing backslash (the log's "no line feed").
std::string hostile(const std::string &path)
{
    return "H\n[2026-12-27] FAKE " + path + "\r\x1b[31m\u0085\u009b\u2028\u2029\\";
}
// What a player's screen gets of it.
std::string relayed(const std::string &path)
{
    return "H[2026-12-27] FAKE " + path + "[31m\\";
}
// What a log line holds of it, and of a text that runs over several lines.
std::string logged(const std::string &path)
{
    return "H\\x0A[2026-12-27] FAKE " + path +
           "\\x0D\\x1B[31m\\xC2\\x85\\xC2\\x9B\\xE2\\x80\\xA8\\xE2\\x80\\xA9\\x5C";
}
std::string loggedOverLines(const std::string &path)
{
    return "H\n\t[2026-12-27] FAKE " + path +
           "\\x0D\\x1B[31m\\xC2\\x85\\xC2\\x9B\\xE2\\x80\\xA8\\xE2\\x80\\xA9\\x5C";
}

// On "go": a message of each kind to the players, then an error.
const char *const ForgingGenerator = R"(
local function hostile(path)
    return "H\n[2026-12-27] FAKE " .. path .. "\r\27[31m\194\133\194\155\226\128\168\226\128\169\\"
end
function main()
    logprint(hostile("logprint"))
    findFile(hostile("findFile"))
    vt:subscribe(Event.MsgReceived)
end
function onMsgReceived(text)
    if text ~= "go" then return end
    levelgen:globalMsg(hostile("globalMsg"))
    levelgen:privateMsg(hostile("privateMsg"), "Witness")
    levelgen:announce(hostile("announce"))
    error(hostile("error"), 0)
end
)";

struct OutsideTextPath
{
    const char *title;
    std::function<void(TestClient &talker)> send;
    std::string witnessLine; // "": none to wait for
    std::string logLine;     // "": none; followed by a line feed
};

TEST_F(HostileInputProcessTest, OutsideTextOnEveryPathIsEscapedInTheLogsAndCleanedForPlayers)
{
    // A level word holds no white space: the level reader splits at it.
    startServer({{"forge.level",
                  arenaWithTeam("Blue") + "Specials Junk\x1b[31m\u0085\u2028\\\nScript forge.levelgen\n"},
                 {"forge.levelgen", ForgingGenerator}},
                {"-scriptsdir", VANTREL_TEST_SCRIPTS_DIR, "-ownerpassword", "Owner"});
    TestClient &witness = join("Witness");
    TestClient &talker = join("Talker");
    TestClient &namer = join("Namer"); // renames pass the chat flood check: one of its own
    talker.getConnection()->submitPassword("Owner");
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return talker.hasLine("role granted 3"); }));
    GameType *gameType = talker.getGameType<GameType>();
    ASSERT_NE(gameType, nullptr);

    const std::string controller = "LevelController";
    const OutsideTextPath table[] = {
        {"chat", [&](TestClient &) { gameType->c2sSendChat(true, hostile("chat").c_str()); },
         "chat Talker: " + relayed("chat"), ""},
        {"private message", [&](TestClient &) { gameType->c2sSendChatPM("Witness", hostile("pm").c_str()); },
         "private chat Talker to Witness: " + relayed("pm"), ""},
        {"shutdown reason",
         [&](TestClient &client)
         { client.getConnection()->c2sRequestShutdown(30, hostile("shutdown").c_str()); },
         "s2cInitiateShutdown 30 \"Talker\" \"" + relayed("shutdown") + "\" 0",
         // Kept as the players got it.
         "for reason [H[2026-12-27] FAKE shutdown[31m\\x5C]."},
        {"script chat", [&](TestClient &) { gameType->c2sSendChat(true, "go"); },
         "chat " + controller + ": " + relayed("globalMsg"), ""},
        {"script private message", [](TestClient &) {},
         "private chat " + controller + " to Witness: " + relayed("privateMsg"), ""},
        {"script announcement", [](TestClient &) {}, "announcement " + relayed("announce"), ""},
        {"script error", [](TestClient &) {}, "", loggedOverLines("error")},
        {"script log line", [](TestClient &) {}, "", loggedOverLines("logprint")},
        {"script file search", [](TestClient &) {}, "", "\"" + logged("findFile") + "\"..."},
        {"level Specials word", [](TestClient &) {}, "",
         "Invalid specials parameter: Junk\\x1B[31m\\xC2\\x85\\xE2\\x80\\xA8\\x5C"},
        {"a name ending in a backslash",
         [&](TestClient &) { namer.getConnection()->c2sRenameClient("Sly\\"); }, "",
         "Name changed from Namer to Sly\\x5C"},
    };
    for (const OutsideTextPath &path : table)
    {
        SCOPED_TRACE(path.title);
        path.send(talker);
        if (!path.witnessLine.empty())
        {
            EXPECT_TRUE(pump(DeliveryLimitMs, [&] { return witness.hasLine(path.witnessLine); }))
                << testing::PrintToString(witness.lines);
        }
    }
    talker.getConnection()->c2sRequestCancelShutdown();
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return witness.hasLine("s2cCancelShutdown"); }));
    // The rename is answered to every player: once the witness has it, it is logged.
    ASSERT_TRUE(pump(DeliveryLimitMs, [&] { return witness.countLines("s2cRenameClient") > 0; }));

    const std::string logs = VantrelProcess::readAll(path("app/Vantrel/vantrel.log")) + serverLog();
    for (const OutsideTextPath &path : table)
    {
        SCOPED_TRACE(path.title);
        if (!path.logLine.empty())
        {
            EXPECT_NE(logs.find(path.logLine + "\n"), std::string::npos) << logs;
        }
    }
    // No line the program did not write, and nothing raw a terminal would obey.
    EXPECT_EQ(logs.find("\n[2026-12-27]"), std::string::npos) << logs;
    for (const char *raw : {"\x1b", "\r", "\u0085", "\u009b", "\u2028", "\u2029"})
        EXPECT_EQ(logs.find(raw), std::string::npos) << testing::PrintToString(std::string(raw));
    for (const std::string &line : witness.lines)
        for (const char *raw : {"\n", "\x1b", "\r", "\u0085", "\u009b", "\u2028", "\u2029"})
            EXPECT_EQ(line.find(raw), std::string::npos) << testing::PrintToString(line);
    expectServerWell("Newcomer");
}

} // namespace
