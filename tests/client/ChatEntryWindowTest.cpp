// The play screen's chat entry in a real window under Xvfb, on a level
// hosted by a server game of this process with a second player joined
// through its socket: the GlobalChat key opens the entry with its prompt,
// a typed line and Enter reach the other player, and a typed password is
// drawn as asterisks. The quick-chat menu and the team-shuffle preview
// draw their texts where they belong.
//
// Bounds: the join and each awaited change at most 20 s.
#include "ClientWindowFixture.h"

#include "client/ChatHelper.h"
#include "client/GameUserInterface.h"
#include "client/MainMenuUserInterface.h"
#include "client/TeamShuffleHelper.h"
#include "config/FolderManager.h"
#include "config/IniFile.h"
#include "config/MainIniFile.h"
#include "core/ScreenInfo.h"
#include "media/VideoSystem.h"
#include "server/LevelSource.h"
#include "server/ServerGame.h"
#include "support/TextDrawRecorder.h"
#include "tests/game/support/TestClient.h"

#include <algorithm>
#include <fstream>
#include <map>

using namespace Vyn;
using namespace Vyn::TestSupport;

namespace
{

constexpr U32 WaitLimitMs = 20000;
const char *const Level = "LevelFormat 2\nGameType 10 8\nLevelName Chat\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                          "Spawn 0 0 0\n";

class ChatEntryWindow : public ClientWindowFixture
{
  protected:
    void prepareSettings() override { mSettings->setLoginCredentials("Tester", "", false); }

    void SetUp() override
    {
        ClientWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        std::ofstream(scratchDir() + "/chat.level") << Level;
        std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
        GameSettings::getFolderManager()->setLevelDir(scratchDir());
        auto source = std::make_shared<FolderLevelSource>(std::vector<std::string>{"chat.level"}, scratchDir());
        server = std::make_unique<ServerGame>(TNL::Address("IP:127.0.0.1:0"), shared, source, false, false);
        server->setHostingPhase(LoadingLevels);
        while (server->getHostingPhase() == LoadingLevels)
            server->loadNextLevelInfo();
        ASSERT_TRUE(server->startHosting());
        other = std::make_unique<TestClient>("Other", shared);
    }

    void TearDown() override
    {
        if (game) game->closeConnectionToGameServer();
        getQuickChatNodeTree().clear();
        other.reset();
        game.reset();
        server.reset();
        ClientWindowFixture::TearDown();
    }

    bool pump(const std::function<bool()> &done)
    {
        return pumpGames({server.get(), game.get(), other.get()}, WaitLimitMs, done);
    }

    void press(S32 binding)
    {
        const InputCode code = UserInterface::getInputCode(mSettings.get(), binding);
        tapKey(InputCodeManager::toSdlKey(code));
    }

    // Every text the frame drew.
    std::vector<std::string> drawnTexts()
    {
        TextDrawRecorder recorder;
        drawFrame();
        std::vector<std::string> texts;
        for (const DrawnText &text : recorder.drawn)
            texts.push_back(text.text);
        return texts;
    }

    static bool holds(const std::vector<std::string> &texts, const std::string &text)
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    // The first drawing of each text in one frame.
    std::map<std::string, DrawnText> drawnByText()
    {
        TextDrawRecorder recorder;
        drawFrame();
        std::map<std::string, DrawnText> found;
        for (const DrawnText &text : recorder.drawn)
            found.emplace(text.text, text);
        return found;
    }

    std::unique_ptr<ServerGame> server;
    std::unique_ptr<TestClient> other;
};

TEST_F(ChatEntryWindow, GlobalChatReachesTheOtherPlayerAndPasswordsAreHidden)
{
    game->getUIManager()->activate<MainMenuUserInterface>();
    game->joinLocalGame(server->getNetInterface());
    other->connect(server->getNetInterface()->getLocalAddress());
    ASSERT_TRUE(pump([&] { return game->getClientCount() == 2 && other->getClientCount() == 2; }));
    GameUserInterface *play = game->getGameUserInterface();
    HelperManager &helpers = play->getHelperManager();

    press(BINDING_GLOBALCHAT);
    ASSERT_TRUE(helpers.isHelperActive(ChatHelperType));
    play->idle(ChatSlideMs); // slid all the way in
    EXPECT_TRUE(holds(drawnTexts(), "(Global): "));
    // The key that opened the entry is not typed into it.
    EXPECT_EQ(helpers.getChatHelper().getLineEditor().getString(), "");

    type("hi %d");
    tapKey(SDLK_RETURN);
    EXPECT_FALSE(helpers.isHelperActive());
    ASSERT_TRUE(pump([&] { return other->countLines("chat Tester: hi %d") == 1; }));
    const auto &ownChat = play->getChatArea(0).getLines();
    ASSERT_FALSE(ownChat.empty());
    EXPECT_EQ(ownChat.back().text, "Tester: hi %d");

    press(BINDING_GLOBALCHAT);
    type("/password abc");
    play->idle(ChatSlideMs);
    const std::vector<std::string> texts = drawnTexts();
    EXPECT_TRUE(holds(texts, "(Command): "));
    EXPECT_TRUE(holds(texts, "/password ***"));
    EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                             [](const std::string &text) { return text.find("abc") != std::string::npos; }));
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(helpers.isHelperActive());
    EXPECT_EQ(helpers.getChatHelper().getLineEditor().getString(), "");
}

