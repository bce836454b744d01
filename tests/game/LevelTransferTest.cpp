// Level transfer pieces without a peer: the parts a level file and its
// generator are cut into, the saved file names, the Script line rewrite,
// saving beside an existing file and the sender's progress; then a client
// connection's receiving side fed part by part.
#include "game/LevelTransfer.h"
#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "game/GameConnection.h"
#include "tests/core/TempFolder.h"

#include "TestClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace Vyn;
using TNL::ByteBuffer;
using TNL::RefPtr;

namespace
{

// Reduces the parts to their byte counts, in order, so a cut can be compared with a plain list.
// The bytes themselves are not compared.
std::vector<U32> partSizes(const TransferParts &parts)
{
    std::vector<U32> sizes;
    for (const RefPtr<ByteBuffer> &part : parts)
        sizes.push_back(part->getBufferSize());
    return sizes;
}

// Builds the expected sizes: count parts of TransferPartBytes, then the tail. With 512-byte parts,
// fullParts(16, {1}) describes 16 * 512 + 1 = 8193 bytes.
std::vector<U32> fullParts(size_t count, std::vector<U32> tail)
{
    std::vector<U32> sizes(count, TransferPartBytes);
    sizes.insert(sizes.end(), tail.begin(), tail.end());
    return sizes;
}

// A level text of exactly the size, whose header names the script.
std::string levelOfSize(size_t size, const std::string &script)
{
    std::string text = "LevelName Sized\n";
    if (!script.empty()) text += "Script " + script + " 1\n";
    // Pads with '#' or cuts to the size. A size below the header's length would cut into the
    // Script line, so callers that name a script ask for well more than that.
    text.resize(size, '#');
    return text;
}

class LevelFileParts_ : public TempFolder
{
};

TEST_F(LevelFileParts_, LevelAndGeneratorAreCutAsReadsUntilAShortOne)
{
    struct Case
    {
        size_t levelBytes;
        size_t levelgenBytes; // SIZE_MAX: no generator file
        std::vector<U32> levelParts;
        std::vector<U32> levelgenParts;
    };
    // A generator file ends with a part below 512 bytes even if that part is empty: 1024 bytes
    // give 512, 512, 0 and an empty file gives a single 0. A level does the same from 8192 bytes
    // on (16 * 512, then 0), but a level of exactly 512 bytes gets no empty part after it.
    const Case cases[] = {
        {8192, SIZE_MAX, fullParts(16, {0}), {}},
        {700, SIZE_MAX, {512, 188}, {}},
        {512, SIZE_MAX, {512}, {}}, // below the first read: no empty part
        {8193, SIZE_MAX, fullParts(16, {1}), {}},
        {8704, 600, fullParts(17, {0}), {512, 88}},
        {300, 0, {300}, {0}},
        {300, 1024, {300}, {512, 512, 0}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.levelBytes << " + " << c.levelgenBytes);
        // Every level here names gen.levelgen, so a file left by an earlier row would be picked up
        // by a row that expects no generator. Removing it keeps the rows independent of their
        // order.
        std::filesystem::remove(path("gen.levelgen"));
        if (c.levelgenBytes != SIZE_MAX) writeText("gen.levelgen", std::string(c.levelgenBytes, 'g'));
        writeText("a.level", levelOfSize(c.levelBytes, "gen.levelgen"));

        const std::optional<LevelFileParts> parts = readLevelFileParts(path("a.level"), path(""));
        ASSERT_TRUE(parts);
        EXPECT_EQ(partSizes(parts->levelParts), c.levelParts);
        EXPECT_EQ(partSizes(parts->levelgenParts), c.levelgenParts);
        // The total counts file bytes, not parts, so empty closing parts add nothing: 8704 + 600
        // is 9304.
        EXPECT_EQ(parts->totalBytes, c.levelBytes + (c.levelgenBytes == SIZE_MAX ? 0 : c.levelgenBytes));
    }
}

TEST_F(LevelFileParts_, OnlyABareGeneratorNameInTheFolderIsRead)
{
    // Files beside and above the folder that a header might reach for.
    makeFolder("a");
    makeFolder("a/b");
    writeText("x", "outside");
    writeText("a/b/inside.levelgen", "inside");
    // From a/b the first name leads to the file x written above, so an empty result there means
    // the name was refused, not that the file was missing. The last name is acceptable but has no
    // file. In each case the level itself must still be read.
    for (const char *script : {"../../x", "/etc/passwd", "..", "\"\"", "missing.levelgen"})
    {
        SCOPED_TRACE(script);
        writeText("a/b/a.level", levelOfSize(200, script));
        const std::optional<LevelFileParts> parts = readLevelFileParts(path("a/b/a.level"), path("a/b"));
        ASSERT_TRUE(parts);
        EXPECT_TRUE(parts->levelgenParts.empty());
    }
    // The counterpart to the loop: the same folder and level with a bare name do give a generator,
    // one part of the six bytes of "inside". Without it, a wrong folder argument could make the
    // refusals above pass.
    writeText("a/b/a.level", levelOfSize(200, "inside.levelgen"));
    EXPECT_EQ(partSizes(readLevelFileParts(path("a/b/a.level"), path("a/b"))->levelgenParts),
              std::vector<U32>{6});
}

TEST_F(LevelFileParts_, AnEmptyOrMissingLevelSendsNothing)
{
    writeText("empty.level", "");
    EXPECT_FALSE(readLevelFileParts(path("empty.level"), path("")));
    EXPECT_FALSE(readLevelFileParts(path("missing.level"), path("")));
    // A folder can carry a level's file name, and it has to be turned down like a missing file.
    makeFolder("folder.level");
    EXPECT_FALSE(readLevelFileParts(path("folder.level"), path("")));
}

TEST_F(LevelFileParts_, NamelessLevelsGetNumberedNamesThatAreFreeAndUploadsHaveACapOfFiles)
{
    const TransferFileNames named = makeTransferFileNames(UploadedLevelPrefix, "My Map!", path(""));
    EXPECT_EQ(named.level, "upload_My_Map_.level");
    EXPECT_EQ(named.levelgen, "upload_My_Map_.levelgen");
    EXPECT_EQ(makeTransferFileNames(UploadedLevelPrefix, "", path("")).level, "upload_level1.level");
    // Number 1 is taken by a level and number 2 only by a generator. A number is free only if both
    // of its file names are, so the next one is 3.
    writeText("upload_level1.level", "");
    writeText("upload_level2.levelgen", "");
    // A name made up only of characters that would be replaced counts as no name, so "!!!" does
    // not become a row of underscores.
    for (const char *unusable : {"", "!!!", "  "})
        EXPECT_EQ(makeTransferFileNames(UploadedLevelPrefix, unusable, path("")).level, "upload_level3.level")
            << unusable;

    // Counting starts at 2 because upload_level1.level is already there: together they make
    // exactly MaxUploadedLevels level files, the point at which a new name is refused.
    for (U32 i = 2; i <= MaxUploadedLevels; i++)
        writeText("upload_" + std::to_string(i) + ".level", "");
    EXPECT_FALSE(uploadsHaveRoom(path(""), makeTransferFileNames(UploadedLevelPrefix, "new", path("")), 1));
    // Replacing one of them takes no more room; other prefixes do not count.
    EXPECT_TRUE(uploadsHaveRoom(path(""), makeTransferFileNames(UploadedLevelPrefix, "2", path("")), 1));
    // One upload fewer leaves room for one. The download file would bring the number of level
    // files back to the cap if its prefix counted.
    std::filesystem::remove(path("upload_2.level"));
    writeText("download_x.level", "");
    EXPECT_TRUE(uploadsHaveRoom(path(""), makeTransferFileNames(UploadedLevelPrefix, "new", path("")), 1));
    // There is room for another file by number now, so this refusal comes from the incoming size
    // alone; the files on disk are all empty.
    EXPECT_FALSE(uploadsHaveRoom(path(""), makeTransferFileNames(UploadedLevelPrefix, "new", path("")),
                                 MaxUploadFolderBytes + 1));
}

TEST(LevelTransferNames, LevelNamesBecomeBoundedFileNames)
{
    EXPECT_EQ(makeTransferFileName(UploadedLevelPrefix, "My Map!", LevelFileExtension),
              "upload_My_Map_.level");
    // An empty name is left empty here. Numbers for nameless levels come from
    // makeTransferFileNames, which looks into the folder.
    EXPECT_EQ(makeTransferFileName(DownloadedLevelPrefix, "", LevelgenFileExtension), "download_.levelgen");
    // Each of the six dots and slashes becomes one underscore, which with the prefix's own makes
    // seven, so no path separator survives.
    EXPECT_EQ(makeTransferFileName(UploadedLevelPrefix, "../../x", LevelFileExtension),
              "upload_______x.level");
    // The limit of 128 characters applies to the level's name only; prefix and extension are added
    // on top.
    EXPECT_EQ(makeTransferFileName(UploadedLevelPrefix, std::string(300, 'n'), LevelFileExtension),
              "upload_" + std::string(128, 'n') + ".level");
}

TEST(ScriptLineRewrite, TheScriptNameGivesWayToTheSavedGenerator)
{
    struct Case
    {
        const char *text;
        const char *expected;
    };
    // Only the name is exchanged: arguments after it stay, while the blanks before it shrink to
    // one. In the row with "Script x" the text has 21 bytes and the keyword starts at byte 12,
    // inside the last ten, so nothing changes. In the last row it starts 19 bytes before the end
    // and gets a name although it had none.
    const Case cases[] = {
        {"LevelName A\nScript  old.levelgen 3 4\nTeam Blue 0 0 1\n",
         "LevelName A\nScript upload_X.levelgen 3 4\nTeam Blue 0 0 1\n"},
        {"Script \"my old gen.levelgen\" 3 4\nTeam Blue 0 0 1\n",
         "Script upload_X.levelgen 3 4\nTeam Blue 0 0 1\n"},
        {"Script old.levelgen\nTeam Blue 0 0 1\n", "Script upload_X.levelgen\nTeam Blue 0 0 1\n"},
        // Only at a line start, and only the first.
        {"NoScript a.levelgen\nScript b.levelgen\nScript c.levelgen\n",
         "NoScript a.levelgen\nScript upload_X.levelgen\nScript c.levelgen\n"},
        // A keyword in the last ten bytes is not looked at; short texts not at all.
        {"LevelName A\nScript x\n", "LevelName A\nScript x\n"},
        {"Script x 1", "Script x 1"},
        {"LevelName A\nTeam Blue 0 0 1\n", "LevelName A\nTeam Blue 0 0 1\n"},
        // An unclosed quote runs to the line's end.
        {"Script \"open name 3\nTeam Blue 0 0 1\n", "Script upload_X.levelgen\nTeam Blue 0 0 1\n"},
        // A keyword at the text's end with nothing after it in a long text.
        {"LevelName Abcdefghijk\nScript            \n", "LevelName Abcdefghijk\nScript upload_X.levelgen\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rewriteScriptLine(c.text, "upload_X.levelgen"), c.expected) << c.text;
}

class SavedTransferFiles : public TempFolder
{
};

TEST_F(SavedTransferFiles, BothFilesOrNeitherReachTheFolder)
{
    const std::string levelgen = "-- gen\n";
    // The generator is passed by pointer, and null stands for a level without one, as in the last
    // call below.
    EXPECT_EQ(saveTransferFiles(path(""), "u.level", "new level", "u.levelgen", &levelgen),
              SavedLevel::Saved);
    EXPECT_EQ(fileText("u.level"), "new level");
    EXPECT_EQ(fileText("u.levelgen"), levelgen);

    // The generator's name is taken by a folder: the level on disk stays as it was.
    makeFolder("v.levelgen");
    writeText("v.level", "old level");
    // A failing generator must be noticed before the old level is replaced, otherwise the folder
    // would hold a new level whose Script line names a file that was never saved.
    EXPECT_EQ(saveTransferFiles(path(""), "v.level", "new level", "v.levelgen", &levelgen),
              SavedLevel::LevelgenFailed);
    EXPECT_EQ(fileText("v.level"), "old level");

    EXPECT_EQ(saveTransferFiles(path("no such folder"), "w.level", "level", "w.levelgen", nullptr),
              SavedLevel::LevelFailed);

    // No temporary file is left behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"u.level", "u.levelgen", "v.level", "v.levelgen"}));
}

TEST_F(LevelFileParts_, OutgoingTransferKeepsAWindowOfPartsAndCountsDeliveredPlusOne)
{
    // 40 full level parts and the short one after them.
    writeText("big.level", levelOfSize(40 * TransferPartBytes, ""));
    // The level fills 40 parts exactly, so an empty 41st follows, and the end part makes 42.
    // Progress below is therefore measured in 42nds.
    OutgoingLevelTransfer transfer(LevelFileReader::open(path("big.level"), path("")));
    EXPECT_EQ(transfer.getTotalBytes(), 40 * TransferPartBytes);

    // Holding a reference is what marks a part as still on its way. Clearing an entry drops that
    // reference, and the transfer then counts the part as delivered without being told in any
    // other way.
    TNL::Vector<RefPtr<ByteBuffer>> held; // what the posted calls would hold
    std::vector<TNL::U8> kinds;
    const auto post = [&](TNL::U8 kind, ByteBuffer *data)
    {
        held.push_back(data);
        kinds.push_back(kind);
    };
    transfer.postParts(post);
    EXPECT_EQ(held.size(), S32(TransferWindowParts));
    // Nothing is delivered yet, so the plus one gives 1/42; once two references are dropped it
    // becomes 3/42.
    EXPECT_FLOAT_EQ(*transfer.getProgress(), 1.0f / 42);
    transfer.postParts(post);
    EXPECT_EQ(held.size(), S32(TransferWindowParts)) << "a full window waits";

    // Two delivered: two more read and posted.
    held[0] = nullptr;
    held[5] = nullptr;
    EXPECT_FLOAT_EQ(*transfer.getProgress(), 3.0f / 42);
    transfer.postParts(post);
    EXPECT_EQ(held.size(), S32(TransferWindowParts) + 2);

    // Everything delivered: the last 7 parts, then the end part, then nothing.
    held.clear();
    transfer.postParts(post);
    // The window of 32 and the two refills make 34 posted calls. The remaining 7 level parts bring
    // them to 41 and the end part to 42.
    EXPECT_EQ(kinds.size(), 42u);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), LevelTextPart), 41);
    EXPECT_EQ(kinds.back(), TransferEndPart);
    // Posting the end part is not enough to finish: the parts posted before it must have been let
    // go too.
    EXPECT_FALSE(transfer.isFinished()) << "7 parts are on their way";
    held.clear();
    transfer.postParts(post);
    EXPECT_EQ(kinds.size(), 42u);
    EXPECT_TRUE(transfer.isFinished());
    EXPECT_FALSE(transfer.getProgress());
}

