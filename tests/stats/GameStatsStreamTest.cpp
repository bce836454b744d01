/*
 * Checks the bit form of a game's statistics record: its compressed numbers, its layout in
 * versions 0 to 3, its checksum and how the reader takes broken input. The expected streams are
 * built with StatsLayoutWriter and referenceChecksum and compared with what
 * writeVersionedGameStats writes. Two tables of cases drive the parameterized tests, and single
 * tests cover the rest. The stream position carries information between the steps: readBack takes
 * the place where a writer stopped as the end of the input, so a case cuts a record simply by
 * moving the position back.
 */
#include "stats/GameStatsStream.h"

#include "tests/config/CaseTitles.h"
#include "tests/tnl/BitPatterns.h"
#include "tnl/tnlHuffmanStringProcessor.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace Vyn;
using TNLTest::lsbFirst;
using TNLTest::streamBits;

namespace
{
// Bits written before the record, as a transport would: the checksum's s.
constexpr TNL::U32 PrefixBits = 13;
// 0x1ABC is 6844 and fits into 13 bits, whose largest value is 8191. As 13 is no multiple of 8,
// the fields of the record cross byte borders, which a start at bit 0 would not test for the
// leading version byte.
constexpr TNL::U32 PrefixValue = 0x1ABC;

// Gives the high half of a byte first, so 0xBC becomes "bc". The byte position is rounded up, so a
// last byte that is only partly used appears whole, with its unused bits.
std::string toHex(const TNL::BitStream &stream)
{
    static const char Digits[] = "0123456789abcdef";
    std::string hex;
    for (TNL::U32 i = 0; i < stream.getBytePosition(); i++)
    {
        hex += Digits[stream.getBuffer()[i] >> 4];
        hex += Digits[stream.getBuffer()[i] & 0xF];
    }
    return hex;
}

// Reads a record from a stream that was just written. On return the stream stands where the reader
// stopped, so a caller can compare that position with the end of the record.
VersionedGameStats readBack(TNL::BitStream &stream, TNL::U32 startBit)
{
    // The read limit comes from the current position, so it must be set before the position goes
    // back to startBit. The other way round the limit would lie at startBit and the record would
    // have no readable bits. The write limit keeps its value.
    stream.setMaxBitSizes(stream.getBitPosition(), stream.getMaxWriteBitPosition());
    stream.setBitPosition(startBit);
    VersionedGameStats read;
    readVersionedGameStats(stream, read);
    return read;
}

// The sample record written by the rules, after the prefix, with its checksum.
void writeByRules(TNL::BitStream &stream, TNL::U32 version, const GameStats &game)
{
    stream.writeInt(PrefixValue, PrefixBits);
    StatsLayoutWriter(stream).record(version, game);
    // Version 0 carries no checksum; its stream ends with the record itself.
    if (version == 0) return;
    // Counts the record's bits without prefix and checksum, so it has to be taken before the
    // checksum is written. A record that ends at stream bit 1013 has n = 1000.
    const TNL::U32 n = stream.getBitPosition() - PrefixBits;
    stream.writeInt(referenceChecksum(stream.getBuffer(), stream.getBytePosition(), PrefixBits, n), 32);
}
} // namespace

// ---- Compressed integers and list counts ----

struct CompressedCase
{
    const char *title;
    std::function<void(TNL::BitStream &)> write;
    std::string bits; // stream order
    // Tells whether the decoded value is the one that write was given. It has to decode with the
    // reader that matches the writer, since the bits themselves do not tell signed from unsigned.
    std::function<bool(TNL::BitStream &)> readsBack;
};

