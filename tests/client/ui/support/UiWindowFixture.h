// The client's own window in Window mode with its fonts, a small client
// game over fresh settings, SDL events pushed into the real dispatcher, and
// frames drawn and read back as the main loop would draw them.
#pragma once

#include "TestClientGame.h"
#include "VideoWindowFixture.h"

#include "config/InputCodeManager.h"
#include "media/Event.h"
#include "media/FontManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Vyn::TestSupport
{

class UiWindowFixture : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        VideoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        mGame = std::make_unique<TestClientGame>(settings());
        // What the window system sent on opening is not the tests'.
        pumpEvents();
        InputCodeManager::resetStates();
        Event::resetState();
    }

    void TearDown() override
    {
        mGame.reset();
        InputCodeManager::resetStates();
        VideoWindowFixture::TearDown();
    }

    TestClientGame &game() { return *mGame; }
    UIManager &manager() { return mGame->manager(); }

    // Queued as the window system would queue it.
    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    // Every pending event to the game, as the main loop hands them on.
    void pumpEvents() { pollSdlEvents(std::vector<InputClientGame *>{mGame.get()}); }

    // A cleared frame with the current screen drawn, not yet shown.
    void drawFrame()
    {
        clearScreen();
        manager().renderCurrentScreen();
    }

  private:
    std::unique_ptr<TestClientGame> mGame;
};

} // namespace Vyn::TestSupport
