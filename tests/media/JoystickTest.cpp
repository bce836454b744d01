// Controller presets read from hand-edited files, and SDL virtual
// controllers with names of our choosing: detection, the preset chosen for
// a name, opening, and their events through the active preset.
#include "InputFixture.h"

#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "media/Event.h"
#include "media/Joystick.h"
#include "tests/tnl/LogCapture.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;
using ::testing::UnorderedElementsAre;

namespace
{

// The lines mix good values with slips: wrong case, an empty or oversized Raw, words for numbers,
// stray semicolons and two unknown buttons. Other tests reuse this text and count on its two
// sections, so a new section would shift the generic preset from index 2.
const char *const HandEditedPresets = R"(; hand-edited
[TestPad]
Name=Test Pad
SearchString=wireless
SearchStringIsSubstring=YES
MoveAxisLeftRight=3
MoveAxisUpDown=4
ShootAxisLeftRight=0
ShootAxisUpDown=axis
Button1=Label:A;Color:PaleRed;Shape:round;Raw:0
Button2=Label:B;Color:Orange;Shape:rect;Raw:1
Button3=Label:X;Raw:
Button4=Label:Y;Color:GREEN;Shape:HorizEllipse;Raw:300
Button5=Raw:abc;Label
Button6=Label:L;Raw:-1;;
ButtonStart=Label:SMALLRIGHTTRIANGLE;Color:white;Shape:HorizEllipse;Raw:7
ButtonSelect=Label:S;Raw:8
Button13=Label:13;Raw:9
[OtherPad]
Name=Other Pad
SearchString=Other
)";

using Names = std::vector<std::string>;

// Adds nothing to InputFixture; it gives the preset tests a suite name of their own.
class JoystickPresetTest : public InputFixture
{
};

TEST_F(JoystickPresetTest, AHandEditedFileGivesItsPresetsThenTheGenericOne)
{
    // Has to exist before the file is read, because the errors compared at the end are logged
    // during reading.
    LogCapture log(LogConfigurationError);
    writePresets(HandEditedPresets);

    Names names;
    Joystick::getPresetNames(names);
    // The names follow the order of the sections in the file, with the generic preset after them.
    EXPECT_EQ(names, (Names{"Test Pad", "Other Pad", "Generic Joystick"}));
    const JoystickPreset &pad = Joystick::getPresets()[0];
    EXPECT_EQ(pad.identifier, "TestPad");
    EXPECT_EQ(pad.searchString, "wireless");
    EXPECT_TRUE(pad.searchStringIsSubstring);
    EXPECT_EQ(pad.moveAxisLeftRight, 3);
    EXPECT_EQ(pad.moveAxisUpDown, 4);
    EXPECT_EQ(pad.shootAxisLeftRight, 0);
    EXPECT_EQ(pad.shootAxisUpDown, 0); // a word where a number belongs
    EXPECT_FALSE(Joystick::getPresets()[1].searchStringIsSubstring);

    // Records are indexed by button, not by raw number: buttons[0] is Button1, buttons[3] is
    // Button4.
    const JoystickButtonInfo *buttons = pad.buttons;
    EXPECT_EQ(buttons[0].color, Colors::paleRed);
    EXPECT_EQ(buttons[0].shape, ButtonShapeRound); // "round" only through the default
    EXPECT_EQ(buttons[0].rawButton, 0);
    EXPECT_EQ(buttons[0].label, "A");
    EXPECT_EQ(buttons[1].color, Colors::white); // no colour of that name
    // Shape names are matched with their case, so "rect" falls back to Round although a Rect shape
    // exists. Colour names are not: GREEN below is found.
    EXPECT_EQ(buttons[1].shape, ButtonShapeRound);
    EXPECT_EQ(buttons[1].rawButton, 1);
    EXPECT_FALSE(buttons[2].isPresent()); // empty "Raw"
    EXPECT_EQ(buttons[2].label, "X");
    EXPECT_FALSE(buttons[3].isPresent()); // beyond any SDL button a preset can name
    EXPECT_EQ(buttons[3].color, Colors::green);
    EXPECT_EQ(buttons[3].shape, ButtonShapeHorizEllipse);
    EXPECT_EQ(buttons[4].rawButton, 0); // a word reads as 0
    EXPECT_EQ(buttons[4].label, "");
    // Raw:-1 means absent, and the empty fields after the extra semicolons do no harm.
    EXPECT_FALSE(buttons[5].isPresent());
    EXPECT_FALSE(buttons[JoystickButton1 + 7].isPresent()); // not described
    EXPECT_EQ(buttons[JoystickButton1 + 7].color, Colors::white);
    const JoystickButtonInfo &start = buttons[JoystickButtonStart];
    // A label that names a symbol is turned into that symbol instead of being kept as text to
    // draw.
    EXPECT_EQ(start.symbol, ButtonSymbolSmallRightTriangle);
    EXPECT_EQ(start.shape, ButtonShapeHorizEllipse);
    EXPECT_EQ(start.rawButton, 7);

    // An unknown button costs only its own line: the rest of the section is still read, and the
    // message goes both to the settings' error list and to the log, in file order.
    const Names errors = {"Joystick preset button not found: ButtonSelect",
                          "Joystick preset button not found: Button13"};
    EXPECT_EQ(settings().getConfigurationErrors(), errors);
    EXPECT_EQ(log.lines, errors);
}

