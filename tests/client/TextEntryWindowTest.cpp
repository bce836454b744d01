// The password prompt of a client game in a real window under Xvfb, typed
// into through SDL events pushed into the real dispatcher: the typed text is
// kept, shown masked and drawn; the entry shrinks a line too wide for the
// canvas.
#include "ClientWindowFixture.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"
#include "media/Event.h"
#include "media/TextLayout.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class TextEntryWindow : public ClientWindowFixture
{
};

TEST_F(TextEntryWindow, TypedPasswordIsKeptMaskedAndDrawn)
{
    UIManager *manager = game->getUIManager();
    manager->activate<GameUserInterface>();
    auto *prompt = manager->getScreen<LevelChangeOrAdminPasswordEntryUserInterface>();
    manager->activateScreen(prompt);
    type("se%scret");
    tapKey(SDLK_BACKSPACE);
    EXPECT_EQ(prompt->getText(), "se%scre");
    EXPECT_EQ(prompt->getDisplayText(), "*******");

    manager->renderCurrentScreen(); // drawn without a game beneath
    presentFrame();

    // Enter submits (no server: nothing is sent) and returns.
    tapKey(SDLK_RETURN);
    EXPECT_NE(dynamic_cast<GameUserInterface *>(manager->getCurrentScreen()), nullptr);
}

TEST_F(TextEntryWindow, AnEntryWiderThanTheCanvasShrinksToFit)
{
    EXPECT_EQ(TextEntryUserInterface::getEntrySize("short"), F32(TextEntryTextSize));
    std::string wide;
    while (getStringWidth(F32(TextEntryTextSize), wide.c_str()) < 1500)
        wide += "W";
    const F32 size = TextEntryUserInterface::getEntrySize(wide);
    EXPECT_LT(size, F32(TextEntryTextSize));
    EXPECT_NEAR(getStringWidth(size, wide.c_str()), F32(TextEntryMaxWidth), 2.0f);
}

} // namespace
