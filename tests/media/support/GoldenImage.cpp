/*
 * Compares a drawn image with a stored PNG and turns the outcome into a test assertion. The
 * environment is looked at first: in update mode the drawing replaces the golden file and nothing
 * is compared. Otherwise the file is loaded, differing pixels are counted and the count is held
 * against a share of the image's area, with the drawing saved on a mismatch.
 */
#include "GoldenImage.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Vyn::TestSupport
{

namespace
{
constexpr S32 RgbaChannels = 4;
} // namespace

bool writePng(const std::string &path, const Image &image)
{
    return stbi_write_png(path.c_str(), image.width, image.height, RgbaChannels, image.rgba.data(),
                          image.width * RgbaChannels) != 0;
}

// Whatever channels the file has, the decoder is asked for four, so the result can be compared
// byte for byte with a drawn image. On failure image is left as it was.
bool readPng(const std::string &path, Image &image)
{
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<U8, void (*)(void *)> pixels(
        stbi_load(path.c_str(), &width, &height, &channels, RgbaChannels), stbi_image_free);
    if (!pixels) return false;
    image.width = width;
    image.height = height;
    image.rgba.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * RgbaChannels);
    return true;
}

S32 countDifferingPixels(const Image &a, const Image &b)
{
    // Checked before the loop, which uses the indices of a for b as well.
    if (a.width != b.width || a.height != b.height) return -1;
    S32 differing = 0;
    for (size_t i = 0; i < a.rgba.size(); i += RgbaChannels)
        for (S32 c = 0; c < RgbaChannels; c++)
            if (std::abs(S32(a.rgba[i + size_t(c)]) - S32(b.rgba[i + size_t(c)])) > MaxChannelDelta)
            {
                // Counts the pixel once, however many of its channels differ. A difference of 16
                // still passes; 17 does not.
                differing++;
                break;
            }
    return differing;
}

::testing::AssertionResult matchesGolden(const Image &image, const std::string &goldenDir,
                                         const std::string &name)
{
    const std::string goldenPath = goldenDir + "/" + name + ".png";
    // Only the exact value "1" rewrites; unset or any other value compares.
    const char *update = std::getenv("VANTREL_UPDATE_GOLDEN");
    if (update && std::strcmp(update, "1") == 0)
    {
        if (!writePng(goldenPath, image))
            return ::testing::AssertionFailure() << "cannot write " << goldenPath;
        return ::testing::AssertionSuccess() << "rewrote " << goldenPath;
    }
    Image golden;
    if (!readPng(goldenPath, golden)) return ::testing::AssertionFailure() << "cannot read " << goldenPath;
    const S32 differing = countDifferingPixels(image, golden);
    // Rounded down: an 800 by 600 image may have 2400 differing pixels, a 10 by 10 one none.
    const S32 allowed = S32(F64(image.width) * image.height * MaxDifferingFraction);
    // The lower bound matters, since the -1 for unequal sizes would otherwise pass as being within
    // the limit.
    if (differing >= 0 && differing <= allowed) return ::testing::AssertionSuccess();
    const std::string actualPath = name + ".actual.png";
    // Comes before the size check, so a drawing of the wrong size is written out too.
    writePng(actualPath, image);
    if (differing < 0)
        return ::testing::AssertionFailure() << goldenPath << " is " << golden.width << "x" << golden.height
                                             << ", the drawing " << image.width << "x" << image.height;
    return ::testing::AssertionFailure() << differing << " pixels differ from " << goldenPath << " (at most "
                                         << allowed << " may); the drawing is in " << actualPath;
}

} // namespace Vyn::TestSupport
