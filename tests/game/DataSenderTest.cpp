// The sending half of a resource transfer without a network: kind words,
// finders and folders per kind, and how a file becomes pieces at the size
// limits.
#include "game/DataSender.h"
#include "config/FolderManager.h"
#include "tests/config/IniTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

// Records what a sender hands it.
class LineTarget : public DataSendable
{
  public:
    // The text is copied, as the tests read it after the call is over. It is taken as a C string,
    // so a line ends at its first zero byte.
    void s2rSendLine(TNL::StringPtr line) override { lines.emplace_back(line.getString()); }
    // The event and handler halves of each call do nothing, since no network takes part: the
    // sender's direct calls are all that gets recorded.
    TNL::NetEvent *s2rSendLine_newEvent(TNL::StringPtr) override { return nullptr; }
    void s2rSendLine_handler(TNL::StringPtr) override {}
    void s2rCommandComplete(TransferStatus status) override { statuses.push_back(status.value); }
    TNL::NetEvent *s2rCommandComplete_newEvent(TransferStatus) override { return nullptr; }
    void s2rCommandComplete_handler(TransferStatus) override {}

    std::vector<std::string> lines;
    // One entry for each completion call, so a test can check both the status and that it was sent
    // just once.
    std::vector<U32> statuses;
};

// Folders on disk and a recording target. Tests hand mTarget to a sender by pointer and then read
// from it what the sender produced.
class DataSenderTest : public IniTestFolder
{
  protected:
    void SetUp() override
    {
        IniTestFolder::SetUp();
        for (const char *folder : {"levels", "robots", "scripts"})
            makeFolder(folder);
        // Levels, robots and scripts are the first, second and eighth arguments; the other folders
        // stay empty.
        mFolders =
            FolderManager(path("levels"), path("robots"), "", "", "", "", "", path("scripts"), "", "", "");
    }

    // Sends everything the sender holds; the number of calls it took.
    S32 drain(DataSender &sender)
    {
        S32 calls = 0;
        // The bound stops a sender that never reports being done. It is far above any real need:
        // the largest file takes 1029 calls.
        while (!sender.isDone() && calls <= S32(MaxResourceBytes))
        {
            sender.sendNextLine();
            calls++;
        }
        return calls;
    }

    FolderManager mFolders;
    LineTarget mTarget;
};

TEST(ResourceKindTest, KindWordsInAnyCase)
{
    // The whole word must match and only its case is free: a plural, a trailing space or an empty
    // word gives ResourceNone.
    const struct
    {
        const char *word;
        ResourceKind kind;
    } cases[] = {{"bot", ResourceBot},           {"BOT", ResourceBot},     {"Level", ResourceLevel},
                 {"LEVELGEN", ResourceLevelGen}, {"levels", ResourceNone}, {"", ResourceNone},
                 {"robot", ResourceNone},        {"level ", ResourceNone}};
    for (const auto &entry : cases)
        EXPECT_EQ(getResourceKind(entry.word), entry.kind) << "\"" << entry.word << "\"";
}

TEST_F(DataSenderTest, EachKindIsFoundAndStoredInItsFolder)
{
    writeText("robots/r.bot", "bot");
    writeText("levels/a.level", "level");
    writeText("scripts/g.levelgen", "gen");

    // The name may come without its extension: "r" finds r.bot and "a" finds a.level, while a full
    // name such as g.levelgen works as well.
    EXPECT_EQ(findResourceFile(mFolders, "r", ResourceBot, false), path("robots/r.bot"));
    EXPECT_EQ(findResourceFile(mFolders, "a", ResourceLevel, false), path("levels/a.level"));
    EXPECT_EQ(findResourceFile(mFolders, "g.levelgen", ResourceLevelGen, false), path("scripts/g.levelgen"));
    // a.level does exist, but a search for a bot looks only where bots are kept, so the kind
    // decides and not the name.
    EXPECT_EQ(findResourceFile(mFolders, "a.level", ResourceBot, false), "");

    EXPECT_EQ(getResourceFolder(mFolders, ResourceBot), path("robots"));
    EXPECT_EQ(getResourceFolder(mFolders, ResourceLevel), path("levels"));
    // Level generators arrive in the level folder, wherever they were read from.
    EXPECT_EQ(getResourceFolder(mFolders, ResourceLevelGen), path("levels"));
    // A kind without a folder gives an empty string, which a caller must check before building a
    // path from it.
    EXPECT_EQ(getResourceFolder(mFolders, ResourceNone), "");
}

