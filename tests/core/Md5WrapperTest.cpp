/*
 * Pins the digests of text, salted text and files. The text tests compare with fixed digests,
 * while the file tests write real files and mostly compare with the string digest of the same
 * bytes, so they rely on the string tests passing. The file fixture creates a temporary folder
 * before each test and removes it afterwards.
 */
#include "core/Md5Wrapper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Vyn;

namespace
{

using namespace std::string_literals;

TEST(Md5Wrapper, PlainDigestsMatchTheReferenceVectors)
{
    const std::pair<std::string, const char *> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &[text, digest] : vectors)
        EXPECT_EQ(md5.hashString(text), digest) << "[" << text << "]";
    EXPECT_EQ(md5.hashString(static_cast<const char *>(nullptr)), md5.hashString(""));
    // The s suffix builds a three-byte string with the zero inside, so equal digests would mean
    // that hashing stopped at the zero.
    EXPECT_NE(md5.hashString("a\0b"s), md5.hashString("a"));
}

TEST(Md5Wrapper, SaltedDigestsArePinned)
{
    // Every peer must agree on these; a changed salt locks every player out.
    EXPECT_EQ(md5.hashWithSalt(""), "d79fa38b55eb1027bc170b2d7828efcf");
    EXPECT_EQ(md5.hashWithSalt(static_cast<const char *>(nullptr)), "d79fa38b55eb1027bc170b2d7828efcf");
    EXPECT_EQ(md5.hashWithSalt("secret"), "48666711f53efa5c8409996f9072ab84");
    // Letter case is folded before salting, so both spellings share one digest.
    EXPECT_EQ(md5.hashWithSalt("SeCrEt"), "48666711f53efa5c8409996f9072ab84");
    EXPECT_EQ(md5.hashWithSalt("\xC4X"), "2dd911307ed19e0578f99cbb4d377525");
    EXPECT_EQ(md5.hashWithSalt(std::string("\xC4X")), md5.hashWithSalt("\xC4x"));
    // In Latin-1 these bytes are the upper and lower case of one letter. Folding covers ASCII
    // only, so they must stay different.
    EXPECT_NE(md5.hashWithSalt("\xC4"), md5.hashWithSalt("\xE4"));
}

TEST(Md5Wrapper, HexAndLowerCase)
{
    // Bytes below 0x10 need a leading zero in hex, and bytes from 0x80 up would show a sign
    // extension.
    const TNL::U8 digest[md5wrapper::DigestBytes] = {0x00, 0x01, 0x0a, 0x10, 0x7f, 0x80, 0xab, 0xff,
                                                     0,    0,    0,    0,    0,    0,    0,    0xfe};
    EXPECT_EQ(md5.hashToHex(digest), "00010a107f80abff00000000000000fe");
    // The characters @ [ ` { sit directly beside the ranges A-Z and a-z, so a bound that is off by
    // one would change them.
    EXPECT_EQ(md5.lowerCase("AZaz@[`{\xC4\xE4"), "azaz@[`{\xC4\xE4");
}

class Md5WrapperFile : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        mFolder = std::filesystem::temp_directory_path() / ("vantrel-md5-" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string write(const std::string &name, const std::string &bytes)
    {
        std::string path = (mFolder / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path mFolder;
};

TEST_F(Md5WrapperFile, DigestsTheWholeFileAcrossChunks)
{
    std::string bytes;
    // Three full chunks and a remainder force a short last read. Adding i >> 8 keeps neighbouring
    // 256-byte blocks from being equal.
    for (int i = 0; i < 3 * int(md5wrapper::FileReadChunkBytes) + 17; i++)
        bytes += char(i * 7 + (i >> 8));
    bytes += "\r\n\0\x1a"s; // no text translation
    EXPECT_EQ(md5.hashFile(write("level.txt", bytes)), md5.hashString(bytes));
    EXPECT_EQ(md5.hashFile(write("exact.txt", std::string(md5wrapper::FileReadChunkBytes, 'x'))),
              md5.hashString(std::string(md5wrapper::FileReadChunkBytes, 'x')));
    EXPECT_EQ(md5.hashFile(write("empty.txt", "")), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5WrapperFile, UnreadableFileGivesMinusOne)
{
    EXPECT_EQ(md5.hashFile((mFolder / "missing.txt").string()), "-1");
    EXPECT_EQ(md5.hashFile(mFolder.string()), "-1"); // a folder opens but cannot be read
    EXPECT_EQ(md5.hashFile(""), "-1");
}

} // namespace
