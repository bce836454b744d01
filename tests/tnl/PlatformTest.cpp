/*
 * Checks the platform layer: clocks, bounded text formatting and what a failed assertion does. The
 * clock tests read the real timers first, then install a journal that either supplies a queued
 * value in place of a clock reading or is told of the live one. The journal is process-wide state,
 * so the test that installs it must remove it again. The assertion test runs in a child process,
 * and the parent then reads the log file the child left behind.
 */
#include "tnl/tnlAssert.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlPlatform.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>
#include <vector>

using namespace TNL;

TEST(Platform, HighPrecisionCounterIsNanoseconds)
{
    EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(1000000), 1.0);
    // One tick is a nanosecond, or 1e-6 ms, so 1,000,000 ticks make 1 ms.
    EXPECT_DOUBLE_EQ(getMillisecondsPerTick(), 1e-6);
    U64 before = getHighPrecisionTimerValue();
    platformSleep(5);
    F64 elapsed = getHighPrecisionMilliseconds(getHighPrecisionTimerValue() - before);
    EXPECT_GE(elapsed, 4.5);
}

TEST(Platform, MillisecondDifferenceSurvivesWrap)
{
    U32 before = 0xFFFFFFF0u;
    U32 after = 0x00000010u;
    // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20, the 32 ms that really passed.
    EXPECT_EQ(after - before, 0x20u);
    U32 start = getRealMilliseconds();
    platformSleep(3);
    EXPECT_GE(getRealMilliseconds() - start, 2u);
}

// A value journal that plays back its queue of values, then records.
class QueuedValueJournal : public ValueJournal
{
  public:
    struct Entry
    {
        std::string token;
        U32 bitCount;
        U64 value;
    };

    bool replayBits(const char *token, U32 bitCount, U64 &value) override
    {
        // False means nothing is queued; the clock then reads the system and hands its value to
        // recordBits().
        if (replays.empty()) return false;
        value = replays.front();
        replays.erase(replays.begin());
        played.push_back({token, bitCount, value});
        return true;
    }
    void recordBits(const char *token, U32 bitCount, U64 value) override
    {
        recorded.push_back({token, bitCount, value});
    }

    std::vector<U64> replays;
    std::vector<Entry> played;
    std::vector<Entry> recorded;
};

TEST(Platform, ClocksGoThroughAnInstalledValueJournal)
{
    QueuedValueJournal journal;
    // The second entry is the bit pattern of a double, since the journal carries every value as an
    // integer.
    journal.replays = {1234, std::bit_cast<U64>(2.5)};
    setValueJournal(&journal);
    EXPECT_EQ(getRealMilliseconds(), 1234u);
    EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(7), 2.5);
    const U64 live = getHighPrecisionTimerValue();
    // The journal lives on this stack frame, so it is removed before the ASSERT lines, which can
    // return early.
    setValueJournal(nullptr);

    ASSERT_EQ(journal.played.size(), 2u);
    EXPECT_EQ(journal.played[0].token, "getRealMilliseconds");
    EXPECT_EQ(journal.played[0].bitCount, 32u);
    EXPECT_EQ(journal.played[1].token, "getHighPrecisionMilliseconds");
    EXPECT_EQ(journal.played[1].bitCount, 64u);
    ASSERT_EQ(journal.recorded.size(), 1u);
    EXPECT_EQ(journal.recorded[0].token, "getHighPrecisionTimerValue");
    EXPECT_EQ(journal.recorded[0].value, live);
    // Removed again, the clocks read the system and record nothing.
    EXPECT_DOUBLE_EQ(getHighPrecisionMilliseconds(1000000), 1.0);
    EXPECT_EQ(journal.recorded.size(), 1u);
}

TEST(Platform, FormatIntoBufferIsBoundedAndTerminated)
{
    char small[6];
    // Six bytes hold five characters and the terminator. The result is the count stored, not the
    // 10 that snprintf would report.
    EXPECT_EQ(formatIntoBuffer(small, sizeof(small), "%s", "abcdefghij"), 5);
    EXPECT_STREQ(small, "abcde");
    EXPECT_EQ(formatIntoBuffer(small, sizeof(small), "%d", 42), 2);
    EXPECT_STREQ(small, "42");
}

TEST(Platform, FormatTempReusesOneBuffer)
{
    const char *first = formatTemp("first %d", 1);
    const char *second = formatTemp("second %d", 2);
    // The second call overwrites the first text, so a caller must copy a result it wants to keep.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second, "second 2");
    std::string longText(FormatTempBufferSize * 2, 'x');
    EXPECT_EQ(std::string(formatTemp("%s", longText.c_str())).size(), FormatTempBufferSize - 1);
}

TEST(PlatformDeathTest, AssertCancelExitsWithCodeOneAfterLogging)
{
    std::string path = ::testing::TempDir() + "assert_log.txt";
    // With any old file gone, the one opened below must come from this run.
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
            FileLogConsumer sink;
            sink.open(path, "w");
            sink.setTypeMask(LogError);
            TNLAssert(false, "arithmetic broke");
        },
        ::testing::ExitedWithCode(1), "Fatal: \\(.*PlatformTest.cpp: [0-9]+\\): arithmetic broke");

    std::FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    std::fclose(file);
    EXPECT_NE(std::string(line).find("Assert: arithmetic broke in "), std::string::npos);
    EXPECT_NE(std::string(line).find("PlatformTest.cpp line "), std::string::npos);
}
