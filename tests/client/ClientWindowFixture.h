// A client game in the client's own window under Xvfb, over the fixture's
// fresh settings: SDL events pushed into the real dispatcher, keys tapped
// and text typed as the window system sends them, and frames drawn as the
// main loop draws them.
#pragma once

#include "SyntheticEvents.h"
#include "VideoWindowFixture.h"

#include "client/ClientGame.h"
#include "client/ui/TextEntryUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/FolderManager.h"
#include "config/InputCodeManager.h"
#include "media/Event.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace Vyn::TestSupport
{

class ClientWindowFixture : public VideoWindowFixture
{
  protected:
    void SetUp() override
    {
        VideoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        applyDisplayMode(DISPLAY_MODE_WINDOWED);
        prepareSettings();
        // The fixture owns the settings.
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), shared, new UIManager());
        // What the window system sent on opening is not the tests'.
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

    // Settings a suite changes before the client game is made.
    virtual void prepareSettings() {}

    void pumpEvents() { pollSdlEvents(std::vector<InputClientGame *>{game.get()}); }
    static void push(SDL_Event event) { SDL_PushEvent(&event); }
    void tapKey(SDL_Keycode key, Uint16 mod = KMOD_NONE)
    {
        push(makeKey(SDL_KEYDOWN, key, mod));
        push(makeKey(SDL_KEYUP, key, mod));
        pumpEvents();
    }
    // The main menu's LEVEL EDITOR item (E), then the level's name typed into
    // the name entry that every visit asks with, over what it still shows.
    void openEditorFromMainMenu(const std::string &levelName)
    {
        tapKey(SDLK_e);
        if (auto *entry = dynamic_cast<TextEntryUserInterface *>(game->getUIManager()->getCurrentScreen()))
            for (size_t left = entry->getText().size(); left > 0; left--)
                tapKey(SDLK_BACKSPACE);
        type(levelName);
        tapKey(SDLK_RETURN);
    }
    // As the window system sends a typed character: its key (with Shift for
    // a capital), then its text.
    void type(const std::string &text)
    {
        for (char c : text)
        {
            const char one[] = {c, '\0'};
            const Uint16 mod = std::isupper(static_cast<unsigned char>(c)) ? KMOD_LSHIFT : KMOD_NONE;
            const SDL_Keycode key = SDL_Keycode(std::tolower(static_cast<unsigned char>(c)));
            push(makeKey(SDL_KEYDOWN, key, mod));
            push(makeText(one));
            push(makeKey(SDL_KEYUP, key, mod));
        }
        pumpEvents();
    }
    void drawFrame()
    {
        game->getUIManager()->renderCurrentScreen();
        presentFrame();
    }
    // A server game of this process over the fixture's settings, hosting the
    // one level of the text, written as fileName into the scratch folder;
    // null when hosting does not start.
    std::unique_ptr<ServerGame> hostLevel(const std::string &fileName, const std::string &levelText)
    {
        std::ofstream(scratchDir() + "/" + fileName) << levelText;
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{fileName}, scratchDir());
        auto server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), shared, source, false, false);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        if (!server->startHosting()) return nullptr;
        return server;
    }

    std::unique_ptr<ClientGame> game;
};

} // namespace Vyn::TestSupport
