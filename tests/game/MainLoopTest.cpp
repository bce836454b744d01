/*
 * Drives the main loop one pass at a time with a clock moved by hand, and checks when games idle,
 * how long the loop sleeps or waits, and when a frame is drawn. The loop finds its games through
 * gServerGame and gClientGames, which the fixtures fill and clear again. The fake games, clock and
 * window record the calls they get, and the tests compare those records after each few passes.
 * FramePacer, which gathers elapsed time until a frame is due, is also tested by itself.
 */
#include "game/MainLoop.h"
#include "TestGame.h"
#include "tests/config/CaseTitles.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlSocket.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

using namespace Vyn;

namespace
{

// A clock the test moves by hand; sleeps are recorded, not slept.
class FakeClock : public LoopClock
{
  public:
    U32 getRealMilliseconds() override { return now; }
    void sleep(U32 ms) override { sleeps.push_back(ms); }

    // Starts far from 0, so the first pass sees an out-of-range step, counts it as 10 ms and at
    // 100 frames a second runs a frame at once.
    U32 now = 100000;
    std::vector<U32> sleeps;
};

// A server game whose hosting phases the test sets.
class FakeServer : public TestGame, public HostingGame
{
  public:
    explicit FakeServer(S32 frameRate) : TestGame(true)
    {
        // Both limits get the same rate, so a test can switch the server from dedicated to local
        // without changing its frame threshold.
        getSettings()->getIniSettings().maxDedicatedFps = frameRate;
        getSettings()->getIniSettings().maxFps = frameRate;
        setDedicated(true);
    }

    Game &getGame() override { return *this; }
    S32 getHostingPhase() const override { return phase; }
    void setHostingPhase(S32 newPhase) override { phase = newPhase; }
    std::string loadNextLevelInfo() override
    {
        // The phase is left alone, so every further pass asks for another header until the test
        // moves the phase on.
        headersRead++;
        return "";
    }
    bool startHosting() override
    {
        phase = Hosting;
        return true;
    }
    void abortHosting() override {}
    bool isReadyToShutdown(U32) override { return false; }

    S32 phase = Hosting;
    S32 headersRead = 0;
};

// A client game that draws into a log and says whether its frame changed.
class FakeClient : public TestGame, public LocalClientGame
{
  public:
    FakeClient() : TestGame(false) {}

    Game &getGame() override { return *this; }
    void enableLevelLoadDisplay() override {}
    void serverLoadedLevel(const std::string &) override {}
    void disableLevelLoadDisplay(bool) override {}
    void showErrorMessage(const std::string &, const std::string &) override {}
    void joinLocalGame(GameNetInterface *) override {}
    void closeConnectionToGameServer() override {}
    void renderCurrentScreen() override { draws++; }
    void onDisplayModeChange() override {}
    bool isFrameUnchanged() override { return unchanged; }

    S32 draws = 0;
    bool unchanged = false;
};

// Frames and waits recorded; no event ever comes.
class FakeWindow : public LoopWindow
{
  public:
    void beginFrame() override { begun++; }
    void endFrame() override { swaps++; }
    bool dispatchEvents() override { return true; }
    void waitForEvents(U32 ms) override { waits.push_back(ms); }

    S32 begun = 0;
    S32 swaps = 0;
    std::vector<U32> waits;
};

// Puts a server game in place for one test and takes it away again.
class MainLoopTest : public ::testing::Test
{
  protected:
    void host(S32 frameRate)
    {
        mServer = std::make_unique<FakeServer>(frameRate);
        // The global only borrows the game; mServer owns it. TearDown clears the global before the
        // fixture's members are destroyed.
        gServerGame = mServer.get();
    }
    void TearDown() override { gServerGame = nullptr; }

    // Runs a pass after moving the clock by stepMs.
    void pass(S32 stepMs)
    {
        // A negative step wraps around in unsigned arithmetic and so moves the clock back: 100000
        // with -400 becomes 99600.
        clock.now += U32(stepMs);
        loop.runFrame();
    }

    FakeServer &server() { return *mServer; }

    FakeClock clock;
    MainLoop loop{clock};

