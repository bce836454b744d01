/*
 * Runs sessions of clock, timer and socket calls under a journal that is recording, playing back
 * or off, and compares what the session saw each time. A recording writes the results of the calls
 * made inside an entry to a file, and a playback hands them out again in the same order without a
 * network. The records carry no headers, so a playback has to make the same calls in the same
 * order as the recording. Other tests build journal files by hand or at random and check how
 * playback ends on them. The mode is shared by the whole process and two journals may not live at
 * once, so each test ends one journal's scope before it makes the next.
 */
#include "tnl/tnlJournal.h"

#include "tnl/tnlBitStream.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlSocket.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using namespace TNL;

namespace
{
// Bounds the polling loop, so a datagram that never comes ends it with WouldBlock and a failed
// check instead of a hang.
constexpr U32 ReceiveAttempts = 20000;
constexpr U32 DatagramBufferBytes = 64;
constexpr F64 TimerSample = 123456789.0;

// The game registers its entries in a subclass; tests run any body as one.
class TestJournal : public Journal
{
  public:
    // The body goes on as a named lvalue, so a temporary lambda stays alive until the entry
    // returns.
    template <class Body> void entry(Body &&body) { runEntry(body); }
};

// Removes what an earlier run left under the name. MissingFileLeavesTheJournalOff counts on that:
// it asks for a path here and expects no file behind it.
std::string journalPath(const char *name)
{
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "journal_test";
    std::filesystem::create_directories(folder);
    std::filesystem::path path = folder / name;
    std::filesystem::remove(path);
    return path.string();
}

// A missing file also comes back as an empty vector, so a size of 0 does not tell an empty file
// from an absent one.
std::vector<U8> readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string &path, const std::vector<U8> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Everything nondeterministic one session saw.
struct Session
{
    U32 milliseconds = 0;
    U64 timerValue = 0;
    F64 timerMilliseconds = 0;
    bool socketsValid = false;
    NetError sendResult = UnknownError;
    // Every empty poll is a receive call with a record of its own, so a playback has to go round
    // the loop exactly as often.
    U32 emptyPolls = 0;
    NetError receiveResult = UnknownError;
    std::vector<U8> received;
    std::string sender;
    // Not compared between the runs: a playback binds nothing and leaves it 0, while a recording
    // gets a real port.
    U16 boundPort = 0;
};

// Two loopback sockets: one datagram from a to b, received by polling,
// copied out or read where the socket holds it.
Session runSession(bool inPlace = false)
{
    // A journal run and its playback both come through here, so the order of the calls below is
    // part of what they agree on. A call added on one side alone would shift every later record.
    Session session;
    session.milliseconds = getRealMilliseconds();
    session.timerValue = getHighPrecisionTimerValue();
    // The sample is a whole number that F64 and U64 both hold exactly, so the recorded result can
    // be compared for equality with the plain product of sample and milliseconds per tick.
    session.timerMilliseconds = getHighPrecisionMilliseconds(U64(TimerSample));

    // Port 0 lets the system choose a free port for each socket, so runs side by side don't
    // collide. The port to send to is therefore asked of b afterwards.
    Address loopback(IPProtocol, Address::Localhost, 0);
    Socket a(loopback, 1024, 1024, false, true);
    Socket b(loopback, 1024, 1024, false, true);
    session.socketsValid = a.isValid() && b.isValid();
    session.boundPort = b.getBoundAddress().port;
    Address target = b.getBoundAddress();
    target.netNum[0] = IPv4Localhost;
    const U8 payload[] = {'j', 'o', 'u', 'r', 'n', 'a', 'l'};
    session.sendResult = a.sendto(target, payload, sizeof(payload));

    U8 buffer[DatagramBufferBytes];
    Address from;
    // Stays 0 unless a receive sets it, so a session that got nothing ends with an empty vector
    // and doesn't copy the uninitialised buffer.
    U32 length = 0;
    for (U32 attempt = 0; attempt < ReceiveAttempts; attempt++)
    {
        if (inPlace)
        {
            U8 *bytes = nullptr;
            session.receiveResult = b.receiveInPlace(&from, &bytes, &length);
            if (session.receiveResult == NoError) std::memcpy(buffer, bytes, std::min<U32>(length, sizeof(buffer)));
        }
        else
            session.receiveResult = b.recvfrom(&from, buffer, sizeof(buffer), &length);
        // Success and real errors both end the loop; only an empty socket is worth another try.
        if (session.receiveResult != WouldBlock) break;
        session.emptyPolls++;
        platformSleep(1);
    }
    session.received.assign(buffer, buffer + length);
    session.sender = from.toString();
    return session;
}

// Checks the values that come out of the journal. The bound port is left out, because it is not
// played back.
void expectSameRecordedValues(const Session &played, const Session &recorded)
{
    EXPECT_EQ(played.milliseconds, recorded.milliseconds);
    EXPECT_EQ(played.timerValue, recorded.timerValue);
    EXPECT_EQ(played.timerMilliseconds, recorded.timerMilliseconds);
    EXPECT_EQ(played.socketsValid, recorded.socketsValid);
    EXPECT_EQ(played.sendResult, recorded.sendResult);
    EXPECT_EQ(played.emptyPolls, recorded.emptyPolls);
    EXPECT_EQ(played.receiveResult, recorded.receiveResult);
    EXPECT_EQ(played.received, recorded.received);
    EXPECT_EQ(played.sender, recorded.sender);
}

// A journal file made of a header and the records a writer puts after it.
template <class Writer> std::vector<U8> makeJournalFile(Writer writeRecords, S32 headerBitsAdjust = 0)
{
    // The header counts all bits, its own included, and the total is known only after the records
    // are written. So a zero holds its place first, and the count is written over it at the end.
    BitStream stream;
    stream.writeInt(0, Journal::HeaderBits);
    writeRecords(stream);
    U32 bits = stream.getBitPosition();
    stream.setBitPosition(0);
    // The adjustment makes the header lie about the size. With one 32-bit record the true count is
    // 64: +64 claims 128 bits where 8 bytes exist, and -8 claims 56, which cuts the record short.
    stream.writeInt(U32(S32(bits) + headerBitsAdjust), Journal::HeaderBits);
    // Rounds up to whole bytes, so a last byte that is only partly used is kept: 97 bits make 13
    // bytes.
    return std::vector<U8>(stream.getBuffer(), stream.getBuffer() + (bits + 7) / 8);
}
} // namespace