// Lets googletest name a failing case by its title. It is found through the type of its argument,
// so it must stay in the namespace of CompressedCase.
void PrintTo(const CompressedCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// The first bit tells whether the number differs from 0, the second whether 8 bits follow rather
// than 32. A signed byte holds value - 1 for 1 to 128 and the low 8 bits for negative numbers: 128
// is stored as 127 and -128 as 128, so the two ranges meet without overlap and 129 and -129 are
// the first to need 32 bits. An unsigned byte holds the value as it is. A list count of 255 or
// more is a byte of 255 and then count - 255 in 16 bits, which ends at 255 + 65535 = 65790.
const CompressedCase CompressedCases[] = {
    {"signed 0 is one bit", [](TNL::BitStream &s) { writeSignedCompressed(s, 0); }, "0",
     [](TNL::BitStream &s) { return readSignedCompressed(s) == 0; }},
    {"signed 1 holds 0", [](TNL::BitStream &s) { writeSignedCompressed(s, 1); }, "11" + lsbFirst(0, 8),
     [](TNL::BitStream &s) { return readSignedCompressed(s) == 1; }},
    {"signed -1 holds 255", [](TNL::BitStream &s) { writeSignedCompressed(s, -1); }, "11" + lsbFirst(255, 8),
     [](TNL::BitStream &s) { return readSignedCompressed(s) == -1; }},
    {"signed 128 holds 127", [](TNL::BitStream &s) { writeSignedCompressed(s, 128); }, "11" + lsbFirst(127, 8),
     [](TNL::BitStream &s) { return readSignedCompressed(s) == 128; }},
    {"signed -128 holds 128", [](TNL::BitStream &s) { writeSignedCompressed(s, -128); },
     "11" + lsbFirst(128, 8), [](TNL::BitStream &s) { return readSignedCompressed(s) == -128; }},
    {"signed 129 takes 34 bits", [](TNL::BitStream &s) { writeSignedCompressed(s, 129); },
     "10" + lsbFirst(129, 32), [](TNL::BitStream &s) { return readSignedCompressed(s) == 129; }},
    {"signed -129 takes 34 bits", [](TNL::BitStream &s) { writeSignedCompressed(s, -129); },
     "10" + lsbFirst(TNL::U32(-129), 32), [](TNL::BitStream &s) { return readSignedCompressed(s) == -129; }},
    {"unsigned 0 is one bit", [](TNL::BitStream &s) { writeUnsignedCompressed(s, 0); }, "0",
     [](TNL::BitStream &s) { return readUnsignedCompressed(s) == 0; }},
    {"unsigned 255 takes 10 bits", [](TNL::BitStream &s) { writeUnsignedCompressed(s, 255); },
     "11" + lsbFirst(255, 8), [](TNL::BitStream &s) { return readUnsignedCompressed(s) == 255; }},
    {"unsigned 256 takes 34 bits", [](TNL::BitStream &s) { writeUnsignedCompressed(s, 256); },
     "10" + lsbFirst(256, 32), [](TNL::BitStream &s) { return readUnsignedCompressed(s) == 256; }},
    {"unsigned max takes 34 bits", [](TNL::BitStream &s) { writeUnsignedCompressed(s, 0xFFFFFFFF); },
     "10" + lsbFirst(0xFFFFFFFF, 32), [](TNL::BitStream &s) { return readUnsignedCompressed(s) == 0xFFFFFFFF; }},
    {"count 254 is one byte", [](TNL::BitStream &s) { writeStatsListCount(s, 254); }, lsbFirst(254, 8),
     [](TNL::BitStream &s) { return readStatsListCount(s) == 254; }},
    {"count 255 adds 16 bits of 0", [](TNL::BitStream &s) { writeStatsListCount(s, 255); },
     lsbFirst(255, 8) + lsbFirst(0, 16), [](TNL::BitStream &s) { return readStatsListCount(s) == 255; }},
    {"count 65790 is the largest", [](TNL::BitStream &s) { writeStatsListCount(s, 65790); },
     lsbFirst(255, 8) + lsbFirst(0xFFFF, 16), [](TNL::BitStream &s) { return readStatsListCount(s) == 65790; }},
    {"a larger count is cut to the largest", [](TNL::BitStream &s) { writeStatsListCount(s, 70000); },
     lsbFirst(255, 8) + lsbFirst(0xFFFF, 16), [](TNL::BitStream &s) { return readStatsListCount(s) == 65790; }},
};

class CompressedFormTest : public ::testing::TestWithParam<CompressedCase>
{
};

TEST_P(CompressedFormTest, WritesTheBitsAndReadsThemBack)
{
    TNL::BitStream stream;
    GetParam().write(stream);
    EXPECT_EQ(streamBits(stream), GetParam().bits);
    const TNL::U32 end = stream.getBitPosition();
    stream.setBitPosition(0);
    EXPECT_TRUE(GetParam().readsBack(stream));
    // The reader must use up exactly the bits that were written; one more or less would shift the
    // fields that follow in a record.
    EXPECT_EQ(stream.getBitPosition(), end);
}

INSTANTIATE_TEST_SUITE_P(GameStatsStream, CompressedFormTest, ::testing::ValuesIn(CompressedCases),
                         CaseTitleName());

// ---- The version 3 record ----

// The sample record after 13 bits of 0x1ABC, as the format lays it out.
constexpr const char *GoldenRecordHex =
    "bc7a402c010000463500000ab15ad6e0ed0fe6bfaa237b15d605d3555583262041c4f05f0000000000f02f6041e760fc"
    "2f4cb0c0016c80c0004181c101c2010b1c70c00116904800008000c00c01a30814013002d00040008000c0787bac50f0"
    "003c80a40900002ce8d29dc2fd073c40000000101030ca050b001ce8fa30000000f00f0010e04084ee36000420a06081"
    "808302049800e000000000";

// Compares the writer with two references. The rules show at which bit a difference starts, while
// the fixed text also catches a change made to writer and rules alike. A change of the sample game
// changes the text too. Its start can be checked by hand: 0xBC is the low byte of the prefix, and
// 0x7A holds the prefix's upper five bits, 11010, below the low three bits of version 3, 011.
TEST(GameStatsStream, VersionThreeRecordIsWrittenBitForBit)
{
    TNL::BitStream byRules;
    writeByRules(byRules, CurrentStatsVersion, sampleGameStats());

    TNL::BitStream written;
    written.writeInt(PrefixValue, PrefixBits);
    VersionedGameStats stats;
    stats.version = 1; // the writer writes its own version
    stats.gameStats = sampleGameStats();
    writeVersionedGameStats(written, stats);

    EXPECT_EQ(streamBits(written), streamBits(byRules));
    EXPECT_EQ(toHex(written), GoldenRecordHex);
}

// Sends the sample through writer and reader and compares dumps of both games, after setting the
// fields that are not sent to what the reader leaves in them.
TEST(GameStatsStream, VersionThreeRecordReadsBackWhole)
{
    TNL::BitStream stream;
    stream.writeInt(PrefixValue, PrefixBits);
    VersionedGameStats stats;
    stats.gameStats = sampleGameStats();
    writeVersionedGameStats(stream, stats);
    const TNL::U32 end = stream.getBitPosition();

    const VersionedGameStats read = readBack(stream, PrefixBits);
    EXPECT_TRUE(read.valid);
    EXPECT_EQ(read.version, 3);
    // The reader has gone past the checksum as well and stands at the end of what was written.
    EXPECT_EQ(stream.getBitPosition(), end);

    // What does not travel comes back at its default.
    GameStats expected = sampleGameStats();
    // A field that the format leaves out has to be reset here, or the two dumps differ.
    expected.serverName.clear();
    expected.gameProtocolVersion = 0;
    expected.teamStats[1].playerStats[0].nonce = TNL::Nonce(); // not authenticated: not sent
    expected.teamStats[0].playerStats[1].nonce = TNL::Nonce();
    EXPECT_EQ(dumpGameStats(read.gameStats), dumpGameStats(expected));
}

// The writer shortens the text without an error: 300 characters go in and the first 255 come back.
TEST(GameStatsStream, TextsAreCutAt255Characters)
{
    VersionedGameStats stats;
    stats.gameStats = sampleGameStats();
    stats.gameStats.levelName = std::string(300, 'x');
    TNL::BitStream stream;
    writeVersionedGameStats(stream, stats);
    const VersionedGameStats read = readBack(stream, 0);
    EXPECT_EQ(read.gameStats.levelName, std::string(255, 'x'));
}

// ---- Older versions ----

TEST(GameStatsStream, HandBuiltOlderVersionsDecode)
{
    GameStats game = sampleGameStats();
    // Runs through versions 0, 1 and 2. There is no writer for them but writeByRules, and the
    // expectations below follow what each version added.
    for (TNL::U32 version = 0; version < CurrentStatsVersion; version++)
    {
        SCOPED_TRACE("version " + std::to_string(version));
        TNL::BitStream stream;
        writeByRules(stream, version, game);
        const VersionedGameStats read = readBack(stream, PrefixBits);
        EXPECT_TRUE(read.valid);
        EXPECT_EQ(read.version, version);
        // Stops the test on a wrong size, as the lines below index into the lists.
        ASSERT_EQ(read.gameStats.teamStats.size(), 2u);
        EXPECT_EQ(read.gameStats.playerCount, 3u);
        EXPECT_EQ(read.gameStats.teamStats[0].hexColor, "0000FF");

        const PlayerStats &alice = read.gameStats.teamStats[0].playerStats[0];
        EXPECT_EQ(alice.name, "Alice");
        EXPECT_EQ(alice.points, 12);
        EXPECT_EQ(alice.kills, 4u);
        ASSERT_EQ(alice.weaponStats.size(), 2u);
        EXPECT_EQ(alice.weaponStats[0].shots, 120u);
        // Sent from version 1 on; in version 0 it keeps its default.
        EXPECT_EQ(alice.weaponStats[0].hitBy, version == 0 ? 0u : 10u);
        // Version 0 always sends the nonce and knows no verification.
        EXPECT_TRUE(alice.nonce.isValid());
        EXPECT_EQ(alice.isAuthenticated, version >= 1);
        EXPECT_EQ(read.gameStats.buildVersion, version == 0 ? 0 : StatsBuildVersion);
        EXPECT_EQ(alice.flightTimeSeconds, version == 0 ? 0u : 290u);
        // Before version 2 only the count of loadouts travels.
        const std::vector<TNL::U32> codes =
            version >= 2 ? std::vector<TNL::U32>{0x230011, 0x10003} : std::vector<TNL::U32>{0, 0};
        EXPECT_EQ(alice.loadoutCodes, codes);
        EXPECT_EQ(alice.distanceTraveled, 0u); // version 3 only
    }
}

// ---- Edge cases and bad input ----

struct ReadCase
{
    const char *title;
    // Leaves the stream position where the input is to end, because readBack sets the read limit
    // there.
    std::function<void(TNL::BitStream &)> write; // from bit 0
    bool valid;
    // Gets the stream after reading, so that it can check how far the reader went. It may be null
    // when the valid flag says enough.
    std::function<void(const VersionedGameStats &, const TNL::BitStream &)> check;
    TNL::U32 startBit = 0; // where the record starts
};

void PrintTo(const ReadCase &entry, std::ostream *out)
{
    *out << entry.title;
}

// Sets the player count to the two players of the remaining team, since resizing the list does not
// adjust it.
GameStats oneTeamGame()
{
    GameStats game = sampleGameStats();
    game.teamStats.resize(1);
    game.playerCount = 2;
    return game;
}

// Leaves the version in stats alone, since the writer puts its own version into the stream.
void writeRecord(TNL::BitStream &stream, const GameStats &game)
{
    VersionedGameStats stats;
    stats.gameStats = game;
    writeVersionedGameStats(stream, stats);
}

// Writes the sample record and keeps only its first bits.
std::function<void(TNL::BitStream &)> cutRecordAt(TNL::U32 bits)
{
    // Captures the number by value, as the function runs long after cutRecordAt has returned. The
    // bits behind the cut stay in the buffer; only the read limit keeps the reader from them.
    return [bits](TNL::BitStream &stream)
    {
        writeRecord(stream, sampleGameStats());
        stream.setBitPosition(bits);
    };
}

// Where the first player of the sample record at bit 0 ends.
TNL::U32 firstPlayerEndBit()
{
    // Repeats the start of a version 3 record in the order the format has it: version byte, game,
    // head of the first team, first player. The result is a position in the stream only because
    // the record starts at bit 0.
    TNL::BitStream stream;
    StatsLayoutWriter layout(stream);
    const GameStats game = sampleGameStats();
    layout.bits(3, 8);
    layout.game(3, game);
    layout.teamHead(game.teamStats[0]);
    layout.player(3, game.teamStats[0].playerStats[0]);
    return stream.getBitPosition();
}

const ReadCase ReadCases[] = {
    {"version 4 stops after its first byte",
     [](TNL::BitStream &s)
     {
         // The 16 bits after the version are there to be left alone: the reader must stop at bit 8
         // though more data follows.
         s.writeInt(4, 8);
         s.writeInt(0xFFFF, 16);
     },
     false,
     [](const VersionedGameStats &read, const TNL::BitStream &s)
     {
         EXPECT_EQ(read.version, 4);
         EXPECT_EQ(s.getBitPosition(), 8u);
     }},
    {"version 0 with one team needs no checksum",
     [](TNL::BitStream &s) { StatsLayoutWriter(s).record(0, oneTeamGame()); }, true,
     [](const VersionedGameStats &read, const TNL::BitStream &)
     {
         EXPECT_EQ(read.gameStats.playerCount, 2u);
         EXPECT_FALSE(read.gameStats.excludedFromStats);
     }},
    {"a record without teams", [](TNL::BitStream &s) { writeRecord(s, GameStats()); }, false, nullptr},
    // At bit 0 the sum covers the checksum itself, so any checksum matches.
    {"a wrong checksum",
     [](TNL::BitStream &s)
     {
         s.writeInt(PrefixValue, PrefixBits);
         writeRecord(s, sampleGameStats());
         const TNL::U32 end = s.getBitPosition();
         // Flips the last bit of the checksum. The bit is read from the buffer with the lowest bit
         // of a byte first, and writing its opposite moves the position back to end, so the input
         // keeps its full length. Starting at bit 13 matters, since the sum then does not include
         // the checksum.
         s.setBitPosition(end - 1);
         s.writeFlag(!((s.getBuffer()[(end - 1) / 8] >> ((end - 1) % 8)) & 1));
     },
     false, nullptr, PrefixBits},
    {"a record cut short", cutRecordAt(400), false, nullptr},
    {"a cut checksum",
     [](TNL::BitStream &s)
     {
         writeRecord(s, sampleGameStats());
         // Leaves 22 of the 32 checksum bits. At bit 0 a wrong sum would go unnoticed, so it is
         // the missing data that makes this record invalid.
         s.setBitPosition(s.getBitPosition() - 10);
     },
     false, nullptr},
    // The cut falls in the first player's 34-bit distance.
    {"cut in the middle of a player list keeps defaults after it", [](TNL::BitStream &s)
     { cutRecordAt(firstPlayerEndBit() - 10)(s); }, false,
     [](const VersionedGameStats &read, const TNL::BitStream &)
     {
         // Both teams and both players exist although the data ends within the first player: the
         // lists get their size from the count before their entries are read. The player count of
         // 2 matches the first team, where the whole sample gives 3.
         ASSERT_EQ(read.gameStats.teamStats.size(), 2u);
         const TeamStats &blue = read.gameStats.teamStats[0];
         ASSERT_EQ(blue.playerStats.size(), 2u);
         EXPECT_EQ(blue.playerStats[0].name, "Alice");
         EXPECT_EQ(blue.playerStats[0].points, 12);
         EXPECT_EQ(blue.playerStats[0].asteroidKills, 3u);
         EXPECT_EQ(blue.playerStats[1].name, "");
         EXPECT_EQ(read.gameStats.teamStats[1].name, "");
         EXPECT_EQ(read.gameStats.playerCount, 2u);
     }},
    {"a team count beyond the data",
     [](TNL::BitStream &s)
     {
         StatsLayoutWriter layout(s);
         GameStats game;
         game.teamStats.resize(1);
         layout.bits(3, 8);
         layout.game(3, game);
         // The count of one team is the last byte that game() writes. Going back 8 bits replaces
         // it with the largest count, which takes 24 bits, and nothing follows.
         s.setBitPosition(s.getBitPosition() - 8);
         layout.count(65790);
     },
     false,
     [](const VersionedGameStats &read, const TNL::BitStream &s)
     {
         // No more entries than the stream has bits.
         EXPECT_LE(read.gameStats.teamStats.size(), s.getMaxReadBitPosition());
     }},
    {"a text over 255 characters",
     [](TNL::BitStream &s)
     {
         StatsLayoutWriter layout(s);
         layout.bits(3, 8);
         layout.flag(false);
         layout.compressedUnsigned(1);
         layout.flag(false);
         layout.bits(0, 32);
         layout.flag(false);
         layout.text(std::string(200, 'a'));
         // 200 characters shared with the text before, 100 more.
         layout.flag(true);
         layout.bits(200, 8);
         // Together with the shared part the text would have 200 + 100 = 300 characters, more than
         // the 255 it may have.
         TNL::HuffmanStringProcessor::writeHuffBuffer(s, std::string(100, 'b').c_str(), 255);
         // The rest is sound: one empty team and a checksum (any matches at bit 0).
         layout.count(1);
         layout.teamHead(TeamStats());
         layout.bits(0, 32);
     },
     false, [](const VersionedGameStats &read, const TNL::BitStream &)
     { EXPECT_LE(read.gameStats.levelName.size(), 255u); }},
};

class GameStatsReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(GameStatsReadTest, ReaderJudgesTheRecord)
{
    TNL::BitStream stream;
    GetParam().write(stream);
    VersionedGameStats read = readBack(stream, GetParam().startBit);
    EXPECT_EQ(read.valid, GetParam().valid);
    // The check gets the stream as the reader left it.
    if (GetParam().check) GetParam().check(read, stream);
}

INSTANTIATE_TEST_SUITE_P(GameStatsStream, GameStatsReadTest, ::testing::ValuesIn(ReadCases), CaseTitleName());

// ---- Checksum ----

TEST(GameStatsStream, ChecksumCoversOnlyTheRecordsLastSBits)
{
    constexpr TNL::U32 Start = 40;
    TNL::BitStream stream;
    stream.writeInt64(0x123456789AULL, Start);
    writeRecord(stream, sampleGameStats());
    // Has to be computed while the stream still stands behind the checksum, as the reads below
    // move the position.
    const TNL::U32 n = stream.getBitPosition() - Start - StatsChecksumBits;
    stream.setBitPosition(Start + n);
    const TNL::U32 written = stream.readInt(StatsChecksumBits);

    // 40 plus the value of the record's last 40 bits.
    stream.setBitPosition(n);
    // With n = 1000 the record would fill bits 40 to 1039, so 40 bits read from bit 1000 are its
    // last ones. The sum below is cut to 32 bits like the checksum.
    const TNL::U64 lastBits = stream.readInt64(Start);
    EXPECT_EQ(written, TNL::U32(Start + lastBits));
    EXPECT_EQ(computeStatsChecksum(stream, Start, n), written);
    EXPECT_EQ(written, referenceChecksum(stream.getBuffer(), stream.getBytePosition(), Start, n));

    // A bit early in the record is not covered.
    TNL::U8 *bytes = stream.getBuffer();
    // Bit 20 of the record is bit 60 of the stream, which is bit 4 of byte 7. It lies behind the
    // version byte, so the record is still read as version 3.
    bytes[(Start + 20) / 8] ^= TNL::U8(1u << ((Start + 20) % 8));
    EXPECT_EQ(computeStatsChecksum(stream, Start, n), written);
    const TNL::U32 end = Start + n + StatsChecksumBits;
    // The end is calculated because the reads above have moved the position, which readBack would
    // take as the limit.
    stream.setMaxBitSizes(end, end);
    stream.setBitPosition(Start);
    VersionedGameStats read;
    readVersionedGameStats(stream, read);
    EXPECT_TRUE(read.valid);
}

TEST(GameStatsStream, RecordAtBitZeroSumsZerosNotOldBufferBits)
{
    // A buffer that held other data: the 64 bits after the record are stale.
    std::vector<TNL::U8> buffer(4096, 0xFF);
    TNL::BitStream stream(buffer.data(), TNL::U32(buffer.size()));
    writeRecord(stream, sampleGameStats());
    stream.setBitPosition(stream.getBitPosition() - StatsChecksumBits);
    // Bits of the 0xFF fill that got into the sum would make it differ from 0.
    EXPECT_EQ(stream.readInt(StatsChecksumBits), 0u);
}

// ---- Random input ----

TEST(GameStatsStream, RandomAndDamagedStreamsReadCleanly)
{
    TNL::BitStream golden;
    golden.writeInt(PrefixValue, PrefixBits);
    writeRecord(golden, sampleGameStats());
    const std::vector<TNL::U8> record(golden.getBuffer(), golden.getBuffer() + golden.getBytePosition());

    // The fixed seed gives the same inputs in each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; round++)
    {
        std::vector<TNL::U8> bytes;
        if (round % 2 == 0)
        {
            // Even rounds read 1 to 200 random bytes from bit 0.
            bytes.resize(random() % 200 + 1);
            for (TNL::U8 &byte : bytes)
                byte = TNL::U8(random());
            bytes[0] = TNL::U8(random() % 4); // mostly versions we read
        }
        else
        {
            // Odd rounds damage the sample record with one to six flipped bits, which may hit the
            // same bit twice, and then cut it to between one byte and its full length. After a cut
            // to one byte the start at bit 13 already lies behind the data.
            bytes = record;
            for (int flips = int(random() % 6) + 1; flips > 0; flips--)
                bytes[random() % bytes.size()] ^= TNL::U8(1u << (random() % 8));
            bytes.resize(random() % bytes.size() + 1);
        }
        TNL::BitStream stream(bytes.data(), TNL::U32(bytes.size()));
        stream.setBitPosition(round % 2 == 0 ? 0 : PrefixBits);
        VersionedGameStats read;
        readVersionedGameStats(stream, read);
        size_t entries = read.gameStats.teamStats.size();
        for (const TeamStats &team : read.gameStats.teamStats)
            entries += team.playerStats.size();
        // Bounds the memory a damaged count can claim: the lists hold no more entries than the
        // input has bits.
        ASSERT_LE(entries, bytes.size() * 8);
    }
}
