/*
 * Feeds byte strings through the incremental UTF-8 decoder one byte at a time and compares the
 * code points it completes and the state it ends in. A helper carries the decoder's state from
 * byte to byte, and a parameter table supplies valid sequences of one to four bytes, a sequence
 * cut short and ill-formed ones. Once a byte is rejected, the bytes after it must not yield
 * anything more.
 */
#include "media/Utf8Decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;

namespace
{

struct Decoded
{
    std::vector<U32> codepoints;
    U32 state;
};

Decoded decodeAll(const std::string &bytes)
{
    Decoded d{{}, Utf8Accept};
    // Kept outside the loop because a code point builds up over several calls: 0xC3 leaves 3, and
    // 0xA9 then gives 3 * 64 + 0x29 = 0xE9.
    U32 codepoint = 0;
    // A plain char may be signed, so the cast to U8 is what keeps bytes from 0x80 upwards from
    // turning into negative numbers.
    for (char c : bytes)
        if (decodeUtf8(&d.state, &codepoint, U8(c)) == Utf8Accept) d.codepoints.push_back(codepoint);
    return d;
}

struct Utf8Case
{
    const char *name;
    std::string bytes;
    std::vector<U32> codepoints;
    U32 finalState;
};

class Utf8DecoderTest : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8DecoderTest, DecodesOrRejects)
{
    const Utf8Case &c = GetParam();
    const Decoded d = decodeAll(c.bytes);
    EXPECT_EQ(d.codepoints, c.codepoints);
    EXPECT_EQ(d.state, c.finalState);
}

constexpr U32 Reject = Utf8Reject;

// The literal of RejectIsFinal is split after \xC0 because a hex escape swallows every hex digit
// that follows, and B and C are hex digits. The lambda names each test after its row, so names
// must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Cases, Utf8DecoderTest,
                         ::testing::Values(Utf8Case{"Ascii", "Az~", {'A', 'z', '~'}, Utf8Accept},
                                           Utf8Case{"TwoBytes", "\xC3\xA9", {0xE9}, Utf8Accept},
                                           Utf8Case{"ThreeBytes", "\xE2\x82\xAC", {0x20AC}, Utf8Accept},
                                           Utf8Case{"FourBytes", "\xF0\x9F\x98\x80", {0x1F600}, Utf8Accept},
                                           Utf8Case{"Highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}, Utf8Accept},
                                           Utf8Case{"PrivateUse", "\xEF\x80\x8B", {0xF00B}, Utf8Accept},
                                           Utf8Case{
                                               "Incomplete", "\xE2\x82", {}, 2 /* one more byte wanted */},
                                           Utf8Case{"OverlongTwoBytes", "\xC0\x80", {}, Reject},
                                           Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", {}, Reject},
                                           Utf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", {}, Reject},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", {}, Reject},
                                           Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80", {}, Reject},
                                           Utf8Case{"NeverValid", "\xFF", {}, Reject},
                                           Utf8Case{"LoneContinuation", "A\x80", {'A'}, Reject},
                                           Utf8Case{"RejectIsFinal",
                                                    "A\xC0"
                                                    "BC\xC3\xA9",
                                                    {'A'},
                                                    Reject}),
                         [](const ::testing::TestParamInfo<Utf8Case> &info) { return info.param.name; });

} // namespace
