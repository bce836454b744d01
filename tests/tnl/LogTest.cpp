/*
 * Tests how log lines reach their sinks and what is done to the text on the way. A sink joins a
 * process-wide list when it is constructed and leaves it when destroyed, so a test makes one on
 * the stack, logs, and compares the text that arrived. A line goes to the sinks whose type mask
 * shares a bit with it. The later tests cover repeated lines, file sinks with rotation, and a
 * limit on the number of lines.
 */
#include "tnl/tnlLog.h"

#include "ManualClock.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

using namespace TNL;

namespace
{
// Records what reaches it, and in which order relative to other sinks.
class RecordingConsumer : public LogConsumer
{
  public:
    // Without an order list the sink only gathers text. Sinks that share a list each add their
    // name to it, which shows who was called first.
    explicit RecordingConsumer(std::vector<std::string> *order = nullptr, std::string name = "")
        : mOrder(order), mName(std::move(name))
    {
    }
    std::string text;

  protected:
    void writeText(const char *line) override
    {
        text += line;
        if (mOrder)
            mOrder->push_back(mName);
    }

  private:
    std::vector<std::string> *mOrder;
    std::string mName;
};
} // namespace

// A backslash at the end is dropped together with the line feed, so the next message goes on in
// the same line.
TEST(Log, BackslashContinuesTheLine)
{
    RecordingConsumer sink;
    logTyped(LogError, "abc\\");
    logTyped(LogError, "def");
    EXPECT_EQ(sink.text, "abcdef\n");
}

TEST(Log, EmptyMessageIsOneLineFeed)
{
    RecordingConsumer sink;
    logTyped(LogError, "%s", "");
    EXPECT_EQ(sink.text, "\n");
}

TEST(Log, MasksSelectSinks)
{
    RecordingConsumer none, errorsOnly;
    none.setTypeMask(0);
    errorsOnly.setTypeMask(LogError);
    // A line of any type reaches every sink with a mask other than zero.
    logAnyType("any");
    // One shared bit is enough, so the sink takes this line once although it wants only one of the
    // two types.
    logTyped(LogError | LogFatalError, "both");
    logTyped(LogWarning, "warning");
    EXPECT_EQ(none.text, "");
    EXPECT_EQ(errorsOnly.text, "any\nboth\n");

    errorsOnly.setType(LogWarning, true);
    errorsOnly.setType(LogError, false);
    EXPECT_EQ(errorsOnly.getTypeMask(), U32(LogWarning));

    // A line sent to one sink by name ignores its mask, which is still 0 here.
    logToConsumer(&none, "direct %d", 7);
    EXPECT_EQ(none.text, "direct 7\n");
}

TEST(Log, LinesNoSinkTakesAreNotFormatted)
{
    RecordingConsumer errorsOnly;
    errorsOnly.setTypeMask(LogError);
    // Formatting this text would read the pointer: it must not be formatted.
    const char *unreadable = reinterpret_cast<const char *>(std::uintptr_t(1));
    logTyped(LogWarning, "%s", unreadable);
    // With a mask of 0 the sink refuses even lines of any type, so this call may not touch the
    // pointer either.
    errorsOnly.setTypeMask(0);
    logAnyType("%s", unreadable);
    EXPECT_EQ(errorsOnly.text, "");
    EXPECT_FALSE(isLogTypeEnabled(LogWarning));
}

TEST(Log, NewestSinkFirstAndUnlinking)
{
    std::vector<std::string> order;
    RecordingConsumer oldest(&order, "oldest");
    // On the heap, so it can be destroyed while the sinks on both sides of it are still linked.
    auto *middle = new RecordingConsumer(&order, "middle");
    {
        RecordingConsumer newest(&order, "newest");
        EXPECT_EQ(LogConsumer::getHead(), &newest);
        logAnyType("x");
        EXPECT_EQ(order, (std::vector<std::string>{"newest", "middle", "oldest"}));
        order.clear();
        delete middle;
        logAnyType("y");
        EXPECT_EQ(order, (std::vector<std::string>{"newest", "oldest"}));
    }
    EXPECT_EQ(LogConsumer::getHead(), &oldest);
    order.clear();
    logAnyType("z");
    EXPECT_EQ(order, (std::vector<std::string>{"oldest"}));
}

TEST(Log, LongMessageIsCut)
{
    RecordingConsumer sink;
    std::string longText(LogBufferSize * 2, 'q');
    logTyped(LogError, "%s", longText.c_str());
    // The buffer keeps LogBufferSize - 1 characters of the text; the last 1 counts the line feed
    // added after the cut.
    EXPECT_EQ(sink.text.size(), LogBufferSize - 1 + 1);
}

TEST(Log, TextOverSeveralLinesKeepsItsLineFeedsEachFollowedByATab)
{
    // The tab marks a line as a continuation, so text that imitates a time stamp can't pass for a
    // new log entry. A tab already there is not doubled, while carriage return and escape become
    // visible codes.
    EXPECT_EQ(escapeContinuedLines("x.lua:1: L\n[2026-12-27] FAKE\nstack traceback:\n\t[C]: ?\r\x1b[0m\n"),
              "x.lua:1: L\n\t[2026-12-27] FAKE\n\tstack traceback:\n\t[C]: ?\\x0D\\x1B[0m\n\t");
    // A backslash left at the end would join the next message to this line, so it is written as a
    // code.
    EXPECT_EQ(escapeContinuedLines("end\\"), "end\\x5C");
    // U+2028 is a Unicode line separator; its three UTF-8 bytes are each written as a code.
    EXPECT_EQ(escapeContinuedLines("a\u2028b"), "a\\xE2\\x80\\xA8b");
}

