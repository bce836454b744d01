#include "media/Utf8Decoder.h"

#include <array>

namespace Vyn
{

namespace
{

constexpr S32 ByteClassCount = 12;
constexpr S32 StateCount = 9;

// Byte ranges and their classes, in byte order.
struct ClassRange
{
    U8 first;
    U8 last;
    U8 byteClass;
};

constexpr ClassRange ClassRanges[] = {
    {0x00, 0x7F, 0},  {0x80, 0x8F, 1},  {0x90, 0x9F, 9}, {0xA0, 0xBF, 7}, {0xC0, 0xC1, 8},
    {0xC2, 0xDF, 2},  {0xE0, 0xE0, 10}, {0xE1, 0xEC, 3}, {0xED, 0xED, 4}, {0xEE, 0xEF, 3},
    {0xF0, 0xF0, 11}, {0xF1, 0xF3, 6},  {0xF4, 0xF4, 5}, {0xF5, 0xFF, 8},
};

constexpr std::array<U8, 256> makeByteClasses()
{
    std::array<U8, 256> classes{};
    for (const ClassRange &r : ClassRanges)
        for (S32 b = r.first; b <= r.last; b++)
            classes[size_t(b)] = r.byteClass;
    return classes;
}

constexpr std::array<U8, 256> ByteClasses = makeByteClasses();

// Next state by state and byte class.
constexpr U8 Transitions[StateCount][ByteClassCount] = {
    {0, 1, 2, 3, 5, 8, 7, 1, 1, 1, 4, 6}, // 0: start
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // 1: reject
    {1, 0, 1, 1, 1, 1, 1, 0, 1, 0, 1, 1}, // 2: one continuation byte left
    {1, 2, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1}, // 3: two left
    {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1}, // 4: after E0 (no overlong form)
    {1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1}, // 5: after ED (no surrogate)
    {1, 1, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1}, // 6: after F0 (no overlong form)
    {1, 3, 1, 1, 1, 1, 1, 3, 1, 3, 1, 1}, // 7: three left
    {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // 8: after F4 (nothing above U+10FFFF)
};

} // namespace

U32 decodeUtf8(U32 *state, U32 *codepoint, U8 byte)
{
    const U32 byteClass = ByteClasses[byte];
    *codepoint = *state != Utf8Accept ? (*codepoint << 6) | (byte & 0x3Fu) : (0xFFu >> byteClass) & byte;
    *state = *state < StateCount ? Transitions[*state][byteClass] : Utf8Reject;
    return *state;
}

} // namespace Vyn