// ---- a client connection receiving ----

class LevelDownload : public TempFolder
{
  protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        // The folder manager is shared by the whole program, so a copy is kept before the level
        // folder is redirected, and TearDown puts it back for later tests.
        mSavedFolders = *GameSettings::getFolderManager();
        GameSettings::getFolderManager()->setLevelDir(path(""));
        connection.setIsConnectionToServer();
    }
    void TearDown() override
    {
        *GameSettings::getFolderManager() = mSavedFolders;
        TempFolder::TearDown();
    }

    // Hands a part straight to the connection's handler, as if it had just arrived, so no network
    // or second connection is needed. Empty bytes make a zero-length buffer, which is what the end
    // part carries here.
    void send(TNL::U8 kind, const std::string &bytes)
    {
        RefPtr<ByteBuffer> part = new ByteBuffer(U32(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), part->getBuffer());
        connection.s2rSendDataParts_handler(kind, part);
    }

    // Must be declared before the connection, which is built with its address and has to be
    // destroyed first.
    TestClient owner{"Getter"};
    GameConnection connection{&owner};
    FolderManager mSavedFolders;
};

// The blank in the name, the double blank after Script and the argument 2 let one level show both
// the file naming and the Script line rewrite.
constexpr const char *SmallLevel = "LevelName Far Away\nScript  gen.levelgen 2\nTeam Blue 0 0 1\n";