TEST_F(JoystickPresetTest, TheGenericPresetIsBuiltInLastAndActive)
{
    writePresets(HandEditedPresets);
    const JoystickPreset &generic = Joystick::getActivePreset();
    // Two sections were read, so the generic preset sits at 2, and it is the active one before
    // anything has been selected.
    EXPECT_EQ(Joystick::getSelectedPresetIndex(), 2);
    EXPECT_EQ(generic.identifier, GenericJoystickIdentifier);
    EXPECT_EQ(generic.searchString, "");
    EXPECT_FALSE(generic.searchStringIsSubstring);
    EXPECT_EQ((std::vector<S32>{generic.moveAxisLeftRight, generic.moveAxisUpDown, generic.shootAxisLeftRight,
                                generic.shootAxisUpDown}),
              (std::vector<S32>{0, 1, 2, 3}));
    // Labels count from 1 and raw buttons from 0, so raw 0 shows "1". Back and Start below break
    // this pattern: raw 9 shows "9" and raw 10 shows "10", and raw 8 belongs to none of the
    // buttons checked here.
    for (S32 i = 0; i < 8; i++)
    {
        EXPECT_EQ(generic.buttons[i].rawButton, i);
        EXPECT_EQ(generic.buttons[i].label, std::to_string(i + 1));
    }
    EXPECT_EQ(generic.buttons[JoystickButtonBack].rawButton, 9);
    EXPECT_EQ(generic.buttons[JoystickButtonBack].label, "9");
    EXPECT_EQ(generic.buttons[JoystickButtonStart].rawButton, 10);
    EXPECT_EQ(generic.buttons[JoystickButtonStart].label, "10");
    // 8 to 11 are Button9 to Button12, which the generic preset leaves out; the 2 is its own index
    // after the two presets read.
    for (S32 button : {8, 9, 10, 11, 14, 15, 16, 17})
        EXPECT_FALSE(Joystick::isButtonMapped(2, button)) << button;
}