TEST(Journal, RecordedRunPlaysBackWithoutTheNetwork)
{
    std::string path = journalPath("round_trip.journal");
    Session recorded;
    {
        // The inner scope destroys the recording journal before the file is loaded and before a
        // second journal is made.
        TestJournal journal;
        ASSERT_TRUE(journal.record(path.c_str()));
        EXPECT_EQ(Journal::getMode(), Journal::Recording);
        journal.entry([&] { recorded = runSession(); });
    }
    // Without a working exchange the comparison below could pass on two equal failures, so the
    // recording has to have received its datagram first.
    ASSERT_TRUE(recorded.socketsValid);
    ASSERT_EQ(recorded.receiveResult, NoError);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The port after it differs from run to run.
    EXPECT_EQ(recorded.sender.rfind("IP:127.0.0.1:", 0), 0u);
    EXPECT_EQ(recorded.timerMilliseconds, TimerSample * getMillisecondsPerTick());

    platformSleep(5); // the live clock moves on; the played one must not
    // Made after the recording, so it holds lines of the playback alone.
    LogCapture fatal(LogFatalError);
    Session played;
    {
        TestJournal journal;
        ASSERT_TRUE(journal.load(path.c_str()));
        EXPECT_EQ(Journal::getMode(), Journal::Playback);
        journal.entry([&] { played = runSession(); });
        // A playback that fails switches the mode to Off, so a mode still at Playback shows that
        // no call fell back to the live path.
        EXPECT_EQ(Journal::getMode(), Journal::Playback);
        // Each empty poll and each of the other calls counts, so the total has to be larger than
        // the polls alone.
        EXPECT_GT(Journal::getBlockCount(), recorded.emptyPolls);
    }
    expectSameRecordedValues(played, recorded);
    // Playback made no real socket: nothing is bound.
    EXPECT_EQ(played.boundPort, 0);
    EXPECT_TRUE(fatal.lines.empty());
}

