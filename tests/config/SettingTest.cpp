/*
 * Checks the typed settings from the bottom up: text conversion, a single Setting, then the
 * registry that holds settings of mixed types. Text that cannot be read turns into a fixed
 * fallback value, and writing uses one canonical spelling per value. The registry takes ownership
 * of each setting and finds it by name, while the caller supplies the type; an unknown name or
 * wrong type ends the process.
 */
#include "config/SettingRegistry.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Vyn;
using TNL::S32;
using TNL::U32;

namespace
{
// T appears only in the return type, so callers must name it. The value starts zeroed before the
// text is applied.
template <class T> T parsed(const std::string &text)
{
    T value{};
    settingFromString(text, value);
    return value;
}

TEST(Setting, WordTypesParseWholeLowerCasedText)
{
    // Case is ignored, but the whole text must match: a leading blank or an abbreviation gives No.
    for (const char *text : {"YES", "Yes", "yes"})
        EXPECT_EQ(parsed<YesNo>(text), YesNo::Yes) << text;
    for (const char *text : {" yes", "y", "1", ""})
        EXPECT_EQ(parsed<YesNo>(text), YesNo::No) << text;

    EXPECT_EQ(parsed<DisplayMode>("FullScreen"), DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED);
    EXPECT_EQ(parsed<DisplayMode>("fullscreen-STRETCH"), DISPLAY_MODE_FULL_SCREEN_STRETCHED);
    // The hyphen belongs to the word. Without it the text falls back to windowed, not to plain
    // full screen.
    EXPECT_EQ(parsed<DisplayMode>("fullscreen stretch"), DISPLAY_MODE_WINDOWED);
    EXPECT_EQ(parsed<DisplayMode>(""), DISPLAY_MODE_WINDOWED);

    EXPECT_EQ(parsed<RelAbs>("Relative"), RelAbs::Relative);
    EXPECT_EQ(parsed<RelAbs>(""), RelAbs::Absolute);
    EXPECT_EQ(parsed<RelAbs>("sideways"), RelAbs::Absolute);
}

TEST(Setting, ValuesWriteTheirCanonicalWords)
{
    // A number outside the named values is still written as a valid word, so the file never
    // receives text that has no meaning.
    EXPECT_EQ(settingToString(YesNo(2)), "No");
    EXPECT_EQ(settingToString(YesNo::Yes), "Yes");
    EXPECT_EQ(settingToString(DISPLAY_MODE_UNKNOWN), "Window");
    EXPECT_EQ(settingToString(DISPLAY_MODE_FULL_SCREEN_STRETCHED), "Fullscreen-Stretch");
    EXPECT_EQ(settingToString(RelAbs(7)), "Absolute");
    EXPECT_EQ(settingToString(RelAbs::Relative), "Relative");
    EXPECT_EQ(settingToString(S32(-4)), "-4");
}

TEST(Setting, NumbersTakeTheLeadingInteger)
{
    EXPECT_EQ(parsed<S32>("12abc"), 12);
    EXPECT_EQ(parsed<S32>("abc"), 0);
    EXPECT_EQ(parsed<S32>("  -7"), -7);
    EXPECT_EQ(parsed<U32>("12abc"), 12u);
    EXPECT_EQ(parsed<U32>("+9"), 9u);
    EXPECT_EQ(parsed<U32>("abc"), 0u);
    // Unsigned values stay in range, so what is written reads back the same.
    EXPECT_EQ(parsed<U32>("-1"), 0u);
    EXPECT_EQ(parsed<U32>("4294967295"), std::numeric_limits<U32>::max());
    // Twenty nines exceed even 64 bits; the result is held at the largest U32 instead of wrapping.
    EXPECT_EQ(parsed<U32>("99999999999999999999"), std::numeric_limits<U32>::max());
}

TEST(Setting, DefaultStaysWhileTheValueChanges)
{
    // Name and ini key differ here, so the getIniKey check below cannot pass by returning the
    // name.
    Setting<YesNo> echo("VoiceEcho", YesNo::No, "VoiceEchoKey", "Settings", "Echo?");
    echo.setValFromString("yes");
    EXPECT_EQ(echo.getValue(), YesNo::Yes);
    EXPECT_EQ(echo.getValueString(), "Yes");
    EXPECT_EQ(echo.getDefaultValueString(), "No");
    EXPECT_EQ(echo.getIniKey(), "VoiceEchoKey");
    EXPECT_EQ(echo.getDescription(), "Echo?");
}

TEST(SettingRegistry, KeepsRegistrationOrderAndTypedAccess)
{
    SettingRegistry registry;
    registry.add(std::make_unique<Setting<std::string>>("Name", "Bob", "Name", "Settings", "d"));
    registry.add(std::make_unique<Setting<U32>>("Grid", 255u, "Grid", "Editor", "d"));
    registry.add(std::make_unique<Setting<YesNo>>("Echo", YesNo::No, "Echo", "Settings", "d"));

    registry.setVal("Name", "Alice");
    registry.setVal<YesNo>("Echo", YesNo::Yes);
    EXPECT_EQ(registry.getStrVal("Name"), "Alice");
    EXPECT_EQ(registry.getVal<U32>("Grid"), 255u);
    EXPECT_EQ(registry.getValueString("Echo"), "Yes");
    EXPECT_EQ(registry.getDefaultValueString("Name"), "Bob");
    EXPECT_EQ(registry.getIniSection("Grid"), "Editor");

    // Grid belongs to Editor and is left out; the other two keep the order in which they were
    // added.
    auto inSettings = registry.getSettingsInSection("Settings");
    ASSERT_EQ(inSettings.size(), 2u);
    EXPECT_EQ(inSettings[0]->getName(), "Name");
    EXPECT_EQ(inSettings[1]->getName(), "Echo");
    // Section names are matched with their case.
    EXPECT_TRUE(registry.getSettingsInSection("settings").empty());
}

// Lookup by name finds the later setting, yet the earlier one stays in the section's list, which
// therefore has two entries.
TEST(SettingRegistry, SecondSettingUnderANameTakesItOver)
{
    SettingRegistry registry;
    registry.add(std::make_unique<Setting<S32>>("X", 1, "X", "S", "d"));
    registry.add(std::make_unique<Setting<S32>>("X", 2, "X", "S", "d"));
    EXPECT_EQ(registry.getVal<S32>("X"), 2);
    EXPECT_EQ(registry.getSettingsInSection("S").size(), 2u);
}

TEST(SettingRegistryDeathTest, UnknownNamesAndWrongTypesAreFatal)
{
    SettingRegistry registry;
    registry.add(std::make_unique<Setting<S32>>("X", 1, "X", "S", "d"));
    // The statement runs in a child process, so this one survives. The empty pattern accepts any
    // message.
    EXPECT_DEATH(registry.getSetting("Y"), "");
    EXPECT_DEATH(registry.getStrVal("X"), "");
}
} // namespace