TEST_F(JoystickPresetTest, LookupsStayInsideTheLists)
{
    writePresets(HandEditedPresets);
    EXPECT_EQ(Joystick::findPresetIndexByIdentifier("OtherPad"), 1);
    EXPECT_EQ(Joystick::findPresetIndexByIdentifier("otherpad"), 2); // exact: else the generic one
    // The valid indexes are 0 to 2. The two calls after this one lie just outside and must leave
    // the selection at 0 rather than clamp it to an end.
    Joystick::setSelectedPresetIndex(0);
    Joystick::setSelectedPresetIndex(3);
    Joystick::setSelectedPresetIndex(-1);
    EXPECT_EQ(Joystick::getSelectedPresetIndex(), 0);
    // Button1 has Raw 0 and so has Button5, whose "abc" read as 0; the search goes from the front
    // and stops at Button1.
    EXPECT_EQ(Joystick::remapJoystickButton(0), JoystickButton1); // the first record with it
    EXPECT_EQ(Joystick::remapJoystickButton(7), JoystickButtonStart);
    // Absent records hold no raw button, so a plain search for that value could find Button3 or
    // another absent one. It has to answer with no button instead.
    EXPECT_EQ(Joystick::remapJoystickButton(NoRawJoystickButton), NoJoystickButton);
    // Button4 asked for raw 300 in the file, but reading made it absent, so the number leads
    // nowhere.
    EXPECT_EQ(Joystick::remapJoystickButton(300), NoJoystickButton);
    EXPECT_TRUE(Joystick::isButtonMapped(0, JoystickButton1));
    EXPECT_FALSE(Joystick::isButtonMapped(0, JoystickButton1 + 2));
    EXPECT_FALSE(Joystick::isButtonMapped(3, JoystickButton1));
    EXPECT_FALSE(Joystick::isButtonMapped(-1, JoystickButton1));
    EXPECT_FALSE(Joystick::isButtonMapped(0, JoystickButtonCount));
    EXPECT_FALSE(Joystick::isButtonMapped(0, NoJoystickButton));
}

TEST_F(JoystickPresetTest, AMissingFileLeavesTheGenericPresetAndManySectionsAllRead)
{
    // Nothing has been written yet, so the list holds just the built-in preset.
    ASSERT_EQ(Joystick::getPresets().size(), 1u);
    EXPECT_EQ(Joystick::getPresets()[0].identifier, GenericJoystickIdentifier);

    std::string many;
    // The display names are all "Pad"; the section name is what tells the presets apart. Raw
    // numbers run from 0 to 299 and start again, so Pad253 and Pad254 fall on either side of the
    // highest raw button a preset accepts, 253.
    for (S32 i = 0; i < 3000; i++)
        many += "[Pad" + std::to_string(i) + "]\nName=Pad\nButton1=Raw:" + std::to_string(i % 300) + "\n";
    writePresets(many);
    ASSERT_EQ(Joystick::getPresets().size(), 3001u);
    EXPECT_EQ(Joystick::findPresetIndexByIdentifier("Pad2999"), 2999);
    EXPECT_TRUE(Joystick::isButtonMapped(253, JoystickButton1));
    EXPECT_FALSE(Joystick::isButtonMapped(254, JoystickButton1));
}

// ---- SDL virtual controllers ----

constexpr const char *VirtualPadName = "Vantrel Test Wireless Controller";
// Enough for the axes 0 to 3 and the raw buttons 5 and 6 that the event test uses.
constexpr S32 VirtualPadAxes = 6;
constexpr S32 VirtualPadButtons = 16;
// Together with the delay below this gives SDL up to 2000 x 10 ms, or 20 seconds, to deliver
// events; a normal run ends as soon as they have come.
constexpr S32 PollAttempts = 2000;
constexpr U32 PollDelayMs = 10;

