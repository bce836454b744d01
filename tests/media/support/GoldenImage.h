// Golden images: committed PNG files a person can look at, compared with a
// drawn image pixel by pixel. A pixel differs when any channel is more than
// MaxChannelDelta apart; the image matches when at most MaxDifferingFraction
// of its pixels differ (software rendering may move an edge by a shade).
//
// To regenerate the golden files after an intended change of the drawing,
// run the test with VANTREL_UPDATE_GOLDEN=1 in the environment and look at
// the written PNG before committing it. On a mismatch the drawn image is
// written beside the test's working folder as <name>.actual.png.
#pragma once

#include "TestWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace Vyn::TestSupport
{

constexpr S32 MaxChannelDelta = 16;
constexpr F64 MaxDifferingFraction = 0.005;

bool writePng(const std::string &path, const Image &image);
bool readPng(const std::string &path, Image &image);

// Pixels whose channels differ by more than MaxChannelDelta; -1 when the sizes differ.
S32 countDifferingPixels(const Image &a, const Image &b);

// Compares image with goldenDir/name.png (or rewrites it, see above).
::testing::AssertionResult matchesGolden(const Image &image, const std::string &goldenDir,
                                         const std::string &name);

} // namespace Vyn::TestSupport
