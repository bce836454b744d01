// The screenshot file writer and its names, without a window: a PNG read
// back the same, failed writes that log and leave no file, and the numbering
// of unnamed screenshots.
#include "GoldenImage.h"

#include "media/ScreenShooter.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// Deletes what an earlier run left behind, because the tests on names and failed writes depend on
// which files exist in the folder.
std::string makeScratchFolder(const std::string &name)
{
    const std::string dir = ::testing::TempDir() + "vantrel-png-" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void touch(const std::string &path)
{
    std::ofstream(path) << "x";
}

// RGB rows: row y is (y, 255 - y, 7) across.
struct RgbImage
{
    // The row pointers lead into the object's own pixels, so the vector must not change size
    // afterwards, and a copy of the object would still point into the first one. Neighbouring rows
    // differ in two channels, which shows up swapped or flipped rows.
    RgbImage(S32 w, S32 h) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3)
    {
        for (S32 y = 0; y < h; y++)
        {
            for (S32 x = 0; x < w; x++)
            {
                U8 *p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 3];
                p[0] = U8(y);
                p[1] = U8(255 - y);
                p[2] = 7;
            }
            rows.push_back(&pixels[size_t(y) * size_t(w) * 3]);
        }
    }
    S32 width, height;
    std::vector<U8> pixels;
    std::vector<const U8 *> rows;
};

TEST(PngWriterTest, WritesRowsTopFirstAsEightBitRgb)
{
    const std::string path = makeScratchFolder("roundtrip") + "/image.png";
    const RgbImage image(7, 5);
    ASSERT_TRUE(ScreenShooter::writePngFile(path, image.rows.data(), image.width, image.height,
                                            PngColorTypeRgb, PngBitDepth8));
    Image read;
    ASSERT_TRUE(readPng(path, read));
    ASSERT_EQ(read.width, 7);
    ASSERT_EQ(read.height, 5);
    // The last column is checked: a row has 7 x 3 = 21 bytes, so rows wrongly padded to a multiple
    // of four would shift the colours here.
    for (S32 y = 0; y < 5; y++)
    {
        EXPECT_EQ(read.pixel(6, y)[0], y);
        EXPECT_EQ(read.pixel(6, y)[1], 255 - y);
        EXPECT_EQ(read.pixel(6, y)[2], 7);
        EXPECT_EQ(read.pixel(6, y)[3], 255); // no alpha in the file
    }
    std::ifstream file(path, std::ios::binary);
    // A PNG starts with 8 bytes of signature, 4 of length, 4 of chunk type and 4 each for width
    // and height. That makes 24, so the bit depth is byte 24 and the colour type byte 25.
    char header[26] = {};
    file.read(header, sizeof(header));
    EXPECT_EQ(header[24], 8); // bit depth
    EXPECT_EQ(header[25], 2); // colour type RGB
}

TEST(PngWriterTest, AFullDeviceFailsTheWriteLogsAndStaysInPlace)
{
    struct stat before;
    // On Linux this device opens normally but fails writes as if the disk were full, which reaches
    // the error path after a successful opening.
    if (stat("/dev/full", &before) != 0) GTEST_SKIP() << "no /dev/full here";
    const RgbImage image(64, 64);
    LogCapture log(TNL::LogError);
    EXPECT_FALSE(ScreenShooter::writePngFile("/dev/full", image.rows.data(), image.width, image.height,
                                             PngColorTypeRgb, PngBitDepth8));
    EXPECT_TRUE(log.contains("PNG error: Write Error"));
    struct stat after;
    ASSERT_EQ(stat("/dev/full", &after), 0); // a device is never removed
    EXPECT_TRUE(S_ISCHR(after.st_mode));
}

TEST(PngWriterTest, FailedWritesLogTheirReasonAndLeaveNoFile)
{
    const std::string folder = makeScratchFolder("failures");
    const RgbImage image(4, 4);
    LogCapture log(TNL::LogError);

    // The parent folder does not exist, so opening fails before libpng has anything to do.
    const std::string unopenable = folder + "/no-such-folder/image.png";
    EXPECT_FALSE(
        ScreenShooter::writePngFile(unopenable, image.rows.data(), 4, 4, PngColorTypeRgb, PngBitDepth8));
    EXPECT_TRUE(log.contains("Unable to open '" + unopenable + "' for writing."));

    // libpng refuses the header; the half-written file goes.
    const std::string refused = folder + "/empty.png";
    // A width of 0 is not allowed in a PNG, but the file has been opened by the time that is
    // noticed, so there is one to remove.
    EXPECT_FALSE(
        ScreenShooter::writePngFile(refused, image.rows.data(), 0, 4, PngColorTypeRgb, PngBitDepth8));
    EXPECT_FALSE(std::filesystem::exists(refused));
    // One line from each of the two failures, so neither is reported twice.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(ScreenshotPathTest, UnnamedScreenshotsTakeTheSmallestFreeNumber)
{
    const std::string folder = makeScratchFolder("names");
    EXPECT_EQ(ScreenShooter::getScreenshotPath(folder, ""), folder + "/screenshot_0.png");
    // A gap is filled: with only number 1 taken, 0 is still free. Once 0 is there too, the next is
    // 2.
    touch(folder + "/screenshot_1.png");
    EXPECT_EQ(ScreenShooter::getScreenshotPath(folder, ""), folder + "/screenshot_0.png");
    touch(folder + "/screenshot_0.png");
    EXPECT_EQ(ScreenShooter::getScreenshotPath(folder, ""), folder + "/screenshot_2.png");
    // A named one replaces its file.
    touch(folder + "/upload_screenshot.png");
    EXPECT_EQ(ScreenShooter::getScreenshotPath(folder, "upload_screenshot"),
              folder + "/upload_screenshot.png");
}

} // namespace
