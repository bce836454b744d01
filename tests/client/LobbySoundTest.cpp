// The lobby chat's sounds on OpenAL Soft's wave back end: a join notice and
// a leave notice each play their effect, a leave for an unknown name plays
// nothing, and sending a line clicks.
#include "SoundTestFixture.h"

#include "client/ChatUserInterface.h"
#include "client/ClientGame.h"
#include "client/ui/UIManager.h"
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

} // namespace