TEST_F(LevelDownload, OnlyARequestedLevelIsSaved)
{
    // Nothing was requested yet, so these parts are dropped without a file or a message.
    send(LevelTextPart, SmallLevel);
    send(TransferEndPart, "");
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(owner.lines.empty());

    connection.requestCurrentLevel();
    send(LevelgenPart, "-- gen\n"); // parts of either kind in any order
    send(LevelTextPart, SmallLevel);
    send(TransferEndPart, "");
    EXPECT_EQ(names(), (std::vector<std::string>{"download_Far_Away.level", "download_Far_Away.levelgen"}));
    EXPECT_EQ(fileText("download_Far_Away.level"),
              "LevelName Far Away\nScript download_Far_Away.levelgen 2\nTeam Blue 0 0 1\n");
    EXPECT_EQ(owner.lines, std::vector<std::string>{"success Level download completed"});

    // The request was used up.
    std::filesystem::remove(path("download_Far_Away.level"));
    send(LevelTextPart, SmallLevel);
    send(TransferEndPart, "");
    EXPECT_FALSE(std::filesystem::exists(path("download_Far_Away.level")));
}

TEST_F(LevelDownload, AnEndWithoutLevelTextOrKindsWithoutMeaningSaveNoStrayFile)
{
    connection.requestCurrentLevel();
    send(LevelgenPart, "-- gen\n");
    send(TransferEndPart, "");
    EXPECT_TRUE(names().empty());
    EXPECT_TRUE(owner.lines.empty());

    // Kinds without the generator bit count as level text.
    connection.requestCurrentLevel();
    // The kind is read by its bits, not compared as a whole: 0 and 0x80 are appended as level text
    // in order of arrival, and the end is still recognised with 0x10 set beside it.
    send(0, "LevelName Odd\n");
    send(0x80, "Team Blue 0 0 1\n");
    send(TransferEndPart | 0x10, "");
    EXPECT_EQ(fileText("download_Odd.level"), "LevelName Odd\nTeam Blue 0 0 1\n");
}