TEST(Log, ARepeatedLineIsCountedAndToldOnceAMinute)
{
    NetTest::ManualClock clock;
    RecordingConsumer sink;
    RepeatedLogLine line;
    const auto text = [&] { return std::string(sink.text); };
    for (int i = 0; i < 1000; i++)
        line.log(LogWarning, "ghost %d skipped", i);
    EXPECT_EQ(text(), "ghost 0 skipped\n");
    // The first of the 1000 calls was written, which leaves 999.
    EXPECT_EQ(line.getLeftOut(), 999u);

    clock.now += RepeatedLogLine::IntervalMs - 1;
    // One millisecond short of the interval, this call is left out too and brings the count to
    // 1000.
    line.log(LogWarning, "ghost %d skipped", 1000);
    EXPECT_EQ(text(), "ghost 0 skipped\n");
    clock.now += 1;
    // Exactly at the interval the line is written again with the count, which then starts over
    // from 0.
    line.log(LogWarning, "ghost %d skipped", 1001);
    EXPECT_EQ(text(), "ghost 0 skipped\nghost 1001 skipped (1000 more like it in the last 60 s)\n");
    EXPECT_EQ(line.getLeftOut(), 0u);
    // A quiet minute later the line comes as it is.
    clock.now += 2 * RepeatedLogLine::IntervalMs;
    line.log(LogWarning, "again");
    EXPECT_EQ(text(), "ghost 0 skipped\nghost 1001 skipped (1000 more like it in the last 60 s)\nagain\n");
}

TEST(Log, FileSinkFlushesEveryLine)
{
    std::string path = ::testing::TempDir() + "log_sink_test.txt";
    FileLogConsumer sink;
    ASSERT_TRUE(sink.open(path, "w"));
    logTyped(LogError, "line %d", 1);
    logTyped(LogError, "line %d", 2);
    // Read while the sink is still open: each line must already be on disk.
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "line 1\nline 2\n");
    std::remove(path.c_str());
}

TEST(Log, UnopenableFileSinkDropsLinesAndKeepsRunning)
{
    // The folder doesn't exist, so opening fails. The sink stays linked, and a later line must be
    // dropped without harm.
    FileLogConsumer sink;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sink.open("/nonexistent-folder/for/sure/vantrel.log", "w"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Can't open log file"), std::string::npos);
    logTyped(LogError, "dropped");
    EXPECT_FALSE(sink.isOpen());
}

TEST(Log, FileSinkRefusesAFifoAtOnceInsteadOfWaitingForAReader)
{
    const std::string path = ::testing::TempDir() + "log_fifo_test";
    // mkfifo fails if the name is already taken, so a leftover goes first.
    std::remove(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FileLogConsumer sink;
    testing::internal::CaptureStderr();
    // Opening a FIFO for writing normally waits until someone reads from it, so a sink that waited
    // would hang this test.
    for (const char *mode : {"w", "a"})
        EXPECT_FALSE(sink.open(path, mode)) << mode;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Can't open log file"), std::string::npos);
    std::remove(path.c_str());
}

TEST(Log, FileSinkPastItsLimitKeepsOneRotatedFile)
{
    const std::string path = ::testing::TempDir() + "log_rotation_test.txt";
    const std::string rotated = path + RotatedLogSuffix;
    std::remove(rotated.c_str());
    {
        // An appended log counts what it holds already.
        std::ofstream(path) << "old 1\n";
    }
    FileLogConsumer sink;
    // Three lines make 18 bytes and a fourth would make 24. So old 1 to 3 fill the first file, old
    // 4 starts the second and old 7 the third. Each rotation replaces the rotated file before it,
    // and old 1 to 3 are gone at the end.
    sink.setSizeLimit(20);
    ASSERT_TRUE(sink.open(path, "a"));
    for (int line = 2; line <= 9; line++)
        logTyped(LogError, "old %d", line);
    // Closes the file before its contents are read back.
    sink.close();

    // 6 bytes a line, at most 20 to a file: the last file and the one before.
    const auto text = [](const std::string &name)
    {
        std::ifstream in(name);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    };
    EXPECT_EQ(text(path), "old 7\nold 8\nold 9\n");
    EXPECT_EQ(text(rotated), "old 4\nold 5\nold 6\n");
    std::remove(path.c_str());
    std::remove(rotated.c_str());
}

TEST(Log, LineLimitLeavesOutLinesOfItsTypesPastTheLimitAndCountsThem)
{
    RecordingConsumer sink;
    {
        // The inner scope matters: the limit reports what it left out when it is destroyed, and
        // errors pass again after that. Warnings are outside its types and are not counted.
        LogLineLimit limit(LogError, 2, "errors");
        for (int i = 0; i < 5; i++)
        {
            logTyped(LogError, "error %d", i);
            logTyped(LogWarning, "warning %d", i);
        }
    }
    logTyped(LogError, "after");
    EXPECT_EQ(sink.text, "error 0\nwarning 0\nerror 1\nwarning 1\nwarning 2\nwarning 3\nwarning 4\n"
                         "3 more errors not shown\nafter\n");
}

TEST(Log, TimeStampShapes)
{
    // The time itself changes, so only the lengths are compared.
    EXPECT_EQ(getTimeStamp().size(), std::string("2013-11-27 Wed 06:05:01").size());
    EXPECT_EQ(getShortTimeStamp().size(), 5u);
}
