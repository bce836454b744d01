/*
 * Checks reading, writing, copying and listing of files on a real disk, and the functions that
 * work on path text alone. Tests that touch files use a fixture that gives each one a fresh
 * folder, so they need no order among themselves. The others are plain tests, and some of them
 * rely on Linux paths such as /proc/self/exe. Failures are mostly expected as a false result with
 * the caller's data left alone; only the checked printing throws.
 */
#include "core/FileUtils.h"

#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Vyn;

namespace
{
// A fresh folder under the system's temporary folder, removed afterwards.
class FileUtilsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-files-XXXXXX").string();
        // mkdtemp writes the final name over the six X characters, so it needs the string's own
        // buffer. The member is set only after that worked, which keeps TearDown from removing a
        // folder this test did not create.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string path(const std::string &name) const { return mFolder + "/" + name; }

    std::vector<std::string> list(const std::string *filters, S32 count) const
    {
        Vector<std::string> names;
        EXPECT_TRUE(getFilesFromFolder(mFolder, names, filters, count));
        std::vector<std::string> sorted(names.begin(), names.end());
        // A folder is listed in no fixed order, so the names are sorted before they are compared.
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }

    std::string mFolder;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(FileUtilsTest, WholeFilesRoundTripUnchanged)
{
    // The length is given because the text has a zero byte in the middle, where a plain C string
    // would end. It counts 27 characters plus the literal's own terminator, so the content also
    // ends in a zero byte.
    const std::string content("line one\r\nline two\n\0binary\xff", 28);
    ASSERT_TRUE(writeFile(path("a.txt"), content));
    EXPECT_EQ(readFile(path("a.txt")), content);

    // The third argument appends; without it, as in the next write, the old content is dropped.
    ASSERT_TRUE(writeFile(path("a.txt"), "more", true));
    EXPECT_EQ(readFile(path("a.txt")), content + "more");
    ASSERT_TRUE(writeFile(path("a.txt"), "new"));
    EXPECT_EQ(readFile(path("a.txt")), "new");

    EXPECT_EQ(readFile(path("missing.txt")), "");
    EXPECT_FALSE(writeFile(path("no-such-folder/a.txt"), "x"));
    EXPECT_FALSE(writeFile(mFolder, "x"));     // a folder
    EXPECT_FALSE(writeFile("/dev/full", "x")); // opened, but the text never reaches the disk
}

TEST_F(FileUtilsTest, OnlyRegularFilesAreOpenedAndNeverWaitedOn)
{
    ASSERT_TRUE(writeFile(path("a.level"), "LevelName A\n"));
    ASSERT_EQ(mkfifo(path("fifo.level").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("zero.level"));
    std::filesystem::create_symlink(path("a.level"), path("link.level"));

    // Neither the FIFO (no writer ever comes) nor the endless device is read.
    for (const char *name : {"fifo.level", "zero.level", ""})
    {
        // The empty name makes path() return the folder itself, so a folder is tested as the third
        // kind that is no regular file. The preset text shows that a failed read leaves the
        // caller's string alone.
        std::string content = "kept";
        EXPECT_FALSE(readFile(path(name), content)) << name;
        EXPECT_EQ(content, "kept") << name;
        // Cleared so that the EINVAL below can only come from this call. It tells a wrong kind of
        // file from a missing one, which gives ENOENT.
        errno = 0;
        EXPECT_EQ(openRegularFile(path(name), O_RDONLY), -1) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
    EXPECT_EQ(openRegularFile(path("missing.level"), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);

    // A link is judged by what it points to: this one leads to a regular file and is read, the one
    // to the device was refused.
    EXPECT_EQ(readFile(path("link.level")), "LevelName A\n");
    std::string head;
    // The last argument limits how many bytes are read, and stopping there still counts as
    // success.
    EXPECT_TRUE(readFile(path("a.level"), head, 5));
    EXPECT_EQ(head, "Level");
}

TEST_F(FileUtilsTest, ExistenceAndFolders)
{
    EXPECT_TRUE(fileExists(mFolder));
    EXPECT_FALSE(fileExists(path("levels")));
    EXPECT_TRUE(makeSureFolderExists(path("levels")));
    EXPECT_TRUE(fileExists(path("levels")));
    // A folder that is already there counts as success, so callers need not check first.
    EXPECT_TRUE(makeSureFolderExists(path("levels")));

    LogCapture log(LogError);
    EXPECT_FALSE(makeSureFolderExists(path("a/b"))); // parents are not created
    EXPECT_TRUE(log.contains("Could not create folder " + path("a/b")));
}

TEST_F(FileUtilsTest, Copies)
{
    // Three full blocks and 5 bytes make the copy loop several times and end with a short block.
    // The zero byte opens the second block, so a copy that treated the data as text would stop
    // there.
    std::string big(3 * FileCopyBlockBytes + 5, 'x');
    big[FileCopyBlockBytes] = '\0';
    ASSERT_TRUE(writeFile(path("big.bin"), big));
    ASSERT_TRUE(copyFile(path("big.bin"), path("copy.bin")));
    EXPECT_EQ(readFile(path("copy.bin")), big);

    EXPECT_FALSE(copyFile(path("missing"), path("dest")));
    EXPECT_FALSE(fileExists(path("dest"))); // not created for a missing source
    EXPECT_FALSE(copyFile(path("big.bin"), path("no-such-folder/copy.bin")));
    EXPECT_FALSE(copyFile(mFolder, path("from-folder"))); // reading a folder fails

    ASSERT_TRUE(makeSureFolderExists(path("music")));
    // Only the folder is named; the copy keeps the file name of its source.
    ASSERT_TRUE(copyFileToFolder(path("big.bin"), path("music")));
    EXPECT_EQ(readFile(path("music/big.bin")), big);
}

TEST_F(FileUtilsTest, FolderListingWithAndWithoutFilters)
{
    for (const char *name : {"a.level", ".level", "b.LEVEL", "ab.lua", "a.lua", "xy", "readme"})
        ASSERT_TRUE(writeFile(path(name), ""));

    // Even without filters xy is missing from the list, as names that short are skipped.
    EXPECT_EQ(list(nullptr, 0), (Names{".level", "a.level", "a.lua", "ab.lua", "b.LEVEL", "readme"}));

    std::string level[] = {"level"};
    // The case of the extension does not matter, so b.LEVEL matches too.
    EXPECT_EQ(list(level, 1), (Names{"a.level", "b.LEVEL"})); // not .level: too short
    std::string lua[] = {".lua"};
    EXPECT_EQ(list(lua, 1), (Names{"ab.lua"})); // a.lua is not longer than ".lua" plus one
    std::string twice[] = {"level", "level"};
    // Each filter is tried on its own, so a name that matches two of them is listed twice.
    EXPECT_EQ(list(twice, 2), (Names{"a.level", "a.level", "b.LEVEL", "b.LEVEL"}));

    Vector<std::string> names;
    names.push_back("kept");
    EXPECT_TRUE(getFilesFromFolder(mFolder, names, lua, 1));
    EXPECT_EQ(names.size(), 2); // appended, not cleared
    EXPECT_FALSE(getFilesFromFolder(path("missing"), names));
    EXPECT_EQ(names.size(), 2);
}

TEST(FilePathTest, JoiningPaths)
{
    struct Case
    {
        const char *folder, *name, *joined, *joinedWithSlash;
    };
    // joinPath uses a backslash when the folder already contains one, while joinPathWithSlash adds
    // a forward slash in any case. Neither adds a separator after an empty folder or after one
    // that ends in a separator.
    const Case cases[] = {
        {"levels", "a.level", "levels/a.level", "levels/a.level"},
        {"c:\\data", "a.level", "c:\\data\\a.level", "c:\\data/a.level"},
        {"", "a.level", "a.level", "a.level"},
        {"levels/", "a.level", "levels/a.level", "levels/a.level"},
        {"c:\\data\\", "a.level", "c:\\data\\a.level", "c:\\data\\a.level"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined);
        EXPECT_EQ(joinPathWithSlash(c.folder, c.name), c.joinedWithSlash);
    }
    EXPECT_EQ(joinPathWithSlash("root", "sub", "file"), "root/sub/file");
    EXPECT_EQ(joinPathWithSlash("", "", "file"), "file");
    EXPECT_EQ(getFileSeparator(), "/");
}

TEST(FilePathTest, SplittingPaths)
{
    struct Case
    {
        const char *path, *directory, *filename;
    };
    // The split is at the last separator of either kind. With no separator both functions return
    // the whole text, so plain is its own directory, while /rooted has an empty one.
    const Case cases[] = {
        {"a/b/c.level", "a/b", "c.level"}, {"c:\\data\\x.txt", "c:\\data", "x.txt"},
        {"mixed\\a/b", "mixed\\a", "b"},   {"plain", "plain", "plain"},
        {"/rooted", "", "rooted"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(extractDirectory(c.path), c.directory) << c.path;
        EXPECT_EQ(extractFilename(c.path), c.filename) << c.path;
    }

    EXPECT_EQ(stripExtension("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(extractExtension("archive.tar.gz"), "gz");
    // Without a dot both functions return the whole name, so the result alone does not tell
    // whether there was an extension.
    EXPECT_EQ(extractExtension("noextension"), "noextension");
    EXPECT_EQ(stripExtension("noextension"), "noextension");
    EXPECT_EQ(extractExtension(".lua"), "lua");
}

TEST(FilePathTest, FileNamesFromOutsideText)
{
    // Separators and the two special folder names are refused, so a name cannot lead out of its
    // folder. Two leading dots with more text after them are an ordinary name.
    for (const char *bad : {"a/b", "a\\b", "../x", "", ".", ".."})
        EXPECT_FALSE(isValidFileName(bad)) << bad;
    for (const char *good : {"a.level", "..hidden", "my level.level"})
        EXPECT_TRUE(isValidFileName(good)) << good;

    // The space and the dot both become underscores, and longer text is cut at 128 characters.
    EXPECT_EQ(makeFilenameFromString("a b.c"), "a_b_c");
    EXPECT_EQ(makeFilenameFromString(std::string(200, 'z').c_str()), std::string(128, 'z'));
    EXPECT_EQ(makeFilenameFromString(""), "");
}

TEST(FilePathTest, ExecutableFolderAndConsole)
{
    std::string folder = getExecutableDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // On Linux this link names the running program, which gives a second way to find the folder.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(getProgramDataDir(), folder);
    EXPECT_TRUE(attachToParentConsole());
}

TEST(FilePathTest, CheckedPrintingThrowsOnWriteErrors)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    checkedFprintf(file, "%s=%d\n", "Key", 5);
    // A stream must be repositioned between writing and reading; this also flushes the text.
    std::rewind(file);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), file), nullptr);
    EXPECT_STREQ(line, "Key=5\n");
    std::fclose(file);

    // A stream opened for reading refuses the print at once, so the error does not depend on a
    // later flush.
    std::FILE *readOnly = std::fopen("/proc/self/exe", "r");
    ASSERT_NE(readOnly, nullptr);
    try
    {
        checkedFprintf(readOnly, "%s", "x");
        ADD_FAILURE() << "no exception";
    }
    catch (const SaveException &e)
    {
        EXPECT_STREQ(e.what(), "Error writing to file");
        // The message has to survive copying, since a thrown exception may be copied on its way to
        // the handler.
        SaveException copy = e;
        EXPECT_STREQ(copy.what(), "Error writing to file");
    }
    std::fclose(readOnly);
}