TEST_F(LevelDownload, AnOverfullTransferSavesNothingAndSaysSo)
{
    connection.requestCurrentLevel();
    connection.s2rTransferFileSize_handler(10); // less than arrives
    send(LevelTextPart, SmallLevel);
    // The level's 58 bytes are more than five times the announced 10, yet progress stops at 1.
    EXPECT_FLOAT_EQ(connection.getTransferProgress(), 1.0f);

    const std::string part(TransferPartBytes, '#');
    // The comparison includes the limit itself, so the parts of this loop alone add up to more
    // than MaxTransferBufferBytes.
    for (U32 sent = 0; sent <= MaxTransferBufferBytes; sent += TransferPartBytes)
        send(LevelTextPart, part);
    send(TransferEndPart, "");
    EXPECT_TRUE(names().empty());
    // Many parts are sent, but the failure is told just once, and the progress falls back to 0
    // afterwards.
    EXPECT_EQ(owner.lines, std::vector<std::string>{"error !!! Level download failed -- level is too large"});
    EXPECT_FLOAT_EQ(connection.getTransferProgress(), 0.0f);
}

TEST_F(LevelDownload, ProgressFollowsTheBytesReceived)
{
    connection.requestCurrentLevel();
    // With no size announced there is nothing to divide by, and progress reads 0.
    EXPECT_FLOAT_EQ(connection.getTransferProgress(), 0.0f);
    connection.s2rTransferFileSize_handler(400);
    send(LevelTextPart, std::string(100, 'a'));
    send(LevelgenPart, std::string(100, 'g'));
    // Level and generator bytes count alike against the announced size: (100 + 100) / 400.
    EXPECT_FLOAT_EQ(connection.getTransferProgress(), 0.5f);
}