  private:
    std::unique_ptr<FakeServer> mServer;
};

struct ThresholdCase
{
    const char *title;
    S32 frameRate;
    U32 threshold;
};

void PrintTo(const ThresholdCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The division is whole-numbered: 1000 / 3 is 333 and 1000 / 1500 is 0, which makes a frame due on
// every pass. A rate of 0 is taken as 100.
const ThresholdCase ThresholdCases[] = {
    {"default rate", 100, 10},
    {"above a thousand", 1500, 0},
    {"three per second", 3, 333},
    {"zero counts as default", 0, 10},
};

class FrameThresholdTest : public ::testing::TestWithParam<ThresholdCase>
{
};

TEST_P(FrameThresholdTest, IsAThousandOverTheRate)
{
    EXPECT_EQ(FramePacer::frameThreshold(GetParam().frameRate), GetParam().threshold);
}

INSTANTIATE_TEST_SUITE_P(FramePacer, FrameThresholdTest, ::testing::ValuesIn(ThresholdCases),
                         CaseTitleName());

struct TimeStepCase
{
    const char *title;
    S32 step;     // clock change after a first pass
    S32 expected; // accumulated time after it
};

void PrintTo(const TimeStepCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Steps from -400 to 5000 are taken as they are, while -600 and 6000 fall outside the accepted
// range and count as 10.
const TimeStepCase TimeStepCases[] = {
    {"ordinary step", 7, 7},        {"long but allowed", 5000, 5000},
    {"six second pause", 6000, 10}, {"clock back a little", -400, -400},
    {"clock back a lot", -600, 10},
};

class TimeStepTest : public ::testing::TestWithParam<TimeStepCase>
{
};

TEST_P(TimeStepTest, OutOfRangeStepsBecomeTen)
{
    FramePacer pacer;
    pacer.addElapsed(200000);
    EXPECT_EQ(pacer.getAccumulated(), 10); // the first reading is far from 0
    // Clears the gathered time but keeps the last clock reading, so the next step is measured from
    // 200000.
    pacer.reset();
    pacer.addElapsed(U32(200000 + GetParam().step));
    EXPECT_EQ(pacer.getAccumulated(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(FramePacer, TimeStepTest, ::testing::ValuesIn(TimeStepCases), CaseTitleName());

TEST_F(MainLoopTest, FirstPassRunsAFrameAtOnce)
{
    host(100);
    loop.runFrame();
    EXPECT_EQ(server().idleCalls, std::vector<U32>{10});
}

TEST_F(MainLoopTest, FramesRunWhenTheThresholdHasGathered)
{
    host(100);
    loop.runFrame();
    for (S32 i = 0; i < 4; i++)
        pass(3);
    // 3, 6, 9: nothing; 12 reaches the 10 ms threshold.
    EXPECT_EQ(server().idleCalls, (std::vector<U32>{10, 12}));
    // A frame uses up all the gathered time: the 2 ms beyond the threshold are not carried into
    // the next one.
    EXPECT_EQ(loop.getPacer().getAccumulated(), 0);
}

TEST_F(MainLoopTest, SlowRateWaitsForItsThreshold)
{
    host(3);
    loop.runFrame(); // 10 ms: below 333
    pass(300);
    EXPECT_TRUE(server().idleCalls.empty());
    // 10 + 300 + 23 is exactly 333, and reaching the threshold is enough.
    pass(23);
    EXPECT_EQ(server().idleCalls, std::vector<U32>{333});
}

TEST_F(MainLoopTest, LongPauseGivesATenMillisecondStep)
{
    host(100);
    loop.runFrame();
    pass(6000);
    // The pause counts as 10 ms, which is just the threshold, so a frame runs but the game does
    // not jump six seconds ahead.
    EXPECT_EQ(server().idleCalls, (std::vector<U32>{10, 10}));
}

TEST_F(MainLoopTest, ClockRunningBackwardsHoldsFramesBack)
{
    host(100);
    loop.runFrame();
    pass(-400);
    // The gathered time is -400 + 405 = 5, still short of 10; the 5 ms below complete it.
    pass(405);
    EXPECT_EQ(server().idleCalls, std::vector<U32>{10});
    pass(5);
    EXPECT_EQ(server().idleCalls, (std::vector<U32>{10, 10}));
}

TEST_F(MainLoopTest, SuspendedDedicatedServerSleepsFortyEveryPass)
{
    host(100);
    server().setSuspended(true);
    loop.runFrame();
    pass(1);
    EXPECT_EQ(clock.sleeps, (std::vector<U32>{40, 40}));
}

TEST_F(MainLoopTest, ActiveDedicatedServerSleepsOneEveryPass)
{
    host(100);
    loop.runFrame();
    pass(1);
    EXPECT_EQ(clock.sleeps, (std::vector<U32>{1, 1}));
}

TEST_F(MainLoopTest, LocalServerSleepsNothingAfterAFrame)
{
    host(100);
    server().setDedicated(false);
    server().setSuspended(true);
    loop.runFrame();
    pass(1);
    // The pass that ran a frame sleeps 0 and the one without sleeps 1. Being suspended brings the
    // sleep of 40 only to a dedicated server.
    EXPECT_EQ(clock.sleeps, (std::vector<U32>{0, 1}));
}

TEST_F(MainLoopTest, PassesBetweenFramesReadTheServersSocket)
{
    host(100);
    server().setSuspended(true);
    loop.runFrame();
    // Port 0 lets the system choose a free port for the sender.
    TNL::Socket sender(TNL::Address("IP:127.0.0.1:0"), TNL::GameSocketBufferBytes, TNL::GameSocketBufferBytes,
                       false, true);
    const TNL::Address serverAddress = server().getNetInterface()->getLocalAddress();
    const U8 junk[] = {0x7F, 1, 2, 3};
    ASSERT_EQ(sender.sendto(serverAddress, junk, sizeof(junk)), TNL::NoError);
    // A real sleep, not the fake clock's: the datagram needs time to arrive, while the loop's own
    // time must stand still so that no frame falls due.
    TNL::platformSleep(20);

    pass(1); // no frame is due, yet the datagram is taken
    EXPECT_EQ(server().idleCalls, std::vector<U32>{10});
    U8 buffer[16];
    U32 length = 0;
    TNL::Address from;
    // Reading the server's socket directly shows that nothing is waiting there any more, so the
    // pass must have taken the datagram.
    EXPECT_EQ(server().getNetInterface()->getSocket().recvfrom(&from, buffer, sizeof(buffer), &length),
              TNL::WouldBlock);
}

TEST_F(MainLoopTest, NoGameIdlesOrSleepsWhileLevelHeadersAreRead)
{
    host(100);
    server().phase = LoadingLevels;
    loop.runFrame();
    pass(20);
    EXPECT_EQ(server().headersRead, 2);
    EXPECT_TRUE(server().idleCalls.empty());
    EXPECT_EQ(clock.sleeps, (std::vector<U32>{0, 0}));

    server().phase = DoneLoadingLevels;
    pass(20); // starts hosting, then idles
    EXPECT_EQ(server().phase, Hosting);
    // Time spent reading headers is not made up: the first hosted frame gets only the 20 ms of its
    // own pass.
    EXPECT_EQ(server().idleCalls, std::vector<U32>{20});
}

} // namespace

// A client alone waits, woken by window events, until its next frame is due,
// instead of polling once a millisecond; one with a server keeps polling.
class ClientLoopTest : public MainLoopTest
{
  protected:
    void SetUp() override
    {
        // The loop is given plain pointers to this fixture's members, so TearDown has to empty the
        // list before they are destroyed.
        for (FakeClient &client : clients)
            gClientGames.push_back(&client);
    }
    void TearDown() override
    {
        gClientGames.clear();
        MainLoopTest::TearDown();
    }

    FakeWindow window;
    FakeClient clients[2];
    // Shares the clock with the base fixture's loop but has its own pacer and a window, which is
    // what lets it wait for events.
    MainLoop windowLoop{clock, &window};
    void windowPass(S32 stepMs)
    {
        clock.now += U32(stepMs);
        windowLoop.runFrame();
    }
};

TEST_F(ClientLoopTest, AClientAloneWaitsTheRestOfTheFrame)
{
    windowLoop.runFrame(); // a frame at once, then the whole 10 ms
    windowPass(4);
    windowPass(6); // due: a frame
    EXPECT_EQ(window.waits, (std::vector<U32>{10, 6, 10}));
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clients[0].idleCalls, (std::vector<U32>{10, 10}));

    // Above a thousand frames a second every pass is a frame: no wait.
    clients[0].getSettings()->getIniSettings().maxFps = 1500;
    windowPass(0);
    EXPECT_EQ(window.waits.size(), 3u);
    EXPECT_EQ(clock.sleeps, std::vector<U32>{0});
}

TEST_F(ClientLoopTest, WithAServerTheLoopStillPolls)
{
    host(100);
    server().setDedicated(false);
    windowLoop.runFrame();
    windowPass(1);
    EXPECT_TRUE(window.waits.empty());
    EXPECT_EQ(clock.sleeps, (std::vector<U32>{0, 1}));
}

TEST_F(ClientLoopTest, AFrameIsDrawnUnlessEveryClientsPictureIsUnchanged)
{
    // One unchanged client is not enough to skip the frame, since the other one's picture still
    // has to be shown.
    clients[0].unchanged = true;
    windowLoop.runFrame();
    EXPECT_EQ(window.swaps, 1);
    EXPECT_EQ(clients[0].draws, 1);

    clients[1].unchanged = true;
    windowPass(10);
    // A skipped frame is not even begun, so the last picture stays in place.
    EXPECT_EQ(window.begun, 1);
    EXPECT_EQ(window.swaps, 1);
    EXPECT_EQ(clients[1].idleCalls.size(), 2u); // the games idle all the same

    clients[1].unchanged = false;
    windowPass(10);
    EXPECT_EQ(window.swaps, 2);
    // The first client is drawn again although its own picture is unchanged: drawing is decided
    // for all clients together.
    EXPECT_EQ(clients[0].draws, 2);
}

TEST(FramePacerWait, AClockSteppingBackWaitsOneFrameAtMost)
{
    FramePacer pacer;
    pacer.addElapsed(200000);
    pacer.reset();
    // The last reading is 200000 and nothing is gathered, so 4 ms later 6 of the 10 are left. With
    // the clock 300 ms back the plain sum would be 310, which is cut to one frame's 10.
    EXPECT_EQ(pacer.msUntilDue(10, 200004), 6u);
    EXPECT_EQ(pacer.msUntilDue(10, 200010), 0u);
    EXPECT_EQ(pacer.msUntilDue(10, 199700), 10u);
    EXPECT_EQ(pacer.msUntilDue(0, 200000), 0u);
}