// Attaches software controllers to SDL, so detection and opening run without hardware. A test
// attaches pads first, then detects and selects, and opens last, since opening works on the index
// chosen from the detected names.
class VirtualJoystickTest : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // SDL can attach a virtual controller only while its joystick subsystem runs, so it is
        // started here and not left to the detection under test.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    }

    void TearDown() override
    {
        // Joysticks are closed before InputFixture takes its settings down. No pad may outlive its
        // test, as one test expects to detect none.
        Joystick::shutdownJoystick();
        InputFixture::TearDown();
    }

    // ASSERT_GE returns from the function it stands in, which must therefore be void. A failure
    // ends this helper but not the calling test.
    static void attachPad(const char *name)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL checks the version to know the layout of the structure and refuses a description
        // without it, so it must be set after the zeroing.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = VirtualPadAxes;
        desc.nbuttons = VirtualPadButtons;
        desc.nhats = 1;
        desc.name = name;
        ASSERT_GE(SDL_JoystickAttachVirtualEx(&desc), 0) << SDL_GetError();
    }

    // Detects the controllers and selects the one with the name.
    static S32 detectAndSelect(const std::string &name)
    {
        // EXPECT and ADD_FAILURE are used because a function that returns a value can't hold an
        // ASSERT. After a failure the test goes on, with -1 as the index if the name was not
        // found.
        EXPECT_TRUE(Joystick::startJoystickSubsystem());
        const Names &names = Joystick::getDetectedNames();
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == name)
            {
                // The position in the detected names is the controller's index, and the event test
                // passes it on to SDL as the device index.
                InputCodeManager::setSelectedJoystickIndex(S32(i));
                return S32(i);
            }
        ADD_FAILURE() << name << " not detected";
        return -1;
    }

    std::string storedType() { return settings().getIniSettings().settings.getStrVal("JoystickType"); }
};

// One round of detection: the text of the presets file, the JoystickType setting beforehand, and
// the identifier that must end up both active and stored.
struct DetectionCase
{
    const char *presets;
    const char *storedType;
    const char *expected;
};

TEST_F(VirtualJoystickTest, TheNameChoosesThePresetBySubstringThenTheStoredTypeThenTheGenericOne)
{
    attachPad(VirtualPadName);
    // The pad is named "Vantrel Test Wireless Controller". In the first case "wireless" is found
    // in it whatever the case of the letters, and beats the stored OtherPad. In the second it must
    // equal the whole name and does not, so the stored type decides. In the third the substring
    // flag is missing, which counts as no, and NoSuchPad does not exist, so the generic preset
    // remains.
    const DetectionCase cases[] = {
        {"[TestPad]\nSearchString=wireless\nSearchStringIsSubstring=yes\n[OtherPad]\n", "OtherPad",
         "TestPad"},
        {"[TestPad]\nSearchString=wireless\nSearchStringIsSubstring=no\n[OtherPad]\n", "OtherPad",
         "OtherPad"},
        {"[TestPad]\nSearchString=wireless\n[OtherPad]\n", "NoSuchPad", GenericJoystickIdentifier},
        // An exact name wins over an earlier substring.
        {"[TestPad]\nSearchString=wireless\nSearchStringIsSubstring=yes\n[Exact]\nSearchString="
         "Vantrel Test Wireless Controller\n",
         "", "Exact"},
    };
    for (const DetectionCase &c : cases)
    {
        SCOPED_TRACE(c.presets);
        writePresets(c.presets);
        settings().getIniSettings().settings.setVal<std::string>("JoystickType", c.storedType);
        // The case before ended in joystick mode; without this reset the last check of the loop
        // would pass even if opening changed nothing.
        settings().getInputCodeManager().setInputMode(INPUT_MODE_KEYBOARD);
        const S32 index = detectAndSelect(VirtualPadName);

        LogCapture log(LogAllTypes);
        ASSERT_TRUE(Joystick::openSelectedJoystick(&settings(), false));
        // The log counts controllers from 1, the index from 0.
        EXPECT_TRUE(log.contains("Using joystick " + std::to_string(index + 1) + " - " + VirtualPadName));
        EXPECT_EQ(Joystick::autodetectJoystick(&settings()), c.expected);
        EXPECT_EQ(storedType(), c.expected);
        EXPECT_EQ(Joystick::getActivePreset().identifier, c.expected);
        EXPECT_EQ(settings().getInputMode(), INPUT_MODE_JOYSTICK);
    }
}

// One pad and the identifier of the preset it must get.
struct ShippedCase
{
    const char *name; // as SDL names the pad
    const char *preset;
};