// A receive read in place makes the same record as a copying one: each
// plays back the other's.
TEST(Journal, InPlaceAndCopyingReceivesShareTheirRecords)
{
    for (bool recordInPlace : {true, false})
    {
        SCOPED_TRACE(recordInPlace ? "recorded in place" : "recorded copying");
        std::string path = journalPath("in_place.journal");
        Session recorded;
        {
            TestJournal journal;
            ASSERT_TRUE(journal.record(path.c_str()));
            journal.entry([&] { recorded = runSession(recordInPlace); });
        }
        ASSERT_EQ(recorded.receiveResult, NoError);
        LogCapture fatal(LogFatalError);
        Session played;
        {
            TestJournal journal;
            ASSERT_TRUE(journal.load(path.c_str()));
            // The flag is turned round, so a file recorded in place is read by the copying receive
            // and the other way about.
            journal.entry([&] { played = runSession(!recordInPlace); });
            EXPECT_EQ(Journal::getMode(), Journal::Playback);
        }
        expectSameRecordedValues(played, recorded);
        EXPECT_TRUE(fatal.lines.empty());
    }
}

TEST(Journal, FileHoldsBitCountThenRecordsWithNoHeaders)
{
    std::string path = journalPath("layout.journal");
    U32 milliseconds = 0;
    {
        TestJournal journal;
        ASSERT_TRUE(journal.record(path.c_str()));
        journal.entry(
            [&]
            {
                // Nobody sends to this socket, so the receive finds nothing and records one flag
                // bit with no address or data. The destructor also runs inside the entry, and the
                // exact size below shows that it adds no bits.
                Socket quiet(Address(IPProtocol, Address::Localhost, 0), 1024, 1024, false, true);
                Address from;
                U8 buffer[4];
                U32 length = 0;
                EXPECT_EQ(quiet.recvfrom(&from, buffer, sizeof(buffer), &length), WouldBlock);
                milliseconds = getRealMilliseconds();
            });
    }
    // Handle (32 bits), the nothing-received flag (1 bit), the clock (32 bits).
    std::vector<U8> bytes = readFile(path);
    // The header is 32 bits itself, so this is 32 + 32 + 1 + 32 = 97 bits in 13 bytes, with a
    // single bit used in the last one.
    const U32 expectedBits = Journal::HeaderBits + 32 + 1 + 32;
    ASSERT_EQ(bytes.size(), (expectedBits + 7) / 8);
    BitStream stream(bytes.data(), U32(bytes.size()));
    EXPECT_EQ(stream.readInt(32), expectedBits);
    // Puts the count together without BitStream, which pins the byte order in the file: lowest
    // byte first, so 97 is stored as 0x61, 0, 0, 0.
    EXPECT_EQ(U32(bytes[0]) | U32(bytes[1]) << 8 | U32(bytes[2]) << 16 | U32(bytes[3]) << 24, expectedBits);
    // The handle differs from run to run, so the check only rules out -1.
    EXPECT_NE(S32(stream.readInt(32)), -1);
    EXPECT_TRUE(stream.readFlag());
    EXPECT_EQ(stream.readInt(32), milliseconds);
    EXPECT_EQ(bytes.back() >> 1, 0); // unwritten bits are zero
}

