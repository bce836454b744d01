// Controller button symbols in a real window: every shape and symbol of a
// preset, with and without a given colour, key caps and a D-pad with only
// its left arrow lit, against a golden image; absent buttons, widths and the
// key-cap hook.
#include "GoldenImage.h"
#include "TestWindow.h"

#include "config/FolderManager.h"
#include "config/GameSettings.h"
#include "config/IniFile.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/Joystick.h"
#include "media/JoystickRender.h"
#include "media/VideoSystem.h"
#include "tests/core/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// The gallery's columns stand at x 30 to 330 and the D-pad is centred at x 340, so a much narrower
// window would cut off part of the picture compared with the golden image.
constexpr S32 GalleryWidth = 400;
constexpr S32 GalleryHeight = 200;

// One button of every shape, then one of every symbol.
const char *const GalleryPresets = R"([Gallery]
Name=Gallery
Button1=Label:1;Color:Green;Shape:Round;Raw:0
Button2=Label:2;Color:Red;Shape:Rect;Raw:1
Button3=Label:3;Color:Blue;Shape:SmallRect;Raw:2
Button4=Label:4;Color:Yellow;Shape:RoundedRect;Raw:3
Button5=Label:5;Color:Cyan;Shape:SmallRoundedRect;Raw:4
Button6=Label:6;Color:Magenta;Shape:HorizEllipse;Raw:5
Button7=Label:7;Color:PaleGreen;Shape:RightTriangle;Raw:6
Button8=Label:PSCIRCLE;Raw:7
Button9=Label:PSCROSS;Raw:8
Button10=Label:PSSQUARE;Raw:9
Button11=Label:PSTRIANGLE;Color:PaleGreen;Raw:10
Button12=Label:SMALLRIGHTTRIANGLE;Shape:SmallRect;Raw:11
ButtonStart=Label:SMALLRIGHTTRIANGLE;Color:Blue;Shape:HorizEllipse;Raw:12
ButtonBack=Label:SMALLLEFTTRIANGLE;Shape:SmallRoundedRect;Raw:13
)";

// Gives a test an open window, fonts and the presets of GalleryPresets. SetUp opens the window
// first because fonts and drawing need its OpenGL context; TearDown lets go of fonts and settings
// before it closes the window.
class JoystickRenderTest : public TempFolder
{
  protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        mWindow = std::make_unique<TestWindow>(GalleryWidth, GalleryHeight);
        // A failed assertion here skips the test body but not TearDown, which then meets a null
        // mSettings; reset() on an empty pointer does nothing.
        ASSERT_TRUE(mWindow->isOpen()) << mWindow->error();
        VideoSystem::setScreenInfo(&mScreen);
        mSettings = std::make_unique<GameSettings>(mIni);
        *GameSettings::getFolderManager() =
            FolderManager("", "", "", "", path(""), "", "", "", "", "", VANTREL_FONTS_DIR);
        FontManager::initialize(nullptr, true);
        FontManager::setFont(FontRoman);
        // The file has to be in the temporary folder before readJoystickPresets runs, and the
        // folder manager set above already points there through path("").
        writeText(JoystickPresetsIniFile, GalleryPresets);
        readJoystickPresets(mSettings.get());
    }

    void TearDown() override
    {
        // A test may have installed a renderer from its own stack, which is gone by now, so the
        // pointer must not stay for the next test.
        JoystickRender::setKeyCapRenderer(nullptr);
        FontManager::cleanup();
        VideoSystem::setScreenInfo(nullptr);
        mSettings.reset();
        mWindow.reset();
        TempFolder::TearDown();
    }

    // The gallery file has one section, which takes index 0; the built-in generic preset comes
    // after those read, here at 1.
    static constexpr S32 GalleryPreset = 0;
    static constexpr S32 GenericPreset = 1;

    // Declared before mSettings, which is built from it, so it is also destroyed later.
    CIniFile mIni{""};
    ScreenInfo mScreen;
    std::unique_ptr<GameSettings> mSettings;
    std::unique_ptr<TestWindow> mWindow;
};

TEST_F(JoystickRenderTest, EveryShapeSymbolKeyCapAndTheDPadMatchTheGoldenImage)
{
    const InputCode shapes[] = {BUTTON_1, BUTTON_2, BUTTON_3, BUTTON_4, BUTTON_5, BUTTON_6, BUTTON_7};
    const InputCode symbols[] = {BUTTON_8,  BUTTON_9,     BUTTON_10,  BUTTON_11,
                                 BUTTON_12, BUTTON_START, BUTTON_BACK};
    for (S32 i = 0; i < 7; i++)
    {
        // Columns at x 30, 80 and so on to 330. x is the middle of a symbol and the widest shape
        // has 34 pixels, so neighbours stay at least 16 pixels apart.
        const F32 x = 30 + 50 * F32(i);
        EXPECT_TRUE(JoystickRender::drawButtonSymbol(x, 10, GalleryPreset, shapes[i]));
        EXPECT_TRUE(JoystickRender::drawButtonSymbol(x, 45, GalleryPreset, symbols[i]));
        EXPECT_TRUE(JoystickRender::drawButtonSymbol(x, 80, GalleryPreset, shapes[i], &Colors::orange50));
    }
    // Keyboard codes, and the D-pad codes too, are key caps.
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(40, 120, GalleryPreset, KEY_A));
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(110, 120, GalleryPreset, KEY_ENTER, &Colors::yellow));
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(210, 120, GalleryPreset, BUTTON_DPAD_UP));
    JoystickRender::drawDPad(340, 130, 25, false, false, true, false, "Move", "D-pad");
    EXPECT_TRUE(matchesGolden(mWindow->readPixels(), VANTREL_GOLDEN_DIR, "joystick_gallery"));
}