TEST_F(ChatEntryWindow, QuickChatAndTheShufflePreviewDrawTheirTexts)
{
    CIniFile ini(scratchDir() + "/quickchat.ini");
    ini.setValue("QuickChatMessagesGroup1", "Key", "E");
    ini.setValue("QuickChatMessagesGroup1", "Caption", "Empty");
    loadQuickChatMessages(ini, getQuickChatNodeTree(), InputCodeManager::stringToInputCode);

    const std::string longName(MaxPlayerNameLength, 'W');
    std::shared_ptr<GameSettings> shared(mSettings.get(), [](GameSettings *) {});
    TestClient third(longName, shared);
    game->getUIManager()->activate<MainMenuUserInterface>();
    game->joinLocalGame(server->getNetInterface());
    other->connect(server->getNetInterface()->getLocalAddress());
    third.connect(server->getNetInterface()->getLocalAddress());
    ASSERT_TRUE(pumpGames({server.get(), game.get(), other.get(), &third}, WaitLimitMs,
                          [&] { return game->getClientCount() == 3; }));
    GameUserInterface *play = game->getGameUserInterface();
    HelperManager &helpers = play->getHelperManager();

    press(BINDING_QUICKCHAT);
    play->idle(UI::SlideAnimationMs);
    std::vector<std::string> texts = drawnTexts();
    for (const char *text : {"QuickChat menu", "Empty", "Team Message", "Global Message"})
        EXPECT_TRUE(holds(texts, text)) << text;
    tapKey(SDLK_e); // the group has no message to show
    EXPECT_TRUE(helpers.isHelperActive(QuickChatHelperType));
    std::map<std::string, DrawnText> drawn = drawnByText();
    ASSERT_EQ(drawn.count("No messages here (misconfiguration?)"), 1u);
    EXPECT_EQ(drawn["No messages here (misconfiguration?)"].x, 0);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(helpers.isHelperActive());

    game->getLocalClientInfo()->setRole(RoleAdmin);
    press(BINDING_GLOBALCHAT);
    type("/shuffle");
    tapKey(SDLK_RETURN);
    ASSERT_TRUE(helpers.isHelperActive(TeamShuffleHelperType));
    auto &shuffle = *static_cast<TeamShuffleHelper *>(helpers.getCurrentHelper());
    drawn = drawnByText();
    for (const char *text : {"Blue", "Red", "[Enter to accept] | [Space to reshuffle] | [Esc to cancel]"})
        EXPECT_EQ(drawn.count(text), 1u) << text;
    // Each name stands under its team's name, in its box. A ship in view
    // draws its player's name too, so any one drawing of the name will do.
    {
        TextDrawRecorder recorder;
        drawFrame();
        for (size_t t = 0; t < 2; t++)
            for (const RefPtr<ClientInfo> &player : shuffle.getTeams()[t])
            {
                const std::string name = player->getName().getString();
                const DrawnText &team = drawn[t == 0 ? "Blue" : "Red"];
                EXPECT_TRUE(std::any_of(recorder.drawn.begin(), recorder.drawn.end(), [&](const DrawnText &text) {
                    return text.text == name && text.x == team.x && text.y > team.y;
                })) << name;
            }
    }
    // The longest name is wider than a column may be: the boxes stop at the column.
    EXPECT_EQ(shuffle.getMaxNameWidth(),
              (VideoSystem::getScreenInfo().getGameCanvasWidth() - ShuffleScreenMargin) / 2);
    EXPECT_EQ(shuffle.getBoxWidth(), shuffle.getMaxNameWidth() + ShuffleBoxPadding);
    tapKey(SDLK_ESCAPE);
    EXPECT_FALSE(helpers.isHelperActive());
}

} // namespace
