// A fresh temporary folder per test for the files it writes, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Vyn
{
class TempFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's in place, so the pattern has to be a writable string, and
        // afterwards it holds the real folder path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-ini-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }

    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so a failed cleanup
        // doesn't fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string path(const std::string &name) const { return mFolder + "/" + name; }

    void writeText(const std::string &name, const std::string &text) const
    {
        // The stream closes when the function returns, so the text is written out before the test
        // goes on to read the file.
        std::ofstream out(path(name), std::ios::binary);
        out << text;
    }

    std::string fileText(const std::string &name) const
    {
        // A file that can't be opened gives an empty string, just as an empty file does.
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names of the folder's entries, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(path("")))
            found.push_back(entry.path().filename().string());
        // directory_iterator promises no order.
        std::sort(found.begin(), found.end());
        return found;
    }

    void makeFolder(const std::string &name) const { std::filesystem::create_directory(path(name)); }

    // Gives the nine permission bits, such as 0644, or 0 when stat fails.
    unsigned fileMode(const std::string &name) const
    {
        struct stat info;
        return ::stat(path(name).c_str(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
    }

  private:
    std::string mFolder;
};
} // namespace Vyn