// The fill is the button's colour, so the symbol on it is drawn black.
TEST_F(JoystickRenderTest, TheSymbolOnAFilledEllipseShows)
{
    // This file takes the gallery's place, and reading again makes its one section, Pad, preset 0.
    writeText(JoystickPresetsIniFile,
              "[Pad]\nButtonStart=Label:SMALLRIGHTTRIANGLE;Color:white;Shape:HorizEllipse;Raw:7\n");
    readJoystickPresets(mSettings.get());
    ASSERT_TRUE(JoystickRender::drawButtonSymbol(50, 50, 0, BUTTON_START));
    const Image image = mWindow->readPixels();
    // Around the centre (50, 59): the white fill, with the triangle's dark outline on it.
    S32 white = 0, dark = 0;
    // The box holds 17 by 13, or 221, pixels. Both counts are needed: without the fill there would
    // be too few white ones, and with the symbol in the fill's colour no dark ones. Blended edge
    // pixels between the two limits count for neither.
    for (S32 y = 53; y <= 65; y++)
        for (S32 x = 42; x <= 58; x++)
        {
            const U8 *p = image.pixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) white++;
            if (p[0] < 100 && p[1] < 100 && p[2] < 100) dark++;
        }
    EXPECT_GT(white, 100);
    EXPECT_GT(dark, 10);
}

TEST_F(JoystickRenderTest, AnAbsentButtonDrawsNothing)
{
    // The generic preset describes Button1 to Button8, Back and Start, so buttons 9 and 12 are
    // absent from it.
    EXPECT_FALSE(JoystickRender::drawButtonSymbol(50, 50, GenericPreset, BUTTON_9));
    EXPECT_FALSE(JoystickRender::drawButtonSymbol(50, 50, GenericPreset, BUTTON_12));
    // There are two presets here, so 5 and -1 lie outside the list on either side and must be
    // refused, not used as an index.
    EXPECT_FALSE(JoystickRender::drawButtonSymbol(50, 50, 5, BUTTON_1));
    EXPECT_FALSE(JoystickRender::drawButtonSymbol(50, 50, -1, BUTTON_1));
    EXPECT_EQ(countLitPixels(mWindow->readPixels()), 0);
    // The counter-check: a present button at the same place does light pixels, so the zero above
    // comes from the refusals and not from a window that shows nothing.
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(50, 50, GenericPreset, BUTTON_1));
    EXPECT_GT(countLitPixels(mWindow->readPixels()), 0);
}

TEST_F(JoystickRenderTest, AButtonIsAsWideAsItsShapeWhetherPresentOrNot)
{
    // In the order of the shapes below: Round 24, Rect 30, SmallRect 25, RoundedRect 30,
    // SmallRoundedRect 25, HorizEllipse 34, RightTriangle 30.
    const S32 expected[] = {24, 30, 25, 30, 25, 34, 30};
    const InputCode shapes[] = {BUTTON_1, BUTTON_2, BUTTON_3, BUTTON_4, BUTTON_5, BUTTON_6, BUTTON_7};
    for (S32 i = 0; i < 7; i++)
        EXPECT_EQ(JoystickRender::getButtonSymbolWidth(GalleryPreset, shapes[i]), expected[i]) << i;
    EXPECT_EQ(JoystickRender::getButtonSymbolWidth(GenericPreset, BUTTON_12), 24); // absent: Round
    // No preset 7 exists; the width is again that of the Round shape, so a layout gets a usable
    // number even for a bad index.
    EXPECT_EQ(JoystickRender::getButtonSymbolWidth(7, BUTTON_1), 24);
}

// Records what it is asked to draw in place of the screen framework's key symbol.
class RecordingKeyCap : public KeyCapRenderer
{
  public:
    void drawKeyCap(F32 x, F32 y, const std::string &keyName) override
    {
        drawn.push_back(keyName + " at " + std::to_string(S32(x)) + "," + std::to_string(S32(y)));
    }
    // Ten pixels a character, so a width that came from here can be told apart: "Ctrl" gives 40.
    S32 getKeyCapWidth(const std::string &keyName) override { return S32(keyName.size()) * 10; }

    std::vector<std::string> drawn;
};

TEST_F(JoystickRenderTest, KeyboardCodesGoToTheInstalledKeyCap)
{
    RecordingKeyCap keyCap;
    JoystickRender::setKeyCapRenderer(&keyCap);
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(100, 40, GalleryPreset, KEY_CTRL));
    EXPECT_TRUE(JoystickRender::drawButtonSymbol(100, 40, GalleryPreset, STICK_1_LEFT));
    // The key cap gets a y 17 pixels below the one passed in, 40 + 17 = 57, while x stays as it
    // is. A stick direction takes the same way as a keyboard key.
    EXPECT_EQ(keyCap.drawn, (std::vector<std::string>{"Ctrl at 100,57", "Stick 1 Left at 100,57"}));
    EXPECT_EQ(JoystickRender::getButtonSymbolWidth(GalleryPreset, KEY_CTRL), 40);
    // A controller button keeps the width of its shape although a renderer is installed; the hook
    // would have given a multiple of 10.
    EXPECT_EQ(JoystickRender::getButtonSymbolWidth(GalleryPreset, BUTTON_1), 24);
}

} // namespace
