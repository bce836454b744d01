// The password prompt of a client game in a real window under Xvfb, typed
// into through SDL events pushed into the real dispatcher: the typed text is
// kept, shown masked and drawn; the entry shrinks a line too wide for the
// canvas.
#include "SyntheticEvents.h"
#include "VideoWindowFixture.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/media/Event.h"
#include "client/media/TextLayout.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/InputCodeManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

class TextEntryWindow : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        VideoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        // The fixture owns the settings.
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), shared, new UIManager());
        pumpEvents();
        InputCodeManager::resetStates();
        Event::resetState();
    }

    void TearDown() override
    {
        game.reset();
        InputCodeManager::resetStates();
        VideoWindowFixture::TearDown();
    }

    void pumpEvents() { pollSdlEvents(std::vector<InputClientGame *>{game.get()}); }
    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    void tapKey(SDL_Keycode key)
    {
        push(makeKey(SDL_KEYDOWN, key));
        push(makeKey(SDL_KEYUP, key));
        pumpEvents();
    }

    // As the window system sends a typed character: its key, then its text.
    void type(const std::string &text)
    {
        for (char c : text)
        {
            const char one[] = {c, '\0'};
            push(makeKey(SDL_KEYDOWN, SDL_Keycode(c)));
            push(makeText(one));
            push(makeKey(SDL_KEYUP, SDL_Keycode(c)));
        }
        pumpEvents();
    }

    std::unique_ptr<ClientGame> game;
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
