// The lobby chat's sounds on OpenAL Soft's wave back end: a join notice and
// a leave notice each play their effect, a leave for an unknown name plays
// nothing, and sending a line clicks. The diagnostics screen clicks when its
// key opens it, and turns its pages and leaves without a sound.
#include "SoundTestFixture.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/DiagnosticUserInterface.h"
#include "client/ui/UIManager.h"
#include "config/BindingSet.h"
#include "config/GameSettings.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vyn;

namespace
{

class LobbySound : public SoundSystemTest
{
  protected:
    void SetUp() override
    {
        SoundSystemTest::SetUp();
        start();
        auto settings = std::make_shared<GameSettings>();
        game = std::make_unique<ClientGame>(TNL::Address("IP:127.0.0.1:0"), settings, new UIManager());
        chat = game->getUIManager()->getScreen<ChatUserInterface>();
    }

    void TearDown() override
    {
        game.reset();
        SoundSystemTest::TearDown();
    }

    S32 played() { return effectsStartedSinceLastCall(); }

    std::unique_ptr<ClientGame> game;
    ChatUserInterface *chat = nullptr;
};

TEST_F(LobbySound, NoticesPlayTheirEffectsAndSendingClicks)
{
    ASSERT_TRUE(SoundSystem::isInitialised());
    played();
    chat->playerJoinedGlobalChat("Eve");
    EXPECT_EQ(played(), 1);
    chat->playerLeftGlobalChat("Nobody");
    EXPECT_EQ(played(), 0);
    chat->playerLeftGlobalChat("Eve");
    EXPECT_EQ(played(), 1);
    chat->onTextInput('x');
    chat->onKeyDown(KEY_ENTER);
    EXPECT_EQ(played(), 1);
}

TEST_F(LobbySound, TheDiagnosticsScreenClicksOnlyWhenItsKeyOpensIt)
{
    ASSERT_TRUE(SoundSystem::isInitialised());
    UIManager *manager = game->getUIManager();
    manager->activateScreen(chat);
    const InputCode diagnostics = UserInterface::getInputCode(game->getSettings(), BINDING_DIAG);
    played();
    EXPECT_TRUE(chat->onKeyDown(diagnostics));
    auto *screen = dynamic_cast<DiagnosticUserInterface *>(manager->getCurrentScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(played(), 1);
    EXPECT_TRUE(screen->onKeyDown(diagnostics));
    EXPECT_TRUE(screen->onKeyDown(KEY_ESCAPE));
    EXPECT_EQ(manager->getCurrentScreen(), chat);
    EXPECT_EQ(played(), 0);
}

} // namespace