TEST_F(DataSenderTest, NamesThatLeaveTheFolderFindNothingEvenWithTheFallback)
{
    // A real file just above the level folder, so that "../secret.level" would find something if
    // the name were simply joined to the folder.
    writeText("secret.level", "outside");
    for (const char *name : {"../secret.level", "levels/../secret.level", "/etc/passwd", "..", "."})
        for (bool fallBack : {false, true})
        {
            EXPECT_EQ(findResourceFile(mFolders, name, ResourceLevel, fallBack), "") << name;
            // A failed initialize() must leave the sender done, so that a loop like drain() makes
            // no call on it.
            DataSender sender;
            EXPECT_EQ(sender.initialize(&mTarget, mFolders, name, ResourceLevel, fallBack), SenderNotFound);
            EXPECT_TRUE(sender.isDone());
        }
    // A bare name nobody finds is a file of the working folder, on the client only.
    EXPECT_EQ(findResourceFile(mFolders, "nowhere.level", ResourceLevel, true), "nowhere.level");
    // Without the fallback the same bare name finds nothing, which keeps a server from offering
    // files of its working folder.
    EXPECT_EQ(findResourceFile(mFolders, "nowhere.level", ResourceLevel, false), "");
}

TEST_F(DataSenderTest, FileOfTheLargestSizeGoesInFullPiecesThenTheCompletion)
{
    // The integer division rounds down to whole pieces, so no short piece is left at the end.
    const size_t largest = (MaxResourceBytes / ResourcePieceBytes) * ResourcePieceBytes; // 1028 pieces
    std::string text(largest, 'x');
    // Different bytes at both ends make a lost or misplaced first or last piece visible among the
    // x's.
    text[0] = 'a';
    text[largest - 1] = 'z';
    writeText("levels/big.level", text);

    DataSender sender;
    ASSERT_EQ(sender.initialize(&mTarget, mFolders, "big.level", ResourceLevel, false), SenderReady);
    EXPECT_EQ(sender.getLineCount(), 1028);
    // One call for each piece and one more for the completion: 1028 + 1 = 1029.
    EXPECT_EQ(drain(sender), 1029);

    ASSERT_EQ(mTarget.lines.size(), 1028u);
    std::string joined;
    for (const std::string &line : mTarget.lines)
    {
        EXPECT_EQ(line.size(), ResourcePieceBytes);
        joined += line;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(mTarget.statuses, std::vector<U32>{0});

    // A further call on a finished sender must add neither a line nor a second completion.
    sender.sendNextLine();
    EXPECT_EQ(mTarget.lines.size(), 1028u);
    EXPECT_EQ(mTarget.statuses.size(), 1u);
}

TEST_F(DataSenderTest, RefusedFilesLeaveTheSenderDoneWithTheirText)
{
    const size_t largest = (MaxResourceBytes / ResourcePieceBytes) * ResourcePieceBytes;
    // Just one byte more than the file accepted in the test before, which pins the limit from both
    // sides.
    writeText("levels/big.level", std::string(largest + 1, 'x'));
    // An empty file is found, yet counts as one that could not be opened.
    writeText("levels/empty.level", "");

    const struct
    {
        const char *name;
        DataSenderResult result;
        const char *text;
    } cases[] = {{"big.level", SenderTooBig, "File big.level is too big to send"},
                 {"empty.level", SenderOpenFailed, "Could not open file empty.level"},
                 {"missing.level", SenderNotFound, "Could not find file missing.level"}};
    for (const auto &entry : cases)
    {
        DataSender sender;
        // The result code and the file name together give the text checked below, the same pair a
        // connection needs to report the failure.
        EXPECT_EQ(sender.initialize(&mTarget, mFolders, entry.name, ResourceLevel, false), entry.result);
        EXPECT_TRUE(sender.isDone());
        EXPECT_EQ(sender.getLineCount(), 0);
        EXPECT_EQ(getTransferErrorText(entry.result, entry.name), entry.text);
    }
    // A number that has no text of its own still gives a readable answer.
    EXPECT_EQ(getTransferErrorText(7, "x"), "Unknown problem");
    EXPECT_TRUE(mTarget.lines.empty());
}

TEST_F(DataSenderTest, ZeroByteEndsItsPiece)
{
    // The first piece is full length with a zero at index 3, so only "aaa" arrives and the rest of
    // that piece is lost. The next piece still starts at the piece boundary, and "tail" comes
    // through whole.
    std::string text(ResourcePieceBytes, 'a');
    text[3] = '\0';
    writeText("robots/z.bot", text + "tail");

    DataSender sender;
    ASSERT_EQ(sender.initialize(&mTarget, mFolders, "z.bot", ResourceBot, false), SenderReady);
    drain(sender);
    EXPECT_EQ(mTarget.lines, (std::vector<std::string>{"aaa", "tail"}));
}

} // namespace