// The presets file the program ships, against pads named as SDL names them.
TEST_F(VirtualJoystickTest, TheShippedPresetsMatchThePadsTheyAreWrittenFor)
{
    // The test run has to set this variable. The assertion comes first because building a
    // std::string from a null pointer is undefined.
    const char *resources = std::getenv("VANTREL_RESOURCE_DIR");
    ASSERT_NE(resources, nullptr);
    std::filesystem::copy_file(std::string(resources) + "/" + JoystickPresetsIniFile,
                               path(JoystickPresetsIniFile));
    readJoystickPresets(&settings());
    // An unknown button name in the shipped file would show up here, as reading records it as a
    // configuration error.
    EXPECT_TRUE(settings().getConfigurationErrors().empty());

    const ShippedCase cases[] = {
        {"Xbox 360 Controller", "XboxController"},
        {"Xbox Series X Controller", "XboxController"},
        {"PS4 Controller", "PS4Controller"},
        {"PS5 Controller", "PS5Controller"},
        {"Some Other Gamepad", GenericJoystickIdentifier},
    };
    // The pads are attached together before the first detection, so a pad has to be picked out
    // among the others and not merely as the first one.
    for (const ShippedCase &c : cases)
        attachPad(c.name);
    for (const ShippedCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        detectAndSelect(c.name);
        settings().getInputCodeManager().setInputMode(INPUT_MODE_KEYBOARD);
        // The stored type is the second choice after the name. If the PS5 pad's preset stayed
        // stored, "Some Other Gamepad" would get it instead of the generic one.
        settings().getIniSettings().settings.setVal<std::string>("JoystickType", NoJoystickIdentifier);
        ASSERT_TRUE(Joystick::openSelectedJoystick(&settings(), false));
        EXPECT_EQ(Joystick::getActivePreset().identifier, c.preset);
        // Every preset has the four face buttons, Back and Start.
        for (S32 button : {0, 1, 2, 3, S32(JoystickButtonBack), S32(JoystickButtonStart)})
            EXPECT_TRUE(Joystick::isButtonMapped(Joystick::getSelectedPresetIndex(), button)) << button;
    }
}

TEST_F(VirtualJoystickTest, KeyboardModeFromTheMenuOrBySettingOpensNothing)
{
    attachPad(VirtualPadName);
    writePresets("[TestPad]\nSearchString=wireless\nSearchStringIsSubstring=yes\n");
    detectAndSelect(VirtualPadName);
    // Opening a controller writes a "Using joystick" line, so an empty log shows that nothing was
    // opened, although both calls return true.
    LogCapture log(LogAllTypes);

    EXPECT_TRUE(Joystick::openSelectedJoystick(&settings(), true));
    settings().getIniSettings().alwaysStartInKeyboardMode = true;
    EXPECT_TRUE(Joystick::openSelectedJoystick(&settings(), false));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(storedType(), NoJoystickIdentifier);
    EXPECT_EQ(settings().getInputMode(), INPUT_MODE_KEYBOARD);

    // From the menu in joystick mode it opens, but keeps the setting and the preset.
    settings().getInputCodeManager().setInputMode(INPUT_MODE_JOYSTICK);
    // alwaysStartInKeyboardMode is still on here and does not stop the opening: it counts at the
    // start, not when the call comes from the menu.
    EXPECT_TRUE(Joystick::openSelectedJoystick(&settings(), true));
    EXPECT_FALSE(log.lines.empty());
    EXPECT_EQ(storedType(), NoJoystickIdentifier);
    EXPECT_EQ(Joystick::getActivePreset().identifier, GenericJoystickIdentifier);
}

