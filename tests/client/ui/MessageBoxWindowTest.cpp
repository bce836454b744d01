// Message boxes and the manager's overlays drawn in the client's window: the
// error box titled with the Help binding as a key cap over the screen it was
// opened from, against a golden image; where the text of both box forms
// goes; the master status line and the key dump.
#include "GoldenImage.h"
#include "TextDrawRecorder.h"
#include "support/RecordingScreen.h"
#include "support/UiWindowFixture.h"

#include "client/ui/ErrorMessageUserInterface.h"
#include "core/Colors.h"
#include "media/RenderUtils.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

// A screen that fills the canvas with one colour.
class FilledScreen : public UserInterface
{
  public:
    explicit FilledScreen(UIClientGame *game) : UserInterface(game) {}
    void render() override
    {
        glColor(Color(0, 0.3f, 0));
        drawFilledRect(0, 0, 800, 600);
    }
};

class MessageBoxWindowTest : public UiWindowFixture
{
  protected:
    const DrawnText *find(const std::string &text) const { return recorder.find(text); }

    TextDrawRecorder recorder;
};

TEST_F(MessageBoxWindowTest, AnErrorBoxShowsTheHelpKeyAsACapOverTheScreenBeneath)
{
    manager().activate<FilledScreen>();
    ErrorMessageUserInterface *box = manager().getErrorMessageUserInterface();
    box->clearMessage();
    box->setTitle("[[Help]]");
    box->setInstr("Press [[Esc]] to go back");
    box->setMessage("The level could not be loaded.\nIts file holds 100% nonsense: %s %d");
    manager().activateErrorMessageScreen();

    drawFrame();
    EXPECT_TRUE(matchesGolden(readWindow(), VANTREL_GOLDEN_DIR, "help_message_box"));

    // The bound key drawn as the title, the message plainly, the green screen beneath.
    const DrawnText *title = find("F1");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->size, 13);
    ASSERT_NE(find("Its file holds 100% nonsense: %s %d"), nullptr);
    const Image image = readWindow();
    const U8 *corner = image.pixel(5, 5);
    EXPECT_EQ(corner[0], 0);
    EXPECT_NEAR(corner[1], 77, 2);
}

TEST_F(MessageBoxWindowTest, TextBoxLinesStepDownFromTheTitle)
{
    const std::string lines[] = {"first line", "second line"};
    glColor(Colors::cyan);
    UserInterface::renderMessageBox("Title", "Instructions", lines, 2, 0, MessageBoxStyleError);
    const MessageBoxGeometry box = getMessageBoxGeometry(MessageBoxStyleError, 2, true, true, 0, 0);

    ASSERT_NE(find("Title"), nullptr);
    ASSERT_NE(find("second line"), nullptr);
    ASSERT_NE(find("Instructions"), nullptr);
    // Tops at top + 15, the lines after the title's 40, 24 apart; the text in the caller's colour.
    const F32 firstTop = find("first line")->y - find("second line")->y;
    EXPECT_NEAR(firstTop, -24, 0.01f);
    EXPECT_NEAR(find("Instructions")->y - find("second line")->y,
                F32((box.height - 18 - 15) - (15 + 40 + 24)), 0.01f);
    EXPECT_FLOAT_EQ(find("first line")->color.r, 0);
    EXPECT_FLOAT_EQ(find("first line")->color.g, 1);
}

TEST_F(MessageBoxWindowTest, TheMasterStatusAndTheKeyDumpAreDrawnOverTheScreen)
{
    manager().activate<FilledScreen>();
    game().masterStatus = "Connecting";
    settings().getIniSettings().dumpKeys = true;
    InputCodeManager::setState(KEY_Q, true);
    InputCodeManager::setState(KEY_SHIFT, true);

    drawFrame();
    const DrawnText *status = find("Master Server - Connecting");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->size, 15);
    const DrawnText *shift = find("Shift");
    const DrawnText *q = find("Q");
    ASSERT_NE(shift, nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_LT(q->x, shift->x); // in code order: Q before Shift
    EXPECT_FLOAT_EQ(q->x, 15);

    recorder.drawn.clear();
    game().masterStatus.clear();
    settings().getIniSettings().dumpKeys = false;
    drawFrame();
    EXPECT_EQ(find("Shift"), nullptr);
    EXPECT_TRUE(std::none_of(recorder.drawn.begin(), recorder.drawn.end(),
                             [](const DrawnText &drawn) { return drawn.text.rfind("Master", 0) == 0; }));
}

} // namespace
