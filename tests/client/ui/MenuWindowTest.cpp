// A menu in the client's window driven by SDL events pushed into the real
// dispatcher: the rows an 11-item menu shows, a held key stopping on the
// last item without a click and a new press wrapping, the wheel, a click
// activating the row last under the pointer, the highlight bar against a
// golden image, and Enter's click reaching the mix of a loopback device.
#include "GoldenImage.h"
#include "SyntheticEvents.h"
#include "TextDrawRecorder.h"
#include "LoopbackOutput.h"
#include "support/UiWindowFixture.h"

#include "client/ui/MenuUserInterface.h"
#include "media/sound/SoundSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr S32 ItemCount = 11;
constexpr S32 RowHeight = 41;
constexpr U32 FrameMs = 10;
constexpr double ClickWindowSeconds = 0.02;
constexpr double Silence = 1e-4;
constexpr double Audible = 0.01;

class ElevenItemMenu : public MenuUserInterface
{
  public:
    explicit ElevenItemMenu(UIClientGame *game) : MenuUserInterface(game, "ELEVEN ITEMS") {}

    void onActivate() override
    {
        MenuUserInterface::onActivate();
        clearMenuItems();
        for (S32 i = 0; i < ItemCount; i++)
            addMenuItem(new MenuItem(i, "ITEM " + std::to_string(i),
                                     [this](UIClientGame *, S32 index) { activated.push_back(index); },
                                     "Help for item " + std::to_string(i)));
    }

    std::vector<S32> activated;
};

class MenuWindowTest : public UiWindowFixture
{
  protected:
    void SetUp() override
    {
        UiWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        std::filesystem::create_directories(scratchDir() + "/nomusic");
        SoundSystem::init(true, VANTREL_SFX_DIR, scratchDir() + "/nomusic", 1);
        manager().activate<ElevenItemMenu>();
    }

    void TearDown() override
    {
        SoundSystem::shutdown();
        UiWindowFixture::TearDown();
    }

    ElevenItemMenu &menu() { return *manager().getScreen<ElevenItemMenu>(); }

    // Key presses of a held key arrive again and again without a release.
    void holdKey(SDL_Keycode key, int presses)
    {
        for (int i = 0; i < presses; i++)
            push(makeKey(SDL_KEYDOWN, key));
        pumpEvents();
    }

    void tapKey(SDL_Keycode key)
    {
        push(makeKey(SDL_KEYDOWN, key));
        push(makeKey(SDL_KEYUP, key));
        pumpEvents();
    }

    S32 rowCenterY(S32 row) { return menu().getYStart() + row * RowHeight + 11; }

    // Frames of the manager, as the main loop runs them; each mixes its length.
    void runFrames(U32 durationMs)
    {
        for (U32 ran = 0; ran < durationMs; ran += FrameMs)
            manager().idle(FrameMs);
    }

    std::vector<std::string> drawnRows() const
    {
        std::vector<std::string> rows;
        for (const DrawnText &drawn : recorder.drawn)
            if (drawn.text.rfind("ITEM ", 0) == 0) rows.push_back(drawn.text.substr(0, drawn.text.size() - 2));
        return rows;
    }

    LoopbackOutput output;
    TextDrawRecorder recorder;
};

TEST_F(MenuWindowTest, ElevenItemsShowTenRowsAndAHeldKeyStopsOnTheLastSilently)
{
    drawFrame();
    const std::vector<std::string> rows = drawnRows();
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "ITEM 0");
    EXPECT_EQ(rows.back(), "ITEM 9");

    holdKey(SDLK_DOWN, 14);
    EXPECT_EQ(menu().getSelectedIndex(), ItemCount - 1);
    const S32 listed = SoundSystem::getListedEffectCount();
    EXPECT_EQ(listed, ItemCount - 1); // one click a step, none at the stop
    holdKey(SDLK_DOWN, 1);
    EXPECT_EQ(SoundSystem::getListedEffectCount(), listed);

    // Drawn, the list has scrolled to its end with the selection on the last row.
    recorder.drawn.clear();
    drawFrame();
    EXPECT_EQ(drawnRows().back(), "ITEM 10");
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);

    // Released and pressed again, the key wraps to the first item.
    push(makeKey(SDL_KEYUP, SDLK_DOWN));
    tapKey(SDLK_DOWN);
    EXPECT_EQ(menu().getSelectedIndex(), 0);
    EXPECT_EQ(SoundSystem::getListedEffectCount(), listed + 1);
}

TEST_F(MenuWindowTest, TheWheelScrollsAndAClickActivatesTheRowLastUnderThePointer)
{
    push(makeMouseMotion(400, rowCenterY(3)));
    pumpEvents();
    EXPECT_EQ(menu().getSelectedIndex(), 3);

    push(makeWheel(0, -1));
    pumpEvents();
    EXPECT_EQ(menu().getFirstVisibleItem(), 1);
    EXPECT_EQ(menu().getSelectedIndex(), 4); // the row under the pointer, one item further
    push(makeWheel(0, -1));
    pumpEvents();
    EXPECT_EQ(menu().getFirstVisibleItem(), 1); // no further than the end
    push(makeWheel(0, 1));
    pumpEvents();
    EXPECT_EQ(menu().getFirstVisibleItem(), 0);
    EXPECT_EQ(menu().getSelectedIndex(), 3);

    // Pressed far below the list, the button still activates that row.
    push(makeMouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 400, 590));
    push(makeMouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 400, 590));
    pumpEvents();
    EXPECT_EQ(menu().activated, std::vector<S32>{3});
}

TEST_F(MenuWindowTest, TheSelectedRowHasTheHighlightBar)
{
    tapKey(SDLK_DOWN);
    tapKey(SDLK_DOWN);
    drawFrame();
    const Image image = readWindow();
    EXPECT_TRUE(matchesGolden(image, VANTREL_GOLDEN_DIR, "menu_highlight"));

    // The bar's dark blue at the left edge of row 2 and not of row 1; its outline blue.
    const S32 y2 = rowCenterY(2), y1 = rowCenterY(1);
    const U8 *inBar = image.pixel(20, y2);
    EXPECT_EQ(inBar[0], 0);
    EXPECT_NEAR(inBar[2], 102, 2);
    EXPECT_EQ(image.pixel(20, y1)[2], 0);
    const S32 barTop = menu().getYStart() + 2 * RowHeight - 9 + 1;
    U8 outlineBlue = 0;
    for (S32 y = barTop - 2; y <= barTop + 2; y++)
        outlineBlue = std::max(outlineBlue, image.pixel(20, y)[2]);
    EXPECT_GT(outlineBlue, 200);

    // The help line and the hint of the selected item.
    EXPECT_TRUE(std::any_of(recorder.drawn.begin(), recorder.drawn.end(),
                            [](const DrawnText &drawn) { return drawn.text == "Help for item 2"; }));
}

TEST_F(MenuWindowTest, EnterWritesTheClickIntoTheWaveFile)
{
    runFrames(300);
    const double pressed = output.seconds();
    tapKey(SDLK_RETURN);
    EXPECT_EQ(menu().activated, std::vector<S32>{0});
    runFrames(500);

    SoundSystem::shutdown();
    const WaveData &wave = output.mix();
    ASSERT_GT(wave.seconds(), pressed + 0.3);
    EXPECT_LT(wave.maxRms(0, ClickWindowSeconds, pressed - 0.05), Silence);
    const double click = wave.firstLoud(pressed - 0.05, ClickWindowSeconds, Audible);
    EXPECT_GE(click, pressed - 0.05);
    EXPECT_LT(click, pressed + 0.3);
}

} // namespace