TEST_F(VirtualJoystickTest, ASelectionBeyondTheDetectedControllersOpensNothing)
{
    attachPad(VirtualPadName);
    ASSERT_TRUE(Joystick::startJoystickSubsystem());
    // Counted and not assumed to be 1, since the machine may have controllers of its own. The
    // count itself is the first index past the end.
    const S32 count = S32(Joystick::getDetectedNames().size());
    for (S32 index : {count, count + 7, -3})
    {
        SCOPED_TRACE(index);
        InputCodeManager::setSelectedJoystickIndex(index);
        LogCapture log(LogAllTypes);
        EXPECT_FALSE(Joystick::openSelectedJoystick(&settings(), false));
        // The number in the message is the index plus one, so -3 is reported as -2; the brackets
        // are empty because there is no name to look up.
        EXPECT_TRUE(log.contains("Error opening joystick " + std::to_string(index + 1) + " []"));
        EXPECT_EQ(Joystick::autodetectJoystick(&settings()), NoJoystickIdentifier);
        // A failed opening must leave the player with the keyboard and not in a mode without a
        // device.
        EXPECT_EQ(settings().getInputMode(), INPUT_MODE_KEYBOARD);
        EXPECT_EQ(storedType(), NoJoystickIdentifier);
    }
}

TEST_F(VirtualJoystickTest, WithoutControllersNothingIsDetectedAndBackgroundEventsAreAllowed)
{
    // A value inherited from the environment would hide whether starting the subsystem sets the
    // variable itself.
    unsetenv(JoystickBackgroundEventsVariable);
    EXPECT_FALSE(Joystick::startJoystickSubsystem());
    EXPECT_STREQ(std::getenv(JoystickBackgroundEventsVariable), "1");
    EXPECT_FALSE(Joystick::openSelectedJoystick(&settings(), false));
    EXPECT_EQ(Joystick::autodetectJoystick(&settings()), NoJoystickIdentifier);

    setenv(JoystickBackgroundEventsVariable, "0", 1); // the user's own value stays
    Joystick::startJoystickSubsystem();
    EXPECT_STREQ(std::getenv(JoystickBackgroundEventsVariable), "0");
}

TEST_F(VirtualJoystickTest, TheOpenControllersEventsReachTheScreenThroughItsPreset)
{
    attachPad(VirtualPadName);
    // The axes are swapped against the generic preset, where axis 2 is for shooting, and Button1
    // sits on raw 5. Events sent through the wrong preset would thus give other names.
    writePresets("[TestPad]\nSearchString=wireless\nSearchStringIsSubstring=yes\nMoveAxisLeftRight=2\n"
                 "MoveAxisUpDown=3\nShootAxisLeftRight=0\nShootAxisUpDown=1\nButton1=Label:A;Raw:5\n");
    const S32 index = detectAndSelect(VirtualPadName);
    ASSERT_TRUE(Joystick::openSelectedJoystick(&settings(), false));
    // SDL returns the joystick of an instance only if it is already open, so a non-null pointer
    // also confirms the opening. The test does not open it a second time.
    SDL_Joystick *pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(pad, nullptr);

    // These calls just set the state; events follow when SDL next updates its joysticks, which the
    // polling below brings about.
    SDL_JoystickSetVirtualButton(pad, 5, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(pad, 6, SDL_PRESSED); // not in the preset
    SDL_JoystickSetVirtualAxis(pad, 2, 32767);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_LEFT);
    const std::vector<InputClientGame *> games = {&game()};
    // Three calls are expected: button, stick and hat. If fewer come, the loop runs out and the
    // comparison fails with the calls that did arrive.
    for (S32 i = 0; i < PollAttempts && screen().calls.size() < 3; i++)
    {
        SDL_Delay(PollDelayMs);
        ASSERT_TRUE(pollSdlEvents(games));
    }
    // SDL reports a controller's axes, buttons and hats in an order of its own.
    EXPECT_THAT(screen().calls,
                UnorderedElementsAre("down Button 1", "down Stick 1 Right", "down DPad Left"));
    EXPECT_EQ(game().sticks[Stick1Right], 1);
    // The mask holds raw buttons, before the preset is applied: bits 5 and 6 make 32 + 64 = 96.
    // Raw 6 is therefore in it although the screen got no key for it.
    EXPECT_EQ(Event::getJoystickButtonMask(), (1u << 5) | (1u << 6));
    // The full deflection of 32767 is scaled to 1.
    EXPECT_EQ(Event::getRawAxis(2), 1);
}

} // namespace