TEST(Journal, OffOrOutsideAnEntryTakesTheLivePath)
{
    std::string path = journalPath("outside_entry.journal");
    {
        TestJournal journal;
        EXPECT_EQ(Journal::getMode(), Journal::Off);
        // With no recording or playback started, an entry just runs its body.
        journal.entry([] { runSession(); });
        EXPECT_FALSE(std::filesystem::exists(path));

        ASSERT_TRUE(journal.record(path.c_str()));
        Session live = runSession(); // not inside an entry
        EXPECT_TRUE(live.socketsValid);
        EXPECT_EQ(live.receiveResult, NoError);
    }
    // The file was opened by record, but a session outside an entry adds nothing to it, not even
    // the header.
    EXPECT_EQ(readFile(path).size(), 0u);
    // Destroying the journal puts the mode back to Off, so the next test starts clean.
    EXPECT_EQ(Journal::getMode(), Journal::Off);
}

TEST(Journal, DamagedFilesStopPlaybackWithAFatalLogLine)
{
    struct Case
    {
        const char *name;
        std::vector<U8> bytes;
        // The fatal line expected, or null where only the number of lines is checked.
        const char *line;
    };
    auto clockRecord = [](BitStream &stream) { stream.writeInt(1234, 32); };
    auto oversizeDatagram = [](BitStream &stream)
    {
        stream.writeFlag(false);
        stream.writeInt(IPProtocol, 16);
        stream.writeInt(28000, 16);
        for (U32 i = 0; i < 4; i++)
            stream.writeInt(0, 32);
        stream.writeInt(5000, 32); // more than the 64-byte buffer
    };
    // The first two files end inside the header. The third claims 128 bits but holds 64, so its
    // clock record still reads and a later call fails. The fourth claims 56 bits, so the 32-bit
    // clock record that starts at bit 32 already runs past the end.
    const Case cases[] = {
        {"empty", {}, "checkReadPosition failed: Invalid stream read"},
        {"short header", {0x40, 0x00}, "checkReadPosition failed: Invalid stream read"},
        {"header beyond the bytes", makeJournalFile(clockRecord, 64), nullptr},
        {"cut record", makeJournalFile(clockRecord, -8), "checkReadPosition failed: Invalid stream read"},
        {"oversize datagram", makeJournalFile(oversizeDatagram),
         "checkReadPosition failed: Invalid stream read"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = journalPath("damaged.journal");
        writeFile(path, c.bytes);
        LogCapture fatal(LogFatalError);
        TestJournal journal;
        // Loading succeeds even for an empty file. The damage shows as a fatal line, not as a
        // false result here.
        ASSERT_TRUE(journal.load(path.c_str()));
        U32 firstClock = 0;
        // This and the length start at values other than the expected ones, so the checks below
        // prove that the receive set both.
        NetError received = NoError;
        U32 length = 99;
        journal.entry(
            [&]
            {
                firstClock = getRealMilliseconds();
                Socket socket(Address(IPProtocol, Address::Localhost, 0), 1024, 1024, false, true);
                U8 buffer[DatagramBufferBytes];
                Address from;
                received = socket.recvfrom(&from, buffer, sizeof(buffer), &length);
            });
        // Each file fails somewhere; from there on every call is live.
        ASSERT_EQ(fatal.lines.size(), 1u);
        if (c.line)
        {
            EXPECT_EQ(fatal.lines[0], c.line);
        }
        EXPECT_EQ(Journal::getMode(), Journal::Off);
        // By now the receive runs on a real socket that nobody sends to, so it finds nothing.
        EXPECT_EQ(received, WouldBlock);
        EXPECT_EQ(length, 0u);
        // The only file here whose first record is whole, so its clock value is played before
        // playback stops.
        if (std::string(c.name) == "header beyond the bytes")
        {
            EXPECT_EQ(firstClock, 1234u);
        }
    }
}

TEST(Journal, RandomFilesNeverReadOutOfBounds)
{
    constexpr U32 FileCount = 200;
    constexpr U32 MaxFileBytes = 96;
    // A fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937 random(20240501);
    std::string path = journalPath("random.journal");
    for (U32 i = 0; i < FileCount; i++)
    {
        // Sizes run from 0 to 95 bytes, so some files are too short for a header.
        std::vector<U8> bytes(random() % MaxFileBytes);
        for (U8 &byte : bytes)
            byte = U8(random());
        // Half the files claim exactly their own size, so the records parse.
        if (i % 2 == 0 && bytes.size() >= Journal::HeaderBytes)
        {
            // Writes the true size lowest byte first, as the journal does: 13 bytes are 104 bits,
            // stored as 0x68, 0, 0, 0.
            U32 bits = U32(bytes.size()) * 8;
            for (U32 b = 0; b < Journal::HeaderBytes; b++)
                bytes[b] = U8(bits >> (8 * b));
        }
        writeFile(path, bytes);
        LogCapture fatal(LogFatalError);
        TestJournal journal;
        ASSERT_TRUE(journal.load(path.c_str()));
        journal.entry(
            [&]
            {
                getHighPrecisionTimerValue();
                Socket socket(Address(IPProtocol, Address::Localhost, 0), 1024, 1024, false, true);
                for (U32 call = 0; call < 3; call++)
                {
                    U8 buffer[DatagramBufferBytes];
                    Address from;
                    U32 length = 0;
                    socket.recvfrom(&from, buffer, sizeof(buffer), &length);
                    // Holds whether the length came from the random file or from a live receive
                    // after playback stopped.
                    EXPECT_LE(length, sizeof(buffer));
                }
            });
        // The first failure turns playback off, so a second fatal line can't follow. A file may
        // also play through with none.
        EXPECT_LE(fatal.lines.size(), 1u);
    }
}

TEST(Journal, PlaybackStopsAtTheLastReadablePosition)
{
    std::string path = journalPath("limit.journal");
    writeFile(path, makeJournalFile(
                        [](BitStream &stream)
                        {
                            stream.writeInt(1, 32);
                            stream.writeInt(2, 32);
                        }));
    LogCapture fatal(LogFatalError);
    TestJournal journal;
    ASSERT_TRUE(journal.load(path.c_str()));
    // The limit is bit 64, while the file holds 96 bits. The first clock ends exactly at 64 and is
    // allowed; the second would end at 96 and fails, with another message than a file that is too
    // short.
    Journal::setLastReadablePosition(Journal::HeaderBits + 32);
    U32 first = 0;
    journal.entry(
        [&]
        {
            first = getRealMilliseconds();
            getRealMilliseconds();
        });
    EXPECT_EQ(first, 1u);
    ASSERT_EQ(fatal.lines.size(), 1u);
    EXPECT_EQ(fatal.lines[0], "checkReadPosition failed: Read past end of journal");
}

TEST(Journal, MissingFileLeavesTheJournalOff)
{
    TestJournal journal;
    EXPECT_FALSE(journal.load(journalPath("never_written.journal").c_str()));
    EXPECT_FALSE(journal.record("/nonexistent-folder/x.journal"));
    EXPECT_EQ(Journal::getMode(), Journal::Off);
}

TEST(Journal, TokensAreNumberedInNameOrder)
{
    // The order is by byte value: capitals come before small letters, and the tilde comes after
    // both, which puts the destructor behind sendto.
    const char *sorted[] = {"Socket::Socket",
                            "Socket::recvfrom",
                            "Socket::sendto",
                            "Socket::~Socket",
                            "getHighPrecisionMilliseconds",
                            "getHighPrecisionTimerValue",
                            "getRealMilliseconds"};
    for (U32 i = 0; i < 7; i++)
    {
        // Numbers start at 1, because 0 is the answer for a name that is not a token.
        EXPECT_EQ(Journal::getTokenNumber(sorted[i]), i + 1);
        EXPECT_STREQ(Journal::getTokenName(i + 1), sorted[i]);
    }
    EXPECT_EQ(Journal::getTokenNumber("platformSleep"), 0u);
    EXPECT_STREQ(Journal::getTokenName(0), "INVALID");
    EXPECT_STREQ(Journal::getTokenName(8), "INVALID");
}

TEST(JournalDeathTest, OnlyOneInstance)
{
    // The statement runs in a child process, so its exit does not touch the journal state of this
    // one.
    EXPECT_EXIT(
        {
            TestJournal first;
            TestJournal second;
        },
        ::testing::ExitedWithCode(1), "");
}