TEST_F(LevelDownload, LevelsOfAnyBytesLandOnlyInTheFolderUnderTheirPrefix)
{
    // Bytes drawn mostly from what headers, paths and quotes are made of.
    const std::string alphabet = "Script LevelName ../\\\"\n\r\t\x01\xff #";
    // A fixed seed gives the same levels on every run, so a failure can be repeated.
    std::mt19937 random(28);
    for (int round = 0; round < 200; round++)
    {
        std::string level;
        const size_t length = random() % 600;
        // About three bytes in four come from the alphabet and the rest can be any value, zero
        // included. Lengths run from 0 to 599, so an empty level may come up too.
        for (size_t i = 0; i < length; i++)
            level += random() % 4 ? alphabet[random() % alphabet.size()] : char(random());
        connection.requestCurrentLevel();
        send(LevelTextPart, level);
        if (round % 2) send(LevelgenPart, level);
        send(TransferEndPart, "");
    }
    for (const std::string &name : names())
        EXPECT_EQ(name.rfind(DownloadedLevelPrefix, 0), 0u) << name;
}

TEST_F(LevelDownload, AnUnwritableFolderIsReported)
{
    // This folder is never created, so the save fails after a complete and valid transfer.
    GameSettings::getFolderManager()->setLevelDir(path("gone"));
    connection.requestCurrentLevel();
    send(LevelTextPart, SmallLevel);
    send(TransferEndPart, "");
    EXPECT_EQ(owner.lines, std::vector<std::string>{"error !!! Unable to save level"});
}

} // namespace
