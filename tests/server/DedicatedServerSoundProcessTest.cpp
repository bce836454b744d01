// The real dedicated server on OpenAL Soft's wave back end: a player joining
// and leaving are heard in its output file as the rising join alert and the
// falling leave alert, with silence before and between them.
#include "VantrelProcess.h"
#include "tests/config/IniTestFiles.h"
#include "tests/media/sound/WaveOutput.h"
#include "tnl/tnlAddress.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

using namespace Vyn;

namespace
{

constexpr int ServerStartLimitMs = 20000;
constexpr U32 AnswerLimitMs = 20000;
constexpr U32 AlertGapMs = 1000; // longer than an alert
constexpr U32 QuietStartMs = 500; // the server runs alone before anyone joins
constexpr double Audible = 0.02;
constexpr double Silence = 1e-4;
constexpr double AlertSeconds = 0.5; // the generated alerts' length

class DedicatedServerSoundProcessTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        makeFolder("levels");
        ASSERT_TRUE(VantrelProcess::copySampleLevel(path("levels")));
        writeWaveConfig(path("alsoft.conf"), path("server.wav"));
        // The server inherits these; this process itself plays nothing.
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        ::setenv("ALSOFT_CONF", path("alsoft.conf").c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("ALSOFT_DRIVERS");
        ::unsetenv("ALSOFT_CONF");
        IniTestFolder::TearDown();
    }

    // Pumps the client for ms, whatever happens.
    static void pumpFor(TestClient &client, U32 ms)
    {
        pumpGames({&client}, ms, [] { return false; });
    }

    QuietStdoutLog mQuietLog;
};

TEST_F(DedicatedServerSoundProcessTest, JoinAndLeaveAlertsReachTheOutput)
{
    const std::string addressText = "IP:127.0.0.1:" + std::to_string(VantrelProcess::freeLoopbackPort());
    VantrelProcess server({"-dedicated", "-leveldir", path("levels"), "-hostaddr", addressText}, path("app"),
                          path("output.txt"));
    ASSERT_TRUE(VantrelProcess::waitForText(path("app/Vantrel/vantrel_server.log"), "Done. [", ServerStartLimitMs));

    TestClient client("Listener");
    pumpFor(client, QuietStartMs);
    client.connect(TNL::Address(addressText), "");
    ASSERT_TRUE(pumpGames({&client}, AnswerLimitMs, [&] { return client.isConnected(); }));
    pumpFor(client, AlertGapMs);
    client.disconnect();
    pumpFor(client, AlertGapMs);
    server.signal(SIGTERM);
    ASSERT_EQ(server.wait(), 0);

    const WaveData wave = readWave(path("server.wav"));
    const double joined = wave.firstLoud(0, 0.01, Audible);
    ASSERT_GT(joined, QuietStartMs / 1000.0 - 0.1) << "silence until the player joins";
    const double left = wave.firstLoud(joined + AlertSeconds + 0.1, 0.01, Audible);
    ASSERT_GT(left, 0) << "the leave alert";
    EXPECT_LT(wave.rms(joined + AlertSeconds + 0.05, left - joined - AlertSeconds - 0.1), Silence);

    // Effect 2 sweeps up, effect 3 down.
    EXPECT_LT(wave.crossingFrequency(joined + 0.05, 0.1) * 1.2, wave.crossingFrequency(joined + 0.3, 0.1));
    EXPECT_GT(wave.crossingFrequency(left + 0.05, 0.1), wave.crossingFrequency(left + 0.3, 0.1) * 1.2);
}

} // namespace
